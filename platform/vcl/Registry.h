// Registry: the registry store — keys and typed values of the current user's hive (TRegistry)
// and its section-and-ident face (TRegIniFile).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/Classes.h"

// An opaque handle of an open registry key (the same type as the Windows API's HKEY).
struct HKEY__;
using HKEY = HKEY__*;

namespace ZorRegistry {
class TBackend;
}

// NOTE: the predefined root keys carry the Windows API's values, so that a handle made here
// can be handed to the real API. Where <windows.h> has been included first its macros are
// used instead; include it before this header or not at all.
#ifndef HKEY_CURRENT_USER
#define ZOR_PREDEFINED_HKEY(V) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(V))))
#define HKEY_CLASSES_ROOT ZOR_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER ZOR_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE ZOR_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS ZOR_PREDEFINED_HKEY(0x80000003u)
#define HKEY_CURRENT_CONFIG ZOR_PREDEFINED_HKEY(0x80000005u)
#endif

// The kind of a stored value, as the typed reads see it.
enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// What GetDataInfo tells of a value: its kind and its size in bytes (a string's size counts
// its terminating NUL, as the Windows API does).
struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

// The value types of the store, numbered as the Windows API numbers them (for the raw
// access used by tools; the typed calls below map them onto TRegDataType).
enum TRegValueType : uint32_t {
  rvNone = 0,
  rvString = 1,        // text (REG_SZ)
  rvExpandString = 2,  // text with %VARIABLES% (REG_EXPAND_SZ)
  rvBinary = 3,        // raw bytes (REG_BINARY)
  rvInteger = 4,       // 32-bit little-endian integer (REG_DWORD)
  rvMultiString = 7,   // REG_MULTI_SZ, kept as raw bytes here
  rvInt64 = 11         // REG_QWORD, kept as raw bytes here
};

// One open key of the registry at a time, with typed access to its values.
//
// Key paths separate their parts by backslashes. A path that begins with a backslash counts
// from RootKey; any other path counts from the current key, or from RootKey when none is
// open. Key and value names are compared without regard to case and keep the case in which
// they were first written; "" names a key's default value.
//
// Outside Windows the current user's hive is an SQLite database file: $ZOR_REGISTRY, else
// <configuration folder>/zor/registry.db. The other root keys hold nothing there. On Windows
// a set ZOR_REGISTRY names a key under HKEY_CURRENT_USER that stands in for the whole hive
// while any TRegistry is alive (so that tests and their tools share a private one).
// Outside Windows the process's store is one connection without locks of its own: use the
// registry objects of a process from one thread at a time.
class TRegistry : public TObject {
  ZOR_CLASS(TRegistry)
  // RootKey is HKEY_CURRENT_USER; no key is open.
  TRegistry();
  // Closes the current key; an update block still open is ended (its writes committed unless
  // it was cancelled), and so is a read block.
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  // Closes the current key when the root changes.
  void SetRootKey(HKEY Value);
  // The open key, or nullptr when none is.
  HKEY CurrentKey() const { return FCurrentKey; }
  // The current key's path from the root, as it was asked for, without a leading backslash.
  const std::string& CurrentPath() const { return FCurrentPath; }

  // Opens Key and makes it current; with CanCreate a missing key (and its parents) is made.
  // Answers whether the key was opened. A damaged or unusable store raises ERegistryException.
  bool OpenKey(const std::string& Key, bool CanCreate);
  // Opens an existing key for reading only; writes through it fail.
  bool OpenKeyReadOnly(const std::string& Key);
  // Leaves no key current; CurrentPath becomes "".
  void CloseKey();
  // Makes Key (and its parents) without changing the current key; ERegistryException
  // "Failed to create key X" when that cannot be done.
  bool CreateKey(const std::string& Key);
  // Deletes Key with everything below it; answers whether it was deleted.
  bool DeleteKey(const std::string& Key);
  bool KeyExists(const std::string& Key);

  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  bool HasSubKeys();
  // Fill Strings with the current key's subkey names (ordered without regard to case) or
  // value names (in the order written). NOTE: Strings is cleared first, inside one update
  // block of the list.
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  // False (and Value zeroed) when the value is missing.
  bool GetDataInfo(const std::string& ValueName, TRegDataInfo& Value);
  // rdUnknown when the value is missing.
  TRegDataType GetDataType(const std::string& ValueName);
  // -1 when the value is missing.
  int GetDataSize(const std::string& ValueName);

  // "" when the value is missing; ERegistryException "Invalid data type for 'X'" when it is
  // not a string. The text ends at its first NUL.
  std::string ReadString(const std::string& Name);
  // Writes raise ERegistryException "Failed to set data for 'X'" when the store refuses.
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteExpandString(const std::string& Name, const std::string& Value);
  // ERegistryException "Failed to get data for 'X'" when the value is missing, "Invalid data
  // type for 'X'" when it is not a 32-bit integer.
  int ReadInteger(const std::string& Name);
  void WriteInteger(const std::string& Name, int Value);
  // An integer value, nonzero meaning true.
  bool ReadBool(const std::string& Name);
  void WriteBool(const std::string& Name, bool Value);
  // Copies a binary value into Buffer and answers the number of bytes placed; 0 when the
  // value is missing. ERegistryException "Invalid data type for 'X'" when it is a string or an
  // integer or holds more than BufSize bytes; never writes past BufSize.
  int ReadBinaryData(const std::string& Name, void* Buffer, int BufSize);
  void WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize);

  // Raw access for tools: the value's type number and bytes (strings without their NUL).
  bool ReadRawData(const std::string& Name, uint32_t& RegType, std::string& Data);
  void WriteRawData(const std::string& Name, uint32_t RegType, const std::string& Data);

  // Groups writes: inside the outermost block every write is held and committed as one
  // atomic step by the closing EndUpdate, and reads see one snapshot of the store; outside a
  // block every write is its own transaction. A failed commit rolls back and raises
  // ERegistryException naming the store.
  // NOTE: the block belongs to the process's store, not to this object: writes through any
  // other TRegistry of the process join it. When EndUpdate runs during exception unwinding
  // (from a destructor) it still commits, but a failed commit then rolls back without
  // raising, since the exception in flight already reports a failure.
  // On Windows each write reaches the registry at once; the block only groups them.
  void BeginUpdate();
  void EndUpdate();
  // Ends an update block like EndUpdate, but when the outermost block ends this way every
  // write held since the outermost BeginUpdate is discarded: nothing of it reaches the store.
  // A CancelUpdate of an inner block dooms the whole block: its outermost end then discards
  // too. Never raises. On Windows (no transactions) it only ends the block.
  void CancelUpdate() noexcept;

  // Read blocks (they nest, and may sit inside an update block): reads inside one see one
  // snapshot of the store, the last committed state, without taking the write lock, so a
  // reader never waits for a writer in another process. Inside a read block that is not
  // itself inside an update block every write, and BeginUpdate, raise ERegistryException.
  // Like update blocks they belong to the process's store. On Windows they only count.
  void BeginRead();
  void EndRead() noexcept;

  // How long a write waits for another process that holds the store's lock before it fails
  // with ERegistryException naming the file (nothing is written then). One setting for the
  // whole process, since the store is shared by every TRegistry of the process.
  static int LockTimeout();
  static void SetLockTimeout(int Milliseconds);

  // Outside Windows the process keeps its connection to the database between TRegistry
  // objects, so that a store closed and opened again costs nothing. This closes it while no
  // TRegistry is alive: the file is then complete on its own (its write-ahead log merged and
  // removed), for a program that hands it on. The next use opens it again; the process's
  // exit closes it too. Nothing happens on Windows.
  static void CloseStore();

protected:
  // Makes Key current with CurrentPath Path, closing the former current key.
  void ChangeKey(HKEY Key, const std::string& Path);
  // Opens the key Key names (relative or absolute, as OpenKey reads it); nullptr when it
  // cannot. The caller closes it with FreeKey.
  HKEY GetKey(const std::string& Key, bool Create, bool ReadOnly);
  void FreeKey(HKEY Key);
  // The raw value Name of the key Key names (relative or absolute, as OpenKey reads it; ""
  // for the current key) without making that key current; false when the key or the value
  // is missing.
  bool QueryAt(const std::string& Key, const std::string& Name, uint32_t& RegType, std::string& Data);
  // Sets the current key without touching CurrentPath (the section switch of TRegIniFile).
  void SetCurrentKey(HKEY Key) { FCurrentKey = Key; }
  // Names a current key that need not exist yet: CurrentPath becomes Path (from the root),
  // and the key is opened by the first call that needs it (made by the first write).
  void NameKey(const std::string& Path);
  // The current key; a named key that did not exist is looked for again (made when Create).
  // nullptr when there is none.
  HKEY Current(bool Create);

private:
  // GetKey of a clean path Rel relative to the current key (or the root when none is open).
  HKEY OpenBelowCurrent(const std::string& Rel, bool Create, bool ReadOnly);
  bool QueryRaw(const std::string& Name, uint32_t& RegType, std::string* Data);
  void PutRaw(const std::string& Name, uint32_t RegType, std::string_view Data);
  void FillNames(TStrings* Strings, bool Keys);

  ZorRegistry::TBackend& FBackend;
  HKEY FRootKey;
  HKEY FCurrentKey = nullptr;
  std::string FCurrentPath;
  int FUpdateCount = 0;
  int FUncaughtAtBegin = 0;
  bool FCancelled = false;  // a CancelUpdate ended a level of the present block
  int FReadCount = 0;
};

// The registry seen as an INI file: the key FileName under HKEY_CURRENT_USER, its subkeys as
// sections, their values as idents. An empty Section means the current key itself.
//
// Reads of a missing section or value give the default and create nothing; writes create a
// missing section. Integers and booleans are stored as decimal text ("1"/"0" for booleans);
// their reads accept text and 32-bit integer values alike.
class TRegIniFile : public TRegistry {
  ZOR_CLASS(TRegIniFile)
  // Makes the key FileName under HKEY_CURRENT_USER current. NOTE: a missing key is made by
  // the first write, so that a store that is only read leaves the registry as it was.
  explicit TRegIniFile(const std::string& FileName);
  // The key name it was created with.
  const std::string& FileName() const { return FFileName; }

  // A value of another type than string raises ERegistryException "Invalid data type for 'X'".
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  // A stored text that is not an integer gives the default, as a missing value does.
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // The section's value names.
  void ReadSection(const std::string& Section, TStrings* Strings);
  // The subkeys of the current key.
  void ReadSections(TStrings* Strings);
  // "name=value" lines of the section: strings as they are, integers in decimal, other
  // values as upper-case hex pairs.
  void ReadSectionValues(const std::string& Section, TStrings* Strings);
  // Deletes the section's key and everything below it. NOTE: an empty Section erases
  // nothing: the current key is the store itself.
  void EraseSection(const std::string& Section);
  // Deletes one value of the section.
  void DeleteKey(const std::string& Section, const std::string& Ident);
  // NOTE: these list fillers clear Strings first, as the TRegistry ones do; a missing section
  // leaves the list empty.

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

private:
  // The section's key, current for the length of one call; nullptr when it does not open.
  class TSection;
  std::string FFileName;
};
