// RegistryPosix: the registry backend outside Windows — the current user's hive kept in one
// SQLite database file shared by every process of the user.
#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/RegistryBackend.h"

namespace ZorRegistry {
namespace {

constexpr int64_t RootId = 1;
constexpr int64_t ApplicationId = 0x5A6F7252;  // "ZorR": marks a file as ours

// NOTE: names are kept as written and found through their ASCII lower-case form; values keep
// the order in which they were first written (their row id; an update keeps the row). A key's
// id is never given again once the key was deleted (keyseq remembers the highest id ever
// used), so that a handle of a deleted key can never reach a key made later.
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
    "INSERT INTO keys(id, parent, name, lname) VALUES(1, NULL, '', '');";
// Added to a database of the first version, which lacks it.
const char* const KeySeqSql =
    "CREATE TABLE keyseq(last INTEGER NOT NULL);"
    "INSERT INTO keyseq SELECT coalesce(max(id), 1) FROM keys;"
    "PRAGMA user_version = 2;";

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

std::string FolderOf(const std::string& FileName) {
  const std::string Dir = ExcludeTrailingPathDelimiter(ExtractFilePath(FileName));
  return Dir.empty() ? std::string(FileName.rfind('/', 0) == 0 ? "/" : ".") : Dir;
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

// A file name as an SQLite URI, to pass options with it.
std::string FileUri(const std::string& FileName, const char* Options) {
  std::string Uri = "file:";
  for (const char C : FileName) {
    const auto B = static_cast<unsigned char>(C);
    if (std::isalnum(B) || std::strchr("/-._~", C)) {
      Uri += C;
      continue;
    }
    static const char Hex[] = "0123456789ABCDEF";
    Uri += '%';
    Uri += Hex[B >> 4];
    Uri += Hex[B & 15];
  }
  return Uri + "?" + Options;
}

// Makes the database file, readable by its owner only; one made meanwhile by another process
// is fine.
void CreateFile(const std::string& FileName) {
  const int Fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Fd < 0) {
    if (errno == EEXIST) return;
    throw ERegistryException("Cannot create the registry database " + FileName + ": " + Errno());
  }
  const int Rc = fchmod(Fd, 0600);  // whatever the umask allowed
  close(Fd);
  if (Rc != 0) throw ERegistryException("Cannot create the registry database " + FileName + ": " + Errno());
}

// Moves a damaged database (with its write-ahead log) aside under a new name; answers it, or
// "" when the file at that name is no longer the damaged one (another process moved it and
// made a fresh one).
std::string MoveAside(const std::string& FileName, const struct stat& Damaged) {
  struct stat St;
  if (lstat(FileName.c_str(), &St) != 0 || St.st_dev != Damaged.st_dev || St.st_ino != Damaged.st_ino) return "";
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
// Raised inside the open sequence when a read-only connection cannot set up its shared memory.
struct TCannotShare {};

class TSqliteBackend;

// A cached statement, reset when the object goes. NOTE: every use binds all the statement's
// parameters again, so the old bindings are left to be replaced rather than cleared; and texts
// are bound without a copy, so each use binds and steps in one expression, while what it binds
// lives.
class TStmt {
public:
  TStmt(TSqliteBackend& ADb, const char* Sql);
  ~TStmt();
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;

  TStmt& Bind(int I, int64_t V) { return Check(sqlite3_bind_int64(FStmt, I, V)); }
  TStmt& Bind(int I, std::string_view V) {
    return Check(V.size() > INT_MAX ? SQLITE_TOOBIG
                                    : sqlite3_bind_text(FStmt, I, V.data(), static_cast<int>(V.size()), SQLITE_STATIC));
  }
  TStmt& BindBlob(int I, std::string_view V) {
    return Check(V.size() > INT_MAX ? SQLITE_TOOBIG
                                    : sqlite3_bind_blob(FStmt, I, V.data(), static_cast<int>(V.size()), SQLITE_STATIC));
  }
  // Steps once: true on a row, false when done; raises on failure.
  bool Row();
  // Runs a change: true when done, false when a constraint refused it; raises on failure.
  bool Done();
  int64_t Int(int Col) const { return sqlite3_column_int64(FStmt, Col); }
  std::string Bytes(int Col) const { return std::string(View(Col)); }
  // The column's bytes, valid until the statement steps again.
  std::string_view View(int Col) const {
    const void* P = sqlite3_column_blob(FStmt, Col);
    const int N = sqlite3_column_bytes(FStmt, Col);
    return P ? std::string_view(static_cast<const char*>(P), static_cast<size_t>(N)) : std::string_view();
  }

private:
  TStmt& Check(int Rc);
  TSqliteBackend& FDb;
  sqlite3_stmt* FStmt;
  unsigned FGeneration;
};

// A value as a block caches it.
struct TValue {
  uint32_t Type = 0;
  std::string Data;
  int64_t Row = 0;  // its row in vals
};

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// The values of one key as a block caches them, found by name without regard to ASCII case.
// NOTE: open addressing over one array, with the hash kept beside each entry's index, and no
// lower-case copy of the name asked for: a Load asks this once per value, and with tens of
// thousands of values the lookups were what the time went on.
class TValues {
public:
  // Whether the key's rows were read into it since it was last emptied.
  bool Filled() const { return FFilled; }
  void SetFilled() { FFilled = true; }
  // Empties it, keeping its room: the next read of the same key fills it without growing.
  void Clear() {
    FEntries.clear();
    std::fill(FSlots.begin(), FSlots.end(), TSlot{});
    FFilled = false;
  }
  TValue* Find(std::string_view Name) {
    TEntry* E = Entry(Name);
    return E && E->Live ? &E->Value : nullptr;
  }
  // Adds or replaces the value of LName (a lower-case name).
  void Put(std::string_view LName, uint32_t Type, std::string_view Data, int64_t Row) {
    if (TEntry* E = Entry(LName)) {
      E->Value.Type = Type;
      E->Value.Data.assign(Data);
      E->Value.Row = Row;
      E->Live = true;
      return;
    }
    Add(LName, Type, Data, Row);
  }
  // Adds the value of LName, a lower-case name not held yet (as a key's rows give them).
  // NOTE: built in place from the row's bytes: a scan adds one entry per row.
  void Add(std::string_view LName, uint32_t Type, std::string_view Data, int64_t Row) {
    if ((FEntries.size() + 1) * 2 > FSlots.size()) Grow(FEntries.size() + 1);
    FEntries.emplace_back(LName, Type, Data, Row, Hash(LName));
    Place(static_cast<uint32_t>(FEntries.size()));
  }

  void Erase(std::string_view Name) {
    if (TEntry* E = Entry(Name)) E->Live = false;  // NOTE: the slot stays, so probing goes on past it
  }

private:
  struct TEntry {
    TEntry(std::string_view ALName, uint32_t AType, std::string_view AData, int64_t ARow, uint32_t AHash)
        : LName(ALName), Value{AType, std::string(AData), ARow}, Hash(AHash), Live(true) {}
    std::string LName;
    TValue Value;
    uint32_t Hash;
    bool Live;
  };
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t Index = 0;  // into FEntries, plus one; 0 for an empty slot
  };
  static uint32_t Hash(std::string_view Name) {
    uint32_t H = 2166136261u;  // FNV-1a of the lower-case bytes
    for (const char C : Name) H = (H ^ static_cast<unsigned char>(AsciiLower(C))) * 16777619u;
    return H;
  }
  static bool Same(const std::string& LName, std::string_view Name) {
    if (LName.size() != Name.size()) return false;
    for (size_t I = 0; I < Name.size(); ++I)
      if (LName[I] != AsciiLower(Name[I])) return false;
    return true;
  }
  size_t Mask() const { return FSlots.size() - 1; }
  TEntry* Entry(std::string_view Name) {
    if (FSlots.empty()) return nullptr;
    const uint32_t H = Hash(Name);
    for (size_t I = H & Mask();; I = (I + 1) & Mask()) {
      const TSlot& S = FSlots[I];
      if (S.Index == 0) return nullptr;
      if (S.Hash == H && Same(FEntries[S.Index - 1].LName, Name)) return &FEntries[S.Index - 1];
    }
  }
  void Place(uint32_t Index) {
    const uint32_t H = FEntries[Index - 1].Hash;
    size_t I = H & Mask();
    while (FSlots[I].Index != 0) I = (I + 1) & Mask();
    FSlots[I] = TSlot{H, Index};
  }
  // At least twice N slots.
  void Grow(size_t N) {
    size_t Size = std::max<size_t>(16, FSlots.size());
    while (Size < N * 2) Size *= 2;
    FSlots.assign(Size, TSlot{});
    for (uint32_t I = 1; I <= FEntries.size(); ++I) Place(I);
  }
  std::vector<TEntry> FEntries;
  std::vector<TSlot> FSlots;  // a power of two, at most half full
  bool FFilled = false;
};

class TSqliteBackend final : public TBackend {
public:
  // NOTE: the connection outlives the TRegistry objects: a store closed and opened again (a
  // form's RegName set, a component made anew) finds it ready, with what its blocks read while
  // nobody changed the file since; it closes when the process exits, or when the first object
  // after a pause finds the file replaced or another one named.
  void Acquire() {
    if (FRefs++ == 0) Revalidate();
  }
  void Release() {
    if (FRefs > 0) --FRefs;
  }
  // Closes the connection when no object uses it (at exit, or when asked).
  void CloseIdle() {
    if (FRefs == 0 && FDepth == 0 && FReadDepth == 0) Close();
  }

  HKEY OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) override;
  void CloseKey(HKEY) override {}
  bool DeleteKey(HKEY Base, const std::string& Path) override;
  bool HasSubKeys(HKEY Key) override;
  bool KeyNames(HKEY Key, std::vector<std::string>& Names) override;
  bool ValueNames(HKEY Key, std::vector<std::string>& Names) override;
  bool QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) override;
  bool QueryValueAt(HKEY Base, const std::string& Path, const std::string& Name, uint32_t& Type,
                    std::string* Data) override;
  bool SetValue(HKEY Key, const std::string& Name, uint32_t Type, std::string_view Data) override;
  bool DeleteValue(HKEY Key, const std::string& Name) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void CancelUpdate() noexcept override;
  void BeginRead() override;
  void EndRead() noexcept override;

  sqlite3_stmt* Prepare(const char* Sql);
  [[noreturn]] void Fail(int Rc);
  // Counts the connections closed: a statement of an older one is gone.
  unsigned Generation() const { return FGeneration; }

private:
  // The connection for a read; nullptr when there is no database yet (nothing is stored).
  sqlite3* ForRead();
  // The connection for a write; a missing database is made.
  sqlite3* ForWrite();
  void DropInherited();
  void Revalidate();
  bool Open(bool Create);
  void Close();
  void Configure(sqlite3* D);
  [[noreturn]] void Damaged(const std::string& Problem);
  [[noreturn]] void Refuse(const std::string& Message);
  void CheckBlock(bool ARaise);
  void Exec(const char* Sql) { TStmt(*this, Sql).Done(); }
  void ExecQuietly(const char* Sql) noexcept {
    if (FDb) sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr);
  }
  void BeginWrite();
  void EnsureSchema();
  void Commit();
  void ForgetKeys();
  void ForgetBlock();
  void StartBlockView();
  void KeepBlockView();
  bool Caching() const { return FDepth > 0 || FReading; }
  template <class F>
  bool Write(F Change, bool AOneStatement = false);
  bool Exists(int64_t Id);
  bool Child(int64_t Parent, const std::string& Name, int64_t& Id);
  bool Resolve(int64_t& Id, const std::vector<std::string>& Parts);
  bool Lookup(int64_t Base, const std::string& Path, const std::vector<std::string>& Parts, int64_t& Id);
  TValues& Values(int64_t Id);
  bool CachedValue(int64_t Id, const std::string& Name, uint32_t& Type, std::string* Data);

  sqlite3* FDb = nullptr;
  unsigned FGeneration = 0;
  bool FWritable = false;    // FDb may write
  bool FEmpty = false;       // FDb's file holds no tables yet
  bool FSchemaReady = false; // FDb's file has every table of this version
  int FTimeout = -1;         // the busy timeout set on FDb
  struct stat FStat {};      // the file FDb opened
  std::string FFileName;
  unsigned FForks = 0;  // ForkCount() when FDb was opened
  int FRefs = 0;
  int FDepth = 0;        // update blocks
  bool FDoomed = false;  // a CancelUpdate ended a level of the present update block
  std::string FBroken;   // why the present update block cannot go on; "" while it can
  std::string FLastFailure;  // SQLite's message of the block's last failed statement
  int FReadDepth = 0;    // read blocks
  bool FReading = false; // FDb holds the read block's transaction
  bool FAbsent = false;  // the read block began without a database
  std::map<const char*, sqlite3_stmt*> FStmts;  // by the address of their text
  // What a block has seen, valid while its transaction lasts: the keys opened, (base id,
  // lower-case path) to id (0 for missing), and the values of the keys read.
  // NOTE: an update block's transaction holds the write lock and a read block's sees one
  // snapshot, so no other process changes either meanwhile; this process's writes keep them
  // up to date.
  std::map<std::pair<int64_t, std::string>, int64_t> FKeys;
  std::unordered_map<int64_t, TValues> FValues;
  static constexpr size_t MaxKeptTables = 16;
  bool FCached = false;        // FKeys and FValues hold the committed state as of FCachedVersion
  int64_t FCachedVersion = -1;
  // The key opened last and the values asked last, found again without a lookup.
  int64_t FLastBase = 0, FLastKey = 0;
  std::string FLastPath;
  int64_t FLastValuesId = 0;
  TValues* FLastValues = nullptr;
  std::vector<sqlite3*> FInherited;  // connections of a parent process, never touched
};

TStmt::TStmt(TSqliteBackend& ADb, const char* Sql) : FDb(ADb), FStmt(ADb.Prepare(Sql)), FGeneration(ADb.Generation()) {}

TStmt::~TStmt() {
  if (FGeneration == FDb.Generation()) sqlite3_reset(FStmt);
}

TStmt& TStmt::Check(int Rc) {
  if (Rc != SQLITE_OK) FDb.Fail(Rc);
  return *this;
}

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
  auto It = FStmts.find(Sql);
  if (It != FStmts.end()) return It->second;
  sqlite3_stmt* S = nullptr;
  const int Rc = sqlite3_prepare_v3(FDb, Sql, -1, SQLITE_PREPARE_PERSISTENT, &S, nullptr);
  if (Rc != SQLITE_OK) Fail(Rc);
  FStmts.emplace(Sql, S);
  return S;
}

void TSqliteBackend::Fail(int Rc) {
  std::string Msg = FDb ? sqlite3_errmsg(FDb) : "";
  if (Msg.empty() || Msg == "not an error") Msg = sqlite3_errstr(Rc);
  if (IsDamage(Rc)) Damaged(Msg);
  if (FDepth > 0) {
    ForgetKeys();  // a failure may have undone keys made in the block
    FLastFailure = Msg;
    CheckBlock(false);
  }
  if ((Rc & 0xFF) == SQLITE_BUSY)
    throw ERegistryException("The registry database " + FFileName + " is locked by another process (" + Msg + ")");
  throw ERegistryException("Registry database " + FFileName + ": " + Msg);
}

void TSqliteBackend::Refuse(const std::string& Message) { throw ERegistryException(Message); }

// NOTE: on some failures (disk full, I/O) SQLite rolls the whole transaction back, when the
// failed statement is reset; the update block's writes are gone then, and its later writes
// must not be committed on their own. Raises (ARaise) while the block cannot go on.
void TSqliteBackend::CheckBlock(bool ARaise) {
  if (FDepth > 0 && FBroken.empty() && FDb && FForks == ForkCount() && sqlite3_get_autocommit(FDb)) {
    ForgetBlock();
    FBroken = "The registry changes were not committed to " + FFileName + ": " +
              (FLastFailure.empty() ? std::string("the transaction ended") : FLastFailure);
  }
  if (ARaise && !FBroken.empty()) Refuse(FBroken);
}

void TSqliteBackend::DropInherited() {
  if (!FDb || FForks == ForkCount()) return;
  // NOTE: a connection never crosses fork(); the child leaves its copy alone.
  FInherited.push_back(FDb);
  FDb = nullptr;
  ++FGeneration;
  FStmts.clear();
  ForgetBlock();
  FDepth = FReadDepth = 0;
  FReading = FAbsent = FDoomed = false;
  FBroken.clear();
}

void TSqliteBackend::Revalidate() {
  DropInherited();
  if (!FDb || FDepth > 0 || FReadDepth > 0) return;
  bool Default = false;
  struct stat St;
  // NOTE: a read-only connection may read the file as one nobody changes; it is not kept.
  if (FWritable && DatabaseFileName(Default) == FFileName && lstat(FFileName.c_str(), &St) == 0 &&
      St.st_dev == FStat.st_dev && St.st_ino == FStat.st_ino)
    return;
  Close();
}

sqlite3* TSqliteBackend::ForRead() {
  // NOTE: the common case first (asked twice for every value read): an open database of this
  // process with its tables, outside an update block.
  if (FDb && FDepth == 0 && !FEmpty && FBroken.empty() && FForks == ForkCount()) return FDb;
  DropInherited();
  CheckBlock(true);
  if (!FDb) {
    if (FReadDepth > 0 && FDepth == 0 && FAbsent) return nullptr;  // one view for the whole block
    if (!Open(false)) return nullptr;
  }
  if (FEmpty && !Caching()) {  // another process may have made the tables since
    sqlite3_stmt* S = Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'vals'");
    const bool Made = sqlite3_step(S) == SQLITE_ROW && sqlite3_column_int(S, 0) > 0;
    sqlite3_reset(S);
    FEmpty = !Made;
  }
  return FEmpty ? nullptr : FDb;
}

sqlite3* TSqliteBackend::ForWrite() {
  DropInherited();
  CheckBlock(true);
  if (FReadDepth > 0 && FDepth == 0)
    Refuse("Registry database " + (FFileName.empty() ? std::string("(none)") : FFileName) +
           ": nothing may be written inside a read block");
  if (!FDb) Open(true);
  if (!FWritable) {
    const std::string Dir = FolderOf(FFileName);
    const std::string Why = access(Dir.c_str(), W_OK) != 0 ? "its folder " + Dir + " is not writable"
                                                            : std::string("the file is not writable");
    Refuse("Cannot write the registry database " + FFileName + ": " + Why + " for this user");
  }
  return FDb;
}

void TSqliteBackend::Close() {
  if (!FDb || FForks != ForkCount()) return;
  for (auto& [Sql, S] : FStmts) sqlite3_finalize(S);
  FStmts.clear();
  ForgetBlock();
  sqlite3_close(FDb);
  FDb = nullptr;
  ++FGeneration;
  FReading = false;
}

// Opens the database, when there is one (or, with Create, making it): checks that it is a
// regular file of ours, and chooses read-only access where this user cannot write it.
// NOTE: no lock of our own is taken: a fresh file gets its tables inside SQLite's write lock,
// and a damaged one is moved aside only while it is still the file at that name.
bool TSqliteBackend::Open(bool Create) {
  bool Default = false;
  const std::string FileName = DatabaseFileName(Default);
  const std::string Dir = FolderOf(FileName);
  struct stat St;
  if (lstat(FileName.c_str(), &St) != 0) {
    if (errno != ENOENT) Refuse("Cannot use the registry database " + FileName + ": " + Errno());
    if (!Create) return false;
    // NOTE: only the default folder is made (private); a folder named by ZOR_REGISTRY must
    // exist already.
    if (Default) ZorOS::ForceDirectories(Dir, true);
    CreateFile(FileName);
    if (lstat(FileName.c_str(), &St) != 0) Refuse("Cannot use the registry database " + FileName + ": " + Errno());
  }
  if (S_ISLNK(St.st_mode)) Refuse("The registry database " + FileName + " is a symbolic link; it is not used");
  if (!S_ISREG(St.st_mode)) Refuse("The registry database " + FileName + " is not a regular file");
  // NOTE: in a folder that others may write, a database (or its write-ahead log) that another
  // user planted there would hand us their values and take ours.
  for (const char* Suffix : {"", "-wal", "-shm"}) {
    const std::string Refusal = ZorOS::SharedFileRefusal(FileName + Suffix);
    if (!Refusal.empty()) Refuse("The registry database " + FileName + " is not used: " + Refusal);
  }
  FFileName = FileName;
  FStat = St;
  FWritable = access(FileName.c_str(), W_OK) == 0 && access(Dir.c_str(), W_OK) == 0;
  const auto Connect = [&](const std::string& Name, int Flags) {
    sqlite3* D = nullptr;
    // NOTE: the connection is used only through this backend, whose own state is not shared
    // between threads either, so SQLite need not lock it on every call (each column read of a
    // scan did).
    const int Rc = sqlite3_open_v2(Name.c_str(), &D, Flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (Rc != SQLITE_OK) {
      sqlite3_close_v2(D);
      if (IsDamage(Rc)) throw TDamaged{sqlite3_errstr(Rc)};
      Refuse("Cannot open the registry database " + FileName + ": " + sqlite3_errstr(Rc));
    }
    try {
      Configure(D);
    } catch (...) {
      sqlite3_close_v2(D);
      throw;
    }
    return D;
  };
  std::string Problem;
  try {
    try {
      FDb = Connect(FileName, FWritable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    } catch (const TCannotShare&) {
      // NOTE: a reader that may not make the shared-memory file beside the database reads it
      // as a file nobody changes meanwhile; without a write-ahead log that is what it holds.
      struct stat Wal;
      if (lstat((FileName + "-wal").c_str(), &Wal) == 0 && Wal.st_size > 0)
        Refuse("Cannot read the registry database " + FileName + ": another process is writing it and its folder " +
               Dir + " is not writable for this user");
      FDb = Connect(FileUri(FileName, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
  } catch (const TDamaged& E) {
    Problem = E.Problem;
  }
  if (!Problem.empty()) Damaged(Problem);
  FForks = ForkCount();
  return true;
}

// Sets the connection up and checks the file: a foreign one is refused, a damaged one raises
// TDamaged. NOTE: the contents are not checked as a whole here, which would cost a read of
// the whole file on every start; damage is found where SQLite meets it, on any statement.
void TSqliteBackend::Configure(sqlite3* D) {
  const auto Check = [&](int Rc) {
    if (Rc == SQLITE_OK || Rc == SQLITE_DONE) return;
    if (IsDamage(Rc)) throw TDamaged{sqlite3_errmsg(D)};
    // NOTE: a reader meets these before any data when it may not make the shared memory.
    if (!FWritable && ((Rc & 0xFF) == SQLITE_READONLY || (Rc & 0xFF) == SQLITE_CANTOPEN)) throw TCannotShare{};
    Refuse("Registry database " + FFileName + ": " + sqlite3_errmsg(D));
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
    sqlite3_finalize(S);
    Check(Rc);
  };
  sqlite3_extended_result_codes(D, 1);
  FTimeout = LockTimeout();
  sqlite3_busy_timeout(D, FTimeout);
  std::vector<std::string> Rows;
  Query("PRAGMA application_id", Rows);
  const int64_t AppId = Rows.empty() ? 0 : std::stoll(Rows[0]);
  Rows.clear();
  Query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", Rows);
  const bool Fresh = AppId == 0 && Rows.empty();
  if (!Fresh && AppId != ApplicationId)
    Refuse("The file " + FFileName + " is not a registry database; it is left as it is");
  Check(sqlite3_exec(D, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr));
  if (FWritable) {
    // NOTE: WAL lets readers and one writer work at once, so a process loading its forms never
    // holds up another one saving; writers queue on the busy timeout. NORMAL sync keeps every
    // commit atomic; only a power loss may drop the last commits before a checkpoint.
    std::vector<std::string> Mode;
    Query("PRAGMA journal_mode", Mode);
    if (Mode.empty() || Mode[0] != "wal") Query("PRAGMA journal_mode=WAL", Mode);
    Check(sqlite3_exec(D, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
  }
  FEmpty = Fresh;
  FSchemaReady = false;
  if (Fresh) return;
  const auto Has = [&](const char* Table) { return std::binary_search(Rows.begin(), Rows.end(), std::string(Table)); };
  if (!Has("keys") || !Has("vals"))
    throw TDamaged{"its tables are missing"};
  FSchemaReady = Has("keyseq");
  Rows.clear();
  Query("SELECT count(*) FROM keys WHERE id = 1 AND parent IS NULL", Rows);
  if (Rows.empty() || Rows[0] != "1") throw TDamaged{"its root key is missing"};
}

// Closes the damaged database, moves it aside and raises the report. A block that was under
// way cannot go on: an update block's writes are gone; a read block reads on as if nothing
// were stored.
void TSqliteBackend::Damaged(const std::string& Problem) {
  const bool InUpdate = FDepth > 0;
  Close();
  FAbsent = FReadDepth > 0;
  const std::string Target = MoveAside(FFileName, FStat);
  const std::string Message = "The registry database " + FFileName + " is damaged (" + Problem + "); " +
                              (Target.empty() ? "another process moved it aside" : "it was moved to " + Target);
  if (InUpdate) FBroken = Message;
  throw ERegistryException(Message);
}

void TSqliteBackend::BeginWrite() {
  const int T = LockTimeout();
  if (T != FTimeout) {
    sqlite3_busy_timeout(FDb, T);
    FTimeout = T;
  }
  Exec("BEGIN IMMEDIATE");
  try {
    EnsureSchema();
  } catch (...) {
    ExecQuietly("ROLLBACK");
    throw;
  }
}

// Inside a write transaction: gives a fresh file its tables, and a file of the first version
// what it lacks. NOTE: done under the write lock, so that two processes never both do it.
void TSqliteBackend::EnsureSchema() {
  if (FSchemaReady) return;
  bool Keys = false, KeySeq = false;
  {
    TStmt S(*this, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (S.Row()) {
      const std::string Name = S.Bytes(0);
      Keys = Keys || Name == "keys";
      KeySeq = KeySeq || Name == "keyseq";
    }
  }
  const std::string Sql = Keys ? std::string(KeySeq ? "" : KeySeqSql)
                               : SchemaSql + std::string(KeySeqSql) + "PRAGMA application_id = " + std::to_string(ApplicationId);
  if (!Sql.empty()) {
    const int Rc = sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr);
    if (Rc != SQLITE_OK) Fail(Rc);
  }
  FSchemaReady = true;
  FEmpty = false;
}

// Runs Change as one atomic step: its own transaction outside an update block, a savepoint
// inside one. A Change that answers false is undone. AOneStatement: Change makes at most one
// change, in one statement.
template <class F>
bool TSqliteBackend::Write(F Change, bool AOneStatement) {
  ForWrite();
  const bool Nested = FDepth > 0;
  // NOTE: SQLite undoes a failing statement whole, so inside a block one statement needs no
  // savepoint of its own.
  if (Nested && AOneStatement) return Change();
  if (Nested) {
    Exec("SAVEPOINT zor_write");
  } else {
    ForgetBlock();  // what a block cached no longer holds after this write
    BeginWrite();
  }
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
  ForgetKeys();
  throw ERegistryException("Failed to commit the registry changes to " + FFileName + ": " + Msg);
}

void TSqliteBackend::ForgetKeys() {
  FKeys.clear();
  FLastKey = 0;
}

void TSqliteBackend::ForgetBlock() {
  ForgetKeys();
  // NOTE: the tables of a few keys are emptied but kept, so that reading the same keys again
  // (a form loaded at every start of a block) costs no allocation and no rehashing.
  if (FValues.size() > MaxKeptTables) FValues.clear();
  else
    for (auto& [Id, Table] : FValues) Table.Clear();
  FCached = false;
  FLastValues = nullptr;
}

// At the start of a block's transaction: keeps what the last block cached while nobody else
// changed the store since (SQLite's data version counts the commits of other connections).
void TSqliteBackend::StartBlockView() {
  TStmt S(*this, "PRAGMA data_version");
  const int64_t Version = S.Row() ? S.Int(0) : -1;
  if (!FCached || Version != FCachedVersion) ForgetBlock();
  FCachedVersion = Version;
}

// At the successful end of a block: what it cached is the committed state.
void TSqliteBackend::KeepBlockView() { FCached = true; }

void TSqliteBackend::BeginUpdate() {
  if (FDepth > 0) {
    ++FDepth;
    return;
  }
  if (FReadDepth > 0) Refuse("Registry database " + FFileName + ": an update block cannot begin inside a read block");
  ForWrite();
  BeginWrite();
  try {
    StartBlockView();
  } catch (...) {
    ExecQuietly("ROLLBACK");
    throw;
  }
  FDepth = 1;
  FDoomed = false;
  FLastFailure.clear();
}

void TSqliteBackend::EndUpdate() {
  if (FDepth == 0) return;
  if (FDepth == 1) CheckBlock(false);
  if (--FDepth > 0) return;
  if (!FBroken.empty()) {
    ForgetBlock();
    const std::string Message = std::move(FBroken);
    FBroken.clear();
    FDoomed = false;
    throw ERegistryException(Message);
  }
  if (!FDb || FForks != ForkCount()) return;
  if (FDoomed) {
    FDoomed = false;
    ForgetBlock();
    ExecQuietly("ROLLBACK");
    return;
  }
  try {
    Commit();
  } catch (...) {
    ForgetBlock();
    throw;
  }
  KeepBlockView();
}

void TSqliteBackend::CancelUpdate() noexcept {
  if (FDepth == 0) return;
  FDoomed = true;
  if (--FDepth > 0) return;
  ForgetBlock();
  FBroken.clear();
  FDoomed = false;
  if (FDb && FForks == ForkCount()) ExecQuietly("ROLLBACK");
}

void TSqliteBackend::BeginRead() {
  if (FReadDepth++ > 0 || FDepth > 0) return;  // an update block's transaction is one view already
  try {
    FAbsent = false;
    if (!ForRead()) {
      FAbsent = true;
      return;
    }
    Exec("BEGIN");
    // NOTE: the snapshot is taken by the first read, so take it now.
    TStmt(*this, "SELECT count(*) FROM sqlite_master").Row();
    StartBlockView();
    FReading = true;
  } catch (...) {
    ExecQuietly("ROLLBACK");
    --FReadDepth;
    FAbsent = false;
    throw;
  }
}

void TSqliteBackend::EndRead() noexcept {
  if (FReadDepth == 0 || --FReadDepth > 0) return;
  FAbsent = false;
  if (!FReading) return;
  FReading = false;
  KeepBlockView();
  if (FForks == ForkCount()) ExecQuietly("COMMIT");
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

// Resolve through the block's cache of keys.
bool TSqliteBackend::Lookup(int64_t Base, const std::string& Path, const std::vector<std::string>& Parts, int64_t& Id) {
  if (!Caching()) {
    Id = Base;
    return Resolve(Id, Parts);
  }
  auto [It, Added] = FKeys.try_emplace({Base, LowerCase(Path)}, 0);
  if (Added) {
    int64_t Found = Base;
    if (Resolve(Found, Parts)) It->second = Found;
  }
  Id = It->second;
  return Id != 0;
}

// The key's values, read in one scan the first time the block asks.
TValues& TSqliteBackend::Values(int64_t Id) {
  if (FLastValues && FLastValuesId == Id) return *FLastValues;
  const auto It = FValues.try_emplace(Id).first;
  if (It->second.Filled()) {
    FLastValuesId = Id;
    FLastValues = &It->second;
    return It->second;
  }
  try {
    TStmt S(*this, "SELECT lname, type, data, id FROM vals WHERE key = ?1");
    S.Bind(1, Id);
    while (S.Row()) {
      const int64_t T = S.Int(1);
      It->second.Add(S.View(0), (T >= 0 && T <= UINT32_MAX) ? static_cast<uint32_t>(T) : rvNone, S.View(2), S.Int(3));
    }
  } catch (...) {
    It->second.Clear();
    throw;
  }
  It->second.SetFilled();
  FLastValuesId = Id;
  FLastValues = &It->second;
  return It->second;
}

HKEY TSqliteBackend::OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) {
  int64_t Id = 0;
  bool BaseReadOnly = false;
  if (!Decode(Base, Id, BaseReadOnly)) return nullptr;
  ReadOnly = ReadOnly || BaseReadOnly;
  const int64_t BaseId = Id;
  const bool Stored = ForRead() != nullptr;
  if (Stored && Caching()) {  // NOTE: the common case, a section opened again in a block
    if (FLastKey != 0 && FLastBase == Id && FLastPath == Path) return Encode(FLastKey, ReadOnly);
    const auto It = FKeys.find({Id, LowerCase(Path)});
    if (It != FKeys.end() && It->second != 0) {
      FLastBase = Id;
      FLastPath = Path;
      FLastKey = It->second;
      return Encode(It->second, ReadOnly);
    }
  }
  if (KeyPathTooLong(Path)) return nullptr;
  const std::vector<std::string> Parts = SplitPath(Path);
  int64_t Found = 0;
  if (Stored) {
    if (Lookup(Id, Path, Parts, Found)) return Encode(Found, ReadOnly);
  } else if (Id == RootId && Parts.empty()) {
    return Encode(RootId, ReadOnly);  // nothing is stored yet
  }
  if (!Create || ReadOnly) return nullptr;
  const bool Ok = Write([&] {
    if (!Exists(Id)) return false;
    for (const std::string& P : Parts) {
      if (Child(Id, P, Id)) continue;
      TStmt S(*this,
              "INSERT INTO keys(id, parent, name, lname) "
              "VALUES(max((SELECT coalesce(max(id), 1) FROM keys), (SELECT last FROM keyseq)) + 1, ?1, ?2, ?3)");
      if (!S.Bind(1, Id).Bind(2, P).Bind(3, LowerCase(P)).Done()) return false;
      Id = sqlite3_last_insert_rowid(FDb);
    }
    return true;
  });
  if (!Ok) return nullptr;
  if (Caching()) {
    ForgetKeys();  // keys found missing before may exist now
    FKeys.emplace(std::pair{BaseId, LowerCase(Path)}, Id);
  }
  return Encode(Id, ReadOnly);
}

bool TSqliteBackend::DeleteKey(HKEY Base, const std::string& Path) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Base, Id, ReadOnly) || ReadOnly) return false;
  if (!ForRead()) return false;
  const std::vector<std::string> Parts = SplitPath(Path);
  ForgetBlock();
  return Write([&] {
    if (!Resolve(Id, Parts) || Id == RootId) return false;
    TStmt(*this, "UPDATE keyseq SET last = max(last, (SELECT max(id) FROM keys))").Done();
    TStmt S(*this, "DELETE FROM keys WHERE id = ?1");  // the rows below go by cascade
    return S.Bind(1, Id).Done() && sqlite3_changes(FDb) > 0;
  });
}

bool TSqliteBackend::HasSubKeys(HKEY Key) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !ForRead()) return false;
  TStmt S(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
  return S.Bind(1, Id).Row();
}

bool TSqliteBackend::KeyNames(HKEY Key, std::vector<std::string>& Names) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !ForRead() || !Exists(Id)) return false;
  TStmt S(*this, "SELECT name FROM keys WHERE parent = ?1");
  S.Bind(1, Id);
  while (S.Row()) Names.push_back(S.Bytes(0));
  return true;
}

bool TSqliteBackend::ValueNames(HKEY Key, std::vector<std::string>& Names) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !ForRead() || !Exists(Id)) return false;
  TStmt S(*this, "SELECT name FROM vals WHERE key = ?1 ORDER BY id");
  S.Bind(1, Id);
  while (S.Row()) Names.push_back(S.Bytes(0));
  return true;
}

bool TSqliteBackend::QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || !ForRead()) return false;
  if (Caching()) return CachedValue(Id, Name, Type, Data);
  TStmt S(*this, "SELECT type, data FROM vals WHERE key = ?1 AND lname = ?2");
  if (!S.Bind(1, Id).Bind(2, LowerCase(Name)).Row()) return false;
  const int64_t T = S.Int(0);
  Type = (T >= 0 && T <= UINT32_MAX) ? static_cast<uint32_t>(T) : rvNone;
  if (Data) *Data = S.Bytes(1);
  return true;
}

bool TSqliteBackend::CachedValue(int64_t Id, const std::string& Name, uint32_t& Type, std::string* Data) {
  const TValue* V = Values(Id).Find(Name);
  if (!V) return false;
  Type = V->Type;
  if (Data) *Data = V->Data;
  return true;
}

bool TSqliteBackend::QueryValueAt(HKEY Base, const std::string& Path, const std::string& Name, uint32_t& Type,
                                  std::string* Data) {
  int64_t Id = 0;
  bool ReadOnly = false;
  // NOTE: the common case, the key opened last (a section read value by value in a block).
  if (Decode(Base, Id, ReadOnly) && ForRead() && Caching() && FLastKey != 0 && FLastBase == Id && FLastPath == Path)
    return CachedValue(FLastKey, Name, Type, Data);
  return TBackend::QueryValueAt(Base, Path, Name, Type, Data);
}

bool TSqliteBackend::SetValue(HKEY Key, const std::string& Name, uint32_t Type, std::string_view Data) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || ReadOnly || ValueNameTooLong(Name)) return false;
  ForWrite();
  TValues* Cached = Caching() ? &Values(Id) : nullptr;
  TValue* Old = Cached ? Cached->Find(Name) : nullptr;
  // NOTE: a value that already holds what would be written is left alone: a Save that changes
  // little writes little.
  if (Old && Old->Type == Type && Old->Data == Data) return true;
  if (Old) {  // NOTE: the row is known: it is changed in place, without looking it up by name
    const bool Ok = Write([&] {
      TStmt S(*this, "UPDATE vals SET type = ?2, data = ?3 WHERE id = ?1");
      return S.Bind(1, Old->Row).Bind(2, int64_t{Type}).BindBlob(3, Data).Done() && sqlite3_changes(FDb) == 1;
    }, true);
    if (Ok) {
      Old->Type = Type;
      Old->Data.assign(Data);
    }
    return Ok;
  }
  std::string LName = LowerCase(Name);
  int64_t Row = 0;
  const bool Ok = Write([&] {
    TStmt S(*this,
            "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data "
            "WHERE type IS NOT excluded.type OR data IS NOT excluded.data RETURNING id");
    if (!S.Bind(1, Id).Bind(2, Name).Bind(3, LName).Bind(4, int64_t{Type}).BindBlob(5, Data).Done()) return false;
    Row = S.Int(0);
    return true;
  }, true);
  if (Ok && Cached && Row != 0) Cached->Put(LName, Type, Data, Row);
  else if (Ok && Cached) Cached->Erase(LName);  // unchanged by the statement: no row id to keep
  return Ok;
}

bool TSqliteBackend::DeleteValue(HKEY Key, const std::string& Name) {
  int64_t Id = 0;
  bool ReadOnly = false;
  if (!Decode(Key, Id, ReadOnly) || ReadOnly || !ForRead()) return false;
  const std::string LName = LowerCase(Name);
  const bool Ok = Write([&] {
    TStmt S(*this, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
    return S.Bind(1, Id).Bind(2, LName).Done() && sqlite3_changes(FDb) > 0;
  }, true);
  if (Ok && Caching()) {
    const auto It = FValues.find(Id);
    if (It != FValues.end()) It->second.Erase(LName);
  }
  return Ok;
}

// Never destroyed: registry objects may outlive every other static.
TSqliteBackend& Instance() {
  static TSqliteBackend* const B = [] {
    pthread_atfork(nullptr, nullptr, &CountFork);
    std::atexit([] { Instance().CloseIdle(); });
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

void CloseIdleBackend() { Instance().CloseIdle(); }

}  // namespace ZorRegistry
