// RegistryBackend: the few key and value operations TRegistry stands on, one implementation
// per platform (RegistryPosix.cpp: an SQLite database; RegistryWin32.cpp: the Windows API).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Registry.h"

namespace ZorRegistry {

// Paths given here are relative to Base and already cleaned: parts separated by single
// backslashes, no leading or trailing one. Operations answer false (or nullptr) when the key
// or value is missing or the store refuses the change; a store that cannot be used at all
// (damaged, unreadable) raises ERegistryException naming its file.
class TBackend {
public:
  virtual ~TBackend() = default;

  // Opens the key Path below Base (Path "" opens Base itself); with Create, missing keys on the
  // way are made. A read-only handle refuses every write made through it.
  virtual HKEY OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) = 0;
  virtual void CloseKey(HKEY Key) = 0;
  // Deletes the key Path below Base with everything below it.
  virtual bool DeleteKey(HKEY Base, const std::string& Path) = 0;
  virtual bool HasSubKeys(HKEY Key) = 0;
  // Subkey names in any order; value names in the order they were first written.
  virtual bool KeyNames(HKEY Key, std::vector<std::string>& Names) = 0;
  virtual bool ValueNames(HKEY Key, std::vector<std::string>& Names) = 0;
  // The value's type and (when Data is given) its bytes; string types without their NUL.
  virtual bool QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) = 0;
  // NOTE: Data is a view so that a large caller's buffer reaches the store without a copy.
  virtual bool SetValue(HKEY Key, const std::string& Name, uint32_t Type, std::string_view Data) = 0;
  virtual bool DeleteValue(HKEY Key, const std::string& Name) = 0;
  // QueryValue of the key Path below Base, as OpenKey (without Create) opens it; false when
  // the key or the value is missing.
  virtual bool QueryValueAt(HKEY Base, const std::string& Path, const std::string& Name, uint32_t& Type,
                            std::string* Data) {
    const HKEY Key = OpenKey(Base, Path, false, false);
    if (!Key) return false;
    struct TClose {
      TBackend& B;
      HKEY K;
      ~TClose() { B.CloseKey(K); }
    } Close{*this, Key};
    return QueryValue(Key, Name, Type, Data);
  }

  // Update blocks of the whole process, nested by count; the outermost EndUpdate commits,
  // unless a CancelUpdate ended any level of the block: then it discards.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void CancelUpdate() noexcept = 0;
  // Read blocks, nested by count: one snapshot of the last committed state, no write lock.
  virtual void BeginRead() = 0;
  virtual void EndRead() noexcept = 0;
};

// Whether a key name (one part of a path) or a value name is longer than the Windows
// registry takes: 255 and 16383 UTF-16 units of the UTF-8 text. Such a name is never opened
// or made, on any platform.
inline size_t Utf16Length(std::string_view S) {
  size_t N = 0;
  for (const char C : S) {
    const auto B = static_cast<unsigned char>(C);
    if ((B & 0xC0) != 0x80) N += B >= 0xF0 ? 2 : 1;
  }
  return N;
}
inline bool KeyPathTooLong(std::string_view Path) {
  size_t Start = 0;
  for (;;) {
    const size_t End = std::min(Path.find('\\', Start), Path.size());
    if (Utf16Length(Path.substr(Start, End - Start)) > 255) return true;
    if (End == Path.size()) return false;
    Start = End + 1;
  }
}
inline bool ValueNameTooLong(std::string_view Name) { return Utf16Length(Name) > 16383; }

// The process's backend. Every TRegistry holds one reference for its lifetime; the store is
// opened on first use (outside Windows: kept open while the process lives and its file stays
// the same).
TBackend& AcquireBackend();
void ReleaseBackend();
// TRegistry::CloseStore().
void CloseIdleBackend();

// TRegistry::LockTimeout(): how long a write waits for another process's lock, in ms.
int LockTimeout();

}  // namespace ZorRegistry
