// Forms: scroll bars of scrolling controls, forms and their activation, the application.
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/os/ZorOS.h"
#include "platform/vcl/ControlsPublish.h"
#include "platform/vcl/Menus.h"
#include "platform/ws/WSForms.h"

ZOR_IMPLEMENT_ENUM(TScrollBarKind, "sbHorizontal", "sbVertical")
ZOR_IMPLEMENT_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin")
ZOR_IMPLEMENT_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
ZOR_IMPLEMENT_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                   "poDesktopCenter")
ZOR_IMPLEMENT_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
ZOR_IMPLEMENT_ENUM(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")

const TEnumInfo& BorderStyleInfo() {
  static const TEnumInfo Info{"TBorderStyle", {"bsNone", "bsSingle"}};
  return Info;
}

// ------------------------------------------------------------------ focus (Controls.h)

TCustomForm* GetParentForm(const TControl* AControl) {
  // Walks to the topmost parent and accepts it only if it is a form. A control whose chain of
  // parents ends elsewhere gets null, so callers have to check.
  if (!AControl) return nullptr;
  const TControl* Top = AControl;
  while (Top->Parent()) Top = Top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Top));
}

bool TWinControl::Focused() const {
  const TCustomForm* Form = GetParentForm(this);
  return Form && Form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* Form = GetParentForm(this);
  // A control without a form has nowhere to record focus. The remaining conditions, such as being
  // visible and enabled, are checked by the form's SetActiveControl.
  if (!Form) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  Form->SetActiveControl(this);
}

// ------------------------------------------------------------------ placing windows

namespace {
// How far apart two ranges are along one axis (0 when they overlap).
int Gap(int AStart, int ALength, int BStart, int BLength) {
  // Ranges that just touch give 0 as well. For a range from 2000 of length 800 and a screen from 0
  // of length 1920, the second test applies and the gap is 80.
  if (AStart + ALength <= BStart) return BStart - (AStart + ALength);
  if (BStart + BLength <= AStart) return AStart - (BStart + BLength);
  return 0;
}
bool Overlaps(const ZorWS::TWSRect& A, const ZorWS::TWSRect& B) {
  // Edges are exclusive: a window starting at x = 1920 does not overlap a screen that spans 0 to
  // 1920.
  return A.Left < B.Left + B.Width && B.Left < A.Left + A.Width && A.Top < B.Top + B.Height &&
         B.Top < A.Top + A.Height;
}
}  // namespace

ZorWS::TWSRect PlaceOnScreen(const ZorWS::TWSRect& ABounds, const std::vector<ZorWS::TWSRect>& AScreens) {
  // With no screens known there is nothing to measure against, and Nearest below would stay null.
  if (AScreens.empty()) return ABounds;
  for (const ZorWS::TWSRect& S : AScreens)
    if (Overlaps(ABounds, S)) return ABounds;
  const ZorWS::TWSRect* Nearest = nullptr;
  int64_t Best = 0;
  for (const ZorWS::TWSRect& S : AScreens) {
    // Squared distances are compared, in 64 bits so that far-off coordinates do not overflow. On a
    // tie the screen listed first wins.
    const int64_t DX = Gap(ABounds.Left, ABounds.Width, S.Left, S.Width);
    const int64_t DY = Gap(ABounds.Top, ABounds.Height, S.Top, S.Height);
    if (!Nearest || DX * DX + DY * DY < Best) {
      Nearest = &S;
      Best = DX * DX + DY * DY;
    }
  }
  const ZorWS::TWSRect& S = *Nearest;
  ZorWS::TWSRect R;
  // Shrinking to the screen comes first, since it keeps the upper limit of each clamp from falling
  // below the lower one. On a 1920 by 1080 screen at the origin, an 800 by 600 window at 2000,100
  // moves to 1120,100.
  R.Width = std::min(ABounds.Width, S.Width);
  R.Height = std::min(ABounds.Height, S.Height);
  R.Left = std::clamp(ABounds.Left, S.Left, S.Left + S.Width - R.Width);
  R.Top = std::clamp(ABounds.Top, S.Top, S.Top + S.Height - R.Height);
  return R;
}

// ------------------------------------------------------------------ TControlScrollBar

ZOR_IMPLEMENT_CLASS(TControlScrollBar, TPersistent) {
  b.Int("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement, 8).TypeName = "TScrollBarInc";
  b.Int("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition, 0);
  b.Int("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange, 0);
  b.Bool("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible, true);
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind)
    : FControl(AControl), FKind(AKind) {}

int TControlScrollBar::ScrollMax() const {
  const int Client = FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  // The furthest position that still fills the client area: a range of 500 in a client width of
  // 300 allows 200. A range smaller than the client area allows no scrolling.
  return std::max(0, FRange - Client);
}

void TControlScrollBar::SetPosition(int AValue) {
  // During loading the range and the control's size may not have been read yet, so the position is
  // taken as given. TScrollingWinControl::Loaded sets it again once the limit is known.
  FPosition = FControl->HasState(csLoading) ? AValue : std::clamp(AValue, 0, ScrollMax());
  FControl->QueuePush(pdKind);
}

void TControlScrollBar::SetRange(int AValue) {
  FRange = std::max(0, AValue);
  // A smaller range can leave the position beyond the new limit. Setting the position again clamps
  // it and also queues the push for the new range.
  SetPosition(FPosition);
}

void TControlScrollBar::SetIncrement(int AValue) {
  FIncrement = AValue;
  FControl->QueuePush(pdKind);
}

void TControlScrollBar::SetVisible(bool AValue) {
  FVisible = AValue;
  FControl->QueuePush(pdKind);
}

void TControlScrollBar::Assign(TPersistent* ASource) {
  auto* S = dynamic_cast<TControlScrollBar*>(ASource);
  if (!S) {
    TPersistent::Assign(ASource);
    return;
  }
  // The fields are copied directly and the position goes last, so it is clamped against the new
  // range and one push covers all four.
  FIncrement = S->FIncrement;
  FRange = S->FRange;
  FVisible = S->FVisible;
  SetPosition(S->FPosition);
}

TPersistent* TControlScrollBar::GetOwner() { return FControl; }

// ------------------------------------------------------------------ TScrollingWinControl

ZOR_IMPLEMENT_CLASS(TScrollingWinControl, TWinControl) {
  b.Object<TControlScrollBar>("HorzScrollBar", &TScrollingWinControl::HorzScrollBar,
                              &TScrollingWinControl::SetHorzScrollBar);
  b.Object<TControlScrollBar>("VertScrollBar", &TScrollingWinControl::VertScrollBar,
                              &TScrollingWinControl::SetVertScrollBar);
}

// Both bars are created here and deleted in the destructor. They keep a plain pointer back to this
// control and must not be used after it.
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(new TControlScrollBar(this, sbHorizontal)),
      FVertScrollBar(new TControlScrollBar(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() {
  delete FHorzScrollBar;
  delete FVertScrollBar;
}

void TScrollingWinControl::Loaded() {
  TWinControl::Loaded();
  // Positions were stored unclamped while loading; passing them through the setter now limits them
  // to the range and the client size.
  FHorzScrollBar->SetPosition(FHorzScrollBar->Position());
  FVertScrollBar->SetPosition(FVertScrollBar->Position());
}

void TScrollingWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A larger client area lowers the scroll limit, so the positions are checked again after the new
  // size is in place. With a range of 500, growing from 300 to 400 brings position 200 back to
  // 100.
  FHorzScrollBar->SetPosition(FHorzScrollBar->Position());
  FVertScrollBar->SetPosition(FVertScrollBar->Position());
}

void TScrollingWinControl::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSScrollingWinControl>();
  // Nothing is sent without a scrolling peer or when the pushed changes do not concern pdKind. The
  // bars then go out in full, each with its range ahead of its position.
  if (!P || !(AWhat & pdKind)) return;
  for (const TControlScrollBar* B : {FHorzScrollBar, FVertScrollBar}) {
    P->SetScrollRange(B->Kind(), B->Range(), B->Increment(), B->Visible());
    P->SetScrollPosition(B->Kind(), B->Position());
  }
}

void TScrollingWinControl::WSChanged() {
  auto* P = PeerAs<ZorWS::TWSScrollingWinControl>();
  if (!P) return;
  PullFromPeer([&] {
    // The window's positions pass through the normal setter and so are clamped here too, which
    // means that the control may end up with a different value from the one the window reported.
    for (TControlScrollBar* B : {FHorzScrollBar, FVertScrollBar}) B->SetPosition(P->ScrollPosition(B->Kind()));
  });
}

// ------------------------------------------------------------------ TScrollBox

namespace {
template <class C>
void PublishBorderStyle(TClassBuilder<C>& b, TBorderStyle ADefault) {
  // The property is published with the form's enumeration and then given the two-name list, so
  // only bsNone and bsSingle have names here. This relies on those two having the same ordinals, 0
  // and 1, in both lists.
  TPropInfo& P = b.template Enum<TFormBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, ADefault);
  P.Enum = &BorderStyleInfo();
  P.TypeName = "TBorderStyle";
}
}  // namespace

ZOR_IMPLEMENT_CLASS(TScrollBox, TScrollingWinControl) {
  using namespace ZorControls;
  PublishAlign(b);
  b.Bool("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll, true);
  PublishBorderStyle(b, bsSingle);
  PublishEnabled(b);
  PublishColor(b, clBtnFace);
  PublishFont(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b, false);
  PublishVisible(b);
  PublishWinEvents(b);
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle AValue) {
  FBorderStyle = AValue;
  QueuePush(pdKind);
}

void TScrollBox::PushState(uint8_t AWhat) {
  TScrollingWinControl::PushState(AWhat);
  // The base class pushes the scroll bars first; only then is the border sent. A style other than
  // bsSingle shows no border, in line with the client size below.
  if (auto* P = PeerAs<ZorWS::TWSScrollBox>(); P && (AWhat & pdKind)) P->SetBorder(FBorderStyle == bsSingle);
}

// NOTE: a single border is 2 pixels on each side.
int TScrollBox::ClientWidth() const { return std::max(0, Width() - (FBorderStyle == bsSingle ? 4 : 0)); }
int TScrollBox::ClientHeight() const { return std::max(0, Height() - (FBorderStyle == bsSingle ? 4 : 0)); }

// ------------------------------------------------------------------ TCustomForm

ZOR_IMPLEMENT_CLASS(TCustomForm, TScrollingWinControl) {}

namespace {
// The frame (both sides together) and caption bar of each border style, in pixels.
struct TFrame {
  int Across, Down;
};
TFrame FrameOf(TFormBorderStyle AStyle) {
  // Indexed by the ordinal of TFormBorderStyle, so the six entries must keep the order of the
  // enumeration and a new style needs an entry of its own. A sizeable form 320 wide is left with a
  // client width of 312.
  static const TFrame Frames[] = {{0, 0}, {6, 25}, {8, 27}, {6, 25}, {6, 21}, {8, 23}};
  return Frames[static_cast<int>(AStyle)];
}
constexpr int MenuBarHeight = 19;
}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // The qualified call only records the state. The form's own SetVisible would go on to ShowWindow
  // and the show or hide events, which have no place in a constructor.
  TControl::SetVisible(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // Does nothing when Free has already fired OnDestroy; for a form deleted directly this is the
  // last chance. The steps after it take the form out of the menu, the release queue and the
  // screen, which all hold plain pointers to it.
  TCustomForm::BeforeDestruction();
  if (FMenu) FMenu->RemoveClient(this);
  if (Application) Application->Unqueue(this);
  if (Screen) Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
  // The flag is set before the handler runs, so OnCreate fires at most once even if the handler
  // leads back here.
  if (FCreated) return;
  FCreated = true;
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  if (FDestroyFired) return;
  FDestroyFired = true;
  // The destructor calls this too, and an exception leaving a destructor would end the program, so
  // whatever OnDestroy raises is dropped.
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
  }
}

void TCustomForm::Free() {
  // Running this before delete lets OnDestroy see the complete object, while the members of
  // derived form classes still exist.
  BeforeDestruction();
  delete this;
}

void TCustomForm::SetVisible(bool AValue) {
  // While loading, or when nothing changes, the value is only recorded: no window is touched and
  // no event fires.
  if (HasState(csLoading) || AValue == Visible()) {
    TControl::SetVisible(AValue);
    return;
  }
  TControl::SetVisible(AValue);
  ShowWindow(AValue);
  if (AValue) {
    DoShow();
    // OnShow may have hidden the form again, so visibility is asked anew before the form is made
    // active.
    if (Screen && Visible()) Screen->SetActiveForm(this);
    return;
  }
  DoHide();
  // Activity passes to the frontmost visible form other than this one, or to none. A form that was
  // not active leaves the active one alone.
  if (Screen && Screen->ActiveForm() == this) Screen->SetActiveForm(Screen->NextVisible(this));
}

void TCustomForm::Show() {
  if (Screen) Screen->BringToFront(this);
  SetVisible(true);
  // SetVisible returns early for a form that is already visible, so activation is repeated here.
  // For one that has just become active it does nothing.
  if (Screen && Visible()) Screen->SetActiveForm(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::Close() {
  // A modal form is closed by its ShowModal loop, which sees the result and asks OnCloseQuery and
  // OnClose there. Asking here as well would fire both events twice.
  if (FModal) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  // Hiding is the default; the OnClose handler may choose another action through FCloseAction.
  FCloseAction = caHide;
  if (OnClose) OnClose(this);
  // Closing the main form ends the program whichever action was chosen, unless OnClose refused
  // with caNone.
  if (FCloseAction != caNone && Application && Application->MainForm() == this) Application->Terminate();
  switch (FCloseAction) {
    case caNone: return;
    case caHide: Hide(); return;
    case caMinimize: SetWindowState(wsMinimized); return;
    case caFree: Release(); return;
  }
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

// The modal counterpart of Close: it asks the same two questions but leaves the chosen action to
// ShowModal, which carries it out once the loop has ended. False keeps the form open.
bool TCustomForm::CloseModal() {
  if (!CloseQuery()) return false;
  FCloseAction = caHide;
  if (OnClose) OnClose(this);
  if (FCloseAction == caNone) return false;
  return true;
}

// Returns only after a result is set and CloseModal agrees, or the application terminates. The
// form is hidden or queued for release by then, so a caller can still read its fields straight
// after the call.
TModalResult TCustomForm::ShowModal() {
  if (FModal || !Enabled()) throw EInvalidOperation("Cannot make a visible window modal");
  FModal = true;
  FModalResult = mrNone;
  try {
    Show();
    if (auto* P = PeerAs<ZorWS::TWSCustomForm>()) P->SetModal(true);
    // Decided after Show, which creates the window when the widget set has windows. Without one
    // nobody can answer the form, so a result that no handler has set becomes mrCancel.
    const bool Windows = HandleAllocated();
    ++Application->FLoopDepth;
    for (;;) {
      if (!Windows) {
        Application->ProcessMessages();
        if (FModalResult == mrNone) FModalResult = mrCancel;
      } else if (FModalResult == mrNone && !Application->Terminated()) {
        Application->HandleMessage();
        // A form hidden by other means while modal counts as cancelled, since an invisible form
        // could not be answered any more.
        if (!Visible() && FModalResult == mrNone) FModalResult = mrCancel;
      }
      if (Application->Terminated() && FModalResult == mrNone) FModalResult = mrCancel;
      if (FModalResult == mrNone) continue;
      if (CloseModal() || Application->Terminated()) break;
      // The close was refused, so the result is cleared and the form keeps running. Left in place,
      // it would trigger the next attempt at once.
      FModalResult = mrNone;
    }
    --Application->FLoopDepth;
  } catch (...) {
    --Application->FLoopDepth;
    FModal = false;
    throw;
  }
  if (auto* P = PeerAs<ZorWS::TWSCustomForm>()) P->SetModal(false);
  FModal = false;
  // Copied first, because Hide runs OnHide and a handler there could change the field.
  const TModalResult Result = FModalResult;
  if (FCloseAction == caFree) Release();
  else Hide();
  return Result;
}

void TCustomForm::Release() {
  // The form is only queued here and freed later by ProcessMessages, so an event handler of the
  // form can call this and still return into a living object.
  if (Application) Application->QueueRelease(this);
}

bool TCustomForm::Releasing() const { return Application && Application->ReleasePending(this); }

bool TCustomForm::Active() const { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Screen) Screen->SetActiveForm(this);
}

namespace {
// Whether AControl and every parent up to its form are visible and enabled.
bool CanFocusOn(const TControl* AControl, const TCustomForm* AForm) {
  // The form itself is left out of the test, so a control can be made active on a form that is not
  // shown yet.
  for (const TControl* C = AControl; C && C != AForm; C = C->Parent())
    if (!C->Visible() || !C->Enabled()) return false;
  return true;
}
}  // namespace

void TCustomForm::SetActiveControl(TWinControl* AControl) {
  if (AControl == FActiveControl) return;
  // While a form loads, the checks are skipped and the control is taken as given. Otherwise it
  // must be a control other than the form, lie on this form, and have every parent below the form
  // visible and enabled.
  if (AControl && !HasState(csLoading) &&
      (AControl == this || GetParentForm(AControl) != this || !CanFocusOn(AControl, this)))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TWinControl* Old = FActiveControl;
  // Set before the events, so OnExit and OnEnter handlers already see the new active control. The
  // free notification lets Notification clear the pointer when the control is destroyed.
  FActiveControl = AControl;
  if (AControl) AControl->FreeNotification(this);
  if (HasState(csLoading)) return;
  if (Old) Old->DoExit();
  if (AControl) AControl->DoEnter();
}

bool TCustomForm::IsShortCut(uint16_t Key, TShiftState Shift) {
  if (FMenu && FMenu->IsShortCut(Key, Shift)) return true;
  // After the main menu, the popup menus are tried from the active control outwards. Reaching the
  // form means that its own popup was tried too, hence the plain false; the last line serves the
  // case where the walk did not pass the form.
  for (TControl* C = FActiveControl; C; C = C->Parent()) {
    if (C->PopupMenu() && C->PopupMenu()->IsShortCut(Key, Shift)) return true;
    if (C == this) return false;
  }
  return PopupMenu() && PopupMenu()->IsShortCut(Key, Shift);
}

// NOTE: with a window, the window's own frame (its outer size less its client size) is taken
// off the form's size, which may be ahead of the window's.
int TCustomForm::ClientWidth() const {
  // If the window is still 320 wide with a client width of 312 and the form has been set to 400,
  // the frame of 8 gives 392.
  if (const ZorWS::TWSControl* P = Peer()) return std::max(0, Width() - (P->Bounds().Width - P->ClientWidth()));
  return std::max(0, Width() - FrameOf(FBorderStyle).Across);
}

int TCustomForm::ClientHeight() const {
  if (const ZorWS::TWSControl* P = Peer()) return std::max(0, Height() - (P->Bounds().Height - P->ClientHeight()));
  // Without a window the table's frame height is used, plus a menu bar when a menu is attached: a
  // sizeable form 240 high has 213 left, or 194 with a menu.
  return std::max(0, Height() - FrameOf(FBorderStyle).Down - (FMenu ? MenuBarHeight : 0));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle AValue) {
  FBorderStyle = AValue;
  QueuePush(pdKind);
}

void TCustomForm::SetWindowState(TWindowState AValue) {
  FWindowState = AValue;
  QueuePush(pdKind);
}

void TCustomForm::CreateParams(ZorWS::TWSCreateParams& AParams) {
  TScrollingWinControl::CreateParams(AParams);
  // The window is told the same frame sizes that ClientWidth and ClientHeight assume while there
  // is no window.
  AParams.FrameAcross = FrameOf(FBorderStyle).Across;
  AParams.FrameDown = FrameOf(FBorderStyle).Down;
}

void TCustomForm::PushState(uint8_t AWhat) {
  TScrollingWinControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomForm>();
  if (!P || !(AWhat & pdKind)) return;
  P->SetBorderStyle(FBorderStyle);
  // Sent only on a difference, so a push for some other reason does not apply the same state to
  // the window again.
  if (P->WindowState() != FWindowState) P->SetWindowState(FWindowState);
  std::vector<TMenuItem*> Items;
  std::vector<ZorWS::TWSMenuItem> Shown;
  if (FMenu) ListShownItems(FMenu->Items(), Items, Shown);
  P->SetMenu(Shown);
  // Remembers exactly what the window was given. WSMenuClicked compares against it to tell whether
  // a reported index still fits the menu.
  FMenuShown = std::move(Shown);
}

void TCustomForm::DestroyWnd() {
  // Changes still waiting are sent first. Otherwise the state read back below would be the
  // window's old one and would overwrite a newer setting of the form.
  PushNow();
  if (auto* P = PeerAs<ZorWS::TWSCustomForm>()) {
    const int State = P->WindowState();
    PullFromPeer([&] { SetWindowState(static_cast<TWindowState>(State)); });
  }
  TScrollingWinControl::DestroyWnd();
}

void TCustomForm::ShowWindow(bool AShow) {
  if (!AShow) {
    // Hiding never creates a window; it only acts on one that exists.
    if (ZorWS::TWSControl* P = Peer()) P->SetVisible(false);
    return;
  }
  if (!HandleAllocated() && !ZorWS::WidgetSetHasWindows()) return;
  // NOTE: the bounds stay as they were given until the window is shown; only then are they
  // brought onto a screen.
  const ZorWS::TWSRect B = PlaceOnScreen({Left(), Top(), Width(), Height()}, ZorWS::WidgetSet().Screens());
  SetBounds(B.Left, B.Top, B.Width, B.Height);
  // The window is created after the bounds are settled and brought up to date before it becomes
  // visible, so it first appears in its final place and state.
  HandleNeeded();
  PushNow();
  if (ZorWS::TWSControl* P = Peer()) P->SetVisible(true);
  if (auto* F = PeerAs<ZorWS::TWSCustomForm>()) F->Activate();
}

bool TCustomForm::Painted() const {
  const auto* P = PeerAs<ZorWS::TWSCustomForm>();
  return P && P->Painted();
}

void TCustomForm::SnapshotPng(const std::string& AFileName) {
  HandleNeeded();
  auto* P = PeerAs<ZorWS::TWSCustomForm>();
  if (!P) throw EInvalidOperation("Cannot render form " + Name() + ": the " + ZorWS::WidgetSet().Name() +
                                  " widget set has no windows");
  // Runs the pending pushes and messages first, so the picture shows the form's current state.
  Application->ProcessMessages();
  std::string Error;
  if (!P->SnapshotPng(AFileName, Error)) throw EFCreateError("Cannot create file \"" + AFileName + "\": " + Error);
}

void TCustomForm::WSCloseRequested() { Close(); }

void TCustomForm::WSActivated(bool AActive) {
  // NOTE: only inside a message loop: outside one the program itself decides which form is
  // active, and the window system's answer may lag behind it.
  if (!AActive || !Screen || !Application || !Application->InMessageLoop() || !Visible()) return;
  Screen->SetActiveForm(this);
}

void TCustomForm::WSChanged() {
  // Scrolled, or the window state changed (maximized, minimized, restored by the user).
  TScrollingWinControl::WSChanged();
  if (auto* P = PeerAs<ZorWS::TWSCustomForm>()) {
    const int State = P->WindowState();
    PullFromPeer([&] { SetWindowState(static_cast<TWindowState>(State)); });
  }
}

void TCustomForm::SetMenu(TMainMenu* AValue) {
  // The old menu must forget this form before the pointer is replaced, or it would go on reporting
  // its changes here.
  if (FMenu) FMenu->RemoveClient(this);
  FMenu = AValue;
  if (AValue) {
    AValue->FreeNotification(this);
    // As a client the form hears of changes to the menu, and the free notification clears FMenu
    // when the menu is destroyed first.
    AValue->AddClient(this);
  }
  QueuePush(pdKind);
}

void TCustomForm::MenuChanged() { QueuePush(pdKind); }

void TCustomForm::WSMenuClicked(int AIndex) {
  if (!FMenu) return;
  std::vector<TMenuItem*> Items;
  std::vector<ZorWS::TWSMenuItem> Shown;
  ListShownItems(FMenu->Items(), Items, Shown);
  // NOTE: a pick made before the window was given the menu's latest items runs nothing,
  // and the bar is brought up to date.
  if (Shown != FMenuShown) {
    QueuePush(pdKind);
    return;
  }
  // AIndex counts in the list last given to the window, which the comparison above has shown to be
  // still current. An index outside the list is ignored.
  if (AIndex >= 0 && AIndex < static_cast<int>(Items.size())) Items[static_cast<size_t>(AIndex)]->Click();
}

void TCustomForm::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
  // The child controls come first, then the root's components that sit on no control.
  TScrollingWinControl::GetChildren(AProc, ARoot);
  // Only the form being written adds the extra components; a form met inside another root
  // contributes just its child controls.
  if (ARoot != this) return;
  for (int I = 0; I < ComponentCount(); ++I) {
    TComponent* C = Components(I);
    if (!C->HasParent() || !C->GetParentComponent()) AProc(C);
  }
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  if (!Visible()) return;
  DoShow();
  if (Screen) Screen->SetActiveForm(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    // A component on its way out must not stay reachable. Losing the menu also queues a push, so
    // the window drops its menu bar.
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FMenu) {
      FMenu = nullptr;
      QueuePush(pdKind);
    }
  }
  TScrollingWinControl::Notification(AComponent, Operation);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

// ------------------------------------------------------------------ TForm

namespace {
// NOTE: the client size is stored only when the window size is not (no automatic scrolling
// and nothing to scroll); a form file may still give both, the later one wins.
bool ClientSizeStored(TObject* O) {
  auto* F = static_cast<TForm*>(O);
  // Once either scroll bar has a range, or AutoScroll is on, the outer size counts and both client
  // sizes stay out of the file.
  return !F->AutoScroll() && F->HorzScrollBar()->Range() == 0 && F->VertScrollBar()->Range() == 0;
}
}  // namespace

ZOR_IMPLEMENT_CLASS(TForm, TCustomForm) {
  using namespace ZorControls;
  b.Object<TWinControl>("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
  b.Bool("AutoScroll", &TForm::AutoScroll, &TForm::SetAutoScroll, true);
  b.Enum<TFormBorderStyle>("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle, bsSizeable);
  PublishCaption(b);
  b.Int("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight).Stored = ClientSizeStored;
  b.Int("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth).Stored = ClientSizeStored;
#ifdef ZOR_GEN4
  ColorProperty(b.Int("Color", &TForm::Color, &TForm::SetColor));
#else
  PublishColor(b, clBtnFace);
#endif
  PublishEnabled(b);
  PublishParentFont(b, false);
  PublishFont(b);
  b.Enum<TFormStyle>("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle, fsNormal);
  b.Bool("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview, false);
  b.Object<TMainMenu>("Menu", &TForm::Menu, &TForm::SetMenu);
#ifdef ZOR_GEN4
  b.Bool("OldCreateOrder", &TForm::OldCreateOrder, &TForm::SetOldCreateOrder);
#endif
  b.Int("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch);
  PublishPopupMenu(b);
  b.Enum<TPosition>("Position", &TForm::Position, &TForm::SetPosition, poDesigned);
  b.Bool("Scaled", &TForm::Scaled, &TForm::SetScaled, true);
  b.Bool("Visible", &TForm::Visible, &TForm::SetVisible, false);
  b.Enum<TWindowState>("WindowState", &TForm::WindowState, &TForm::SetWindowState, wsNormal);
  b.Event("OnActivate", &TForm::OnActivate);
  b.Event("OnClick", &TForm::OnClick);
  b.Event("OnClose", &TForm::OnClose);
  b.Event("OnCreate", &TForm::OnCreate);
  b.Event("OnDestroy", &TForm::OnDestroy);
  b.Event("OnDeactivate", &TForm::OnDeactivate);
  b.Event("OnHide", &TForm::OnHide);
  b.Event("OnShow", &TForm::OnShow);
  b.Defined(
      "TextHeight",
      [](TForm& F, const TFormValue& V, const TReadContext&) {
        // Accepts 0 to 65535 and refuses other numbers and kinds of value before the cast to int,
        // so the cast cannot lose anything.
        if (V.Kind != TFormValue::fvInteger || V.Int < 0 || V.Int > 0xFFFF)
          throw EFilerError("Invalid property value");
        F.SetTextHeight(static_cast<int>(V.Int));
      },
      [](TForm& F) -> std::optional<TFormValue> { return TFormValue::Integer(F.TextHeight()); });
}

// ------------------------------------------------------------------ TScreen

ZOR_IMPLEMENT_CLASS(TScreen, TComponent) {}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(int AIndex) const {
  if (AIndex < 0 || AIndex >= FormCount()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
  return FForms[static_cast<size_t>(AIndex)];
}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::AddForm(TCustomForm* AForm) { FForms.push_back(AForm); }

void TScreen::RemoveForm(TCustomForm* AForm) {
  // The form leaves the list before a successor is looked for, so it cannot be chosen again.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
  if (FActiveForm != AForm) return;
  // Cleared first, so SetActiveForm has no old form to notify; this runs from the form's
  // destructor, where calling Deactivate on it would be too late.
  FActiveForm = nullptr;
  SetActiveForm(NextVisible(nullptr));
}

void TScreen::BringToFront(TCustomForm* AForm) {
  auto It = std::find(FForms.begin(), FForms.end(), AForm);
  if (It == FForms.end()) return;
  // Index 0 is the front. With A, B, C in the list, bringing C forward gives C, A, B: the others
  // keep their order. A form that is not listed changes nothing.
  std::rotate(FForms.begin(), It, It + 1);
}

void TScreen::SetActiveForm(TCustomForm* AForm) {
  if (AForm == FActiveForm) return;
  TCustomForm* Old = FActiveForm;
  // The new form is recorded before either event, so OnDeactivate and OnActivate handlers both
  // find it as the active one.
  FActiveForm = AForm;
  if (Old) Old->Deactivate();
  if (AForm) AForm->Activate();
}

TCustomForm* TScreen::NextVisible(const TCustomForm* AExcept) const {
  // The list runs from front to back, so the first match is the frontmost visible form.
  for (TCustomForm* F : FForms)
    if (F != AExcept && F->Visible()) return F;
  return nullptr;
}

// ------------------------------------------------------------------ TApplication

ZOR_IMPLEMENT_CLASS(TApplication, TComponent) {}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() { DestroyForms(); }

std::string TApplication::ExeName() const { return ZorOS::ModuleFileName(); }

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  // Without a title of its own the application goes by its file name: Demo.exe shows as Demo.
  return ChangeFileExt(ExtractFileName(ExeName()), "");
}

void TApplication::AdoptForm(TCustomForm* AForm) {
  try {
    // Fires OnCreate. If the handler raises, the form is freed, never becomes the main form, and
    // the error goes on to the caller. The first form adopted successfully becomes the main form.
    AForm->AfterConstruction();
  } catch (...) {
    AForm->Free();
    throw;
  }
  if (!FMainForm) FMainForm = AForm;
}

void TApplication::ProcessMessages() {
  if (ZorWS::WidgetSetStarted()) {
    TControl::PushPending();
    ZorWS::WidgetSet().ProcessMessages();
  }
  while (!FReleases.empty()) {
    TCustomForm* Form = FReleases.front();
    // Taken off the queue before Free, because OnDestroy may process messages itself and would
    // otherwise free the same form a second time. Forms released by such handlers are picked up by
    // this loop as well.
    FReleases.erase(FReleases.begin());
    Form->Free();
  }
}

void TApplication::SetMainForm(TCustomForm* AForm) {
  FMainForm = AForm;
  // Asks to be told when the form is destroyed, so that Notification can clear FMainForm.
  if (AForm) AForm->FreeNotification(this);
}

// One turn of a message loop, used by Run and ShowModal. Pending changes go to the windows first,
// and the closing ProcessMessages also frees the forms released meanwhile.
void TApplication::HandleMessage() {
  if (ZorWS::WidgetSetStarted()) {
    TControl::PushPending();
    ZorWS::WidgetSet().HandleMessage();
  }
  ProcessMessages();
}

void TApplication::Run() {
  if (!FMainForm) return;
  // Reset before Show, so that a Terminate called from the main form's OnShow still ends the loop
  // below.
  FTerminated = false;
  FMainForm->Show();
  // Without a window there is nothing to wait for, so one pass over pending work is all that runs.
  if (!FMainForm->HandleAllocated()) {
    ProcessMessages();
    return;
  }
  ++FLoopDepth;
  try {
    while (!FTerminated && FMainForm && FMainForm->Visible()) HandleMessage();
  } catch (...) {
    --FLoopDepth;
    throw;
  }
  --FLoopDepth;
}

void TApplication::Terminate() {
  FTerminated = true;
  // The loops test FTerminated only between messages, so the widget set is woken to let a loop
  // return and see the flag.
  if (ZorWS::WidgetSetStarted()) ZorWS::WidgetSet().Wake();
}

bool TApplication::ReleasePending(const TCustomForm* AForm) const {
  return std::find(FReleases.begin(), FReleases.end(), AForm) != FReleases.end();
}

void TApplication::DestroyForms() {
  // Frees the released forms first, then everything the application still owns.
  ProcessMessages();
  DestroyComponents();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
  TComponent::Notification(AComponent, Operation);
}

void TApplication::QueueRelease(TCustomForm* AForm) {
  // A form is queued once however often it is released, since a second entry would lead to a
  // second Free.
  if (!ReleasePending(AForm)) FReleases.push_back(AForm);
}

void TApplication::Unqueue(TCustomForm* AForm) {
  FReleases.erase(std::remove(FReleases.begin(), FReleases.end(), AForm), FReleases.end());
}

namespace {
TExceptionBox ExceptionBox = nullptr;
}  // namespace

void SetExceptionBox(TExceptionBox ABox) { ExceptionBox = ABox; }

void TApplication::HandleException(TObject* Sender) {
  // Meant to be called from within a catch block; with no exception in flight it does nothing.
  const std::exception_ptr InFlight = std::current_exception();
  if (!InFlight) return;
  auto Report = [&](const Exception& E) { FOnException ? FOnException(Sender, E) : ShowException(E); };
  try {
    // Rethrowing recovers the type. Exception is caught as it is, while standard exceptions and
    // unknown ones are wrapped in an Exception, so OnException and ShowException have one type to
    // deal with.
    std::rethrow_exception(InFlight);
  } catch (const Exception& E) {
    Report(E);
  } catch (const std::exception& E) {
    Report(Exception(E.what()));
  } catch (...) {
    Report(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const Exception& E) {
  // An installed box takes the place of the output to stderr. Passing null to SetExceptionBox
  // brings that output back.
  if (ExceptionBox) return ExceptionBox(E.Message());
  const std::string Line = Title() + ": " + E.Message() + "\n";
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  std::fflush(stderr);
}

// ------------------------------------------------------------------ the program's objects

TApplication* Application = nullptr;
// Both pointers are null before ProgramObjects is constructed and after it is destroyed, which is
// why forms test them before use.
TScreen* Screen = nullptr;

namespace {
// NOTE: the application goes first at program end, so that its forms still find the screen.
struct TProgramObjects {
  // Members are destroyed in reverse order, so the screen must stay declared ahead of the
  // application.
  TScreen ScreenObject{nullptr};
  TApplication ApplicationObject{nullptr};
  TProgramObjects() {
    Screen = &ScreenObject;
    Application = &ApplicationObject;
  }
  ~TProgramObjects() {
    ZorWS::EndWidgetSet();
    // The forms are destroyed while both global pointers are still set, because their destructors
    // use them to leave the release queue and the screen's list. The application's own destructor
    // calls DestroyForms again and finds them gone.
    ApplicationObject.DestroyForms();
    Application = nullptr;
    Screen = nullptr;
  }
  TProgramObjects(const TProgramObjects&) = delete;
  TProgramObjects& operator=(const TProgramObjects&) = delete;
};
TProgramObjects ProgramObjects;
}  // namespace
