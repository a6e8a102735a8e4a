// ZorOS: the folder calls, atomic writes, the file lock, shared libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <fstream>
#include <optional>
#include <sstream>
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
  TEnv(const char* AName, const std::optional<std::string>& AValue) : FName(AName) {
    if (const char* Old = std::getenv(AName)) FOld = Old;
    Set(AValue);
  }
  ~TEnv() { Set(FOld); }
  TEnv(const TEnv&) = delete;
  TEnv& operator=(const TEnv&) = delete;

private:
  void Set(const std::optional<std::string>& V) {
    if (V) ::setenv(FName, V->c_str(), 1);
    else ::unsetenv(FName);
  }
  const char* FName;
  std::optional<std::string> FOld;
};

// A scratch folder of this test, removed afterwards.
class ZorOSTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Base = std::getenv("ZOR_TEST_TMP");
    Dir = fs::path(Base ? Base : "/tmp") / ("zoros-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code Ec;
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(Dir, Ec);
  }
  std::string P(const std::string& Name) const { return (Dir / Name).string(); }
  static std::string Slurp(const std::string& F) {
    std::ifstream In(F, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  fs::path Dir;
};

using TFolderCall = uint32_t (*)(char*, uint32_t);
uint32_t WindowsDir(char* B, uint32_t S) { return ZorOS::GetWindowsDirectoryA(B, S); }
uint32_t TempDir(char* B, uint32_t S) { return ZorOS::GetTempPathA(S, B); }

// The answer of a folder call, checked against the Windows buffer rules on the way.
std::string Ask(TFolderCall Call) {
  const uint32_t Needed = Call(nullptr, 0);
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
    TEnv A("ZOR_WINDOWS_DIR", C.WinDir), B("XDG_CONFIG_HOME", C.Xdg), H("HOME", C.Home);
    EXPECT_EQ(Ask(WindowsDir), C.Expected);
    EXPECT_TRUE(fs::is_directory(C.Expected)) << "the Windows folder always exists";
  }
}

TEST_F(ZorOSTest, TempPathEndsInOneSeparator) {
  const std::pair<std::string, std::string> Cases[] = {
      {"/x/tmp", "/x/tmp/"}, {"/x/tmp/", "/x/tmp/"}, {"/x/tmp///", "/x/tmp/"}, {"/", "/"}};
  for (const auto& [Value, Expected] : Cases) {
    TEnv T("TMPDIR", Value);
    EXPECT_EQ(Ask(TempDir), Expected) << Value;
  }
  TEnv T("TMPDIR", std::nullopt);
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
  fs::create_directory_symlink(P("elsewhere"), Own);
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "a symbolic link there is refused";
  fs::remove(Own);
  std::ofstream(Own) << "x";
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "a file there is refused";
  fs::remove(Own);
  if (::geteuid() != 0) GTEST_SKIP() << "a foreign owner can be made only by root";
  fs::create_directory(Own);
  ASSERT_EQ(::chown(Own.c_str(), 12345, 12345), 0);
  EXPECT_EQ(ZorOS::PrivateUserDir(Dir.string()), "") << "someone else's folder is refused";
}

TEST_F(ZorOSTest, AtomicWriteReplacesWholeFilesAndRefusesLinks) {
  const std::string F = P("a.ini");
  ZorOS::AtomicWriteFile(F, "one");
  EXPECT_EQ(Slurp(F), "one");
  struct stat St{};
  ASSERT_EQ(::stat(F.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0644u);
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
  for ([[maybe_unused]] const auto& E : fs::directory_iterator(Dir)) ++Entries;
  EXPECT_EQ(Entries, 3) << "no temporary file is left behind";
}

TEST_F(ZorOSTest, ReadWholeFileAndStamps) {
  std::string Data = "stale";
  ZorOS::TFileStamp Stamp;
  EXPECT_FALSE(ZorOS::ReadWholeFile(P("none"), Data, Stamp));
  EXPECT_EQ(Data, "");
  EXPECT_FALSE(Stamp.Exists);
  EXPECT_FALSE(ZorOS::GetFileStamp(P("none")).Exists);
  ZorOS::AtomicWriteFile(P("f"), std::string("a\0b", 3));
  ASSERT_TRUE(ZorOS::ReadWholeFile(P("f"), Data, Stamp));
  EXPECT_EQ(Data, std::string("a\0b", 3));
  EXPECT_EQ(Stamp, ZorOS::GetFileStamp(P("f")));
  ZorOS::AtomicWriteFile(P("f"), std::string("a\0c", 3));
  EXPECT_FALSE(Stamp == ZorOS::GetFileStamp(P("f"))) << "a same-sized replacement is seen";
  fs::create_directory(P("d"));
  EXPECT_THROW(ZorOS::ReadWholeFile(P("d"), Data), EOSError);
}

TEST_F(ZorOSTest, FileLockExcludesOtherProcesses) {
  const std::string F = P("locked.ini");
  int Ready[2];
  ASSERT_EQ(::pipe(Ready), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    {
      ZorOS::TFileLock Lock(F);
      (void)!::write(Ready[1], "!", 1);
      ::usleep(200000);
      std::ofstream(P("released")) << "x";
    }
    ::_exit(0);
  }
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
}

// Runs Body in a child process as the user and group Id; answers the child's exit code.
int AsUser(uid_t Id, const std::function<int()>& Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    int Code = 99;
    if (::setgroups(0, nullptr) == 0 && ::setresgid(Id, Id, Id) == 0 && ::setresuid(Id, Id, Id) == 0) Code = Body();
    ::_exit(Code);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 98;
}

TEST_F(ZorOSTest, SharedFolderRefusesFilesOfOthersAndFilesOthersMayWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another user can be made only by root";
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
    ASSERT_EQ(::chown(Folder.c_str(), 0, Nobody), 0);
    ASSERT_EQ(::chmod(Folder.c_str(), C.Folder), 0);
    const std::string F = (Folder / "x.ini").string();
    if (C.Owner && C.Link) {
      fs::create_symlink(P("elsewhere.ini"), F);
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
    EXPECT_EQ(Refusal.rfind(F, 0), 0u) << "the file comes first: " << Refusal;
  }

  // The other side: the user whose folder others share refuses what root planted there, and
  // takes its own files.
  const fs::path Folder = Dir / "shared";
  ASSERT_EQ(::chmod(Folder.c_str(), 01777), 0);
  const std::string Planted = (Folder / "planted.ini").string();
  std::ofstream(Planted) << "[A]";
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

TEST_F(ZorOSTest, SharedLibrariesAndModuleNames) {
  std::string Error;
  EXPECT_EQ(ZorOS::LoadLibrary(P("nothing.so"), Error), nullptr);
  EXPECT_NE(Error.find("nothing.so"), std::string::npos) << Error;
  void* Lib = ZorOS::LoadLibrary("libm.so.6", Error);
  ASSERT_NE(Lib, nullptr) << Error;
  void* Cos = ZorOS::GetProcAddress(Lib, "cos");
  ASSERT_NE(Cos, nullptr);
  EXPECT_EQ(ZorOS::GetProcAddress(Lib, "no_such_symbol_here"), nullptr);
  EXPECT_NE(ZorOS::ModuleFileNameOf(Cos).find("libm"), std::string::npos);
  ZorOS::FreeLibrary(Lib);
  const std::string Exe = ZorOS::ModuleFileName();
  EXPECT_EQ(Exe, fs::canonical("/proc/self/exe").string());
  static const int Here = 0;
  EXPECT_EQ(ZorOS::ModuleFileNameOf(&Here), Exe);
  EXPECT_STREQ(ZorOS::SharedLibraryExt(), ".so");
}

}  // namespace
