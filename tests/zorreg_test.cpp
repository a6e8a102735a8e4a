// zorreg: the built tool run as a process on a scratch registry — query output, add and
// delete, .reg export and import, errors and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

using TestEnv::ReadFile;
using TestEnv::TRunResult;
using TestEnv::WriteFile;

// Runs the zorreg executable as a child process on a private registry and compares its output,
// errors and exit codes, mostly word for word. Trees are built and inspected through the tool's
// own commands, so a fault in add or query shows up in the export and import tests too. MakeTree
// and the expected texts TopValues and TreeWithS describe the same tree and have to be changed
// together. Where Windows and the other store differ, in text encoding or in undoing a failed
// import, the expectations are chosen by _WIN32.
const char* const NotFound = "zorreg: The system was unable to find the specified registry key or value.\n";

// A count of zero or less gives an empty text.
std::string Repeat(const std::string& S, int N) {
  std::string R;
  while (N-- > 0) R += S;
  return R;
}

class ZorregTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep apart both the tests of one program and programs
    // running side by side.
    Dir = fs::path(Tmp ? Tmp : "/tmp") / ("zorreg-" + std::to_string(TestEnv::ProcessId()) + "-" + Info->name());
    // An earlier process may have had the same id and left its files here.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Registry = std::make_unique<TestEnv::TPrivateRegistry>(Dir);
  }
  void TearDown() override {
    // The private registry goes first, while the folder it was set up on still exists.
    Registry.reset();
    fs::remove_all(Dir);
  }

  // Runs the tool with Args, Input on its standard input.
  TRunResult Run(const std::vector<std::string>& Args, const std::string& Input = "") const {
    // Input holds the answers to the tool's yes/no questions, ahead of time and each with its line
    // break.
    return TestEnv::RunProgram(ZORREG_PATH, Args, Dir, {Input, {}, {}});
  }

  // Runs the tool and expects success.
  std::string Ok(const std::vector<std::string>& Args) const {
    // Passes no input, so callers add /f or /y wherever the tool would stop to ask.
    const TRunResult R = Run(Args);
    // An ASSERT would not compile here, since it returns without a value. A failure is recorded
    // and the caller goes on with whatever was printed. Args must not be empty, because the
    // message uses Args[0].
    EXPECT_EQ(R.Code, 0) << Args[0] << ": " << R.Err;
    return R.Out;
  }

  // A small tree: every type, the default value, a subkey with a value, an empty subkey.
  // NOTE: values are written in the order of their names: Wine's registry lists a key's
  // values by name, Windows and our database in the order they were written.
  void MakeTree() const {
    const std::string K = "HKCU\\Software\\ZOR";
    Ok({"add", K, "/ve", "/d", "dflt", "/f"});
    // The mixed case is deliberate: query prints these bytes as 0A1BFF, while export writes
    // 0a,1b,ff.
    Ok({"add", K, "/v", "Blob", "/t", "reg_binary", "/d", "0a1bFF", "/f"});
    // Given in decimal, shown by query as 0x2a and exported as dword:0000002a.
    Ok({"add", K, "/v", "Count", "/t", "REG_DWORD", "/d", "42", "/f"});
    // Without /t the type is REG_SZ. The quotes and the backslash are printed plainly by query but
    // must be escaped in a .reg file.
    Ok({"add", K, "/v", "Name", "/d", "two \"words\" \\ here", "/f"});
    Ok({"add", K + "\\Test", "/v", "X", "/d", "y"});
    // No value is named, so this makes only the key. It also uses the long name of the root, which
    // must lead to the same tree as HKCU.
    Ok({"add", "HKEY_CURRENT_USER\\Software\\ZOR\\Empty"});
  }

  fs::path Dir;
  std::unique_ptr<TestEnv::TPrivateRegistry> Registry;
};

// The bytes of a .reg file as the registry editor writes it: UTF-16LE with its mark, here of
// Latin-1 text.
std::string Utf16(const std::string& Latin1) {
  std::string B = "\xFF\xFE";
  // Latin-1 codes equal the first 256 Unicode code points, so a zero high byte is all that is
  // needed: \xFC becomes FC 00, which is U+00FC.
  for (const char C : Latin1) {
    B += C;
    B += '\0';
  }
  return B;
}

// U+00FC as the store's text holds it.
#ifdef _WIN32
const std::string UUml = "\xFC";  // the ANSI code page
#else
// 0xFC splits into the bits 11 and 111100, which gives the bytes C0+03 and 80+3C.
const std::string UUml = "\xC3\xBC";  // UTF-8
#endif

// Output names the root in full even where the command line said HKCU.
const std::string Top = "HKEY_CURRENT_USER\\Software\\ZOR";
const std::string TopValues =
    "    (Default)    REG_SZ    dflt\n"
    "    Blob    REG_BINARY    0A1BFF\n"
    "    Count    REG_DWORD    0x2a\n"
    "    Name    REG_SZ    two \"words\" \\ here\n";
// With /s each key is a block of its own after a blank line. Empty comes before Test although
// MakeTree adds it later: subkeys are listed by name.
const std::string TreeWithS = "\n" + Top + "\n" + TopValues + "\n" + Top + "\\Empty\n" + "\n" + Top +
                              "\\Test\n    X    REG_SZ    y\n";

TEST_F(ZorregTest, QueryPrintsAsRegExe) {
  MakeTree();
  // Without /s the subkeys appear as bare paths, after a blank line only if the key has values.
  // Names match in any case but print as stored, so "count" shows Count. A backslash at the end of
  // the key is ignored, and /v with /s shows only the keys that hold the value.
  const struct {
    std::vector<std::string> Args;
    std::string Out;
  } Cases[] = {
      {{"query", "HKCU\\Software\\ZOR"}, "\n" + Top + "\n" + TopValues + "\n" + Top + "\\Empty\n" + Top + "\\Test\n"},
      {{"query", "hkey_current_user\\Software\\ZOR\\", "/s"}, TreeWithS},
      {{"query", "HKCU\\Software\\ZOR", "/v", "count"}, "\n" + Top + "\n    Count    REG_DWORD    0x2a\n\n"},
      {{"query", "HKCU\\Software\\ZOR", "/ve"}, "\n" + Top + "\n    (Default)    REG_SZ    dflt\n\n"},
      {{"query", "HKCU\\Software\\ZOR", "/v", "X", "/s"}, "\n" + Top + "\\Test\n    X    REG_SZ    y\n"},
      {{"query", "HKCU\\Software\\ZOR\\Empty"}, "\n" + Top + "\\Empty\n"},
      {{"query", "HKCU\\Software"}, "\nHKEY_CURRENT_USER\\Software\n" + Top + "\n"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Ok(C.Args), C.Out) << C.Args[1];
}

TEST_F(ZorregTest, AddAndDeleteAskUnlessForced) {
  MakeTree();
  const std::string K = "HKCU\\Software\\ZOR";
  // The question goes to standard output and the refusal to standard error, so the two are
  // compared separately.
  TRunResult R = Run({"add", K, "/v", "Name", "/d", "new"}, "n\n");
  EXPECT_EQ(R.Code, 1);
  EXPECT_EQ(R.Out, "Value Name exists, overwrite(Yes/No)? ");
  EXPECT_EQ(R.Err, "zorreg: The operation was cancelled.\n");
  // "name" finds the existing Name. The question repeats the spelling typed, while the query below
  // shows that the stored spelling stays.
  R = Run({"add", K, "/v", "name", "/d", "new"}, "yes\n");
  EXPECT_EQ(R.Out, "Value name exists, overwrite(Yes/No)? The operation completed successfully.\n");
  EXPECT_EQ(Ok({"query", K, "/v", "Name"}), "\n" + Top + "\n    Name    REG_SZ    new\n\n");

  EXPECT_EQ(Run({"delete", K, "/v", "Name"}, "\n").Code, 1);  // not confirmed: kept
  EXPECT_EQ(Ok({"delete", K, "/v", "Name", "/f"}), "The operation completed successfully.\n");
  // /va removes the values, the default one included, and leaves the key and its subkeys, as the
  // next query shows.
  Ok({"delete", K, "/va", "/f"});
  EXPECT_EQ(Ok({"query", K}), "\n" + Top + "\n" + Top + "\\Empty\n" + Top + "\\Test\n");
  Ok({"delete", K, "/f"});
  // Deleting the key took its subkeys along, without a delete for Test.
  EXPECT_EQ(Run({"query", "HKCU\\Software\\ZOR\\Test"}).Err, NotFound);
  // The parent stays, even with nothing left in it.
  EXPECT_EQ(Ok({"query", "HKCU\\Software"}), "\nHKEY_CURRENT_USER\\Software\n");
}

TEST_F(ZorregTest, ErrorsAndExitCodes) {
  MakeTree();
  // Code 1 means that the request was understood but failed, code 2 that the command line was
  // wrong. 4294967296 is 2 to the power of 32, one more than a DWORD holds, and "abc" has an odd
  // number of digits and so does not make whole bytes.
  const struct {
    std::vector<std::string> Args;
    int Code;
    std::string Err;  // exact, or only its start when it ends in "..."
  } Cases[] = {
      {{"query", "HKCU\\Nope"}, 1, NotFound},
      {{"query", "HKCU\\Software\\ZOR", "/v", "Nope"}, 1, NotFound},
      {{"query", "HKCU\\Software\\ZOR\\Empty", "/ve"}, 1, NotFound},
      {{"delete", "HKCU\\Nope", "/f"}, 1, NotFound},
      {{"delete", "HKCU\\Software\\ZOR", "/v", "Nope", "/f"}, 1, NotFound},
      {{"export", "HKCU\\Nope", (Dir / "x.reg").string()}, 1, NotFound},
      {{"import", (Dir / "missing.reg").string()}, 1, "zorreg: The file " + (Dir / "missing.reg").string() + " does not exist\n"},
      {{"delete", "HKCU", "/f"}, 1, "zorreg: The root key HKEY_CURRENT_USER cannot be deleted\n"},
      {{}, 2, "zorreg: no command given\nTry 'zorreg --help'.\n"},
      {{"query", "HKCU\\Software\\ZOR", "/x"}, 2, "zorreg: '/x' is not an option of query\nTry 'zorreg --help'.\n"},
      {{"import", (Dir / "x.reg").string(), "/x"}, 2, "zorreg: '/x' is not an option of import..."},
      {{"list", "HKCU"}, 2, "zorreg: unknown command 'list'..."},
      {{"query", "HKLM\\Software"}, 2, "zorreg: KEY must begin with HKCU or HKEY_CURRENT_USER: HKLM\\Software..."},
      {{"query", "HKCU", "/v"}, 2, "zorreg: '/v' needs an argument..."},
      {{"query", "HKCU", "/v", "a", "/ve"}, 2, "zorreg: /v, /ve and /va exclude each other..."},
      {{"query", "HKCU", "/f"}, 2, "zorreg: '/f' is not an option of query..."},
      {{"query"}, 2, "zorreg: query takes one argument..."},
      {{"add", "HKCU\\X", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"}, 2, "zorreg: '4294967296' is not a DWORD..."},
      {{"add", "HKCU\\X", "/v", "n", "/t", "REG_BINARY", "/d", "abc"}, 2, "zorreg: 'abc' is not binary data..."},
      {{"add", "HKCU\\X", "/v", "n", "/t", "REG_QWORD"}, 2, "zorreg: unsupported value type 'REG_QWORD'..."},
  };
  for (const auto& C : Cases) {
    const TRunResult R = Run(C.Args);
    const std::string What = C.Args.empty() ? "(none)" : C.Args[0] + " " + (C.Args.size() > 1 ? C.Args[1] : "");
    EXPECT_EQ(R.Code, C.Code) << What;
    // The size is checked first because size() - 3 would wrap round on a shorter text and make
    // substr throw.
    const bool Prefix = C.Err.size() > 3 && C.Err.substr(C.Err.size() - 3) == "...";
    // For a prefix the three dots are dropped and only as many characters of the real message are
    // compared. A message shorter than that makes the comparison fail without an exception.
    if (Prefix) EXPECT_EQ(R.Err.substr(0, C.Err.size() - 3), C.Err.substr(0, C.Err.size() - 3)) << What;
    else EXPECT_EQ(R.Err, C.Err) << What;
  }
  EXPECT_EQ(Run({"query", "HKCU\\X"}).Code, 1);  // the refused adds made nothing

  const TRunResult Help = Run({"--help"});
  EXPECT_EQ(Help.Code, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: zorreg", 0), 0u);
  const TRunResult Version = Run({"--version"});
  EXPECT_EQ(Version.Code, 0);
  EXPECT_NE(Version.Out.find("generation " + std::to_string(ZOR_VCL_VERSION)), std::string::npos) << Version.Out;
}

TEST_F(ZorregTest, ExportWritesRegeditFormatAndImportRestoresIt) {
  MakeTree();
  // Sixty digits make 30 bytes, enough to force the export to break the line.
  Ok({"add", "HKCU\\Software\\ZOR\\Test", "/v", "XLong", "/t", "REG_BINARY", "/d", std::string(60, 'a'), "/f"});
  const fs::path File = Dir / "tree.reg";
  Ok({"export", "HKCU\\Software\\ZOR", File.string()});
  // The name and "hex:" take 12 characters, 22 bytes of "aa," another 66 and the backslash one, 79
  // in all. The remaining eight bytes follow on a line indented by two spaces, the last without a
  // comma.
  EXPECT_EQ(ReadFile(File),
            Utf16("Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\ZOR]\r\n"
            "@=\"dflt\"\r\n"
            "\"Blob\"=hex:0a,1b,ff\r\n"
            "\"Count\"=dword:0000002a\r\n"
            "\"Name\"=\"two \\\"words\\\" \\\\ here\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\ZOR\\Empty]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\ZOR\\Test]\r\n"
            "\"X\"=\"y\"\r\n"
            "\"XLong\"=hex:" + Repeat("aa,", 22) + "\\\r\n"
            "  " + Repeat("aa,", 7) + "aa\r\n"
            "\r\n"));
  const std::string Before = Ok({"query", "HKCU\\Software\\ZOR", "/s"});
  // Without this delete, an import that did nothing would pass the comparison below.
  Ok({"delete", "HKCU\\Software\\ZOR", "/f"});
  Ok({"import", File.string()});
  EXPECT_EQ(Ok({"query", "HKCU\\Software\\ZOR", "/s"}), Before);
  EXPECT_EQ(Run({"export", "HKCU\\Software\\ZOR", File.string()}, "no\n").Code, 1);  // exists: asks
}

TEST_F(ZorregTest, ImportTakesRegeditFilesWithDeletions) {
  // Creates Old on the way to Deeper, so the [-...\\Old] entry below has a whole branch to remove.
  Ok({"add", "HKCU\\Software\\ZOR\\Old\\Deeper", "/v", "A", "/d", "1"});
  Ok({"add", "HKCU\\Software\\ZOR", "/v", "Gone", "/d", "x"});
  const fs::path File = Dir / "regedit.reg";
  // The comment ends in a backslash, and if that continued the line, the default value after it
  // would be lost. The hex(2) bytes are UTF-16LE text with its closing NUL: 25,00 is "%", and the
  // whole reads %HOME%. The hex data of Long does continue on the next line.
  WriteFile(File, Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                        "[-HKEY_CURRENT_USER\\Software\\ZOR\\Old]\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\ZOR]\r\n"
                        "\"Gone\"=-\r\n"
                        "; a comment is never continued \\\r\n"
                        "@=\"default\"\r\n"
                        "\"Exp\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
                        "\"Long\"=hex:00,01,02,\\\r\n"
                        "  03,04\r\n"
                        "\"Num\"=dword:FFFFFFFF\r\n"
                        "\"Text\"=\"C:\\\\Dir \\\"q\\\" \xFC\"\r\n\r\n"));
  Ok({"import", File.string()});
  // Shows one key only, so Old with its subkey and the value Gone were really removed.
  EXPECT_EQ(Ok({"query", "HKCU\\Software\\ZOR", "/s"}),
            "\n" + Top + "\n"
            "    (Default)    REG_SZ    default\n"
            "    Exp    REG_EXPAND_SZ    %HOME%\n"
            "    Long    REG_BINARY    0001020304\n"
            "    Num    REG_DWORD    0xffffffff\n"
            "    Text    REG_SZ    C:\\Dir \"q\" " + UUml + "\n");

  const struct {
    std::string Body;
    std::string Err;
  } Bad[] = {
      {"REGEDIT5\r\n", ", line 1: not a registry file"},
      {"Windows Registry Editor Version 5.00\r\n\r\n\"A\"=\"1\"\r\n", ", line 3: a value before the first [key]"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\nA=\"1\"\r\n",
       ", line 3: a value name in quotes or @ expected"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=dword:123456789\r\n",
       ", line 3: dword: needs one to eight hex digits"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=hex:0g\r\n",
       ", line 3: '0g' is not a hex byte"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=\"open\r\n",
       ", line 3: missing closing quote"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n[HKEY_LOCAL_MACHINE\\X]\r\n",
       ", line 3: only keys of HKEY_CURRENT_USER can be imported: HKEY_LOCAL_MACHINE\\X"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=\"1\"\r\n[-HKEY_CURRENT_USER\\]\r\n",
       ", line 4: the root key cannot be deleted"},
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=hex(1):00,d8,00,00\r\n",
       ", line 3: text that cannot be converted to "},  // an unpaired surrogate
#ifndef _WIN32  // a failure of the store itself midway: the registry has no transactions there
      {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\New]\r\n\"A\"=\"1\"\r\n[HKEY_CURRENT_USER\\New\\" +
           std::string(300, 'x') + "]\r\n",
       ", line 4: failed to create the key HKEY_CURRENT_USER\\New\\xxx"},
#endif
  };
  for (const auto& B : Bad) {
    // Written as plain bytes without the UTF-16 mark, so these files also show that import reads
    // such text.
    WriteFile(File, B.Body);
    const TRunResult R = Run({"import", File.string()});
    const std::string Expected = "zorreg: " + File.string() + B.Err;
    EXPECT_EQ(R.Code, 1) << B.Err;
    // Compares only the start, because some of the expected texts stop before the end of the
    // message.
    EXPECT_EQ(R.Err.substr(0, Expected.size()), Expected);
  }
  EXPECT_EQ(Run({"query", "HKCU\\New"}).Err, NotFound);  // a bad file imports nothing
}

TEST_F(ZorregTest, ExportAndImportKeepEveryTypeAndByte) {
  const std::string Key = Top + "\\Types";
  const fs::path First = Dir / "first.reg", Second = Dir / "second.reg";
  // Lines has a NUL in the middle and text after it, which would be cut off if the data were
  // handled as a C string. Short is a DWORD type with three bytes instead of four, and Odd has the
  // type number 4d2, which is 1234. Neither fits a plain dword: entry, so the raw bytes and the
  // number itself must be kept.
  WriteFile(First, Utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + Key + "]\r\n"
                         "\"Text\"=\"\xFC ok\"\r\n"
                         "\"Lines\"=hex(1):61,00,0d,00,0a,00,00,00,62,00,00,00\r\n"  // CR LF NUL inside
                         "\"Exp\"=hex(2):25,00,41,00,25,00,fc,00,00,00\r\n"
                         "\"ExpEmpty\"=hex(2):00,00\r\n"
                         "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                         "\"None\"=hex(0):01,02\r\n"
                         "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\r\n"
                         "\"Short\"=hex(4):01,02,03\r\n"
                         "\"Odd\"=hex(4d2):ff\r\n\r\n"));
  Ok({"import", First.string()});
  const std::string Before = Ok({"query", Key});
  // Replaces the file written by hand with the tool's own export, so the final comparison does not
  // depend on how the first one was laid out. /y answers the question about the existing file.
  Ok({"export", Key, First.string(), "/y"});
  Ok({"delete", Key, "/f"});
  Ok({"import", First.string()});
  EXPECT_EQ(Ok({"query", Key}), Before);
  Ok({"export", Key, Second.string()});
  // Query shows values as text, so the files are compared as well: they hold every byte and type
  // number.
  EXPECT_EQ(ReadFile(Second), ReadFile(First));  // the bytes after a NUL too
}

TEST_F(ZorregTest, ExportRefusesWhatAFileCannotHoldUnchanged) {
  const std::string Key = "HKCU\\Software\\ZOR\\Bad";
  // Line breaks in a name would split its entry in the file. \xFC alone is not valid UTF-8, so
  // there is no UTF-16 text to write for it. The messages print a line break as \n or \r and so
  // stay on one line.
  const struct {
    std::vector<std::string> Add;
    std::string Err;
  } Cases[] = {
      {{"add", Key + "\\A\nB"},
       "zorreg: The key name 'HKEY_CURRENT_USER\\Software\\ZOR\\Bad\\A\\nB' holds a line break and cannot be "
       "written to a .reg file\n"},
      {{"add", Key, "/v", "A\r", "/d", "x"},
       "zorreg: The value name 'A\\r' holds a line break and cannot be written to a .reg file\n"},
#ifndef _WIN32  // the ANSI code page has a character for every byte
      {{"add", Key, "/v", "E", "/t", "REG_EXPAND_SZ", "/d", "%A%\xFC"},
       "zorreg: The value 'E' of HKEY_CURRENT_USER\\Software\\ZOR\\Bad is not valid UTF-8 and cannot be written to "
       "a .reg file\n"},
      {{"add", Key, "/ve", "/d", "\xFC"},
       "zorreg: The value (Default) of HKEY_CURRENT_USER\\Software\\ZOR\\Bad is not valid UTF-8 and cannot be "
       "written to a .reg file\n"},
      {{"add", Key, "/v", "\xFC", "/d", "x"},
       "zorreg: The value name '\xFC' is not valid UTF-8 and cannot be written to a .reg file\n"},
#endif
  };
  const fs::path File = Dir / "bad.reg";
  for (const auto& C : Cases) {
    Ok(C.Add);
    // Exports the parent of Bad, so the tool has to meet the problem further down the tree.
    const TRunResult R = Run({"export", "HKCU\\Software\\ZOR", File.string()});
    EXPECT_EQ(R.Code, 1) << C.Err;
    EXPECT_EQ(R.Err, C.Err);
    // The refusal must leave no half-written file behind.
    EXPECT_FALSE(fs::exists(File)) << C.Err;
    // Removes this case's entry, otherwise the next export could stop at the old one and report
    // the wrong message.
    Ok({"delete", Key, "/f"});
  }
}

TEST_F(ZorregTest, QueryEscapesControlCharacters) {
#ifdef _WIN32
  const std::string C1 = "\xC2\x9B";  // two characters of the ANSI code page
#else
  // The bytes C2 9B decode to 2 * 64 + 27 = 155, which is 9b in hex.
  const std::string C1 = "\\u009b";  // a control character in UTF-8
#endif
  // The literal is split before "c" because a hex escape takes every hex digit that follows and
  // would read \x9Bc as one character.
  Ok({"add", "HKCU\\Software\\ZOR\\Ctl\x1b[2J", "/v", "Bell\a", "/d", "a\tb\x1b[31m\xC2\x9B" "c\r\n"});
  // Key name, value name and data are all escaped: tab, CR and LF get their short forms, the
  // escape character and the bell become \x1b and \x07. Printed raw, they would act on the
  // terminal or break the line layout.
  EXPECT_EQ(Ok({"query", "HKCU\\Software\\ZOR", "/s"}),
            "\n" + Top + "\n\n" + Top + "\\Ctl\\x1b[2J\n    Bell\\x07    REG_SZ    a\\tb\\x1b[31m" + C1 +
                "c\\r\\n\n");
}

}  // namespace
