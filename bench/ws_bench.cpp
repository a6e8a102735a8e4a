// Benchmarks of real windows (the Qt widget set), each against a limit measured in the same run.
//
// How to run (by hand, from a release build; ctest does not run it):
//   cmake --preset gen4 && cmake --build --preset gen4 -j6
//   build/gen4/bench/bench_ws                 # on the display, else Qt's offscreen platform
//   scripts/with-x.sh build/gen4/bench/bench_ws   # on a private X server
//
// Rows: showing a form of N controls read from its form file until its first paint, against a
// plain Qt program that makes the same N widgets (the same classes, places and texts) and shows
// them until their first paint; Load and Save of a form of N listed edits whose windows are
// shown, against the same form without windows (Load also until the windows hold the values:
// setters mark what changed, and the message loop hands it to the windows in one round); the memory one control with its window takes,
// against one plain Qt widget (each measured in a child process of its own, as the growth of
// its resident size). The last thing printed is one Markdown table: row, ours, limit, ratio,
// target, met.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtCore/QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// The form file of N controls: edits and check boxes in turn, in a grid of 20 rows, with a
// TZorRegComp that lists the edits (its store an INI file in the scratch folder).
std::string FormText(int N, const std::string& AIni) {
  std::string S = "object BenchForm: TForm\n  Left = 40\n  Top = 40\n  Width = 1200\n  Height = 900\n"
                  "  Caption = 'bench'\n  object State: TZorRegComp\n    RegType = rtIniFile\n"
                  "    Filename = '" + AIni + "'\n    Section = 'Bench'\n    Autoload = False\n"
                  "    Components.Strings = (";
  for (int I = 0; I < N; I += 2) S += "\n      'E" + std::to_string(I) + "'";
  S += ")\n  end\n";
  for (int I = 0; I < N; ++I) {
    const bool Edit = I % 2 == 0;
    S += "  object " + std::string(Edit ? "E" : "C") + std::to_string(I) + ": " + (Edit ? "TEdit" : "TCheckBox") +
         "\n    Left = " + std::to_string(8 + (I / 20) * 60) + "\n    Top = " + std::to_string(8 + (I % 20) * 40) +
         "\n    Width = 56\n    Height = 21\n    " + (Edit ? "Text" : "Caption") + " = 'item " + std::to_string(I) +
         "'\n  end\n";
  }
  return S + "end\n";
}

struct TScratch {
  fs::path Dir;
  TScratch() {
    const char* Tmp = std::getenv("TMPDIR");
    Dir = fs::path(Tmp && *Tmp ? Tmp : "/tmp") / ("zor-ws-bench-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  ~TScratch() {
    std::error_code E;
    fs::remove_all(Dir, E);
  }
};
TScratch* Scratch = nullptr;

std::string Ini() { return (Scratch->Dir / "bench.ini").string(); }

TForm* ReadBenchForm(int N) {
  TReadOptions Options;
  Options.RootClass = &TForm::StaticClass();
  return static_cast<TForm*>(ReadFormText(FormText(N, Ini()), "bench.dfm", Application, Options));
}

void ShowUntilPainted(TCustomForm* AForm) {
  AForm->Show();
  while (!AForm->Painted()) Application->HandleMessage();
}

// A top-level widget that notes its first paint.
class TPaintedWindow : public QWidget {
public:
  bool Painted = false;

protected:
  bool event(QEvent* AEvent) override {
    const bool R = QWidget::event(AEvent);
    if (AEvent->type() == QEvent::Paint) Painted = true;
    return R;
  }
};

// The plain Qt program: the same widgets made directly.
std::unique_ptr<TPaintedWindow> ShowPlainQt(int N) {
  auto W = std::make_unique<TPaintedWindow>();
  W->setWindowTitle("bench");
  W->move(40, 40);
  W->resize(1192, 873);
  for (int I = 0; I < N; ++I) {
    QWidget* C = I % 2 == 0 ? static_cast<QWidget*>(new QLineEdit(QString("item %1").arg(I), W.get()))
                            : new QCheckBox(QString("item %1").arg(I), W.get());
    C->setGeometry(8 + (I / 20) * 60, 8 + (I % 20) * 40, 56, 21);
  }
  W->show();
  while (!W->Painted) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return W;
}

// Seconds per iteration of each row, for the table.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> M;
  return M;
}
void Note(benchmark::State& S, const std::string& AName, double ATotal) {
  if (S.iterations()) Seconds()[AName] = ATotal / static_cast<double>(S.iterations());
}

void BM_ShowForm(benchmark::State& S) {
  const int N = static_cast<int>(S.range(0));
  double Total = 0;
  for (auto _ : S) {
    const auto T0 = TClock::now();
    TForm* F = ReadBenchForm(N);
    ShowUntilPainted(F);
    const auto T1 = TClock::now();
    S.SetIterationTime(std::chrono::duration<double>(T1 - T0).count());
    Total += std::chrono::duration<double>(T1 - T0).count();
    F->Free();
    Application->ProcessMessages();
  }
  Note(S, "show " + std::to_string(N), Total);
}

void BM_ShowPlainQt(benchmark::State& S) {
  const int N = static_cast<int>(S.range(0));
  double Total = 0;
  for (auto _ : S) {
    const auto T0 = TClock::now();
    auto W = ShowPlainQt(N);
    const auto T1 = TClock::now();
    S.SetIterationTime(std::chrono::duration<double>(T1 - T0).count());
    Total += std::chrono::duration<double>(T1 - T0).count();
    W.reset();
    QCoreApplication::processEvents();
  }
  Note(S, "plain qt " + std::to_string(N), Total);
}

// Load or Save of a form whose windows are shown (AWindows) or that has none; with AUntilShown
// the time runs until the windows hold the values too (the message loop's next round).
void StoreRow(benchmark::State& S, bool ASave, bool AWindows, bool AUntilShown = false) {
  const int N = static_cast<int>(S.range(0));
  TForm* F = ReadBenchForm(N);
  auto* State = static_cast<TZorRegComp*>(F->FindComponent("State"));
  State->Save();
  if (AWindows) ShowUntilPainted(F);
  double Total = 0;
  int Round = 0;
  for (auto _ : S) {
    for (int I = 0; I < N; I += 2)
      static_cast<TEdit*>(F->FindComponent("E" + std::to_string(I)))->SetText("v" + std::to_string(Round));
    ++Round;
    TControl::PushPending();
    const auto T0 = TClock::now();
    ASave ? State->Save() : State->Load();
    if (AUntilShown) TControl::PushPending();
    const auto T1 = TClock::now();
    S.SetIterationTime(std::chrono::duration<double>(T1 - T0).count());
    Total += std::chrono::duration<double>(T1 - T0).count();
  }
  F->Free();
  Application->ProcessMessages();
  Note(S, std::string(ASave ? "save " : "load ") + std::to_string(N) +
              (AUntilShown ? " shown" : AWindows ? " windows" : " headless"),
       Total);
}
void BM_LoadWindows(benchmark::State& S) { StoreRow(S, false, true); }
void BM_LoadShown(benchmark::State& S) { StoreRow(S, false, true, true); }
void BM_LoadHeadless(benchmark::State& S) { StoreRow(S, false, false); }
void BM_SaveWindows(benchmark::State& S) { StoreRow(S, true, true); }
void BM_SaveHeadless(benchmark::State& S) { StoreRow(S, true, false); }

long ResidentKb() {
  std::ifstream In("/proc/self/status");
  for (std::string L; std::getline(In, L);)
    if (L.rfind("VmRSS:", 0) == 0) return std::atol(L.c_str() + 6);
  return 0;
}

// In a child: how many bytes N controls (ours) or N plain widgets grew the resident size.
int MemoryChild(const std::string& AKind, int N) {
  // Qt and the widget set start with one small window first, so that only the controls count.
  auto* Start = new TForm(Application);
  ShowUntilPainted(Start);
  const long Before = ResidentKb();
  long After = 0;
  if (AKind == "ours") {
    TForm* F = ReadBenchForm(N);
    ShowUntilPainted(F);
    After = ResidentKb();
  } else {
    auto W = ShowPlainQt(N);
    After = ResidentKb();
    W.release();  // measured; the process ends next
  }
  std::printf("%ld\n", (After - Before) * 1024);
  return 0;
}

double MemoryPerControl(const char* AExe, const std::string& AKind, int N) {
  const std::string Cmd = std::string(AExe) + " --memory-child=" + AKind + " " + std::to_string(N);
  FILE* P = ::popen(Cmd.c_str(), "r");
  if (!P) return 0;
  long Bytes = 0;
  if (std::fscanf(P, "%ld", &Bytes) != 1) Bytes = 0;
  ::pclose(P);
  return static_cast<double>(Bytes) / N;
}

// A row of the table; ATarget 0: no target, only the figures.
void Row(const char* AName, double AOurs, double ALimit, double ATarget, const char* AUnit) {
  const double Ratio = ALimit > 0 ? AOurs / ALimit : 0;
  std::printf("| %s | %.3g %s | %.3g %s | %.2f | ", AName, AOurs, AUnit, ALimit, AUnit, Ratio);
  if (ATarget > 0) std::printf("%.1f | %s |\n", ATarget, Ratio <= ATarget ? "yes" : "no");
  else std::printf("- | - |\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ZorWS::UseWidgetSet("qt");
  TScratch S;
  Scratch = &S;
  if (argc == 3 && std::string(argv[1]).rfind("--memory-child=", 0) == 0)
    return MemoryChild(std::string(argv[1]).substr(15), std::atoi(argv[2]));
  // The widget set makes the application object that the plain Qt rows use too.
  {
    auto* Warm = new TForm(Application);
    ShowUntilPainted(Warm);
    Warm->Free();
  }
  for (int N : {10, 100, 1000}) {
    benchmark::RegisterBenchmark("ShowForm", BM_ShowForm)->Arg(N)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ShowPlainQt", BM_ShowPlainQt)->Arg(N)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  const std::pair<const char*, void (*)(benchmark::State&)> StoreRows[] = {
      {"LoadWindows", BM_LoadWindows}, {"LoadWindowsShown", BM_LoadShown},   {"LoadHeadless", BM_LoadHeadless},
      {"SaveWindows", BM_SaveWindows}, {"SaveHeadless", BM_SaveHeadless}};
  for (const auto& [Name, Fn] : StoreRows)
    benchmark::RegisterBenchmark(Name, Fn)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto& M = Seconds();
  const double Ours = MemoryPerControl(argv[0], "ours", 1000), Plain = MemoryPerControl(argv[0], "qt", 1000);
  std::printf("\n| row | ours | limit | ratio | target | met |\n| --- | --- | --- | --- | --- | --- |\n");
  for (int N : {10, 100, 1000}) {
    const std::string Name = "show " + std::to_string(N) + " controls vs plain Qt";
    Row(Name.c_str(), M["show " + std::to_string(N)] * 1e3, M["plain qt " + std::to_string(N)] * 1e3,
        N == 1000 ? 1.5 : 0, "ms");
  }
  Row("Load 1000 with windows vs headless", M["load 1000 windows"] * 1e3, M["load 1000 headless"] * 1e3, 2.0, "ms");
  Row("Load 1000 until the windows show it vs headless", M["load 1000 shown"] * 1e3, M["load 1000 headless"] * 1e3, 0,
      "ms");
  Row("Save 1000 with windows vs headless", M["save 1000 windows"] * 1e3, M["save 1000 headless"] * 1e3, 0, "ms");
  Row("memory per control vs plain Qt", Ours / 1024, Plain / 1024, 1.5, "KiB");
  return 0;
}
