// Controls: placement, text and the parent-child relation of controls, and their windows.
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <iterator>

#include "platform/vcl/Forms.h"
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

namespace {
// The controls with state marked for their windows, in the order they were marked.
// NOTE: never destroyed: controls destroyed at program end still take themselves out.
std::vector<TControl*>& PendingPushes() {
  static auto* L = new std::vector<TControl*>;
  return *L;
}
void Unqueue(TControl* AControl) {
  auto& L = PendingPushes();
  L.erase(std::remove(L.begin(), L.end(), AControl), L.end());
}

// How many windows are being destroyed right now. NOTE: a window that goes may hand the focus
// to another; the form must not hear of it, as its active control may be the one going.
int WindowsGoing = 0;
void DestroyWindow(std::unique_ptr<ZorWS::TWSControl>& APeer) {
  ++WindowsGoing;
  ZorWS::DestroyPeer(APeer);
  --WindowsGoing;
}
}  // namespace

TControl::~TControl() {
  if (FPending) Unqueue(this);
  // NOTE: a derived part is gone by now, so a kind's DestroyWnd cannot run here; the peer
  // goes without taking its state back (nobody can ask for it any more).
  DestroyWindow(FPeer);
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
  QueuePush(pdBounds);
}

void TControl::SetText(const std::string& AValue) {
  if (FText == AValue) return;
  FText = AValue;
  QueuePush(pdText);
  TextChanged();
}

void TControl::SetVisible(bool AValue) {
  FVisible = AValue;
  QueuePush(pdVisible);
}

void TControl::SetEnabled(bool AValue) {
  FEnabled = AValue;
  QueuePush(pdEnabled);
}

void TControl::SetHint(const std::string& AValue) {
  FHint = AValue;
  QueuePush(pdHint);
}

void TControl::QueuePush(uint8_t AWhat) {
  if (!FPeer || FFromPeer) return;
  if (!FPending) PendingPushes().push_back(this);
  FPending |= AWhat;
}

void TControl::PushNow() {
  if (!FPending) return;
  const uint8_t What = FPending;
  FPending = 0;
  Unqueue(this);
  if (FPeer) PushState(What);
}

void TControl::PushPending() {
  auto& L = PendingPushes();
  // NOTE: a push may mark more (a kind that follows its own change): those go in this round.
  for (size_t I = 0; I < L.size(); ++I) {
    TControl* C = L[I];
    const uint8_t What = C->FPending;
    C->FPending = 0;
    if (C->FPeer && What) C->PushState(What);
  }
  L.clear();
}

void TControl::PushState(uint8_t AWhat) {
  if (AWhat & pdBounds) FPeer->SetBounds({FLeft, FTop, FWidth, FHeight});
  if (AWhat & pdText) FPeer->SetText(FText);
  if (AWhat & pdEnabled) FPeer->SetEnabled(FEnabled);
  if (AWhat & pdHint) FPeer->SetHint(FHint);
  // NOTE: a window without a parent (a form) is shown and hidden by its own class.
  if ((AWhat & pdVisible) && FParent) FPeer->SetVisible(FVisible);
}

// ------------------------------------------------------------------ windows

void TControl::CreateParams(ZorWS::TWSCreateParams& AParams) {
  AParams.ClassName = ClassName();
  AParams.Name = Name();
  AParams.Parent = FParent ? FParent->Peer() : nullptr;
  AParams.Events = this;
  AParams.Bounds = {FLeft, FTop, FWidth, FHeight};
}

void TControl::CreateWnd() {
  if (FPeer || (FParent && !FParent->Peer())) return;
  if (!FParent && !dynamic_cast<const TCustomForm*>(this))
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  ZorWS::TWidgetSet& WS = ZorWS::WidgetSet();
  ZorWS::TWSCreateParams Params;
  for (const TMetaClass* M = &ClassType(); M && Params.Kind.empty(); M = M->ClassParent())
    if (WS.HasKind(M->ClassName())) Params.Kind = M->ClassName();
  if (Params.Kind.empty()) return;
  CreateParams(Params);
  FPeer = WS.CreatePeer(Params);
  if (FPeer) PushState(pdAll);
}

void TControl::DestroyWnd() {
  if (!FPeer) return;
  if (FPending) {
    FPending = 0;
    Unqueue(this);
  }
  // The window's text and bounds are already in the fields: every change was reported.
  DestroyWindow(FPeer);
}

void TControl::WSBoundsChanged(const ZorWS::TWSRect& ABounds) {
  PullFromPeer([&] { SetBounds(ABounds.Left, ABounds.Top, ABounds.Width, ABounds.Height); });
}

void TControl::WSClicked() { Click(); }

void TControl::WSFocusChanged(bool AFocused) {
  if (WindowsGoing) return;
  auto* Self = dynamic_cast<TWinControl*>(this);
  TCustomForm* Form = GetParentForm(this);
  if (!AFocused || !Self || !Form || Self == Form) return;
  // NOTE: the window already has the focus; the form only learns which control it is, and
  // the old one gets OnExit, the new one OnEnter.
  PullFromPeer([&] { Form->SetActiveControl(Self); });
}

bool TControl::WSKeyDown(uint16_t AKey, uint32_t AShift) {
  TCustomForm* Form = GetParentForm(this);
  return Form && Form->IsShortCut(AKey, AShift);
}

bool TControl::WSContextMenu(int AScreenX, int AScreenY) {
  if (!FPopupMenu || !FPopupMenu->AutoPopup()) return false;
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->TrackPopup(AScreenX, AScreenY);
  return true;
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
  // NOTE: a window made under no parent (a top-level one) is not moved into this one.
  AControl->DestroyWnd();
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(W);
  if (HandleAllocated()) AControl->CreateWnd();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  AControl->DestroyWnd();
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

void TWinControl::HandleNeeded() {
  if (HandleAllocated()) return;
  if (Parent()) {
    Parent()->HandleNeeded();
    if (HandleAllocated()) return;
  }
  CreateWnd();
}

uintptr_t TWinControl::Handle() {
  HandleNeeded();
  return HandleAllocated() ? Peer()->NativeHandle() : 0;
}

void TWinControl::CreateWnd() {
  TControl::CreateWnd();
  if (!HandleAllocated()) return;
  for (TControl* C : FControls) C->CreateWnd();
}

void TWinControl::DestroyWnd() {
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) (*It)->DestroyWnd();
  TControl::DestroyWnd();
}

ZOR_IMPLEMENT_CLASS(TGraphicControl, TControl) {}
ZOR_IMPLEMENT_CLASS(TCustomControl, TWinControl) {}
