// Test helpers for the runtime: a private registry database and folders.
#include "ZorRegCoFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
const char* const EnvNames[3] = {"ZOR_REGISTRY", "ZOR_WINDOWS_DIR", "TMPDIR"};

std::string ScratchRoot() {
  const char* T = std::getenv("ZOR_TEST_TMP");
  return T && *T ? T : std::filesystem::temp_directory_path().string();
}
}  // namespace

TZorTestEnv::TZorTestEnv(const std::string& ATag) {
  static std::atomic<int> Serial{0};
  FDir = ScratchRoot() + "/zorregco-" + ATag + "-" + std::to_string(getpid()) + "-" +
         std::to_string(Serial++);
  std::filesystem::remove_all(FDir);
  std::filesystem::create_directories(WindowsDir());
  std::filesystem::create_directories(TempDir());
  const std::string Values[3] = {RegistryFile(), WindowsDir(), TempDir()};
  for (int I = 0; I < 3; ++I) {
    if (const char* Old = std::getenv(EnvNames[I])) {
      FHad[I] = true;
      FOld[I] = Old;
    }
    setenv(EnvNames[I], Values[I].c_str(), 1);
  }
}

TZorTestEnv::~TZorTestEnv() {
  for (int I = 0; I < 3; ++I) {
    if (FHad[I]) setenv(EnvNames[I], FOld[I].c_str(), 1);
    else unsetenv(EnvNames[I]);
  }
  std::error_code Ignored;
  std::filesystem::remove_all(FDir, Ignored);
}

std::string ReadFileText(const std::string& AFileName) {
  std::ifstream In(AFileName, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFileText(const std::string& AFileName, const std::string& AText) {
  std::ofstream Out(AFileName, std::ios::binary | std::ios::trunc);
  Out << AText;
}
