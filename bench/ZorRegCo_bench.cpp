// Benchmarks of TZorRegComp and its stores, each against a limit measured in the same run.
//
// How to run (by hand, from a release build; ctest does not run it):
//   cmake --preset gen4 && cmake --build --preset gen4 -j6
//   build/gen4/bench/bench_zorregco                          # every row, then the table
//   build/gen4/bench/bench_zorregco --benchmark_filter=Ini   # only the benchmarks named so
//   ZOR_BENCH_ROUNDS=5 build/gen4/bench/bench_zorregco       # fewer rounds (default 15; start-up 3x)
// The start-up rows run the zorform of this build (../tools/zorform/zorform from this program),
// the cold registry Load rows its zorreg; ZOR_TOOLS may name another folder holding both. Everything is written to a scratch folder under $TMPDIR, removed
// at the end; the large INI files and registry databases need about 300 MB there.
//
// Each row times our side and its limit in turn, within one round (the first alternates from
// round to round), and reports the median of the per-round ratios; its median times come
// beside it. The forms have N listed components, half edits with a string, half up-downs with
// an integer. Every Save changes all values (unless the row says otherwise), so a store that
// skips unchanged values still does the full work; Load rows reopen the store first, as a
// program's start does, and are measured against reading, not writing. Memory rows run in a
// child process that reports how far its peak resident size grew during the operation.
// The last thing printed is one Markdown table: row, ours, limit, ratio, target, met.
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& AWhat) {
  std::fprintf(stderr, "bench_zorregco: %s\n", AWhat.c_str());
  std::exit(1);
}

// A scratch folder for the whole run: the registry database and the INI files live there.
const std::string& Scratch() {
  static const std::string Dir = [] {
    std::string Base = fs::temp_directory_path().string() + "/zorregco-bench-XXXXXX";
    if (!mkdtemp(Base.data())) Fail("cannot make a scratch folder");
    setenv("ZOR_REGISTRY", (Base + "/registry.db").c_str(), 1);
    setenv("ZOR_WINDOWS_DIR", Base.c_str(), 1);
    return Base;
  }();
  return Dir;
}

std::string ReadWhole(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  if (!In) Fail("cannot read " + APath);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteWhole(const std::string& APath, const std::string& AText) {
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  Out << AText;
  if (!Out.flush()) Fail("cannot write " + APath);
}

enum TStoreKind { skRegistry, skIni };

// The value of listed component I in variant V (an edit's text or an up-down's position):
// consecutive variants differ in every value.
std::string EditText(int I, int V) { return "text of C" + std::to_string(I) + " in round " + std::to_string(V); }
int16_t UpDownPosition(int I, int V) { return static_cast<int16_t>((I + V) % 30000); }
bool IsEdit(int I) { return I % 2 == 0; }

// A form with N listed components: edits and up-downs in turn.
struct TBenchForm {
  std::unique_ptr<TForm> Form;
  TZorRegComp* Comp = nullptr;
  std::vector<TEdit*> Edits;
  std::vector<TUpDown*> UpDowns;

  // AIniFile: the INI file's full name, or "" for the registry.
  TBenchForm(int N, const std::string& ASection, const std::string& AIniFile = "") : Form(new TForm(nullptr)) {
    Form->SetName("Form1");
    Comp = new TZorRegComp(Form.get());
    Comp->SetName("ZorRegComp1");
    Comp->SetSection(ASection);
    if (!AIniFile.empty()) {
      Comp->SetFilename(AIniFile);
      Comp->SetRegType(rtIniFile);
    } else {
      Comp->SetRegName("Software\\ZOR\\Bench");
    }
    Comp->Components()->BeginUpdate();
    for (int I = 0; I < N; ++I) {
      TControl* C = nullptr;
      if (IsEdit(I)) {
        Edits.push_back(new TEdit(Form.get()));
        C = Edits.back();
      } else {
        UpDowns.push_back(new TUpDown(Form.get()));
        UpDowns.back()->SetMax(30000);
        C = UpDowns.back();
      }
      C->SetName("C" + std::to_string(I));
      Comp->Components()->Add(C->Name());
    }
    Comp->Components()->EndUpdate();
    SetValues(0);
  }

  void SetValues(int V) {
    for (size_t K = 0; K < Edits.size(); ++K) Edits[K]->SetText(EditText(static_cast<int>(2 * K), V));
    for (size_t K = 0; K < UpDowns.size(); ++K) UpDowns[K]->SetPosition(UpDownPosition(static_cast<int>(2 * K + 1), V));
  }

  // Reopens the store from the present settings, as a program's start opens it.
  void Reopen() {
    if (Comp->RegType() == rtIniFile)
      Comp->SetFilename(Comp->Filename());
    else
      Comp->SetRegName(Comp->RegName());
  }
};

// ------------------------------------------------------------------ rows and rounds

struct TRow {
  std::string Name;
  double Target = 0;  // the ratio must not exceed it
  bool Memory = false;  // figures are bytes, not seconds
  std::vector<double> Ours, Limits, Ratios;
};

std::deque<TRow>& Rows() {  // a deque: rows stay where they are as others join
  static std::deque<TRow> R;
  return R;
}

// The row of that name, emptied: a benchmark fills its rows afresh on every run.
TRow& Row(const std::string& AName, double ATarget, bool AMemory = false) {
  for (TRow& R : Rows())
    if (R.Name == AName) {
      R.Ours.clear(), R.Limits.clear(), R.Ratios.clear();
      return R;
    }
  Rows().push_back(TRow{AName, ATarget, AMemory, {}, {}, {}});
  return Rows().back();
}

void Record(TRow& R, double AOurs, double ALimit) {
  R.Ours.push_back(AOurs);
  R.Limits.push_back(ALimit);
  R.Ratios.push_back(AOurs / ALimit);
}

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t M = V.size() / 2;
  return V.size() % 2 ? V[M] : (V[M - 1] + V[M]) / 2;
}

// One side of a row: Prepare runs untimed before Run.
struct TSide {
  std::function<void()> Prepare, Run;
};

double Time(const TSide& S) {
  if (S.Prepare) S.Prepare();
  const auto T0 = TClock::now();
  S.Run();
  return std::chrono::duration<double>(TClock::now() - T0).count();
}

// One round of R: both sides timed, the first of them alternating from round to round, so
// that neither always meets the caches the other left.
double Round(TRow& R, const TSide& AOurs, const TSide& ALimit) {
  double A, B;
  if (R.Ratios.size() % 2 == 0) {
    A = Time(AOurs);
    B = Time(ALimit);
  } else {
    B = Time(ALimit);
    A = Time(AOurs);
  }
  Record(R, A, B);
  return A;
}

void ReportRow(benchmark::State& State, const TRow& R, const std::string& ACounter) {
  State.counters[ACounter] = Median(R.Ratios);
}

// ------------------------------------------------------------------ batches of typed writes

template <class TComp>
constexpr bool HasOwnBatch = requires(TComp* C) {
  C->BeginUpdate();
  C->EndUpdate();
};

// Begins (or ends) the component's own update block once it has one; until then the store's.
template <class TComp>
void Batch(TComp* C, bool ABegin) {
  if constexpr (HasOwnBatch<TComp>) {
    ABegin ? C->BeginUpdate() : C->EndUpdate();
  } else if (C->RegType() == rtIniFile) {
    ABegin ? C->IniFile()->BeginUpdate() : C->IniFile()->EndUpdate();
  } else {
    ABegin ? C->RegIniFile()->BeginUpdate() : C->RegIniFile()->EndUpdate();
  }
}

// ------------------------------------------------------------------ peers and raw limits

// QSettings' file of the same values, in INI format.
struct TQtPeer {
  std::string File;
  std::unique_ptr<QSettings> Writer;  // kept, as a program keeps its settings object
  std::vector<QString> Names;
  std::vector<QString> Texts[2];

  TQtPeer(const std::string& AFile, int N, const std::string& ASection) : File(AFile) {
    for (int I = 0; I < N; ++I) {
      Names.push_back(QString::fromStdString(ASection + "/C" + std::to_string(I)));
      for (int V = 0; V < 2; ++V) Texts[V].push_back(QString::fromStdString(EditText(I, V)));
    }
    Writer = std::make_unique<QSettings>(QString::fromStdString(File), QSettings::IniFormat);
    Save(0);
  }

  void Save(int V) {
    for (size_t I = 0; I < Names.size(); ++I) {
      if (IsEdit(static_cast<int>(I)))
        Writer->setValue(Names[I], Texts[V % 2][I]);
      else
        Writer->setValue(Names[I], UpDownPosition(static_cast<int>(I), V));
    }
    Writer->sync();
  }

  // A fresh settings object reading every value, as a program's start reads them.
  // NOTE: QSettings keeps parsed files for the process and reads one again only when its time
  // or size changed; Touch makes it look changed, so that Load measures a real read.
  void Touch() const {
    static int64_t Tick = 0;
    const timespec Times[2] = {{1000000000 + ++Tick, 0}, {1000000000 + Tick, 0}};
    if (utimensat(AT_FDCWD, File.c_str(), Times, 0) != 0) Fail("cannot touch " + File);
  }

  int64_t Load() const {
    QSettings S(QString::fromStdString(File), QSettings::IniFormat);
    int64_t Sum = 0;
    for (size_t I = 0; I < Names.size(); ++I) {
      if (IsEdit(static_cast<int>(I)))
        Sum += S.value(Names[I]).toString().size();
      else
        Sum += S.value(Names[I]).toInt();
    }
    return Sum;
  }
};

void Exec(sqlite3* D, const char* Sql) {
  if (sqlite3_exec(D, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(std::string("sqlite: ") + sqlite3_errmsg(D));
}

// A database set up as the registry's (write-ahead log, normal synchronisation, keys and
// values tables) holding the same rows in one key.
struct TRawDb {
  std::string File;
  sqlite3* D = nullptr;
  sqlite3_stmt* Upsert = nullptr;
  struct TRawRow {
    std::string Name, Lower;
    int Type;
    std::string Data;
  };
  std::vector<TRawRow> Variants[2];

  TRawDb(const std::string& AFile, int N) : File(AFile) {
    for (int V = 0; V < 2; ++V)
      for (int I = 0; I < N; ++I) {
        const std::string Name = "C" + std::to_string(I);
        if (IsEdit(I)) {
          Variants[V].push_back({Name, LowerCase(Name), 1, EditText(I, V)});
        } else {
          const int32_t P = UpDownPosition(I, V);
          Variants[V].push_back({Name, LowerCase(Name), 4, std::string(reinterpret_cast<const char*>(&P), 4)});
        }
      }
    if (sqlite3_open(File.c_str(), &D) != SQLITE_OK) Fail("cannot open " + File);
    Exec(D, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT NOT NULL,"
            " lname TEXT NOT NULL, UNIQUE(parent, lname));"
            "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY, key INTEGER NOT NULL, name TEXT NOT NULL,"
            " lname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, lname));"
            "INSERT OR IGNORE INTO keys VALUES(7, NULL, 'Bench', 'bench');");
    if (sqlite3_prepare_v2(D,
                           "INSERT INTO vals(key, name, lname, type, data) VALUES(7, ?1, ?2, ?3, ?4) "
                           "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
                           -1, &Upsert, nullptr) != SQLITE_OK)
      Fail("cannot prepare the upsert");
    Save(0);
  }
  ~TRawDb() {
    sqlite3_finalize(Upsert);
    sqlite3_close(D);
  }

  // One transaction writing every row.
  void Save(int V) {
    Exec(D, "BEGIN IMMEDIATE");
    for (const TRawRow& R : Variants[V % 2]) {
      sqlite3_bind_text(Upsert, 1, R.Name.data(), static_cast<int>(R.Name.size()), SQLITE_STATIC);
      sqlite3_bind_text(Upsert, 2, R.Lower.data(), static_cast<int>(R.Lower.size()), SQLITE_STATIC);
      sqlite3_bind_int(Upsert, 3, R.Type);
      sqlite3_bind_blob(Upsert, 4, R.Data.data(), static_cast<int>(R.Data.size()), SQLITE_STATIC);
      if (sqlite3_step(Upsert) != SQLITE_DONE) Fail("cannot write a row");
      sqlite3_reset(Upsert);
    }
    Exec(D, "COMMIT");
  }

  // Opens the database afresh and reads the key's rows in one scan, keeping each value.
  size_t Scan() const {
    sqlite3* R = nullptr;
    if (sqlite3_open_v2(File.c_str(), &R, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail("cannot open " + File);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(R, "SELECT name, type, data FROM vals WHERE key = 7 ORDER BY id", -1, &S, nullptr) !=
        SQLITE_OK)
      Fail("cannot prepare the scan");
    std::vector<std::pair<std::string, std::string>> Values;
    while (sqlite3_step(S) == SQLITE_ROW)
      Values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(S, 0)),
                          std::string(static_cast<const char*>(sqlite3_column_blob(S, 2)),
                                      static_cast<size_t>(sqlite3_column_bytes(S, 2))));
    sqlite3_finalize(S);
    sqlite3_close(R);
    return Values.size();
  }
};

// Writes AText to AFile once, durably and atomically: a temporary file, fsync, rename, and
// the folder synced, as every durable replacement of a file must.
void DurableWrite(const std::string& AFile, const std::string& AText) {
  const std::string Temp = AFile + ".tmp";
  const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0 || ::write(Fd, AText.data(), AText.size()) != static_cast<ssize_t>(AText.size())) Fail("cannot write " + Temp);
  ::fsync(Fd);
  ::close(Fd);
  if (::rename(Temp.c_str(), AFile.c_str()) != 0) Fail("cannot rename " + Temp);
  // The rename is durable once the folder that holds the new name is synced too.
  const std::string Folder = AFile.substr(0, AFile.find_last_of('/') + 1);
  const int Dir = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) Fail("cannot open " + Folder);
  ::fsync(Dir);
  ::close(Dir);
}

// Reads the whole file through one descriptor.
size_t ReadFile(const std::string& AFile) {
  const int Fd = ::open(AFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) Fail("cannot open " + AFile);
  struct stat St {};
  ::fstat(Fd, &St);
  std::string Buffer(static_cast<size_t>(St.st_size), '\0');
  size_t Done = 0;
  while (Done < Buffer.size()) {
    const ssize_t K = ::read(Fd, Buffer.data() + Done, Buffer.size() - Done);
    if (K <= 0) break;
    Done += static_cast<size_t>(K);
  }
  ::close(Fd);
  return Done;
}

// ------------------------------------------------------------------ child processes

struct TChild {
  double Seconds = 0;  // from the spawn to the end of the wait
  std::string Out;     // its standard output, when captured
};

// Runs AArgs with the environment changed by AEnv ("NAME=VALUE" each); fails unless it exits 0.
TChild Spawn(const std::vector<std::string>& AArgs, const std::vector<std::string>& AEnv, bool ACapture) {
  std::vector<std::string> EnvText;
  for (char** E = environ; *E; ++E) {
    const std::string Entry = *E;
    bool Replaced = false;
    for (const std::string& Over : AEnv)
      if (Entry.compare(0, Over.find('=') + 1, Over, 0, Over.find('=') + 1) == 0) Replaced = true;
    if (!Replaced) EnvText.push_back(Entry);
  }
  EnvText.insert(EnvText.end(), AEnv.begin(), AEnv.end());
  std::vector<char*> Argv, Envp;
  for (const std::string& A : AArgs) Argv.push_back(const_cast<char*>(A.c_str()));
  for (const std::string& E : EnvText) Envp.push_back(const_cast<char*>(E.c_str()));
  Argv.push_back(nullptr);
  Envp.push_back(nullptr);

  int Pipe[2] = {-1, -1};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (ACapture) {
    if (::pipe(Pipe) != 0) Fail("cannot make a pipe");
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  } else {
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  }
  TChild Result;
  const auto T0 = TClock::now();
  pid_t Pid = 0;
  if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0) Fail("cannot run " + AArgs[0]);
  posix_spawn_file_actions_destroy(&Actions);
  if (ACapture) {
    ::close(Pipe[1]);
    char Buf[4096];
    ssize_t K;
    while ((K = ::read(Pipe[0], Buf, sizeof Buf)) > 0) Result.Out.append(Buf, static_cast<size_t>(K));
    ::close(Pipe[0]);
  }
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  Result.Seconds = std::chrono::duration<double>(TClock::now() - T0).count();
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) Fail(AArgs[0] + " " + (AArgs.size() > 1 ? AArgs[1] : "") + " failed");
  return Result;
}

std::string SelfExe() { return fs::read_symlink("/proc/self/exe").string(); }

// A tool of this build: ../tools/NAME/NAME from this program, or NAME in the folder ZOR_TOOLS names.
std::string ToolExe(const std::string& AName) {
  const char* Dir = std::getenv("ZOR_TOOLS");
  const fs::path P = Dir ? fs::path(Dir) / AName : fs::path(SelfExe()).parent_path().parent_path() / "tools" / AName / AName;
  if (!fs::exists(P)) Fail(AName + " not found at " + P.string() + " (build it, or set ZOR_TOOLS)");
  return P.string();
}

// VmRSS or VmHWM of this process, in bytes.
int64_t StatusBytes(const char* AField) {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind(AField, 0) == 0) return std::atoll(Line.c_str() + std::strlen(AField)) * 1024;
  Fail(std::string("no ") + AField + " in /proc/self/status");
}

// Makes the peak resident size the present one, so that the next peak is the operation's.
void ResetPeak() {
  std::ofstream Out("/proc/self/clear_refs");
  Out << "5";
  if (!Out.flush()) Fail("cannot reset the peak resident size");
}

// What a measuring child prints: the peak's growth over the size before, the file's size and
// the seconds the operation took.
struct TChildFigures {
  double PeakGrowth = 0, FileSize = 0, Seconds = 0;
};

TChildFigures RunMeasuringChild(const std::vector<std::string>& AArgs) {
  std::vector<std::string> Args = {SelfExe(), "--zor-child"};
  Args.insert(Args.end(), AArgs.begin(), AArgs.end());
  const TChild C = Spawn(Args, {}, true);
  TChildFigures F;
  if (std::sscanf(C.Out.c_str(), "%lf %lf %lf", &F.PeakGrowth, &F.FileSize, &F.Seconds) != 3)
    Fail("unexpected child output: " + C.Out);
  return F;
}

template <class F>
void MeasureInChild(const std::string& AFile, F&& AOperation) {
  ResetPeak();
  const int64_t Before = StatusBytes("VmRSS:");
  const auto T0 = TClock::now();
  AOperation();
  const double Seconds = std::chrono::duration<double>(TClock::now() - T0).count();
  const int64_t Peak = StatusBytes("VmHWM:");
  std::printf("%lld %lld %.6f\n", static_cast<long long>(Peak - Before), static_cast<long long>(fs::file_size(AFile)),
              Seconds);
}

// The bench program run as a child: --zor-child MODE ARGS...
//   fill DB MB          fills the registry database DB to MB megabytes with other keys
//   ini-save FILE N V   saves N components in variant V to the INI file FILE (figures printed)
//   ini-parse FILE      reads the INI file FILE through TIniFile (figures printed)
int ChildMain(const std::vector<std::string>& A) {
  try {
    if (A.size() == 3 && A[0] == "fill") {
      setenv("ZOR_REGISTRY", A[1].c_str(), 1);
      const uintmax_t Wanted = std::stoull(A[2]) << 20;
      std::string Data(1024, '\0');
      for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>(I * 131 + 7);
      TRegistry R;
      auto Size = [&] {
        std::error_code E;
        const uintmax_t Db = fs::file_size(A[1], E);
        const uintmax_t Wal = fs::file_size(A[1] + "-wal", E);
        return (Db == static_cast<uintmax_t>(-1) ? 0 : Db) + (Wal == static_cast<uintmax_t>(-1) ? 0 : Wal);
      };
      for (int K = 0; Size() < Wanted; ++K) {
        if (!R.OpenKey("\\Software\\Filler\\K" + std::to_string(K), true)) Fail("cannot make a filler key");
        R.BeginUpdate();
        for (int V = 0; V < 256; ++V) {
          Data[0] = static_cast<char>(V);
          R.WriteBinaryData("V" + std::to_string(V), Data.data(), static_cast<int>(Data.size()));
        }
        R.EndUpdate();
      }
      return 0;
    }
    if (A.size() == 4 && A[0] == "ini-save") {
      TBenchForm F(std::stoi(A[2]), "Memory", A[1]);
      F.SetValues(std::stoi(A[3]));
      MeasureInChild(A[1], [&] { F.Comp->Save(); });
      return 0;
    }
    if (A.size() == 2 && A[0] == "ini-parse") {
      TIniFile F(A[1]);
      MeasureInChild(A[1], [&] {
        if (F.ReadString("no such section", "no such name", "absent") != "absent") Fail("unexpected value");
      });
      return 0;
    }
  } catch (const Exception& E) {
    Fail(E.Message());
  }
  Fail("unknown child mode");
}

// ------------------------------------------------------------------ the rows

int Rounds() {
  const char* E = std::getenv("ZOR_BENCH_ROUNDS");
  return E ? std::max(1, std::atoi(E)) : 15;
}

constexpr int BigN = 10000;

// Registry open + Load and Save of N components against the raw database and QSettings.
void BM_Registry(benchmark::State& State) {
  TBenchForm F(BigN, "Reg10000");
  F.Comp->Save();
  TQtPeer QLoad(Scratch() + "/qt-load.ini", BigN, "Reg10000"), QSave(Scratch() + "/qt-save.ini", BigN, "Reg10000");
  TRawDb Raw(Scratch() + "/raw-reg.db", BigN);
  int V = 0;
  // NOTE: a store may keep what it read while nobody else changes the database. Before the
  // cold Load another process writes a value elsewhere in it, so that the store must go back
  // to the file, as at a program's start; the warm Load follows only this process's Saves.
  const std::string Zorreg = ToolExe("zorreg");
  const TSide ColdLoad{[&] {
                         Spawn({Zorreg, "add", "HKCU\\Software\\ZOR\\BenchOther", "/v", "Round", "/d",
                                std::to_string(++V), "/f"},
                               {}, false);
                       },
                       [&] {
                         F.Reopen();
                         F.Comp->Load();
                       }};
  const TSide WarmLoad{nullptr, ColdLoad.Run};
  const TSide FullSave{[&] { F.SetValues(++V); }, [&] { F.Comp->Save(); }};
  TRow& Scan = Row("registry open + Load after another process wrote, N=10000 / one scan of the rows", 1.5);
  TRow& WarmScan = Row("registry open + Load, no other writer, N=10000 / one scan of the rows", 1.5);
  TRow& QtLoad = Row("registry open + Load after another process wrote, N=10000 / QSettings load", 1.0);
  TRow& QtSave = Row("registry Save, N=10000 / QSettings setValue + sync", 1.0);
  TRow& RawSave = Row("registry Save, N=10000 / one raw SQLite transaction", 1.3);
  TRow& OneChanged = Row("registry Save, one of 10000 changed / full Save", 0.2);
  for (auto _ : State) {
    const TSide RawScan{nullptr, [&] { benchmark::DoNotOptimize(Raw.Scan()); }};
    double T = Round(Scan, ColdLoad, RawScan);
    Round(WarmScan, WarmLoad, RawScan);
    Round(QtLoad, ColdLoad, {[&] { QLoad.Touch(); }, [&] { benchmark::DoNotOptimize(QLoad.Load()); }});
    T += Round(QtSave, FullSave, {nullptr, [&] { QSave.Save(++V); }});
    Round(RawSave, FullSave, {nullptr, [&] { Raw.Save(++V); }});
    Round(OneChanged, {[&] { F.Edits[0]->SetText("one change " + std::to_string(++V)); }, [&] { F.Comp->Save(); }},
          FullSave);
    State.SetIterationTime(T);
  }
  ReportRow(State, Scan, "load/scan");
  ReportRow(State, WarmScan, "warm/scan");
  ReportRow(State, QtLoad, "load/qt");
  ReportRow(State, QtSave, "save/qt");
  ReportRow(State, RawSave, "save/raw");
  ReportRow(State, OneChanged, "one/full");
}

// INI open + Load and Save of N components against reading and writing the file's bytes.
void BM_Ini(benchmark::State& State) {
  const std::string File = Scratch() + "/ini10000.ini";
  TBenchForm F(BigN, "Ini10000", File);
  F.Comp->Save();
  const std::string Bytes = ReadWhole(File);
  TQtPeer QLoad(Scratch() + "/qt-ini-load.ini", BigN, "Ini10000"), QSave(Scratch() + "/qt-ini-save.ini", BigN, "Ini10000");
  int V = 0;
  const TSide OpenLoad{nullptr, [&] {
                         F.Reopen();
                         F.Comp->Load();
                       }};
  const TSide FullSave{[&] { F.SetValues(++V); }, [&] { F.Comp->Save(); }};
  // NOTE: Load alone, of a file that no Save of this run changes: a store may keep what it
  // parsed while the file is unchanged. The QSettings row has the fresh open and its reading.
  TBenchForm Loading(BigN, "Ini10000", Scratch() + "/ini10000-load.ini");
  Loading.Comp->Save();
  const std::string LoadFile = Loading.Comp->IniFileName();
  const TSide Load{nullptr, [&] { Loading.Comp->Load(); }};
  TRow& Write = Row("INI Save, N=10000 / durable atomic write of its bytes", 3);
  TRow& Read = Row("INI Load, N=10000 / reading the file", 4);
  TRow& QtSave = Row("INI Save, N=10000 / QSettings setValue + sync", 1.0);
  TRow& QtLoad = Row("INI open + Load, N=10000 / QSettings load", 1.0);
  const std::string RawFile = Scratch() + "/raw-ini10000.ini";
  for (auto _ : State) {
    double T = Round(Write, FullSave, {nullptr, [&] { DurableWrite(RawFile, Bytes); }});
    T += Round(Read, Load, {nullptr, [&] { benchmark::DoNotOptimize(ReadFile(LoadFile)); }});
    Round(QtSave, FullSave, {nullptr, [&] { QSave.Save(++V); }});
    Round(QtLoad, OpenLoad, {[&] { QLoad.Touch(); }, [&] { benchmark::DoNotOptimize(QLoad.Load()); }});
    State.SetIterationTime(T);
  }
  ReportRow(State, Write, "save/write");
  ReportRow(State, Read, "load/read");
  ReportRow(State, QtSave, "save/qt");
  ReportRow(State, QtLoad, "load/qt");
}

// Save and Load of 10000 components against the same of 1000: the work is linear.
void BM_Growth(benchmark::State& State, TStoreKind AKind) {
  const char* Store = AKind == skIni ? "INI" : "registry";
  auto Make = [&](int N) {
    static int Serial = 0;
    const std::string Section = std::string("Growth") + Store + std::to_string(N) + "-" + std::to_string(++Serial);
    return std::make_unique<TBenchForm>(N, Section, AKind == skIni ? Scratch() + "/" + Section + ".ini" : "");
  };
  // Separate forms for Load, so that no Save changes the files they read.
  auto Small = Make(1000), Big = Make(BigN), SmallLoad = Make(1000), BigLoad = Make(BigN);
  for (auto* F : {Small.get(), Big.get(), SmallLoad.get(), BigLoad.get()}) F->Comp->Save();
  int V = 0;
  auto SaveOf = [&](TBenchForm& F) { return TSide{[&] { F.SetValues(++V); }, [&] { F.Comp->Save(); }}; };
  // The registry row reopens the store first, as the main registry Load row does.
  auto LoadOf = [&](TBenchForm& F) {
    return TSide{nullptr, [&] {
                   if (AKind == skRegistry) F.Reopen();
                   F.Comp->Load();
                 }};
  };
  TRow& Save = Row(std::string("growth 1000 -> 10000, ") + Store + " Save", 12);
  TRow& Load = Row(std::string("growth 1000 -> 10000, ") + Store + (AKind == skIni ? " Load" : " open + Load"), 12);
  for (auto _ : State) {
    double T = Round(Save, SaveOf(*Big), SaveOf(*Small));
    T += Round(Load, LoadOf(*BigLoad), LoadOf(*SmallLoad));
    State.SetIterationTime(T);
  }
  ReportRow(State, Save, "save");
  ReportRow(State, Load, "load");
}

// 1000 typed writes in one batch against QSettings' 1000 setValue and one sync.
void BM_Batch(benchmark::State& State, TStoreKind AKind) {
  const char* Store = AKind == skIni ? "INI" : "registry";
  const std::string Section = std::string("Batch") + Store;
  TBenchForm F(0, Section, AKind == skIni ? Scratch() + "/batch.ini" : "");
  constexpr int N = 1000;
  std::vector<std::string> Names, Texts[2];
  for (int I = 0; I < N; ++I) {
    Names.push_back("V" + std::to_string(I));
    for (int V = 0; V < 2; ++V) Texts[V].push_back(EditText(I, V));
  }
  F.Comp->ReadString("V0", "");  // opens the store
  TQtPeer Qt(Scratch() + "/qt-batch-" + Store + ".ini", N, Section);
  int V = 0;
  TRow& R = Row(std::string("1000 WriteString in one batch (") +
                    (HasOwnBatch<TZorRegComp> ? "TZorRegComp::BeginUpdate" : "the store's BeginUpdate") + "), " + Store +
                    " / QSettings 1000 setValue + sync",
                1.0);
  for (auto _ : State) {
    const double T = Round(R,
                           {nullptr,
                            [&] {
                              const std::vector<std::string>& Values = Texts[++V % 2];
                              Batch(F.Comp, true);
                              for (int I = 0; I < N; ++I) F.Comp->WriteString(Names[I], Values[I]);
                              Batch(F.Comp, false);
                            }},
                           {nullptr, [&] { Qt.Save(++V); }});
    State.SetIterationTime(T);
  }
  ReportRow(State, R, "batch/qt");
}

// A fresh process saving 10000 components to INI: how far its peak grows, against the file.
void BM_IniSaveMemory(benchmark::State& State) {
  const std::string File = Scratch() + "/memory.ini";
  RunMeasuringChild({"ini-save", File, std::to_string(BigN), "0"});  // the file exists from now on
  TRow& R = Row("peak memory growth, INI Save of 10000 / the file's size", 3, true);
  int V = 0;
  for (auto _ : State) {
    const TChildFigures C = RunMeasuringChild({"ini-save", File, std::to_string(BigN), std::to_string(++V)});
    Record(R, C.PeakGrowth, C.FileSize);
    State.SetIterationTime(C.Seconds);
  }
  ReportRow(State, R, "peak/file");
}

// Large INI files of many small sections or of many entries in one section: the peak while
// one is read, against its size, and the time from a tenth of the size to the whole.
void BM_LargeIni(benchmark::State& State, bool ASections) {
  const char* What = ASections ? "small sections" : "entries";
  auto Make = [&](int64_t AMegabytes) {
    const std::string File = Scratch() + "/large-" + (ASections ? "sections-" : "entries-") +
                             std::to_string(AMegabytes) + ".ini";
    if (fs::exists(File)) return File;
    std::string Text;
    if (!ASections) Text = "[Main]\r\n";
    char Line[96];
    for (int64_t I = 0; static_cast<int64_t>(Text.size()) < (AMegabytes << 20); ++I) {
      const int K = ASections ? std::snprintf(Line, sizeof Line, "[Section%lld]\r\nName=Value %lld\r\n",
                                              static_cast<long long>(I), static_cast<long long>(I))
                              : std::snprintf(Line, sizeof Line, "Name%lld=Value %lld\r\n", static_cast<long long>(I),
                                              static_cast<long long>(I));
      Text.append(Line, static_cast<size_t>(K));
    }
    WriteWhole(File, Text);
    return File;
  };
  const std::string Big = Make(100), Small = Make(10);
  TRow& Memory = Row(std::string("peak memory growth, reading 100 MB INI of ") + What + " / its size", 3, true);
  TRow& Growth = Row(std::string("reading time growth 10 MB -> 100 MB, INI of ") + What, 12);
  for (auto _ : State) {
    const TChildFigures B = RunMeasuringChild({"ini-parse", Big});
    const TChildFigures S = RunMeasuringChild({"ini-parse", Small});
    Record(Memory, B.PeakGrowth, B.FileSize);
    Record(Growth, B.Seconds, S.Seconds);
    State.SetIterationTime(B.Seconds);
  }
  ReportRow(State, Memory, "peak/file");
  ReportRow(State, Growth, "time_growth");
}

// The start-up of zorform with a 10-control registry form, the registry database grown to
// AMegabytes with other keys, against the same form with Enabled = False.
void BM_Startup(benchmark::State& State, int AMegabytes) {
  const std::string Db = Scratch() + "/startup-" + std::to_string(AMegabytes) + ".db";
  Spawn({SelfExe(), "--zor-child", "fill", Db, std::to_string(AMegabytes)}, {}, false);
  auto FormText = [](bool AEnabled) {
    std::string List, Controls;
    for (int I = 0; I < 10; ++I) {
      const std::string Name = "C" + std::to_string(I);
      List += "\n      '" + Name + "'";
      Controls += IsEdit(I) ? "  object " + Name + ": TEdit\n    Text = '" + EditText(I, 0) + "'\n  end\n"
                            : "  object " + Name + ": TUpDown\n    Max = 30000\n  end\n";
    }
    return "object StartForm: TForm\n  object State: TZorRegComp\n    Components.Strings = (" + List + ")\n" +
           (AEnabled ? "" : "    Enabled = False\n") +
           "    RegName = 'Software\\ZOR\\Start'\n    Section = 'Main'\n  end\n" + Controls + "end\n";
  };
  const std::string On = Scratch() + "/startup.dfm", Off = Scratch() + "/startup-off.dfm";
  WriteWhole(On, FormText(true));
  WriteWhole(Off, FormText(false));
  const std::string Zorform = ToolExe("zorform");
  const std::vector<std::string> Env = {"ZOR_REGISTRY=" + Db};
  Spawn({Zorform, On, "save"}, Env, false);
  auto Start = [&](const std::string& AForm) { return TSide{nullptr, [&, AForm] { Spawn({Zorform, AForm, "print"}, Env, false); }}; };
  TRow& R = Row("start-up, zorform FORM print, " + std::to_string(AMegabytes) + " MB registry / Enabled=False", 1.3);
  for (auto _ : State) State.SetIterationTime(Round(R, Start(On), Start(Off)));
  ReportRow(State, R, "startup");
}

// ------------------------------------------------------------------ plain figures

void BM_ReadForm(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::string Text;
  {
    TBenchForm F(N, "Read" + std::to_string(N));
    F.Comp->SetAutoload(false);
    Text = WriteFormText(F.Form.get());
  }
  for (auto _ : State) delete ReadFormText(Text, "bench.dfm", nullptr);
  State.counters["components"] = N;
}

void PerItem(benchmark::State& State, int N) {
  State.counters["items"] = N;
  State.counters["per_item"] =
      benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// NOTE: one line changes before every Save, so that the store has something to commit.
void BM_Memo(benchmark::State& State, bool ASave) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(0, std::string(ASave ? "MemoSave" : "MemoLoad") + std::to_string(N));
  auto* M = new TMemo(F.Form.get());
  M->SetName("Memo1");
  M->Lines()->BeginUpdate();
  for (int I = 0; I < N; ++I) M->Lines()->Add("line " + std::to_string(I) + ", with a comma");
  M->Lines()->EndUpdate();
  F.Comp->Components()->Add("Memo1");
  F.Comp->Save();
  int Round = 0;
  for (auto _ : State) {
    if (ASave) {
      M->Lines()->SetStrings(0, "round " + std::to_string(++Round));
      F.Comp->Save();
    } else {
      F.Comp->Load();
    }
  }
  PerItem(State, N);
}

void BM_Grid(benchmark::State& State, bool ASave) {
  const int N = static_cast<int>(State.range(0));
  TBenchForm F(0, std::string(ASave ? "GridSave" : "GridLoad") + std::to_string(N));
  auto* G = new TStringGrid(F.Form.get());
  G->SetName("Grid1");
  G->SetColCount(N);
  for (int I = 0; I < N; ++I) G->SetColWidths(I, 10 + I % 90);
  F.Comp->Components()->Add("Grid1");
  F.Comp->Save();
  int Round = 0;
  for (auto _ : State) {
    if (ASave) {
      G->SetColWidths(0, 10 + ++Round % 90);
      F.Comp->Save();
    } else {
      F.Comp->Load();
    }
  }
  PerItem(State, N);
}

void RegisterAll() {
  const int R = Rounds();
  auto Timed = [R](benchmark::internal::Benchmark* B) {
    B->UseManualTime()->Iterations(R)->Unit(benchmark::kMillisecond);
  };
  // Whole processes of a few milliseconds vary the most from round to round, and cost little.
  for (int Megabytes : {6, 64})
    benchmark::RegisterBenchmark(("BM_Startup/" + std::to_string(Megabytes) + "MB").c_str(), BM_Startup, Megabytes)
        ->UseManualTime()->Iterations(3 * R)->Unit(benchmark::kMillisecond);
  Timed(benchmark::RegisterBenchmark("BM_Registry", BM_Registry));
  Timed(benchmark::RegisterBenchmark("BM_Ini", BM_Ini));
  Timed(benchmark::RegisterBenchmark("BM_Growth/Registry", BM_Growth, skRegistry));
  Timed(benchmark::RegisterBenchmark("BM_Growth/Ini", BM_Growth, skIni));
  Timed(benchmark::RegisterBenchmark("BM_Batch/Registry", BM_Batch, skRegistry));
  Timed(benchmark::RegisterBenchmark("BM_Batch/Ini", BM_Batch, skIni));
  // Child processes of a few seconds each: three rounds tell enough.
  const int Few = std::min(R, 3);
  benchmark::RegisterBenchmark("BM_IniSaveMemory", BM_IniSaveMemory)->UseManualTime()->Iterations(Few)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LargeIni/Sections", BM_LargeIni, true)->UseManualTime()->Iterations(Few)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LargeIni/Entries", BM_LargeIni, false)->UseManualTime()->Iterations(Few)->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("BM_ReadForm", BM_ReadForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
  for (bool Save : {true, false}) {
    const char* Side = Save ? "Save" : "Load";
    benchmark::RegisterBenchmark((std::string("BM_Memo/") + Side).c_str(), BM_Memo, Save)
        ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Grid/") + Side).c_str(), BM_Grid, Save)
        ->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
  }
}

std::string Figure(double AValue, bool AMemory) {
  char Buf[32];
  if (AMemory)
    std::snprintf(Buf, sizeof Buf, "%.2f MB", AValue / (1 << 20));
  else
    std::snprintf(Buf, sizeof Buf, "%.3f ms", AValue * 1e3);
  return Buf;
}

void PrintTable() {
  std::printf("\n| row | ours | limit | ratio | target | met |\n|---|---:|---:|---:|---:|---|\n");
  for (const TRow& R : Rows()) {
    if (R.Ratios.empty()) continue;
    const double Ratio = Median(R.Ratios);
    // Three decimals near a target, so that a ratio just above it does not print as equal.
    std::printf("| %s | %s | %s | %.*f | %.2f | %s |\n", R.Name.c_str(), Figure(Median(R.Ours), R.Memory).c_str(),
                Figure(Median(R.Limits), R.Memory).c_str(), Ratio < 10 ? 3 : 1, Ratio, R.Target,
                Ratio <= R.Target ? "met" : "not met");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--zor-child") == 0) return ChildMain(std::vector<std::string>(argv + 2, argv + argc));
  Scratch();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintTable();
  benchmark::Shutdown();
  std::error_code Ignored;
  fs::remove_all(Scratch(), Ignored);
  return 0;
}
