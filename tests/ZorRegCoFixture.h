// Test helpers for the runtime: a private registry database and folders, and sample forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TForm;
namespace TestEnv {
class TPrivateRegistry;
class TScopedEnv;
}  // namespace TestEnv

// A scratch folder of its own (under $ZOR_TEST_TMP) holding the registry database, the
// Windows folder and the temporary folder the stores see while it lives; removed at the end.
class TZorTestEnv {
public:
  explicit TZorTestEnv(const std::string& ATag);
  ~TZorTestEnv();
  TZorTestEnv(const TZorTestEnv&) = delete;
  TZorTestEnv& operator=(const TZorTestEnv&) = delete;

  const std::string& Dir() const { return FDir; }
  // True once a store has been opened on the private registry.
  bool RegistryOpened() const;
  // NOTE: on Windows the stores ask the system for the Windows folder, which no variable
  // moves: this is then the system's own.
  std::string WindowsDir() const;
  std::string TempDir() const;

private:
  std::string FDir;
  std::unique_ptr<TestEnv::TPrivateRegistry> FRegistry;
  std::vector<std::unique_ptr<TestEnv::TScopedEnv>> FEnv;
};

// The whole text of a file; "" when it does not exist.
std::string ReadFileText(const std::string& AFileName);
void WriteFileText(const std::string& AFileName, const std::string& AText);
