// Win32WidgetSet: the Win32 widget set — the message loop, the monitors' work areas, and the
// entry point the widget-set layer calls.
#include "platform/ws/win32/Win32WidgetSet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace ZorWin32 {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR AMonitor, HDC, LPRECT, LPARAM AList) {
  auto& List = *reinterpret_cast<std::vector<ZorWS::TWSRect>*>(AList);
  MONITORINFO Info{};
  Info.cbSize = sizeof Info;
  if (!::GetMonitorInfoW(AMonitor, &Info)) return TRUE;
  const RECT& W = Info.rcWork;
  const ZorWS::TWSRect R{W.left, W.top, W.right - W.left, W.bottom - W.top};
  if (Info.dwFlags & MONITORINFOF_PRIMARY) List.insert(List.begin(), R);
  else List.push_back(R);
  return TRUE;
}

class TWin32WidgetSet final : public ZorWS::TWidgetSet {
public:
  TWin32WidgetSet() : FThread(::GetCurrentThreadId()) {
    RegisterClasses();
  }

  const char* Name() const override { return "win32"; }
  bool HasKind(const std::string& AKind) const override { return FKinds.count(AKind) != 0; }
  std::unique_ptr<ZorWS::TWSControl> CreatePeer(const ZorWS::TWSCreateParams& AParams) override {
    auto It = FKinds.find(AParams.Kind);
    return It == FKinds.end() ? nullptr : It->second(AParams);
  }
  void ProcessMessages() override {
    MSG M;
    while (::PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) Dispatch(M);
  }
  void HandleMessage() override {
    MSG M;
    if (::GetMessageW(&M, nullptr, 0, 0) > 0) Dispatch(M);
    ProcessMessages();
  }
  void Wake() override { ::PostThreadMessageW(FThread, WM_NULL, 0, 0); }
  std::vector<ZorWS::TWSRect> Screens() const override {
    std::vector<ZorWS::TWSRect> R;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&R));
    return R;
  }

  int MessageBox(const std::string& ATitle, const std::string& AText, int AKind,
                 const std::vector<int>& AButtons) override {
    static const UINT Icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    auto Has = [&](int B) { return std::find(AButtons.begin(), AButtons.end(), B) != AButtons.end(); };
    // NOTE: the system's box has fixed sets of buttons; the set that holds the most of the
    // asked ones is shown, a help button besides when asked for.
    UINT Set = MB_OK;
    if (Has(0) && Has(1)) Set = Has(3) ? MB_YESNOCANCEL : MB_YESNO;
    else if (Has(4) || Has(6)) Set = MB_ABORTRETRYIGNORE;
    else if (Has(5)) Set = MB_RETRYCANCEL;
    else if (Has(3)) Set = MB_OKCANCEL;
    const UINT Flags = Set | Icons[std::clamp(AKind, 0, 4)] | (Has(8) ? MB_HELP : 0) | MB_TASKMODAL;
    const int R = ::MessageBoxW(::GetActiveWindow(), ToW(AText).c_str(), ToW(ATitle).c_str(), Flags);
    switch (R) {
      case IDYES: return 0;
      case IDNO: return 1;
      case IDOK: return Has(2) ? 2 : -1;
      case IDCANCEL: return Has(3) ? 3 : -1;
      case IDABORT: return 4;
      case IDRETRY: return 5;
      case IDIGNORE: return 6;
      default: return -1;
    }
  }

  bool SimulateInput(uintptr_t AHandle, const std::string& AAction, const std::string& AArg) override {
    HWND W = reinterpret_cast<HWND>(AHandle);
    if (!W || !::IsWindow(W)) return false;
    if (AAction == "click") Click(W, AArg);
    else if (AAction == "type") {
      HWND To = Focused(W);
      for (wchar_t C : ToW(AArg)) ::PostMessageW(To, WM_CHAR, C, 1);
    } else if (AAction == "key") {
      if (!Key(W, AArg)) return false;
    } else if (AAction == "close") {
      ::PostMessageW(::GetAncestor(W, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      return false;
    }
    ProcessMessages();
    return true;
  }

private:
  // The window in AWindow's form that has the focus, else AWindow.
  static HWND Focused(HWND AWindow) {
    HWND F = ::GetFocus();
    return F && ::GetAncestor(F, GA_ROOT) == ::GetAncestor(AWindow, GA_ROOT) ? F : AWindow;
  }
  // A press of the left button at "x,y" in AWindow's client area (its middle without), on
  // the innermost visible child there; the control takes the focus as it does for a real one.
  static void Click(HWND AWindow, const std::string& AAt) {
    RECT R;
    ::GetClientRect(AWindow, &R);
    POINT P{R.right / 2, R.bottom / 2};
    if (const size_t Comma = AAt.find(','); Comma != std::string::npos)
      P = {std::atoi(AAt.c_str()), std::atoi(AAt.c_str() + Comma + 1)};
    HWND Target = AWindow;
    for (;;) {
      HWND C = ::ChildWindowFromPointEx(Target, P, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
      if (!C || C == Target) break;
      ::MapWindowPoints(Target, C, &P, 1);
      Target = C;
    }
    const LPARAM At = MAKELPARAM(P.x, P.y);
    ::SendMessageW(Target, WM_LBUTTONDOWN, MK_LBUTTON, At);
    ::SendMessageW(Target, WM_LBUTTONUP, 0, At);
  }
  // A key by name ("Return", "Down", "F5", "A", with "Ctrl+", "Shift+", "Alt+" in front),
  // posted as the keyboard would, with the modifiers held for it.
  static bool Key(HWND AWindow, const std::string& AName) {
    std::string Name = AName;
    std::vector<BYTE> Held;
    for (auto [Prefix, VK] : {std::pair<const char*, BYTE>{"Ctrl+", VK_CONTROL}, {"Shift+", VK_SHIFT}, {"Alt+", VK_MENU}})
      for (size_t L = std::strlen(Prefix); Name.size() > L && _strnicmp(Name.c_str(), Prefix, L) == 0;) {
        Held.push_back(VK);
        Name.erase(0, L);
      }
    static const std::pair<const char*, BYTE> Keys[] = {
        {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Tab", VK_TAB},       {"Escape", VK_ESCAPE}, {"Delete", VK_DELETE},
        {"Backspace", VK_BACK}, {"Space", VK_SPACE}, {"Insert", VK_INSERT}, {"Home", VK_HOME},     {"End", VK_END},
        {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Left", VK_LEFT},    {"Right", VK_RIGHT},   {"Up", VK_UP},
        {"Down", VK_DOWN}};
    BYTE VK = 0;
    for (const auto& [N, K] : Keys)
      if (_stricmp(N, Name.c_str()) == 0) VK = K;
    if (!VK && Name.size() == 1 && std::isalnum(static_cast<unsigned char>(Name[0])))
      VK = static_cast<BYTE>(std::toupper(static_cast<unsigned char>(Name[0])));
    if (!VK && (Name[0] == 'F' || Name[0] == 'f') && Name.size() <= 3) {
      const int N = std::atoi(Name.c_str() + 1);
      if (N >= 1 && N <= 24) VK = static_cast<BYTE>(VK_F1 + N - 1);
    }
    if (!VK) return false;
    BYTE Saved[256], State[256];
    ::GetKeyboardState(Saved);
    std::copy(Saved, Saved + 256, State);
    for (BYTE H : Held) State[H] |= 0x80;
    ::SetKeyboardState(State);
    HWND To = Focused(AWindow);
    const bool Sys = std::find(Held.begin(), Held.end(), VK_MENU) != Held.end();
    ::PostMessageW(To, Sys ? WM_SYSKEYDOWN : WM_KEYDOWN, VK, 1);
    ::PostMessageW(To, Sys ? WM_SYSKEYUP : WM_KEYUP, VK, static_cast<LPARAM>(0xC0000001u));
    MSG M;
    while (::PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) Dispatch(M);
    ::SetKeyboardState(Saved);
    return true;
  }

  // A right click goes to the control's own context menu first; keys go to the control first
  // (shortcuts); then Tab and the arrow keys move between the controls of a form, as in a
  // dialog box.
  static void Dispatch(MSG& M) {
    if (M.message == WM_RBUTTONUP && RightClick(M)) return;
    if (M.message == WM_KEYDOWN || M.message == WM_SYSKEYDOWN || M.message == WM_CHAR) {
      if (TWin32Window* P = TWin32Window::Near(M.hwnd))
        if (M.message == WM_CHAR ? P->Char(M.wParam) : P->KeyDown(M.wParam)) return;
    }
    if (M.hwnd) {
      HWND Root = ::GetAncestor(M.hwnd, GA_ROOT);
      wchar_t Class[16];
      if (Root && ::GetClassNameW(Root, Class, 16) && std::wstring(Class) == FormClass &&
          M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST && ::IsDialogMessageW(Root, &M))
        return;
    }
    ::TranslateMessage(&M);
    ::DispatchMessageW(&M);
  }

  DWORD FThread;
  std::map<std::string, ZorWS::TPeerFactory> FKinds = TKind::Table();
};

}  // namespace


}  // namespace ZorWin32

namespace ZorWS {

// Called by the widget-set layer when the Win32 widget set is chosen.
TWidgetSet* CreateWin32WidgetSet(std::string& AError) {
  try {
    return new ZorWin32::TWin32WidgetSet();
  } catch (const std::exception& E) {
    AError = E.what();
    return nullptr;
  }
}

}  // namespace ZorWS
