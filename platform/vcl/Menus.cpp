// Menus: the item tree, shortcut dispatch and the shortcut texts.
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <memory>

#include "platform/ws/WSMenus.h"

// ------------------------------------------------------------------ TMenuItem

ZOR_IMPLEMENT_CLASS(TMenuItem, TComponent) {
  // The last argument of the Bool and Int lines repeats the field's starting value in the class,
  // such as true for Enabled and Visible; the two must be changed together.
  b.Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "TCaption");
  b.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false);
  b.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false);
  b.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true);
  b.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0);
  b.Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  b.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false);
  // The value is stored as a plain integer, so the type name has to be set by hand.
  b.Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0).TypeName = "TShortCut";
  b.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true);
  b.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // The item leaves the list before the parent reports, so a client that rereads the menu in
  // response no longer finds it.
  if (FParent) {
    auto& Siblings = FParent->FItems;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    FParent->Changed();
  }
  // Without this, a sub-item destroyed later would reach through FParent into freed memory.
  for (TMenuItem* Item : FItems) Item->FParent = nullptr;
}

// In a tree that no menu holds this does nothing, so a submenu can be built silently and reported
// once when it is inserted.
void TMenuItem::Changed() const {
  if (TMenu* Menu = GetParentMenu()) Menu->ItemsChanged();
}

// This does not go through Set, because checking an item that is already checked may still have to
// clear another one, for example after its GroupIndex changed.
void TMenuItem::SetChecked(bool AValue) {
  const bool Was = FChecked;
  FChecked = AValue;
  bool Unchecked = false;
  if (AValue && FRadioItem && FParent)
    for (TMenuItem* Item : FParent->FItems)
      if (Item != this && Item->FRadioItem && Item->FGroupIndex == FGroupIndex && Item->FChecked) {
        // The field is cleared directly, not through SetChecked, so that the whole switch gives
        // one report at the end.
        Item->FChecked = false;
        Unchecked = true;
      }
  if (Was != AValue || Unchecked) Changed();
}

TMenuItem* TMenuItem::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EMenuError("Menu index out of range");
  return FItems[static_cast<size_t>(AIndex)];
}

// All checks come before the first change, so a refused insert leaves both items as they were.
void TMenuItem::Insert(int AIndex, TMenuItem* AItem) {
  if (!AItem) throw EMenuError("Sub-menu is not in menu");
  // FMenu is set on a menu's root item, which has no parent yet may not become a submenu.
  if (AItem->FParent || AItem->FMenu) throw EMenuError("Menu inserted twice");
  // The walk starts at this item itself, so it refuses self-insertion as well as an ancestor. A
  // cycle would make GetParentMenu loop forever.
  for (const TMenuItem* P = this; P; P = P->FParent)
    if (P == AItem) throw EMenuError("Menu inserted twice");
  if (AIndex < 0 || AIndex > Count()) throw EMenuError("Menu index out of range");
  FItems.insert(FItems.begin() + AIndex, AItem);
  AItem->FParent = this;
  Changed();
}

void TMenuItem::Delete(int AIndex) {
  // Items also checks AIndex, so an index out of range throws before anything is erased.
  TMenuItem* Item = Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  Item->FParent = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* AItem) {
  const int I = IndexOf(AItem);
  if (I < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(I);
}

// Destroys the direct sub-items only; what they list themselves is left parentless by their
// destructor. The menu is told once per item.
void TMenuItem::Clear() {
  // Each destroyed item takes itself out of FItems.
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* AItem) const {
  auto It = std::find(FItems.begin(), FItems.end(), AItem);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Only the root knows its menu, so moving a whole branch needs no update in the items below it.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* Root = this;
  while (Root->FParent) Root = Root->FParent;
  return Root->FMenu;
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  // A top-level item's parent is the menu's hidden root, which form files do not know, so the menu
  // itself is named instead.
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* AParent) {
  // The reverse of GetParentComponent: a menu stands for its root item. A parent of another type
  // is ignored.
  if (auto* Menu = dynamic_cast<TMenu*>(AParent)) Menu->Items()->Add(this);
  else if (auto* Item = dynamic_cast<TMenuItem*>(AParent)) Item->Add(this);
}

// Reports the direct sub-items only, and passes over those that another component owns.
void TMenuItem::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == ARoot) AProc(Item);
}

// ------------------------------------------------------------------ menus

ZOR_IMPLEMENT_CLASS(TMenu, TComponent) {}

// The root gets no owner, so the menu must delete it. FMenu is what ends the search in
// GetParentMenu.
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

// Deleting the root clears FParent in the top-level items but does not destroy them.
TMenu::~TMenu() { delete FItems; }

namespace {
// Tests an item before its submenu, so the first match from the top wins. AShortCut must not be 0:
// items without a shortcut hold 0 and would match, which is why both callers rule it out.
TMenuItem* FindIn(const TMenuItem* AItem, TShortCut AShortCut, bool AEnabledOnly) {
  for (int I = 0; I < AItem->Count(); ++I) {
    TMenuItem* Item = AItem->Items(I);
    if (AEnabledOnly && !Item->Enabled()) continue;
    if (Item->ShortCut() == AShortCut) return Item;
    if (TMenuItem* Found = FindIn(Item, AShortCut, AEnabledOnly)) return Found;
  }
  return nullptr;
}
}  // namespace

bool TMenu::IsShortCut(uint16_t Key, TShiftState Shift) {
  const TShortCut SC = ::ShortCut(Key, Shift);
  if (SC == 0) return false;
  TMenuItem* Item = FindIn(FItems, SC, true);
  // Getting here with a match means that the item, or one above it, is disabled. A popup's OnPopup
  // may enable it, so the states are refreshed once and the search is repeated. The item found
  // here is not kept, because the refresh may rebuild the menu.
  if (!Item && FindIn(FItems, SC, false)) {
    UpdateItems();
    Item = FindIn(FItems, SC, true);
  }
  if (!Item) return false;
  // A match without an OnClick still returns true.
  Item->Click();
  return true;
}

TMenuItem* TMenu::FindShortCut(TShortCut AShortCut) const {
  return AShortCut == 0 ? nullptr : FindIn(FItems, AShortCut, false);
}

void TMenu::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) { FItems->GetChildren(AProc, ARoot); }

ZOR_IMPLEMENT_CLASS(TMainMenu, TMenu) { b.Bool("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge, false); }

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TMainMenu::AddClient(TMenuClient* AClient) {
  // A client added twice is still told once, and one RemoveClient is enough.
  if (std::find(FClients.begin(), FClients.end(), AClient) == FClients.end()) FClients.push_back(AClient);
}

void TMainMenu::RemoveClient(TMenuClient* AClient) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), AClient), FClients.end());
}

void TMainMenu::ItemsChanged() {
  // A client must not add or remove clients from within MenuChanged, as that would invalidate this
  // loop.
  for (TMenuClient* C : FClients) C->MenuChanged();
}

ZOR_IMPLEMENT_CLASS(TPopupMenu, TMenu) {
  b.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
  b.Event("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
  FPopupX = X;
  FPopupY = Y;
  // The handler can already read PopupX and PopupY, but IsOpen is not yet set by this call.
  if (OnPopup) OnPopup(this);
  FOpen = true;
}

namespace {
// The visible items under AItem, depth-first, each with its level.
void ListItems(TMenuItem* AItem, int ALevel, std::vector<TMenuItem*>& AItems, std::vector<ZorWS::TWSMenuItem>& AShown) {
  for (int I = 0; I < AItem->Count(); ++I) {
    TMenuItem* Sub = AItem->Items(I);
    // An invisible item hides its whole submenu too.
    if (!Sub->Visible()) continue;
    // Both lists grow in the same step, which keeps their indexes equal. If File holds Open and is
    // followed by Edit, the entries are File (level 0), Open (level 1) and Edit (level 0), and
    // index 1 means Open in both.
    AItems.push_back(Sub);
    AShown.push_back({Sub->Caption(), ShortCutToText(Sub->ShortCut()), ALevel, Sub->Enabled(), Sub->Checked(),
                      Sub->RadioItem(), Sub->Default()});
    ListItems(Sub, ALevel + 1, AItems, AShown);
  }
}
}  // namespace

void ListShownItems(TMenuItem* ARoot, std::vector<TMenuItem*>& AItems, std::vector<ZorWS::TWSMenuItem>& AShown) {
  ListItems(ARoot, 0, AItems, AShown);
}

void TPopupMenu::TrackPopup(int X, int Y) {
  Popup(X, Y);
  if (!ZorWS::WidgetSetStarted() || !ZorWS::WidgetSet().HasKind("TPopupMenu")) return;
  std::vector<TMenuItem*> Listed;
  std::vector<ZorWS::TWSMenuItem> Shown;
  // Listed after Popup, so that items changed by OnPopup are shown as they are now.
  ListShownItems(Items(), Listed, Shown);
  ZorWS::TWSCreateParams Params;
  Params.Kind = "TPopupMenu";
  Params.ClassName = ClassName();
  Params.Name = Name();
  int Picked = -1;
  {
    std::unique_ptr<ZorWS::TWSControl> Peer = ZorWS::WidgetSet().CreatePeer(Params);
    // Picked stays -1, meaning no choice, if the peer is of another type.
    if (auto* P = dynamic_cast<ZorWS::TWSPopupMenu*>(Peer.get())) Picked = P->Popup(Shown, X, Y);
    ZorWS::DestroyPeer(Peer);
  }
  // The peer is gone and the menu closed before the click, so the item's handler does not run
  // inside an open menu.
  ClosePopup();
  if (Picked >= 0 && Picked < static_cast<int>(Listed.size())) Listed[static_cast<size_t>(Picked)]->Click();
}

void TPopupMenu::SetPopupComponent(TComponent* AValue) {
  FPopupComponent = AValue;
  // Asks to be told when the component is destroyed, so that Notification can drop the pointer.
  if (AValue) AValue->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  // Notices about a component set earlier do not match and leave the current one alone.
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
  TMenu::Notification(AComponent, Operation);
}

// ------------------------------------------------------------------ shortcuts

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // The key takes the low byte; a larger code would run into the shift flags.
  if (Key > 0xFF) return 0;
  TShortCut R = Key;
  if (Shift & ssShift) R |= scShift;
  if (Shift & ssCtrl) R |= scCtrl;
  if (Shift & ssAlt) R |= scAlt;
  return R;
}

// The inverse of ShortCut: scCtrl | 0x53 gives Key 0x53 ('S') and ssCtrl.
void ShortCutToKey(TShortCut AShortCut, uint16_t& Key, TShiftState& Shift) {
  Key = AShortCut & 0xFF;
  Shift = 0;
  if (AShortCut & scShift) Shift |= ssShift;
  if (AShortCut & scCtrl) Shift |= ssCtrl;
  if (AShortCut & scAlt) Shift |= ssAlt;
}

namespace {
struct TKeyName {
  uint16_t Key;
  const char* Name;
};
// Read in both directions, by KeyToText and TextToKey, so a name added here is both written and
// understood.
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},    {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},  {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},  {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
struct TShiftName {
  TShortCut Flag;
  const char* Prefix;
};
// The order here is the order in the text: all three flags with S give "Shift+Ctrl+Alt+S".
const TShiftName ShiftNames[] = {{scShift, "Shift+"}, {scCtrl, "Ctrl+"}, {scAlt, "Alt+"}};

std::string KeyToText(uint16_t Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, static_cast<char>(Key));
  // F1 to F12 have consecutive codes: VK_F1 + 4 gives "F5".
  if (Key >= VK_F1 && Key < VK_F1 + 12) return "F" + IntToStr(Key - VK_F1 + 1);
  for (const TKeyName& K : KeyNames)
    if (K.Key == Key) return K.Name;
  return {};
}

uint16_t TextToKey(std::string_view S) {
  // Letters are folded to upper case, since key codes match the capitals: "s" gives 0x53.
  if (S.size() == 1) {
    const char C = static_cast<char>(UpperCase(S)[0]);
    if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z')) return static_cast<uint16_t>(C);
    return 0;
  }
  for (const TKeyName& K : KeyNames)
    if (SameText(K.Name, S)) return K.Key;
  // Compares with KeyToText's own output, so the two cannot disagree. "F13" matches nothing and
  // gives 0.
  for (uint16_t Key = VK_F1; Key < VK_F1 + 12; ++Key)
    if (SameText(KeyToText(Key), S)) return Key;
  return 0;
}
}  // namespace

std::string ShortCutToText(TShortCut AShortCut) {
  const std::string Key = KeyToText(AShortCut & 0xFF);
  // Shift flags alone, or with an unnamed key, give no text at all.
  if (Key.empty()) return {};
  std::string R;
  for (const TShiftName& N : ShiftNames)
    if (AShortCut & N.Flag) R += N.Prefix;
  return R + Key;
}

TShortCut TextToShortCut(std::string_view AText) {
  TShortCut Flags = 0;
  // Passes repeat until one finds no prefix, so any order is read. "Alt+Ctrl+S" loses "Alt+" in
  // the first pass and "Ctrl+" in the second; the third finds nothing and leaves "S".
  for (bool Found = true; Found;) {
    Found = false;
    for (const TShiftName& N : ShiftNames) {
      const std::string_view P = N.Prefix;
      // At least one character must remain for the key. A repeated prefix is not taken:
      // "Ctrl+Ctrl+S" leaves "Ctrl+S", which is no key name, so the result is 0.
      if (AText.size() > P.size() && SameText(AText.substr(0, P.size()), P) && !(Flags & N.Flag)) {
        Flags |= N.Flag;
        AText.remove_prefix(P.size());
        Found = true;
      }
    }
  }
  const uint16_t Key = TextToKey(AText);
  return Key == 0 ? 0 : static_cast<TShortCut>(Key | Flags);
}
