// ZorRegWS: the window state of the forms a TZorRegCompWS keeps.
#include "winstate/ZorRegWS.h"

#include "platform/vcl/Forms.h"

ZOR_IMPLEMENT_CLASS(TZorRegCompWS, TZorRegComp) {}

namespace {
std::string StateName(const TComponent* AForm) { return AForm->Name() + ".WindowState"; }
}  // namespace

void TZorRegCompWS::SaveComponent(TComponent* AComponent) {
  TZorRegComp::SaveComponent(AComponent);
  if (auto* F = dynamic_cast<TCustomForm*>(AComponent))
    WriteInteger(StateName(F), F->WindowState() == wsMaximized ? wsMaximized : wsNormal);
}

void TZorRegCompWS::LoadComponent(TComponent* AComponent) {
  // The bounds first: a form maximized afterwards keeps them as its normal bounds.
  TZorRegComp::LoadComponent(AComponent);
  auto* F = dynamic_cast<TCustomForm*>(AComponent);
  if (!F) return;
  const int32_t Stored = ReadInteger(StateName(F), F->WindowState() == wsMaximized ? wsMaximized : wsNormal);
  // NOTE: anything but maximized (a minimized state written by hand included) comes back normal.
  F->SetWindowState(Stored == wsMaximized ? wsMaximized : wsNormal);
}
