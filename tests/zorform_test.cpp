// zorform as a process: its command line, its actions on a real form and store, its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Each test starts the zorform executable as a new process in a scratch folder and checks its exit
// status and the text on its two output streams. SetUp writes this form to form1.dfm with %INI%
// replaced by a file name of the test's own, so the test knows where saved state goes and can
// read, alter and remove it. Since no process outlives its Run, a value set by one run reaches a
// later one only if it was stored, and the tests build on that.
const char* const Form1 =
    "object Form1: TForm1\n"
    "  Width = 300\n"
    "  Caption = 'Test form'\n"
    "  OnCreate = FormCreate\n"
    "  object Edit1: TEdit\n"
    "    Width = 121\n"
    "    Text = 'hello'\n"
    "  end\n"
    "  object CheckBox1: TCheckBox\n"
    "    Caption = 'Check'\n"
    "  end\n"
    "  object RegComp1: TZorRegComp\n"
    "    Components.Strings = (\n"
    "      'Form1'\n"
    "      'Edit1'\n"
    "      'CheckBox1')\n"
    "    Filename = '%INI%'\n"
    "    RegType = rtIniFile\n"
    "    Section = 'Main'\n"
    "  end\n"
    "end\n";

struct TRun {
  // A result that no run has filled in matches none of the statuses expected below, which are 0, 1
  // and 2.
  int Status = -1;
  std::string Out, Err;
};

// A scratch folder that is the tool's working folder, Windows folder, home and registry.
class ZorForm : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Base = TestEnv::GetEnv("ZOR_TEST_TMP");
    // The process id keeps test programs running side by side apart, and the test name keeps apart
    // the tests of one program.
    const std::string Tag = std::to_string(TestEnv::ProcessId()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Dir = fs::path(Base ? Base : "/tmp") / ("zorform-" + Tag);
    // Process ids come round again, so a folder left by an earlier run could hold old files under
    // this very name.
    fs::remove_all(Dir);
    fs::create_directories(Dir / "home");
    // NOTE: on Windows every run shares the one Windows folder; each test keeps its own file.
    IniName = "zorform-" + Tag + ".ini";
    // This path may lie outside Dir, which is why TearDown removes the file separately.
    IniFile = TestEnv::WindowsFolder(Dir / "win") / IniName;  // where a bare name lies
    std::string Form = Form1;
    // Takes out exactly the five characters of %INI%. The mark must stay in Form1: without it find
    // gives npos and replace throws.
    Form.replace(Form.find("%INI%"), 5, IniName);
    Put("form1.dfm", Form);
    Registry = std::make_unique<TestEnv::TPrivateRegistry>(Dir);
  }
  void TearDown() override {
    // The private registry was set up on Dir, so it is given up while that folder still exists.
    Registry.reset();
    fs::remove(IniFile);
    fs::remove_all(Dir);
  }

  void Put(const std::string& Name, const std::string& Text) const {
    // Binary mode keeps each "\n" a single byte on Windows too. The temporary stream closes at the
    // end of the statement, so a process started next sees the whole text.
    std::ofstream(Dir / Name, std::ios::binary) << Text;
  }

  // Form files are passed by bare name, so the tool has to run with Dir as its working folder to
  // find what Put wrote.
  TRun Run(const std::vector<std::string>& Args) const {
    const TestEnv::TRunResult R = TestEnv::RunProgram(
        ZORFORM_PATH, Args, Dir,
        {"", Dir, {{"HOME", (Dir / "home").string()}, {"ZOR_WINDOWS_DIR", (Dir / "win").string()}}});
    return {R.Code, R.Out, R.Err};
  }

  fs::path Dir, IniFile;
  std::string IniName;
  std::unique_ptr<TestEnv::TPrivateRegistry> Registry;
};

// Status 2 stands for a command line refused before anything runs, status 1 for a failure while
// opening the form or running an action.
TEST_F(ZorForm, CommandLineAndFailures) {
  Put("broken.dfm", "object Form1: TForm1\n  Width = 'x'\nend\n");
  Put("plain.dfm", "object Form1: TForm1\nend\n");
  Put("topless.dfm", "object Form1: TForm1\n  Top =\nend\n");
  const struct {
    std::vector<std::string> Args;
    int Status;
    // An empty text is found at position 0 of anything, so an empty Out or Err checks nothing.
    std::string Out, Err;  // each must occur in its stream
  } Cases[] = {
      {{"--help"}, 0, "Usage: zorform FORM [ACTION]...", ""},
      {{"--version"}, 0, "(generation " + std::to_string(ZOR_VCL_VERSION) + ")", ""},
      {{}, 2, "", "zorform: no form file given"},
      {{"--bogus"}, 2, "", "zorform: unknown option '--bogus'"},
      {{"form1.dfm", "save", "bogus"}, 2, "", "zorform: unknown action 'bogus'"},
      {{"form1.dfm", "save:"}, 2, "", "zorform: a component name must follow 'save:'"},
      {{"form1.dfm", "call:RegComp1:ReadFoo"}, 2, "", "zorform: unknown operation 'ReadFoo'"},
      {{"form1.dfm", "call:RegComp1:ReadInteger:X:abc"}, 2, "", "zorform: 'abc' is not a valid integer value"},
      {{"form1.dfm", "call:RegComp1:WriteBool:X"}, 2, "", "zorform: WriteBool takes a value name and a value"},
      {{"form1.dfm", "call:RegComp1:EraseSection:X"}, 2, "", "zorform: EraseSection takes no arguments"},
      {{"missing.dfm"}, 1, "", "zorform: Cannot open file \"missing.dfm\""},
      {{"broken.dfm"}, 1, "", "zorform: broken.dfm(2,11): Invalid property value for Form1.Width: 'x' (expected Integer)"},
      {{"form1.dfm", "Edit1.Width=[1"}, 1, "", "zorform: Invalid property value for Edit1.Width: [1 (Identifier expected"},
      {{"form1.dfm", "Edit1.Nope=1"}, 1, "", "zorform: Property Edit1.Nope does not exist in TEdit"},
      {{"form1.dfm", "Nope.Text=x"}, 1, "", "zorform: Component Nope not found"},
      {{"form1.dfm", "call:Edit1:EraseSection"}, 1, "", "zorform: Edit1 is not a TZorRegComp"},
      {{"form1.dfm", "free:Edit1", "Edit1.Text=x"}, 1, "", "zorform: Component Edit1 not found"},
      {{"form1.dfm", "free:Form1", "print"}, 1, "", "zorform: The form has been destroyed"},
      {{"form1.dfm", "RegComp1.Enabled=False", "save"}, 1, "", "zorform: TZorRegComp: Registry not enabled"},
      {{"form1.dfm", "free:RegComp1", "save"}, 1, "", "zorform: Nothing to save: the form has no TZorRegComp\n"},
      {{"plain.dfm", "load"}, 1, "", "zorform: Nothing to load: the form has no TZorRegComp\n"},
      {{"."}, 1, "", "zorform: Cannot open file \".\": it is a folder, not a form file\n"},
      {{"topless.dfm"}, 1, "", "zorform: topless.dfm(2,8): Value of Top expected but 'end' found\n"},
      {{"form1.dfm", "dance"}, 2, "", "zorform: unknown action 'dance'\nTry 'zorform --help'.\n"},
  };
  for (const auto& C : Cases) {
    const TRun R = Run(C.Args);
    const std::string What = C.Args.empty() ? "(none)" : C.Args.back();
    EXPECT_EQ(R.Status, C.Status) << What << "\n" << R.Err;
    EXPECT_NE(R.Out.find(C.Out), std::string::npos) << What << "\n" << R.Out;
    EXPECT_NE(R.Err.find(C.Err), std::string::npos) << What << "\n" << R.Err;
  }
  // One row is "save" followed by an unknown action. The file would exist if actions ran before
  // the whole command line had been checked.
  EXPECT_FALSE(fs::exists(IniFile)) << "a wrong command line runs nothing";
}

TEST_F(ZorForm, AValueThatCannotBeRestoredIsReportedAndTheRunGoesOn) {
  ASSERT_EQ(Run({"form1.dfm", "Edit1.Text=kept", "save"}).Status, 0);
  std::string Text = TestEnv::ReadFile(IniFile);
  // Spoils one stored value by hand; "Form1.Width=300" is 15 characters long. The ASSERT above
  // guards this line, as there is no such text to find unless the save worked.
  Text.replace(Text.find("Form1.Width=300"), 15, "Form1.Width=wide");
  TestEnv::WriteFile(IniFile, Text);
  // No "load" is given: stored state comes back when the form is opened, and so does the report
  // about the bad value.
  const TRun R = Run({"form1.dfm", "print"});
  EXPECT_EQ(R.Status, 0);
  EXPECT_NE(R.Out.find("Text = 'kept'"), std::string::npos) << R.Out;
  // Compares the whole stream, so a second report, such as one about Edit1, would fail the test.
  EXPECT_EQ(R.Err, "zorform: TZorRegComp: Form1 not restored: value 'Form1.Width' in section [Main] of " + IniName +
                       " holds 'wide': 'wide' is not a valid integer value\n");
}

TEST_F(ZorForm, StateSurvivesRunsOnlyThroughSave) {
  ASSERT_EQ(Run({"form1.dfm", "Edit1.Text=plain words", "CheckBox1.Checked=True", "Form1.Width=333", "save"}).Status, 0);
  // Changes the text in its own process only. The next run must still show 'plain words'.
  ASSERT_EQ(Run({"form1.dfm", "Edit1.Text='not saved'"}).Status, 0);
  const TRun R = Run({"form1.dfm", "print"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(R.Out.rfind("object Form1: TForm1\n", 0), 0u) << "the class the file names, not TForm";
  // The line breaks on both sides make each text a whole line, and the indent tells the form's own
  // properties (two spaces) from those of its children (four).
  for (const char* Line : {"\n  Width = 333\n", "\n  OnCreate = FormCreate\n", "\n    Text = 'plain words'\n",
                           "\n    Checked = True\n"})
    EXPECT_NE(R.Out.find(Line), std::string::npos) << Line << "\n" << R.Out;

  Put("printed.dfm", R.Out);
  EXPECT_EQ(Run({"printed.dfm", "print"}).Out, R.Out) << "print writes what reads back as the same form";
  const TRun Other = Run({"form1.dfm", "Edit1.Text=12", "free:RegComp1", "print"});
  EXPECT_NE(Other.Out.find("Text = '12'"), std::string::npos) << "a string property takes a number as text";
  EXPECT_EQ(Other.Out.find("RegComp1"), std::string::npos);
}

TEST_F(ZorForm, ValueOperationsPrintOneItemALine) {
  // The actions run in the order given within one process. Only the first colon after the name
  // separates it from the value, so Greeting holds "hi:there". The missing name answers its
  // default, 42.
  const TRun R = Run({"form1.dfm", "call:RegComp1:WriteString:Greeting:hi:there", "call:RegComp1:WriteInteger:N:-7",
                      "call:RegComp1:WriteBool:B:True", "call:RegComp1:ReadString:Greeting:none",
                      "call:RegComp1:ReadInteger:N:0", "call:RegComp1:ReadInteger:Missing:42",
                      "call:RegComp1:ReadBool:B:False", "call:RegComp1:ReadSections",
                      "call:RegComp1:ReadSectionValues", "call:RegComp1:EraseSection",
                      "call:RegComp1:ReadSectionValues", "call:RegComp1:ReadString:Greeting:gone"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  // The True written is listed as B=1 but read back as True. After EraseSection the second listing
  // adds no line, and Greeting falls back to its default, "gone".
  EXPECT_EQ(R.Out, "hi:there\n-7\n42\nTrue\nMain\nGreeting=hi:there\nN=-7\nB=1\ngone\n");
}

}  // namespace
