// ExtCtrls: panels and radio groups.
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/vcl/ControlsPublish.h"

using namespace ZorControls;

// Panels and radio groups keep their settings in fields, and most setters then queue a push that
// names what changed. PushState later hands the named parts to the window, if there is one. In a
// radio group the choice also comes back: WSChanged reads it from the window and sends it through
// SetItemIndex, the same path that code takes. While a form loads, the item index is stored
// unchecked and brought into range in Loaded.
ZOR_IMPLEMENT_ENUM(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")

// ------------------------------------------------------------------ panels

ZOR_IMPLEMENT_CLASS(TCustomPanel, TCustomControl) {}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  // OnResize has no handler yet at this point, so this first sizing raises no event.
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment AValue) {
  FAlignment = AValue;
  QueuePush(pdKind);
}

void TCustomPanel::SetBevelInner(TBevelCut AValue) {
  FBevelInner = AValue;
  QueuePush(pdKind);
}

void TCustomPanel::SetBevelOuter(TBevelCut AValue) {
  FBevelOuter = AValue;
  QueuePush(pdKind);
}

void TCustomPanel::SetBevelWidth(TBevelWidth AValue) {
  FBevelWidth = AValue;
  QueuePush(pdKind);
}

void TCustomPanel::PushState(uint8_t AWhat) {
  TCustomControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomPanel>();
  // Alignment and bevels travel together under pdKind; a push for other parts leaves them alone.
  if (!P || !(AWhat & pdKind)) return;
  P->SetAlignment(FAlignment);
  P->SetBevel(FBevelOuter, FBevelInner, FBevelWidth);
}

void TCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Compared before the base call, which overwrites the old size. Moving a 185 by 41 panel without
  // resizing it raises no OnResize.
  const bool Resized = AWidth != Width() || AHeight != Height();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Resized && !HasState(csLoading) && OnResize) OnResize(this);
}

ZOR_IMPLEMENT_CLASS(TPanel, TCustomPanel) {
  PublishAlign(b);
  b.Enum<TAlignment>("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, taCenter);
  b.Enum<TBevelCut>("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone).TypeName = "TPanelBevel";
  b.Enum<TBevelCut>("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised).TypeName = "TPanelBevel";
  b.Int("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1).TypeName = "TBevelWidth";
  b.Int("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth, 0).TypeName = "TBorderWidth";
  TPropInfo& Border = b.Enum<TFormBorderStyle>("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle, bsNone);
  // The value is held as a TFormBorderStyle, but the property is published with the enumeration
  // info and type name of TBorderStyle.
  Border.Enum = &BorderStyleInfo();
  Border.TypeName = "TBorderStyle";
  PublishCaption(b);
  PublishColor(b, clBtnFace);
  PublishEnabled(b);
  b.Bool("FullRepaint", &TPanel::FullRepaint, &TPanel::SetFullRepaint, true);
  PublishFont(b);
  b.Bool("Locked", &TPanel::Locked, &TPanel::SetLocked, false);
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b, false);
  PublishVisible(b);
  PublishWinEvents(b);
  b.Event("OnResize", &TPanel::OnResize);
}

// ------------------------------------------------------------------ radio groups

ZOR_IMPLEMENT_CLASS(TCustomRadioGroup, TCustomGroupBox) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
  // Edits made directly on Items reach the group through this event, as do those made by SetItems.
  FItems->OnChange = TNotifyEvent(this, &TCustomRadioGroup::ItemsChanged);
}

// Unhooked first, so the list cannot call into a group that is being destroyed.
TCustomRadioGroup::~TCustomRadioGroup() { FItems->OnChange = {}; }

TStrings* TCustomRadioGroup::Items() const { return FItems.get(); }

void TCustomRadioGroup::SetItems(TStrings* AValue) { FItems->Assign(AValue); }

void TCustomRadioGroup::SetItemIndex(int AValue) {
  // ItemIndex is published before Items, so it can arrive while the list is still empty. Clamping
  // an index of 2 then would give -1 and lose the choice.
  if (HasState(csLoading)) {
    FItemIndex = AValue;
    return;
  }
  // With three items, 7 becomes 2 and -5 becomes -1, which means no choice; an empty list allows
  // -1 alone.
  const int Index = std::clamp(AValue, -1, FItems->Count() - 1);
  if (Index == FItemIndex) return;
  FItemIndex = Index;
  QueuePush(pdKind);
  // Click runs for changes made by code as well as by the user, but not when the index stays the
  // same.
  Click();
}

void TCustomRadioGroup::SetColumns(int AValue) {
  FColumns = std::clamp(AValue, 1, 16);
  // The column count goes to the window along with the items, hence pdItems.
  QueuePush(pdItems);
}

void TCustomRadioGroup::PushState(uint8_t AWhat) {
  TCustomGroupBox::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomRadioGroup>();
  if (!P) return;
  if (AWhat & pdItems) {
    std::vector<std::string> Items;
    for (int I = 0; I < FItems->Count(); ++I) Items.push_back(FItems->Strings(I));
    P->SetItems(Items, FColumns);
  }
  // Sent after the items, and again whenever they are, because the index refers to the list the
  // window has just been given.
  if (AWhat & (pdItems | pdKind)) P->SetItemIndex(FItemIndex);
}

void TCustomRadioGroup::WSChanged() {
  auto* P = PeerAs<ZorWS::TWSCustomRadioGroup>();
  if (!P) return;
  const int Chosen = P->ItemIndex();
  // SetItemIndex clamps the choice and raises Click if it is new.
  PullFromPeer([&] { SetItemIndex(Chosen); });
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  // The items are in place now, so the index stored during loading can be checked; no Click is
  // raised for it.
  FItemIndex = std::clamp(FItemIndex, -1, FItems->Count() - 1);
}

void TCustomRadioGroup::ItemsChanged(TObject*) {
  if (HasState(csLoading)) return;
  // The choice is kept by position, not by text: index 4 becomes 2 when three items remain, and -1
  // when the list is emptied. No Click is raised.
  FItemIndex = std::min(FItemIndex, FItems->Count() - 1);
  QueuePush(pdItems);
}

ZOR_IMPLEMENT_CLASS(TRadioGroup, TCustomRadioGroup) {
  PublishAlign(b);
  PublishCaption(b);
  PublishColor(b, clBtnFace);
  b.Int("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1);
  PublishEnabled(b);
  PublishFont(b);
  b.Int("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1);
  b.Object<TStrings>("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b, false);
  PublishVisible(b);
  PublishWinEvents(b);
}
