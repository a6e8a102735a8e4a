// WSForms: the peer interfaces of the Forms unit's kinds — forms (top-level windows) and
// scrolling controls.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"
#include "platform/ws/WSMenus.h"

namespace ZorWS {

// A control whose content scrolls: its two scroll bars. A bar's range is the size of the
// scrolled content (0: nothing to scroll), its position how far it is scrolled.
class TWSScrollingWinControl : public TWSControl {
public:
  // ABar: 0 horizontal, 1 vertical.
  virtual void SetScrollRange(int ABar, int ARange, int AIncrement, bool AVisible) = 0;
  virtual void SetScrollPosition(int ABar, int APosition) = 0;
  virtual int ScrollPosition(int ABar) const = 0;
};

// A scroll box: a scrolling control with an optional single border.
class TWSScrollBox : public TWSScrollingWinControl {
public:
  virtual void SetBorder(bool ASingle) = 0;
};

// A form's window. Its bounds (TWSControl::SetBounds, Bounds) are the outer bounds on the
// screen, frame included; its text is the title.
class TWSCustomForm : public TWSScrollingWinControl {
public:
  // TFormBorderStyle's order: 0 none, 1 single, 2 sizeable, 3 dialog, 4 tool window,
  // 5 sizeable tool window.
  virtual void SetBorderStyle(int AStyle) = 0;
  // TWindowState's order: 0 normal, 1 minimized, 2 maximized.
  virtual void SetWindowState(int AState) = 0;
  virtual int WindowState() const = 0;
  // Raises the window and gives it the focus.
  virtual void Activate() = 0;
  // While modal, every other window of the program ignores input.
  virtual void SetModal(bool AModal) = 0;
  // Whether the window has been painted since it was last shown.
  virtual bool Painted() const = 0;
  // Renders the window's client area as it stands into a PNG file; false with a reason in
  // AError.
  virtual bool SnapshotPng(const std::string& AFileName, std::string& AError) = 0;
  // The menu bar across the top of the client area, its items listed as a popup menu lists
  // them (level 0: the bar's own entries); none: no bar. A pick comes back as WSMenuClicked.
  // NOTE: the shortcuts are shown, not bound: keys reach the form's shortcut search as
  // before. The same items again change nothing. A widget set without menu bars leaves the
  // form without one.
  virtual void SetMenu(const std::vector<TWSMenuItem>& AItems) { (void)AItems; }
};

}  // namespace ZorWS
