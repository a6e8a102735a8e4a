// TestEnv: the operating-system calls behind the tests' helpers, for Windows and POSIX.
#include "TestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestEnv {

void SetEnv(const std::string& AName, const std::string& AValue) {
#ifdef _WIN32
  // The C runtime keeps its own copy of the environment, and that copy is what GetEnv reads
  // through std::getenv.
  _putenv_s(AName.c_str(), AValue.c_str());
  ::SetEnvironmentVariableA(AName.c_str(), AValue.c_str());  // what the Win32 calls read
#else
  ::setenv(AName.c_str(), AValue.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& AName) {
#ifdef _WIN32
  _putenv_s(AName.c_str(), "");
  ::SetEnvironmentVariableA(AName.c_str(), nullptr);
#else
  ::unsetenv(AName.c_str());
#endif
}

const char* GetEnv(const char* AName) { return std::getenv(AName); }

TScopedEnv::TScopedEnv(std::string AName, const std::string& AValue) : FName(std::move(AName)) {
  // The old value is copied into FOld before SetEnv runs, because the pointer from getenv may not
  // outlive a change to the variable.
  if (const char* Old = GetEnv(FName.c_str())) {
    FHad = true;
    FOld = Old;
  }
  SetEnv(FName, AValue);
}

TScopedEnv::~TScopedEnv() {
  // An unset variable and an empty one are different states, so FHad decides between restoring and
  // removing. Objects for the same name must end in reverse order of creation, or an older value
  // returns too early.
  if (FHad) SetEnv(FName, FOld);
  else UnsetEnv(FName);
}

int ProcessId() {
#ifdef _WIN32
  return static_cast<int>(::GetCurrentProcessId());
#else
  return static_cast<int>(::getpid());
#endif
}

TPrivateRegistry::TPrivateRegistry(const std::filesystem::path& ADir)
    : FName((ADir / "registry.db").string()), FEnv("ZOR_REGISTRY", FName) {}

// The key goes first; FEnv is a member, so ZOR_REGISTRY gets its old value back only after this
// body. Elsewhere the body is empty and the database file stays in its folder for the caller to
// remove.
TPrivateRegistry::~TPrivateRegistry() {
#ifdef _WIN32
  ::RegDeleteTreeA(HKEY_CURRENT_USER, FName.c_str());
  ::RegDeleteKeyA(HKEY_CURRENT_USER, FName.c_str());
#endif
}

bool TPrivateRegistry::Exists() const {
#ifdef _WIN32
  HKEY Key = nullptr;
  // Opens for reading only, since a call that creates the key would make the answer true by
  // asking.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, FName.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(Key);
  return true;
#else
  return std::filesystem::exists(FName);
#endif
}

std::vector<std::string> AsListed(std::vector<std::string> ALines) {
#ifdef _WIN32
  // Sorting loses the original order, so expected and actual lines both have to pass through here
  // before they are compared.
  std::sort(ALines.begin(), ALines.end());
#endif
  return ALines;
}

#ifdef _WIN32
bool ReadRawValue(const std::string& AKey, const std::string& AName, unsigned& AType, std::string& AData) {
  HKEY Key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, AKey.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
  DWORD Type = 0, Size = 0;
  // The first query has no buffer and only reports type and size; the second fills AData, and the
  // final resize follows the size it reports. The bytes are kept raw, so a string value includes
  // its terminating zero if one was stored.
  LONG Rc = ::RegQueryValueExA(Key, AName.c_str(), nullptr, &Type, nullptr, &Size);
  AData.assign(Size, '\0');
  if (Rc == ERROR_SUCCESS)
    Rc = ::RegQueryValueExA(Key, AName.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(AData.data()), &Size);
  ::RegCloseKey(Key);
  AData.resize(Size);
  AType = Type;
  return Rc == ERROR_SUCCESS;
}
#endif

std::filesystem::path WindowsFolder(const std::filesystem::path& ADir) {
#ifdef _WIN32
  (void)ADir;
  char Buf[MAX_PATH] = {};
  return std::filesystem::path(std::string(Buf, ::GetWindowsDirectoryA(Buf, MAX_PATH)));
#else
  return ADir;
#endif
}

std::string ReadFile(const std::filesystem::path& AFile) {
  // A file that can't be opened reads as an empty string, with no error. Binary mode keeps the
  // line ends as they are on disk.
  std::ifstream In(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteFile(const std::filesystem::path& AFile, const std::string& AData) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends.
  // RunProgram relies on that when it starts a program that reads the file.
  std::ofstream(AFile, std::ios::binary | std::ios::trunc) << AData;
}

namespace {

#ifdef _WIN32
// One argument as the C runtime's command-line parser reads it back.
std::string QuoteArg(const std::string& A) {
  // An empty argument must be quoted or it would vanish from the command line. Backslashes alone
  // need no quoting.
  if (!A.empty() && A.find_first_of(" \t\"") == std::string::npos) return A;
  std::string R = "\"";
  size_t Slashes = 0;
  for (const char C : A) {
    if (C == '\\') {
      ++Slashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There a run of n becomes 2n + 1, so one
    // backslash and a quote turn into three backslashes and the quote; before other characters the
    // run is copied unchanged.
    R.append(C == '"' ? Slashes * 2 + 1 : Slashes, '\\');
    Slashes = 0;
    R += C;
  }
  // The closing quote follows, so a trailing run is doubled to keep the last backslash from
  // escaping it.
  R.append(Slashes * 2, '\\');
  return R + "\"";
}

// Our environment with AEnv's variables replaced, as CreateProcess takes it.
std::string EnvBlock(const std::vector<std::pair<std::string, std::string>>& AEnv) {
  std::vector<std::string> Vars;
  char* All = ::GetEnvironmentStringsA();
  // The block is a row of zero-terminated strings and ends with an empty one.
  for (const char* P = All; P && *P; P += std::char_traits<char>::length(P) + 1) Vars.emplace_back(P);
  ::FreeEnvironmentStringsA(All);
  for (const auto& [Name, Value] : AEnv) {
    // Windows ignores case in variable names, so setting PATH must replace Path. The test for =
    // right after the name keeps PATH from also removing PATHEXT.
    std::erase_if(Vars, [&](const std::string& V) {
      return V.size() > Name.size() && V[Name.size()] == '=' &&
             ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, V.data(), static_cast<int>(Name.size()),
                              Name.data(), static_cast<int>(Name.size())) == CSTR_EQUAL;
    });
    Vars.push_back(Name + "=" + Value);
  }
  std::string Block;
  for (const std::string& V : Vars) Block += V + '\0';
  // The additional zero closes the block.
  return Block + '\0';
}

HANDLE OpenStd(const std::filesystem::path& AFile, bool AWrite) {
  // TRUE makes the handle inheritable; without it the child could not use the file as a standard
  // stream.
  SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
  return ::CreateFileA(AFile.string().c_str(), AWrite ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &Sa, AWrite ? CREATE_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// NOTE: a Windows program's C runtime writes its text output with CRLF; the tests compare
// lines, so the output is read back with plain line ends.
std::string PlainLines(std::string S) {
  std::erase(S, '\r');
  return S;
}

TRunResult Start(const std::string& AProgram, const std::vector<std::string>& AArgs, const std::filesystem::path& AIn,
                 const std::filesystem::path& AOut, const std::filesystem::path& AErr, const TRunOptions& AOptions) {
  std::string Cmd = QuoteArg(AProgram);
  for (const std::string& A : AArgs) Cmd += " " + QuoteArg(A);
  std::string Env = EnvBlock(AOptions.Env);
  STARTUPINFOA Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESTDHANDLES;
  Si.hStdInput = OpenStd(AIn, false);
  Si.hStdOutput = OpenStd(AOut, true);
  Si.hStdError = OpenStd(AErr, true);
  PROCESS_INFORMATION Pi{};
  const std::string Dir = AOptions.Dir.string();
  const BOOL Started = ::CreateProcessA(AProgram.c_str(), Cmd.data(), nullptr, nullptr, TRUE, 0, Env.data(),
                                        Dir.empty() ? nullptr : Dir.c_str(), &Si, &Pi);
  // The child holds its own inherited handles, so ours are closed here whether or not it started.
  for (HANDLE H : {Si.hStdInput, Si.hStdOutput, Si.hStdError}) ::CloseHandle(H);
  TRunResult R;
  std::string Trouble;  // why there is no exit status, for the failure's message
  DWORD Code = ::GetLastError();
  if (Started) {
    ::WaitForSingleObject(Pi.hProcess, INFINITE);
    // An unhandled exception becomes the exit code, a number far above 255, such as 3221225477 for
    // an access violation. Such a run leaves R.Code at -1 and is described in R.Err.
    if (!::GetExitCodeProcess(Pi.hProcess, &Code)) Trouble = "no exit status";
    else if (Code <= 255) R.Code = static_cast<int>(Code);
    else Trouble = "ended by exception " + std::to_string(Code);
    ::CloseHandle(Pi.hThread);
    ::CloseHandle(Pi.hProcess);
  } else {
    Trouble = "could not start: error " + std::to_string(Code);
  }
  R.Out = PlainLines(ReadFile(AOut));
  R.Err = PlainLines(ReadFile(AErr));
  if (!Trouble.empty()) R.Err += "[" + AProgram + " " + Trouble + "]\n";
  return R;
}
#else
TRunResult Start(const std::string& AProgram, const std::vector<std::string>& AArgs, const std::filesystem::path& AIn,
                 const std::filesystem::path& AOut, const std::filesystem::path& AErr, const TRunOptions& AOptions) {
  const pid_t Pid = ::fork();
  // The child leaves through execv or _exit and never returns into the test code. _exit skips the
  // exit handlers and stream buffers copied from the parent. A failed setup or exec reaches the
  // parent as status 127.
  if (Pid == 0) {
    const auto Redirect = [](const std::filesystem::path& P, int Fd, int Flags) {
      const int F = ::open(P.c_str(), Flags, 0600);
      if (F < 0) ::_exit(127);
      ::dup2(F, Fd);
      ::close(F);
    };
    Redirect(AIn, 0, O_RDONLY);
    Redirect(AOut, 1, O_WRONLY | O_CREAT | O_TRUNC);
    Redirect(AErr, 2, O_WRONLY | O_CREAT | O_TRUNC);
    // Comes after the redirections, so relative stream paths are resolved in our folder. A
    // relative AProgram, however, is looked up from the new one.
    if (!AOptions.Dir.empty() && ::chdir(AOptions.Dir.c_str()) != 0) ::_exit(127);
    for (const auto& [Name, Value] : AOptions.Env) ::setenv(Name.c_str(), Value.c_str(), 1);
    // The array borrows the strings' own buffers and needs the closing nullptr that marks its end
    // for execv.
    std::vector<char*> Argv{const_cast<char*>(AProgram.c_str())};
    for (const std::string& A : AArgs) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    ::execv(AProgram.c_str(), Argv.data());
    ::_exit(127);
  }
  TRunResult R;
  int Status = 0;
  // Code stays -1 if fork fails or a signal ends the child. The wait also ensures the output files
  // are read after the program has finished.
  if (Pid > 0 && ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) R.Code = WEXITSTATUS(Status);
  R.Out = ReadFile(AOut);
  R.Err = ReadFile(AErr);
  return R;
}
#endif

}  // namespace

TRunResult RunProgram(const std::string& AProgram, const std::vector<std::string>& AArgs,
                      const std::filesystem::path& AScratch, const TRunOptions& AOptions) {
  // The names are fixed, so a later run in the same folder overwrites the earlier files, and runs
  // at the same time need separate folders. The input file is written even without input, which
  // gives the program an immediate end of file.
  const auto In = AScratch / "stdin.txt", Out = AScratch / "stdout.txt", Err = AScratch / "stderr.txt";
  WriteFile(In, AOptions.Input);
  return Start(AProgram, AArgs, In, Out, Err, AOptions);
}

}  // namespace TestEnv
