// RegistryWin32: the registry backend on Windows — the real registry through its API.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/RegistryBackend.h"

namespace ZorRegistry {
namespace {

bool IsStringType(DWORD T) { return T == REG_SZ || T == REG_EXPAND_SZ; }

bool IsPredefined(HKEY Key) {
  return Key == HKEY_CLASSES_ROOT || Key == HKEY_CURRENT_USER || Key == HKEY_LOCAL_MACHINE || Key == HKEY_USERS ||
         Key == HKEY_CURRENT_CONFIG;
}

class TWin32Backend final : public TBackend {
public:
  HKEY OpenKey(HKEY Base, const std::string& Path, bool Create, bool ReadOnly) override {
    if (KeyPathTooLong(Path)) return nullptr;
    if (Create && InReadBlock()) {  // only making a missing key is a write
      if (const HKEY Found = OpenKey(Base, Path, false, ReadOnly)) return Found;
      CheckWrite();
    }
    const REGSAM Access = ReadOnly ? KEY_READ : (KEY_READ | KEY_WRITE);
    HKEY Key = nullptr;
    const LONG Rc = Create ? RegCreateKeyExA(Base, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access,
                                             nullptr, &Key, nullptr)
                           : RegOpenKeyExA(Base, Path.c_str(), 0, Access, &Key);
    if (Rc != ERROR_SUCCESS) return nullptr;
    if (ReadOnly) {
      const std::lock_guard<std::mutex> Guard(FLock);
      FReadOnly.insert(Key);
    }
    return Key;
  }

  void CloseKey(HKEY Key) override {
    if (!Key || IsPredefined(Key)) return;
    {
      const std::lock_guard<std::mutex> Guard(FLock);
      FReadOnly.erase(Key);
    }
    RegCloseKey(Key);
  }

  // NOTE: the API deletes only keys without subkeys, so the tree goes depth first. It checks
  // the right to delete on the subkey alone; a read-only parent must refuse it here.
  bool DeleteKey(HKEY Base, const std::string& Path) override {
    if (IsReadOnly(Base)) return false;
    CheckWrite();
    HKEY Key = OpenKey(Base, Path, false, false);
    if (!Key) return false;
    std::vector<std::string> Names;
    KeyNames(Key, Names);
    for (const std::string& N : Names) DeleteKey(Key, N);
    CloseKey(Key);
    return RegDeleteKeyA(Base, Path.c_str()) == ERROR_SUCCESS;
  }

  bool HasSubKeys(HKEY Key) override {
    DWORD SubKeys = 0;
    return RegQueryInfoKeyA(Key, nullptr, nullptr, nullptr, &SubKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
           SubKeys > 0;
  }

  bool KeyNames(HKEY Key, std::vector<std::string>& Names) override {
    DWORD Count = 0, MaxLen = 0;
    if (RegQueryInfoKeyA(Key, nullptr, nullptr, nullptr, &Count, &MaxLen, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      return false;
    std::string Buf(MaxLen + 1, '\0');
    for (DWORD I = 0; I < Count; ++I) {
      DWORD Len = static_cast<DWORD>(Buf.size());
      if (RegEnumKeyExA(Key, I, Buf.data(), &Len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        Names.emplace_back(Buf.data(), Len);
    }
    return true;
  }

  bool ValueNames(HKEY Key, std::vector<std::string>& Names) override {
    DWORD Count = 0, MaxLen = 0;
    if (RegQueryInfoKeyA(Key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Count, &MaxLen, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      return false;
    std::string Buf(MaxLen + 1, '\0');
    for (DWORD I = 0; I < Count; ++I) {
      DWORD Len = static_cast<DWORD>(Buf.size());
      if (RegEnumValueA(Key, I, Buf.data(), &Len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        Names.emplace_back(Buf.data(), Len);
    }
    return true;
  }

  bool QueryValue(HKEY Key, const std::string& Name, uint32_t& Type, std::string* Data) override {
    for (;;) {  // the value may grow between the size query and the read
      DWORD T = 0, Size = 0;
      if (RegQueryValueExA(Key, Name.c_str(), nullptr, &T, nullptr, &Size) != ERROR_SUCCESS) return false;
      Type = T;
      if (!Data) return true;
      std::string Buf(Size, '\0');
      const LONG Rc = RegQueryValueExA(Key, Name.c_str(), nullptr, &T, reinterpret_cast<BYTE*>(Buf.data()), &Size);
      if (Rc == ERROR_MORE_DATA) continue;
      if (Rc != ERROR_SUCCESS) return false;
      Buf.resize(Size);
      if (IsStringType(T) && !Buf.empty() && Buf.back() == '\0') Buf.pop_back();
      Type = T;
      *Data = std::move(Buf);
      return true;
    }
  }

  bool SetValue(HKEY Key, const std::string& Name, uint32_t Type, std::string_view Data) override {
    if (ValueNameTooLong(Name)) return false;
    CheckWrite();
    std::string Terminated;
    if (IsStringType(Type)) {
      Terminated.assign(Data);
      Terminated += '\0';
      Data = Terminated;
    }
    if (Data.size() > MAXDWORD) return false;
    return RegSetValueExA(Key, Name.c_str(), 0, Type, reinterpret_cast<const BYTE*>(Data.data()),
                          static_cast<DWORD>(Data.size())) == ERROR_SUCCESS;
  }

  bool DeleteValue(HKEY Key, const std::string& Name) override {
    CheckWrite();
    return RegDeleteValueA(Key, Name.c_str()) == ERROR_SUCCESS;
  }

  // NOTE: the plain registry API has no transactions and no snapshots; each write is atomic on
  // its own, and a cancelled block only ends.
  // The blocks are only counted, so that writes inside a read block are refused as elsewhere.
  void BeginUpdate() override {
    if (InReadBlock()) throw ERegistryException("Registry: an update block cannot begin inside a read block");
    ++FDepth;
  }
  void EndUpdate() override { EndBlock(FDepth); }
  void CancelUpdate() noexcept override { EndBlock(FDepth); }
  void BeginRead() override { ++FReadDepth; }
  void EndRead() noexcept override { EndBlock(FReadDepth); }

private:
  static void EndBlock(std::atomic<int>& Depth) noexcept {
    if (Depth > 0) --Depth;
  }
  bool InReadBlock() const { return FReadDepth > 0 && FDepth == 0; }
  void CheckWrite() const {
    if (InReadBlock()) throw ERegistryException("Registry: nothing may be written inside a read block");
  }
  std::atomic<int> FDepth{0}, FReadDepth{0};

  bool IsReadOnly(HKEY Key) {
    const std::lock_guard<std::mutex> Guard(FLock);
    return FReadOnly.count(Key) > 0;
  }

  std::mutex FLock;
  std::set<HKEY> FReadOnly;  // handles opened for reading only
};

}  // namespace

namespace {

// NOTE: a private hive for tests and demos, as the database file named by ZOR_REGISTRY is
// elsewhere: the key of that name below the user's hive stands in for HKEY_CURRENT_USER in
// this process while any TRegistry lives, so that parallel runs never meet.
struct TPrivateRoot {
  std::mutex Lock;
  int Users = 0;
  HKEY Root = nullptr;

  void Acquire() {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (Users++ > 0) return;
    std::string Name = ZorOS::GetEnv("ZOR_REGISTRY");
    for (char& C : Name)
      if (C == '/') C = '\\';
    const size_t Start = Name.find_first_not_of('\\');
    if (Start == std::string::npos) return;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, Name.c_str() + Start, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &Root, nullptr) != ERROR_SUCCESS) {
      Root = nullptr;
      --Users;
      throw ERegistryException("Unable to open the private registry HKEY_CURRENT_USER\\" + Name.substr(Start));
    }
    RegOverridePredefKey(HKEY_CURRENT_USER, Root);
  }

  void Release() {
    const std::lock_guard<std::mutex> Guard(Lock);
    if (--Users > 0 || !Root) return;
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(Root);
    Root = nullptr;
  }
};

TPrivateRoot& PrivateRoot() {
  static TPrivateRoot Root;
  return Root;
}

}  // namespace

TBackend& AcquireBackend() {
  static TWin32Backend Backend;
  PrivateRoot().Acquire();
  return Backend;
}

void ReleaseBackend() { PrivateRoot().Release(); }

void CloseIdleBackend() {}

}  // namespace ZorRegistry
