// ZorOS on Windows: the real folder calls, files, locks and DLLs.
#include "platform/os/ZorOS.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/vcl/SysUtils.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// NOTE: <windows.h> maps LoadLibrary to LoadLibraryA/W by a macro, which would rename ours.
#undef LoadLibrary

namespace ZorOS {

namespace {

// Does folder, file, lock, environment and DLL work through Win32 calls. Failures while making
// folders, reading, writing or locking become an EOSError that ends in the system's own text,
// while lookups such as an environment variable or a module name come back empty. A write goes to
// a temporary file, which is flushed and then moved over the target; a read takes the file's stamp
// from the same open handle as its bytes. Error codes are saved before clean-up calls that could
// replace them.
std::string ErrorText(DWORD Code) {
  char Buf[512] = {};
  // No arguments are passed for placeholders such as %1 in a system text, so they are left as they
  // stand.
  const DWORD N = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code, 0, Buf,
                                   static_cast<DWORD>(sizeof Buf), nullptr);
  std::string S(Buf, N);
  while (!S.empty() && (S.back() == '\r' || S.back() == '\n' || S.back() == '.' || S.back() == ' ')) S.pop_back();
  // A code without a system text gives N = 0 and an empty S, so the number itself is shown, as in
  // "error 12345".
  return S.empty() ? "error " + std::to_string(Code) : S;
}

// Being noreturn lets GetFileStamp end in this call without a return value. The code is a
// parameter so that a caller can save it before closing or deleting something, which may set a new
// last error.
[[noreturn]] void Fail(const std::string& What, DWORD Code) { throw EOSError(What + ": " + ErrorText(Code)); }

bool IsDelim(char C) { return C == '\\' || C == '/'; }

// Drops trailing separators, but keeps a drive's root (C:\) and a lone separator.
std::string WithoutTrailingDelims(std::string S) {
  while (S.size() > 1 && IsDelim(S.back()) && !(S.size() == 3 && S[1] == ':')) S.pop_back();
  return S;
}

// Closes a handle when it goes out of scope.
struct THandle {
  // CreateFileA returns this same value on failure, so a failed open leaves the destructor nothing
  // to close.
  HANDLE H = INVALID_HANDLE_VALUE;
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
  }
};

// Nanoseconds since 1970 (FILETIME counts 100 ns steps since 1601).
int64_t Ticks(const FILETIME& T) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t Steps = (static_cast<uint64_t>(T.dwHighDateTime) << 32) | T.dwLowDateTime;
  // A time before 1970 comes out negative. One step past the epoch, 116444736000000001, gives 1 *
  // 100 = 100 ns.
  return (static_cast<int64_t>(Steps) - 116444736000000000LL) * 100;
}

// Asks by handle, not by name, so the stamp belongs to the file that is open even if the name
// passes to another file meanwhile. What begins the error message.
TFileStamp StampOf(HANDLE H, const std::string& What) {
  BY_HANDLE_FILE_INFORMATION Info{};
  if (!::GetFileInformationByHandle(H, &Info)) Fail(What, ::GetLastError());
  TFileStamp S;
  S.Exists = true;
  S.Device = Info.dwVolumeSerialNumber;
  S.Inode = (static_cast<uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
  S.Size = (static_cast<uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
  S.ModifiedNs = Ticks(Info.ftLastWriteTime);
  // On Windows ChangedNs carries the creation time.
  S.ChangedNs = Ticks(Info.ftCreationTime);
  return S;
}

// A missing folder on the way counts as a missing file too; callers treat both as an ordinary
// answer and not as an error.
bool IsMissing(DWORD Code) { return Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND; }

}  // namespace

// The leading :: picks the system call; without it the function would call itself.
uint32_t GetWindowsDirectoryA(char* Buffer, uint32_t Size) { return ::GetWindowsDirectoryA(Buffer, Size); }

uint32_t GetTempPathA(uint32_t Size, char* Buffer) { return ::GetTempPathA(Size, Buffer); }

// Makes the folder, or accepts one that is there, and returns it with a trailing backslash; an
// empty result means it cannot be used. Base "C:\Temp\" and user "user1" give
// "C:\Temp\zor-user1\".
std::string PrivateUserDir(const std::string& Base) {
  const std::string Dir = WithoutTrailingDelims(Base) + "\\zor-" + GetEnv("USERNAME");
  if (!::CreateDirectoryA(Dir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return {};
  const DWORD Attr = ::GetFileAttributesA(Dir.c_str());
  // "Already exists" is also reported for a plain file of that name, so the kind is checked
  // afterwards. A reparse point is refused because it can lead to another folder.
  if (Attr == INVALID_FILE_ATTRIBUTES || !(Attr & FILE_ATTRIBUTE_DIRECTORY) || (Attr & FILE_ATTRIBUTE_REPARSE_POINT))
    return {};
  return Dir + "\\";
}

std::string ModuleFileName() { return ModuleFileNameOf(nullptr); }

// A null Address leaves Module null, which stands for the program's own executable. The lookup
// does not raise the module's reference count, so nothing has to be released here.
std::string ModuleFileNameOf(const void* Address) {
  HMODULE Module = nullptr;
  if (Address &&
      !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(Address), &Module))
    return {};
  std::vector<char> Buf(MAX_PATH);
  for (;;) {
    const DWORD N = ::GetModuleFileNameA(Module, Buf.data(), static_cast<DWORD>(Buf.size()));
    if (N == 0) return {};
    // A name that was cut short is reported with N equal to the buffer size, so only a smaller N
    // is a whole name. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (N < Buf.size()) return std::string(Buf.data(), N);
    Buf.resize(Buf.size() * 2);
  }
}

std::string UserConfigDir() {
  const std::string AppData = GetEnv("APPDATA");
  return AppData.empty() ? std::string() : WithoutTrailingDelims(AppData);
}

std::string GetEnv(const char* Name) {
  std::vector<char> Buf(256);
  for (;;) {
    const DWORD N = ::GetEnvironmentVariableA(Name, Buf.data(), static_cast<DWORD>(Buf.size()));
    // An unset variable and one set to nothing both give an empty string.
    if (N == 0) return {};
    if (N < Buf.size()) return std::string(Buf.data(), N);
    // When the buffer is too small, N is the size needed with the closing zero. The loop asks
    // again, as the value may have grown in between.
    Buf.resize(N);
  }
}

// NOTE: Private needs nothing more here: folders under the user's profile carry the user's
// own access list already.
void ForceDirectories(const std::string& Dir, bool Private) {
  (void)Private;
  if (Dir.empty()) return;
  const std::string Path = WithoutTrailingDelims(Dir);
  // Skip the drive ("C:\") or the server and share of a UNC name: they cannot be made.
  size_t Prefix = 0;
  if (Path.size() >= 2 && Path[1] == ':') {
    // For "C:\a\b" the prefix is 3, so the loop below makes "C:\a" at I = 4 and "C:\a\b" at I = 6.
    Prefix = std::min<size_t>(3, Path.size());
  } else if (Path.size() >= 2 && IsDelim(Path[0]) && IsDelim(Path[1])) {
    const size_t Server = Path.find_first_of("\\/", 2);
    const size_t Share = Server == std::string::npos ? Server : Path.find_first_of("\\/", Server + 1);
    // For "\\srv\share\x" the prefix ends at the separator after the share, index 11. A name with
    // no folder after the share leaves the loop nothing to make.
    Prefix = Share == std::string::npos ? Path.size() : Share;
  }
  for (size_t I = Prefix + 1; I <= Path.size(); ++I) {
    if (I < Path.size() && !IsDelim(Path[I])) continue;
    const std::string Part = Path.substr(0, I);
    if (!::CreateDirectoryA(Part.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("Unable to create folder " + Path, ::GetLastError());
  }
  // A file that bears the folder's name also passes the loop as "already exists", so the final
  // path is checked for being a folder.
  const DWORD Attr = ::GetFileAttributesA(Path.c_str());
  if (Attr == INVALID_FILE_ATTRIBUTES) Fail("Unable to create folder " + Path, ::GetLastError());
  if (!(Attr & FILE_ATTRIBUTE_DIRECTORY)) Fail("Unable to create folder " + Path, ERROR_DIRECTORY);
}

void AtomicWriteFile(const std::string& FileName, const std::string& Data, unsigned Mode) {
  AtomicWriteFile(FileName, [&](const TWriteSink& Put) { Put(Data); }, Mode);
}

// The target keeps its old content until the move at the end, so a failure in Produce or in a
// write leaves it as it was. The temporary file lies in the same folder, which keeps the move
// within one volume.
void AtomicWriteFile(const std::string& FileName, const std::function<void(const TWriteSink&)>& Produce, unsigned Mode) {
  (void)Mode;  // access lists are inherited from the folder
  const std::string What = "Unable to write to " + FileName;
  const DWORD Attr = ::GetFileAttributesA(FileName.c_str());
  if (Attr != INVALID_FILE_ATTRIBUTES) {
    if (Attr & FILE_ATTRIBUTE_REPARSE_POINT) throw EOSError(What + ": it is a symbolic link");
    if (Attr & FILE_ATTRIBUTE_DIRECTORY) throw EOSError(What + ": it is not a regular file");
  }
  // The process id separates processes and the interlocked counter separates threads and repeated
  // calls; CREATE_NEW fails if the name is taken all the same.
  static LONG Counter = 0;
  const std::string Temp = FileName + "." + std::to_string(::GetCurrentProcessId()) + "." +
                           std::to_string(::InterlockedIncrement(&Counter)) + ".tmp";
  {
    THandle F;
    F.H = ::CreateFileA(Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (F.H == INVALID_HANDLE_VALUE) Fail(What, ::GetLastError());
    // Keeps the first write error. Put then ignores further data, and the error is raised once
    // Produce has returned.
    DWORD Code = 0;
    const auto Put = [&](std::string_view Data) {
      for (size_t Done = 0; Code == 0 && Done < Data.size();) {
        // WriteFile takes a 32-bit length, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three calls if each writes its whole piece.
        const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Data.size() - Done, size_t{1} << 30));
        DWORD Written = 0;
        if (::WriteFile(F.H, Data.data() + Done, Chunk, &Written, nullptr)) Done += Written;
        else Code = ::GetLastError();
      }
    };
    try {
      Produce(Put);
    } catch (...) {
      ::CloseHandle(F.H);
      // The handle was closed by hand because a file opened without sharing cannot be deleted; the
      // reset keeps THandle from closing it twice.
      F.H = INVALID_HANDLE_VALUE;
      ::DeleteFileA(Temp.c_str());
      throw;
    }
    // The data is forced to disk before the new file takes over the target's name.
    if (Code == 0 && !::FlushFileBuffers(F.H)) Code = ::GetLastError();
    if (Code != 0) {
      ::CloseHandle(F.H);
      F.H = INVALID_HANDLE_VALUE;
      ::DeleteFileA(Temp.c_str());
      Fail(What, Code);
    }
  }
  // The block above has ended and closed the handle, which would otherwise stand in the way of the
  // move.
  if (!::MoveFileExA(Temp.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD Code = ::GetLastError();
    ::DeleteFileA(Temp.c_str());
    Fail(What, Code);
  }
}

// Returns false with Data and Stamp reset when the file is missing, and throws on other errors.
// Both outputs are set only after the last read, so an exception leaves them untouched.
bool ReadWholeFile(const std::string& FileName, std::string& Data, TFileStamp& Stamp) {
  const std::string What = "Unable to read " + FileName;
  THandle F;
  // Full sharing lets others write, rename or delete the file while it is being read.
  F.H = ::CreateFileA(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (F.H == INVALID_HANDLE_VALUE) {
    const DWORD Code = ::GetLastError();
    if (!IsMissing(Code)) Fail(What, Code);
    Data.clear();
    Stamp = TFileStamp{};
    return false;
  }
  // Taken before the first read, so a write that comes later can show up as a difference from this
  // stamp.
  const TFileStamp S = StampOf(F.H, What);
  std::string Result;
  Result.reserve(static_cast<size_t>(S.Size));
  char Chunk[65536];
  for (;;) {
    DWORD N = 0;
    if (!::ReadFile(F.H, Chunk, static_cast<DWORD>(sizeof Chunk), &N, nullptr)) Fail(What, ::GetLastError());
    if (N == 0) break;
    Result.append(Chunk, N);
  }
  Data = std::move(Result);
  Stamp = S;
  return true;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data) {
  TFileStamp Stamp;
  return ReadWholeFile(FileName, Data, Stamp);
}

TFileStamp GetFileStamp(const std::string& FileName) {
  THandle F;
  // Asks for attributes alone; the backup flag is what allows a folder to be opened as well.
  F.H = ::CreateFileA(FileName.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (F.H != INVALID_HANDLE_VALUE) return StampOf(F.H, "Unable to read " + FileName);
  const DWORD Code = ::GetLastError();
  if (IsMissing(Code)) return {};
  Fail("Unable to read " + FileName, Code);
}

// NOTE: folders shared between users are guarded by their access lists on Windows.
std::string SharedFileRefusal(const std::string&) { return {}; }

// Locks a companion ".lock" file. A lock on FileName itself would stay with the old file once
// AtomicWriteFile moves a new one into its place.
TFileLock::TFileLock(const std::string& FileName, int TimeoutMs) {
  const std::string LockName = FileName + ".lock";
  HANDLE H = ::CreateFileA(LockName.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) Fail("Unable to lock " + FileName, ::GetLastError());
  // A negative timeout waits inside LockFileEx without limit. Zero or more makes each try return
  // at once, and the loop does the waiting.
  const DWORD Flags = LOCKFILE_EXCLUSIVE_LOCK | (TimeoutMs >= 0 ? LOCKFILE_FAIL_IMMEDIATELY : 0);
  const ULONGLONG Deadline = ::GetTickCount64() + static_cast<ULONGLONG>(TimeoutMs < 0 ? 0 : TimeoutMs);
  // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms. The deadline is looked at after a try, so a
  // timeout of 0 still tries once.
  for (DWORD Pause = 1;; Pause = std::min<DWORD>(Pause * 2, 50)) {
    OVERLAPPED Where{};
    if (::LockFileEx(H, Flags, 0, MAXDWORD, MAXDWORD, &Where)) break;
    const DWORD Code = ::GetLastError();
    if (Code != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= Deadline) {
      ::CloseHandle(H);
      if (Code == ERROR_LOCK_VIOLATION)
        throw EOSError("Unable to lock " + FileName + ": it is locked by another process (waited " +
                       std::to_string(TimeoutMs) + " ms)");
      Fail("Unable to lock " + FileName, Code);
    }
    ::Sleep(Pause);
  }
  // Stored last: if the constructor throws, the destructor does not run, which is why the failure
  // branch closes the handle itself.
  FHandle = reinterpret_cast<intptr_t>(H);
}

TFileLock::~TFileLock() {
  // -1 is INVALID_HANDLE_VALUE as an integer and stands for no lock held.
  if (FHandle == -1) return;
  HANDLE H = reinterpret_cast<HANDLE>(FHandle);
  OVERLAPPED Where{};
  ::UnlockFileEx(H, 0, MAXDWORD, MAXDWORD, &Where);
  ::CloseHandle(H);
}

// Returns null on failure and writes Error only then, so a caller should test the result and not
// the text.
void* LoadLibrary(const std::string& FileName, std::string& Error) {
  HMODULE H = ::LoadLibraryA(FileName.c_str());
  if (!H) Error = "Unable to load " + FileName + ": " + ErrorText(::GetLastError());
  return H;
}

void* GetProcAddress(void* Handle, const char* Name) {
  if (!Handle) return nullptr;
  const FARPROC Proc = ::GetProcAddress(static_cast<HMODULE>(Handle), Name);
  // A code address handed on as a plain pointer, the way dlsym gives it.
  void* Result = nullptr;
  // The copy below moves the raw bytes of the address, which needs both pointer kinds to be
  // equally wide.
  static_assert(sizeof Result == sizeof Proc);
  std::memcpy(&Result, &Proc, sizeof Result);
  return Result;
}

void FreeLibrary(void* Handle) {
  if (Handle) ::FreeLibrary(static_cast<HMODULE>(Handle));
}

const char* SharedLibraryExt() { return ".dll"; }

}  // namespace ZorOS
