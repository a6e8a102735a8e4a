// Win32WidgetSet: the Win32 widget set — the message loop, the monitors' work areas, and the
// entry point the widget-set layer calls.
#include "platform/ws/win32/Win32WidgetSet.h"

#include <map>

namespace ZorWin32 {
namespace {

const TKind*& KindList() {
  static const TKind* Head = nullptr;
  return Head;
}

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
    for (const TKind* K = Kinds(); K; K = K->Next) FKinds.emplace(K->Name, K->Make);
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

private:
  // Keys go to the control first (shortcuts); then Tab and the arrow keys move between the
  // controls of a form, as in a dialog box.
  static void Dispatch(MSG& M) {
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
  std::map<std::string, TFactory> FKinds;
};

}  // namespace

TKind::TKind(const char* AName, TFactory AMake) : Name(AName), Make(AMake), Next(KindList()) { KindList() = this; }

const TKind* Kinds() { return KindList(); }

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
