// ZorOS on Linux and other POSIX systems: the Windows folder calls stood in for, files, locks,
// shared libraries.
#include "platform/os/ZorOS.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>
#include <string_view>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace ZorOS {

namespace {

std::string ErrorText(int Code) { return std::strerror(Code); }

[[noreturn]] void Fail(const std::string& What, int Code) { throw EOSError(What + ": " + ErrorText(Code)); }

// Answers as the Windows folder calls do: the length placed, or the size needed with the NUL.
uint32_t Answer(const std::string& S, char* Buffer, uint32_t Size) {
  if (S.empty() || S.size() >= UINT32_MAX) return 0;
  const auto Length = static_cast<uint32_t>(S.size());
  if (Buffer == nullptr || Size <= Length) return Length + 1;
  std::memcpy(Buffer, S.data(), Length);
  Buffer[Length] = '\0';
  return Length;
}

std::string WithoutTrailingSlashes(std::string S) {
  while (S.size() > 1 && S.back() == '/') S.pop_back();
  return S;
}

// mkdir -p: each missing folder made with Mode. Answers 0 or the errno of the failure.
int MakeDirs(const std::string& Dir, mode_t Mode) {
  for (size_t Pos = 1; Pos <= Dir.size(); ++Pos) {
    if (Pos < Dir.size() && Dir[Pos] != '/') continue;
    const std::string Part = Dir.substr(0, Pos);
    if (::mkdir(Part.c_str(), Mode) != 0 && errno != EEXIST) return errno;
  }
  struct stat St{};
  if (::stat(Dir.c_str(), &St) != 0) return errno;
  return S_ISDIR(St.st_mode) ? 0 : ENOTDIR;
}

std::string FolderOf(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return FileName.substr(0, Slash);
}

void WriteAll(int Fd, std::string_view Data, const std::string& What) {
  size_t Done = 0;
  while (Done < Data.size()) {
    const ssize_t N = ::write(Fd, Data.data() + Done, Data.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Fail(What, errno);
    Done += static_cast<size_t>(N);
  }
}

void SyncFolder(const std::string& Dir) {
  const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);  // NOTE: best effort; the rename has happened, and some file systems refuse this
  ::close(Fd);
}

TFileStamp StampOf(const struct stat& St) {
  TFileStamp S;
  S.Exists = true;
  S.Device = static_cast<uint64_t>(St.st_dev);
  S.Inode = static_cast<uint64_t>(St.st_ino);
  S.Size = static_cast<uint64_t>(St.st_size);
  S.ModifiedNs = static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
  S.ChangedNs = static_cast<int64_t>(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
  return S;
}

// "NAME (uid N)", or "uid N" for a user without an entry.
std::string OwnerName(uid_t Uid) {
  struct passwd Pw{};
  struct passwd* Found = nullptr;
  std::vector<char> Buf(16384);
  const std::string Id = "uid " + std::to_string(Uid);
  if (::getpwuid_r(Uid, &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Found->pw_name)
    return std::string(Found->pw_name) + " (" + Id + ")";
  return Id;
}

// True when Gid is the current user's own group that lists no other member: writable by that
// group is writable by nobody else.
bool OwnPrivateGroup(gid_t Gid) {
  if (Gid != ::getegid()) return false;
  struct group Gr{};
  struct group* Found = nullptr;
  std::vector<char> Buf(16384);
  if (::getgrgid_r(Gid, &Gr, Buf.data(), Buf.size(), &Found) != 0 || !Found) return false;
  return Found->gr_mem == nullptr || Found->gr_mem[0] == nullptr;
}

// True when users other than the owner may write what St describes.
bool OthersMayWrite(const struct stat& St) {
  if ((St.st_mode & S_IWOTH) != 0) return true;
  return (St.st_mode & S_IWGRP) != 0 && !OwnPrivateGroup(St.st_gid);
}

// SharedFileRefusal for the file Path whose own status (not following a link) is St.
std::string SharedRefusalOf(const std::string& Path, const struct stat& St) {
  const std::string Dir = FolderOf(Path);
  struct stat D{};
  // NOTE: a folder that cannot be looked at cannot be used either; that failure is reported
  // when the file is opened.
  if (::stat(Dir.c_str(), &D) != 0) return {};
  if ((D.st_mode & S_ISVTX) == 0 && !OthersMayWrite(D)) return {};
  const std::string Owner = OwnerName(St.st_uid);
  if (St.st_uid != ::geteuid())
    return Path + " belongs to " + Owner + ", not to the current user, and lies in the shared folder " + Dir;
  if (!S_ISLNK(St.st_mode) && OthersMayWrite(St))
    return Path + " (owner " + Owner + ") may be written by other users and lies in the shared folder " + Dir;
  return {};
}

// The temporary file of AtomicWriteFile: .NAME.XXXXXX beside FileName, made new with Mode
// (less the umask). Answers its descriptor and sets Temp to its name.
int MakeTemporary(const std::string& FileName, unsigned Mode, std::string& Temp) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t Slash = FileName.rfind('/');
  const std::string Prefix = (Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1)) + "." +
                             FileName.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".";
  static thread_local std::mt19937_64 Rng(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
  for (int Try = 0; Try < 100; ++Try) {
    Temp = Prefix;
    for (int I = 0; I < 6; ++I) Temp += Letters[Rng() % (sizeof Letters - 1)];
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(Mode));
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
}

// Takes an exclusive flock on Fd, waiting at most TimeoutMs (for ever when negative). Answers
// 0, or the errno of the failure (EWOULDBLOCK when the time ran out).
int LockWithin(int Fd, int TimeoutMs) {
  if (TimeoutMs < 0) {
    while (::flock(Fd, LOCK_EX) != 0)
      if (errno != EINTR) return errno;
    return 0;
  }
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (int Pause = 1;; Pause = std::min(Pause * 2, 50)) {
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto Now = std::chrono::steady_clock::now();
    if (Now >= Deadline) return EWOULDBLOCK;
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now).count();
    ::usleep(static_cast<useconds_t>(std::min<int64_t>(Pause, Left + 1)) * 1000);
  }
}

[[noreturn]] void FailLock(const std::string& FileName, int Code, int TimeoutMs) {
  if (Code == EWOULDBLOCK)
    throw EOSError("Unable to lock " + FileName + ": it is locked by another process (waited " +
                   std::to_string(TimeoutMs) + " ms)");
  Fail("Unable to lock " + FileName, Code);
}

// Reads what is left of the open file Fd (of status St) into Data and closes it; What names
// the file in errors.
void ReadAll(int Fd, const struct stat& St, const std::string& What, std::string& Data) {
  std::string Result;
  Result.resize(static_cast<size_t>(St.st_size));
  size_t Done = 0;
  // NOTE: once the size fstat gave is read, the end is probed with a small buffer: growing
  // the result there would double its room for a file that did not grow.
  char Probe[4096];
  for (;;) {
    const bool Full = Done == Result.size();
    const ssize_t N = Full ? ::read(Fd, Probe, sizeof Probe) : ::read(Fd, Result.data() + Done, Result.size() - Done);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      const int Code = errno;
      ::close(Fd);
      Fail(What, Code);
    }
    if (N == 0) break;
    if (Full) Result.append(Probe, static_cast<size_t>(N));  // the file grew since fstat
    Done += static_cast<size_t>(N);
  }
  ::close(Fd);
  Result.resize(Done);
  Data = std::move(Result);
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

}  // namespace

uint32_t GetWindowsDirectoryA(char* Buffer, uint32_t Size) {
  std::string Dir = GetEnv("ZOR_WINDOWS_DIR");
  if (Dir.empty()) Dir = UserConfigDir();
  if (Dir.empty()) return 0;
  Dir = WithoutTrailingSlashes(Dir);
  // NOTE: the Windows folder always exists on Windows, and INI files with a bare name land in
  // it; so a missing one is made here (owner only, as a configuration folder should be).
  MakeDirs(Dir, 0700);
  return Answer(Dir, Buffer, Size);
}

uint32_t GetTempPathA(uint32_t Size, char* Buffer) {
  std::string Dir = GetEnv("TMPDIR");
  Dir = Dir.empty() ? PrivateUserDir("/tmp") : WithoutTrailingSlashes(Dir);
  if (Dir.empty()) return 0;
  if (Dir.back() != '/') Dir += '/';
  return Answer(Dir, Buffer, Size);
}

std::string PrivateUserDir(const std::string& Base) {
  const std::string Dir = WithoutTrailingSlashes(Base) + "/zor-" + std::to_string(::geteuid());
  if (::mkdir(Dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // NOTE: opened without following links and checked on the open handle, so nobody can swap
  // the folder between the check and its use.
  const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return {};
  struct stat St{};
  bool Ok = ::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == ::geteuid();
  if (Ok && (St.st_mode & 077) != 0) Ok = ::fchmod(Fd, 0700) == 0;
  ::close(Fd);
  return Ok ? Dir + "/" : std::string();
}

std::string ModuleFileName() {
  std::vector<char> Buf(PATH_MAX);
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size());
    if (N < 0) return {};
    if (static_cast<size_t>(N) < Buf.size()) return std::string(Buf.data(), static_cast<size_t>(N));
    Buf.resize(Buf.size() * 2);
  }
}

std::string ModuleFileNameOf(const void* Address) {
  Dl_info Info{};
  if (::dladdr(Address, &Info) == 0) return {};
  // NOTE: for the program itself the loader may report its name as it was typed, or nothing.
  if (Info.dli_fname == nullptr || std::strchr(Info.dli_fname, '/') == nullptr) return ModuleFileName();
  char* Real = ::realpath(Info.dli_fname, nullptr);
  if (Real == nullptr) return Info.dli_fname;
  std::string R = Real;
  std::free(Real);
  return R;
}

std::string UserConfigDir() {
  const std::string Xdg = GetEnv("XDG_CONFIG_HOME");
  if (!Xdg.empty() && Xdg.front() == '/') return WithoutTrailingSlashes(Xdg);
  std::string Home = GetEnv("HOME");
  if (Home.empty()) {
    struct passwd Pw{};
    struct passwd* Found = nullptr;
    std::vector<char> Buf(16384);
    if (::getpwuid_r(::getuid(), &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Found->pw_dir)
      Home = Found->pw_dir;
  }
  if (Home.empty()) return {};
  Home = WithoutTrailingSlashes(Home);
  return (Home == "/" ? std::string() : Home) + "/.config";
}

std::string GetEnv(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? std::string(V) : std::string();
}

void ForceDirectories(const std::string& Dir, bool Private) {
  if (Dir.empty()) return;
  const std::string Path = WithoutTrailingSlashes(Dir);
  if (const int Code = MakeDirs(Path, Private ? 0700 : 0777)) Fail("Unable to create folder " + Path, Code);
  if (!Private) return;
  struct stat St{};
  if (::lstat(Path.c_str(), &St) != 0) Fail("Unable to create folder " + Path, errno);
  if (S_ISLNK(St.st_mode)) throw EOSError("Folder " + Path + " is a symbolic link");
  if (St.st_uid != ::geteuid()) throw EOSError("Folder " + Path + " does not belong to the current user");
}

void AtomicWriteFile(const std::string& FileName, const std::string& Data, unsigned Mode) {
  AtomicWriteFile(FileName, [&](const TWriteSink& Put) { Put(Data); }, Mode);
}

void AtomicWriteFile(const std::string& FileName, const std::function<void(const TWriteSink&)>& Produce, unsigned Mode) {
  const std::string What = "Unable to write to " + FileName;
  struct stat St{};
  bool Exists = false;
  if (::lstat(FileName.c_str(), &St) == 0) {
    if (S_ISLNK(St.st_mode)) throw EOSError(What + ": it is a symbolic link");
    if (!S_ISREG(St.st_mode)) throw EOSError(What + ": it is not a regular file");
    Exists = true;
  } else if (errno != ENOENT) {
    Fail(What, errno);
  }
  std::string Temp;
  // NOTE: a new file is made with Mode and the kernel takes the umask (and a default ACL) off;
  // a replacement takes the mode of the file it replaces.
  const int Fd = MakeTemporary(FileName, Exists ? 0600 : Mode, Temp);
  if (Fd < 0) Fail(What, errno);
  try {
    Produce([&](std::string_view Piece) { WriteAll(Fd, Piece, What); });
    if (Exists && ::fchmod(Fd, St.st_mode & 07777) != 0) Fail(What, errno);
    // A file another user owns keeps its owner when root rewrites it.
    if (Exists && ::geteuid() == 0 && St.st_uid != 0 && ::fchown(Fd, St.st_uid, St.st_gid) != 0) Fail(What, errno);
    if (::fsync(Fd) != 0) Fail(What, errno);
  } catch (...) {
    ::close(Fd);
    ::unlink(Temp.c_str());
    throw;
  }
  if (::close(Fd) != 0) {
    const int Code = errno;
    ::unlink(Temp.c_str());
    Fail(What, Code);
  }
  if (::rename(Temp.c_str(), FileName.c_str()) != 0) {
    const int Code = errno;
    ::unlink(Temp.c_str());
    Fail(What, Code);
  }
  SyncFolder(FolderOf(FileName));
}

bool ReadWholeFile(const std::string& FileName, std::string& Data, TFileStamp& Stamp) {
  const std::string What = "Unable to read " + FileName;
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0 && errno == ENOENT) {
    Data.clear();
    Stamp = TFileStamp{};
    return false;
  }
  if (Fd < 0) Fail(What, errno);
  struct stat St{};
  if (::fstat(Fd, &St) != 0) {
    const int Code = errno;
    ::close(Fd);
    Fail(What, Code);
  }
  ReadAll(Fd, St, What, Data);
  Stamp = StampOf(St);
  return true;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data) {
  TFileStamp Stamp;
  return ReadWholeFile(FileName, Data, Stamp);
}

TFileStamp GetFileStamp(const std::string& FileName) {
  struct stat St{};
  if (::stat(FileName.c_str(), &St) == 0) return StampOf(St);
  if (errno == ENOENT) return {};
  Fail("Unable to read " + FileName, errno);
}

std::string SharedFileRefusal(const std::string& Path) {
  struct stat St{};
  if (::lstat(Path.c_str(), &St) != 0) return {};
  return SharedRefusalOf(Path, St);
}

TFileLock::TFileLock(const std::string& FileName, int TimeoutMs) {
  const std::string LockName = FileName + ".lock";
  int Fd = ::open(LockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // A lock file someone else made may be readable only; flock works on that too.
  if (Fd < 0 && errno == EACCES) Fd = ::open(LockName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) Fail("Unable to lock " + FileName, errno);
  if (const int Code = LockWithin(Fd, TimeoutMs)) {
    ::close(Fd);
    FailLock(FileName, Code, TimeoutMs);
  }
  FHandle = Fd;
}

TFileLock::~TFileLock() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));  // closing releases the lock
}

namespace {
// Opens FileName as a store reads it (see ReadStoreFile): the descriptor, with its status in
// St, or -1 when the file does not exist. Raises EOSError naming the file otherwise.
int OpenStoreFile(const std::string& FileName, const std::string& What, struct stat& St) {
  struct stat Link{};
  if (::lstat(FileName.c_str(), &Link) != 0) {
    if (errno != ENOENT) Fail(What, errno);
    return -1;
  }
  // NOTE: checked before the open too, so that nothing but a regular file is ever opened.
  if (S_ISLNK(Link.st_mode)) throw EOSError(What + ": it is a symbolic link");
  if (!S_ISREG(Link.st_mode)) throw EOSError(What + ": it is not a regular file");
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0 && errno == ENOENT) return -1;
  if (Fd < 0 && errno == ELOOP) throw EOSError(What + ": it is a symbolic link");
  if (Fd < 0) Fail(What, errno);
  std::string Problem;
  if (::fstat(Fd, &St) != 0) Problem = ErrorText(errno);
  else if (!S_ISREG(St.st_mode)) Problem = "it is not a regular file";
  else if (std::string Refusal = SharedRefusalOf(FileName, St); !Refusal.empty()) {
    ::close(Fd);
    throw EOSError(Refusal + ", so it is not used");
  }
  if (!Problem.empty()) {
    ::close(Fd);
    throw EOSError(What + ": " + Problem);
  }
  return Fd;
}
}  // namespace

bool ReadStoreFile(const std::string& FileName, std::string& Data, TFileStamp& Stamp) {
  const std::string What = "Unable to read " + FileName;
  struct stat St{};
  const int Fd = OpenStoreFile(FileName, What, St);
  if (Fd < 0) {
    Data.clear();
    Stamp = TFileStamp{};
    return false;
  }
  ReadAll(Fd, St, What, Data);
  Stamp = StampOf(St);
  return true;
}

TStoreFileReader::TStoreFileReader(const std::string& FileName) : FWhat("Unable to read " + FileName) {
  struct stat St{};
  FHandle = OpenStoreFile(FileName, FWhat, St);
  if (FHandle >= 0) FStamp = StampOf(St);
}

TStoreFileReader::~TStoreFileReader() {
  if (FHandle >= 0) ::close(FHandle);
}

size_t TStoreFileReader::ReadAt(uint64_t Offset, char* Buffer, size_t Size) {
  if (FHandle < 0) return 0;
  for (;;) {
    const ssize_t N = ::pread(FHandle, Buffer, Size, static_cast<off_t>(Offset));
    if (N >= 0) return static_cast<size_t>(N);
    if (errno != EINTR) Fail(FWhat, errno);
  }
}

TReplacedFileLock::TReplacedFileLock(const std::string& FileName, int TimeoutMs) {
  const auto Start = std::chrono::steady_clock::now();
  for (;;) {
    int Left = TimeoutMs;
    if (TimeoutMs >= 0) {
      const auto Spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
      Left = static_cast<int>(std::max<int64_t>(0, TimeoutMs - Spent.count()));
    }
    // The file itself, or its folder while there is none.
    struct stat Before{};
    const bool Exists = ::lstat(FileName.c_str(), &Before) == 0;
    if (!Exists && errno != ENOENT) Fail("Unable to lock " + FileName, errno);
    if (Exists && S_ISLNK(Before.st_mode)) throw EOSError("Unable to lock " + FileName + ": it is a symbolic link");
    if (Exists && !S_ISREG(Before.st_mode)) throw EOSError("Unable to lock " + FileName + ": it is not a regular file");
    const int Fd = Exists ? ::open(FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                          : ::open(FolderOf(FileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0 && Exists && errno == ENOENT) continue;  // replaced or removed meanwhile
    if (Fd < 0) Fail("Unable to lock " + FileName, errno);
    struct stat Locked{};
    if (::fstat(Fd, &Locked) != 0 || (Exists && !SameFile(Locked, Before))) {
      ::close(Fd);
      continue;
    }
    if (const int Code = LockWithin(Fd, Left)) {
      ::close(Fd);
      FailLock(FileName, Code, TimeoutMs);
    }
    // NOTE: a writer that held the lock may have replaced the file or made it; then this lock
    // guards nothing, and the one of the file now at that path is taken instead.
    struct stat After{};
    const bool Now = ::lstat(FileName.c_str(), &After) == 0;
    if (Now == Exists && (!Exists || SameFile(After, Locked))) {
      FHandle = Fd;
      return;
    }
    ::close(Fd);
  }
}

TReplacedFileLock::~TReplacedFileLock() {
  if (FHandle >= 0) ::close(FHandle);  // closing releases the lock
}

void RemoveStaleTemporaries(const std::string& FileName) {
  const std::string Dir = FolderOf(FileName);
  const size_t Slash = FileName.rfind('/');
  const std::string Prefix = "." + FileName.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".";
  DIR* D = ::opendir(Dir.c_str());
  if (!D) return;
  const int DirFd = ::dirfd(D);
  while (const dirent* E = ::readdir(D)) {
    const std::string_view Name = E->d_name;
    if (Name.size() != Prefix.size() + 6 || Name.substr(0, Prefix.size()) != Prefix) continue;
    struct stat St{};
    if (::fstatat(DirFd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(St.st_mode) && St.st_uid == ::geteuid()) ::unlinkat(DirFd, E->d_name, 0);
  }
  ::closedir(D);
}

void* LoadLibrary(const std::string& FileName, std::string& Error) {
  ::dlerror();
  void* Handle = ::dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Handle) return Handle;
  const char* Text = ::dlerror();
  Error = Text ? Text : "Unable to load " + FileName;
  return nullptr;
}

void* GetProcAddress(void* Handle, const char* Name) { return Handle ? ::dlsym(Handle, Name) : nullptr; }

void FreeLibrary(void* Handle) {
  if (Handle) ::dlclose(Handle);
}

const char* SharedLibraryExt() { return ".so"; }

}  // namespace ZorOS
