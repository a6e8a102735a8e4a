// IniFiles against the Windows profile calls: every case of data/ini-profile-cases.txt, as
// recorded under Windows, must give the same answers and leave the same file through TIniFile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IniProfileCases.h"
#include "platform/vcl/IniFiles.h"

namespace fs = std::filesystem;
using namespace IniProfile;

namespace {

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

std::optional<std::string> ReadFile(const fs::path& Name) {
  std::ifstream In(Name, std::ios::binary);
  if (!In) return std::nullopt;
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

std::vector<std::string> Items(const TStrings& L) {
  std::vector<std::string> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return R;
}

std::string Written(const std::function<void()>& Write) {
  try {
    Write();
    return "ok";
  } catch (const Exception&) {
    return "failed";
  }
}

// Our answer to one operation, rendered as the case file records it; nullopt for an operation
// that TIniFile has no call for.
std::optional<std::string> Apply(TIniFile& F, const std::vector<std::string>& A) {
  const std::string& Op = A[0];
  TStringList L;
  if (Op == "read") return Quote(F.ReadString(A[1], A[2], A[3]));
  if (Op == "write") return Written([&] { F.WriteString(A[1], A[2], A[3]); });
  if (Op == "deletekey") return Written([&] { F.DeleteKey(A[1], A[2]); });
  if (Op == "erase") return Written([&] { F.EraseSection(A[1]); });
  if (Op == "keys") F.ReadSection(A[1], &L);
  else if (Op == "sections") F.ReadSections(&L);
  else if (Op == "values") F.ReadSectionValues(A[1], &L);
  else return std::nullopt;
  return List(Items(L));
}

// A scratch folder of this run, removed afterwards.
class IniProfileCrossCheck : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Base = std::getenv("ZOR_TEST_TMP");
    Dir = (Base ? fs::path(Base) : fs::temp_directory_path()) /
          ("ini-cross-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

TEST_F(IniProfileCrossCheck, EveryRecordedCaseGivesTheSameAnswersAndFile) {
  const std::optional<std::string> Data = ReadFile(ZOR_INI_CASES);
  ASSERT_TRUE(Data) << "cannot read " << ZOR_INI_CASES;
  const std::vector<TCase> Cases = Parse(Lines(*Data), ZOR_INI_CASES);
  ASSERT_FALSE(Cases.empty());
  for (size_t I = 0; I < Cases.size(); ++I) {
    const TCase& C = Cases[I];
    SCOPED_TRACE("case " + C.Name);
    ASSERT_TRUE(C.HasFinal) << "not recorded: run the build target ini_profile_cases under Windows";
    const fs::path Path = Dir / ("case" + std::to_string(I) + ".ini");
    if (C.File) std::ofstream(Path, std::ios::binary) << *C.File;
    std::vector<std::string> Differences;
    const auto Compare = [&](const std::string& What, const std::string& Ours, const std::string& System) {
      if (Ours != System) Differences.push_back(What + "\n  ours:    " + Ours + "\n  Windows: " + System);
    };
    {
      TIniFile F(Path.string());
      for (const TOp& Op : C.Ops)
        if (const std::optional<std::string> Ours = Apply(F, Op.Args))
          Compare("line " + std::to_string(Op.Line + 1) + ", " + Op.Args[0], *Ours, Op.Answer);
    }
    const std::optional<std::string> After = ReadFile(Path);
    Compare("the file afterwards", After ? Text(*After) : "none", C.Final ? Text(*C.Final) : "none");
    // NOTE: on Windows TIniFile is the system's own profile calls, so every case must match.
    if (!C.Differs.empty() && !OnWindows) {
      EXPECT_FALSE(Differences.empty()) << "this case matches Windows now: remove its differs line";
      continue;
    }
    for (const std::string& D : Differences) ADD_FAILURE() << D;
  }
}

}  // namespace
