// ZorOS: the folder calls, atomic writes, store files, the file locks, shared folders, shared
// libraries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/ZorOS.h"
#include "platform/vcl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one scope.
class TEnv {
public:
  // The old value is copied because the pointer getenv returns may go stale once the variable is
  // set. FOld stays nullopt for a variable that was not set, so the destructor unsets it again
  // rather than leaving it empty.
  TEnv(const char* AName, const std::optional<std::string>& AValue) : FName(AName) {
    if (const char* Old = std::getenv(AName)) FOld = Old;
    Set(AValue);
  }
  ~TEnv() { Set(FOld); }
  TEnv(const TEnv&) = delete;
  TEnv& operator=(const TEnv&) = delete;

private:
  // nullopt and "" are different requests: the first removes the variable, the second leaves it
  // present but empty. The folder tests use both.
  void Set(const std::optional<std::string>& V) {
    if (V) ::setenv(FName, V->c_str(), 1);
    else ::unsetenv(FName);
  }
  // Kept as a bare pointer and used again in the destructor, so the name must outlive the object;
  // string literals do.
  const char* FName;
  std::optional<std::string> FOld;
};

// A scratch folder of this test, removed afterwards.
class ZorOSTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Base = std::getenv("ZOR_TEST_TMP");
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    Dir = fs::path(Base ? Base : "/tmp") / ("zoros-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run may already bear this name.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code Ec;
    // A test may have taken away the owner's own access, without which the folder could not be
    // emptied. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(Dir, Ec);
  }
  std::string P(const std::string& Name) const { return (Dir / Name).string(); }
  // A file that cannot be opened also reads as "", so compare with a text that is not empty to
  // prove a file is there.
  static std::string Slurp(const std::string& F) {
    std::ifstream In(F, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  fs::path Dir;
};

using TFolderCall = uint32_t (*)(char*, uint32_t);
// These two give both calls the one shape Ask needs; GetTempPathA takes the size before the
// buffer.
uint32_t WindowsDir(char* B, uint32_t S) { return ZorOS::GetWindowsDirectoryA(B, S); }
uint32_t TempDir(char* B, uint32_t S) { return ZorOS::GetTempPathA(S, B); }

// The answer of a folder call, checked against the Windows buffer rules on the way.
std::string Ask(TFolderCall Call) {
  // With the answer "/x/tmp/" of 7 characters, Needed is 8: a size of 7 must answer 8 and write
  // nothing, a size of 8 must answer 7 and put the NUL at index 7.
  const uint32_t Needed = Call(nullptr, 0);
  // Zero means failure, and leaving here also keeps Needed - 1 from wrapping round to a huge size.
  if (Needed == 0) return "<failed>";
  std::string Buf(Needed, 'x');
  EXPECT_EQ(Call(Buf.data(), Needed - 1), Needed) << "one short: the size needed, with the NUL";
  EXPECT_EQ(Buf[0], 'x') << "a too small buffer is left alone";
  EXPECT_EQ(Call(Buf.data(), Needed), Needed - 1) << "exactly big enough: the characters placed";
  EXPECT_EQ(Buf[Needed - 1], '\0');
  Buf.resize(Needed - 1);
  return Buf;
}

TEST_F(ZorOSTest, WindowsDirectoryFollowsTheEnvironment) {
  // The order tried is ZOR_WINDOWS_DIR, XDG_CONFIG_HOME, then .config under HOME. An empty
  // variable counts as unset, a relative XDG path is passed over, and separators at the end are
  // dropped.
  struct TCase {
    std::optional<std::string> WinDir, Xdg, Home;
    std::string Expected;
  } Cases[] = {
      {P("win"), P("xdg"), P("home"), P("win")},
      {P("win") + "//", std::nullopt, P("home"), P("win")},
      {"", P("xdg"), P("home"), P("xdg")},
      {std::nullopt, P("xdg") + "/", P("home"), P("xdg")},
      {std::nullopt, "relative", P("home"), P("home") + "/.config"},
      {std::nullopt, std::nullopt, P("home"), P("home") + "/.config"},
  };
  for (const TCase& C : Cases) {
    // All three variables are set or unset in each round, so nothing from the environment of the
    // person running the tests decides a case.
    TEnv A("ZOR_WINDOWS_DIR", C.WinDir), B("XDG_CONFIG_HOME", C.Xdg), H("HOME", C.Home);
    EXPECT_EQ(Ask(WindowsDir), C.Expected);
    // The test itself makes none of these folders, so the call must have.
    EXPECT_TRUE(fs::is_directory(C.Expected)) << "the Windows folder always exists";
  }
}

TEST_F(ZorOSTest, TempPathEndsInOneSeparator) {
  // Missing separators are added and surplus ones cut, but the root stays "/" and does not become
  // "//".
  const std::pair<std::string, std::string> Cases[] = {
      {"/x/tmp", "/x/tmp/"}, {"/x/tmp/", "/x/tmp/"}, {"/x/tmp///", "/x/tmp/"}, {"/", "/"}};
  for (const auto& [Value, Expected] : Cases) {
    TEnv T("TMPDIR", Value);
    EXPECT_EQ(Ask(TempDir), Expected) << Value;
  }
  TEnv T("TMPDIR", std::nullopt);
  // Without TMPDIR the answer is a folder per effective user, such as /tmp/zor-1000/ for uid 1000.
  // It lies outside Dir, so TearDown does not remove it.
  const std::string Private = "/tmp/zor-" + std::to_string(::geteuid()) + "/";
  EXPECT_EQ(Ask(TempDir), Private);
  struct stat St{};
  ASSERT_EQ(::lstat(Private.c_str(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EXPECT_EQ(St.st_mode & 0777, 0700u);
}

TEST_F(ZorOSTest, PrivateFolderIsRefusedUnlessItIsOwnAndReal) {
  const std::string Own = P("zor-" + std::to_string(::geteuid()));
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), Own + "/");
  struct stat St{};
  ASSERT_EQ(::stat(Own.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  ::chmod(Own.c_str(), 0755);
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), Own + "/");
  ASSERT_EQ(::stat(Own.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u) << "a loosened folder of our own is tightened again";

  fs::remove(Own);
  fs::create_directory(P("elsewhere"));
  // The link leads to a real folder of the same user, so being a link is the sole ground for
  // refusing it.
  fs::create_directory_symlink(P("elsewhere"), Own);
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "a symbolic link there is refused";
  fs::remove(Own);
  std::ofstream(Own) << "x";
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "a file there is refused";
  fs::remove(Own);
  // The skip leaves the test at this point, so the part that needs root comes after the checks
  // that run for everyone.
  if (::geteuid() != 0) GTEST_SKIP() << "a foreign owner can be made only by root";
  fs::create_directory(Own);
  ASSERT_EQ(::chown(Own.c_str(), 12345, 12345), 0);
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "someone else's folder is refused";
}

TEST_F(ZorOSTest, AtomicWriteReplacesWholeFilesAndRefusesLinks) {
  const std::string F = P("a.ini");
  struct stat St{};
  // The modes are 0666 less the umask bits: 077 leaves 0600, 022 leaves 0644 and 002 leaves 0664.
  for (const auto& [Mask, Mode] : {std::pair<mode_t, mode_t>{077, 0600}, {022, 0644}, {002, 0664}}) {
    const mode_t Old = ::umask(Mask);
    // Each round must create the file anew, since an existing one would keep the mode of the round
    // before.
    fs::remove(F);
    ZorOS::AtomicWriteFile(F, "one");
    ::umask(Old);
    ASSERT_EQ(::stat(F.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, Mode) << "a new file gets what the umask gives";
  }
  EXPECT_EQ(Slurp(F), "one");
  ::chmod(F.c_str(), 0600);
  ZorOS::AtomicWriteFile(F, "two");
  ASSERT_EQ(::stat(F.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u) << "an existing file keeps its mode";
  EXPECT_EQ(Slurp(F), "two");

  const std::string Link = P("link.ini");
  fs::create_symlink(F, Link);
  EXPECT_THROW(ZorOS::AtomicWriteFile(Link, "three"), EOSError);
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(Slurp(F), "two") << "nothing is written through the link";
  fs::create_directory(P("dir.ini"));
  EXPECT_THROW(ZorOS::AtomicWriteFile(P("dir.ini"), "x"), EOSError);
  EXPECT_THROW(ZorOS::AtomicWriteFile(P("missing/x.ini"), "x"), EOSError);
  int Entries = 0;
  // The three are a.ini, link.ini and dir.ini. The iterator lists dot files too, so a temporary
  // left by one of the refused writes would be counted.
  for ([[maybe_unused]] const auto& E : fs::directory_iterator(Dir)) ++Entries;
  EXPECT_EQ(Entries, 3) << "no temporary file is left behind";
}

TEST_F(ZorOSTest, ReadWholeFileAndStamps) {
  // Starts filled, to show that a read which finds no file empties the buffer rather than leaving
  // old data in it.
  std::string Data = "stale";
  ZorOS::TFileStamp Stamp;
  EXPECT_FALSE(ZorOS::ReadWholeFile(P("none"), Data, Stamp));
  EXPECT_EQ(Data, "");
  EXPECT_FALSE(Stamp.Exists);
  EXPECT_FALSE(ZorOS::GetFileStamp(P("none")).Exists);
  // The length is given because a literal alone would end at the NUL; the byte after it must
  // survive both the write and the read.
  ZorOS::AtomicWriteFile(P("f"), std::string("a\0b", 3));
  ASSERT_TRUE(ZorOS::ReadWholeFile(P("f"), Data, Stamp));
  EXPECT_EQ(Data, std::string("a\0b", 3));
  EXPECT_EQ(Stamp, ZorOS::GetFileStamp(P("f")));
  // Both contents are 3 bytes long, so the size cannot tell them apart; something else in the
  // stamp has to.
  ZorOS::AtomicWriteFile(P("f"), std::string("a\0c", 3));
  EXPECT_FALSE(Stamp == ZorOS::GetFileStamp(P("f"))) << "a same-sized replacement is seen";
  fs::create_directory(P("d"));
  // A missing file is an ordinary answer of false, but a path that exists and cannot be read as a
  // file throws.
  EXPECT_THROW(ZorOS::ReadWholeFile(P("d"), Data), EOSError);
}

// Holds an exclusive flock on F in a child process until Release is written to; answers the
// child's pid once the lock is held.
pid_t HoldLock(const std::string& F, int Release[2]) {
  // Ready carries one byte from child to parent, "the lock is held"; Release carries one back,
  // "let go".
  int Ready[2];
  if (::pipe(Ready) != 0 || ::pipe(Release) != 0) return -1;
  const pid_t Child = ::fork();
  if (Child == 0) {
    const int Fd = ::open(F.c_str(), O_RDONLY);
    char C;
    // The conditions run in order, so the byte is sent only with the lock in hand. The child then
    // sleeps in read, and its exit closes the descriptor, which drops the lock.
    if (Fd >= 0 && ::flock(Fd, LOCK_EX) == 0 && ::write(Ready[1], "!", 1) == 1) (void)!::read(Release[0], &C, 1);
    ::_exit(0);
  }
  char C;
  (void)!::read(Ready[0], &C, 1);
  ::close(Ready[0]);
  ::close(Ready[1]);
  // The caller now owns the child and both ends of Release: it writes a byte, waits for the child,
  // then closes the pipe.
  return Child;
}

// Expects that a TLock on F fails after Ms milliseconds, saying that another process holds it.
template <class TLock>
void ExpectLockedElsewhere(const std::string& F, int Ms) {
  try {
    TLock Lock(F, Ms);
    ADD_FAILURE() << "the lock was granted while another process held it";
  } catch (const EOSError& E) {
    // The whole text is compared, so the message must name the path the caller passed, even where
    // the lock lies on another file, and the limit it was given.
    EXPECT_EQ(E.Message(), "Unable to lock " + F + ": it is locked by another process (waited " + std::to_string(Ms) + " ms)");
  }
}

TEST_F(ZorOSTest, FileLockExcludesOtherProcesses) {
  const std::string F = P("locked.ini");
  int Ready[2];
  ASSERT_EQ(::pipe(Ready), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    {
      // The child holds the lock for about 200 ms and makes "released" as its last act before the
      // scope ends.
      ZorOS::TFileLock Lock(F);
      (void)!::write(Ready[1], "!", 1);
      ::usleep(200000);
      // The temporary stream is closed at the end of this statement, before Lock is destroyed, so
      // whoever gets the lock next must find the file.
      std::ofstream(P("released")) << "x";
    }
    ::_exit(0);
  }
  // Without this wait the parent could take the lock first, and the test would prove nothing.
  char C;
  ASSERT_EQ(::read(Ready[0], &C, 1), 1);
  {
    ZorOS::TFileLock Lock(F);
    EXPECT_TRUE(fs::exists(P("released"))) << "the lock was granted before the holder let go";
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ::close(Ready[0]);
  ::close(Ready[1]);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  EXPECT_THROW(ZorOS::TFileLock(P("missing/x.ini")), EOSError);

  int Release[2];
  // TFileLock works on a companion file named F plus ".lock", so a plain flock there keeps it out.
  // HoldLock opens without creating, and so relies on the locks taken above having left that file
  // in place.
  const pid_t Holder = HoldLock(F + ".lock", Release);
  ASSERT_GT(Holder, 0);
  ExpectLockedElsewhere<ZorOS::TFileLock>(F, 50);
  (void)!::write(Release[1], "!", 1);
  ::waitpid(Holder, nullptr, 0);
  ::close(Release[0]);
  ::close(Release[1]);
}

// Runs Body in a child process as the user and group Id; answers the child's exit code.
int AsUser(uid_t Id, const std::function<int()>& Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    // Body should answer neither 99, which means the switch of user failed, nor 98, which means
    // the child did not exit normally.
    int Code = 99;
    // Groups go before the user: once the process has given up root it may no longer change them.
    // Emptying the extra groups keeps root's memberships from granting access.
    if (::setgroups(0, nullptr) == 0 && ::setresgid(Id, Id, Id) == 0 && ::setresuid(Id, Id, Id) == 0) Code = Body();
    ::_exit(Code);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 98;
}

TEST_F(ZorOSTest, SharedFolderRefusesFilesOfOthersAndFilesOthersMayWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another user can be made only by root";
  // The first uid is expected to have a name, "nobody", in the messages; the second has none and
  // is shown as a bare number.
  constexpr uid_t Nobody = 65534, Unnamed = 12345;
  struct TCase {
    const char* What;
    mode_t Folder;
    std::optional<uid_t> Owner;  // nullopt: no file
    gid_t Group;
    mode_t Mode;
    bool Link;
    std::string Refusal;  // "" or a text the refusal holds
  } Cases[] = {
      {"own file, sticky folder", 01777, 0, 0, 0644, false, ""},
      {"no file", 01777, std::nullopt, 0, 0, false, ""},
      {"someone else's file, private folder", 0700, Nobody, Nobody, 0644, false, ""},
      {"someone else's file, sticky folder", 01777, Nobody, Nobody, 0644, false, "belongs to nobody (uid 65534), not to"},
      {"someone else's file, folder others may write", 0777, Unnamed, 0, 0600, false, "belongs to uid 12345, not to"},
      {"someone else's file, folder a group may write", 0770, Nobody, Nobody, 0644, false, "belongs to nobody"},
      {"own file others may write", 01777, 0, 0, 0666, false, "(owner root (uid 0)) may be written by other users"},
      {"own file another group may write", 01777, 0, Nobody, 0664, false, "may be written by other users"},
      {"own file its own private group may write", 01777, 0, 0, 0664, false, ""},
      {"someone else's link", 01777, Nobody, Nobody, 0, true, "belongs to nobody"},
      {"own link", 01777, 0, 0, 0, true, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const fs::path Folder = Dir / "shared";
    fs::remove_all(Folder);
    fs::create_directory(Folder);
    // The folder belongs to root with Nobody's group in each case. Hence 0770 lets Nobody plant
    // files there and foreign files are refused, while 0700 shuts others out and the same file is
    // accepted.
    ASSERT_EQ(::chown(Folder.c_str(), 0, Nobody), 0);
    // Set explicitly, because the umask cuts the mode a new folder gets.
    ASSERT_EQ(::chmod(Folder.c_str(), C.Folder), 0);
    const std::string F = (Folder / "x.ini").string();
    if (C.Owner && C.Link) {
      fs::create_symlink(P("elsewhere.ini"), F);
      // lchown changes the link itself; chown would follow it to elsewhere.ini, which does not
      // exist. The verdict rests on the link's own owner.
      ASSERT_EQ(::lchown(F.c_str(), *C.Owner, C.Group), 0);
    } else if (C.Owner) {
      std::ofstream(F) << "[A]";
      ASSERT_EQ(::chown(F.c_str(), *C.Owner, C.Group), 0);
      ASSERT_EQ(::chmod(F.c_str(), C.Mode), 0);
    }
    const std::string Refusal = ZorOS::SharedFileRefusal(F);
    if (C.Refusal.empty()) {
      EXPECT_EQ(Refusal, "");
      continue;
    }
    EXPECT_NE(Refusal.find(C.Refusal), std::string::npos) << Refusal;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the path.
    EXPECT_EQ(Refusal.rfind(F, 0), 0u) << "the file comes first: " << Refusal;
  }

  // The other side: the user whose folder others share refuses what root planted there, and
  // takes its own files.
  const fs::path Folder = Dir / "shared";
  ASSERT_EQ(::chmod(Folder.c_str(), 01777), 0);
  const std::string Planted = (Folder / "planted.ini").string();
  std::ofstream(Planted) << "[A]";
  // A failed expectation inside the child would not reach this process, so the verdict travels as
  // the exit code: 0 when both answers are right, 1 otherwise.
  EXPECT_EQ(AsUser(Nobody, [&] {
              const std::string Own = (Folder / "own.ini").string();
              std::ofstream(Own) << "[A]";
              return ZorOS::SharedFileRefusal(Own).empty() &&
                             ZorOS::SharedFileRefusal(Planted).find("belongs to root (uid 0)") != std::string::npos
                         ? 0
                         : 1;
            }),
            0);
}

TEST_F(ZorOSTest, StoreFilesAreReadOnlyWhenRegularAndNeverThroughALink) {
  std::string Data = "old";
  ZorOS::TFileStamp Stamp;
  EXPECT_FALSE(ZorOS::ReadStoreFile(P("none"), Data, Stamp));
  EXPECT_EQ(Data, "");
  ZorOS::AtomicWriteFile(P("real"), std::string("a\0b", 3));
  ASSERT_TRUE(ZorOS::ReadStoreFile(P("real"), Data, Stamp));
  EXPECT_EQ(Data, std::string("a\0b", 3));
  EXPECT_EQ(Stamp, ZorOS::GetFileStamp(P("real")));
  // Opening a fifo for reading normally blocks until a writer comes, and /dev/zero has no end, so
  // a reader that did not refuse them would hang here.
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", P("zero"));
  fs::create_symlink(P("real"), P("link"));
  fs::create_directory(P("dir"));
  const std::pair<const char*, const char*> Refused[] = {
      {"fifo", "not a regular file"}, {"zero", "symbolic link"}, {"link", "symbolic link"}, {"dir", "not a regular file"}};
  for (const auto& [Name, Why] : Refused) {
    try {
      ZorOS::ReadStoreFile(P(Name), Data, Stamp);
      ADD_FAILURE() << Name << " was read";
    } catch (const EOSError& E) {
      EXPECT_NE(E.Message().find(P(Name)), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(Why), std::string::npos) << E.Message();
    }
    // The lock refuses the same four kinds of path as the reader, even with no time to wait.
    EXPECT_THROW(ZorOS::TReplacedFileLock(P(Name), 0), EOSError) << Name;
  }
}

TEST_F(ZorOSTest, ReplacedFileLockFollowsTheFileAndWaitsBoundedly) {
  const std::string F = P("held.ini");
  ZorOS::AtomicWriteFile(F, "one");
  int Release[2];
  // Here the flock is on the file itself, not on a companion: TReplacedFileLock makes no file of
  // its own.
  const pid_t Holder = HoldLock(F, Release);
  ASSERT_GT(Holder, 0);
  ExpectLockedElsewhere<ZorOS::TReplacedFileLock>(F, 100);
  // The holder's file is replaced: its lock no longer guards the file at that path.
  ZorOS::AtomicWriteFile(F, "two");
  { ZorOS::TReplacedFileLock Lock(F, 100); }
  (void)!::write(Release[1], "!", 1);
  ::waitpid(Holder, nullptr, 0);
  ::close(Release[0]);
  ::close(Release[1]);

  // A waiter whose file is replaced while it waits takes the lock of the new file.
  int Ready[2];
  ASSERT_EQ(::pipe(Ready), 0);
  const pid_t Child = ::fork();
  if (Child == 0) {
    // Held until the child ends: _exit runs no destructors, and the system drops the lock with the
    // process.
    ZorOS::TReplacedFileLock Lock(F, 5000);
    (void)!::write(Ready[1], "!", 1);
    ::usleep(50000);
    // The pause before this gives the parent time to start waiting on the old file, which is then
    // replaced under it.
    ZorOS::AtomicWriteFile(F, "three");
    ::usleep(50000);
    ::_exit(0);
  }
  char C;
  ASSERT_EQ(::read(Ready[0], &C, 1), 1);
  ::close(Ready[0]);
  ::close(Ready[1]);
  {
    ZorOS::TReplacedFileLock Lock(F, 5000);
    // Reading "three" shows that the wait did not end with a lock on the file that was replaced.
    EXPECT_EQ(Slurp(F), "three");
  }
  ::waitpid(Child, nullptr, 0);
  fs::remove(F);
  { ZorOS::TReplacedFileLock Lock(F, 100); }  // no file: its folder
  EXPECT_TRUE(fs::is_empty(Dir)) << "no lock file is made";
}

TEST_F(ZorOSTest, StaleTemporariesOfTheCurrentUserAreRemoved) {
  const std::string F = P("x.ini");
  // Only the first two go: ".x.ini." and six more characters. "long123" has seven, "lock" has
  // four, and the others lack the prefix.
  const char* Names[] = {".x.ini.AbC123", ".x.ini.zz9999", ".x.ini.long123", ".y.ini.AbC123", "x.ini", ".x.ini.lock"};
  for (const char* N : Names) std::ofstream(P(N)) << "x";
  // The name fits the pattern, with six characters at the end, but a folder is left alone.
  fs::create_directory(P(".x.ini.dir123"));
  ZorOS::RemoveStaleTemporaries(F);
  // A set, because the folder is listed in no fixed order.
  std::set<std::string> Left;
  for (const auto& E : fs::directory_iterator(Dir)) Left.insert(E.path().filename().string());
  EXPECT_EQ(Left, (std::set<std::string>{".x.ini.long123", ".y.ini.AbC123", "x.ini", ".x.ini.lock", ".x.ini.dir123"}));
}

TEST_F(ZorOSTest, SharedLibrariesAndModuleNames) {
  std::string Error;
  EXPECT_EQ(ZorOS::LoadLibrary(P("nothing.so"), Error), nullptr);
  EXPECT_NE(Error.find("nothing.so"), std::string::npos) << Error;
  void* Lib = ZorOS::LoadLibrary("libm.so.6", Error);
  ASSERT_NE(Lib, nullptr) << Error;
  void* Cos = ZorOS::GetProcAddress(Lib, "cos");
  ASSERT_NE(Cos, nullptr);
  EXPECT_EQ(ZorOS::GetProcAddress(Lib, "no_such_symbol_here"), nullptr);
  // Asked while the library is still loaded, since the address means nothing after FreeLibrary.
  // Only part of the name is compared, as the full path differs between systems.
  EXPECT_NE(ZorOS::ModuleFileNameOf(Cos).find("libm"), std::string::npos);
  ZorOS::FreeLibrary(Lib);
  const std::string Exe = ZorOS::ModuleFileName();
  EXPECT_EQ(Exe, fs::canonical("/proc/self/exe").string());
  // Static, so that its address lies in the program's own image; a local on the stack would belong
  // to no module.
  static const int Here = 0;
  EXPECT_EQ(ZorOS::ModuleFileNameOf(&Here), Exe);
  EXPECT_STREQ(ZorOS::SharedLibraryExt(), ".so");
}

}  // namespace
