// IniFiles: typed values, lists, bad arguments, file names; off Windows also our own engine's
// file text, any file's content, update blocks and writers in other processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

#include "platform/os/ZorOS.h"
#include "platform/vcl/IniFiles.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A scratch folder of this test, removed afterwards; off Windows it is the Windows folder too.
class IniFileTest : public ::testing::Test {
protected:
  // The folder's name joins a clock reading and the test's name, so repeated or parallel runs do
  // not share files. Off Windows, bare file names are sent to "win" below this folder through the
  // environment variable; that subfolder is not created here.
  void SetUp() override {
    const char* Base = std::getenv("ZOR_TEST_TMP");
    Dir = (Base ? fs::path(Base) : fs::temp_directory_path()) /
          ("ini-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
#ifndef _WIN32
    ::setenv("ZOR_WINDOWS_DIR", (Dir / "win").c_str(), 1);
#endif
  }
  // Runs after a failed test too. The variable is cleared along with the folder, so code that runs
  // later is not pointed at a directory that has been deleted.
  void TearDown() override {
#ifndef _WIN32
    ::unsetenv("ZOR_WINDOWS_DIR");
#endif
    fs::remove_all(Dir);
  }
  std::string P(const std::string& Name) const { return (Dir / Name).string(); }
  // Binary mode keeps CR, LF and NUL bytes as given, which the exact comparisons of file text
  // depend on. The stream is a temporary, so the file is closed and complete when this statement
  // ends.
  static void Put(const std::string& F, const std::string& Text) { std::ofstream(F, std::ios::binary) << Text; }
  // Reads the raw bytes. A file that does not exist gives an empty string, the same as an empty
  // file, so tests that care about the difference ask fs::exists.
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

TEST_F(IniFileTest, TypedValuesRoundTripThroughAFreshObject) {
  {
    // The scope ends this object before the file is examined. The values read below come from the
    // file and not from anything the writer remembered.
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
  // Integers may be written in hexadecimal with either prefix: 0x1F reads as 31 and $10 as 16. An
  // empty value gives the default, here 7. A Boolean is true for 2 as well, not just for 1.
  Put(P("hand.ini"), "[S]\r\nHex=0x1F\r\nDollar=$10\r\nEmpty=\r\nTwo=2\r\n");
  TIniFile Hand(P("hand.ini"));
  EXPECT_EQ(Hand.ReadInteger("S", "Hex", 0), 31);
  EXPECT_EQ(Hand.ReadInteger("S", "Dollar", 0), 16);
  EXPECT_EQ(Hand.ReadInteger("S", "Empty", 7), 7);
  EXPECT_TRUE(Hand.ReadBool("S", "Two", false));
}

TEST_F(IniFileTest, TextThatIsNoIntegerReadsAsTheDefault) {
  // The values fail in different ways: trailing letters, no digits at all, a number beyond 32
  // bits, a prefix without digits and a lone sign. Booleans are asked with both defaults, so a
  // reader that always gave the same answer would fail one of them.
  Put(P("bad.ini"), "[Test]\r\nWidth=12px\r\nFlag=yes\r\nBig=99999999999\r\nHex=0x\r\nSign=-\r\n");
  TIniFile Ini(P("bad.ini"));
  for (const char* Name : {"Width", "Flag", "Big", "Hex", "Sign"}) {
    EXPECT_EQ(Ini.ReadInteger("Test", Name, -7), -7) << Name;
    EXPECT_TRUE(Ini.ReadBool("Test", Name, true)) << Name;
    EXPECT_FALSE(Ini.ReadBool("Test", Name, false)) << Name;
  }
}

TEST_F(IniFileTest, ValuesReadBackExactly) {
  // A read trims outer blanks and then takes off one pair of matching quotes. A value with outer
  // blanks, or one already enclosed in a matching pair, therefore gets an extra pair in the file.
  // A single quote mark, or two different ones at the ends, is no pair and stays plain.
  const std::pair<std::string, std::string> Cases[] = {
      // the value, and how the file keeps it: quoted only where a read would change it
      {"  padded  ", "\"  padded  \""}, {"\"quoted\"", "\"\"quoted\"\""}, {"'single'", "\"'single'\""},
      {"\tx", "\"\tx\""},             {"   ", "\"   \""},                 {"plain", "plain"},
      {"a b", "a b"},                   {"\"half", "\"half"},                {"\"", "\""},
      {"", ""},                         {"'a\"", "'a\""},                    {"x\x01", "x\x01"},
  };
  std::string Expected = "[S]\r\n";
  {
    TIniFile Ini(P("exact.ini"));
    for (size_t I = 0; I < std::size(Cases); ++I) {
      Ini.WriteString("S", "v" + std::to_string(I), Cases[I].first);
      Expected += "v" + std::to_string(I) + "=" + Cases[I].second + "\r\n";
    }
  }
  EXPECT_EQ(Get(P("exact.ini")), Expected);
  TIniFile Ini(P("exact.ini"));
  for (size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Ini.ReadString("S", "v" + std::to_string(I), "-"), Cases[I].first) << I;
}

// Reads in any order, as views and as copies, give the first entry of each name in the first
// copy of its section: in order, backwards, after a duplicate, across sections and writes.
TEST_F(IniFileTest, ValuesReadInAnyOrderAreTheFirstEntriesOfTheirNames) {
  // D holds the name a twice, so d3 appears only after d1 is deleted. The last section repeats S
  // in lower case. Its h must never be found through S, because only the first copy of a section
  // is read.
  const std::string Start = "[S]\r\na=1\r\nb=2\r\nc=3\r\n; c=x\r\nbare\r\nd=4\r\ne=5\r\nf=6\r\ng=7\r\n"
                            "[D]\r\na=d1\r\nb=d2\r\na=d3\r\nc=d4\r\nd=d5\r\ne=d6\r\nf=d7\r\ng=d8\r\n"
                            "[T]\r\na=t1\r\nb=t2\r\nc=t3\r\nd=t4\r\ne=t5\r\nf=t6\r\ng=t7\r\nh=t8\r\n[s]\r\nh=8\r\n";
  // A read is "section/name=value" or "section/name" for none; "!" lines are writes:
  // "!-section/name" deletes, "!section/name=value" writes.
  const std::vector<std::string> Sequences[] = {
      {"S/a=1", "S/b=2", "S/c=3", "S/bare", "S/d=4", "S/e=5", "S/f=6", "S/g=7", "S/h"},
      {"S/g=7", "S/f=6", "S/e=5", "S/d=4", "S/c=3", "S/b=2", "S/a=1"},
      {"S/a=1", "S/C=3", "S/ d =4", "s/E=5", "S/x", "S/f=6", "S/; c=x", "S/g=7"},
      {"D/b=d2", "D/a=d1", "D/c=d4", "D/A=d1", "D/d=d5"},
      {"S/a=1", "T/b=t2", "S/b=2", "T/a=t1", "D/b=d2", "D/a=d1"},
      {"D/b=d2", "!-D/a", "D/a=d3", "D/c=d4", "!-D/a", "D/b=d2", "D/a"},
      {"S/f=6", "!-S/g", "S/g", "S/a=1", "S/b=2"},
      {"!S/z=26", "!T/z=tz", "S/z=26", "S/z=26", "T/z=tz"},
      {"S/f=6", "!S/z=26", "S/g=7", "S/z=26", "!S/g=77", "S/f=6", "S/g=77", "!-S/a", "S/a", "S/b=2"},
  };
  using TViews = std::vector<std::pair<std::string_view, std::string>>;
  // Splits a step at the slash and the first equals sign. Write and Delete count as 0 or 1, so
  // their sum is the length of the prefix: "!-S/g" skips two characters and gives section S and
  // name g. A step without an equals sign has no value, which for a read means that nothing may be
  // found.
  const auto Run = [&](TIniFile& Ini, const std::string& Step, TViews* AViews) {
    const size_t Slash = Step.find('/'), Eq = Step.find('=');
    const bool Write = Step[0] == '!';
    const bool Delete = Write && Step[1] == '-';
    const std::string Section = Step.substr(Write + Delete, Slash - Write - Delete);
    const std::string Name = Step.substr(Slash + 1, Eq == std::string::npos ? std::string::npos : Eq - Slash - 1);
    const std::optional<std::string> Value =
        Eq == std::string::npos ? std::nullopt : std::optional<std::string>(Step.substr(Eq + 1));
    if (Delete) return Ini.DeleteKey(Section, Name);
    if (Write) return Ini.WriteString(Section, Name, *Value);
    // Starts as something other than empty, so the check below shows that a read which finds
    // nothing also clears the view.
    std::string_view V = "?";
    const bool Found = Ini.ReadValue(Section, Name, V);
    EXPECT_EQ(Found ? std::optional<std::string>(V) : std::nullopt, Value) << Step;
    EXPECT_TRUE(Found || V.empty()) << Step;
    // Asks the same question again through the call that returns a copy. Both ways of reading must
    // agree at each step, and "-" stands for a name that is not there.
    EXPECT_EQ(Ini.ReadString(Section, Name, "-"), Value.value_or("-")) << Step;
    if (AViews && Found) AViews->emplace_back(V, *Value);
  };
  for (size_t S = 0; S < std::size(Sequences); ++S)
    for (const int Way : {0, 1, 2}) {  // outside every block; in a read block; in an update block
      SCOPED_TRACE("sequence " + std::to_string(S) + ", way " + std::to_string(Way));
      Put(P("order.ini"), Start);
      TIniFile Ini(P("order.ini"));
      if (Way == 2) Ini.BeginUpdate();
      // A read block refuses writes, so a sequence that contains any cannot run inside one. For
      // such a sequence way 1 runs like way 0, outside every block.
      const bool Writes = std::any_of(Sequences[S].begin(), Sequences[S].end(), [](auto& X) { return X[0] == '!'; });
      // Inside a read block the views hold until it ends (on Windows only until the next call).
      const bool Held = Way == 1 && !Writes;
      if (Held) Ini.BeginRead();
      TViews Views;
      for (const std::string& Step : Sequences[S]) Run(Ini, Step, Held ? &Views : nullptr);
#ifndef _WIN32
      // The views are compared only after the whole sequence has run and before the block ends. A
      // later read that moved or reused the text behind an earlier view would show up here.
      for (const auto& [V, Value] : Views) EXPECT_EQ(V, Value);
#endif
      if (Held) Ini.EndRead();
      if (Way == 2) Ini.EndUpdate();
    }
}

TEST_F(IniFileTest, ListsAndExistence) {
  Put(P("l.ini"), "[A]\r\nx=1\r\nbare\r\n; c=1\r\n[B]\r\n[C]\r\ny=2\r\n");
  TIniFile Ini(P("l.ini"));
  TStringList L;
  // The old entry shows that the reading calls replace the list's content. Asking for a section
  // that does not exist also leaves the list empty.
  L.Add("stale");
  Ini.ReadSections(&L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"A", "B", "C"}));
  Ini.ReadSection("none", &L);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_TRUE(Ini.SectionExists("a"));
  EXPECT_FALSE(Ini.SectionExists("B")) << "a section without names does not count";
  // Names are matched without regard to case and outer blanks, so " X " finds x.
  EXPECT_TRUE(Ini.ValueExists("A", " X "));
  EXPECT_FALSE(Ini.ValueExists("A", "bare")) << "a name without a value does not count";
  EXPECT_FALSE(Ini.ValueExists("A", "; c"));
  EXPECT_FALSE(Ini.ValueExists("C", "x"));
}

TEST_F(IniFileTest, BadArgumentsRaiseAndWriteNothing) {
  const std::string F = P("args.ini");
  Put(F, "[A]\r\nx=1\r\n");
  TIniFile Ini(F);
  // Each argument would change the file's structure if it were written as it is: an equals sign
  // moves the end of the name, a leading bracket or semicolon makes another kind of line, and a
  // line break starts a new one. The section with a NUL is built with an explicit length, because
  // a plain literal would end before it.
  const TOp Bad[] = {
      [](TIniFile& I) { I.WriteString("A", "a=b", "1"); },    [](TIniFile& I) { I.WriteString("A", " ", "1"); },
      [](TIniFile& I) { I.WriteString("A", "[x", "1"); },     [](TIniFile& I) { I.WriteString("A", ";x", "1"); },
      [](TIniFile& I) { I.WriteString("A", "x", "1\n[B]"); }, [](TIniFile& I) { I.WriteString("A", "x", "1\r2"); },
      [](TIniFile& I) { I.WriteString({"A\0", 2}, "x", "1"); },     [](TIniFile& I) { I.EraseSection("A\r\n"); },
      [](TIniFile& I) { I.DeleteKey("A", "x\n"); },
  };
  for (const TOp& Op : Bad) EXPECT_THROW(Op(Ini), EIniFileException);
  EXPECT_EQ(Get(F), "[A]\r\nx=1\r\n");

  // Reading a file in a folder that does not exist gives the default, as for any absent file.
  // Writing there raises, so the folder is not created along the way.
  TIniFile NoFolder(P("missing/x.ini"));
  EXPECT_EQ(NoFolder.ReadString("A", "x", "d"), "d");
  EXPECT_THROW(NoFolder.WriteString("A", "x", "1"), EIniFileException);
}

TEST_F(IniFileTest, FileNamesResolveAsOnWindows) {
  // NOTE: a name of its own: on Windows this is the system's real Windows folder.
  const std::string Bare = "zor-" + Dir.filename().string() + ".ini";
  // Called without a buffer, the function returns the size it needs, terminator included. The
  // second call returns the length without the terminator, and resizing to that drops the extra
  // character from the string.
  std::string WinDir(ZorOS::GetWindowsDirectoryA(nullptr, 0), '\0');
  WinDir.resize(ZorOS::GetWindowsDirectoryA(WinDir.data(), static_cast<uint32_t>(WinDir.size())));
  const fs::path InWinDir = fs::path(WinDir) / Bare;
  {
    TIniFile Ini(Bare);
    Ini.WriteString("A", "x", "1");
    EXPECT_EQ(Ini.FileName(), Bare);
  }
  EXPECT_EQ(Get(InWinDir.string()), "[A]\r\nx=1\r\n") << "a bare name lives in the Windows folder";
  // TearDown removes only the scratch folder, and on Windows this file lies outside it.
  fs::remove(InWinDir);

  const fs::path Old = fs::current_path();
  // The current folder belongs to the whole process, so it is put back as soon as the file has
  // been written and before anything is checked.
  fs::current_path(Dir);
  fs::create_directory("sub");
  {
    TIniFile Relative("sub/rel.ini");
    Relative.WriteString("A", "x", "1");
  }
  fs::current_path(Old);
  EXPECT_TRUE(fs::exists(P("sub/rel.ini"))) << "a name with a folder is taken from the current one";
}

TEST_F(IniFileTest, ReadBlocksRefuseWritesThatNoUpdateBlockHolds) {
  const std::string F = P("r.ini");
  const std::string Start = "[A]\r\nx=1\r\n";
  Put(F, Start);
  TIniFile Ini(F);
  const TOp Writes[] = {
      [](TIniFile& I) { I.WriteString("A", "x", "2"); },
      [](TIniFile& I) { I.DeleteKey("A", "x"); },
      [](TIniFile& I) { I.EraseSection("A"); },
  };
  Ini.BeginRead();
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "1");
  for (const TOp& W : Writes) EXPECT_THROW(W(Ini), EIniFileException);
  Ini.BeginUpdate();
  for (const TOp& W : Writes) EXPECT_THROW(W(Ini), EIniFileException) << "an update block inside does not count";
  Ini.EndUpdate();
  Ini.EndRead();
  // The refused writes must not have been kept either. If the inner update block had held them,
  // its end would have put them into the file.
  EXPECT_EQ(Get(F), Start);

  Ini.BeginUpdate();
  Ini.BeginRead();
  Ini.WriteString("A", "x", "2");
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "2") << "a read block inside an update block sees its writes";
  Ini.EndRead();
  Ini.EndUpdate();
  EXPECT_EQ(TIniFile(F).ReadString("A", "x", ""), "2");

  // Cancelling ends the block on every platform; one too many does nothing.
  Ini.BeginUpdate();
  Ini.CancelUpdate();
  Ini.CancelUpdate();
  Ini.EndRead();
  Ini.WriteString("A", "y", "3");
  EXPECT_EQ(TIniFile(F).ReadString("A", "y", ""), "3");
}

#ifdef ZOR_GEN4
TEST_F(IniFileTest, ClassReferenceMakesTheStore) {
  // The address of the factory function plays the part of a class reference: calling it with a
  // file name makes a store that the caller owns. The store is then used only through the base
  // class.
  const TCustomIniFileClass Class = &CreateIniFile<TIniFile>;
  std::unique_ptr<TCustomIniFile> Ini(Class(P("class.ini")));
  EXPECT_EQ(Ini->ClassName(), "TIniFile");
  Ini->WriteBool("A", "b", true);
  EXPECT_TRUE(Ini->ReadBool("A", "b", false));
}
#endif

// NOTE: what follows are our own engine's guarantees beyond what the profile calls answer (file
// text kept as it is, any content, atomic update blocks, other processes); on Windows the
// system's profile calls keep the file.
#ifndef _WIN32

TEST_F(IniFileTest, UntouchedLinesKeepTheirText) {
  struct TCase {
    const char* What;
    std::optional<std::string> Before;  // nullopt: no file
    TOp Op;
    std::string After;
  } Cases[] = {
      {"blanks and blank lines stay; a new name follows the section's last line; CRLF throughout",
       "; top\n\n[A]\n  x = 1 \n; about A\n\n[B]\ny=2", [](TIniFile& F) { F.WriteString("A", "z", "3"); },
       "; top\r\n\r\n[A]\r\n  x = 1 \r\n; about A\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"a changed line takes the file's spelling of the name", "[sec]\n  Name  =  old  \nother=1\n",
       [](TIniFile& F) { F.WriteString(" SEC ", "name", "new"); }, "[sec]\r\nName=new\r\nother=1\r\n"},
      {"a value that needs quotes gets them; a changed line keeps its spelling of the name",
       "[A]\n V = 1\n", [](TIniFile& F) { F.WriteString("A", "v", "  padded  "); }, "[A]\r\nV=\"  padded  \"\r\n"},
      {"a section of blank lines takes its first name right after the header", "[A]\n\n\n[B]\n",
       [](TIniFile& F) { F.WriteString("A", "x", "1"); }, "[A]\r\nx=1\r\n\r\n\r\n[B]\r\n"},
      {"a first name above the headers goes above the blank lines there", "\n[A]\n",
       [](TIniFile& F) { F.WriteString("", "n", "1"); }, "n=1\r\n\r\n[A]\r\n"},
      {"an erased section written again starts anew at the end", "[A]\nx=1\n[B]\n",
       [](TIniFile& F) {
         F.EraseSection("A");
         F.WriteString("A", "y", "2");
       },
       "[B]\r\n[A]\r\ny=2\r\n"},
  };
  // The file is removed before each case, so a case without a Before text starts with no file
  // rather than with the result of the previous case. The inner scope ends the store before the
  // bytes are compared.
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

// The UTF-16LE form of the ASCII text S.
std::string Wide(const std::string& S) {
  // Starts with the byte order mark and then stores each character as its own byte followed by
  // zero. Callers that append a second piece cut it with substr(2), or a second mark would end up
  // in the middle of the text.
  std::string R = "\xFF\xFE";
  for (const char C : S) R += std::string{C, '\0'};
  return R;
}

TEST_F(IniFileTest, AnyFileIsReadAndWhatIsNotWrittenKeepsItsBytes) {
  // U+00E9=U+1F600 and CRLF in UTF-16LE
  const std::string Utf16Row = "\xE9\0=\0\x3D\xD8\0\xDE\r\0\n\0"s;
  // For UTF-16 files names and values are passed as UTF-8. U+1F600 is stored as the pair 3D D8 00
  // DE and read as F0 9F 98 80. The lone half D800 reads as ED A0 80 and must return to the same
  // two bytes. An odd last byte is no full character and stays behind the added line.
  const struct {
    const char* What;
    std::string Before, Section, Name, Read, After;  // After: the file once A/new=1 is written
  } Cases[] = {
      {"NUL ends a value", "[A]\r\nx=ab\0cd\r\n"s, "A", "x", "ab", "[A]\r\nx=ab\0cd\r\nnew=1\r\n"s},
      {"NUL ends a name; a line starting with NUL is no header", "[A]\nx\0y=1\n\0[B]\nz=2\n"s, "A", "z", "2",
       "[A]\r\nx\0y=1\r\n\0[B]\r\nz=2\r\nnew=1\r\n"s},
      {"bytes that are not UTF-8", "[A]\r\nx=\xC3(\xFF\x80\r\n", "A", "x", "\xC3(\xFF\x80",
       "[A]\r\nx=\xC3(\xFF\x80\r\nnew=1\r\n"},
      {"a header's name runs to its last bracket", "[a]b] ; ]\r\nx=1\r\n[A]\r\n", "a]b] ;", "x", "1",
       "[a]b] ; ]\r\nx=1\r\n[A]\r\nnew=1\r\n"},
      {"UTF-16 is read and written back so", Wide("[A]\r\nx=1\r\n") + Utf16Row, "A", "\xC3\xA9",
       "\xF0\x9F\x98\x80", Wide("[A]\r\nx=1\r\n") + Utf16Row + Wide("new=1\r\n").substr(2)},
      {"UTF-16 keeps a lone surrogate and an odd last byte", Wide("[A]\r\nx=") + "\x00\xD8"s + Wide("\r\n").substr(2) + "!",
       "A", "x", "\xED\xA0\x80", Wide("[A]\r\nx=") + "\x00\xD8"s + Wide("\r\nnew=1\r\n").substr(2) + "!"},
  };
  for (const auto& C : Cases) {
    const std::string F = P("any.ini");
    Put(F, C.Before);
    {
      TIniFile Ini(F);
      EXPECT_EQ(Ini.ReadString(C.Section, C.Name, "-"), C.Read) << C.What;
      Ini.WriteString("A", "new", "1");
      // Repeated because the write has changed the file in between. The same store must still find
      // the old value in the new text.
      EXPECT_EQ(Ini.ReadString(C.Section, C.Name, "-"), C.Read) << C.What;
    }
    EXPECT_EQ(Get(F), C.After) << C.What;
    EXPECT_EQ(TIniFile(F).ReadString("A", "new", "-"), "1") << C.What;
  }
}

TEST_F(IniFileTest, NamesStartingWithTheBytesOfAByteOrderMarkReadBackAsWritten) {
  // At the start of a file these three bytes normally mark the encoding. A name that begins with
  // them is at risk only on the first line, so the test brings it there in two ways: as the first
  // name of a new file, and by deleting the line above it.
  const std::string Bom = "\xEF\xBB\xBF", Name = Bom + "n";
  const std::string F = P("bom.ini");
  {
    TIniFile Ini(F);
    Ini.WriteString("", Name, "1");
  }
  EXPECT_EQ(TIniFile(F).ReadString("", Name, "-"), "1");
  Put(F, "x=1\r\n" + Name + "=2\r\n");
  {
    TIniFile Ini(F);
    // With x gone, the name that begins with the mark's bytes moves to the top of the file. The
    // store that made the change and a fresh one must both still find it.
    Ini.DeleteKey("", "x");
    EXPECT_EQ(Ini.ReadString("", Name, "-"), "2");
  }
  EXPECT_EQ(TIniFile(F).ReadString("", Name, "-"), "2");
}

TEST_F(IniFileTest, LinksAreNeverWrittenThrough) {
  // The link exists before its target, which is allowed. The write has to raise without changing
  // the target and without replacing the link by a regular file.
  fs::create_symlink(P("real.ini"), P("link.ini"));
  Put(P("real.ini"), "[A]\n");
  TIniFile Linked(P("link.ini"));
  EXPECT_THROW(Linked.WriteString("A", "x", "1"), EIniFileException);
  EXPECT_EQ(Get(P("real.ini")), "[A]\n");
  EXPECT_TRUE(fs::is_symlink(P("link.ini")));
}

// What a store shows of the fixture below: its sections, then each section's values and a few
// names read one by one.
std::string View(TIniFile& Ini) {
  std::string R;
  TStringList L;
  Ini.ReadSections(&L);
  R += L.Text();
  // The empty section stands for the lines above the first header. C is not in the starting text
  // and appears only when a sequence writes it. The default "-" keeps an absent name apart from an
  // empty value.
  for (const char* S : {"", "A", "B", "C"}) {
    Ini.ReadSectionValues(S, &L);
    R += std::string("[") + S + "]\n" + L.Text();
    for (const char* N : {"x", "bare", "z", "n"}) R += N + std::string(":") + Ini.ReadString(S, N, "-") + "\n";
  }
  return R;
}

TEST_F(IniFileTest, UpdateBlockEqualsTheSameCallsOneByOne) {
  // Section A has x twice, and a second copy of the section has x and z. Deleting x once uncovers
  // x=2, and erasing or deleting in the first copy must treat the second in the same way with and
  // without a block.
  const std::string Start = "; top\r\no=1\r\n[A]\r\nx=1\r\nx=2\r\nbare\r\n[B]\r\ny=1\r\n[a]\r\nx=3\r\nz=4\r\n";
  const std::vector<TOp> Sequences[] = {
      {[](TIniFile& F) { F.DeleteKey("A", "x"); }, [](TIniFile& F) { F.DeleteKey("a", "X"); },
       [](TIniFile& F) { F.WriteString("A", "x", "9"); }, [](TIniFile& F) { F.DeleteKey("A", "x"); }},
      {[](TIniFile& F) { F.EraseSection("a"); }, [](TIniFile& F) { F.WriteString("A", "z", "5"); },
       [](TIniFile& F) { F.EraseSection("A"); }, [](TIniFile& F) { F.WriteString("A", "n", "6"); }},
      {[](TIniFile& F) { F.WriteString("A", "bare", "v"); }, [](TIniFile& F) { F.DeleteKey("A", "bare"); },
       [](TIniFile& F) { F.WriteString("A", "bare", "w"); }},
      {[](TIniFile& F) { F.EraseSection(""); }, [](TIniFile& F) { F.WriteString("", "n", "1"); },
       [](TIniFile& F) { F.WriteString("B", "y", "1"); }, [](TIniFile& F) { F.WriteString("C", "x", "1"); },
       [](TIniFile& F) { F.EraseSection("c"); }, [](TIniFile& F) { F.WriteString("C", "z", "2"); }},
  };
  for (size_t S = 0; S < std::size(Sequences); ++S) {
    SCOPED_TRACE("sequence " + std::to_string(S));
    // Records what the store shows after each separate call. The block below must show the same
    // after each of its calls, although its file still holds the starting text until the block
    // ends.
    std::vector<std::string> Seen;
    Put(P("one.ini"), Start);
    {
      TIniFile Ini(P("one.ini"));
      for (const TOp& Op : Sequences[S]) {
        Op(Ini);
        Seen.push_back(View(Ini));
      }
    }
    Put(P("block.ini"), Start);
    TIniFile Ini(P("block.ini"));
    Ini.BeginUpdate();
    for (size_t I = 0; I < Sequences[S].size(); ++I) {
      Sequences[S][I](Ini);
      EXPECT_EQ(View(Ini), Seen[I]) << "after call " << I << " inside the block";
    }
    EXPECT_EQ(Get(P("block.ini")), Start);
    Ini.EndUpdate();
    EXPECT_EQ(Get(P("block.ini")), Get(P("one.ini")));
    EXPECT_EQ(View(Ini), Seen.back());
  }
}

// Any text, however mixed up, with any writes held over it: the store shows the same before
// and after they reach the file, and a fresh store shows it too.
TEST_F(IniFileTest, HeldWritesOverAnyTextReadTheSameOnceWritten) {
  const std::string Pieces[] = {"[A]", "[a]", "[B", "]", "[]", " [c] ", "x", "bare", "Z", "n", "=", "1",
                                " ",   ";",   "\r", "\n", "\r\n", std::string(1, '\0'), "\xEF\xBB\xBF"};
  const char* Sections[] = {"", "a", "B", "c"};
  const char* Names[] = {"x", "bare", "z", "n"};
  const char* Values[] = {"1", " 2 ", "'q'"};
  // With a fixed seed each run draws the same texts and calls, so a round number in a failure
  // message is enough to repeat it. Pick takes remainders of the raw numbers, because the standard
  // distributions may give different results in different libraries.
  std::mt19937 Rng(2024);
  const auto Pick = [&](const auto& From) { return From[Rng() % std::size(From)]; };
  const std::string F = P("any.ini");
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text = Rng() % 4 ? "" : "\xEF\xBB\xBF";
    // NOTE: every fifth text is long enough for sections of many names, which are found
    // another way than a few.
    for (int I = static_cast<int>(Rng() % (Round % 5 ? 40 : 300)); I > 0; --I) Text += Pick(Pieces);
    Put(F, Text);
    std::string Held;
    {
      TIniFile Ini(F);
      Ini.BeginUpdate();
      for (int I = static_cast<int>(6 + Rng() % 10); I > 0; --I) {
        const unsigned What = Rng() % 3;
        // All three arguments are drawn even when the call needs fewer. Each in its own statement
        // keeps the order of the draws fixed, which it would not be among the arguments of one
        // function call.
        const char* S = Pick(Sections);
        const char* N = Pick(Names);
        const char* V = Pick(Values);
        if (What == 0) Ini.WriteString(S, N, V);
        else if (What == 1) Ini.DeleteKey(S, N);
        else Ini.EraseSection(S);
      }
      Held = View(Ini);
      Ini.EndUpdate();
      EXPECT_EQ(View(Ini), Held) << "round " << Round << ", text " << ::testing::PrintToString(Text);
    }
    TIniFile Fresh(F);
    EXPECT_EQ(View(Fresh), Held) << "round " << Round;
  }
}

// Blocks that only write values, over any text: the file comes out byte for byte as when the
// same block also removes a name that is not there, which the store commits through its model
// of the whole file.
TEST_F(IniFileTest, BlocksOfWritesGiveTheTextOfTheWholeFileModel) {
  // The line break is listed three times so that whole lines come up more often. The run of 7000
  // characters makes some lines very long, and the mark's bytes can turn up anywhere, not just at
  // the start.
  const std::string Pieces[] = {"[A]", "[a]", " [ b ] ", "[B", "]", "[]", "x", "X", "bare", "z", "=", "1", " 2 ",
                                " ",   ";",   "\r",      "\n", "\r\n", "\r\n", "\r\n", std::string(1, '\0'),
                                "\xEF\xBB\xBF", std::string(7000, 'q')};
  const char* Sections[] = {"", "A", " a", "b", "B", "new"};
  const char* Names[] = {"x", "X", "bare", "z", "n", "\xEF\xBB\xBFm"};
  const char* Values[] = {"1", "2", " 2 ", "", "'q'"};
  std::mt19937 Rng(7);
  const auto Pick = [&](const auto& From) { return From[Rng() % std::size(From)]; };
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text = Rng() % 5 ? "" : "\xEF\xBB\xBF";
    for (int I = static_cast<int>(Rng() % (Round % 5 ? 40 : 400)); I > 0; --I) Text += Pick(Pieces);
    if (Round % 7 == 0) {
      // UTF-16, with pairs of surrogates and lone ones here and there, an odd byte at the end
      Text = Wide(Text);
      // Inserts on a boundary of two bytes and behind the mark. For a text of 10 bytes the factor
      // is 0 to 4, so the position is an even number from 2 to 10, the end included. Of the 20
      // pieces 13 are whole pairs and 7 are lone halves.
      for (int I = 0; I < 20; ++I) Text.insert(2 + 2 * (Rng() % (Text.size() / 2)), I % 3 ? "\x3D\xD8\x00\xDE"s : "\x00\xD8"s);
      if (Round % 2) Text += "!";
    }
    std::vector<std::array<const char*, 3>> Writes;
    for (int I = static_cast<int>(1 + Rng() % 12); I > 0; --I) Writes.push_back({Pick(Sections), Pick(Names), Pick(Values)});
    for (const char* F : {"streamed.ini", "modelled.ini"}) {
      Put(P(F), Text);
      TIniFile Ini(P(F));
      Ini.BeginUpdate();
      // The extra deletion changes no content; it only sends this file down the other path. The
      // comparison is made through std::string because two pointers would be compared by address.
      if (F == std::string("modelled.ini")) Ini.DeleteKey("no such section", "no such name");
      for (const auto& W : Writes) Ini.WriteString(W[0], W[1], W[2]);
      Ini.EndUpdate();
    }
    ASSERT_EQ(Get(P("streamed.ini")), Get(P("modelled.ini")))
        << "round " << Round << ", text " << ::testing::PrintToString(Text.substr(0, 300));
  }
}

TEST_F(IniFileTest, BlocksOfWritesPlaceEachValue) {
  const std::string Long(20000, 'v');  // longer than a file is read at a time
  // The block also receives the path of the file, so that a case can open a second store on it
  // while the first one is still holding its writes.
  struct TCase {
    const char* What;
    std::string Before;
    std::function<void(TIniFile&, const std::string&)> Block;  // inside one update block
    std::string After;
  } Cases[] = {
      {"a name twice in its section: the first changes", "[A]\nx=1\nx=2\n",
       [](TIniFile& F, const std::string&) { F.WriteString("A", "X", "3"); }, "[A]\r\nx=3\r\nx=2\r\n"},
      {"a section twice: the first copy takes the value and the new name, before its blank lines",
       "[A]\nx=1\n\n[B]\n[a]\ny=2\n",
       [](TIniFile& F, const std::string&) {
         F.WriteString("a", "y", "3");
         F.WriteString(" A ", "x", "4");
       },
       "[A]\r\nx=4\r\ny=3\r\n\r\n[B]\r\n[a]\r\ny=2\r\n"},
      {"new sections go to the end in the order first written; a new name above the headers on top",
       "\n[A]\r\nx=1", [](TIniFile& F, const std::string&) {
         F.WriteString("C", "c", "1");
         F.WriteString("", "top", "1");
         F.WriteString("B", "b", "1");
         F.WriteString("c", "d", "2");
       },
       "top=1\r\n\r\n[A]\r\nx=1\r\n[C]\r\nc=1\r\nd=2\r\n[B]\r\nb=1\r\n"},
      {"a name written twice: its first spelling, its last value", "[A]\n",
       [](TIniFile& F, const std::string&) {
         F.WriteString("A", "Name", "1");
         F.WriteString("A", "NAME", "2");
       },
       "[A]\r\nName=2\r\n"},
      {"values as stored: the file stays as it was", "[A]\nx = 1\ny=2\r",
       [](TIniFile& F, const std::string&) {
         F.WriteString("A", "x", "1");
         F.WriteString("a", "Y", "2");
       },
       "[A]\nx = 1\ny=2\r"},
      {"a changed line is written plainly; the others keep their text, lines end in CRLF", "[A]\r\n x = 1 \rlong=" + Long + "\n y = 2",
       [](TIniFile& F, const std::string&) { F.WriteString("A", "Y", "3"); },
       "[A]\r\n x = 1 \r\nlong=" + Long + "\r\ny=3\r\n"},
      {"UTF-16 stays UTF-16", Wide("[A]\r\nx=1\r\n"), [](TIniFile& F, const std::string&) {
         F.WriteString("A", "x", "2");
         F.WriteString("A", "\xC3\xA9", "3");
       },
       Wide("[A]\r\nx=2\r\n") + "\xE9\0=\0" "3\0\r\0\n\0"s},
      {"UTF-16: long values of characters beyond 16 bits keep their bytes", [] {
         // Each run is 40000 bytes. The first starts at byte 16 and the second at byte 40026,
         // because "!" shifts it by one two-byte unit. A cut at a multiple of four bytes thus
         // falls between pairs in one run and inside a pair in the other, and both must survive.
         std::string Pairs;
         for (int I = 0; I < 10000; ++I) Pairs += "\x3D\xD8\x00\xDE"s;
         return Wide("[A]\r\nx=") + Pairs + Wide("\r\ny=!").substr(2) + Pairs + Wide("\r\n").substr(2);
       }(),
       [](TIniFile& F, const std::string&) { F.WriteString("A", "n", "1"); },
       [] {
         std::string Pairs;
         for (int I = 0; I < 10000; ++I) Pairs += "\x3D\xD8\x00\xDE"s;
         return Wide("[A]\r\nx=") + Pairs + Wide("\r\ny=!").substr(2) + Pairs + Wide("\r\nn=1\r\n").substr(2);
       }()},
      {"another process's writes since the block began are kept, under many held ones", "[S]\nold=1\n",
       [](TIniFile& F, const std::string& File) {
         for (int I = 0; I < 3000; ++I) F.WriteInteger("S", "v" + std::to_string(I), I);
         TIniFile Other(File);
         Other.WriteString("S", "other", "2");
         Other.WriteString("T", "other", "3");
         F.WriteString("S", "old", "4");
       },
       [] {
         // The other store's lines come first because they were in the file before the block
         // ended. The held values are then added behind them at the end of S, while old changes in
         // its place. T was in the file already and stays after S.
         std::string R = "[S]\r\nold=4\r\nother=2\r\n";
         for (int I = 0; I < 3000; ++I) R += "v" + std::to_string(I) + "=" + std::to_string(I) + "\r\n";
         return R + "[T]\r\nother=3\r\n";
       }()},
  };
  for (const TCase& C : Cases) {
    const std::string F = P("place.ini");
    Put(F, C.Before);
    TIniFile Ini(F);
    Ini.BeginUpdate();
    C.Block(Ini, F);
    Ini.EndUpdate();
    EXPECT_EQ(Get(F), C.After) << C.What;
    // The store that made the change must agree with one that has just opened the file, so it may
    // not go on reading from the text it knew before the commit.
    EXPECT_EQ(TIniFile(F).ReadString("A", "x", "-"), Ini.ReadString("A", "x", "-")) << C.What;
  }
}

TEST_F(IniFileTest, LargeUpdateBlocksReadBackWhatTheyHold) {
  const std::string F = P("large.ini");
  Put(F, "[S]\r\nv0=old\r\n");
  // Each third number goes to T and the others to S. Number 0 belongs to T, so the v0 that S had
  // from the start is never written and must still read as "old" afterwards.
  const auto Section = [](int I) { return I % 3 ? "S" : "T"; };
  const auto Name = [](int I) { return "v" + std::to_string(I); };
  const auto Value = [](int I) { return "value " + std::to_string(I) + std::string(static_cast<size_t>(I % 50), '.'); };
  constexpr int N = 3000;
  TIniFile Ini(F);
  Ini.BeginUpdate();
  for (int I = 0; I < N; ++I) {
    Ini.WriteString(Section(I), Name(I), Value(I));
    if (I % 97 == 0) {
      ASSERT_EQ(Ini.ReadString(Section(I / 2), Name(I / 2), "-"), Value(I / 2)) << I;
    }
  }
  Ini.EndUpdate();
  TIniFile Fresh(F);
  EXPECT_EQ(Fresh.ReadString("S", "v0", "-"), "old");
  for (int I = 0; I < N; ++I) ASSERT_EQ(Fresh.ReadString(Section(I), Name(I), "-"), Value(I)) << I;
  // Then a block of one section that reads nothing, as a form's save: every value rewritten in
  // place, and read back by the store that wrote them and by a fresh one.
  const auto Again = [](int I) { return "again " + std::to_string(I * 7); };
  Ini.BeginUpdate();
  // Steps through 1, 4, 7 and so on, which all belong to S. The final loop expects new text for
  // numbers that leave 1 when divided by 3 and the earlier text for the others.
  for (int I = 1; I < N; I += 3) Ini.WriteString("S", Name(I), Again(I));
  Ini.EndUpdate();
  TIniFile Later(F);
  for (TIniFile* Reader : {&Ini, &Later})
    for (int I = 0; I < N; ++I)
      ASSERT_EQ(Reader->ReadString(Section(I), Name(I), "-"), I % 3 == 1 ? Again(I) : Value(I)) << I;
}

TEST_F(IniFileTest, CancelledBlocksWriteNothing) {
  const std::string F = P("cancel.ini");
  // The lines end in a bare LF on purpose. A commit turns them into CRLF, as the last check of
  // each case shows, so even a rewrite that changed no value would be noticed.
  const std::string Start = "; keep\n[A]\nx=1\n[B]\ny=2\n";
  const struct {
    const char* What;
    TOp Run;
  } Cases[] = {
      {"the outermost block cancelled",
       [](TIniFile& I) {
         I.BeginUpdate();
         I.WriteString("A", "x", "2");
         I.EraseSection("B");
         I.CancelUpdate();
       }},
      {"an inner block cancelled dooms the outermost end",
       [](TIniFile& I) {
         // The cancel closes only the inner block, but from then on nothing is kept: neither the
         // writes before it nor the one that follows. UpdateFile does not write them early, and
         // the last EndUpdate closes the block without a commit.
         I.BeginUpdate();
         I.WriteString("A", "x", "2");
         I.BeginUpdate();
         I.DeleteKey("A", "x");
         I.CancelUpdate();
         I.WriteString("A", "n", "3");
         I.UpdateFile();
         I.EndUpdate();
       }},
      {"a store destroyed inside a doomed block",
       [](TIniFile& I) {
         // A second store on the same file, with two blocks opened and one cancelled. Its outer
         // block is still open when it is destroyed at the end of this function, and that must not
         // commit the write.
         TIniFile Doomed(I.FileName());
         Doomed.BeginUpdate();
         Doomed.BeginUpdate();
         Doomed.WriteString("A", "x", "2");
         Doomed.CancelUpdate();
       }},
  };
  for (const auto& C : Cases) {
    Put(F, Start);
    TIniFile Ini(F);
    // Reading first means that the store already knows the file's text when the block begins. The
    // comparison of views below would reveal any dropped write left over in what it remembers.
    EXPECT_EQ(Ini.ReadString("A", "x", ""), "1");
    C.Run(Ini);
    EXPECT_EQ(Get(F), Start) << C.What;
    TIniFile Fresh(F);
    EXPECT_EQ(View(Ini), View(Fresh)) << C.What << ": the dropped writes are not read either";
    Ini.WriteString("A", "z", "4");
    EXPECT_EQ(Get(F), "; keep\r\n[A]\r\nx=1\r\nz=4\r\n[B]\r\ny=2\r\n") << C.What << ": later writes go to the file";
  }
}

TEST_F(IniFileTest, ReadBlockSeesOneVersionOfTheFile) {
  const std::string F = P("snap.ini");
  Put(F, "[A]\r\nx=1\r\n");
  TIniFile Ini(F);
  TIniFile Other(F);
  Ini.BeginRead();
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "1");
  Other.WriteString("A", "x", "2");
  Other.WriteString("B", "y", "3");
  // The nested block does not take a newer version of the file. It shares the one the outer block
  // started with, and ending it leaves that version in use until the outer block ends as well.
  Ini.BeginRead();
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "1");
  EXPECT_EQ(Ini.ReadString("B", "y", "-"), "-");
  Ini.EndRead();
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(Lines(L), (std::vector<std::string>{"A"})) << "the outer block still reads its version";
  Ini.EndRead();
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "2");
  EXPECT_EQ(Ini.ReadString("B", "y", "-"), "3");
}

TEST_F(IniFileTest, UpdateBlockCommitsOnceAllOrNothing) {
  const std::string F = P("block.ini");
  Put(F, "; keep\n[A]\nx=1\n");
  TIniFile Ini(F);
  TIniFile Other(F);
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "1");
  Ini.BeginUpdate();
  Ini.WriteString("A", "x", "2");
  Ini.WriteString("B", "y", "3");
  // Section A has no y, so this has nothing to remove. It must not touch the y just written to B,
  // which is still there after the commit.
  Ini.DeleteKey("A", "y");
  Ini.BeginUpdate();
  Ini.WriteInteger("B", "z", 4);
  // Ends the inner block only. Its write joins those of the outer block and waits for the outer
  // end.
  Ini.EndUpdate();
  EXPECT_EQ(Get(F), "; keep\n[A]\nx=1\n") << "nothing reaches the file inside the block";
  Other.WriteString("A", "w", "other");  // another writer before the block's first read
  EXPECT_EQ(Ini.ReadString("A", "w", ""), "other") << "the block reads the file as it is then";
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "2") << "reads see the held writes";
  EXPECT_EQ(Ini.ReadInteger("B", "z", 0), 4);
  Other.WriteString("A", "v", "later");  // and another meanwhile
  EXPECT_EQ(Ini.ReadString("A", "v", "-"), "-") << "the block keeps reading the version it first read";
  Ini.EndUpdate();
  // The held writes are applied to the file as it is at the commit, not to the version the block
  // was reading. That is why v=later is kept although the block never saw it. The new names are
  // added in the order they were written.
  EXPECT_EQ(Get(F), "; keep\r\n[A]\r\nx=2\r\nw=other\r\nv=later\r\n[B]\r\ny=3\r\nz=4\r\n");

  // The caller's code fails inside the block: what it held is still committed.
  try {
    Ini.BeginUpdate();
    Ini.WriteString("A", "x", "5");
    throw std::runtime_error("a control failed");
  } catch (const std::runtime_error&) {
    // TryEndUpdate reports a failed commit by its result instead of raising, so it can be called
    // while another error is being handled without hiding that one.
    EXPECT_TRUE(Ini.TryEndUpdate());
  }
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "5");
  EXPECT_EQ(TIniFile(F).ReadString("A", "x", ""), "5");

  // The commit itself fails: nothing of the block is written, and the block is over.
  Ini.BeginUpdate();
  Ini.WriteString("A", "x", "6");
  // Makes the block read the file before it is swapped for a link. The store then holds both a
  // known version and pending writes, and has to give up both when the commit fails.
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "6");
  Ini.WriteString("C", "n", "7");
  fs::remove(F);
  Put(P("elsewhere.ini"), "[A]\nx=0\n");
  fs::create_symlink(P("elsewhere.ini"), F);
  std::string Error;
  EXPECT_FALSE(Ini.TryEndUpdate(&Error));
  EXPECT_NE(Error.find(F), std::string::npos) << Error;
  EXPECT_EQ(Get(P("elsewhere.ini")), "[A]\nx=0\n");
  fs::remove(F);
  // A regular file takes the link's place with a value that was never in the block. Reading 0
  // shows that neither the held 6 nor the earlier 5 is still remembered.
  Put(F, "[A]\nx=0\n");
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "0") << "the failed block's writes are gone";
  Ini.WriteString("A", "x", "8");
  EXPECT_EQ(Get(F), "[A]\r\nx=8\r\n") << "and later writes go straight to the file";
}

// Runs Body in a child process; answers its pid.
pid_t Spawn(const std::function<void()>& Body) {
  // The parent returns here with the child's id. The child runs Body and leaves through _exit, so
  // it never returns into the test framework, and the fixture's TearDown does not delete the
  // folder while the parent is still using it. An exception in Body becomes exit code 1.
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

// Waits for the child and collects its status. A child ended by a signal counts as failed, just
// like one that exits with a code other than 0.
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
      // The names carry the writer's number, so no two processes write the same one, and both
      // sections are shared by all four. Each write changes the whole shared file, so a writer
      // working from an old version would erase another's value, and the final read would give -1.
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
  // A file caught half written could hold too few names, or all the names with values from two
  // generations. The count finds the first and the comparison with the first value finds the
  // second.
  if (L.Count() != Values) return false;
  for (int I = 0; I < L.Count(); ++I)
    if (L.ValueFromIndex(I) != L.ValueFromIndex(0)) return false;
  return true;
}

TEST_F(IniFileTest, KilledCommitLeavesTheOldOrTheNewFile) {
  const std::string F = P("killed.ini");
  constexpr int Values = 2000;
  // The rounds look at the file 20, 27, 34, 41, 48 and 55 times before the kill, so the writer is
  // stopped at different moments. It never ends by itself.
  for (int Round = 0; Round < 6; ++Round) {
    const pid_t Child = Spawn([&] {
      TIniFile Ini(F);
      for (int Generation = 1;; ++Generation) {
        Ini.BeginUpdate();
        for (int V = 0; V < Values; ++V) Ini.WriteInteger("S", "v" + std::to_string(V), Generation);
        Ini.EndUpdate();
      }
    });
    // Waits up to about ten seconds for the first commit to create the file. In later rounds the
    // file is already there from the round before, so the wait ends at once.
    for (int Wait = 0; Wait < 10000 && !fs::exists(F); ++Wait) ::usleep(1000);
    // Readers meanwhile see only whole versions; then the writer dies at some point of a commit.
    for (int Look = 0; Look < 20 + Round * 7; ++Look) ASSERT_TRUE(IsWhole(F, Values)) << "round " << Round << ", look " << Look;
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    if (fs::exists(F)) {
      ASSERT_TRUE(IsWhole(F, Values)) << "round " << Round << ", after the kill";
    }
  }
  TIniFile(F).WriteString("S", "after", "1");
  for (const auto& E : fs::directory_iterator(Dir))
    EXPECT_EQ(E.path().filename(), "killed.ini") << "the next commit removes what killed writers left";
}

TEST_F(IniFileTest, WhatIsNoRegularFileIsRefusedAtOnce) {
  Put(P("real.ini"), "[A]\r\nx=1\r\n");
  // Opening a fifo for reading normally waits until someone writes to it, and /dev/zero never
  // comes to an end. The store has to look at the kind of file before it reads, or this test would
  // hang instead of failing.
  ASSERT_EQ(::mkfifo(P("fifo.ini").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", P("zero.ini"));
  fs::create_symlink(P("real.ini"), P("link.ini"));
  fs::create_directory(P("dir.ini"));
  for (const char* Name : {"fifo.ini", "zero.ini", "link.ini", "dir.ini"}) {
    TIniFile Ini(P(Name));
    try {
      Ini.ReadString("A", "x", "");
      ADD_FAILURE() << Name << " was read";
    } catch (const EIniFileException& E) {
      EXPECT_NE(E.Message().find(P(Name)), std::string::npos) << E.Message();
    }
    EXPECT_THROW(Ini.WriteString("A", "x", "2"), EIniFileException) << Name;
  }
  // The refused writes must not have replaced the fifo by a regular file or reached the target
  // through the link.
  EXPECT_EQ(fs::status(P("fifo.ini")).type(), fs::file_type::fifo);
  EXPECT_EQ(Get(P("real.ini")), "[A]\r\nx=1\r\n");
}

TEST_F(IniFileTest, ALockHeldElsewhereEndsTheWriteAndNothingIsWritten) {
  const std::string F = P("held.ini");
  const std::string Start = "[A]\r\nx=1\r\n";
  Put(F, Start);
  // Two pipes keep the processes in step. A byte on Ready tells the parent that the child has the
  // lock, and the child then keeps it until a byte arrives on Release. The lock goes away when the
  // child exits and its descriptor is closed.
  int Ready[2], Release[2];
  ASSERT_EQ(::pipe(Ready), 0);
  ASSERT_EQ(::pipe(Release), 0);
  const pid_t Holder = Spawn([&] {
    char C;
    const int Fd = ::open(F.c_str(), O_RDONLY);
    if (Fd < 0 || ::flock(Fd, LOCK_EX) != 0 || ::write(Ready[1], "!", 1) != 1) throw std::runtime_error("no lock");
    (void)!::read(Release[0], &C, 1);
  });
  char C;
  ASSERT_EQ(::read(Ready[0], &C, 1), 1);
  TIniFile Ini(F);
  EXPECT_EQ(Ini.LockTimeout(), 5000);
  // Shortens the wait from the default of 5000 ms, since both writes below run into the full
  // timeout. The same number appears in the expected message.
  Ini.SetLockTimeout(100);
  Ini.BeginRead();
  EXPECT_EQ(Ini.ReadString("A", "x", ""), "1") << "reads take no lock";
  Ini.EndRead();
  try {
    Ini.WriteString("A", "x", "2");
    ADD_FAILURE() << "written while another process held the lock";
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message(), "Unable to lock " + F + ": it is locked by another process (waited 100 ms)");
  }
  Ini.BeginUpdate();
  Ini.WriteString("A", "y", "3");
  std::string Error;
  // The same lock stops a block's commit, but here the failure comes back as a result and a text,
  // while the direct write above raised.
  EXPECT_FALSE(Ini.TryEndUpdate(&Error));
  EXPECT_NE(Error.find("locked by another process"), std::string::npos) << Error;
  EXPECT_EQ(Get(F), Start);
  (void)!::write(Release[1], "!", 1);
  EXPECT_TRUE(Succeeded(Holder));
  for (int* Pipe : {Ready, Release}) {
    ::close(Pipe[0]);
    ::close(Pipe[1]);
  }
  // With the lock gone the same store can write again. The y=3 of the failed block does not appear
  // in the file, so it was dropped and not kept for the next write.
  Ini.WriteString("A", "x", "2");
  EXPECT_EQ(Get(F), "[A]\r\nx=2\r\n");
}

TEST_F(IniFileTest, NewFilesTakeTheUmaskOldOnesKeepTheirModeAndNothingElseIsLeft) {
  const std::string F = P("f.ini");
  // The umask applies to the whole process, so it is put back right after the file has been
  // created. With 077 only the owner's permissions to read and write remain.
  const mode_t Old = ::umask(077);
  TIniFile(F).WriteString("A", "x", "1");
  ::umask(Old);
  EXPECT_EQ(fs::status(F).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(F, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Stands in for a temporary copy left by a writer that was stopped. The next commit to f.ini has
  // to remove it, and also to carry the group's read permission over to the file it leaves in
  // place.
  Put(P(".f.ini.Dead01"), "a killed writer's copy");
  TIniFile(F).WriteString("A", "x", "2");
  EXPECT_EQ(fs::status(F).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::vector<std::string> Left;
  for (const auto& E : fs::directory_iterator(Dir)) Left.push_back(E.path().filename().string());
  EXPECT_EQ(Left, (std::vector<std::string>{"f.ini"})) << "no lock file, no temporary file";
}

TEST_F(IniFileTest, FilesInSharedFoldersThatOthersPlantedOrMayWriteAreRefused) {
  // Only root may take on another user's identity, and the test needs a file that really belongs
  // to someone else.
  if (::geteuid() != 0) GTEST_SKIP() << "a second user can be played only by root";
  constexpr uid_t Other = 65534;
  const fs::path Shared = Dir / "shared";
  fs::create_directory(Shared);
  // Everyone may create files here, but the sticky bit lets users remove or rename only their own,
  // as in the system's usual folder for temporary files.
  fs::permissions(Shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string Planted = (Shared / "planted.ini").string(), Open = (Shared / "open.ini").string();
  const std::string Evil = "[A]\r\nx=planted\r\n";
  EXPECT_TRUE(Succeeded(Spawn([&] {
    // The order matters: the groups go first and the user id last, because a process that is no
    // longer root may not change its groups any more. This happens in a child, so the test itself
    // goes on as root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(Other, Other, Other) != 0 || ::setresuid(Other, Other, Other) != 0)
      throw std::runtime_error("cannot become the other user");
    Put(Planted, Evil);
  })));
  Put(Open, Evil);
  // All permissions without the three for execution leave reading and writing for everyone. This
  // file belongs to the test's own user, so it is refused for its mode and not for its owner.
  fs::permissions(Open, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  for (const auto& [F, Says] : {std::pair{Planted, "belongs to nobody (uid 65534)"}, {Open, "may be written by other users"}}) {
    TIniFile Ini(F);
    try {
      Ini.ReadString("A", "x", "");
      ADD_FAILURE() << F << " was read";
    } catch (const EIniFileException& E) {
      EXPECT_EQ(E.Message().rfind(F, 0), 0u) << E.Message();
      EXPECT_NE(E.Message().find(Says), std::string::npos) << E.Message();
    }
    EXPECT_THROW(Ini.WriteString("A", "x", "mine"), EIniFileException);
    // Checked after both the refused read and the refused write, so neither may have changed or
    // replaced the file.
    EXPECT_EQ(Get(F), Evil);
  }
  const std::string Mine = (Shared / "mine.ini").string();
  TIniFile(Mine).WriteString("A", "x", "1");
  EXPECT_EQ(TIniFile(Mine).ReadString("A", "x", ""), "1") << "a file of one's own there is used";
  // One that the umask leaves open to others is written, and refused from the next read on.
  const std::string Loose = (Shared / "loose.ini").string();
  const mode_t Old = ::umask(0);
  EXPECT_NO_THROW(TIniFile(Loose).WriteString("A", "x", "1"));
  ::umask(Old);
  EXPECT_EQ(Get(Loose), "[A]\r\nx=1\r\n");
  EXPECT_THROW(TIniFile(Loose).ReadString("A", "x", ""), EIniFileException);
}

#endif  // _WIN32

}  // namespace
