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
    FormFile = (Dir / "Form1.dfm").string();
    std::ofstream(FormFile) << "object Form1: TForm1\n"
                               "  object Edit1: TEdit\n"
                               "  end\n"
                               "  object ZorRegComp1: TZorRegComp\n"
                               "  end\n"
                               "end\n";
  }
  void TearDown() override {
    Registry.reset();
    std::filesystem::remove_all(Dir);
  }

  TResult Run(const std::vector<std::string>& AArgs) const { return RunTool(ZORIDE, AArgs); }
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
  const std::vector<std::vector<std::string>> Wrong = {
      {},           {"--bogus", FormFile},          {FormFile, "dance"},           {FormFile, "verb:ZorRegComp1:x"},
      {FormFile, "key:ZorRegComp1:Nokey"}, {FormFile, "palette:extra"}, {FormFile, "rename:Edit1"},
  };
  for (const auto& Args : Wrong) {
    const TResult R = Run(Args);
    EXPECT_EQ(R.Status, 2) << (Args.empty() ? "" : Args.back());
    EXPECT_EQ(R.Err.rfind("zoride: ", 0), 0u) << R.Err;
    EXPECT_TRUE(R.Out.empty()) << "nothing ran";
  }
}

TEST_F(Zoride, FailingActionsExitOne) {
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } Cases[] = {
      {{FormFile, "rows:ZorRegComp1"}, "zoride: No editor window is open for ZorRegComp1\n"},
      {{FormFile, "delete:Nope"}, "zoride: Component Nope not found\n"},
      {{FormFile, "drop:TEdit"}, "zoride: Class TEdit is not on the palette\n"},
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
  const TResult R = Run({FormFile, "palette", "edit:ZorRegComp1", "rows:ZorRegComp1", "popup:ZorRegComp1",
                         "pick:ZorRegComp1:0", "menu:ZorRegComp1:&Remove 'Form1'", "menu:ZorRegComp1:[All]",
                         "pick:ZorRegComp1:1", "state", "menu:ZorRegComp1:&Info...", "write:" + Written, "unload",
                         "rows:ZorRegComp1"});
  EXPECT_EQ(R.Status, 1) << "the window went with the package";
  EXPECT_EQ(R.Err, "zoride: Component ZorRegComp1 not found\n");
  std::istringstream Lines(R.Out);
  std::vector<std::string> Got;
  for (std::string L; std::getline(Lines, L);) Got.push_back(L);
  const std::vector<std::string> Want = {
      "ZOR: TZorRegComp (24x24, 16 colours)", "ZorRegComp1", " > Form1", "&Add component", "  Edit1",
      "&Remove component (disabled)", "-", "&Info...", "Modified: 3", "Selection: Edit1"};
  ASSERT_GE(Got.size(), Want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(Got.begin(), Got.begin() + static_cast<long>(Want.size())), Want);
  EXPECT_EQ(Got[Want.size()].rfind("Information: TZorRegComp", 0), 0u);
  EXPECT_NE(Got[Want.size()].find("\\n\\r\\n\\rLoads and Saves the state of:\\r\\n TCustomForm"), std::string::npos);

  const TResult Again = Run({Written, "edit:ZorRegComp1", "rows:ZorRegComp1"});
  EXPECT_EQ(Again.Status, 0) << Again.Err;
  EXPECT_EQ(Again.Out, "ZorRegComp1\n > Form1\n   Edit1\n") << "the stored form holds the new list";
#ifdef ZORFORM
  // At run time the stored form keeps the state of the components it now lists.
  const TResult Save = RunTool(ZORFORM, {Written, "Edit1.Text=hello", "save"});
  ASSERT_EQ(Save.Status, 0) << Save.Err;
  const TResult Values = RunTool(ZORFORM, {Written, "call:ZorRegComp1:ReadSectionValues"});
  EXPECT_NE(Values.Out.find("Edit1=hello"), std::string::npos) << Values.Out << Values.Err;
  EXPECT_NE(Values.Out.find("Form1.Width="), std::string::npos) << Values.Out;
#endif
}

}  // namespace
