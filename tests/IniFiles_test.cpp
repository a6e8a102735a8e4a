// IniFiles: file text after writes, reads, errors, update blocks, writers in other processes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vcl/IniFiles.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder of this test, which is also the Windows folder; removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Base = std::getenv("ZOR_TEST_TMP");
    Dir = fs::path(Base ? Base : "/tmp") / ("ini-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    ::setenv("ZOR_WINDOWS_DIR", (Dir / "win").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZOR_WINDOWS_DIR");
    fs::remove_all(Dir);
  }
  std::string P(const std::string& Name) const { return (Dir / Name).string(); }
  static void Put(const std::string& F, const std::string& Text) { std::ofstream(F, std::ios::binary) << Text; }
  static std::string Get(const std::string& F) {
    std::ifstream In(F, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  static std::vector<std::string> Lines(const TStrings& L) {
    std::vector<std::string> R;
    for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
    return R;
  }
  fs::path Dir;
};

using TOp = std::function<void(TIniFile&)>;

TEST_F(IniFileTest, WritesChangeOnlyTheirLines) {
  struct TCase {
    const char* What;
    std::optional<std::string> Before;  // nullopt: no file
    TOp Op;
    std::string After;
  } Cases[] = {
      {"a new file gets CRLF", std::nullopt, [](TIniFile& F) { F.WriteString("S", "a", "1"); }, "[S]\r\na=1\r\n"},
      {"new name after the section's last entry; comments and blanks stay",
       "; top\n[A]\nx=1\n; about B\n\n[B]\ny=2\n", [](TIniFile& F) { F.WriteString("A", "z", "3"); },
       "; top\n[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
      {"an empty section takes the name after its header", "[A]\n[B]\n",
       [](TIniFile& F) { F.WriteString("A", "x", "1"); }, "[A]\nx=1\n[B]\n"},
      {"case and blanks do not matter; the file's spelling stays", "[sec]\n  Name  =  old  \nother=1\n",
       [](TIniFile& F) { F.WriteString(" SEC ", "name", "new"); }, "[sec]\nName=new\nother=1\n"},
      {"a new section goes at the end; a last line gets its line end", "[A]\nx=1",
       [](TIniFile& F) { F.WriteString("B", "y", "2"); }, "[A]\nx=1\n[B]\ny=2\n"},
      {"the file's own line ends are kept and used", "[A]\r\nx=1\r\n",
       [](TIniFile& F) {
         F.WriteString("A", "y", "2");
         F.WriteString("A", "x", "9");
       },
       "[A]\r\nx=9\r\ny=2\r\n"},
      {"values are stored as given", std::nullopt, [](TIniFile& F) { F.WriteString("A", "v", "  padded  "); },
       "[A]\r\nv=  padded  \r\n"},
      {"a write changes the first of duplicate names", "[A]\nx=1\nx=2\n",
       [](TIniFile& F) { F.WriteString("A", "X", "9"); }, "[A]\nx=9\nx=2\n"},
      {"a section present twice: new names go to the first copy", "[A]\nx=1\n[B]\n[a]\ny=2\n",
       [](TIniFile& F) {
         F.WriteString("A", "z", "3");
         F.WriteString("A", "y", "5");
       },
       "[A]\nx=1\nz=3\n[B]\n[a]\ny=5\n"},
      {"erasing removes every copy with its lines", "[A]\nx=1\n; in A\n[B]\ny=2\n[a]\nz=3\n",
       [](TIniFile& F) { F.EraseSection("a"); }, "[B]\ny=2\n"},
      {"deleting removes every entry of the name", "[A]\nx=1\ny=2\nX = 3\n",
       [](TIniFile& F) { F.DeleteKey("A", "x"); }, "[A]\ny=2\n"},
      {"missing sections and names change nothing", "[A]\nx=1\n",
       [](TIniFile& F) {
         F.DeleteKey("B", "x");
         F.DeleteKey("A", "q");
         F.EraseSection("C");
       },
       "[A]\nx=1\n"},
      {"an erased section written again starts anew at the end", "[A]\nx=1\n[B]\n",
       [](TIniFile& F) {
         F.BeginUpdate();
         F.EraseSection("A");
         F.WriteString("A", "y", "2");
         F.EndUpdate();
       },
       "[B]\n[A]\ny=2\n"},
      {"a byte order mark and lines before the first section stay", "\xEF\xBB\xBFloose\n[A]\n",
       [](TIniFile& F) { F.WriteString("A", "x", "1"); }, "\xEF\xBB\xBFloose\n[A]\nx=1\n"},
  };
  for (const TCase& C : Cases) {
    const std::string F = P("t.ini");
    fs::remove(F);
    if (C.Before) Put(F, *C.Before);
    {
      TIniFile Ini(F);
      C.Op(Ini);
    }
    EXPECT_EQ(Get(F), C.After) << C.What;
  }
  fs::remove(P("t.ini"));
  TIniFile Ini(P("t.ini"));
  Ini.DeleteKey("A", "x");
  Ini.EraseSection("A");
  EXPECT_FALSE(fs::exists(P("t.ini"))) << "removing from nothing makes no file";
}

TEST_F(IniFileTest, ReadsAsTheProfileCallsDo) {
  struct TCase {
    std::string Text, Section, Ident, Expected;
  } Cases[] = {
      {"[A]\n  x  =  1  \n", "A", "x", "1"},
      {"[a]\r\nX=1\r\n", " A ", "x ", "1"},
      {"[A]\nq=\"quoted \"\n", "A", "q", "quoted "},
      {"[A]\nq='single'\n", "A", "q", "single"},
      {"[A]\nq=\"mixed'\n", "A", "q", "\"mixed'"},
      {"[A]\nx=a=b ; not a comment\n", "A", "x", "a=b ; not a comment"},
      {"[A]\n;x=1\n", "A", ";x", "<default>"},
      {"[A]\n#x=1\n", "A", "#x", "1"},
      {"x=1\n[A]\n", "A", "x", "<default>"},
      {"[A]\nflag\n", "A", "flag", ""},
      {"[A]\nx=1\nx=2\n[a]\nx=3\ny=4\n", "A", "x", "1"},
      {"[A]\nx=1\n[a]\ny=4\n", "A", "y", "4"},
      {"[A] trailing\nx=1\n", "A", "x", "1"},
      {"[A]\nx=1\n", "B", "x", "<default>"},
  };
  for (const TCase& C : Cases) {
    Put(P("r.ini"), C.Text);
    TIniFile Ini(P("r.ini"));
    EXPECT_EQ(Ini.ReadString(C.Section, C.Ident, "<default>"), C.Expected) << C.Text;
  }
}

TEST_F(IniFileTest, ListsCountDuplicatesOnce) {
  Put(P("l.ini"), "[A]\nx = 1\n; c\ny='2'\n[B]\n[a]\nX=3\nz=4\n");
  TIniFile Ini(P("l.ini"));
  TStringList L;
  L.Add("stale");
  Ini.ReadSections(&L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"A", "B"}));
  Ini.ReadSection("a", &L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"x", "y", "z"}));
  Ini.ReadSectionValues("A", &L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"x=1", "y=2", "z=4"}));
  Ini.ReadSection("none", &L);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_TRUE(Ini.SectionExists("a"));
  EXPECT_FALSE(Ini.SectionExists("B")) << "a section without names does not count";
  EXPECT_TRUE(Ini.ValueExists("A", "Z"));
  EXPECT_FALSE(Ini.ValueExists("A", "c"));
}

TEST_F(IniFileTest, TypedValuesRoundTripThroughAFreshObject) {
  {
    TIniFile Ini(P("typed.ini"));
    Ini.WriteString("S", "Text", "hello world");
    Ini.WriteInteger("S", "Min", INT32_MIN);
    Ini.WriteInteger("S", "Max", INT32_MAX);
    Ini.WriteBool("S", "On", true);
    Ini.WriteBool("S", "Off", false);
  }
  EXPECT_EQ(Get(P("typed.ini")), "[S]\r\nText=hello world\r\nMin=-2147483648\r\nMax=2147483647\r\nOn=1\r\nOff=0\r\n");
  TIniFile Ini(P("typed.ini"));
  EXPECT_EQ(Ini.ReadString("S", "Text", ""), "hello world");
  EXPECT_EQ(Ini.ReadInteger("S", "Min", 0), INT32_MIN);
  EXPECT_EQ(Ini.ReadInteger("S", "Max", 0), INT32_MAX);
  EXPECT_TRUE(Ini.ReadBool("S", "On", false));
  EXPECT_FALSE(Ini.ReadBool("S", "Off", true));
  EXPECT_EQ(Ini.ReadInteger("S", "Absent", 42), 42);
  EXPECT_TRUE(Ini.ReadBool("S", "Absent", true));
  Put(P("typed.ini"), "[S]\nHex=0x1F\nDollar=$10\nEmpty=\nTwo=2\n");
  EXPECT_EQ(Ini.ReadInteger("S", "Hex", 0), 31) << "an outside change is seen";
  EXPECT_EQ(Ini.ReadInteger("S", "Dollar", 0), 16);
  EXPECT_EQ(Ini.ReadInteger("S", "Empty", 7), 7);
  EXPECT_TRUE(Ini.ReadBool("S", "Two", false));
}

TEST_F(IniFileTest, MalformedIntegerNamesItself) {
  const std::string F = P("bad.ini");
  Put(F, "[Test]\nEdit1.Width=12px\nFlag=yes\n");
  TIniFile Ini(F);
  try {
    Ini.ReadInteger("Test", "Edit1.Width", 0);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Value 'Edit1.Width' in section [Test] of " + F + ": '12px' is not a valid integer value");
  }
  EXPECT_THROW(Ini.ReadBool("Test", "Flag", false), EConvertError);
}

TEST_F(IniFileTest, BadArgumentsAndBadFilesRaiseAndWriteNothing) {
  const std::string F = P("args.ini");
  Put(F, "[A]\nx=1\n");
  TIniFile Ini(F);
  const TOp Bad[] = {
      [](TIniFile& I) { I.WriteString("A", "a=b", "1"); },    [](TIniFile& I) { I.WriteString("A", " ", "1"); },
      [](TIniFile& I) { I.WriteString("A", "[x", "1"); },     [](TIniFile& I) { I.WriteString("A", ";x", "1"); },
      [](TIniFile& I) { I.WriteString("A", "x", "1\n[B]"); }, [](TIniFile& I) { I.WriteString("A]", "x", "1"); },
      [](TIniFile& I) { I.WriteString("", "x", "1"); },       [](TIniFile& I) { I.EraseSection("A\r\n"); },
  };
  for (const TOp& Op : Bad) EXPECT_THROW(Op(Ini), EIniFileException);
  EXPECT_EQ(Get(F), "[A]\nx=1\n");

  const std::string Damaged = std::string("[A]\nx=1\n\0\0", 10);
  Put(F, Damaged);
  try {
    Ini.ReadString("A", "x", "");
    FAIL() << "no error";
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message(), "INI file " + F + " is damaged: line 3 holds a NUL byte");
  }
  EXPECT_THROW(Ini.WriteString("A", "y", "2"), EIniFileException);
  EXPECT_EQ(Get(F), Damaged) << "a damaged file is never replaced";

  fs::create_symlink(P("real.ini"), P("link.ini"));
  Put(P("real.ini"), "[A]\n");
  TIniFile Linked(P("link.ini"));
  EXPECT_THROW(Linked.WriteString("A", "x", "1"), EIniFileException);
  EXPECT_EQ(Get(P("real.ini")), "[A]\n");
  EXPECT_TRUE(fs::is_symlink(P("link.ini")));

  TIniFile NoFolder(P("missing/x.ini"));
  EXPECT_EQ(NoFolder.ReadString("A", "x", "d"), "d");
  EXPECT_THROW(NoFolder.WriteString("A", "x", "1"), EIniFileException);
}

TEST_F(IniFileTest, FileNamesResolveAsOnWindows) {
  TIniFile Bare("bare.ini");
  Bare.WriteString("A", "x", "1");
  EXPECT_EQ(Bare.FileName(), "bare.ini");
  EXPECT_EQ(Get(P("win/bare.ini")), "[A]\r\nx=1\r\n") << "a bare name lives in the Windows folder";

  const fs::path Old = fs::current_path();
  fs::current_path(Dir);
  fs::create_directory("sub");
  {
    TIniFile Relative("sub/rel.ini");
    Relative.WriteString("A", "x", "1");
  }
  fs::current_path(Old);
  EXPECT_TRUE(fs::exists(P("sub/rel.ini"))) << "a name with a folder is taken from the current one";
}

TEST_F(IniFileTest, UpdateBlockCommitsOnceAllOrNothing) {
  const std::string F = P("block.ini");
  Put(F, "; keep\n[A]\nx=1\n");
  TIniFile Ini(F);
  TIniFile Other(F);
  Ini.BeginUpdate();
  Ini.WriteString("A", "x", "2");
  Ini.WriteString("B", "y", "3");
  Ini.DeleteKey("A", "y");
  Ini.BeginUpdate();
  Ini.WriteInteger("B", "z", 4);
  Ini.EndUpdate();
  EXPECT_EQ(Get(F), "; keep\n[A]\nx=1\n") << "nothing reaches the file inside the block";
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "2") << "reads see the held writes";
  EXPECT_EQ(Ini.ReadInteger("B", "z", 0), 4);
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"A", "B"}));
  Other.WriteString("A", "w", "other");  // another writer meanwhile
  Ini.EndUpdate();
  EXPECT_EQ(Get(F), "; keep\n[A]\nx=2\nw=other\n[B]\ny=3\nz=4\n");

  // The caller's code fails inside the block: what it held is still committed.
  try {
    Ini.BeginUpdate();
    Ini.WriteString("A", "x", "5");
    throw std::runtime_error("a control failed");
  } catch (const std::runtime_error&) {
    EXPECT_TRUE(Ini.TryEndUpdate());
  }
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "5");
  EXPECT_EQ(TIniFile(F).ReadString("A", "x", ""), "5");

  // The commit itself fails: nothing of the block is written, and the block is over.
  Ini.BeginUpdate();
  Ini.WriteString("A", "x", "6");
  Ini.WriteString("C", "n", "7");
  const std::string Damaged = std::string("[A]\0", 4);
  Put(F, Damaged);
  std::string Error;
  EXPECT_FALSE(Ini.TryEndUpdate(&Error));
  EXPECT_NE(Error.find("damaged"), std::string::npos) << Error;
  EXPECT_EQ(Get(F), Damaged);
  Put(F, "[A]\nx=0\n");
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "0") << "the failed block's writes are gone";
  Ini.WriteString("A", "x", "8");
  EXPECT_EQ(Get(F), "[A]\nx=8\n") << "and later writes go straight to the file";
}

#ifdef ZOR_GEN4
TEST_F(IniFileTest, ClassReferenceMakesTheStore) {
  const TCustomIniFileClass Class = &CreateIniFile<TIniFile>;
  std::unique_ptr<TCustomIniFile> Ini(Class(P("class.ini")));
  EXPECT_EQ(Ini->ClassName(), "TIniFile");
  Ini->WriteBool("A", "b", true);
  EXPECT_TRUE(Ini->ReadBool("A", "b", false));
}
#endif

// Runs Body in a child process; answers its pid.
pid_t Spawn(const std::function<void()>& Body) {
  const pid_t Pid = ::fork();
  if (Pid != 0) return Pid;
  int Code = 0;
  try {
    Body();
  } catch (...) {
    Code = 1;
  }
  ::_exit(Code);
}

bool Succeeded(pid_t Pid) {
  int Status = 0;
  return ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

TEST_F(IniFileTest, WritersInOtherProcessesLoseNothing) {
  const std::string F = P("shared.ini");
  constexpr int Writers = 4, Values = 60;
  std::vector<pid_t> Children;
  for (int W = 0; W < Writers; ++W)
    Children.push_back(Spawn([&, W] {
      TIniFile Ini(F);
      for (int V = 0; V < Values; ++V) Ini.WriteInteger(V % 2 ? "Odd" : "Even", "w" + std::to_string(W) + "v" + std::to_string(V), V);
    }));
  for (pid_t C : Children) EXPECT_TRUE(Succeeded(C));
  TIniFile Ini(F);
  for (int W = 0; W < Writers; ++W)
    for (int V = 0; V < Values; ++V)
      ASSERT_EQ(Ini.ReadInteger(V % 2 ? "Odd" : "Even", "w" + std::to_string(W) + "v" + std::to_string(V), -1), V);
}

// True when the file holds one whole generation: Values names, all with the same value.
bool IsWhole(const std::string& F, int Values) {
  TIniFile Ini(F);
  TStringList L;
  Ini.ReadSectionValues("S", &L);
  if (L.Count() != Values) return false;
  for (int I = 0; I < L.Count(); ++I)
    if (L.ValueFromIndex(I) != L.ValueFromIndex(0)) return false;
  return true;
}

TEST_F(IniFileTest, KilledCommitLeavesTheOldOrTheNewFile) {
  const std::string F = P("killed.ini");
  constexpr int Values = 2000;
  for (int Round = 0; Round < 6; ++Round) {
    const pid_t Child = Spawn([&] {
      TIniFile Ini(F);
      for (int Generation = 1;; ++Generation) {
        Ini.BeginUpdate();
        for (int V = 0; V < Values; ++V) Ini.WriteInteger("S", "v" + std::to_string(V), Generation);
        Ini.EndUpdate();
      }
    });
    for (int Wait = 0; Wait < 10000 && !fs::exists(F); ++Wait) ::usleep(1000);
    // Readers meanwhile see only whole versions; then the writer dies at some point of a commit.
    for (int Look = 0; Look < 20 + Round * 7; ++Look) ASSERT_TRUE(IsWhole(F, Values)) << "round " << Round << ", look " << Look;
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    if (fs::exists(F)) {
      ASSERT_TRUE(IsWhole(F, Values)) << "round " << Round << ", after the kill";
    }
  }
}

}  // namespace
