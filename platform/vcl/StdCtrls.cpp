// StdCtrls: the standard controls' state and their published properties.
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <utility>
#include <utility>

#include "platform/vcl/ControlsPublish.h"

using namespace ZorControls;

// Keeps the state of the standard controls (labels, edits, memos, buttons, list boxes, scroll
// bars, group boxes) and publishes their properties by name. A setter stores its value in a field
// and, where the window shows it, calls QueuePush with pd bits; PushState later copies the fields
// named by those bits to the peer, and does nothing with its own part while there is no peer.
// Input travels the other way: WSChanged reads the peer and updates the fields. Text and position
// go through PullFromPeer, so that change handlers can tell typing from assignment by FromPeer. A
// list box shares its rows and index fields with its TListBoxStrings, which must adjust them
// together.
ZOR_IMPLEMENT_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
ZOR_IMPLEMENT_ENUM(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth")
ZOR_IMPLEMENT_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
ZOR_IMPLEMENT_ENUM(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable")

namespace {
template <class C>
void PublishBorderStyle(TClassBuilder<C>& b, TBorderStyle ADefault) {
  // P must be a reference: the next two lines alter the property record held by the builder. The
  // property is bound through TFormBorderStyle, and then presented with the value names and type
  // name of TBorderStyle.
  TPropInfo& P = b.template Enum<TFormBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, ADefault);
  P.Enum = &BorderStyleInfo();
  P.TypeName = "TBorderStyle";
}

// The side a check box's or radio button's caption is on.
template <class C>
void PublishLeftRight(TClassBuilder<C>& b) {
  // Only the reported type name changes; the values stay those of TAlignment, with taRightJustify
  // as the default.
  b.template Enum<TAlignment>("Alignment", &C::Alignment, &C::SetAlignment, taRightJustify).TypeName = "TLeftRight";
}

// Setters ask this to hold back clicks, size swaps and range checks while the properties are still
// being read in, when the control is only half set up.
bool IsLoading(const TComponent* AComponent) { return AComponent->HasState(csLoading); }
}  // namespace

// ------------------------------------------------------------------ labels

ZOR_IMPLEMENT_CLASS(TCustomLabel, TGraphicControl) {}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // A default handed to the property table has to agree with what the constructor sets, as
  // clBtnFace does here and in TLabel's published Color; otherwise a fresh control would count as
  // changed.
  SetColor(clBtnFace);
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetFocusControl(TWinControl* AValue) {
  FFocusControl = AValue;
  // The label does not own the control it points to. It asks to be told when that control goes
  // away, and Notification then drops the pointer.
  if (AValue) AValue->FreeNotification(this);
}

void TCustomLabel::SetAlignment(TAlignment AValue) {
  FAlignment = AValue;
  QueuePush(pdKind);
}

void TCustomLabel::SetWordWrap(bool AValue) {
  FWordWrap = AValue;
  QueuePush(pdKind);
}

void TCustomLabel::PushState(uint8_t AWhat) {
  TGraphicControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomLabel>();
  // Without a peer the values simply stay in the fields, to be sent by a later push.
  if (!P || !(AWhat & pdKind)) return;
  P->SetAlignment(FAlignment);
  P->SetWordWrap(FWordWrap);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  // Notices about other components arrive here too, a former FocusControl among them, so the
  // pointer is cleared only when it is the one being removed.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
  TGraphicControl::Notification(AComponent, Operation);
}

ZOR_IMPLEMENT_CLASS(TLabel, TCustomLabel) {
  PublishAlign(b);
  b.Enum<TAlignment>("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify);
  b.Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
  PublishCaption(b);
  PublishColor(b, clBtnFace);
  PublishEnabled(b);
  b.Object<TWinControl>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  PublishFont(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  b.Bool("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true);
  b.Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
  PublishVisible(b);
  b.Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
  b.Event("OnClick", &TLabel::OnClick);
}

// ------------------------------------------------------------------ edits

ZOR_IMPLEMENT_CLASS(TCustomEdit, TWinControl) {}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
}

// Converts the case before storing, so the field never holds what CharCase forbids: under
// ecUpperCase, "Abc" is stored as "ABC".
void TCustomEdit::SetText(const std::string& AValue) {
  switch (FCharCase) {
    case ecNormal: TWinControl::SetText(AValue); return;
    case ecUpperCase: TWinControl::SetText(UpperCase(AValue)); return;
    case ecLowerCase: TWinControl::SetText(LowerCase(AValue)); return;
  }
}

void TCustomEdit::SetCharCase(TEditCharCase AValue) {
  FCharCase = AValue;
  // Runs the present text through SetText again so that it takes the new case. The conversion is
  // lasting: after "Abc" has become "ABC", a return to ecNormal does not bring the small letters
  // back.
  SetText(GetText());
}

void TCustomEdit::TextChanged() {
  // A change that came from the window marks the edit as modified, while text assigned by code
  // clears the mark. The flag is set before Change, so an OnChange handler already sees the new
  // value.
  FModified = FromPeer();
  Change();
}

void TCustomEdit::SetMaxLength(int AValue) {
  FMaxLength = AValue;
  QueuePush(pdKind);
}

void TCustomEdit::SetReadOnly(bool AValue) {
  FReadOnly = AValue;
  QueuePush(pdKind);
}

void TCustomEdit::SetPasswordChar(char AValue) {
  FPasswordChar = AValue;
  QueuePush(pdKind);
}

void TCustomEdit::PushState(uint8_t AWhat) {
  auto* P = PeerAs<ZorWS::TWSCustomEdit>();
  // NOTE: the limit goes first: the text that follows may be longer than it.
  if (P && (AWhat & pdKind)) {
    P->SetMaxLength(FMaxLength);
    P->SetReadOnly(FReadOnly);
    P->SetPasswordChar(FPasswordChar);
  }
  TWinControl::PushState(AWhat);
}

void TCustomEdit::WSChanged() {
  ZorWS::TWSControl* P = Peer();
  if (!P) return;
  const std::string Typed = P->Text();
  // Typing "abc" under ecUpperCase stores "ABC", which differs from Typed and so is queued for the
  // window below. Under ecNormal the two agree and nothing is sent back, which leaves the user's
  // typing undisturbed.
  PullFromPeer([&] { SetText(Typed); });
  // NOTE: CharCase converts what the user typed, in the window too.
  if (GetText() != Typed) QueuePush(pdText);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

namespace {
// The published property is a string while the field is one char: '\0', meaning no password
// character, reads as an empty string, and an empty string is written back as '\0'.
std::string GetPasswordChar(TCustomEdit& E) {
  return E.PasswordChar() ? std::string(1, E.PasswordChar()) : std::string();
}
void SetPasswordChar(TCustomEdit& E, const std::string& S) {
  // The size is counted in bytes, so a character that takes more than one byte is refused like a
  // longer string. The check comes first, and a refused value leaves the old character in place.
  if (S.size() > 1) throw EPropertyError("Invalid property value");
  E.SetPasswordChar(S.empty() ? '\0' : S[0]);
}
}  // namespace

ZOR_IMPLEMENT_CLASS(TEdit, TCustomEdit) {
  b.Bool("AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect, true);
  b.Bool("AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize, true);
  PublishBorderStyle(b, bsSingle);
  b.Enum<TEditCharCase>("CharCase", &TEdit::CharCase, &TEdit::SetCharCase, ecNormal);
  PublishColor(b, clWindow);
  PublishEnabled(b);
  PublishFont(b);
  b.Int("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0);
  PublishParentFont(b);
  b.Str("PasswordChar", GetPasswordChar, SetPasswordChar, "Char");
  PublishPopupMenu(b);
  b.Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false);
  PublishTabs(b);
  b.Str("Text", &TEdit::Text, &TEdit::SetText, "TCaption");
  PublishVisible(b);
  b.Event("OnChange", &TEdit::OnChange);
  PublishWinEvents(b);
}

// ------------------------------------------------------------------ memos

ZOR_IMPLEMENT_CLASS(TCustomMemo, TCustomEdit) {}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TStringList>()) {
  // The list is the memo's only store of text, so this one handler catches a change by whichever
  // way it comes: through Lines, through SetText or from the window.
  FLines->OnChange = TNotifyEvent(this, &TCustomMemo::LinesChanged);
  SetBounds(0, 0, 185, 89);
}

// The list is a member and outlives this body. Detaching the handler first keeps a change made
// during the list's own destruction from calling into a memo that is already partly gone.
TCustomMemo::~TCustomMemo() { FLines->OnChange = {}; }

std::string TCustomMemo::GetText() const {
  // The list ends each line with a break, the last one too; exactly one is taken off, in either
  // form. Lines "a" and "b" give "a", a break and "b", while an empty last line still shows as a
  // break at the end.
  std::string S = FLines->Text();
  if (!S.empty() && S.back() == '\n') S.pop_back();
  if (!S.empty() && S.back() == '\r') S.pop_back();
  return S;
}

void TCustomMemo::SetText(const std::string& AValue) {
  // An equal text leaves the lines untouched, so neither OnChange nor a push follows.
  if (AValue == GetText()) return;
  FLines->SetText(AValue);
}

TStrings* TCustomMemo::Lines() const { return FLines.get(); }

// Copies the lines into the memo's own list; the caller keeps AValue.
void TCustomMemo::SetLines(TStrings* AValue) { FLines->Assign(AValue); }

void TCustomMemo::LinesChanged(TObject*) {
  QueuePush(pdText);
  // The flag is only ever raised here, never cleared: unlike in a single-line edit, changing the
  // lines from code leaves Modified as it was.
  if (FromPeer()) SetModified(true);
  Change();
}

std::string TCustomMemo::WindowText() const {
  std::string S;
  for (int I = 0; I < FLines->Count(); ++I) {
    // The break goes between lines and not after the last, so "a" and "b" become "a\nb" and the
    // window shows no extra empty line.
    if (I) S += '\n';
    S += FLines->Strings(I);
  }
  return S;
}

void TCustomMemo::SetScrollBars(TScrollStyle AValue) {
  FScrollBars = AValue;
  QueuePush(pdKind);
}

void TCustomMemo::SetWordWrap(bool AValue) {
  FWordWrap = AValue;
  QueuePush(pdKind);
}

void TCustomMemo::PushState(uint8_t AWhat) {
  // The memo's text is its lines, not the control's text field.
  TCustomEdit::PushState(AWhat & ~pdText);
  auto* P = PeerAs<ZorWS::TWSCustomMemo>();
  if (!P) return;
  // TCustomEdit::PushState has already sent the length limit, so the text follows it here as well.
  if (AWhat & pdText) P->SetText(WindowText());
  if (AWhat & pdKind) {
    P->SetScrollBars(FScrollBars);
    P->SetWordWrap(FWordWrap);
  }
}

void TCustomMemo::WSChanged() {
  ZorWS::TWSControl* P = Peer();
  if (!P) return;
  const std::string Typed = P->Text();
  // Setting the lines calls LinesChanged while FromPeer holds, which is what marks the memo as
  // modified and raises OnChange.
  PullFromPeer([&] { FLines->SetText(Typed); });
}

ZOR_IMPLEMENT_CLASS(TMemo, TCustomMemo) {
  PublishAlign(b);
  b.Enum<TAlignment>("Alignment", &TMemo::Alignment, &TMemo::SetAlignment, taLeftJustify);
  PublishBorderStyle(b, bsSingle);
  PublishColor(b, clWindow);
  PublishEnabled(b);
  PublishFont(b);
  b.Object<TStrings>("Lines", &TMemo::Lines, &TMemo::SetLines);
  b.Int("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength, 0);
  PublishParentFont(b);
  PublishPopupMenu(b);
  b.Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false);
  b.Enum<TScrollStyle>("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone);
  PublishTabs(b);
  PublishVisible(b);
  b.Bool("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true);
  b.Bool("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false);
  b.Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
  b.Event("OnChange", &TMemo::OnChange);
  PublishWinEvents(b);
}

// ------------------------------------------------------------------ buttons

ZOR_IMPLEMENT_CLASS(TButtonControl, TWinControl) {}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clBtnFace);
  SetTabStop(true);
}

ZOR_IMPLEMENT_CLASS(TButton, TButtonControl) {
  b.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
  PublishCaption(b);
  b.Bool("Default", &TButton::Default, &TButton::SetDefault, false);
  PublishEnabled(b);
  PublishFont(b);
  b.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, mrNone).TypeName = "TModalResult";
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b);
  PublishVisible(b);
  PublishWinEvents(b);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool AValue) {
  FDefault = AValue;
  QueuePush(pdKind);
}

void TButton::PushState(uint8_t AWhat) {
  TButtonControl::PushState(AWhat);
  if (auto* P = PeerAs<ZorWS::TWSButton>(); P && (AWhat & pdKind)) P->SetDefault(FDefault);
}

void TButton::Click() {
  // The form gets the result before the inherited Click runs, so code called from there can still
  // replace it. The value is passed on even when it is mrNone, and a button outside a form skips
  // this step.
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

ZOR_IMPLEMENT_CLASS(TCustomCheckBox, TButtonControl) {}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetChecked(bool AValue) { SetState(AValue ? cbChecked : cbUnchecked); }

void TCustomCheckBox::SetState(TCheckBoxState AValue) {
  // Stops a repeated assignment from clicking again. A real change clicks even when code makes it,
  // since SetChecked and Toggle both end up here; only loading keeps it silent.
  if (FState == AValue) return;
  FState = AValue;
  QueuePush(pdKind);
  if (!IsLoading(this)) Click();
}

void TCustomCheckBox::SetAllowGrayed(bool AValue) {
  FAllowGrayed = AValue;
  QueuePush(pdKind);
}

void TCustomCheckBox::PushState(uint8_t AWhat) {
  TButtonControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomCheckBox>();
  if (!P || !(AWhat & pdKind)) return;
  // The third state is allowed first, so the window already accepts it when FState is cbGrayed.
  P->SetAllowGrayed(FAllowGrayed);
  P->SetState(FState);
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the cycle is unchecked, grayed, checked and back to unchecked. Without it
  // only unchecked and checked alternate, and a box that code has set to cbGrayed goes on to
  // checked.
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); return;
    case cbChecked: SetState(cbUnchecked); return;
    case cbGrayed: SetState(cbChecked); return;
  }
}

ZOR_IMPLEMENT_CLASS(TCheckBox, TCustomCheckBox) {
  PublishLeftRight(b);
  b.Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
  PublishCaption(b);
  b.Bool("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked, false);
  PublishColor(b, clBtnFace);
  PublishEnabled(b);
  PublishFont(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  b.Enum<TCheckBoxState>("State", &TCheckBox::State, &TCheckBox::SetState, cbUnchecked);
  PublishTabs(b);
  PublishVisible(b);
  PublishWinEvents(b);
}

ZOR_IMPLEMENT_CLASS(TRadioButton, TButtonControl) {
  PublishLeftRight(b);
  PublishCaption(b);
  b.Bool("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked, false);
  PublishColor(b, clBtnFace);
  PublishEnabled(b);
  PublishFont(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b, false);
  PublishVisible(b);
  PublishWinEvents(b);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // Undoes the tab stop that TButtonControl has just turned on. SetChecked later gives it to a
  // button when it is checked and takes it away when it is unchecked, so the Tab key reaches a
  // group at its chosen button.
  SetTabStop(false);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::PushState(uint8_t AWhat) {
  TButtonControl::PushState(AWhat);
  if (auto* P = PeerAs<ZorWS::TWSRadioButton>(); P && (AWhat & pdKind)) P->SetChecked(FChecked);
}

void TRadioButton::SetChecked(bool AValue) {
  // Besides sparing needless work, this ends the pass over the siblings quickly: those already
  // unchecked return at once.
  if (FChecked == AValue) return;
  FChecked = AValue;
  QueuePush(pdKind);
  SetTabStop(AValue);
  // An unchecked button stops here, so switching a sibling off neither visits the group again nor
  // clicks. Only the newly checked button clicks.
  if (!AValue) return;
  // A group is the radio buttons directly under one parent, so two independent groups need two
  // parents. The siblings are cleared before the click, and its handler finds just this one
  // checked.
  if (TWinControl* P = Parent())
    for (int I = 0; I < P->ControlCount(); ++I)
      if (auto* Sibling = dynamic_cast<TRadioButton*>(P->Controls(I)); Sibling && Sibling != this)
        Sibling->SetChecked(false);
  if (!IsLoading(this)) Click();
}

// ------------------------------------------------------------------ list box rows

ZOR_IMPLEMENT_CLASS(TListBoxStrings, TStrings) {}

void TListBoxStrings::CheckIndex(int AIndex) const {
  // The callers index FRows right after this check and rely on Error raising rather than
  // returning.
  if (AIndex < 0 || AIndex >= Count()) Error(AIndex);
}

std::string TListBoxStrings::Strings(int AIndex) const {
  CheckIndex(AIndex);
  return FRows[static_cast<size_t>(AIndex)].S;
}

void TListBoxStrings::SetStrings(int AIndex, const std::string& S) {
  CheckIndex(AIndex);
  // Only the text changes; the row keeps its place, object, flag and data. A sorted box is not
  // sorted again.
  FRows[static_cast<size_t>(AIndex)].S = S;
  FListBox->ItemsChanged();
}

TObject* TListBoxStrings::Objects(int AIndex) const {
  CheckIndex(AIndex);
  return FRows[static_cast<size_t>(AIndex)].O;
}

void TListBoxStrings::SetObjects(int AIndex, TObject* AObject) {
  CheckIndex(AIndex);
  // The object is not shown in the window, so no push is needed. The rows hold only the pointer:
  // deleting or clearing them does not free the object.
  FRows[static_cast<size_t>(AIndex)].O = AObject;
}

int TListBoxStrings::Add(const std::string& S) { return AddObject(S, nullptr); }

int TListBoxStrings::AddObject(const std::string& S, TObject* AObject) {
  // The returned index is where the row really went. In a sorted box holding "apple" and "pear",
  // adding "fig" returns 1, not 2.
  const int At = FListBox->Sorted() ? SortedIndex(S) : Count();
  InsertObject(At, S, AObject);
  return At;
}

void TListBoxStrings::Insert(int AIndex, const std::string& S) { InsertObject(AIndex, S, nullptr); }

// NOTE: as in the system's list box, an insert at an index does not sort, even in a sorted
// box; Add finds the sorted place.
void TListBoxStrings::InsertObject(int AIndex, const std::string& S, TObject* AObject) {
  // Count() itself is allowed and appends the row.
  if (AIndex < 0 || AIndex > Count()) Error(AIndex);
  FRows.insert(FRows.begin() + AIndex, TRow{S, AObject, false, 0});
  // The box's indexes must be moved along before ItemsChanged, so that whatever follows from it
  // sees indexes that fit the new rows. RowInserted expects the row to be in the list already.
  FListBox->RowInserted(AIndex);
  FListBox->ItemsChanged();
}

void TListBoxStrings::Delete(int AIndex) {
  CheckIndex(AIndex);
  FRows.erase(FRows.begin() + AIndex);
  FListBox->RowDeleted(AIndex);
  FListBox->ItemsChanged();
}

void TListBoxStrings::Clear() {
  FRows.clear();
  FListBox->FItemIndex = -1;
  FListBox->FCaret = 0;
  FListBox->FAnchor = -1;
  FListBox->FTopIndex = 0;
  FListBox->ItemsChanged();
}

void TListBoxStrings::Exchange(int AIndex1, int AIndex2) {
  CheckIndex(AIndex1);
  CheckIndex(AIndex2);
  // Whole rows change places, so the objects, selection flags and data go with their texts.
  std::swap(FRows[static_cast<size_t>(AIndex1)], FRows[static_cast<size_t>(AIndex2)]);
  int& Index = FListBox->FItemIndex;
  // The else matters: with indexes 2 and 5 and row 2 selected, the index becomes 5, and a second
  // independent test would turn it back to 2.
  if (Index == AIndex1) Index = AIndex2;
  else if (Index == AIndex2) Index = AIndex1;
  FListBox->ItemsChanged();
}

void TListBoxStrings::Move(int ACurIndex, int ANewIndex) {
  CheckIndex(ACurIndex);
  CheckIndex(ANewIndex);
  if (ACurIndex == ANewIndex) return;
  TRow Row = std::move(FRows[static_cast<size_t>(ACurIndex)]);
  FRows.erase(FRows.begin() + ACurIndex);
  // ANewIndex is the place in the finished list, so it needs no correction for the erased row:
  // moving 0 to 2 in A B C D leaves B C D and then gives B C A D.
  FRows.insert(FRows.begin() + ANewIndex, std::move(Row));
  FListBox->RowMoved(ACurIndex, ANewIndex);
  FListBox->ItemsChanged();
}

int TListBoxStrings::SortedIndex(const std::string& S) const {
  // Finds the place after the rows of equal text, without regard to case: with "apple" and "Pear"
  // present, "pear" goes to 2. The binary search presumes rows already in CompareText order.
  auto It = std::upper_bound(FRows.begin(), FRows.end(), S,
                             [](const std::string& A, const TRow& R) { return CompareText(A, R.S) < 0; });
  return static_cast<int>(It - FRows.begin());
}

void TListBoxStrings::Sort() {
  // Rows of equal text keep their relative order. The selected index is not followed and nothing
  // is queued here; SetSorted does both around the call.
  std::stable_sort(FRows.begin(), FRows.end(), [](const TRow& A, const TRow& B) { return CompareText(A.S, B.S) < 0; });
}

// ------------------------------------------------------------------ list boxes

ZOR_IMPLEMENT_CLASS(TCustomListBox, TWinControl) {}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const { return FItems.get(); }

void TCustomListBox::SetItems(TStrings* AValue) { FItems->Assign(AValue); }

int TCustomListBox::ItemIndex() const {
  // In a multi-select box the index is the caret, which is a row even when nothing is selected, so
  // only an empty box gives -1. This test also keeps the upper bound of the clamp from being -1.
  if (FItems->Count() == 0) return -1;
  return FMultiSelect ? std::clamp(FCaret, 0, FItems->Count() - 1) : FItemIndex;
}

void TCustomListBox::SetItemIndex(int AValue) {
  QueuePush(pdKind);
  const bool InRange = AValue >= 0 && AValue < FItems->Count();
  if (FMultiSelect) {
    // A value out of range is ignored in a multi-select box, where the caret stays, but clears the
    // selection in a single-select one.
    if (InRange) FCaret = AValue;
    return;
  }
  FItemIndex = InRange ? AValue : -1;
}

bool TCustomListBox::Selected(int AIndex) const {
  FItems->CheckIndex(AIndex);
  // The row flags count only in multi-select mode. Otherwise they stay false and FItemIndex alone
  // holds the selection, a rule that SetMultiSelect and SetSorted keep up.
  return FMultiSelect ? FItems->FRows[static_cast<size_t>(AIndex)].Selected : AIndex == FItemIndex;
}

void TCustomListBox::SetSelected(int AIndex, bool AValue) {
  FItems->CheckIndex(AIndex);
  QueuePush(pdKind);
  if (FMultiSelect) {
    FItems->FRows[static_cast<size_t>(AIndex)].Selected = AValue;
    return;
  }
  if (AValue) FItemIndex = AIndex;
  else if (FItemIndex == AIndex) FItemIndex = -1;
}

int TCustomListBox::SelCount() const {
  // A single-select box has no count to give and answers -1, even when a row is selected.
  if (!FMultiSelect) return -1;
  return static_cast<int>(std::count_if(FItems->FRows.begin(), FItems->FRows.end(),
                                        [](const TListBoxStrings::TRow& R) { return R.Selected; }));
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
  QueuePush(pdKind);
  for (auto& R : FItems->FRows) R.Selected = false;
  if (!FMultiSelect) FItemIndex = -1;
}

void TCustomListBox::SelectAll() {
  QueuePush(pdKind);
  if (!FMultiSelect) return;
  for (auto& R : FItems->FRows) R.Selected = true;
}

void TCustomListBox::ClickItem(int AIndex, TShiftState Shift) {
  FItems->CheckIndex(AIndex);
  QueuePush(pdKind);
  auto& Rows = FItems->FRows;
  // A plain box selects the row. In a multi-select one, Ctrl, or any click without ExtendedSelect,
  // toggles just this row; Ctrl is tested before Shift and wins when both are held. Shift selects
  // the range from the anchor, and a plain click, or Shift with no anchor yet, selects this row
  // alone.
  if (!FMultiSelect) {
    FItemIndex = AIndex;
  } else if (!FExtendedSelect || (Shift & ssCtrl)) {
    Rows[static_cast<size_t>(AIndex)].Selected = !Rows[static_cast<size_t>(AIndex)].Selected;
    FAnchor = AIndex;
  } else if ((Shift & ssShift) && FAnchor >= 0) {
    // The anchor stays put, so a range can be redrawn from the same end: with the anchor at 2,
    // Shift on 5 selects 2 to 5, and Shift on 0 then selects 0 to 2 and drops the rest.
    const int Lo = std::min(FAnchor, AIndex), Hi = std::max(FAnchor, AIndex);
    for (int I = 0; I < static_cast<int>(Rows.size()); ++I) Rows[static_cast<size_t>(I)].Selected = I >= Lo && I <= Hi;
  } else {
    for (auto& R : Rows) R.Selected = false;
    Rows[static_cast<size_t>(AIndex)].Selected = true;
    FAnchor = AIndex;
  }
  FCaret = AIndex;
  Click();
}

void TCustomListBox::SetMultiSelect(bool AValue) {
  if (FMultiSelect == AValue) return;
  QueuePush(pdKind);
  // Must be read before the mode changes, since ItemIndex takes its answer from the caret in one
  // mode and from FItemIndex in the other.
  const int Index = ItemIndex();
  for (auto& R : FItems->FRows) R.Selected = false;
  FMultiSelect = AValue;
  FAnchor = -1;
  if (AValue) {
    // The old single selection survives only as the caret: with row 3 selected, the box ends up
    // with the caret on 3 and no row selected. In the other direction the caret's row becomes the
    // selected one.
    FCaret = std::max(Index, 0);
    FItemIndex = -1;
  } else {
    FItemIndex = Index;
  }
}

void TCustomListBox::SetSorted(bool AValue) {
  if (FSorted == AValue) return;
  FSorted = AValue;
  // Turning sorting off leaves the rows in their present order.
  if (!AValue) return;
  // The single selection rides on its row's flag through the sort.
  auto& Rows = FItems->FRows;
  // With rows "b" and "a" and index 0, the flag goes to "b", the sort puts it at 1, and the loop
  // below takes 1 as the new index.
  if (!FMultiSelect && FItemIndex >= 0) Rows[static_cast<size_t>(FItemIndex)].Selected = true;
  FItems->Sort();
  if (!FMultiSelect && FItemIndex >= 0)
    for (int I = 0; I < static_cast<int>(Rows.size()); ++I)
      if (Rows[static_cast<size_t>(I)].Selected) {
        FItemIndex = I;
        // The flag is only borrowed. Left set, it would make two rows look selected at the next
        // sort, once another row had been chosen.
        Rows[static_cast<size_t>(I)].Selected = false;
      }
  ItemsChanged();
}

void TCustomListBox::SetItemHeight(int AValue) {
  // Zero and negative heights are ignored and the old height stays.
  if (AValue > 0) FItemHeight = AValue;
}

// Clamped on reading as well as on setting, because rows may have been deleted since. The inner
// max keeps the range valid for an empty box, which gives 0.
int TCustomListBox::TopIndex() const { return std::clamp(FTopIndex, 0, std::max(0, FItems->Count() - 1)); }

void TCustomListBox::SetTopIndex(int AValue) {
  FTopIndex = std::clamp(AValue, 0, std::max(0, FItems->Count() - 1));
  QueuePush(pdKind);
}

int64_t TCustomListBox::RowData(int AIndex) const {
  FItems->CheckIndex(AIndex);
  // The value belongs to the row, not to its index, and so follows it through sorting and moving;
  // a new row starts with 0.
  return FItems->FRows[static_cast<size_t>(AIndex)].Data;
}

void TCustomListBox::SetRowData(int AIndex, int64_t AValue) {
  FItems->CheckIndex(AIndex);
  FItems->FRows[static_cast<size_t>(AIndex)].Data = AValue;
  QueuePush(pdKind);
}

void TCustomListBox::ItemsChanged() {
  // pdKind goes along because the selection and the top row are indexes into the rows that have
  // just changed.
  QueuePush(pdItems | pdKind);
  RowsChanged();
}

void TCustomListBox::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomListBox>();
  if (!P) return;
  const auto& Rows = FItems->FRows;
  if (AWhat & pdItems) {
    std::vector<std::string> Texts;
    Texts.reserve(Rows.size());
    for (const auto& R : Rows) Texts.push_back(R.S);
    P->SetItems(Texts);
  }
  // The rows have been replaced by now, so the indexes sent below refer to the new list. The mode
  // comes before the flags, which are sent only in multi-select mode.
  if (!(AWhat & (pdItems | pdKind))) return;
  P->SetMultiSelect(FMultiSelect);
  if (FMultiSelect)
    for (size_t I = 0; I < Rows.size(); ++I) P->SetSelected(static_cast<int>(I), Rows[I].Selected);
  // ItemIndex() rather than the field, so that a multi-select box sends its caret.
  P->SetItemIndex(ItemIndex());
  P->SetTopIndex(TopIndex());
}

void TCustomListBox::WSChanged() {
  auto* P = PeerAs<ZorWS::TWSCustomListBox>();
  if (!P) return;
  auto& Rows = FItems->FRows;
  const int Count = FItems->Count();
  bool Changed = false;
  const int Current = P->ItemIndex();
  if (!FMultiSelect) {
    // The window's index is checked against the rows held here, and one that fits none of them
    // counts as no selection.
    const int Index = Current >= 0 && Current < Count ? Current : -1;
    Changed = Index != FItemIndex;
    FItemIndex = Index;
  } else {
    for (int I = 0; I < Count; ++I) {
      // Each row is copied, not just those up to the first difference; Changed only remembers that
      // there was one.
      const bool S = P->Selected(I);
      Changed = Changed || S != Rows[static_cast<size_t>(I)].Selected;
      Rows[static_cast<size_t>(I)].Selected = S;
    }
    if (Current >= 0 && Current < Count) FCaret = Current;
  }
  FTopIndex = std::clamp(P->TopIndex(), 0, std::max(0, Count - 1));
  // Scrolling or moving the caret alone is taken over without a click; only a changed selection
  // raises one.
  if (Changed) Click();
}

void TCustomListBox::RowInserted(int AIndex) {
  const int Count = FItems->Count();
  auto Shift = [AIndex](int& I) {
    // A row at or after the insertion point moves down: index 2 becomes 3 after an insert at 1 or
    // at 2, but stays 2 after one at 3.
    if (I >= AIndex) ++I;
  };
  if (FItemIndex >= 0) Shift(FItemIndex);
  // The caret of an empty box is 0 without standing for a row, so the first row must not push it
  // to 1.
  if (Count > 1) Shift(FCaret);
  else FCaret = 0;
  if (FAnchor >= 0) Shift(FAnchor);
}

void TCustomListBox::RowDeleted(int AIndex) {
  // The row is already erased, so this is the new last index, or -1 when none is left.
  const int Last = FItems->Count() - 1;
  // Deleting the selected row leaves nothing selected; the selection does not pass to a neighbour.
  if (FItemIndex == AIndex) FItemIndex = -1;
  else if (FItemIndex > AIndex) --FItemIndex;
  if (FCaret > AIndex) --FCaret;
  // The caret, unlike the selection, stays on a row: deleting row 4 of five with the caret on it
  // moves the caret to 3.
  FCaret = std::clamp(FCaret, 0, std::max(0, Last));
  if (FAnchor == AIndex) FAnchor = -1;
  else if (FAnchor > AIndex) --FAnchor;
}

void TCustomListBox::RowMoved(int ACur, int ANew) {
  // The selection follows its row, and the rows between the two places shift by one the other way.
  // Moving 1 to 4 turns a selected 3 into 2; moving 4 to 1 turns a selected 2 into 3. An index of
  // -1 passes through unchanged.
  if (FItemIndex == ACur) FItemIndex = ANew;
  else if (ACur < ANew && FItemIndex > ACur && FItemIndex <= ANew) --FItemIndex;
  else if (ANew < ACur && FItemIndex >= ANew && FItemIndex < ACur) ++FItemIndex;
}

ZOR_IMPLEMENT_CLASS(TListBox, TCustomListBox) {
  PublishAlign(b);
  PublishBorderStyle(b, bsSingle);
  PublishColor(b, clWindow);
  b.Int("Columns", &TListBox::Columns, &TListBox::SetColumns, 0);
  PublishEnabled(b);
  b.Bool("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect, true);
  PublishFont(b);
  b.Bool("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight, false);
  b.Int("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16);
  b.Object<TStrings>("Items", &TListBox::Items, &TListBox::SetItems);
  b.Bool("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false);
  PublishParentFont(b);
  PublishPopupMenu(b);
  b.Bool("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false);
  b.Enum<TListBoxStyle>("Style", &TListBox::Style, &TListBox::SetStyle, lbStandard);
  PublishTabs(b);
  b.Int("TabWidth", &TListBox::TabWidth, &TListBox::SetTabWidth, 0);
  PublishVisible(b);
  b.Event("OnClick", &TListBox::OnClick);
  b.Event("OnDblClick", &TListBox::OnDblClick);
  b.Event("OnEnter", &TListBox::OnEnter);
  b.Event("OnExit", &TListBox::OnExit);
}

// ------------------------------------------------------------------ scroll bars

ZOR_IMPLEMENT_CLASS(TScrollBar, TWinControl) {
  PublishAlign(b);
  PublishEnabled(b);
  b.Enum<TScrollBarKind>("Kind", &TScrollBar::Kind, &TScrollBar::SetKind, sbHorizontal);
  b.Int("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange, 1).TypeName = "TScrollBarInc";
  b.Int("Max", &TScrollBar::Max, &TScrollBar::SetMax, 100);
  b.Int("Min", &TScrollBar::Min, &TScrollBar::SetMin, 0);
  b.Int("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize, 0);
  PublishPopupMenu(b);
  b.Int("Position", &TScrollBar::Position, &TScrollBar::SetPosition, 0);
  b.Int("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange, 1).TypeName = "TScrollBarInc";
  PublishTabs(b);
  PublishVisible(b);
  b.Event("OnChange", &TScrollBar::OnChange);
  b.Event("OnEnter", &TScrollBar::OnEnter);
  b.Event("OnExit", &TScrollBar::OnExit);
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 16);
}

void TScrollBar::SetKind(TScrollBarKind AValue) {
  if (FKind == AValue) return;
  FKind = AValue;
  // Turns the bar by swapping its width and height, so 121 by 16 becomes 16 by 121. While loading
  // this is skipped, since the bounds being read must not be swapped.
  if (!IsLoading(this)) SetBounds(Left(), Top(), Height(), Width());
  QueuePush(pdKind);
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  // The three values arrive one by one while loading and may not fit together in between: for a
  // range of -50 to -10, the maximum could meet a minimum still at 0 and be rejected. Loaded
  // checks them once all are in.
  if (IsLoading(this)) {
    FPosition = APosition;
    FMin = AMin;
    FMax = AMax;
    return;
  }
  // Raised before any field is written, so the old range remains; the clamp below also needs its
  // bounds in order.
  if (AMax < AMin) throw EInvalidOperation("Scrollbar property out of range");
  const int Pos = std::clamp(APosition, AMin, AMax);
  const bool Changed = Pos != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = Pos;
  QueuePush(pdKind);
  // Called last, so a handler sees the new range as well. Cutting the maximum from 100 to 50 with
  // the position at 80 moves it to 50 and calls this; widening the range does not.
  if (Changed && OnChange) OnChange(this);
}

void TScrollBar::SetSmallChange(int AValue) {
  FSmallChange = AValue;
  QueuePush(pdKind);
}

void TScrollBar::SetLargeChange(int AValue) {
  FLargeChange = AValue;
  QueuePush(pdKind);
}

void TScrollBar::SetPageSize(int AValue) {
  FPageSize = AValue;
  QueuePush(pdKind);
}

void TScrollBar::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  // The values go over in one call, so the window is not shown a new position against an old
  // range.
  if (auto* P = PeerAs<ZorWS::TWSScrollBar>(); P && (AWhat & pdKind))
    P->SetParams(FKind, FPosition, FMin, FMax, FSmallChange, FLargeChange, FPageSize);
}

void TScrollBar::WSChanged() {
  auto* P = PeerAs<ZorWS::TWSScrollBar>();
  if (!P) return;
  const int Moved = P->Position();
  PullFromPeer([&] { SetPosition(Moved); });
}

void TScrollBar::Loaded() {
  TWinControl::Loaded();
  // Applies the checks put off during loading, which SetParams makes only once csLoading is off,
  // hence after the inherited call. A loaded position of 150 in a range of 0 to 100 becomes 100
  // and raises OnChange.
  SetParams(FPosition, FMin, FMax);
}

// ------------------------------------------------------------------ group boxes

ZOR_IMPLEMENT_CLASS(TCustomGroupBox, TCustomControl) {}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 105);
}

ZOR_IMPLEMENT_CLASS(TGroupBox, TCustomGroupBox) {
  PublishAlign(b);
  PublishCaption(b);
  PublishColor(b, clBtnFace);
  PublishEnabled(b);
  PublishFont(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  // The tab stop is off by default here, in line with the constructor, which turns none on.
  PublishTabs(b, false);
  PublishVisible(b);
  PublishWinEvents(b);
}
