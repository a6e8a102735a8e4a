// Controls: placement, text and the parent-child relation of controls.
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <iterator>

#include "platform/vcl/Menus.h"

ZOR_IMPLEMENT_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")

// ------------------------------------------------------------------ TControl

ZOR_IMPLEMENT_CLASS(TControl, TComponent) {
  b.Int("Left", &TControl::Left, &TControl::SetLeft);
  b.Int("Top", &TControl::Top, &TControl::SetTop);
  b.Int("Width", &TControl::Width, &TControl::SetWidth);
  b.Int("Height", &TControl::Height, &TControl::SetHeight);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  ++FBoundsChanges;
}

void TControl::SetText(const std::string& AValue) {
  if (FText == AValue) return;
  FText = AValue;
  TextChanged();
}

void TControl::SetPopupMenu(TPopupMenu* AValue) {
  FPopupMenu = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* AParent) {
  if (auto* W = dynamic_cast<TWinControl*>(AParent)) SetParent(W);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
  TComponent::Notification(AComponent, Operation);
}

// ------------------------------------------------------------------ TWinControl

ZOR_IMPLEMENT_CLASS(TWinControl, TControl) {}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!FControls.empty()) RemoveControl(FControls.back());
}

TControl* TWinControl::Controls(int AIndex) const {
  if (AIndex < 0 || AIndex >= ControlCount()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
  return FControls[static_cast<size_t>(AIndex)];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W && W->ContainsControl(this))
    throw EInvalidOperation("A control cannot contain its own parent");
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(W);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  // NOTE: each control is listed once, and controls mostly go last first (a parent's
  // destruction, an owner's): the search starts at the end.
  const auto EraseLast = [AControl](auto& L) {
    const auto It = std::find(L.rbegin(), L.rend(), AControl);
    if (It != L.rend()) L.erase(std::next(It).base());
  };
  EraseLast(FControls);
  EraseLast(FTabList);
  AControl->FParent = nullptr;
}

bool TWinControl::ContainsControl(const TControl* AControl) const {
  for (const TControl* C = AControl; C; C = C->Parent())
    if (C == this) return true;
  return false;
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& L = Parent()->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int AValue) {
  if (!Parent()) return;
  auto& L = Parent()->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  const int At = std::clamp(AValue, 0, static_cast<int>(L.size()));
  L.insert(L.begin() + At, this);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
  for (TControl* C : FControls)
    if (C->Owner() == ARoot) AProc(C);
}

ZOR_IMPLEMENT_CLASS(TGraphicControl, TControl) {}
ZOR_IMPLEMENT_CLASS(TCustomControl, TWinControl) {}
