// TestEnv: what the tests need from the operating system the same way on every platform —
// environment variables, a private registry, and running a program with its output captured.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace TestEnv {

void SetEnv(const std::string& AName, const std::string& AValue);
void UnsetEnv(const std::string& AName);
// The value, or nullptr when unset.
const char* GetEnv(const char* AName);

// Sets a variable for its lifetime and then puts the old value (or its absence) back.
class TScopedEnv {
public:
  TScopedEnv(std::string AName, const std::string& AValue);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
  std::string FName, FOld;
  bool FHad = false;
};

int ProcessId();

// The registry this process and the programs it starts see while the object lives:
// ZOR_REGISTRY names it. Elsewhere it is a database file in Dir; on Windows the same text
// names a key below HKEY_CURRENT_USER that stands in for the user's whole hive.
class TPrivateRegistry {
public:
  explicit TPrivateRegistry(const std::filesystem::path& ADir);
  ~TPrivateRegistry();
  TPrivateRegistry(const TPrivateRegistry&) = delete;
  TPrivateRegistry& operator=(const TPrivateRegistry&) = delete;

  const std::string& Name() const { return FName; }
  // True once a store has been opened on it.
  bool Exists() const;

private:
  std::string FName;
  TScopedEnv FEnv;
};

// Lines of a registry key's values put in the order every platform can promise.
// NOTE: Wine's registry lists a key's values by name, where Windows and our database list
// them in the order they were first written; on Windows lists are compared sorted.
std::vector<std::string> AsListed(std::vector<std::string> ALines);

#ifdef _WIN32
// A value under HKEY_CURRENT_USER as the system's registry keeps it; false when missing.
bool ReadRawValue(const std::string& AKey, const std::string& AName, unsigned& AType, std::string& AData);
#endif

// The system's Windows folder on Windows; elsewhere ADir.
std::filesystem::path WindowsFolder(const std::filesystem::path& ADir);

std::string ReadFile(const std::filesystem::path& AFile);
void WriteFile(const std::filesystem::path& AFile, const std::string& AData);

struct TRunResult {
  int Code = -1;  // the exit status; -1 when the program did not start or did not end normally
  std::string Out, Err;
};

struct TRunOptions {
  std::string Input;                                      // its standard input
  std::filesystem::path Dir;                              // its working folder ("" = ours)
  std::vector<std::pair<std::string, std::string>> Env;  // variables set for it alone
};

// Runs AProgram with AArgs and waits for it; its standard streams go through files in
// AScratch.
TRunResult RunProgram(const std::string& AProgram, const std::vector<std::string>& AArgs,
                      const std::filesystem::path& AScratch, const TRunOptions& AOptions = {});

}  // namespace TestEnv
