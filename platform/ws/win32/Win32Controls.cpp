// Win32Controls: the Win32 peers of the Controls unit's kinds (a plain window control), the
// window procedure every peer's window goes through, keys, and text across the W functions.
#include "platform/ws/win32/Win32WidgetSet.h"
// NOTE: after windows.h (Win32WidgetSet.h), which commctrl.h needs first.
#include <commctrl.h>

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace ZorWin32 {

// Converts in two calls: the first only asks for the length, the second fills the string. The
// explicit byte count keeps the terminator out and embedded nulls in. Empty input returns early
// because the API treats a length of 0 as an error.
std::wstring ToW(const std::string& S) {
  if (S.empty()) return {};
  const int N = ::MultiByteToWideChar(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), nullptr, 0);
  std::wstring R(static_cast<size_t>(N), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), R.data(), N);
  return R;
}

// The reverse of ToW, with the same two calls. S needs no terminator, as ALength says how much of
// it is read.
std::string FromW(const wchar_t* S, size_t ALength) {
  if (ALength == 0) return {};
  const int Len = static_cast<int>(ALength);
  const int N = ::WideCharToMultiByte(CP_UTF8, 0, S, Len, nullptr, 0, nullptr, nullptr);
  std::string R(static_cast<size_t>(N), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, S, Len, R.data(), N, nullptr, nullptr);
  return R;
}

std::string WindowText(HWND AWindow) {
  const int N = ::GetWindowTextLengthW(AWindow);
  if (N <= 0) return {};
  // One more than the length, for the terminating null that GetWindowTextW writes.
  std::vector<wchar_t> B(static_cast<size_t>(N) + 1);
  // The length asked for above may be larger than the real text, so the count actually copied
  // decides what is converted.
  const int Got = ::GetWindowTextW(AWindow, B.data(), N + 1);
  return FromW(B.data(), static_cast<size_t>(Got > 0 ? Got : 0));
}

// A stock object belongs to the system and is shared, so callers must not delete it.
HFONT GuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

// Done gathers the class bits already registered, so a repeated request costs nothing. A failed
// call is not recorded, and the next request tries again.
void UseCommonControls(DWORD AClasses) {
  static DWORD Done = 0;
  if ((Done & AClasses) == AClasses) return;
  INITCOMMONCONTROLSEX I{sizeof I, AClasses};
  if (::InitCommonControlsEx(&I)) Done |= AClasses;
}

// Clears the bits of AMask, then sets those of AValue, which should lie within the mask since
// other bits would be added too. Clearing first matters for multi-bit fields: going from LVS_LIST
// (3) to LVS_REPORT (1) by setting bits alone would stay at 3. Returns false, without a repaint,
// when nothing changes.
bool ChangeStyle(HWND AWindow, DWORD AMask, DWORD AValue) {
  const LONG_PTR Old = ::GetWindowLongPtrW(AWindow, GWL_STYLE);
  const LONG_PTR New = (Old & ~static_cast<LONG_PTR>(AMask)) | static_cast<LONG_PTR>(AValue);
  if (New == Old) return false;
  ::SetWindowLongPtrW(AWindow, GWL_STYLE, New);
  ::InvalidateRect(AWindow, nullptr, TRUE);
  return true;
}

// Create recognises these three classes by comparing pointers, not text, so callers must pass
// these very constants and not an equal string.
const wchar_t* const FormClass = L"ZorForm";
const wchar_t* const WindowClass = L"ZorWindow";
const wchar_t* const GridClass = L"ZorGrid";

namespace {

// NOTE: kept in the process, not as window properties: under Wine each property is a trip
// to the window server.
std::unordered_map<HWND, TWin32Window*>& Peers() {
  // Allocated and never deleted, so the map can still be searched by window messages that come
  // while the process's static objects are destroyed.
  static auto* M = new std::unordered_map<HWND, TWin32Window*>;
  return *M;
}

// The shift state as the component library counts it (Controls.h's ssShift, ssAlt, ssCtrl).
uint32_t ShiftState() {
  uint32_t Shift = 0;
  // A negative value means the high bit is set, that is, the key is down. Shift and Ctrl together
  // give 1 | 4 = 5.
  if (::GetKeyState(VK_SHIFT) < 0) Shift |= 1u << 0;
  if (::GetKeyState(VK_MENU) < 0) Shift |= 1u << 1;
  if (::GetKeyState(VK_CONTROL) < 0) Shift |= 1u << 2;
  return Shift;
}

}  // namespace

void RegisterClasses() {
  // The initialiser of a function's static variable runs once, so later calls do nothing.
  static const bool Done = [] {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.lpfnWndProc = &TWin32Window::Procedure;
    C.hInstance = ::GetModuleHandleW(nullptr);
    C.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Win32 takes a system colour index plus one in place of a brush; the offset keeps index 0
    // apart from a null brush.
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    C.style = CS_HREDRAW | CS_VREDRAW;
    C.lpszClassName = FormClass;
    C.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    ::RegisterClassExW(&C);
    // The same structure is changed and registered again, so the order counts: the grid's
    // double-click style and missing background come last and do not reach the other two classes.
    C.lpszClassName = WindowClass;
    C.hIcon = nullptr;
    ::RegisterClassExW(&C);
    // NOTE: no background: the grid paints every pixel, from a bitmap.
    C.lpszClassName = GridClass;
    C.style |= CS_DBLCLKS;
    C.hbrBackground = nullptr;
    ::RegisterClassExW(&C);
    return true;
  }();
  (void)Done;
}

TWin32Window::~TWin32Window() {
  // NOTE: the control is going (or gone): what the window says while it is destroyed is
  // told nobody.
  FDying = true;
  // Detach clears FHandle, so the handle is saved first. It is null if the window has already
  // gone, since WM_NCDESTROY detaches the peer.
  HWND Window = FHandle;
  Detach();
  if (Window) ::DestroyWindow(Window);
}

TWin32Window* TWin32Window::Of(HWND AWindow) {
  if (!AWindow) return nullptr;
  const auto It = Peers().find(AWindow);
  return It == Peers().end() ? nullptr : It->second;
}

// Finds the peer of the window itself or of its closest ancestor that has one, such as the radio
// group for one of its item buttons.
TWin32Window* TWin32Window::Near(HWND AWindow) {
  for (HWND W = AWindow; W; W = ::GetAncestor(W, GA_PARENT))
    if (TWin32Window* P = Of(W)) return P;
  return nullptr;
}

void TWin32Window::Attach(HWND AWindow, bool ASubclass) {
  FHandle = AWindow;
  // Entered before the window procedure is swapped, so that the first message through Procedure
  // already finds its peer.
  Peers()[AWindow] = this;
  if (ASubclass)
    FOldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(AWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWin32Window::Procedure)));
}

// May be called twice: the second call finds no handle. The entry is erased only if it still
// points to this peer, so one that now belongs to another peer survives.
void TWin32Window::Detach() {
  if (!FHandle) return;
  const auto It = Peers().find(FHandle);
  if (It != Peers().end() && It->second == this) Peers().erase(It);
  FHandle = nullptr;
}

bool TWin32Window::KeyDown(WPARAM AKey) {
  // The range check comes before the cast, which would otherwise cut a larger value down to some
  // other key.
  return !FDying && AKey <= 0xFFFF && FEvents->WSKeyDown(static_cast<uint16_t>(AKey), ShiftState());
}

// Makes the window and ties it to this peer. Our own classes get the peer as creation parameter
// and are attached by Procedure during WM_NCCREATE; system classes are attached after
// CreateWindowExW returns, so their creation messages go to their own procedure.
void TWin32Window::Create(const ZorWS::TWSCreateParams& AParams, const wchar_t* AClass, DWORD AStyle,
                          DWORD AExStyle, bool ASubclass) {
  RegisterClasses();
  TQuiet Q(FQuiet);
  // Null when there is no parent or it is not a Win32 peer; the window is then created without
  // WS_CHILD and WS_VISIBLE.
  auto* Parent = dynamic_cast<TWin32Window*>(AParams.Parent);
  const bool Ours = AClass == FormClass || AClass == WindowClass || AClass == GridClass;
  const ZorWS::TWSRect& B = AParams.Bounds;
  HWND Window = ::CreateWindowExW(AExStyle, AClass, L"", AStyle | (Parent ? WS_CHILD | WS_VISIBLE : 0), B.Left, B.Top, B.Width,
                                  B.Height, Parent ? Parent->ClientHandle() : nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), Ours ? this : nullptr);
  if (!Window) throw std::runtime_error("CreateWindowExW failed for " + AParams.ClassName + " " + AParams.Name);
  if (!Ours) {
    Attach(Window, ASubclass);
    ::SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  }
}

// Swaps the window for a new one of the same class with other styles. Class, text, bounds, visible
// and disabled state, sibling order, tooltip, focus and font are carried over; other contents of
// the control are not copied here.
void TWin32Window::Recreate(DWORD AStyle, DWORD AExStyle) {
  TQuiet Q(FQuiet);
  wchar_t Class[64];
  ::GetClassNameW(FHandle, Class, 64);
  const std::wstring Text = ToW(WindowText(FHandle));
  // GetWindowRect answers in screen coordinates, while a child is created in its parent's, hence
  // the mapping of the two corners below.
  RECT R;
  ::GetWindowRect(FHandle, &R);
  HWND Parent = ::GetParent(FHandle);
  ::MapWindowPoints(HWND_DESKTOP, Parent, reinterpret_cast<POINT*>(&R), 2);
  const DWORD Visible = static_cast<DWORD>(::GetWindowLongPtrW(FHandle, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED);
  const bool HadFocus = ::GetFocus() == FHandle;
  // Must be read before FOldProc is reset further down, as it decides whether the new window is
  // subclassed.
  const bool Subclassed = FOldProc != nullptr;
  HWND Old = FHandle;
  HWND Window = ::CreateWindowExW(AExStyle, Class, Text.c_str(), AStyle | WS_CHILD | Visible, R.left, R.top,
                                  R.right - R.left, R.bottom - R.top, Parent, nullptr, ::GetModuleHandleW(nullptr),
                                  nullptr);
  // On failure nothing has been changed yet, and the peer keeps its old window.
  if (!Window) return;
  // The new window takes the old one's place among its siblings.
  ::SetWindowPos(Window, Old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  MoveToolTip(Old, Window);
  // Keeps the destruction of the old window from being told as events. The peer itself lives on,
  // so the flag is taken back afterwards.
  FDying = true;
  Detach();
  ::DestroyWindow(Old);
  FDying = false;
  FOldProc = nullptr;
  Attach(Window, Subclassed);
  ::SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  if (HadFocus) ::SetFocus(Window);
}

// The default handling: the control's own procedure if it was subclassed, otherwise
// DefWindowProcW.
LRESULT TWin32Window::CallOld(UINT AMsg, WPARAM W, LPARAM L) {
  return FOldProc ? ::CallWindowProcW(FOldProc, FHandle, AMsg, W, L) : ::DefWindowProcW(FHandle, AMsg, W, L);
}

// Leaving Done false lets Procedure pass the message on to CallOld and drops the result returned
// here. The focus cases do so on purpose: the control must still handle the focus itself.
LRESULT TWin32Window::Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) {
  if (FDying) return 0;
  switch (AMsg) {
    case WM_SETFOCUS: FocusChanged(true); break;
    case WM_KILLFOCUS: FocusChanged(false); break;
    // What a child tells its parent goes back to the child's own peer.
    case WM_COMMAND:
      // Menus and accelerators send WM_COMMAND without a control handle, so no child can be looked
      // up.
      if (L == 0) break;
      Done = true;
      if (TWin32Window* Child = Of(reinterpret_cast<HWND>(L))) Child->Command(HIWORD(W));
      else ChildCommand(reinterpret_cast<HWND>(L), HIWORD(W));
      return 0;
    case WM_NOTIFY: {
      auto* Header = reinterpret_cast<NMHDR*>(L);
      // The test against this leaves a notification that carries the window's own handle to the
      // default handling, not to Notify.
      if (TWin32Window* Child = Header ? Of(Header->hwndFrom) : nullptr; Child && Child != this) {
        Done = true;
        // NOTE: a common control tells its focus this way; one that is subclassed has seen
        // WM_SETFOCUS or WM_KILLFOCUS itself already.
        if ((Header->code == NM_SETFOCUS || Header->code == NM_KILLFOCUS) && !Child->FOldProc)
          Child->FocusChanged(Header->code == NM_SETFOCUS);
        return Child->Notify(Header);
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* Item = reinterpret_cast<const DRAWITEMSTRUCT*>(L);
      if (TWin32Window* Child = Item ? Of(Item->hwndItem) : nullptr; Child && Child != this) {
        Done = true;
        Child->DrawItem(*Item);
        return TRUE;
      }
      break;
    }
    case WM_CONTEXTMENU:
      if (ContextMenu(FHandle, reinterpret_cast<HWND>(W), L)) {
        Done = true;
        return 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // L is the handle of a scroll bar control. It is null for a window's own scroll bars; Of
      // then returns null and the default handling goes on.
      if (TWin32Window* Child = Of(reinterpret_cast<HWND>(L)); Child && Child != this) {
        Done = true;
        Child->Scroll(LOWORD(W));
        return 0;
      }
      break;
    default: break;
  }
  return 0;
}

// Finds the peer by window handle, offers it the message and falls back to CallOld unless the peer
// sets Done.
LRESULT CALLBACK TWin32Window::Procedure(HWND AWindow, UINT AMsg, WPARAM W, LPARAM L) {
  TWin32Window* Peer = Of(AWindow);
  if (!Peer && AMsg == WM_NCCREATE) {
    // One of our own classes: tied to its peer from its first message.
    if (auto* Made = static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams)) {
      Made->Attach(AWindow, false);
      Peer = Made;
    }
  }
  // Covers messages that come before WM_NCCREATE or after Detach.
  if (!Peer) return ::DefWindowProcW(AWindow, AMsg, W, L);
  if (AMsg == WM_NCDESTROY) {
    // The last message a window gets. The old procedure runs first, while FHandle is still set for
    // CallOld; then the peer lets go of the handle, so that its destructor does not destroy the
    // window again.
    const LRESULT R = Peer->CallOld(AMsg, W, L);
    if (Peer->FHandle == AWindow) Peer->Detach();
    return R;
  }
  bool Done = false;
  const LRESULT R = Peer->Message(AMsg, W, L, Done);
  return Done ? R : Peer->CallOld(AMsg, W, L);
}

namespace {

// A window control of no kind of its own: a plain window that holds its children.
class TWin32WinControl final : public TPeer<ZorWS::TWSControl> {
public:
  explicit TWin32WinControl(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    Create(P, WindowClass, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  }
};

}  // namespace

ZOR_WIN32_PEER("TWinControl", TWin32WinControl);

}  // namespace ZorWin32
