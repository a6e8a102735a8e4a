// Win32Menus: the Win32 peer of the Menus unit's popup menu (a menu tracked at a point), the
// menus a form's menu bar is made of, context menus asked for over a control, and the tool
// tips that show the controls' hints.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/ws/WSMenus.h"
#include "platform/ws/win32/Win32WidgetSet.h"
// NOTE: after windows.h (Win32WidgetSet.h), which commctrl.h needs first.
#include <commctrl.h>

namespace ZorWin32 {

HMENU MakeMenu(const std::vector<ZorWS::TWSMenuItem>& AItems, bool ABar) {
  HMENU Top = ABar ? ::CreateMenu() : ::CreatePopupMenu();
  // Subs[L - 1]: the menu that the items of level L go into.
  std::vector<HMENU> Subs;
  for (size_t I = 0; I < AItems.size(); ++I) {
    const ZorWS::TWSMenuItem& M = AItems[I];
    Subs.resize(static_cast<size_t>(std::clamp<int>(M.Level, 0, static_cast<int>(Subs.size()))));
    HMENU Into = Subs.empty() ? Top : Subs.back();
    MENUITEMINFOW Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_FTYPE | MIIM_ID;
    // NOTE: a command is 16 bits wide; 0 is no command, which separators and the entries that
    // open a submenu carry.
    const bool HasSub = I + 1 < AItems.size() && AItems[I + 1].Level > M.Level;
    Info.wID = I < 0xFFFF && !HasSub && M.Caption != "-" ? static_cast<UINT>(I + 1) : 0;
    std::wstring Text;
    HMENU Sub = nullptr;
    if (M.Caption == "-") {
      Info.fType = MFT_SEPARATOR;
    } else {
      // '&' marks the accelerator here as in the items; the shortcut stands after a tab.
      Text = ToW(M.Caption);
      if (!M.ShortCut.empty()) Text += L'\t' + ToW(M.ShortCut);
      Info.fMask |= MIIM_STRING | MIIM_STATE;
      Info.fType = M.RadioItem ? MFT_RADIOCHECK : MFT_STRING;
      Info.dwTypeData = Text.data();
      Info.fState = (M.Enabled ? MFS_ENABLED : MFS_DISABLED) | (M.Checked ? MFS_CHECKED : 0u) |
                    (M.Default ? MFS_DEFAULT : 0u);
      if (HasSub) {
        Sub = ::CreatePopupMenu();
        Info.fMask |= MIIM_SUBMENU;
        Info.hSubMenu = Sub;
      }
    }
    ::InsertMenuItemW(Into, static_cast<UINT>(::GetMenuItemCount(Into)), TRUE, &Info);
    if (Sub) Subs.push_back(Sub);
  }
  return Top;
}

bool ContextMenu(HWND AWindow, HWND ASource, LPARAM APoint) {
  POINT At{static_cast<short>(LOWORD(APoint)), static_cast<short>(HIWORD(APoint))};
  // From the keyboard (Shift+F10, the menu key): at the corner of the source's client area.
  if (APoint == -1) {
    At = {0, 0};
    ::ClientToScreen(ASource, &At);
  }
  // The innermost control first, as a person expects; one without a menu leaves it to its
  // parent. NOTE: a control without one is asked again by each of its parents' windows that
  // the message passes; it answers no each time and does nothing.
  for (HWND W = ASource; W; W = ::GetAncestor(W, GA_PARENT)) {
    if (TWin32Window* P = TWin32Window::Of(W); P && P->AskContextMenu(At.x, At.y)) return true;
    if (W == AWindow) break;
  }
  return false;
}

bool RightClick(const MSG& AMessage) {
  TWin32Window* P = TWin32Window::Of(AMessage.hwnd);
  if (!P) return false;
  POINT At{static_cast<short>(LOWORD(AMessage.lParam)), static_cast<short>(HIWORD(AMessage.lParam))};
  ::ClientToScreen(AMessage.hwnd, &At);
  return P->AskContextMenu(At.x, At.y);
}

namespace {

// NOTE: not a peer of a control: a popup menu reports nothing, it answers when it closes.
class TWin32PopupMenu final : public ZorWS::TWSPopupMenu {
public:
  explicit TWin32PopupMenu(const ZorWS::TWSCreateParams&) {
    RegisterClasses();
    // The menu's owner when no window of the program is active; never shown.
    FOwner = ::CreateWindowExW(WS_EX_TOOLWINDOW, WindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  }
  ~TWin32PopupMenu() override {
    if (FOwner) ::DestroyWindow(FOwner);
  }

  int Popup(const std::vector<ZorWS::TWSMenuItem>& AItems, int AScreenX, int AScreenY) override {
    HMENU Menu = MakeMenu(AItems, false);
    // NOTE: owned by the active window, which stays active: a hidden owner would have to take
    // the foreground for the menu to close on a click elsewhere, and the form would lose it.
    HWND Owner = ::GetActiveWindow();
    if (!Owner) Owner = FOwner;
    const auto Picked = static_cast<size_t>(
        ::TrackPopupMenuEx(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, AScreenX, AScreenY,
                           Owner, nullptr));
    ::DestroyMenu(Menu);
    return Picked == 0 || Picked > AItems.size() ? -1 : static_cast<int>(Picked - 1);
  }

  uintptr_t NativeHandle() const override { return reinterpret_cast<uintptr_t>(FOwner); }

private:
  HWND FOwner = nullptr;
};

// ---------------------------------------------------------------- tool tips

// A window that shows a tip: its form, the form's tool tip window, and the text.
struct TTip {
  HWND Form, Tips;
  std::wstring Text;
};

// NOTE: kept in the process, as the peers are: under Wine each question to a window is a trip
// to the window server.
std::unordered_map<HWND, TTip>& Tips() {
  static auto* M = new std::unordered_map<HWND, TTip>;
  return *M;
}
// Each form's tool tip window.
std::unordered_map<HWND, HWND>& FormTips() {
  static auto* M = new std::unordered_map<HWND, HWND>;
  return *M;
}

// The tool of AWindow as its form's tool tip window knows it: the window itself, whose
// messages the tool tip watches.
TTTOOLINFOW Tool(HWND AWindow, HWND AForm) {
  TTTOOLINFOW T{};
  // NOTE: the size the common controls of every version take.
  T.cbSize = TTTOOLINFOW_V2_SIZE;
  T.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  T.hwnd = AForm;
  T.uId = reinterpret_cast<UINT_PTR>(AWindow);
  return T;
}

// The tool tip window of AForm: the one its tips already use, else a new one, owned by the
// form so that it goes with it.
HWND TipsOf(HWND AForm) {
  if (const auto It = FormTips().find(AForm); It != FormTips().end() && ::IsWindow(It->second)) return It->second;
  UseCommonControls(ICC_BAR_CLASSES);
  HWND Made = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, AForm, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  if (!Made) return nullptr;
  // Hints of several lines show as several lines.
  ::SendMessageW(Made, TTM_SETMAXTIPWIDTH, 0, 600);
  FormTips()[AForm] = Made;
  return Made;
}

// The last tip of a form takes its tool tip window with it.
void DropTipsIfEmpty(HWND AForm, HWND ATips) {
  if (::SendMessageW(ATips, TTM_GETTOOLCOUNT, 0, 0) != 0) return;
  ::DestroyWindow(ATips);
  FormTips().erase(AForm);
}

void DropTip(HWND AWindow) {
  const auto It = Tips().find(AWindow);
  if (It == Tips().end()) return;
  const TTip Tip = It->second;
  Tips().erase(It);
  if (!::IsWindow(Tip.Tips)) return;
  TTTOOLINFOW T = Tool(AWindow, Tip.Form);
  ::SendMessageW(Tip.Tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&T));
  DropTipsIfEmpty(Tip.Form, Tip.Tips);
}

}  // namespace

void SetToolTip(HWND AWindow, const std::string& AHint) {
  if (!AWindow) return;
  if (AHint.empty()) return DropTip(AWindow);
  std::wstring Text = ToW(AHint);
  HWND Form = ::GetAncestor(AWindow, GA_ROOT);
  if (const auto It = Tips().find(AWindow);
      It != Tips().end() && It->second.Form == Form && ::IsWindow(It->second.Tips)) {
    if (It->second.Text == Text) return;
    It->second.Text = std::move(Text);
    TTTOOLINFOW T = Tool(AWindow, Form);
    T.lpszText = It->second.Text.data();
    ::SendMessageW(It->second.Tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&T));
    return;
  }
  DropTip(AWindow);
  HWND Of = TipsOf(Form);
  if (!Of) return;
  TTTOOLINFOW T = Tool(AWindow, Form);
  T.lpszText = Text.data();
  if (::SendMessageW(Of, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&T))) Tips()[AWindow] = {Form, Of, std::move(Text)};
  else DropTipsIfEmpty(Form, Of);
}

void MoveToolTip(HWND AOld, HWND ANew) {
  const auto It = Tips().find(AOld);
  if (It == Tips().end()) return;
  const std::string Hint = FromW(It->second.Text.data(), It->second.Text.size());
  DropTip(AOld);
  SetToolTip(ANew, Hint);
}

ZOR_WIN32_PEER("TPopupMenu", TWin32PopupMenu);

}  // namespace ZorWin32
