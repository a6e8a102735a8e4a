// CheckLst: check box states and enabled flags kept per row of a list box.
#include "platform/vcl/CheckLst.h"

#include "platform/vcl/ControlsPublish.h"
#include "platform/vcl/ListsPublish.h"

namespace {
// A row's value: the state in the low two bits, and a bit for a disabled row, so that the
// value a new row starts with (0) stands for an enabled, unchecked row.
constexpr int64_t StateMask = 3;
// Must stay outside StateMask, so that the state and the flag can change separately: 4 is a
// disabled, unchecked row, and clearing the bit gives 0 again.
constexpr int64_t DisabledBit = 4;
}  // namespace

// The last value given for a plain property is its default, and a property equal to its default is
// not stored. It therefore has to match what a new object starts with, as Flat's true matches
// FFlat; otherwise a skipped value would come back different.
ZOR_IMPLEMENT_CLASS(TCheckListBox, TCustomListBox) {
  b.Event("OnClickCheck", &TCheckListBox::OnClickCheck);
  ZorControls::PublishAlign(b);
  b.Bool("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed, false);
  ZorLists::PublishBorderStyle(b);
  ZorControls::PublishColor(b, clWindow);
  b.Int("Columns", &TCheckListBox::Columns, &TCheckListBox::SetColumns, 0);
  ZorControls::PublishEnabled(b);
  b.Bool("Flat", &TCheckListBox::Flat, &TCheckListBox::SetFlat, true);
  ZorControls::PublishFont(b);
  b.Bool("IntegralHeight", &TCheckListBox::IntegralHeight, &TCheckListBox::SetIntegralHeight, false);
  b.Int("ItemHeight", &TCheckListBox::ItemHeight, &TCheckListBox::SetItemHeight, 16);
  b.Object<TStrings>("Items", &TCheckListBox::Items, &TCheckListBox::SetItems);
  ZorControls::PublishParentFont(b);
  ZorControls::PublishPopupMenu(b);
  b.Bool("Sorted", &TCheckListBox::Sorted, &TCheckListBox::SetSorted, false);
  b.Enum<TListBoxStyle>("Style", &TCheckListBox::Style, &TCheckListBox::SetStyle, lbStandard);
  ZorControls::PublishTabs(b);
  b.Int("TabWidth", &TCheckListBox::TabWidth, &TCheckListBox::SetTabWidth, 0);
  ZorControls::PublishVisible(b);
  ZorControls::PublishWinEvents(b);
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TCheckListBox::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Items()->Count())
    throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
}

TCheckBoxState TCheckListBox::State(int AIndex) const {
  CheckIndex(AIndex);
  return static_cast<TCheckBoxState>(RowData(AIndex) & StateMask);
}

void TCheckListBox::SetState(int AIndex, TCheckBoxState AValue) {
  CheckIndex(AIndex);
  // Replaces the two state bits and carries the disabled bit over, so a disabled row can be
  // checked in code and stays disabled.
  SetRowData(AIndex, (RowData(AIndex) & ~StateMask) | static_cast<int64_t>(AValue));
}

bool TCheckListBox::ItemEnabled(int AIndex) const {
  CheckIndex(AIndex);
  return (RowData(AIndex) & DisabledBit) == 0;
}

void TCheckListBox::SetItemEnabled(int AIndex, bool AValue) {
  CheckIndex(AIndex);
  const int64_t Data = RowData(AIndex);
  SetRowData(AIndex, AValue ? Data & ~DisabledBit : Data | DisabledBit);
}

void TCheckListBox::ToggleClickCheck(int AIndex) {
  // The range test comes first because ItemEnabled throws on a bad index, whereas here such an
  // index is ignored.
  if (AIndex < 0 || AIndex >= Items()->Count() || !ItemEnabled(AIndex)) return;
  switch (State(AIndex)) {
    case cbUnchecked: SetState(AIndex, FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(AIndex, cbUnchecked); break;
    case cbGrayed: SetState(AIndex, cbChecked); break;
  }
  // Runs after the new state is stored, so a handler that reads State sees the result of the
  // click.
  ClickCheck();
}

void TCheckListBox::SetAllowGrayed(bool AValue) {
  FAllowGrayed = AValue;
  // Rows that are grayed already keep their state; only the window is told of the new setting.
  QueuePush(pdKind);
}

void TCheckListBox::PushState(uint8_t AWhat) {
  // The base class goes first, so that the peer has its rows before their check states are set.
  TCustomListBox::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCheckListBox>();
  // A push of the items needs the checks as well, since the states belong to row positions that
  // may have changed.
  if (!P || !(AWhat & (pdItems | pdKind))) return;
  std::vector<int> States;
  std::vector<bool> Enabled;
  for (int I = 0; I < Items()->Count(); ++I) {
    States.push_back(State(I));
    Enabled.push_back(ItemEnabled(I));
  }
  P->SetChecks(States, Enabled, FAllowGrayed);
}

// The window's state serves only to find the clicked rows. The new state comes from
// ToggleClickCheck, and the push then overrides what the window shows: an unchecked row with
// AllowGrayed becomes grayed even if the window checked it, and a disabled row goes back to its
// old state.
void TCheckListBox::WSChanged() {
  TCustomListBox::WSChanged();
  auto* P = PeerAs<ZorWS::TWSCheckListBox>();
  if (!P) return;
  for (int I = 0; I < Items()->Count(); ++I)
    if (P->ItemState(I) != State(I)) {
      ToggleClickCheck(I);
      QueuePush(pdKind);
    }
}

void TCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}
