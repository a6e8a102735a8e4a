// Menus: menu items, main and popup menus, and keyboard shortcuts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

class TMenu;
// What shows a main menu (a form): told when the menu's items change.
class TMenuClient {
public:
  virtual void MenuChanged() = 0;

protected:
  ~TMenuClient() = default;
};
namespace ZorWS {
struct TWSMenuItem;
}

// One entry of a menu; it may hold a submenu of further items.
// NOTE: an item owns nothing: its sub-items belong to their Owner components, and the item
// only lists them. A destroyed item leaves its parent; its sub-items are left parentless.
class TMenuItem : public TComponent {
  ZOR_CLASS(TMenuItem)
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  // The text; "-" makes the item a separator line, and '&' marks the accelerator.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue) { Set(FCaption, AValue); }
  // Whether the item shows a check mark (a dot for a radio item).
  bool Checked() const { return FChecked; }
  // NOTE: checking a radio item unchecks the radio items of its group beside it.
  void SetChecked(bool AValue);
  // The default item of its submenu, shown bold.
  bool Default() const { return FDefault; }
  void SetDefault(bool AValue) { Set(FDefault, AValue); }
  // A disabled item ignores clicks and its shortcut.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { Set(FEnabled, AValue); }
  // The radio group of the item among its siblings.
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
  // The help text shown while the item is highlighted.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& AValue) { FHint = AValue; }
  // Whether it is one of a group of mutually exclusive items.
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool AValue) { Set(FRadioItem, AValue); }
  // The key that runs the item without opening the menu (0: none).
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut AValue) { Set(FShortCut, AValue); }
  // Whether the item shows in its menu.
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue) { Set(FVisible, AValue); }
  // True for a separator line (caption "-").
  bool IsLine() const { return FCaption == "-"; }

  // The submenu.
  int Count() const { return static_cast<int>(FItems.size()); }
  // The sub-item at AIndex; EMenuError "Menu index out of range" outside 0..Count - 1.
  TMenuItem* Items(int AIndex) const;
  // Appends AItem. EMenuError "Menu inserted twice" when AItem already has a parent (or
  // would contain this item), "Sub-menu is not in menu" for a nil item.
  void Add(TMenuItem* AItem) { Insert(Count(), AItem); }
  // Inserts AItem at AIndex (0 to Count); the same errors, and "Menu index out of range".
  void Insert(int AIndex, TMenuItem* AItem);
  // Takes the sub-item at AIndex out of the submenu; it is not destroyed.
  void Delete(int AIndex);
  // Takes AItem out of the submenu; EMenuError "Sub-menu is not in menu" when it is not there.
  void Remove(TMenuItem* AItem);
  // Destroys every sub-item.
  void Clear();
  // The position of AItem in the submenu; -1 when it is not there.
  int IndexOf(const TMenuItem* AItem) const;
  // The item whose submenu holds this one; nullptr for a root item or a free item.
  TMenuItem* Parent() const { return FParent; }
  // The position of this item in its parent; -1 without a parent.
  int MenuIndex() const;
  // The menu whose tree holds this item, or nullptr.
  TMenu* GetParentMenu() const;

  // Runs OnClick (when the item is enabled).
  virtual void Click();
  TNotifyEvent OnClick;

  // Form files nest an item inside its menu (for a top-level item) or its parent item.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

private:
  friend class TMenu;
  // Sets a field that the menu shows; its menu is told of a change.
  template <class T>
  void Set(T& AField, const T& AValue) {
    if (AField == AValue) return;
    AField = AValue;
    Changed();
  }
  // Tells the menu that holds this item that its items changed.
  void Changed() const;

  std::string FCaption;
  bool FChecked = false;
  bool FDefault = false;
  bool FEnabled = true;
  bool FRadioItem = false;
  bool FVisible = true;
  int FGroupIndex = 0;
  std::string FHint;
  TShortCut FShortCut = 0;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item only
  std::vector<TMenuItem*> FItems;
};

// A menu: a tree of items under one root item that the menu holds.
class TMenu : public TComponent {
  ZOR_CLASS(TMenu)
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The root item; its sub-items are the menu's top-level entries.
  TMenuItem* Items() const { return FItems; }
  // Finds the enabled item, searching submenus depth first, whose ShortCut is ShortCut(Key,
  // Shift), and clicks it; true when one was clicked. NOTE: disabled items are passed over
  // and the submenu of a disabled item is not searched; invisible items still answer.
  bool IsShortCut(uint16_t Key, TShiftState Shift);
  // The first item (depth first) with that shortcut, or nullptr; disabled ones included.
  TMenuItem* FindShortCut(TShortCut AShortCut) const;

  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

  // An item of the menu changed, was added or went.
  virtual void ItemsChanged() {}

protected:
  // Brings the items' states up to date before a shortcut that matches a disabled item is
  // refused: they may still be as a handler left them for another moment.
  virtual void UpdateItems() {}

private:
  TMenuItem* FItems;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
  ZOR_CLASS(TMainMenu)
  explicit TMainMenu(TComponent* AOwner);
  // Whether an MDI child's menu merges into this one (kept as a setting).
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool AValue) { FAutoMerge = AValue; }
  // The forms that show the menu, told when its items change.
  void AddClient(TMenuClient* AClient);
  void RemoveClient(TMenuClient* AClient);
  void ItemsChanged() override;

private:
  bool FAutoMerge = false;
  std::vector<TMenuClient*> FClients;
};

// A context menu that opens at a point.
class TPopupMenu : public TMenu {
  ZOR_CLASS(TPopupMenu)
  explicit TPopupMenu(TComponent* AOwner);

  // Whether a right click on a control that uses this menu opens it.
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool AValue) { FAutoPopup = AValue; }
  // Fires OnPopup, then the menu is open at (X, Y) until ClosePopup.
  virtual void Popup(int X, int Y);
  // As a right click opens it: Popup, then, with windows, the menu shows at (X, Y) on the
  // screen until the user picks an item, which is then clicked, or dismisses it; either
  // closes it. Without windows it stays open as Popup leaves it.
  void TrackPopup(int X, int Y);
  // Closes the menu if it is open.
  void ClosePopup() { FOpen = false; }
  bool IsOpen() const { return FOpen; }
  int PopupX() const { return FPopupX; }
  int PopupY() const { return FPopupY; }
  // The control the menu was opened for (nullptr when opened in code).
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* AValue);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TPopupMenu);

  // Fired before the menu opens; a handler may rebuild its items.
  TNotifyEvent OnPopup;

protected:
  // A popup menu's items are set by its OnPopup.
  void UpdateItems() override {
    if (OnPopup) OnPopup(this);
  }

private:
  bool FAutoPopup = true;
  bool FOpen = false;
  int FPopupX = 0, FPopupY = 0;
  TComponent* FPopupComponent = nullptr;
};

ZOR_EXCEPTION_CLASS(EMenuError, Exception);

// The visible items under ARoot, depth first, as a window shows them: AItems[i] is the item
// that AShown[i] describes.
void ListShownItems(TMenuItem* ARoot, std::vector<TMenuItem*>& AItems, std::vector<ZorWS::TWSMenuItem>& AShown);

// The shortcut of a virtual-key code held with the shift keys of Shift (ssShift, ssCtrl,
// ssAlt; others are ignored).
TShortCut ShortCut(uint16_t Key, TShiftState Shift);
// Splits a shortcut into its key and shift keys.
void ShortCutToKey(TShortCut AShortCut, uint16_t& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Del", "F5"; "" for 0 or a key that has no name.
std::string ShortCutToText(TShortCut AShortCut);
// The shortcut of such a text (without regard to case); 0 when it does not name one.
TShortCut TextToShortCut(std::string_view AText);
