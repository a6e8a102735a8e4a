// Win32WidgetSet (private to the Win32 widget set): the table of kinds, text across the W
// functions, and the base every Win32 peer is built on — a window (one of the system's
// classes, subclassed, or one of ours) and a kind's peer interface in one object.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ws/WSControls.h"
#include "platform/ws/WSKinds.h"

namespace ZorWS {
struct TWSMenuItem;
}

namespace ZorWin32 {

// The tag of the Win32 widget set's table of kinds.
struct TWin32Kinds;
using TKind = ZorWS::TPeerKind<TWin32Kinds>;
using ZorWS::TQuiet;

// Registers the peer class Class for the kind named Kind ("TCustomEdit").
#define ZOR_WIN32_PEER(Kind, Class) ZOR_WS_PEER(::ZorWin32::TWin32Kinds, Kind, Class)

// UTF-8 to UTF-16 and back; bytes that are no UTF-8 become U+FFFD.
std::wstring ToW(const std::string& S);
std::string FromW(const wchar_t* S, size_t ALength);
// The window's text.
std::string WindowText(HWND AWindow);

// Our own window classes: a form's top-level window, and a plain child window that holds
// children or paints itself; a grid's window paints all of itself and tells double clicks.
extern const wchar_t* const FormClass;
extern const wchar_t* const WindowClass;
extern const wchar_t* const GridClass;
// Registers our classes (once per process).
void RegisterClasses();

// What every peer is besides its interface: its window and what the window tells it.
class TWin32Window {
public:
  explicit TWin32Window(ZorWS::IWSEvents* AEvents) : FEvents(AEvents) {}
  virtual ~TWin32Window();
  TWin32Window(const TWin32Window&) = delete;
  TWin32Window& operator=(const TWin32Window&) = delete;

  HWND Handle() const { return FHandle; }
  // The window that the windows of child controls go into.
  virtual HWND ClientHandle() const { return FHandle; }
  // A message for the window. Done: handled, the window's own procedure must not see it.
  virtual LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done);
  // Notifications that the window sent its parent, handed back to the window's own peer.
  virtual void Command(WORD ACode) { (void)ACode; }
  virtual LRESULT Notify(NMHDR* AHeader) {
    (void)AHeader;
    return 0;
  }
  virtual void Scroll(int ARequest) { (void)ARequest; }
  // An owner-drawn window's item to draw.
  virtual void DrawItem(const DRAWITEMSTRUCT& AItem) { (void)AItem; }
  // A key went down in the window (the message loop hands it over before the window sees
  // it); true when it was used up.
  virtual bool KeyDown(WPARAM AKey);
  // A character for the window; true when the window must not see it.
  virtual bool Char(WPARAM AChar) {
    (void)AChar;
    return false;
  }
  // A child window that has no peer of its own (a radio group's buttons) notified this one.
  virtual void ChildCommand(HWND AChild, WORD ACode) { (void)AChild, (void)ACode; }

  // The person asked for a context menu at that point of the screen; true when the control
  // showed one of its own.
  bool AskContextMenu(int AScreenX, int AScreenY) { return !FDying && FEvents->WSContextMenu(AScreenX, AScreenY); }

  // The window got or lost the focus (told by WM_SETFOCUS, or by a notification).
  void FocusChanged(bool AFocused) {
    if (!FDying) FEvents->WSFocusChanged(AFocused);
  }

  // The peer of a window of ours; nullptr for any other window.
  static TWin32Window* Of(HWND AWindow);
  // The peer of the window or of the nearest of its parents that has one.
  static TWin32Window* Near(HWND AWindow);
  // The window's own procedure (the system class's, or the default one for our classes).
  LRESULT CallOld(UINT AMsg, WPARAM W, LPARAM L);
  // Every window of ours goes through this procedure.
  static LRESULT CALLBACK Procedure(HWND AWindow, UINT AMsg, WPARAM W, LPARAM L);

protected:
  // Makes the window: a child of the parent's peer's window, or a top-level one. Our own
  // classes are tied to the peer from their first message; the system's are subclassed only
  // when ASubclass says so (their notifications reach the peer through the parent, their
  // keys through the message loop).
  void Create(const ZorWS::TWSCreateParams& AParams, const wchar_t* AClass, DWORD AStyle, DWORD AExStyle,
              bool ASubclass = false);
  // Makes the window again with other styles (those a class takes only when it is made),
  // keeping its text, place and visibility.
  void Recreate(DWORD AStyle, DWORD AExStyle);
public:
  void Attach(HWND AWindow, bool ASubclass);
  void Detach();

protected:
  // Reports a change or click of the user's unless the peer's own setters are making it.
  void UserChanged() {
    if (!FQuiet && !FDying) FEvents->WSChanged();
  }
  void UserClicked() {
    if (!FQuiet && !FDying) FEvents->WSClicked();
  }


  HWND FHandle = nullptr;
  WNDPROC FOldProc = nullptr;
  ZorWS::IWSEvents* FEvents;
  bool FQuiet = false;
  bool FDying = false;
};

// Menus and tool tips (Win32Menus.cpp).
// A menu of AItems, listed as menu peers are given them; a menu bar when ABar. An item that can
// be picked has its index in AItems plus one as its command, the others none (0).
HMENU MakeMenu(const std::vector<ZorWS::TWSMenuItem>& AItems, bool ABar);
// WM_CONTEXTMENU over ASource (APoint: the screen point, -1 from the keyboard) reached AWindow:
// the first control from ASource up to AWindow that has a context menu shows it; true then.
bool ContextMenu(HWND AWindow, HWND ASource, LPARAM APoint);
// A right click (WM_RBUTTONUP, before the window sees it) on a control that has a context
// menu shows that one, not the window's own (an edit's); true then.
bool RightClick(const MSG& AMessage);
// Shows AHint as AWindow's tool tip, through one tool tip window of its form; "" takes it away.
void SetToolTip(HWND AWindow, const std::string& AHint);
// A window made again takes the old one's tool tip.
void MoveToolTip(HWND AOld, HWND ANew);

// The default GUI font, which the system's controls are given (they start with the bold
// system font otherwise).
HFONT GuiFont();
// Makes the common controls' classes of AClasses (ICC_ flags) ready, once per process.
void UseCommonControls(DWORD AClasses);
// Sets the window's style bits of AMask to AValue and repaints it; false when they were so.
// NOTE: only for styles the class reads as it goes; others need the window made again.
bool ChangeStyle(HWND AWindow, DWORD AMask, DWORD AValue);

// A peer: its window and the kind's interface I. Child windows take their bounds in the
// parent's client area; a kind overrides what its window shows.
template <class I>
class TPeer : public I, public TWin32Window {
public:
  explicit TPeer(const ZorWS::TWSCreateParams& AParams) : TWin32Window(AParams.Events) {}
  // The tool tip goes before the window.
  ~TPeer() override { SetToolTip(FHandle, {}); }

  void SetBounds(const ZorWS::TWSRect& B) override {
    if (B == Bounds()) return;
    TQuiet Q(FQuiet);
    ::MoveWindow(FHandle, B.Left, B.Top, B.Width, B.Height, TRUE);
  }
  ZorWS::TWSRect Bounds() const override {
    RECT R;
    ::GetWindowRect(FHandle, &R);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(FHandle), reinterpret_cast<POINT*>(&R), 2);
    return {R.left, R.top, R.right - R.left, R.bottom - R.top};
  }
  int ClientWidth() const override {
    RECT R;
    ::GetClientRect(FHandle, &R);
    return R.right;
  }
  int ClientHeight() const override {
    RECT R;
    ::GetClientRect(FHandle, &R);
    return R.bottom;
  }
  // NOTE: each of these is a trip to the window server under Wine; what the window already
  // shows is not set again (a new child window is visible, enabled and empty).
  void SetVisible(bool AValue) override {
    if (AValue != ((::GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_VISIBLE) != 0))
      ::ShowWindow(FHandle, AValue ? SW_SHOWNA : SW_HIDE);
  }
  void SetEnabled(bool AValue) override {
    if (AValue != ((::GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_DISABLED) == 0)) ::EnableWindow(FHandle, AValue);
  }
  void SetText(const std::string& AValue) override {
    TQuiet Q(FQuiet);
    if (AValue.empty() && ::GetWindowTextLengthW(FHandle) == 0) return;
    ::SetWindowTextW(FHandle, ToW(AValue).c_str());
  }
  std::string Text() const override { return WindowText(FHandle); }
  // NOTE: every hint shows; "" is none.
  void SetHint(const std::string& AValue) override { SetToolTip(FHandle, AValue); }
  void SetFocus() override { ::SetFocus(FHandle); }
  bool Focused() const override { return ::GetFocus() == FHandle; }
  void BringToFront() override {
    ::SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  uintptr_t NativeHandle() const override { return reinterpret_cast<uintptr_t>(FHandle); }
};

}  // namespace ZorWin32
