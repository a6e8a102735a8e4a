// Test helpers for the runtime: a private registry database and folders.
#include "ZorRegCoFixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnv.h"

namespace {
std::string ScratchRoot() {
  // An unset variable and an empty one both fall back to the system's temporary folder.
  const char* T = TestEnv::GetEnv("ZOR_TEST_TMP");
  return T && *T ? T : std::filesystem::temp_directory_path().string();
}
}  // namespace

TZorTestEnv::TZorTestEnv(const std::string& ATag) {
  static std::atomic<int> Serial{0};
  // Tag, process id and serial keep parallel processes and several environments in one process
  // apart: the first with tag "crash" in process 4711 gets zorregco-crash-4711-0.
  FDir = (std::filesystem::path(ScratchRoot()) /
          ("zorregco-" + ATag + "-" + std::to_string(TestEnv::ProcessId()) + "-" + std::to_string(Serial++)))
             .string();
  // A process id can come round again, so an earlier run's leftovers are cleared first.
  std::filesystem::remove_all(FDir);
  std::filesystem::create_directories(WindowsDir());
  std::filesystem::create_directories(TempDir());
  FRegistry = std::make_unique<TestEnv::TPrivateRegistry>(FDir);
  FEnv.push_back(std::make_unique<TestEnv::TScopedEnv>("ZOR_WINDOWS_DIR", WindowsDir()));
  // The system's temporary folder follows TMP on Windows, TMPDIR elsewhere.
  FEnv.push_back(std::make_unique<TestEnv::TScopedEnv>("TMPDIR", TempDir()));
  FEnv.push_back(std::make_unique<TestEnv::TScopedEnv>("TMP", TempDir()));
}

TZorTestEnv::~TZorTestEnv() {
  // The variables are restored before the folders they point to disappear.
  FEnv.clear();
  FRegistry.reset();
  // The error code keeps remove_all from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FDir, Ignored);
}

bool TZorTestEnv::RegistryOpened() const { return FRegistry->Exists(); }

std::string TZorTestEnv::WindowsDir() const { return TestEnv::WindowsFolder(FDir + "/windows").string(); }

std::string TZorTestEnv::TempDir() const {
#ifdef _WIN32
  return FDir + "\\temp\\";
#else
  return FDir + "/temp/";
#endif
}

std::string ReadFileText(const std::string& AFileName) {
  // Binary mode keeps line ends as stored; a file that cannot be opened reads as empty text.
  std::ifstream In(AFileName, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFileText(const std::string& AFileName, const std::string& AText) {
  std::ofstream Out(AFileName, std::ios::binary | std::ios::trunc);
  Out << AText;
}
