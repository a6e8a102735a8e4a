// zoride: the command line — help, wrong command lines, failing actions, and a developer's
// session from opening the editor window to storing the form with its new list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "platform/os/ZorOS.h"

namespace {

// Runs the zoride executable on a small form file and judges it by its exit status, its output and
// the form it writes. The actions of one command line share a process, with its open windows,
// picked rows and loaded package, so their order matters: a window must be opened by "edit" before
// "rows", "pick" or "menu" can use it. What has reached the disk is checked by opening the written
// file in a second run. The statuses are 0 for success, 1 for a failed action, 2 for a wrong
// command line and 3 for changes left unwritten.
struct TResult {
  int Status = -1;
  std::string Out, Err;
};

class Zoride : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = std::filesystem::path(ZorOS::GetEnv("ZOR_TEST_TMP")) / "zoride" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Dir);
    Registry = std::make_unique<TestEnv::TPrivateRegistry>(Dir);
    // A full path, because the tool repeats the name as given in its messages and the tests
    // compare those word for word.
    FormFile = (Dir / "Form1.dfm").string();
    // ZorRegComp1 is given no list here; its editor window nevertheless starts with one row,
    // Form1, on which the expected rows below depend.
    std::ofstream(FormFile) << "object Form1: TForm1\n"
                               "  object Edit1: TEdit\n"
                               "  end\n"
                               "  object ZorRegComp1: TZorRegComp\n"
                               "  end\n"
                               "end\n";
  }
  void TearDown() override {
    // Given up before the folder it was set up on is removed.
    Registry.reset();
    std::filesystem::remove_all(Dir);
  }

  TResult Run(const std::vector<std::string>& AArgs) const { return RunTool(ZORIDE, AArgs); }
  // Takes the program as an argument so that DeveloperSession can run zorform in the same folder
  // as zoride.
  TResult RunTool(const std::string& ATool, const std::vector<std::string>& AArgs) const {
    const TestEnv::TRunResult R = TestEnv::RunProgram(ATool, AArgs, Dir);
    return {R.Code, R.Out, R.Err};
  }

  std::filesystem::path Dir;
  std::string FormFile;
  std::unique_ptr<TestEnv::TPrivateRegistry> Registry;
};

TEST_F(Zoride, HelpVersionAndWrongCommandLines) {
  const TResult Help = Run({"--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_EQ(Help.Out.rfind("Usage: zoride [--package LIB] FORM [ACTION]...", 0), 0u);
  EXPECT_EQ(Run({"--version"}).Out, "zoride 1.1.0 (ZorRegComp, generation " + std::to_string(ZOR_VCL_VERSION) + ")\n");
  // Covers an argument of the wrong kind (verb x), one too many (palette:extra), one too few
  // (rename without a new name), and an option whose file is missing or empty.
  const std::vector<std::vector<std::string>> Wrong = {
      {},           {"--bogus", FormFile},          {FormFile, "dance"},           {FormFile, "verb:ZorRegComp1:x"},
      {FormFile, "key:ZorRegComp1:Nokey"}, {FormFile, "palette:extra"}, {FormFile, "rename:Edit1"},
      {"--package"}, {"--package=", FormFile},
  };
  for (const auto& Args : Wrong) {
    const TResult R = Run(Args);
    EXPECT_EQ(R.Status, 2) << (Args.empty() ? "" : Args.back());
    EXPECT_EQ(R.Err.rfind("zoride: ", 0), 0u) << R.Err;
    // Cuts from the first line break to the end, so the error must be a single line followed by
    // the hint and nothing else.
    EXPECT_EQ(R.Err.substr(R.Err.find('\n')), "\nTry 'zoride --help'.\n") << R.Err;
    EXPECT_TRUE(R.Out.empty()) << "nothing ran";
  }
  EXPECT_EQ(Run({"--package"}).Err, "zoride: --package needs a file\nTry 'zoride --help'.\n");
}

TEST_F(Zoride, FailingActionsExitOne) {
  // Verbs and rows count from 0, so verb 2 of two and row 1 of one are the first numbers out of
  // range. An empty Err marks the row whose message is only searched for "run-only package".
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } Cases[] = {
      {{FormFile, "rows:ZorRegComp1"}, "zoride: No editor window is open for ZorRegComp1\n"},
      {{FormFile, "delete:Nope"}, "zoride: Component Nope not found\n"},
      {{Dir.string()}, "zoride: Cannot open file \"" + Dir.string() + "\": it is a folder, not a form file\n"},
      {{FormFile, "drop:TEdit"}, "zoride: Class TEdit is not on the palette\n"},
      {{FormFile, "verb:Edit1:0"}, "zoride: Edit1 has no verbs: no component editor of its own\n"},
      {{FormFile, "verb:ZorRegComp1:2"}, "zoride: ZorRegComp1 has no verb 2 (its verbs are 0 to 1)\n"},
      {{FormFile, "edit:ZorRegComp1", "key:ZorRegComp1:Ctrl+A"},
       "zoride: Nothing in window ZorRegComp1 handles the key Ctrl+A\n"},
      {{FormFile, "edit:ZorRegComp1", "menu:ZorRegComp1:Remove all"},
       "zoride: The popup menu of window ZorRegComp1 has no item Remove all\n"},
      {{FormFile, "edit:ZorRegComp1", "pick:ZorRegComp1:Edit1"}, "zoride: Window ZorRegComp1 has no row Edit1\n"},
      {{FormFile, "edit:ZorRegComp1", "pick:ZorRegComp1:1"},
       "zoride: Window ZorRegComp1 has no row 1 (it has 1)\n"},
      {{"--package", ZOR_LIBRARY_PACKAGE, FormFile}, ""},
  };
  for (const auto& C : Cases) {
    const TResult R = Run(C.Args);
    EXPECT_EQ(R.Status, 1) << C.Args.back();
    if (!C.Err.empty()) EXPECT_EQ(R.Err, C.Err);
    else EXPECT_NE(R.Err.find("run-only package"), std::string::npos) << R.Err;
  }
}

TEST_F(Zoride, DeveloperSession) {
  const std::string Written = (Dir / "Written.dfm").string();
  // Traces one list through a session: Form1 is picked and removed, then "[All]" adds both
  // components to the empty list. The remove item names the picked row, so its caption here
  // differs from the one "popup" printed earlier. "write" comes before "unload", and the last
  // action has to fail because the window is gone.
  const TResult R = Run({FormFile, "palette", "edit:ZorRegComp1", "rows:ZorRegComp1", "popup:ZorRegComp1",
                         "pick:ZorRegComp1:0", "menu:ZorRegComp1:&Remove 'Form1'", "menu:ZorRegComp1:[All]",
                         "pick:ZorRegComp1:edit1", "state", "menu:ZorRegComp1:Info...", "write:" + Written, "unload",
                         "rows:ZorRegComp1"});
  EXPECT_EQ(R.Status, 1) << "the window went with the package";
  EXPECT_EQ(R.Err, "zoride: No editor window is open for ZorRegComp1\n");
  std::istringstream Lines(R.Out);
  std::vector<std::string> Got;
  // The information text counts as one line here because the tool prints its line breaks as
  // visible \r and \n.
  for (std::string L; std::getline(Lines, L);) Got.push_back(L);
  const std::vector<std::string> Want = {
      "ZOR: TZorRegComp (24x24, 16 colours)", "ZorRegComp1", " > Form1", "&Add component", "  Edit1",
      "&Remove component (disabled)", "-", "&Info...", "Modified: 3", "Selection: Edit1"};
  // Must stop the test on failure: the lines below take the first ten entries and then Got[10],
  // the information text.
  ASSERT_GE(Got.size(), Want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(Got.begin(), Got.begin() + static_cast<long>(Want.size())), Want);
  EXPECT_EQ(Got[Want.size()].rfind("Information: TZorRegComp", 0), 0u);
  EXPECT_NE(Got[Want.size()].find("\\n\\r\\n\\rLoads and Saves the state of:\\r\\n TCustomForm"), std::string::npos);

  // A fresh process knows only the file, so these rows prove that the list was written and not
  // just shown.
  const TResult Again = Run({Written, "edit:ZorRegComp1", "rows:ZorRegComp1"});
  EXPECT_EQ(Again.Status, 0) << Again.Err;
  EXPECT_EQ(Again.Out, "ZorRegComp1\n > Form1\n   Edit1\n") << "the stored form holds the new list";
#ifdef ZORFORM
  // At run time the stored form keeps the state of the components it now lists.
  const TResult Save = RunTool(ZORFORM, {Written, "Edit1.Text=hello", "save"});
  // The values are read by yet another process, which would have nothing to list had this save
  // failed.
  ASSERT_EQ(Save.Status, 0) << Save.Err;
  const TResult Values = RunTool(ZORFORM, {Written, "call:ZorRegComp1:ReadSectionValues"});
  EXPECT_NE(Values.Out.find("Edit1=hello"), std::string::npos) << Values.Out << Values.Err;
  EXPECT_NE(Values.Out.find("Form1.Width="), std::string::npos) << Values.Out;
#endif
}

TEST_F(Zoride, NothingOfTheFormIsLostWithoutAWord) {
  const std::string Written = (Dir / "Written.dfm").string();
  const std::string Editing[] = {"edit:ZorRegComp1", "menu:ZorRegComp1:Edit1"};
  // A plain "write" prints the form and counts as written, just like writing to a file. A rename
  // after the write makes the form changed again. A failing action gives status 1 instead of 3,
  // but the warning still appears. Opening and closing the editor changes nothing.
  const struct {
    std::vector<std::string> Actions;
    int Status;
    bool Warned;
  } Cases[] = {
      {{Editing[0], Editing[1]}, 3, true},
      {{Editing[0], Editing[1], "write:" + Written}, 0, false},
      {{Editing[0], Editing[1], "write"}, 0, false},
      {{Editing[0], Editing[1], "write:" + Written, "rename:Edit1:Name1"}, 3, true},
      {{Editing[0], Editing[1], "delete:Nope"}, 1, true},
      {{Editing[0], "unload"}, 0, false},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Args{FormFile};
    Args.insert(Args.end(), C.Actions.begin(), C.Actions.end());
    const TResult R = Run(Args);
    EXPECT_EQ(R.Status, C.Status) << C.Actions.back() << R.Err;
    // Compares presence with Warned in both directions, so a warning where none is due fails as
    // well.
    EXPECT_EQ(R.Err.find("zoride: the form " + FormFile + " was changed and not written; the changes are lost\n") !=
                  std::string::npos,
              C.Warned)
        << C.Actions.back() << R.Err;
  }
  EXPECT_NE(Run({"--help"}).Out.find("3 the actions ran but\nthe form was changed after it was last written"),
            std::string::npos);

  // Unloading keeps the package's components: their lists are written as they were.
  const TResult U = Run({FormFile, Editing[0], Editing[1], "unload", "write:" + Written});
  EXPECT_EQ(U.Status, 0) << U.Err;
  // The editor was gone when the form was written, yet the Edit1 added before "unload" must be in
  // the list.
  const TResult Again = Run({Written, "edit:ZorRegComp1", "rows:ZorRegComp1"});
  EXPECT_EQ(Again.Out, "ZorRegComp1\n > Form1\n   Edit1\n") << Again.Err;
}

TEST_F(Zoride, OpensFormsWithClassesItDoesNotHave) {
  // Replaces the form from SetUp. The tool has no TSpeedButton, so it must carry the class name,
  // the property and the event through as they stand.
  std::ofstream(FormFile) << "object Form1: TForm1\n"
                             "  object Sb: TSpeedButton\n"
                             "    Flat = True\n"
                             "    OnClick = SbClick\n"
                             "  end\n"
                             "  object ZorRegComp1: TZorRegComp\n"
                             "  end\n"
                             "end\n";
  const TResult R = Run({FormFile, "edit:ZorRegComp1", "popup:ZorRegComp1", "write"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  // Form1 is already in the list and Sb cannot be added, which leaves the add item with nothing to
  // offer.
  EXPECT_NE(R.Out.find("&Add component (disabled)\n"), std::string::npos) << "its state is not kept\n" << R.Out;
  // The order and the indent are part of the comparison, so the object has to come back exactly as
  // it was read.
  EXPECT_NE(R.Out.find("  object Sb: TSpeedButton\n    Flat = True\n    OnClick = SbClick\n  end\n"), std::string::npos)
      << R.Out;
}

}  // namespace
