// RegistryPosix: the registry backend outside Windows — the current user's hive kept in one
// SQLite database file shared by every process of the user.
#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/RegistryBackend.h"

namespace ZorRegistry {
namespace {

constexpr int64_t RootId = 1;
constexpr int64_t ApplicationId = 0x5A6F7252;  // "ZorR": marks a file as ours
constexpr int BusyTimeoutMs = 30000;           // writers queue up rather than fail

// NOTE: names are kept as written and found through their ASCII lower-case form; values keep
// the order in which they were first written (their row id; an update keeps the row).
const char* const SchemaSql =
    "CREATE TABLE keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL,"
    "  lname TEXT NOT NULL,"
    "  UNIQUE(parent, lname));"
    "CREATE TABLE vals("
    "  id INTEGER PRIMARY KEY,"
    "  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL,"
    "  lname TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, lname));"
    "INSERT INTO keys(id, parent, name, lname) VALUES(1, NULL, '', '');"
    "PRAGMA user_version = 1;";

// Counts the fork() calls that made this process (counted in each child): a connection opened
// under an older count belongs to a parent process. NOTE: a check per operation must be cheap,
// and asking the system for the process id on every statement was not.
std::atomic<unsigned> Forks{0};
void CountFork() { Forks.fetch_add(1, std::memory_order_relaxed); }
unsigned ForkCount() { return Forks.load(std::memory_order_relaxed); }

bool IsDamage(int Rc) {
  const int Primary = Rc & 0xFF;
  return Primary == SQLITE_CORRUPT || Primary == SQLITE_NOTADB;
}

std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> Parts;
  size_t I = 0;
  while (I < Path.size()) {
    const size_t J = std::min(Path.find('\\', I), Path.size());
    if (J > I) Parts.push_back(Path.substr(I, J - I));
    I = J + 1;
  }
  return Parts;
}

// NOTE: an open key is its row id shifted left by one, the low bit marking a read-only
// handle; the predefined roots keep their Windows values and only the current user's maps
// onto the database (row 1).
HKEY Encode(int64_t Id, bool ReadOnly) {
  return reinterpret_cast<HKEY>((static_cast<uintptr_t>(Id) << 1) | (ReadOnly ? 1u : 0u));
}

bool Decode(HKEY Key, int64_t& Id, bool& ReadOnly) {
  if (Key == HKEY_CURRENT_USER) {
    Id = RootId;
    ReadOnly = false;
    return true;
  }
  const auto V = reinterpret_cast<uintptr_t>(Key);
  const auto Low = static_cast<uint32_t>(V);
  if (V == 0 || (Low >= 0x80000000u && Low <= 0x800000FFu && (V >> 31) == (UINTPTR_MAX >> 31))) return false;
  Id = static_cast<int64_t>(V >> 1);
  ReadOnly = (V & 1u) != 0;
  return true;
}

std::string DatabaseFileName(bool& Default) {
  std::string Name = ZorOS::GetEnv("ZOR_REGISTRY");
  Default = Name.empty();
  if (Default) Name = ZorOS::UserConfigDir() + "/zor/registry.db";
  return Name;
}

std::string Timestamp() {
  const std::time_t Now = std::time(nullptr);
  std::tm Tm{};
  localtime_r(&Now, &Tm);
  char Buf[32];
  std::strftime(Buf, sizeof Buf, "%Y%m%d-%H%M%S", &Tm);
  return Buf;
}

bool PathExists(const std::string& Path) {
  struct stat St;
  return lstat(Path.c_str(), &St) == 0;
}

std::string Errno() { return std::strerror(errno); }

// Makes sure FileName is a regular file of ours: an absent one is made, readable by its owner
// only; a symbolic link or anything else is refused.
void PrepareFile(const std::string& FileName) {
  for (int Try = 0; Try < 2; ++Try) {
    struct stat St;
    if (lstat(FileName.c_str(), &St) == 0) {
      if (S_ISLNK(St.st_mode))
        throw ERegistryException("The registry database " + FileName + " is a symbolic link; it is not used");
      if (!S_ISREG(St.st_mode))
        throw ERegistryException("The registry database " + FileName + " is not a regular file");
      return;
    }
    if (errno != ENOENT) throw ERegistryException("Cannot use the registry database " + FileName + ": " + Errno());
    const int Fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd >= 0) {
      const int Rc = fchmod(Fd, 0600);  // whatever the umask allowed
      close(Fd);
      if (Rc != 0) throw ERegistryException("Cannot create the registry database " + FileName + ": " + Errno());
      return;
    }
    if (errno != EEXIST) throw ERegistryException("Cannot create the registry database " + FileName + ": " + Errno());
  }
}

// Moves a damaged database (with its write-ahead log) aside under a new name; answers it.
std::string MoveAside(const std::string& FileName) {
  const std::string Base = FileName + ".damaged-" + Timestamp();
  std::string Target = Base;
  for (int N = 2; PathExists(Target) && N < 1000; ++N) Target = Base + "-" + std::to_string(N);
  if (std::rename(FileName.c_str(), Target.c_str()) != 0)
    throw ERegistryException("The registry database " + FileName + " is damaged and cannot be moved aside: " + Errno());
  if (PathExists(FileName + "-wal")) std::rename((FileName + "-wal").c_str(), (Target + "-wal").c_str());
  unlink((FileName + "-shm").c_str());
  return Target;
}

// Raised inside the open sequence when the file turns out damaged.
struct TDamaged {
  std::string Problem;
};

class TSqliteBackend;

// A cached statement, reset when the object goes. NOTE: every use binds all the statement's
// parameters again, so the old bindings are left to be replaced rather than cleared.
class TStmt {
public:
  TStmt(TSqliteBackend& ADb, const char* Sql);
  ~TStmt() { sqlite3_reset(FStmt); }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;

  TStmt& Bind(int I, int64_t V) {
    sqlite3_bind_int64(FStmt, I, V);
    return *this;
  }
  TStmt& Bind(int I, const std::string& V) {
    sqlite3_bind_text(FStmt, I, V.data(), static_cast<int>(V.size()), SQLITE_TRANSIENT);
    return *this;
  }
  TStmt& BindBlob(int I, const std::string& V) {
    sqlite3_bind_blob(FStmt, I, V.data(), static_cast<int>(V.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Steps once: true on a row, false when done; raises on failure.
  bool Row();
  // Runs a change: true when done, false when a constraint refused it; raises on failure.
  bool Done();
  int64_t Int(int Col) const { return sqlite3_column_int64(FStmt, Col); }
  std::string Bytes(int Col) const {
    const void* P = sqlite3_column_blob(FStmt, Col);
    const int N = sqlite3_column_bytes(FStmt, Col);
    return P ? std::string(static_cast<const char*>(P), static_cast<size_t>(N)) : std::string();
  }

private:
  TSqliteBackend& FDb;
  sqlite3_stmt* FStmt;
};

class TSqliteBackend final : public TBackend {
public:
  void Acquire() { ++FRefs; }
  void Release() {
    if (FRefs > 0 && --FRefs == 0) Close();
  }

  HKEY OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) override;
  void CloseKey(HKEY) override {}
  bool DeleteKey(HKEY Base, const std::string& Path) override;
  bool HasSubKeys(HKEY Key) override;
  bool KeyNames(HKEY Key, std::vector<std::string>& Names) override;
  bool ValueNames(HKEY Key, std::vector<std::string>& Names) override;
  bool QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) override;
  bool SetValue(HKEY Key, const std::string& Name, uint32_t Type, const std::string& Data) override;
  bool DeleteValue(HKEY Key, const std::string& Name) override;
  void BeginUpdate() override;
  void EndUpdate() override;

  sqlite3_stmt* Prepare(const char* Sql);
  [[noreturn]] void Fail(int Rc);

private:
  sqlite3* Db();
  void Open();
  void Close();
  void Configure(sqlite3* D);
  void Exec(const char* Sql) { TStmt(*this, Sql).Done(); }
  void ExecQuietly(const char* Sql) noexcept { sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr); }
  void Commit();
  template <class F>
  bool Write(F Change, bool AOneStatement = false);
  bool Exists(int64_t Id);
  bool Child(int64_t Parent, const std::string& Name, int64_t& Id);
  bool Resolve(int64_t& Id, const std::vector<std::string>& Parts);

  sqlite3* FDb = nullptr;
  std::string FFileName;
  unsigned FForks = 0;  // ForkCount() when FDb was opened
  int FRefs = 0;
  int FDepth = 0;
  std::map<const char*, sqlite3_stmt*> FStmts;  // by the address of their text
  // The keys opened inside the present update block: (base id, lower-case path) to id.
  // NOTE: the block's transaction holds the write lock, so no other process deletes a key
  // meanwhile; this process's deletions, a failure and the block's end clear it.
  std::map<std::pair<int64_t, std::string>, int64_t> FKeys;
  std::vector<sqlite3*> FInherited;             // connections of a parent process, never touched
};

TStmt::TStmt(TSqliteBackend& ADb, const char* Sql) : FDb(ADb), FStmt(ADb.Prepare(Sql)) {}

bool TStmt::Row() {
  const int Rc = sqlite3_step(FStmt);
  if (Rc == SQLITE_ROW) return true;
  if (Rc == SQLITE_DONE) return false;
  FDb.Fail(Rc);
}

bool TStmt::Done() {
  const int Rc = sqlite3_step(FStmt);
  if (Rc == SQLITE_DONE || Rc == SQLITE_ROW) return true;
  if ((Rc & 0xFF) == SQLITE_CONSTRAINT) return false;
  FDb.Fail(Rc);
}

sqlite3_stmt* TSqliteBackend::Prepare(const char* Sql) {
  sqlite3* D = Db();
  auto It = FStmts.find(Sql);
  if (It != FStmts.end()) return It->second;
  sqlite3_stmt* S = nullptr;
  const int Rc = sqlite3_prepare_v3(D, Sql, -1, SQLITE_PREPARE_PERSISTENT, &S, nullptr);
  if (Rc != SQLITE_OK) Fail(Rc);
  FStmts.emplace(Sql, S);
  return S;
}

void TSqliteBackend::Fail(int Rc) {
  FKeys.clear();  // a failure may have undone keys made in the block
  const std::string Msg = FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(Rc);
  if (IsDamage(Rc)) throw ERegistryException("The registry database " + FFileName + " is damaged: " + Msg);
  throw ERegistryException("Registry database " + FFileName + ": " + Msg);
}

sqlite3* TSqliteBackend::Db() {
  if (FDb && FForks != ForkCount()) {
    // NOTE: a connection never crosses fork(); the child leaves its copy alone.
    FInherited.push_back(FDb);
    FDb = nullptr;
    FStmts.clear();
    FKeys.clear();
    FDepth = 0;
  }
  if (!FDb) Open();
  return FDb;
}

void TSqliteBackend::Close() {
  if (!FDb || FForks != ForkCount()) return;
  for (auto& [Sql, S] : FStmts) sqlite3_finalize(S);
  FStmts.clear();
  FKeys.clear();
  sqlite3_close(FDb);
  FDb = nullptr;
  FDepth = 0;
}

// Opens the database, making, checking and (when it is damaged) moving the file aside. The
// whole sequence runs under a lock shared by every process, so that a damaged file is moved
// only once and never after another process has put a fresh one in its place.
void TSqliteBackend::Open() {
  bool Default = false;
  const std::string FileName = DatabaseFileName(Default);
  const std::string Dir = ExcludeTrailingPathDelimiter(ExtractFilePath(FileName));
  if (!Dir.empty()) ZorOS::ForceDirectories(Dir, Default);
  ZorOS::TFileLock Lock(FileName);
  PrepareFile(FileName);
  FFileName = FileName;
  sqlite3* D = nullptr;
  int Rc = sqlite3_open_v2(FileName.c_str(), &D, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::string Problem;
  try {
    if (Rc != SQLITE_OK) {
      if (!IsDamage(Rc)) throw ERegistryException("Cannot open the registry database " + FileName + ": " + sqlite3_errstr(Rc));
      throw TDamaged{sqlite3_errstr(Rc)};
    }
    Configure(D);
  } catch (const TDamaged& E) {
    Problem = E.Problem;
  } catch (...) {
    sqlite3_close_v2(D);
    throw;
  }
  if (Problem.empty()) {
    FDb = D;
    FForks = ForkCount();
    return;
  }
  sqlite3_close_v2(D);
  const std::string Target = MoveAside(FileName);
  throw ERegistryException("The registry database " + FileName + " is damaged (" + Problem + "); it was moved to " + Target);
}

// Sets the connection up and checks the file: a fresh one gets the schema, a foreign one is
// refused, a damaged one raises TDamaged.
void TSqliteBackend::Configure(sqlite3* D) {
  const auto Check = [&](int Rc) {
    if (Rc == SQLITE_OK || Rc == SQLITE_DONE) return;
    if (IsDamage(Rc)) throw TDamaged{sqlite3_errmsg(D)};
    throw ERegistryException("Registry database " + FFileName + ": " + sqlite3_errmsg(D));
  };
  // The first column of every row; raises as Check does.
  const auto Query = [&](const char* Sql, std::vector<std::string>& Rows) {
    sqlite3_stmt* S = nullptr;
    Check(sqlite3_prepare_v2(D, Sql, -1, &S, nullptr));
    int Rc = SQLITE_ROW;
    while ((Rc = sqlite3_step(S)) == SQLITE_ROW) {
      const unsigned char* T = sqlite3_column_text(S, 0);
      Rows.emplace_back(T ? reinterpret_cast<const char*>(T) : "");
    }
    try {
      Check(Rc);
    } catch (...) {
      sqlite3_finalize(S);
      throw;
    }
    sqlite3_finalize(S);
  };
  sqlite3_busy_timeout(D, BusyTimeoutMs);
  std::vector<std::string> Rows;
  Query("PRAGMA application_id", Rows);
  const int64_t AppId = Rows.empty() ? 0 : std::stoll(Rows[0]);
  Rows.clear();
  Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", Rows);
  const bool Fresh = AppId == 0 && Rows.empty();
  if (!Fresh && AppId != ApplicationId)
    throw ERegistryException("The file " + FFileName + " is not a registry database; it is left as it is");
  // NOTE: WAL lets readers and one writer work at once, so a process loading its forms never
  // holds up another one saving; writers queue on the busy timeout. NORMAL sync keeps every
  // commit atomic; only a power loss may drop the last commits before a checkpoint.
  std::vector<std::string> Mode;
  Query("PRAGMA journal_mode=WAL", Mode);
  Check(sqlite3_exec(D, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr));
  if (Fresh) {
    Check(sqlite3_exec(D, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    const std::string Sql = SchemaSql + std::string("PRAGMA application_id = ") + std::to_string(ApplicationId);
    const int Rc = sqlite3_exec(D, Sql.c_str(), nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) sqlite3_exec(D, "ROLLBACK", nullptr, nullptr, nullptr);
    Check(Rc);
    Check(sqlite3_exec(D, "COMMIT", nullptr, nullptr, nullptr));
    return;
  }
  if (Rows != std::vector<std::string>{"keys", "vals"}) throw TDamaged{"its tables are missing"};
  Rows.clear();
  Query("PRAGMA quick_check(1)", Rows);
  if (Rows.empty() || Rows[0] != "ok") throw TDamaged{Rows.empty() ? "failed check" : Rows[0]};
  Rows.clear();
  Query("SELECT count(*) FROM keys WHERE id = 1 AND parent IS NULL", Rows);
  if (Rows.empty() || Rows[0] != "1") throw TDamaged{"its root key is missing"};
}

// Runs Change as one atomic step: its own transaction outside an update block, a savepoint
// inside one. A Change that answers false is undone. AOneStatement: Change makes at most one
// change, in one statement.
template <class F>
bool TSqliteBackend::Write(F Change, bool AOneStatement) {
  Db();
  const bool Nested = FDepth > 0;
  // NOTE: SQLite undoes a failing statement whole, so inside a block one statement needs no
  // savepoint of its own.
  if (Nested && AOneStatement) return Change();
  Exec(Nested ? "SAVEPOINT zor_write" : "BEGIN IMMEDIATE");
  bool Ok = false;
  try {
    Ok = Change();
  } catch (...) {
    ExecQuietly(Nested ? "ROLLBACK TO zor_write; RELEASE zor_write" : "ROLLBACK");
    throw;
  }
  if (Nested) {
    if (!Ok) Exec("ROLLBACK TO zor_write");
    Exec("RELEASE zor_write");
    return Ok;
  }
  if (!Ok) {
    Exec("ROLLBACK");
    return false;
  }
  Commit();
  return true;
}

void TSqliteBackend::Commit() {
  sqlite3_stmt* S = Prepare("COMMIT");
  const int Rc = sqlite3_step(S);
  sqlite3_reset(S);
  if (Rc == SQLITE_DONE) return;
  const std::string Msg = sqlite3_errmsg(FDb);
  ExecQuietly("ROLLBACK");
  FKeys.clear();
  throw ERegistryException("Failed to commit the registry changes to " + FFileName + ": " + Msg);
}

void TSqliteBackend::BeginUpdate() {
  if (FDepth > 0) {
    ++FDepth;
    return;
  }
  Exec("BEGIN IMMEDIATE");
  FKeys.clear();
  FDepth = 1;
}

void TSqliteBackend::EndUpdate() {
  if (FDepth == 0 || --FDepth > 0) return;
  FKeys.clear();
  if (!FDb || FForks != ForkCount()) return;
  Commit();
}

bool TSqliteBackend::Exists(int64_t Id) {
  TStmt S(*this, "SELECT 1 FROM keys WHERE id = ?1");
  return S.Bind(1, Id).Row();
}

bool TSqliteBackend::Child(int64_t Parent, const std::string& Name, int64_t& Id) {
  TStmt S(*this, "SELECT id FROM keys WHERE parent = ?1 AND lname = ?2");
  if (!S.Bind(1, Parent).Bind(2, LowerCase(Name)).Row()) return false;
  Id = S.Int(0);
  return true;
}

// Follows Parts down from Id; false when a key on the way is missing.
bool TSqliteBackend::Resolve(int64_t& Id, const std::vector<std::string>& Parts) {
  if (!Exists(Id)) return false;
  for (const std::string& P : Parts)
    if (!Child(Id, P, Id)) return false;
  return true;
}

HKEY TSqliteBackend::OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) {
  int64_t Id = 0;
  bool BaseReadOnly = false;
  if (!Decode(Base, Id, BaseReadOnly)) return nullptr;
  ReadOnly = ReadOnly || BaseReadOnly;
  Db();
  const bool Cached = FDepth > 0;
  std::pair<int64_t, std::string> Entry{Id, Cached ? LowerCase(Path) : std::string()};
  if (Cached) {
    const auto It = FKeys.find(Entry);
    if (It != FKeys.end()) return Encode(It->second, ReadOnly);
  }
  const auto Opened = [&](int64_t AId) {
    if (Cached) FKeys.emplace(std::move(Entry), AId);
    return Encode(AId, ReadOnly);
  };
  const std::vector<std::string> Parts = SplitPath(Path);
  int64_t Found = Id;
  if (Resolve(Found, Parts)) return Opened(Found);
  if (!Create || ReadOnly) return nullptr;
  const bool Ok = Write([&] {
    if (!Exists(Id)) return false;
    for (const std::string& P : Parts) {
      if (Child(Id, P, Id)) continue;
      TStmt S(*this, "INSERT INTO keys(parent, name, lname) VALUES(?1, ?2, ?3)");
      if (!S.Bind(1, Id).Bind(2, P).Bind(3, LowerCase(P)).Done()) return false;
      Id = sqlite3_last_insert_rowid(FDb);
    }
    return true;
  });
  return Ok ? Opened(Id) : nullptr;
}

bool TSqliteBackend::DeleteKey(HKEY Base, const std::string& Path) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Base, Id, ReadOnly) || ReadOnly) return false;
  const std::vector<std::string> Parts = SplitPath(Path);
  FKeys.clear();
  return Write([&] {
    if (!Resolve(Id, Parts) || Id == RootId) return false;
    TStmt S(*this, "DELETE FROM keys WHERE id = ?1");  // the rows below go by cascade
    return S.Bind(1, Id).Done() && sqlite3_changes(FDb) > 0;
  });
}

bool TSqliteBackend::HasSubKeys(HKEY Key) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly)) return false;
  TStmt S(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
  return S.Bind(1, Id).Row();
}

bool TSqliteBackend::KeyNames(HKEY Key, std::vector<std::string>& Names) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !Exists(Id)) return false;
  TStmt S(*this, "SELECT name FROM keys WHERE parent = ?1");
  S.Bind(1, Id);
  while (S.Row()) Names.push_back(S.Bytes(0));
  return true;
}

bool TSqliteBackend::ValueNames(HKEY Key, std::vector<std::string>& Names) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !Exists(Id)) return false;
  TStmt S(*this, "SELECT name FROM vals WHERE key = ?1 ORDER BY id");
  S.Bind(1, Id);
  while (S.Row()) Names.push_back(S.Bytes(0));
  return true;
}

bool TSqliteBackend::QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly)) return false;
  TStmt S(*this, "SELECT type, data FROM vals WHERE key = ?1 AND lname = ?2");
  if (!S.Bind(1, Id).Bind(2, LowerCase(Name)).Row()) return false;
  const int64_t T = S.Int(0);
  Type = (T >= 0 && T <= UINT32_MAX) ? static_cast<uint32_t>(T) : rvNone;
  if (Data) *Data = S.Bytes(1);
  return true;
}

bool TSqliteBackend::SetValue(HKEY Key, const std::string& Name, uint32_t Type, const std::string& Data) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || ReadOnly) return false;
  return Write([&] {
    TStmt S(*this,
            "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data");
    return S.Bind(1, Id).Bind(2, Name).Bind(3, LowerCase(Name)).Bind(4, int64_t{Type}).BindBlob(5, Data).Done();
  }, true);
}

bool TSqliteBackend::DeleteValue(HKEY Key, const std::string& Name) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || ReadOnly) return false;
  return Write([&] {
    TStmt S(*this, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
    return S.Bind(1, Id).Bind(2, LowerCase(Name)).Done() && sqlite3_changes(FDb) > 0;
  }, true);
}

// Never destroyed: registry objects may outlive every other static.
TSqliteBackend& Instance() {
  static TSqliteBackend* const B = [] {
    pthread_atfork(nullptr, nullptr, &CountFork);
    return new TSqliteBackend;
  }();
  return *B;
}

}  // namespace

TBackend& AcquireBackend() {
  Instance().Acquire();
  return Instance();
}

void ReleaseBackend() { Instance().Release(); }

}  // namespace ZorRegistry
