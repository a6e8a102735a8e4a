// Test helpers for the runtime: a private registry database and folders, and sample forms.
#pragma once

#include <string>

class TForm;

// A scratch folder of its own (under $ZOR_TEST_TMP) holding the registry database, the
// Windows folder and the temporary folder the stores see while it lives; removed at the end.
class TZorTestEnv {
public:
  explicit TZorTestEnv(const std::string& ATag);
  ~TZorTestEnv();
  TZorTestEnv(const TZorTestEnv&) = delete;
  TZorTestEnv& operator=(const TZorTestEnv&) = delete;

  const std::string& Dir() const { return FDir; }
  std::string RegistryFile() const { return FDir + "/registry.db"; }
  std::string WindowsDir() const { return FDir + "/windows"; }
  std::string TempDir() const { return FDir + "/temp/"; }

private:
  std::string FDir;
  std::string FOld[3];
  bool FHad[3] = {false, false, false};
};

// The whole text of a file; "" when it does not exist.
std::string ReadFileText(const std::string& AFileName);
void WriteFileText(const std::string& AFileName, const std::string& AText);
