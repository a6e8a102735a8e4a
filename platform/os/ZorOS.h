// ZorOS: the few operating-system calls the stand-in needs, one header for every platform
// (ZorOSPosix.cpp, ZorOSWin32.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ZorOS {

// The Windows folder: writes it (without a trailing separator) and a terminating NUL into
// Buffer; answers the number of characters placed, 0 on failure, and the size needed
// (counting the NUL) when Size is too small. Elsewhere: $ZOR_WINDOWS_DIR, else the user's
// configuration folder.
uint32_t GetWindowsDirectoryA(char* Buffer, uint32_t Size);
// The folder for temporary files, with one trailing separator; answers as above. Elsewhere:
// $TMPDIR, else a private per-user folder under /tmp (made readable by its owner only).
uint32_t GetTempPathA(uint32_t Size, char* Buffer);
// The per-user private folder Base/zor-<uid> with a trailing separator, made readable by its
// owner only; "" when it cannot be made or is a symbolic link, not a folder, or someone
// else's. GetTempPathA uses it under /tmp.
std::string PrivateUserDir(const std::string& Base);

// The running program's full file name.
std::string ModuleFileName();
// The full file name of the module (program or shared library) that holds Address.
std::string ModuleFileNameOf(const void* Address);
// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config (no trailing separator).
std::string UserConfigDir();
// An environment variable's value; "" when unset.
std::string GetEnv(const char* Name);

// Makes the folder (and its parents) if missing; with Private, a new folder is made readable
// by its owner only, and an existing one must belong to the current user. Raises EOSError
// naming the folder on failure.
void ForceDirectories(const std::string& Dir, bool Private = false);

// Replaces FileName by Data in one atomic step: a temporary file in the same folder
// (.NAME.XXXXXX), flushed, then renamed over the target. Refuses (EOSError) to write through a
// symbolic link at the target. An existing file keeps its mode; a new one gets Mode less the
// umask, as any file the user creates.
void AtomicWriteFile(const std::string& FileName, const std::string& Data, unsigned Mode = 0666);
// Receives a file's bytes in pieces, in order.
using TWriteSink = std::function<void(std::string_view)>;
// The same for the bytes Produce hands to its sink, so that they need never be in memory at
// once. What Produce raises ends the write: the file stays as it was.
void AtomicWriteFile(const std::string& FileName, const std::function<void(const TWriteSink&)>& Produce,
                     unsigned Mode = 0666);
// Reads a whole file; false when it does not exist. Raises EOSError on other failures.
bool ReadWholeFile(const std::string& FileName, std::string& Data);

// What identifies one version of a file: a changed stamp means the file was replaced or
// written. Exists is false for a missing file (the other fields are then 0).
struct TFileStamp {
  bool Exists = false;
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t ModifiedNs = 0, ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};
// Reads a whole file together with the stamp of the version read; false when it does not
// exist. Raises EOSError on other failures.
bool ReadWholeFile(const std::string& FileName, std::string& Data, TFileStamp& Stamp);
// The stamp of a file as it is now (following symbolic links); Exists false when missing.
// Raises EOSError when the file cannot be looked at.
TFileStamp GetFileStamp(const std::string& FileName);

// "" when Path may be used by this user; otherwise the reason, naming the file and its owner:
// the file exists in a shared folder (sticky, or writable by group/others) and is not owned by
// the current user or may be written by others. A symbolic link counts by its own owner.
// Windows: always "".
std::string SharedFileRefusal(const std::string& Path);

// An exclusive advisory lock between processes on a lock file beside FileName, held for the
// object's lifetime. Waits at most TimeoutMs milliseconds (for ever when negative), then
// raises EOSError saying that FileName is locked by another process.
class TFileLock {
public:
  explicit TFileLock(const std::string& FileName, int TimeoutMs = -1);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

private:
  intptr_t FHandle = -1;
};

#ifndef _WIN32
// Reads a whole file as a store must read a file that others may have planted: without
// following a symbolic link at FileName, without blocking, and only a regular file that
// SharedFileRefusal accepts (checked on the file opened); false when it does not exist.
// Raises EOSError naming the file otherwise, and on other failures.
bool ReadStoreFile(const std::string& FileName, std::string& Data, TFileStamp& Stamp);

// A file opened as ReadStoreFile opens it and read in pieces, as often as needed: every read
// sees the version opened, however the path is replaced meanwhile, and the file need never be
// in memory at once.
class TStoreFileReader {
public:
  // Raises EOSError as ReadStoreFile does; a missing file reads as empty, Exists false.
  explicit TStoreFileReader(const std::string& FileName);
  ~TStoreFileReader();
  TStoreFileReader(const TStoreFileReader&) = delete;
  TStoreFileReader& operator=(const TStoreFileReader&) = delete;
  bool Exists() const { return FHandle >= 0; }
  // The stamp of the version opened.
  const TFileStamp& Stamp() const { return FStamp; }
  // Up to Size bytes from Offset into Buffer, fewer only at the end (0 past it). Raises
  // EOSError naming the file on failure.
  size_t ReadAt(uint64_t Offset, char* Buffer, size_t Size);

private:
  int FHandle = -1;
  TFileStamp FStamp;
  std::string FWhat;
};

// An exclusive advisory lock between processes on a file that is only ever replaced whole
// (AtomicWriteFile), taken on the file itself (on its folder while there is none) and checked,
// once granted, to be still the one at that path: no lock file is left beside it. Waits at most
// TimeoutMs milliseconds (for ever when negative), then raises EOSError saying that FileName
// is locked by another process; EOSError naming the file too when it is a symbolic link or not
// a regular file.
class TReplacedFileLock {
public:
  TReplacedFileLock(const std::string& FileName, int TimeoutMs);
  ~TReplacedFileLock();
  TReplacedFileLock(const TReplacedFileLock&) = delete;
  TReplacedFileLock& operator=(const TReplacedFileLock&) = delete;

private:
  int FHandle = -1;
};

// Removes the temporary files that writers of FileName killed inside AtomicWriteFile left
// beside it (the current user's only). Call it holding FileName's TReplacedFileLock: every
// writer that is alive holds it while its temporary file exists.
void RemoveStaleTemporaries(const std::string& FileName);
#endif

// Shared libraries. LoadLibrary answers nullptr and sets Error on failure.
void* LoadLibrary(const std::string& FileName, std::string& Error);
void* GetProcAddress(void* Handle, const char* Name);
void FreeLibrary(void* Handle);
// The file name extension of shared libraries on this platform (".so", ".dll").
const char* SharedLibraryExt();

}  // namespace ZorOS
