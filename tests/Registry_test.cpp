// Registry: round trips through fresh objects, key path rules, sections, the damaged-file
// rule, concurrent processes and update blocks.
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// A registry of its own in a scratch folder of its own.
class RegistryTest : public ::testing::Test {
protected:
  // The folder name joins the process id and the test's name, so tests running side by side do not
  // share a registry. A folder left over under the same name is cleared first, because the tests
  // count files, keys and values from an empty start.
  void SetUp() override {
    const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir = fs::path(Tmp ? Tmp : "/tmp") / ("registry-" + std::to_string(TestEnv::ProcessId()) + "-" + Info->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // The private registry has to stand before a test makes its first TRegistry. Its Name()
    // becomes DbFile, the path the tests open with SQLite, damage, replace or look for in
    // messages.
    Registry = std::make_unique<TestEnv::TPrivateRegistry>(Dir);
    DbFile = Registry->Name();
  }
  void TearDown() override {
    // The order matters: the store is closed while its database and folder still exist, then the
    // private registry goes, and the folder is deleted last.
    TRegistry::CloseStore();
    Registry.reset();
    fs::remove_all(Dir);
  }

  // A value as the store keeps it: "type|hex bytes", strings without their terminator.
  std::string RawValue(const std::string& Key, const std::string& Name) const {
#ifdef _WIN32
    // NOTE: a live TRegistry keeps the private registry standing in for HKEY_CURRENT_USER.
    TRegistry Keep;
    unsigned Type = 0;
    std::string Data;
    if (!TestEnv::ReadRawValue(Key, Name, Type, Data)) return "(no value)";
    // Dropping the terminator makes this branch answer as the SQLite branch does, so one expected
    // text serves both: the string "1" reads "1|31" rather than "1|3100".
    if ((Type == 1 || Type == 2) && !Data.empty() && Data.back() == '\0') Data.pop_back();  // REG_SZ, REG_EXPAND_SZ
    std::string Hex;
    for (const unsigned char C : Data) {
      // High half first, in upper case as SQLite's hex() writes it: byte 0x2A gives "2A".
      Hex += "0123456789ABCDEF"[C >> 4];
      Hex += "0123456789ABCDEF"[C & 15];
    }
    return std::to_string(Type) + "|" + Hex;
#else
    // Only the last part of the key path is matched, so "Software\ZOR\Test" looks for a key named
    // "Test" under whatever parent. A test must therefore not keep the same value name in two keys
    // that share a last part.
    const auto Rows = Raw("SELECT v.type, hex(v.data) FROM vals v JOIN keys k ON v.key = k.id WHERE k.name = '" +
                          Key.substr(Key.rfind('\\') + 1) + "' AND v.name = '" + Name + "'");
    // Two matching rows are as useless as none: both give "(no value)", which no expected text
    // equals.
    return Rows.size() == 1 ? Rows[0] : "(no value)";
#endif
  }

#ifndef _WIN32
  // The rows a query gives on its own connection, each row's columns joined by '|'.
  std::vector<std::string> Raw(const std::string& Sql) const {
    // The connection is separate from the one TRegistry uses, so it sees committed data only. The
    // tests of update blocks rely on this to tell what a block wrote from what other processes can
    // already see.
    sqlite3* Db = nullptr;
    std::vector<std::string> Rows;
    EXPECT_EQ(sqlite3_open_v2(DbFile.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* S = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
    // If the statement could not be prepared, S stays null and the loop is skipped. The failed
    // expectation has been noted by then, and SQLite accepts a null statement in sqlite3_finalize.
    while (S && sqlite3_step(S) == SQLITE_ROW) {
      std::string Row;
      for (int C = 0; C < sqlite3_column_count(S); ++C) {
        const auto* T = sqlite3_column_text(S, C);
        // An SQL NULL comes back as a null pointer and is shown as an empty column. A row with
        // type 4 and hex text 2A000000 becomes "4|2A000000".
        Row += (C ? "|" : "") + std::string(T ? reinterpret_cast<const char*>(T) : "");
      }
      Rows.push_back(Row);
    }
    sqlite3_finalize(S);
    sqlite3_close(Db);
    return Rows;
  }
#endif

  // A new object has no key open, so Key counts from the root with or without a leading backslash,
  // and missing keys are made. A failed open is noted as a test failure, but the object is still
  // returned, without the key.
  static std::unique_ptr<TRegistry> Open(const std::string& Key) {
    auto R = std::make_unique<TRegistry>();
    EXPECT_TRUE(R->OpenKey(Key, true));
    return R;
  }

  fs::path Dir;
  std::string DbFile;
  std::unique_ptr<TestEnv::TPrivateRegistry> Registry;
};

std::vector<std::string> Lines(const TStrings& L) {
  std::vector<std::string> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return R;
}

// Only the library's own Exception is turned into text; another type passes through and fails the
// test. The marker for "nothing raised" is compared literally by the test that fills the disk, so
// the two spellings must stay the same.
template <class F>
std::string ErrorOf(F Fn) {
  try {
    Fn();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

#ifndef _WIN32
// Runs Body in a child process; answers the child's pid.
template <class F>
pid_t Spawn(F Body) {
  // The child starts with a copy of the parent's memory, so Body may use variables captured by
  // reference, but what it changes there never comes back. Results have to travel through the exit
  // code, a pipe or the registry.
  const pid_t Pid = fork();
  if (Pid == 0) {
    int Code = 1;
    try {
      Code = Body();
    } catch (...) {
    }
    // _exit ends the child on the spot: it neither returns into the test framework nor runs the
    // parent's exit handlers and destructors a second time. An exception out of Body leaves Code
    // at 1.
    _exit(Code);
  }
  return Pid;
}

int ExitCode(pid_t Pid) {
  int Status = 0;
  waitpid(Pid, &Status, 0);
  // A child ended by a signal has no exit code and gives -1, which the test that kills a writer
  // expects.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Writes a string value of Software\ZOR from a child process; answers its exit code.
int WriteInAnotherProcess(const std::string& Name, const std::string& Value) {
  // The TRegistry is made inside the child. The key is opened without creating it, so it has to
  // exist; if the write raises, the child ends with 1 and the caller's check for 0 fails.
  return ExitCode(Spawn([&] {
    TRegistry Other;
    Other.OpenKey("Software\\ZOR", false);
    Other.WriteString(Name, Value);
    return 0;
  }));
}
#endif

TEST_F(RegistryTest, TypedValuesRoundTripThroughAFreshObject) {
  // The length is given because the first byte is zero: without it the string would end before it
  // began.
  const std::string Bytes("\x00\x01\xFF\x7F", 4);
  {
    auto R = Open("Software\\ZOR\\Test");
    R->WriteString("Text", "a \"quoted\" \\ text");
    R->WriteString("Empty", "");
    R->WriteExpandString("Path", "%HOME%\\x");
    // The smallest 32-bit integer is written as a difference because 2147483648 by itself does not
    // fit an int.
    R->WriteInteger("Neg", -2147483647 - 1);
    R->WriteInteger("Answer", 42);
    R->WriteBool("On", true);
    R->WriteBinaryData("Blob", Bytes.data(), 4);
    R->WriteBinaryData("NoBytes", nullptr, 0);
  }
  auto R = std::make_unique<TRegistry>();
  ASSERT_TRUE(R->OpenKey("\\Software\\ZOR\\Test", false));
  EXPECT_EQ(R->ReadString("Text"), "a \"quoted\" \\ text");
  EXPECT_EQ(R->ReadString("Empty"), "");
  EXPECT_EQ(R->ReadString("Path"), "%HOME%\\x");
  EXPECT_EQ(R->ReadInteger("Neg"), -2147483647 - 1);
  EXPECT_TRUE(R->ReadBool("On"));
  char Buf[8] = {};
  EXPECT_EQ(R->ReadBinaryData("Blob", Buf, sizeof Buf), 4);
  EXPECT_EQ(std::string(Buf, 4), Bytes);
  EXPECT_EQ(R->ReadBinaryData("NoBytes", Buf, sizeof Buf), 0);

  // Sizes count the terminator of a string: the 17 characters of "Text" give 18, the empty string
  // gives 1 and the 8 characters of "Path" give 9. An integer has 4 bytes, and a missing value
  // answers -1 where an empty one would not.
  const struct {
    const char* Name;
    TRegDataType Type;
    int Size;
  } Infos[] = {{"Text", rdString, 18}, {"Empty", rdString, 1},   {"Path", rdExpandString, 9},
               {"Answer", rdInteger, 4}, {"Blob", rdBinary, 4}, {"Missing", rdUnknown, -1}};
  for (const auto& I : Infos) {
    EXPECT_EQ(R->GetDataType(I.Name), I.Type) << I.Name;
    EXPECT_EQ(R->GetDataSize(I.Name), I.Size) << I.Name;
  }
  // The raw store: Windows type numbers, integers as four little-endian bytes.
  EXPECT_EQ(RawValue("Software\\ZOR\\Test", "Answer"), "4|2A000000");
  EXPECT_EQ(RawValue("Software\\ZOR\\Test", "Text"), "1|61202271756F74656422205C2074657874");
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Open("Software\\Zor\\Test")->WriteString("Width", "1");
  {
    auto R = Open("\\SOFTWARE\\zor\\TEST");
    // The second write replaces the data but not the stored name, which is why the list further
    // down still shows "Width" while its value is "2".
    R->WriteString("WIDTH", "2");
    EXPECT_EQ(R->CurrentPath(), "SOFTWARE\\zor\\TEST");  // as asked for
  }
  TRegistry R;
  TStringList Names;
  ASSERT_TRUE(R.OpenKey("software", false));
  R.GetKeyNames(&Names);
  EXPECT_EQ(Names.CommaText(), "Zor");
  // No leading backslash, so this path continues from "Software", the key opened just before, and
  // finds "Zor\Test" in spite of the different case.
  ASSERT_TRUE(R.OpenKey("ZOR\\test", false));
  R.GetValueNames(&Names);
  EXPECT_EQ(Names.CommaText(), "Width");
  EXPECT_EQ(R.ReadString("width"), "2");
}

TEST_F(RegistryTest, OpenKeyCountsFromRootOrCurrentKey) {
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software", true));   // no key open: from the root
  ASSERT_TRUE(R.OpenKey("ZOR\\Test", true));  // relative to Software
  EXPECT_EQ(R.CurrentPath(), "Software\\ZOR\\Test");
  ASSERT_TRUE(R.OpenKey("\\Other\\\\Deep\\", true));  // absolute; empty parts are ignored
  EXPECT_EQ(R.CurrentPath(), "Other\\Deep");

  EXPECT_FALSE(R.OpenKey("Missing", false));  // a failed open keeps the current key
  EXPECT_EQ(R.CurrentPath(), "Other\\Deep");
  EXPECT_FALSE(R.KeyExists("Missing"));
  EXPECT_TRUE(R.KeyExists("\\Software\\ZOR"));

  R.CloseKey();
  EXPECT_EQ(R.CurrentKey(), nullptr);
  EXPECT_EQ(R.CurrentPath(), "");
  EXPECT_TRUE(R.KeyExists("Software\\ZOR\\Test"));  // relative again counts from the root
  EXPECT_THROW(R.WriteString("X", "y"), ERegistryException);  // no key open

  ASSERT_TRUE(R.OpenKey("Software", false));
  EXPECT_TRUE(R.HasSubKeys());
  // CreateKey makes the key without moving to it; the current path checked next is still
  // "Software".
  EXPECT_TRUE(R.CreateKey("ZOR\\Made"));
  EXPECT_EQ(R.CurrentPath(), "Software");
  EXPECT_TRUE(R.DeleteKey("ZOR"));  // with everything below it
  EXPECT_FALSE(R.KeyExists("ZOR\\Made"));
  EXPECT_FALSE(R.DeleteKey("ZOR"));
  EXPECT_FALSE(R.HasSubKeys());
#ifndef _WIN32  // the database holds nothing else
  EXPECT_EQ(Raw("SELECT count(*) FROM keys"), std::vector<std::string>{"4"});  // root, Software, Other, Deep
  // Joining each key to its parent shows that "Deep" hangs below "Other". The count above alone
  // would not notice a key attached in the wrong place.
  EXPECT_EQ(Raw("SELECT count(*) FROM keys k JOIN keys p ON k.parent = p.id WHERE p.name = 'Other'"),
            std::vector<std::string>{"1"});
#endif

  // With a key opened for reading only, the two kinds of change fail differently: writing a value
  // raises, while DeleteKey answers false.
  ASSERT_TRUE(R.OpenKeyReadOnly("\\Other"));
  EXPECT_EQ(ErrorOf([&] { R.WriteString("X", "y"); }), "Failed to set data for 'X'");
  EXPECT_FALSE(R.DeleteKey("Deep"));
}

TEST_F(RegistryTest, TypedReadsRefuseWhatTheyCannotGive) {
  auto R = Open("Software\\ZOR");
  R->WriteString("Text", "12");
  R->WriteInteger("Number", 12);
  // Nine bytes against a stated buffer size of 8 is the smallest value that does not fit. Buf
  // really has nine elements, so its last one, still zero afterwards, proves that the refused read
  // did not write beyond the size it was given.
  const std::string Big(9, 'x');
  R->WriteBinaryData("Big", Big.data(), 9);
  char Buf[9] = {};
  const struct {
    const char* What;
    std::function<void()> Call;
    const char* Message;
  } Cases[] = {
      {"missing integer", [&] { R->ReadInteger("Gone"); }, "Failed to get data for 'Gone'"},
      {"text as integer", [&] { R->ReadInteger("Text"); }, "Invalid data type for 'Text'"},
      {"binary as bool", [&] { R->ReadBool("Big"); }, "Invalid data type for 'Big'"},
      {"integer as text", [&] { R->ReadString("Number"); }, "Invalid data type for 'Number'"},
      {"integer as binary", [&] { R->ReadBinaryData("Number", Buf, 8); }, "Invalid data type for 'Number'"},
      {"text as binary", [&] { R->ReadBinaryData("Text", Buf, 8); }, "Invalid data type for 'Text'"},
      {"binary too large", [&] { R->ReadBinaryData("Big", Buf, 8); }, "Invalid data type for 'Big'"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ErrorOf(C.Call), C.Message) << C.What;
  EXPECT_EQ(Buf[8], 0);  // nothing written past the buffer
  // A missing value is an error only for the reads that have no empty result to give: text comes
  // back as "" and binary data as 0 bytes, whereas ReadInteger raised above.
  EXPECT_EQ(R->ReadString("Gone"), "");
  EXPECT_EQ(R->ReadBinaryData("Gone", Buf, 8), 0);
  EXPECT_EQ(R->ReadBinaryData("Big", Buf, 9), 9);
}

TEST_F(RegistryTest, IniFileSectionsAreSubkeys) {
  {
    TRegIniFile Ini("Software\\ZOR");
    EXPECT_EQ(Ini.FileName(), "Software\\ZOR");
    EXPECT_EQ(Ini.CurrentPath(), "Software\\ZOR");
    Ini.WriteString("Test", "Edit1", "hello");
    Ini.WriteInteger("Test", "Form1.Width", -320);
    Ini.WriteBool("Test", "Check1", true);
    // An empty section name stands for the key the object was opened on, so "Top" lies beside the
    // sections "Test" and "Other" and must not show up as one.
    Ini.WriteString("", "Top", "at the key itself");
    Ini.WriteString("Other", "X", "1");
  }
  // Integers and booleans are decimal text.
  EXPECT_EQ(RawValue("Software\\ZOR\\Test", "Edit1"), "1|68656C6C6F");
  EXPECT_EQ(RawValue("Software\\ZOR\\Test", "Form1.Width"), "1|2D333230");
  EXPECT_EQ(RawValue("Software\\ZOR\\Test", "Check1"), "1|31");

  TRegIniFile Ini("software\\zor");
  EXPECT_EQ(Ini.ReadString("test", "EDIT1", "dflt"), "hello");
  EXPECT_EQ(Ini.ReadInteger("Test", "Form1.Width", 0), -320);
  EXPECT_TRUE(Ini.ReadBool("Test", "Check1", false));
  EXPECT_EQ(Ini.ReadString("", "Top", ""), "at the key itself");
  // Reads accept 32-bit integer values too.
  ASSERT_TRUE(Ini.OpenKey("\\Software\\ZOR\\Test", false));
  // Without a section the call writes to the current key as a 32-bit integer, whereas the same
  // call with a section wrote decimal text. "Test" had to be opened first for that reason, and
  // "Software\ZOR" is opened again below so that sections count from there.
  Ini.WriteInteger("Dword", 7);
  Ini.WriteBinaryData("Blob", "\x0A\x1B", 2);
  ASSERT_TRUE(Ini.OpenKey("\\Software\\ZOR", false));
  EXPECT_EQ(Ini.ReadInteger("Test", "Dword", 0), 7);
  EXPECT_TRUE(Ini.ReadBool("Test", "Dword", false));

  // Missing sections and values give the default and create nothing.
  EXPECT_EQ(Ini.ReadString("Nowhere", "X", "d"), "d");
  EXPECT_EQ(Ini.ReadInteger("Nowhere", "X", 5), 5);
  EXPECT_FALSE(Ini.ReadBool("Test", "Gone", false));
  EXPECT_FALSE(Ini.KeyExists("Nowhere"));

  TStringList L;
  L.Add("stale");  // the fillers clear the list first
  Ini.ReadSections(&L);
  EXPECT_EQ(L.CommaText(), "Other,Test");
  Ini.ReadSection("Test", &L);
  EXPECT_EQ(Lines(L), TestEnv::AsListed({"Edit1", "Form1.Width", "Check1", "Dword", "Blob"}));
  Ini.ReadSectionValues("Test", &L);
  // Every type is shown as text here: the integer 7 in decimal, the bytes 0x0A 0x1B as the hex
  // pairs "0A1B".
  EXPECT_EQ(Lines(L), TestEnv::AsListed({"Edit1=hello", "Form1.Width=-320", "Check1=1", "Dword=7", "Blob=0A1B"}));
  Ini.ReadSection("Nowhere", &L);
  EXPECT_EQ(L.Count(), 0);

  Ini.DeleteKey("Test", "Edit1");
  EXPECT_EQ(Ini.ReadString("Test", "Edit1", "gone"), "gone");
  Ini.EraseSection("Test");
  EXPECT_FALSE(Ini.KeyExists("Test"));
  Ini.ReadSections(&L);
  EXPECT_EQ(L.CommaText(), "Other");
  EXPECT_EQ(Ini.ReadString("", "Top", ""), "at the key itself");  // the current key stays current
}

// Every spelling of a section path reaches the key OpenKey would, inside a read block (where
// the key read last is found again without a lookup) as outside one.
TEST_F(RegistryTest, SectionPathsReadWhatOpenKeyWouldOpen) {
  {
    TRegIniFile Ini("Software\\ZOR");
    Ini.WriteString("A\\B", "V", "deep");
    Ini.WriteString("A", "V", "shallow");
  }
  struct TCase {
    const char* Section;
    const char* Expected;
  };
  // A doubled or trailing backslash changes nothing. A leading one makes the path absolute, so
  // "\A" looks for a key A directly below the root and finds none. "B" exists only below A, so it
  // is missing too.
  const TCase Cases[] = {
      {"A\\B", "deep"},   {"a\\b", "deep"}, {"A\\B\\", "deep"}, {"A\\\\B", "deep"}, {"\\Software\\ZOR\\A\\B", "deep"},
      {"A", "shallow"}, {"\\A", "-"},     {"B", "-"},       {"A\\B\\C", "-"},
  };
  TRegIniFile Ini("Software\\ZOR");
  TRegIniFile Missing("Software\\Nowhere");  // named, not made: only absolute sections lie below the root
  for (const bool InBlock : {false, true}) {
    if (InBlock) Ini.BeginRead();
    // The second round asks for every path again after others were read in between, so a key
    // remembered from an earlier read must not answer for a different section. The two objects
    // take turns for the same reason.
    for (int Round = 0; Round < 2; ++Round)
      for (const TCase& C : Cases) {
        EXPECT_EQ(Ini.ReadString(C.Section, "v", "-"), C.Expected) << C.Section << (InBlock ? " in a block" : "");
        // The base key of this object does not exist, so a relative section has nothing to count
        // from and gives the default. An absolute one does not depend on the base:
        // "\Software\ZOR\A\B" still reads "deep".
        EXPECT_EQ(Missing.ReadString(C.Section, "V", "-"), C.Section[0] == '\\' ? C.Expected : "-") << C.Section;
      }
    if (InBlock) Ini.EndRead();
  }
  EXPECT_FALSE(Missing.KeyExists("\\Software\\Nowhere"));
}

TEST_F(RegistryTest, IntegerTextThatIsNoIntegerGivesTheDefault) {
  TRegIniFile Ini("Software\\ZOR");
  // The texts cover no digits at all, nothing, digits followed by a letter, and a number beyond 32
  // bits. ReadBool is asked with both defaults, since a single one could not tell the default from
  // a fixed answer.
  for (const char* Text : {"wide", "", "12x", "99999999999"}) {
    Ini.WriteString("Test", "Width", Text);
    EXPECT_EQ(Ini.ReadInteger("Test", "Width", -7), -7) << Text;
    EXPECT_TRUE(Ini.ReadBool("Test", "Width", true)) << Text;
    EXPECT_FALSE(Ini.ReadBool("Test", "Width", false)) << Text;
    EXPECT_EQ(Ini.ReadString("Test", "Width", "?"), Text);  // nothing stored is lost
  }
  Ini.WriteString("Test", "Width", "-12");
  EXPECT_EQ(Ini.ReadInteger("Test", "Width", 0), -12);
}

TEST_F(RegistryTest, DamagedDatabaseIsMovedAsideAndNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "damages the database file, which Windows does not have";
#else
  const struct {
    const char* What;
    std::string Content;
  } Cases[] = {
      {"not a database", std::string("this is no database at all, just text\n") + std::string(4096, 'x')},
      {"malformed pages", ""},  // filled below from a real database
  };
  for (const auto& C : Cases) {
    std::string Content = C.Content;
    // The empty content marks the second case, for which a real database is built, closed, read
    // into memory, spoiled there and written back below.
    if (Content.empty()) {
      {
        auto R = Open("Software\\ZOR");
        // 300 values of 200 characters make at least 60000 bytes, so the file has many pages
        // behind the first one to spoil.
        for (int I = 0; I < 300; ++I) R->WriteString("Value" + std::to_string(I), std::string(200, 'v'));
      }
      TRegistry::CloseStore();  // all of it in the file itself
      std::ifstream In(DbFile, std::ios::binary);
      Content.assign(std::istreambuf_iterator<char>(In), {});
      // Starting at 4096 + 8 = 4104 leaves the first page whole, so the file still begins like a
      // proper SQLite database. Every later page then has 16 bytes overwritten, at 4104, 8200 and
      // so on, which shows only when these pages are read.
      for (size_t I = 4096 + 8; I < Content.size(); I += 4096) Content.replace(I, 16, 16, '\xEE');
      fs::remove(DbFile);
    }
    std::ofstream(DbFile, std::ios::binary) << Content;
    std::string Message;
    try {
      TRegIniFile Ini("Software\\ZOR");
      // The read belongs to the check: the first kind of damage can show on opening, the second
      // may show only once a page with data is needed. Either way the message ends up in the same
      // variable.
      Ini.ReadString("", "Value1", "");
    } catch (const ERegistryException& E) {
      Message = E.Message();
    }
    std::vector<fs::path> Aside;
    // Only the database itself is counted; a write-ahead log moved along with it is left out, so
    // exactly one file is expected.
    for (const auto& E : fs::directory_iterator(Dir))
      if (E.path().filename().string().rfind("registry.db.damaged-", 0) == 0 &&
          E.path().string().find("-wal") == std::string::npos)
        Aside.push_back(E.path());
    ASSERT_EQ(Aside.size(), 1u) << C.What << ": " << Message;
    EXPECT_NE(Message.find(DbFile + " is damaged"), std::string::npos) << Message;
    EXPECT_NE(Message.find(Aside[0].string()), std::string::npos) << Message;
    std::ifstream In(Aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Content) << "kept as it was";
    // The next open makes a fresh database.
    EXPECT_FALSE(TRegistry().KeyExists("\\Software\\ZOR")) << C.What;
    // The moved file has to go before the next case, which again expects to find exactly one.
    fs::remove(Aside[0]);
  }
#endif
}

TEST_F(RegistryTest, ForeignDatabaseAndSymbolicLinkAreRefusedAndLeftAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "a foreign database file, which Windows does not have";
#else
  {
    sqlite3* Db = nullptr;
    sqlite3_open(DbFile.c_str(), &Db);
    sqlite3_exec(Db, "CREATE TABLE notes(t TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
  }
  EXPECT_EQ(ErrorOf([] { TRegistry().OpenKey("Software", true); }),
            "The file " + DbFile + " is not a registry database; it is left as it is");
  // "notes" is still the only entry in the schema, so the refused open did not add tables of its
  // own to the foreign file.
  EXPECT_EQ(Raw("SELECT name FROM sqlite_master"), std::vector<std::string>{"notes"});

  const std::string Target = (Dir / "target.db").string();
  fs::rename(DbFile, Target);
  fs::create_symlink(Target, DbFile);
  EXPECT_EQ(ErrorOf([] { TRegistry().OpenKey("Software", true); }),
            "The registry database " + DbFile + " is a symbolic link; it is not used");
  fs::remove(DbFile);
  // A link to a file that does not exist is a case of its own: opening it for writing in the usual
  // way would create the target. The check below makes sure that no such file appeared.
  fs::create_symlink(Dir / "dangling.db", DbFile);
  EXPECT_THROW(TRegistry().OpenKey("Software", true), ERegistryException);
  EXPECT_FALSE(fs::exists(Dir / "dangling.db"));
#endif
}

TEST_F(RegistryTest, DefaultDatabaseIsPrivateToItsOwner) {
#ifdef _WIN32
  GTEST_SKIP() << "file modes of the database file, which Windows does not have";
#else
  // With the variable unset the store falls back to its default place below XDG_CONFIG_HOME, which
  // is pointed into the scratch folder so that the user's real settings stay untouched.
  TestEnv::UnsetEnv("ZOR_REGISTRY");
  const char* OldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string Saved = OldXdg ? OldXdg : "";
  TestEnv::SetEnv("XDG_CONFIG_HOME", (Dir / "config").string());
  // Under this mask, files and folders made with the usual modes would come out as 0644 and 0755.
  // The 0600 and 0700 expected below therefore come from the store and not from the mask.
  const mode_t OldMask = umask(022);
  Open("Software")->WriteString("X", "y");
  umask(OldMask);
  // A variable that was not set is removed again rather than set to "". This is done before the
  // first ASSERT, which could leave the test early and pass the changed environment on to the next
  // one.
  if (OldXdg) TestEnv::SetEnv("XDG_CONFIG_HOME", Saved);
  else TestEnv::UnsetEnv("XDG_CONFIG_HOME");
  struct stat St {};
  ASSERT_EQ(stat((Dir / "config/zor/registry.db").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((Dir / "config/zor").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0700u);
#endif
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "forks writer processes";
#else
  Open("Software\\ZOR")->WriteInteger("Counter", 0);
  // Four children with 40 rounds give a counter of 160 and 161 value names, the counter itself
  // included.
  constexpr int Children = 4, Rounds = 40;
  std::vector<pid_t> Pids;
  for (int C = 0; C < Children; ++C)
    Pids.push_back(Spawn([C] {
      TRegistry R;
      if (!R.OpenKey("Software\\ZOR", false)) return 2;
      for (int I = 0; I < Rounds; ++I) {
        R.WriteString("P" + std::to_string(C) + "." + std::to_string(I), "v");  // its own transaction
        // Without the block two processes could both read, say, 12 and both write 13, and one step
        // would be lost. The block keeps other writers out from the read to the commit.
        R.BeginUpdate();  // read, modify, write as one step
        R.WriteInteger("Counter", R.ReadInteger("Counter") + 1);
        R.EndUpdate();
      }
      return 0;
    }));
  // A child ends with 2 if it could not open the key and with 1 if a call raised, for instance
  // while waiting for the lock.
  for (const pid_t P : Pids) EXPECT_EQ(ExitCode(P), 0);
  auto R = Open("\\Software\\ZOR");
  EXPECT_EQ(R->ReadInteger("Counter"), Children * Rounds);
  TStringList Names;
  R->GetValueNames(&Names);
  EXPECT_EQ(Names.Count(), Children * Rounds + 1);
#endif
}

TEST_F(RegistryTest, UpdateBlockCommitsAllAtOnceEvenWhenAnExceptionLeavesIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows registry API has no transaction to hold a block back";
#else
  const auto Visible = [this] { return Raw("SELECT name FROM vals ORDER BY id"); };
  auto R = Open("Software\\ZOR");
  R->WriteString("Before", "x");
  struct TGuard {  // ends the block while the exception unwinds
    TRegistry& Reg;
    ~TGuard() { Reg.EndUpdate(); }
  };
  try {
    // The block is begun before the guard exists, so the guard's destructor ends only a block that
    // was really opened. It runs during unwinding, before the handler below, and its EndUpdate
    // commits A and B in spite of the exception.
    R->BeginUpdate();
    TGuard G{*R};
    R->WriteString("A", "1");
    R->BeginUpdate();  // nested: only the outermost end commits
    R->WriteString("B", "2");
    R->EndUpdate();
    EXPECT_EQ(R->ReadString("B"), "2");  // the block sees its own writes
    // Raw reads through its own connection, so neither "A" nor "B" may show here, although the
    // inner block has ended already.
    EXPECT_EQ(Visible(), std::vector<std::string>{"Before"});
    throw std::runtime_error("failed midway");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Before", "A", "B"}));
#endif
}

TEST_F(RegistryTest, ProcessKilledInsideUpdateBlockLeavesThePreviousState) {
#ifdef _WIN32
  GTEST_SKIP() << "kills a forked writer with a POSIX signal";
#else
  {
    auto R = Open("Software\\ZOR");
    R->WriteString("Name", "old");
    R->WriteInteger("Count", 1);
  }
  // The pipe tells the parent when to strike: the child sends its byte only after all changes of
  // the block have been made, so the kill is sure to hit an open, filled block.
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Pid = Spawn([&] {
    TRegistry R;
    R.OpenKey("Software\\ZOR", false);
    R.BeginUpdate();
    R.WriteString("Name", "new");
    R.DeleteValue("Count");
    R.WriteString("Extra", "x");
    R.CreateKey("Sub");
    (void)!write(Pipe[1], "k", 1);
    pause();
    return 0;
  });
  close(Pipe[1]);  // a child that fails early then ends the read
  char C = 0;
  const auto Got = read(Pipe[0], &C, 1);
  close(Pipe[0]);
  // SIGKILL cannot be caught, so no destructor and no rollback runs in the child; whatever
  // restores the old state has to work from the files alone. Killing and waiting come before the
  // ASSERT so that no paused child is left behind.
  kill(Pid, SIGKILL);
  EXPECT_EQ(ExitCode(Pid), -1);
  ASSERT_EQ(Got, 1);

  auto R = Open("\\Software\\ZOR");
  EXPECT_EQ(R->ReadString("Name"), "old");
  EXPECT_EQ(R->ReadInteger("Count"), 1);
  EXPECT_FALSE(R->ValueExists("Extra"));
  EXPECT_FALSE(R->HasSubKeys());
  R->WriteString("Name", "after");  // the killed writer's lock is gone
  EXPECT_EQ(R->ReadString("Name"), "after");
#endif
}

TEST_F(RegistryTest, CancelledUpdateBlockLeavesTheStoreAsItWas) {
  Open("Software\\ZOR")->WriteString("Kept", "old");
  const struct {
    const char* What;
    // The first argument is the object whose state is checked later, the second another object on
    // the same key, used to nest one object's block inside the other's.
    std::function<void(TRegistry&, TRegistry&)> Block;  // ends every block it begins
  } Cases[] = {
      {"outermost cancelled",
       [](TRegistry& R, TRegistry&) {
         R.BeginUpdate();
         R.WriteString("Kept", "new");
         R.CreateKey("Sub");
         R.CancelUpdate();
       }},
      {"inner cancelled, outer ended",
       [](TRegistry& R, TRegistry&) {
         // Cancelling the inner block condemns the outer one as well: "Kept", "Extra" and even
         // "After", written after the cancel, are all gone, and the outer EndUpdate commits
         // nothing.
         R.BeginUpdate();
         R.WriteString("Kept", "new");
         R.BeginUpdate();
         R.WriteString("Extra", "x");
         R.CancelUpdate();
         R.WriteString("After", "y");
         R.EndUpdate();
       }},
      {"another object's block inside, cancelled",
       [](TRegistry& R, TRegistry& Other) {
         // Blocks of different objects nest like those of a single one: when Other cancels, the
         // deletion made through R is undone too.
         R.BeginUpdate();
         R.DeleteValue("Kept");
         Other.BeginUpdate();
         Other.WriteString("Extra", "x");
         Other.CancelUpdate();
         R.EndUpdate();
       }},
  };
  for (const auto& C : Cases) {
    {
      auto R = Open("\\Software\\ZOR");
      auto Other = Open("\\Software\\ZOR");
      C.Block(*R, *Other);
      R->CancelUpdate();  // no block open: nothing happens
    }
    auto R = Open("\\Software\\ZOR");
    TStringList Names;
    R->GetValueNames(&Names);
#ifdef _WIN32  // no transactions: the block only ends, its writes stay
    // The block's writes are still there, so they are taken back by hand; each case has to start
    // with nothing but "Kept" set to "old".
    EXPECT_GE(Names.Count(), 1) << C.What;
    R->DeleteValue("Extra");
    R->DeleteValue("After");
    R->DeleteKey("Sub");
    R->WriteString("Kept", "old");
#else
    EXPECT_EQ(Names.CommaText(), "Kept") << C.What;
    EXPECT_EQ(R->ReadString("Kept"), "old") << C.What;
    EXPECT_FALSE(R->HasSubKeys()) << C.What;
#endif
    // This shows that no cancelled state lingers: the value is written outside a block and read
    // through another object. It is removed afterwards because the next case expects "Kept" to be
    // the only name.
    R->WriteString("Later", "z");  // the next write is its own again
    EXPECT_EQ(Open("\\Software\\ZOR")->ReadString("Later"), "z") << C.What;
    R->DeleteValue("Later");
  }
}

TEST_F(RegistryTest, ReadBlockSeesOneSnapshotAndWritesNothing) {
  auto R = Open("Software\\ZOR");
  R->WriteString("Name", "first");
  R->BeginRead();
  R->BeginRead();  // nested
  EXPECT_EQ(R->ReadString("NAME"), "first");
#ifndef _WIN32
  // Another process commits meanwhile.
  EXPECT_EQ(WriteInAnotherProcess("Name", "second"), 0);
  // The other process could commit because a reader does not hold it up, yet this object keeps
  // seeing the state from the start of its block.
  EXPECT_EQ(R->ReadString("Name"), "first");
#endif
  // The block belongs to the process: no object of it writes meanwhile.
  EXPECT_THROW(R->WriteString("Name", "mine"), ERegistryException);
  EXPECT_THROW(Open("\\Software\\ZOR")->DeleteValue("Name"), ERegistryException);
  EXPECT_THROW(R->BeginUpdate(), ERegistryException);
  // Two BeginRead calls need two EndRead calls. The first ends only the nested block, so the old
  // snapshot holds until the second, after which "second" becomes visible.
  R->EndRead();
#ifndef _WIN32
  EXPECT_EQ(R->ReadString("Name"), "first");  // still inside the outer block
#endif
  R->EndRead();
#ifndef _WIN32
  EXPECT_EQ(R->ReadString("Name"), "second");
#endif
  // Inside an update block a read block reads what the block wrote and may write.
  R->BeginUpdate();
  // Read blocks behave differently inside an update block: they take part in its transaction, so
  // the uncommitted "third" is visible and a further write is accepted, which a read block on its
  // own refuses.
  R->WriteString("Name", "third");
  R->BeginRead();
  EXPECT_EQ(R->ReadString("Name"), "third");
  R->WriteString("Other", "x");
  R->EndRead();
  R->EndUpdate();
  EXPECT_EQ(Open("\\Software\\ZOR")->ReadString("Other"), "x");
  R->EndRead();  // no block open: nothing happens
}

#ifndef _WIN32
// A process that holds the store's write lock, with an uncommitted write, until the object goes.
class THeldWriter {
public:
  THeldWriter() {
    int Pipe[2];
    if (pipe(Pipe) != 0) return;
    FPid = Spawn([&] {
      TRegistry R;
      R.OpenKey("Software\\ZOR", true);
      R.BeginUpdate();
      R.WriteString("Name", "uncommitted");
      (void)!write(Pipe[1], "k", 1);
      pause();
      return 0;
    });
    close(Pipe[1]);
    char C = 0;
    // The byte arrives only once the child holds the lock and has written its value. If the child
    // ends early, read gives 0 and Ready() stays false, which the test checks before going on.
    FReady = read(Pipe[0], &C, 1) == 1;
    close(Pipe[0]);
  }
  ~THeldWriter() {
    // The child sits in pause() and would never end by itself. Killing it drops its uncommitted
    // write and its lock, and waiting for it leaves no zombie process.
    kill(FPid, SIGKILL);
    ExitCode(FPid);
  }
  bool Ready() const { return FReady; }

private:
  pid_t FPid = -1;
  bool FReady = false;
};

// Sets the lock timeout for the object's lifetime.
struct TLockTimeout {
  // The member is initialised before the constructor's body runs, so Old holds the earlier timeout
  // and not the one just being set.
  int Old = TRegistry::LockTimeout();
  explicit TLockTimeout(int Ms) { TRegistry::SetLockTimeout(Ms); }
  ~TLockTimeout() { TRegistry::SetLockTimeout(Old); }
};
#endif

TEST_F(RegistryTest, ReadersNeverWaitAndWritersWaitBoundedForAnotherProcess) {
#ifdef _WIN32
  GTEST_SKIP() << "holds the database's write lock in a forked process";
#else
  Open("Software\\ZOR")->WriteString("Name", "committed");
  THeldWriter Writer;
  ASSERT_TRUE(Writer.Ready());
  // The timeout is declared after the writer, so it is set back before the writer is killed. With
  // 300 ms each of the three blocked writes below gives up quickly.
  TLockTimeout Timeout(300);
  {
    TRegIniFile Ini("Software");  // a fresh connection, as a program starting now makes
    Ini.BeginRead();
    EXPECT_EQ(Ini.ReadString("ZOR", "Name", ""), "committed");
    Ini.EndRead();
    EXPECT_EQ(Ini.ReadString("ZOR", "Name", ""), "committed");
  }
  // Open asks for the key to be made if missing, yet it works under the other process's lock
  // because the key exists and nothing has to be written.
  auto R = Open("Software\\ZOR");
  const struct {
    const char* What;
    std::function<void()> Write;
  } Writes[] = {
      {"write", [&] { R->WriteString("Name", "mine"); }},
      {"update block", [&] { R->BeginUpdate(); }},
      {"new key", [&] { R->CreateKey("Sub"); }},
  };
  for (const auto& W : Writes) {
    const std::string Message = ErrorOf(W.Write);
    EXPECT_NE(Message.find(DbFile + " is locked by another process"), std::string::npos) << W.What << ": " << Message;
  }
  EXPECT_EQ(Raw("SELECT v.data FROM vals v WHERE v.name = 'Name'"), std::vector<std::string>{"committed"});
  // The three keys are the root, Software and ZOR; the refused "Sub" has left nothing behind.
  EXPECT_EQ(Raw("SELECT count(*) FROM keys"), std::vector<std::string>{"3"});
#endif
}

TEST_F(RegistryTest, HandleOfADeletedKeyNeverReachesAKeyMadeLater) {
  const struct {
    const char* What;
    bool OtherProcess;
  } Cases[] = {{"deleted by this process", false}, {"deleted by another process", true}};
  for (const auto& C : Cases) {
#ifdef _WIN32
    if (C.OtherProcess) continue;  // forks
#endif
    auto Stale = Open("\\Software\\Gone");
    Stale->WriteString("Old", "1");
    TRegIniFile Ini("Software\\Gone");
    // "Made" is created before "Gone" comes back, so if the number of the deleted key were given
    // out again, the stale object would land in one of the two. The answer 0 lets the same
    // function serve as the body of a child process.
    const auto Replace = [] {
      TRegistry R;
      R.DeleteKey("Software\\Gone");
      R.CreateKey("Software\\Made");  // whatever key comes next
      R.CreateKey("Software\\Gone");
      return 0;
    };
    if (!C.OtherProcess) Replace();
#ifndef _WIN32
    else EXPECT_EQ(ExitCode(Spawn(Replace)), 0);
#endif
    // Through a stale handle changes raise, while reads act as if the value did not exist. The key
    // named "Gone" that exists by now must not be taken for the old one.
    EXPECT_THROW(Stale->WriteString("New", "2"), ERegistryException) << C.What;
    EXPECT_THROW(Stale->CreateKey("Sub"), ERegistryException) << C.What;
    EXPECT_EQ(Stale->ReadString("Old"), "") << C.What;
    EXPECT_FALSE(Stale->ValueExists("Old")) << C.What;
    EXPECT_THROW(Ini.WriteString("Sec", "New", "2"), ERegistryException) << C.What;
    EXPECT_EQ(Ini.ReadString("", "Old", "dflt"), "dflt") << C.What;
    TRegistry Fresh;
    // Both new keys have to be empty: a value or subkey in either would mean that one of the
    // refused writes had reached it.
    for (const char* Key : {"\\Software\\Made", "\\Software\\Gone"}) {
      ASSERT_TRUE(Fresh.OpenKey(Key, false)) << C.What;
      EXPECT_FALSE(Fresh.HasSubKeys()) << C.What << " " << Key;
      TStringList Names;
      Fresh.GetValueNames(&Names);
      EXPECT_EQ(Names.Count(), 0) << C.What << " " << Key;
    }
    // Removes both keys together with their parent, so that the second case starts from the same
    // empty registry.
    Fresh.DeleteKey("\\Software");
  }
}

TEST_F(RegistryTest, NamesLongerThanTheWindowsRegistryTakesAreRefused) {
  auto R = Open("Software\\ZOR");
  // Both names have exactly the greatest length allowed, 255 for a key and 16383 for a value; each
  // is accepted as it is and refused with one more character.
  const std::string Key255(255, 'k'), Value16383(16383, 'v');
  EXPECT_TRUE(R->CreateKey(Key255));
  EXPECT_TRUE(R->KeyExists(Key255));
  EXPECT_FALSE(R->OpenKey(Key255 + "k", true));
  // The first part is fine and only the second is too long. The whole path has to be checked
  // before any of it is created, or "Deep" would remain.
  EXPECT_FALSE(R->OpenKey("Deep\\" + Key255 + "k", true));
  EXPECT_THROW(R->CreateKey(Key255 + "k"), ERegistryException);
  EXPECT_FALSE(R->KeyExists("Deep"));  // nothing made on the way
  R->WriteString(Value16383, "x");
  EXPECT_EQ(R->ReadString(Value16383), "x");
  EXPECT_THROW(R->WriteString(Value16383 + "v", "x"), ERegistryException);
  EXPECT_THROW(R->WriteInteger(Value16383 + "v", 1), ERegistryException);
  EXPECT_FALSE(R->ValueExists(Value16383 + "v"));
  TRegIniFile Ini("Software\\ZOR");
  EXPECT_THROW(Ini.WriteString(Key255 + "k", "X", "y"), ERegistryException);
  // Reading treats an overlong section as a missing one and gives the default; only writing to it
  // raises.
  EXPECT_EQ(Ini.ReadString(Key255 + "k", "X", "d"), "d");
}

TEST_F(RegistryTest, OnlyAWriteCreatesTheDatabaseAndOnlyTheDefaultFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "the database file, which Windows does not have";
#else
  // Deleting counts among the reads here: where no database exists there is nothing to delete, so
  // these calls must not create one either.
  const auto Reads = [] {
    TRegistry R;
    R.OpenKey("Software\\ZOR", false);
    R.OpenKeyReadOnly("Software");
    R.KeyExists("Software");
    R.DeleteKey("Software");
    R.DeleteValue("X");
    TRegIniFile Ini("Software\\ZOR");
    Ini.BeginRead();
    Ini.ReadString("Test", "X", "");
    Ini.EndRead();
    Ini.ReadInteger("Test", "X", 0);
    TStringList L;
    Ini.ReadSections(&L);
    Ini.ReadSectionValues("Test", &L);
    Ini.EraseSection("Test");
    Ini.DeleteKey("Test", "X");
  };
  const auto Entries = [](const fs::path& D) {
    std::vector<std::string> Names;
    for (const auto& E : fs::recursive_directory_iterator(D)) Names.push_back(fs::relative(E.path(), D).string());
    std::sort(Names.begin(), Names.end());
    return Names;
  };
  Reads();
  EXPECT_EQ(Entries(Dir), std::vector<std::string>{});
  {
    // A folder named by ZOR_REGISTRY is never made.
    const std::string Missing = (Dir / "no" / "such" / "r.db").string();
    // The variable is set for this block only, and its path has two folders that do not exist. The
    // failed write must make neither the file nor these folders.
    TestEnv::TScopedEnv Env("ZOR_REGISTRY", Missing);
    Reads();
    const std::string Message = ErrorOf([] { TRegIniFile("Software\\ZOR").WriteString("Test", "X", "y"); });
    EXPECT_NE(Message.find("Cannot create the registry database " + Missing), std::string::npos) << Message;
    EXPECT_EQ(Entries(Dir), std::vector<std::string>{});
  }
  // The default folder is made, private, by the first write only.
  TestEnv::UnsetEnv("ZOR_REGISTRY");
  TestEnv::TScopedEnv Config("XDG_CONFIG_HOME", (Dir / "config").string());
  Reads();
  EXPECT_EQ(Entries(Dir), std::vector<std::string>{});
  TRegIniFile("Software\\ZOR").WriteString("Test", "X", "y");
  // Closing comes before the listing because SQLite removes its "-wal" and "-shm" files when the
  // last connection closes; otherwise they could appear beside registry.db.
  TRegistry::CloseStore();
  EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"config", "config/zor", "config/zor/registry.db"}));
  EXPECT_EQ(TRegIniFile("Software\\ZOR").ReadString("Test", "X", ""), "y");
#endif
}

#ifndef _WIN32
// Runs Body in a child process, after Prepare there; answers what Body answers.
template <class P, class F>
std::string AnswerOfChild(P Prepare, F Body) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return "(no pipe)";
  const pid_t Pid = Spawn([&] {
    // Exit codes tell the failures apart: 3 when Prepare did not succeed, 4 when the answer could
    // not be written in full, 1 when something other than the library's Exception was raised.
    if (!Prepare()) return 3;
    std::string Answer;
    try {
      Answer = Body();
    } catch (const Exception& E) {
      Answer = "(raised: " + E.Message() + ")";
    }
    return write(Pipe[1], Answer.data(), Answer.size()) == static_cast<ssize_t>(Answer.size()) ? 0 : 4;
  });
  // The parent has to close its own writing end, or the read loop below would never see the end of
  // the data and would wait for ever.
  close(Pipe[1]);
  std::string Answer;
  char Buf[4096];
  // The answer is read to its end before the child is waited for. The other way round, a child
  // whose answer is larger than the pipe's buffer would block in write while the parent blocks in
  // waitpid.
  for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) Answer.append(Buf, static_cast<size_t>(N));
  close(Pipe[0]);
  const int Code = ExitCode(Pid);
  return Code == 0 ? Answer : "(child failed: " + std::to_string(Code) + ")";
}

// Runs Body in a child process that may not write Dir: as another user when run as root, else
// with Dir made read-only. Answers what Body answers.
template <class F>
std::string WithoutWriteAccess(const fs::path& Dir, F Body) {
  // Permission bits do not stop root, so for root a read-only folder would prove nothing. The
  // child changes to another user instead, and the folder's mode is left alone.
  const bool Root = geteuid() == 0;
  if (!Root) fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string Answer = AnswerOfChild(
      [&] {
        // The user id has to be given up last: without root's rights the process may no longer
        // change its groups.
        return !Root || (setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
                         setresuid(65534, 65534, 65534) == 0);
      },
      Body);
  // Write access is given back once the child has ended, since otherwise TearDown could not delete
  // the folder's contents.
  if (!Root) fs::permissions(Dir, fs::perms::owner_all);
  return Answer;
}
#endif

TEST_F(RegistryTest, DatabaseInAFolderTheUserCannotWriteIsReadButNotWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "folder permissions of the database file, which Windows does not have";
#else
  Open("Software\\ZOR")->WriteString("Name", "kept");
  TRegistry::CloseStore();  // as when the owner's program has ended
  // The child may run as a different user, who could not even read a file with the private default
  // mode. Reading is opened to all so that only the missing write access is tested.
  fs::permissions(DbFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const std::string Answer = WithoutWriteAccess(Dir, [] {
    TRegIniFile Ini("Software");
    Ini.BeginRead();
    std::string A = Ini.ReadString("ZOR", "Name", "(missing)");
    Ini.EndRead();
    A += "|" + Ini.ReadString("ZOR", "Name", "(missing)");
    A += "|" + ErrorOf([&] { Ini.WriteString("ZOR", "Name", "mine"); });
    A += "|" + ErrorOf([&] { Ini.EraseSection("ZOR"); });
    return A;
  });
  const std::string Refused = "Cannot write the registry database " + DbFile + ": its folder " + Dir.string() +
                              " is not writable for this user";
  // The four parts are the read inside a block, the read outside, the refused write and the
  // refused erase. Writing a value puts its own message before the store's reason, while
  // EraseSection passes the reason on alone.
  EXPECT_EQ(Answer, "kept|kept|Failed to set data for 'Name': " + Refused + "|" + Refused);
  EXPECT_EQ(Open("Software\\ZOR")->ReadString("Name"), "kept");
#endif
}

TEST_F(RegistryTest, TheStoresOwnReasonReachesTheMessage) {
#ifdef _WIN32
  GTEST_SKIP() << "a value larger than the database takes";
#else
  constexpr int Size = 1000 * 1000 * 1000 + 1;  // one byte over what SQLite stores in a value
  // The mapping supplies a gigabyte of zero bytes to read from without reserving memory for it.
  // The size still fits an int, which is what WriteBinaryData is given here.
  void* Big = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(Big, MAP_FAILED);
  auto R = Open("Software\\ZOR");
  const std::string Message = ErrorOf([&] { R->WriteBinaryData("Big", Big, Size); });
  munmap(Big, Size);
  EXPECT_EQ(Message, "Failed to set data for 'Big': Registry database " + DbFile + ": string or blob too big");
  EXPECT_FALSE(R->ValueExists("Big"));
#endif
}

TEST_F(RegistryTest, DatabaseThatOthersPlantedOrMayWriteInASharedFolderIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "file owners and modes of the database file, which Windows does not have";
#else
  if (geteuid() != 0) GTEST_SKIP() << "acts as a second user, which needs root";
  const fs::path Shared = Dir / "shared";
  fs::create_directory(Shared);
  // Like a common temporary folder: everybody may create files in it, but the sticky bit lets
  // users delete or rename only their own.
  fs::permissions(Shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string File = (Shared / "registry.db").string();
  TestEnv::TScopedEnv Env("ZOR_REGISTRY", File);
  // When the file is to be this user's own, the child does nothing and answers "skipped", and the
  // loop below sets the mode itself. Otherwise the child makes either a real database or an empty
  // log file beside it, which then belongs to the other user.
  const auto Plant = [&](bool AsOther, const char* Suffix, fs::perms Mode) {
    return WithoutWriteAccess(Dir, [&] {  // the child runs as the other user
      if (!AsOther) return std::string("skipped");
      if (*Suffix) TestEnv::WriteFile(File + Suffix, "");
      else TRegIniFile("Software\\ZOR").WriteString("Test", "Edit1", "the other user's");
      fs::permissions(File + Suffix, Mode);
      return std::string("planted");
    });
  };
  const auto All = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                   fs::perms::others_read | fs::perms::others_write;
  const struct {
    const char* What;
    bool ByOther;        // the other user makes the file; else this user
    const char* Suffix;  // the file made: the database or its log
    fs::perms Mode;
    const char* Reason;
  } Cases[] = {
      {"another user's database", true, "", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
       "belongs to nobody (uid 65534), not to the current user"},
      {"another user's database that anyone may write", true, "", All, "belongs to nobody"},
      {"own database that anyone may write", false, "", All, "may be written by other users"},
      {"another user's log beside the own database", true, "-wal", All, "belongs to nobody"},
  };
  for (const auto& C : Cases) {
    // This user's database is made first where the case needs one: as the file under test, or as
    // the sound database next to a foreign log. In the other cases the path must stay free for the
    // other user.
    if (!C.ByOther || *C.Suffix) TRegIniFile("Software\\ZOR").WriteString("Test", "Edit1", "mine");
    TRegistry::CloseStore();
    EXPECT_EQ(Plant(C.ByOther, C.Suffix, C.Mode), C.ByOther ? "planted" : "skipped") << C.What;
    if (!C.ByOther) fs::permissions(File + C.Suffix, C.Mode);
    const std::string Before = TestEnv::ReadFile(File);
    // The message has to name the file at fault, which need not be the database: in the last case
    // the text after "is not used: " is the path with "-wal" added.
    const std::string Refused = "The registry database " + File + " is not used: " + File + C.Suffix + " ";
    for (const std::string& Message : {ErrorOf([] { TRegIniFile("Software\\ZOR").ReadString("Test", "Edit1", ""); }),
                                       ErrorOf([] { TRegistry().OpenKey("Software\\ZOR", false); }),
                                       ErrorOf([] { TRegIniFile("Software\\ZOR").WriteString("Test", "Edit1", "mine"); })})
      EXPECT_TRUE(Message.rfind(Refused, 0) == 0 && Message.find(C.Reason) != std::string::npos) << C.What << ": " << Message;
    EXPECT_EQ(TestEnv::ReadFile(File), Before) << C.What;
    TRegistry::CloseStore();
    // All three files are removed so that the next case finds neither a database nor a log of the
    // previous owner.
    for (const char* Suffix : {"", "-wal", "-shm"}) fs::remove(File + Suffix);
  }
  // This user's own private database there is used.
  TRegIniFile("Software\\ZOR").WriteString("Test", "Edit1", "mine");
  EXPECT_EQ(TRegIniFile("Software\\ZOR").ReadString("Test", "Edit1", ""), "mine");
#endif
}

TEST_F(RegistryTest, EachBlockSeesWhatWasCommittedBeforeIt) {
  auto R = Open("Software\\ZOR");
  R->WriteString("X", "first");
  // Reads the value inside a block of the chosen kind. Both kinds are used below, since each has
  // to pick up the latest committed state when it begins and not a value remembered from before.
  const auto InBlock = [&](bool Update) {
    Update ? R->BeginUpdate() : R->BeginRead();
    const std::string V = R->ReadString("X");
    Update ? R->EndUpdate() : R->EndRead();
    return V;
  };
  EXPECT_EQ(InBlock(false), "first");
  R->WriteString("X", "outside a block");
  EXPECT_EQ(InBlock(false), "outside a block");
#ifndef _WIN32  // there a cancelled block keeps its writes
  R->BeginUpdate();
  R->WriteString("X", "cancelled");
  R->CancelUpdate();
  // The object itself wrote "cancelled" a moment ago, so this fails if a value remembered from the
  // undone block were still used.
  EXPECT_EQ(InBlock(true), "outside a block");
#endif
  R->BeginUpdate();
  R->WriteString("X", "committed");
  R->EndUpdate();
  EXPECT_EQ(InBlock(false), "committed");
#ifndef _WIN32
  EXPECT_EQ(WriteInAnotherProcess("X", "another process"), 0);
  // The value was changed behind this process's back, and an update block has to notice it as a
  // read block does.
  EXPECT_EQ(InBlock(true), "another process");
  R->BeginUpdate();
  R->WriteString("X", "committed");  // the value this process saw last, but no more the stored one
  R->EndUpdate();
  EXPECT_EQ(Open("\\Software\\ZOR")->ReadString("X"), "committed");
#endif
}

TEST_F(RegistryTest, WritingWhatIsStoredAlreadyChangesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "watches the database file for changes";
#else
  auto R = Open("Software\\ZOR");
  // With Binary set, "Text" is written twice, first as a string and then with the same bytes as
  // binary data, so only its type differs in the end.
  const auto WriteAll = [&](const std::string& Text, bool Binary, bool Block) {
    if (Block) R->BeginUpdate();
    R->WriteString("Text", Text);
    R->WriteInteger("Number", 7);
    if (Binary) R->WriteBinaryData("Text", Text.data(), static_cast<int>(Text.size()));
    if (Block) R->EndUpdate();
  };
  WriteAll("same", false, true);
  // A second connection is needed because SQLite's data_version does not change for commits made
  // on the connection that asks. It stays open throughout, since versions can be compared only
  // within one connection.
  sqlite3* Watch = nullptr;
  ASSERT_EQ(sqlite3_open_v2(DbFile.c_str(), &Watch, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto Version = [&] {  // changes with every commit of another connection that changed something
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Watch, "PRAGMA data_version", -1, &S, nullptr);
    sqlite3_step(S);
    const int64_t V = sqlite3_column_int64(S, 0);
    sqlite3_finalize(S);
    return V;
  };
  const int64_t Before = Version();
  WriteAll("same", false, true);
  // Outside a block every write stands alone, so each has to notice by itself that the stored
  // value is the same already.
  WriteAll("same", false, false);
  EXPECT_EQ(Version(), Before);
  const struct {
    const char* What;
    std::string Text;
    bool Binary;
  } Changes[] = {{"other text", "changed", false}, {"same bytes, other type", "changed", true}};
  for (const auto& C : Changes) {
    const int64_t V = Version();
    WriteAll(C.Text, C.Binary, true);
    EXPECT_NE(Version(), V) << C.What;
  }
  // Type 3 is binary data, and the bytes spell "changed": the later write of the same name
  // replaced the type as well as the data.
  EXPECT_EQ(RawValue("Software\\ZOR", "Text"), "3|6368616E676564");
  sqlite3_close(Watch);
#endif
}

TEST_F(RegistryTest, AFailureThatUndidTheUpdateBlockKeepsItsLaterWritesOut) {
#ifdef _WIN32
  GTEST_SKIP() << "limits the file size of a forked writer";
#else
  Open("Software\\ZOR")->WriteString("Old", "old");
  // The store is closed before the fork, so the child opens a database connection of its own
  // instead of inheriting the parent's.
  TRegistry::CloseStore();
  const std::string Answer = AnswerOfChild(
      [] {  // the disk fills up after about a megabyte
        // The limit is 1 << 20 = 1048576 bytes a file. With SIGXFSZ ignored, a write beyond it
        // fails with an error the store can report, where the signal would otherwise kill the
        // child.
        const rlimit Limit{1 << 20, 1 << 20};
        return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &Limit) == 0;
      },
      [] {
        TRegistry R;
        R.OpenKey("Software\\ZOR", false);
        R.BeginUpdate();
        std::string Failed;
        // Each value is as large as the whole limit, so one of the four attempts has to fail; the
        // loop stops at the first and keeps its message.
        for (int I = 0; I < 4 && Failed.empty(); ++I)
          if (const std::string E = ErrorOf([&] { R.WriteString("Big" + std::to_string(I), std::string(1 << 20, 'x')); });
              E != "(no exception)")
            Failed = E;
        const std::string Later = ErrorOf([&] { R.WriteString("Small", "x"); });
        // The three parts are the failed large write, the small write after it and the end of the
        // block. The small one would fit, but it must be refused because the earlier changes of
        // its block are gone, and EndUpdate has to report the same.
        return Failed + "|" + Later + "|" + ErrorOf([&] { R.EndUpdate(); });
      });
  EXPECT_NE(Answer.find("Failed to set data for 'Big"), std::string::npos) << Answer;
  const std::string Gone = "The registry changes were not committed to " + DbFile + ": ";
  EXPECT_NE(Answer.find("|Failed to set data for 'Small': " + Gone), std::string::npos) << Answer;
  EXPECT_NE(Answer.find("|" + Gone), std::string::npos) << Answer;
  // Only the value from before the block is left: neither a large value that got through at first
  // nor "Small" was committed.
  EXPECT_EQ(Raw("SELECT name FROM vals"), std::vector<std::string>{"Old"});
#endif
}

}  // namespace
