// WSMenus: the peer interface of the Menus unit's popup menu. A popup menu is no control: its
// peer opens at a point of the screen, runs until the user picks an item or dismisses it, and
// answers which item was picked.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// An item of a menu, as the menu lists them: depth-first, an item's submenu after it one level
// deeper. A caption of "-" is a separator line; '&' marks the accelerator, "&&" is an ampersand.
struct TWSMenuItem {
  std::string Caption;
  // The shortcut as text ("Ctrl+S", "Del"); "" for none. Shown beside the caption.
  std::string ShortCut;
  int Level = 0;
  bool Enabled = true, Checked = false, RadioItem = false, Default = false;
  bool operator==(const TWSMenuItem&) const = default;
};

class TWSPopupMenu : public TWSControl {
public:
  // Shows AItems at (AScreenX, AScreenY) and waits; the index of the item picked, or -1 when
  // the menu was dismissed. Items with a submenu cannot be picked themselves.
  virtual int Popup(const std::vector<TWSMenuItem>& AItems, int AScreenX, int AScreenY) = 0;

  // A popup menu has no place, text or focus of its own while it is closed.
  void SetBounds(const TWSRect&) override {}
  TWSRect Bounds() const override { return {}; }
  int ClientWidth() const override { return 0; }
  int ClientHeight() const override { return 0; }
  void SetVisible(bool) override {}
  void SetEnabled(bool) override {}
  void SetText(const std::string&) override {}
  std::string Text() const override { return {}; }
  void SetHint(const std::string&) override {}
  void SetFocus() override {}
  bool Focused() const override { return false; }
  void BringToFront() override {}
};

}  // namespace ZorWS
