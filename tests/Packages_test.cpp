// Packages as built: what each of the four libraries says of itself and carries, read from the
// files themselves; where the palette bitmap is found; how the IDE host treats a run-only
// package and a design package whose runtime package is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "platform/ide/IdeHost.h"
#include "platform/os/ZorOS.h"

namespace fs = std::filesystem;

namespace {

#ifdef ZOR_GEN4
#define ZOR_GEN "40"
#else
#define ZOR_GEN "30"
#endif

using TNames = std::vector<std::string>;

std::string PaletteBitmapFile() {
  std::string Data;
  if (!ZorOS::ReadWholeFile(ZOR_PALETTE_BITMAP, Data)) ADD_FAILURE() << "cannot read " << ZOR_PALETTE_BITMAP;
  return Data;
}

TNames Sorted(TNames ANames) {
  std::sort(ANames.begin(), ANames.end());
  return ANames;
}

// A scratch folder of this test's own under ZOR_TEST_TMP, removed afterwards.
class TScratch : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
    Dir = fs::path(Tmp ? Tmp : fs::temp_directory_path().string()) /
          ("packages-" + std::to_string(TestEnv::ProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

// ------------------------------------------------------------------ the built files

TEST(PackageFiles, RecordsAndResources) {
  const struct {
    const char* File;
    const char* Name;
    TPackageKind Kind;
    const char* Description;
    TNames Requires;
    TNames Units;  // a library package must hold at least these; a deliverable exactly these
    bool Deliverable;
    TNames Resources;
  } Cases[] = {
      {ZOR_VCL_PACKAGE, "vcl" ZOR_GEN, pkRunOnly, "Visual Component Library", {},
       {"Classes", "Forms", "StdCtrls", "ComCtrls", "Grids", "FormFiles", "Registry", "IniFiles"}, false, {}},
      {ZOR_VCLX_PACKAGE, "VCLX" ZOR_GEN, pkRunOnly, "Visual Component Library extensions", {"vcl" ZOR_GEN},
       {"CheckLst"}, false, {}},
      {ZOR_VCLDB_PACKAGE, "VCLDB" ZOR_GEN, pkRunOnly, "Visual Component Library database components",
       {"vcl" ZOR_GEN}, {"DB", "DBGrids"}, false, {}},
      {ZOR_RUNTIME_PACKAGE, "ZorRegComp", pkRunOnly, "ZOR Registry Component (Runtime version)",
       {"vcl" ZOR_GEN, "VCLX" ZOR_GEN, "VCLDB" ZOR_GEN}, {"ZorRegCo"}, true, {"TZORREGCOMP"}},
#ifdef ZOR_GEN4
      {ZOR_DESIGN_PACKAGE, "ZorRegCompReg", pkDesignOnly, "ZOR Registry Component (Design version)",
       {"vcl40", "VCLX40", "VCLDB40"}, {"ZorRCReg", "ZorRegCo"}, true, {"TZORREGCOMP", "TZORREGCOMPEDITFORM"}},
#else
      {ZOR_DESIGN_PACKAGE, "ZorRegCompReg", pkDesignOnly, "ZOR Registry Component (Design version)",
       {"ZorRegComp", "vcl30"}, {"ZorRCReg"}, true, {"TZORREGCOMPEDITFORM"}},
#endif
  };
  const std::string Bitmap = PaletteBitmapFile();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const TPackageInfo Info = ReadPackageInfo(C.File);
    EXPECT_EQ(Info.Name, C.Name);
    EXPECT_EQ(Info.Kind, C.Kind);
    EXPECT_EQ(Info.Description, C.Description);
    EXPECT_EQ(Info.Requires, C.Requires);
    if (C.Deliverable) {
      EXPECT_EQ(Info.Units, C.Units);
    }
    for (const std::string& U : C.Units)
      EXPECT_NE(std::find(Info.Units.begin(), Info.Units.end(), U), Info.Units.end()) << U;

    TNames Names;
    for (const TFileResource& R : ReadFileResources(C.File)) {
      Names.push_back(R.Name);
      if (R.Name == "TZORREGCOMP") {
        EXPECT_EQ(R.Bytes, Bitmap) << "the palette bitmap as it is in packages/";
      }
    }
    EXPECT_EQ(Sorted(Names), C.Resources);
  }
}

class ResourceFiles : public TScratch {};

TEST_F(ResourceFiles, OnlyWholeHeadersCount) {
  const std::string M = ZOR_RESOURCE_MARKER;
  const struct {
    std::string Content;
    TNames Found;  // NAME=BYTES
  } Cases[] = {
      {"xx" + M + "ONE\n3\nabc" + M + "Two.b-2\n0\n", {"ONE=abc", "Two.b-2="}},
      {M + "CUT\n4\nabc", {}},             // the bytes run past the end of the file
      {M + "\n1\na", {}},                  // no name
      {M + "A B\n1\na", {}},               // not a name
      {M + "N\n\na", {}},                  // no size
      {M + "N\n1x\na", {}},                // not a size
      {M + "N\n99999999999999999999999\na", {}},  // a size beyond any file
      {M, {}},
      {M + "D\n1\na" + M + "d\n1\na", {"D=a"}},  // a copy (debug information) counts once
      {M + M + "OK\n1\nz", {"OK=z"}},      // a stray marker just before a real one
  };
  for (const auto& C : Cases) {
    const std::string File = (Dir / "lib.bin").string();
    ZorOS::AtomicWriteFile(File, C.Content);
    TNames Found;
    for (const TFileResource& R : ReadFileResources(File)) Found.push_back(R.Name + "=" + R.Bytes);
    EXPECT_EQ(Found, C.Found) << C.Content;
  }
  std::string Bytes;  // the file holds the last case
  EXPECT_TRUE(FindFileResource((Dir / "lib.bin").string(), "ok", Bytes)) << "without regard to case";
  EXPECT_EQ(Bytes, "z");
  EXPECT_FALSE(FindFileResource((Dir / "lib.bin").string(), "NONE", Bytes));
  EXPECT_THROW(ReadFileResources((Dir / "missing.so").string()), EFOpenError);
}

// ------------------------------------------------------------------ the IDE host

TEST(PackageHost, PaletteBitmapComesFromTheModuleOfTheClass) {
  TIdeHost Host;
  Host.LoadPackage(ZOR_DESIGN_PACKAGE);
  const TMetaClass* C = FindPaletteClass("TZorRegComp");
  ASSERT_NE(C, nullptr);
  const TResource* R = TIdeHost::PaletteBitmap(*C);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->Bytes(), PaletteBitmapFile());
#ifdef ZOR_GEN4
  const char* Holder = ZOR_DESIGN_PACKAGE;  // it carries the class itself
#else
  const char* Holder = ZOR_RUNTIME_PACKAGE;
#endif
  EXPECT_TRUE(fs::equivalent(ZorOS::ModuleFileNameOf(R->Data), Holder)) << ZorOS::ModuleFileNameOf(R->Data);
}

TEST(PackageHost, UnloadingKeepsTheComponentsOfItsClassesInTheForms) {
  TIdeHost Host;
  Host.LoadPackage(ZOR_DESIGN_PACKAGE);
  TDesignedForm& F = Host.OpenFormText("Form1.dfm",
                                       "object Form1: TForm1\n"
                                       "  object Edit1: TEdit\n"
                                       "  end\n"
                                       "  object State: TZorRegComp\n"
                                       "    Components.Strings = (\n"
                                       "      'Form1'\n"
                                       "      'Edit1')\n"
                                       "    RegName = 'Software\\Mine'\n"
                                       "  end\n"
                                       "end\n");
  F.Edit(F.FindComponent("State"));
  const std::string Stored = F.WriteText();
  ASSERT_NE(Stored.find("'Edit1')"), std::string::npos) << Stored;
  Host.UnloadPackage("ZorRegCompReg");
  EXPECT_EQ(F.WriteText(), Stored) << "nothing of it is lost";
  EXPECT_FALSE(F.Unsaved()) << "and the form is not changed by it";
  EXPECT_NE(dynamic_cast<TUnknownComponent*>(F.FindComponent("State")), nullptr);
  Host.LoadPackage(ZOR_DESIGN_PACKAGE);
  TComponent* State = F.FindComponent("State");
  EXPECT_EQ(State->ClassName(), "TZorRegComp") << "installed again, it is a component again";
  EXPECT_TRUE(State->HasState(csDesigning));
  EXPECT_EQ(F.WriteText(), Stored);
  EXPECT_EQ(F.Verbs(State).size(), 2u) << "with its editor";
}

TEST(PackageHost, RefusesTheRuntimePackageAsADesignPackage) {
  TIdeHost Host;
  try {
    Host.LoadPackage(ZOR_RUNTIME_PACKAGE);
    ADD_FAILURE() << "installed";
  } catch (const EPackageError& E) {
    EXPECT_EQ(E.Message(), std::string("Cannot load package ") + ZOR_RUNTIME_PACKAGE +
                               ": ZorRegComp is a run-only package, not a design package");
  }
  EXPECT_TRUE(Host.Packages().empty());
}

class DesignPackageAlone : public TScratch {};

// A copy of the design package in a folder of its own: the library packages are loaded in this
// process already, the runtime package is not and lies nowhere the loader looks.
TEST_F(DesignPackageAlone, NeedsTheRuntimePackageOnlyInGeneration3) {
  const fs::path Copy = Dir / "alone" / fs::path(ZOR_DESIGN_PACKAGE).filename();
  fs::create_directories(Copy.parent_path());
  fs::copy_file(ZOR_DESIGN_PACKAGE, Copy);
  TIdeHost Host;
#ifdef ZOR_GEN4
  Host.LoadPackage(Copy.string());
  const TMetaClass* C = FindPaletteClass("TZorRegComp");
  ASSERT_NE(C, nullptr);
  EXPECT_TRUE(fs::equivalent(ZorOS::ModuleFileNameOf(C), Copy)) << "its own copy of the class";
  EXPECT_NE(TIdeHost::PaletteBitmap(*C), nullptr);
  Host.UnloadPackage("ZorRegCompReg");
#else
#ifdef _WIN32
  // NOTE: Windows looks for a DLL's requirements beside the program too, where the build puts
  // the runtime package, and its loader's message does not name what is missing.
  GTEST_SKIP() << "the runtime package lies beside this program";
#endif
  ASSERT_FALSE(PackageLoaded("ZorRegComp")) << "an earlier test of this process left the runtime package loaded";
  try {
    Host.LoadPackage(Copy.string());
    ADD_FAILURE() << "installed without its runtime package";
  } catch (const EPackageError& E) {
    EXPECT_EQ(E.Message(),
              "Cannot load package " + Copy.string() + ": it requires package ZorRegComp, which cannot be found");
  }
  EXPECT_TRUE(Host.Packages().empty());
  EXPECT_FALSE(PackageLoaded("ZorRegCompReg"));
#endif
}

}  // namespace
