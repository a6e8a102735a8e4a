// WidgetSet: choosing the widget set, the headless one, and loading the Qt one from its
// shared library when the first window is needed (on Windows: starting the Win32 one, which
// is part of the controls).
#include <memory>
#include <string>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/SysUtils.h"
#include "platform/ws/WSControls.h"

namespace ZorWS {
namespace {

// No windows: no kind has a peer, and there are no events to wait for.
class THeadlessWidgetSet final : public TWidgetSet {
public:
  const char* Name() const override { return "headless"; }
  bool HasKind(const std::string&) const override { return false; }
  std::unique_ptr<TWSControl> CreatePeer(const TWSCreateParams&) override { return nullptr; }
  void ProcessMessages() override {}
  void HandleMessage() override {}
  void Wake() override {}
  std::vector<TWSRect> Screens() const override { return {}; }
  int MessageBox(const std::string&, const std::string&, int, const std::vector<int>&) override { return -1; }
  bool SimulateInput(uintptr_t, const std::string&, const std::string&) override { return false; }
};

// What the Qt widget set's library exports: it makes the widget set, or answers nullptr and
// the reason in Error.
using TCreateFn = TWidgetSet* (*)(std::string& Error);

#ifdef _WIN32
}  // namespace
// ws/win32/Win32WidgetSet.cpp
TWidgetSet* CreateWin32WidgetSet(std::string& AError);
namespace {
#endif

std::string LibraryName() { return std::string("libzorws_qt") + ZorOS::SharedLibraryExt(); }

// The Qt widget set's library: beside the module that holds this code (the component
// library, or a program linked with it), else where the build put it.
TWidgetSet* LoadQt() {
  const std::string Here = ExtractFilePath(ZorOS::ModuleFileNameOf(reinterpret_cast<const void*>(&LoadQt)));
  std::string Errors;
  for (const std::string& Dir : {Here, std::string(ZOR_WS_BUILD_DIR) + "/"}) {
    std::string Error;
    void* Lib = ZorOS::LoadLibrary(Dir + LibraryName(), Error);
    if (!Lib) {
      Errors += (Errors.empty() ? "" : "; ") + Error;
      continue;
    }
    // NOTE: never unloaded: Qt cannot be unloaded and loaded again in one process.
    auto Create = reinterpret_cast<TCreateFn>(ZorOS::GetProcAddress(Lib, "ZorWSCreateQt"));
    if (!Create) throw Exception("Cannot start the Qt widget set: " + Dir + LibraryName() + " has no entry point");
    std::string Reason;
    if (TWidgetSet* WS = Create(Reason)) return WS;
    throw Exception("Cannot start the Qt widget set: " + Reason);
  }
  throw Exception("Cannot start the Qt widget set: " + Errors);
}

#ifdef _WIN32
// The names a program may choose here.
const char* const Names = "headless, qt or win32";
#else
const char* const Names = "headless or qt";
#endif

struct TState {
  bool Ended = false;
  // What the program's end left behind, still reachable (see EndWidgetSet).
  std::vector<void*> Abandoned;
  std::string Chosen;  // "" until chosen
  bool Named = false;  // chosen by name, not because a display is there
  std::unique_ptr<TWidgetSet> Active;
};
// NOTE: never destroyed: the program's forms are destroyed at its end, after this unit's
// objects would be, and need it; ShutdownWidgetSet ends the widget set itself.
TState& State() {
  static TState* S = new TState;
  return *S;
}

void CheckName(const std::string& AName, const std::string& AWhere) {
  bool Known = AName == "headless" || AName == "qt";
#ifdef _WIN32
  Known = Known || AName == "win32";
#endif
  if (!Known) throw Exception("Unknown widget set '" + AName + "'" + AWhere + " (" + Names + ")");
}

}  // namespace

std::string ChooseWidgetSet() {
  const std::string Named = ZorOS::GetEnv("ZOR_WIDGETSET");
  if (!Named.empty()) {
    CheckName(Named, " in ZOR_WIDGETSET");
    return Named;
  }
#ifdef _WIN32
  // NOTE: Windows always has a window station; windows come only when a program asks for
  // them (zorform's show) or ZOR_WIDGETSET names them, so that nothing else changes.
  return "headless";
#endif
  for (const char* Var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!ZorOS::GetEnv(Var).empty()) return "qt";
  return "headless";
}

void UseWidgetSet(const std::string& AName) {
  CheckName(AName, "");
  TState& S = State();
  if (S.Active && S.Chosen != AName)
    throw Exception("The " + S.Chosen + " widget set is already in use; cannot switch to " + AName);
  S.Chosen = AName;
  S.Named = true;
}

TWidgetSet& WidgetSet() {
  TState& S = State();
  if (S.Active) return *S.Active;
  if (S.Chosen.empty()) {
    S.Chosen = ChooseWidgetSet();
    S.Named = !ZorOS::GetEnv("ZOR_WIDGETSET").empty();
  }
#ifdef _WIN32
  if (S.Chosen == "win32") {
    std::string Reason;
    S.Active.reset(CreateWin32WidgetSet(Reason));
    if (!S.Active) throw Exception("Cannot start the win32 widget set: " + Reason);
    return *S.Active;
  }
#endif
  if (S.Chosen == "qt") {
    try {
      S.Active.reset(LoadQt());
      return *S.Active;
    } catch (const Exception&) {
      // NOTE: a display that is named but cannot be reached leaves a program headless, as it
      // would be without one; only a widget set asked for by name must start.
      if (S.Named) throw;
      S.Chosen = "headless";
    }
  }
  S.Active = std::make_unique<THeadlessWidgetSet>();
  return *S.Active;
}

const char* WindowedWidgetSet() {
#ifdef _WIN32
  return "win32";
#else
  return "qt";
#endif
}

bool WidgetSetStarted() { return State().Active != nullptr; }

bool WidgetSetHasWindows() {
  const TState& S = State();
  if (S.Active) return std::string(S.Active->Name()) != "headless";
  return (S.Chosen.empty() ? ChooseWidgetSet() : S.Chosen) != "headless";
}

void EndWidgetSet() {
  TState& S = State();
  S.Ended = true;
  if (S.Active) S.Abandoned.push_back(S.Active.release());
}

bool WidgetSetEnded() { return State().Ended; }

void DestroyPeer(std::unique_ptr<TWSControl>& APeer) {
  if (State().Ended && APeer) State().Abandoned.push_back(APeer.release());
  else APeer.reset();
}

void ShutdownWidgetSet() {
  TState& S = State();
  S.Active.reset();
  S.Chosen.clear();
  S.Named = false;
}

}  // namespace ZorWS

#if defined(__SANITIZE_ADDRESS__)
// NOTE: Qt and the font library it uses keep caches until the process ends, which
// LeakSanitizer would count against every program that showed a window.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n"
         "leak:libxcb\nleak:libX11\nleak:libglib-2.0.so\nleak:libdbus-1.so\n";
}
#endif
