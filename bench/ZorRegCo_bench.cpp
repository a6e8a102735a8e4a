// Benchmarks of TZorRegComp: Save and Load of large forms in both stores, reading such a form
// from its file, and the raw limits of the same values (one INI file write, one SQLite
// transaction). At the end a table gives each Save and Load as a ratio to its raw limit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

namespace {

// A scratch folder for the whole run: the registry database and the INI files live there.
const std::string& Scratch() {
  static const std::string Dir = [] {
    std::string Base = std::filesystem::temp_directory_path().string() + "/zorregco-bench-XXXXXX";
    if (!mkdtemp(Base.data())) std::abort();
    setenv("ZOR_REGISTRY", (Base + "/registry.db").c_str(), 1);
    setenv("ZOR_WINDOWS_DIR", Base.c_str(), 1);
    return Base;
  }();
  return Dir;
}

enum TStoreKind { skRegistry, skIni };

// A form with N listed components of the single-value classes, in turn.
struct TBenchForm {
  std::unique_ptr<TForm> Form;
  TZorRegComp* Comp = nullptr;

  TBenchForm(int N, TStoreKind AKind, const std::string& ATag) : Form(new TForm(nullptr)) {
    Form->SetName("Form1");
    Comp = new TZorRegComp(Form.get());
    Comp->SetName("ZorRegComp1");
    Comp->SetSection(ATag);
    if (AKind == skIni) {
      Comp->SetFilename(Scratch() + "/" + ATag + ".ini");
      Comp->SetRegType(rtIniFile);
    } else {
      Comp->SetRegName("Software\\ZOR\\Bench");
    }
    Comp->Components()->BeginUpdate();
    for (int I = 0; I < N; ++I) Comp->Components()->Add(AddControl(I)->Name());
    Comp->Components()->EndUpdate();
  }

  TComponent* AddControl(int I) {
    const std::string Name = "C" + std::to_string(I);
    TControl* C = nullptr;
    switch (I % 9) {
      case 0: C = new TEdit(Form.get()); C->SetText("text of " + Name); break;
      case 1: { auto* B = new TCheckBox(Form.get()); B->SetChecked(I % 2 == 0); C = B; break; }
      case 2: C = new TLabel(Form.get()); C->SetText("label, " + Name); break;
      case 3: { auto* R = new TRadioButton(Form.get()); C = R; break; }
      case 4: { auto* S = new TScrollBar(Form.get()); S->SetPosition(I % 100); C = S; break; }
      case 5: { auto* U = new TUpDown(Form.get()); U->SetPosition(static_cast<int16_t>(I % 100)); C = U; break; }
      case 6: C = new TPanel(Form.get()); C->SetWidth(I % 500); break;
      case 7: {
        auto* G = new TRadioGroup(Form.get());
        G->Items()->Add("a");
        G->Items()->Add("b");
        G->SetItemIndex(I % 2);
        C = G;
        break;
      }
      default: C = new TDateTimePicker(Form.get()); break;
    }
    C->SetName(Name);
    return C;
  }

  int ValueCount() {
    TStringList L;
    Comp->ReadSectionValues(&L);
    return L.Count();
  }
};

void SetCounters(benchmark::State& State, int AValues) {
  State.counters["values"] = AValues;
  State.counters["per_value"] =
      benchmark::Counter(AValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string Tag(const char* AWhat, TStoreKind AKind, int64_t N) {
  return std::string(AWhat) + (AKind == skIni ? "Ini" : "Reg") + std::to_string(N);
}

// NOTE: every Save has one value changed (the first edit's text), so that the store has
// something new to commit and cannot skip the write.
void BM_Save(benchmark::State& State, TStoreKind AKind) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(N, AKind, Tag("Save", AKind, N));
  auto* First = As<TEdit>(F.Form->FindComponent("C0"));
  F.Comp->Save();
  int Round = 0;
  for (auto _ : State) {
    First->SetText("round " + std::to_string(++Round));
    F.Comp->Save();
  }
  SetCounters(State, F.ValueCount());
}

void BM_Load(benchmark::State& State, TStoreKind AKind) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(N, AKind, Tag("Load", AKind, N));
  F.Comp->Save();
  for (auto _ : State) F.Comp->Load();
  SetCounters(State, F.ValueCount());
}

void BM_ReadForm(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::string Text;
  {
    TBenchForm F(N, skRegistry, Tag("Read", skRegistry, N));
    F.Comp->SetAutoload(false);
    Text = WriteFormText(F.Form.get());
  }
  for (auto _ : State) delete ReadFormText(Text, "bench.dfm", nullptr);
  State.counters["components"] = N;
}

// ------------------------------------------------------------------ raw limits

// The INI file a Save writes, written once: a temporary file, flushed, renamed over it.
void BM_RawIni(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::string Text, Target = Scratch() + "/raw" + std::to_string(N) + ".ini";
  int Values = 0;
  {
    TBenchForm F(N, skIni, Tag("Raw", skIni, N));
    F.Comp->Save();
    Values = F.ValueCount();
    std::ifstream In(F.Comp->IniFileName(), std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    Text = S.str();
  }
  const std::string Temp = Target + ".tmp";
  for (auto _ : State) {
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0 || ::write(Fd, Text.data(), Text.size()) != static_cast<ssize_t>(Text.size())) std::abort();
    ::fsync(Fd);
    ::close(Fd);
    if (::rename(Temp.c_str(), Target.c_str()) != 0) std::abort();
  }
  SetCounters(State, Values);
}

void Exec(sqlite3* D, const char* Sql) {
  if (sqlite3_exec(D, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The rows a registry Save writes, written in one transaction of a database set up as the
// registry's is (write-ahead log, normal synchronisation, one upsert per value).
void BM_RawSqlite(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::vector<std::pair<std::string, std::string>> Rows;
  {
    TBenchForm F(N, skRegistry, Tag("Raw", skRegistry, N));
    F.Comp->Save();
    TStringList L;
    F.Comp->ReadSectionValues(&L);
    for (int I = 0; I < L.Count(); ++I) Rows.emplace_back(L.Names(I), L.ValueFromIndex(I));
  }
  const std::string File = Scratch() + "/raw" + std::to_string(N) + ".db";
  sqlite3* D = nullptr;
  if (sqlite3_open(File.c_str(), &D) != SQLITE_OK) std::abort();
  Exec(D, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
          "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL,"
          " lname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, lname));");
  sqlite3_stmt* S = nullptr;
  if (sqlite3_prepare_v2(D,
                         "INSERT INTO vals(key, name, lname, type, data) VALUES(7, ?1, ?2, 1, ?3) "
                         "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
                         -1, &S, nullptr) != SQLITE_OK)
    std::abort();
  for (auto _ : State) {
    Exec(D, "BEGIN IMMEDIATE");
    for (const auto& [Name, Value] : Rows) {
      const std::string Lower = LowerCase(Name);
      sqlite3_bind_text(S, 1, Name.data(), static_cast<int>(Name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(S, 2, Lower.data(), static_cast<int>(Lower.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(S, 3, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(S) != SQLITE_DONE) std::abort();
      sqlite3_reset(S);
    }
    Exec(D, "COMMIT");
  }
  sqlite3_finalize(S);
  sqlite3_close(D);
  SetCounters(State, static_cast<int>(Rows.size()));
}

// ------------------------------------------------------------------ list values

void BM_Memo(benchmark::State& State, bool ASave) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(0, skRegistry, std::string(ASave ? "MemoSave" : "MemoLoad") + std::to_string(N));
  auto* M = new TMemo(F.Form.get());
  M->SetName("Memo1");
  M->Lines()->BeginUpdate();
  for (int I = 0; I < N; ++I) M->Lines()->Add("line " + std::to_string(I) + ", with a comma");
  M->Lines()->EndUpdate();
  F.Comp->Components()->Add("Memo1");
  F.Comp->Save();
  for (auto _ : State) ASave ? F.Comp->Save() : F.Comp->Load();
  State.counters["items"] = N;
  State.counters["per_item"] =
      benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Grid(benchmark::State& State, bool ASave) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(0, skRegistry, std::string(ASave ? "GridSave" : "GridLoad") + std::to_string(N));
  auto* G = new TStringGrid(F.Form.get());
  G->SetName("Grid1");
  G->SetColCount(N);
  for (int I = 0; I < N; ++I) G->SetColWidths(I, 10 + I % 90);
  F.Comp->Components()->Add("Grid1");
  F.Comp->Save();
  for (auto _ : State) ASave ? F.Comp->Save() : F.Comp->Load();
  State.counters["items"] = N;
  State.counters["per_item"] =
      benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* B) {
  for (int N : {10, 100, 1000, 10000}) B->Arg(N);
  B->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Save, Registry, skRegistry)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Save, Ini, skIni)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Load, Registry, skRegistry)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Load, Ini, skIni)->Apply(Sizes);
BENCHMARK(BM_ReadForm)->Apply(Sizes);
BENCHMARK(BM_RawIni)->Apply(Sizes);
BENCHMARK(BM_RawSqlite)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Memo, Save, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memo, Load, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grid, Save, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grid, Load, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Keeps the time of every run, to print the ratios after the usual report.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;  // run name -> seconds per iteration

  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& R : Runs)
      if (R.run_type == Run::RT_Iteration && R.iterations > 0)
        Times[R.benchmark_name()] = R.real_accumulated_time / static_cast<double>(R.iterations);
    ConsoleReporter::ReportRuns(Runs);
  }

  void PrintRatios() const {
    std::printf("\n%-34s %12s %12s %8s\n", "ratio to the raw limit", "time", "raw", "ratio");
    const struct {
      const char* Run;
      const char* Raw;
    } Pairs[] = {{"BM_Save/Registry", "BM_RawSqlite"}, {"BM_Load/Registry", "BM_RawSqlite"},
                 {"BM_Save/Ini", "BM_RawIni"},         {"BM_Load/Ini", "BM_RawIni"}};
    for (const auto& P : Pairs)
      for (int N : {10, 100, 1000, 10000}) {
        const std::string Run = std::string(P.Run) + "/" + std::to_string(N);
        const std::string Raw = std::string(P.Raw) + "/" + std::to_string(N);
        if (!Times.count(Run) || !Times.count(Raw)) continue;
        std::printf("%-34s %10.3fms %10.3fms %8.2f\n", Run.c_str(), Times.at(Run) * 1e3, Times.at(Raw) * 1e3,
                    Times.at(Run) / Times.at(Raw));
      }
    std::printf("\n%-34s %8s\n", "growth from 1000 to 10000", "factor");
    for (const char* Run : {"BM_Save/Registry", "BM_Save/Ini", "BM_Load/Registry", "BM_Load/Ini", "BM_ReadForm"}) {
      const std::string A = std::string(Run) + "/1000", B = std::string(Run) + "/10000";
      if (Times.count(A) && Times.count(B)) std::printf("%-34s %8.2f\n", Run, Times.at(B) / Times.at(A));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  Scratch();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.PrintRatios();
  benchmark::Shutdown();
  std::error_code Ignored;
  std::filesystem::remove_all(Scratch(), Ignored);
  return 0;
}
