// RegistryBackend: the few key and value operations TRegistry stands on, one implementation
// per platform (RegistryPosix.cpp: an SQLite database; RegistryWin32.cpp: the Windows API).
#pragma once

#include <cstdint>
#include <string>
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
  virtual bool SetValue(HKEY Key, const std::string& Name, uint32_t Type, const std::string& Data) = 0;
  virtual bool DeleteValue(HKEY Key, const std::string& Name) = 0;

  // Update blocks of the whole process, nested by count; the outermost EndUpdate commits.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

// The process's backend. Every TRegistry holds one reference for its lifetime; the store is
// opened on first use and closed when the last reference goes.
TBackend& AcquireBackend();
void ReleaseBackend();

}  // namespace ZorRegistry
