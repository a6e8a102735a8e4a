// Registry: TRegistry and TRegIniFile over the platform's registry backend.
#include "platform/vcl/Registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/vcl/RegistryBackend.h"

namespace {

// A key path as OpenKey reads it: whether it counts from the root, and its parts joined by
// single backslashes (empty parts dropped).
struct TKeyPath {
  bool Absolute = false;
  std::string Rel;
};

// Splits on backslashes and rejoins the parts, so leading, trailing and doubled ones vanish:
// "\A\\B\" gives Absolute true and Rel "A\B", while "" and "\" both give an empty Rel.
TKeyPath ParseKeyPath(const std::string& Key) {
  TKeyPath P;
  P.Absolute = !Key.empty() && Key[0] == '\\';
  size_t I = 0;
  while (I < Key.size()) {
    // With no further backslash find returns npos; clamping it to the size ends the last part at
    // the end of Key and keeps J + 1 below from wrapping to 0, which would restart the loop.
    const size_t J = std::min(Key.find('\\', I), Key.size());
    if (J > I) {
      if (!P.Rel.empty()) P.Rel += '\\';
      P.Rel.append(Key, I, J - I);
    }
    I = J + 1;
  }
  return P;
}

// Whether Key is a relative path already in the form ParseKeyPath gives: no backslash at
// either end, none doubled.
bool IsCleanRelative(const std::string& Key) {
  // An empty Key is not clean, so it takes the parsing route; testing for it first also keeps
  // front() and back() off an empty string.
  return !Key.empty() && Key.front() != '\\' && Key.back() != '\\' && Key.find("\\\\") == std::string::npos;
}

// An empty side adds no separator, so joining two parsed paths gives a path still in parsed form.
std::string JoinPath(const std::string& A, const std::string& B) {
  if (A.empty()) return B;
  if (B.empty()) return A;
  return A + '\\' + B;
}

bool IsStringType(uint32_t T) { return T == rvString || T == rvExpandString; }

// Multi-string, 64-bit and untyped values come out as rdUnknown, although the raw reads still
// return their type number and bytes.
TRegDataType DataTypeOf(uint32_t T) {
  switch (T) {
    case rvString: return rdString;
    case rvExpandString: return rdExpandString;
    case rvInteger: return rdInteger;
    case rvBinary: return rdBinary;
    default: return rdUnknown;
  }
}

[[noreturn]] void InvalidType(const std::string& Name) {
  throw ERegistryException("Invalid data type for '" + Name + "'");
}

// Stores the low byte first whatever the machine's byte order: 258 (0x0102) becomes 02 01 00 00.
// Shifting the unsigned copy keeps negative values well defined, so -1 becomes FF FF FF FF.
std::string IntegerBytes(int Value) {
  const auto U = static_cast<uint32_t>(Value);
  std::string D(4, '\0');
  for (int I = 0; I < 4; ++I) D[static_cast<size_t>(I)] = static_cast<char>((U >> (8 * I)) & 0xFF);
  return D;
}

// Reverses IntegerBytes, starting from the highest byte. D must hold at least four bytes, which
// the callers check first. The cast to unsigned char stops a byte of 0x80 or more from spreading
// its sign over the upper bits.
int IntegerOf(const std::string& D) {
  uint32_t U = 0;
  for (int I = 3; I >= 0; --I) U = (U << 8) | static_cast<unsigned char>(D[static_cast<size_t>(I)]);
  return static_cast<int>(U);
}

// A stored string as the reads give it: up to its first NUL.
std::string TextOf(std::string D) {
  const size_t Nul = D.find('\0');
  if (Nul != std::string::npos) D.resize(Nul);
  return D;
}

std::string HexPairs(const std::string& D) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string R;
  R.reserve(D.size() * 2);
  for (const char C : D) {
    // Where char is signed, a byte of 0x80 or more would give a negative index into Digits without
    // this cast.
    const auto B = static_cast<unsigned char>(C);
    R += Digits[B >> 4];
    R += Digits[B & 0x0F];
  }
  return R;
}

// Runs Fill on Strings inside one update block of the list, after clearing it.
template <class F>
void RefillList(TStrings* Strings, F Fill) {
  // Without a list Fill does not run either, so the store is not asked for names.
  if (!Strings) return;
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    Fill();
  } catch (...) {
    // The list's update block must be closed on failure too. The list then keeps whatever Fill had
    // added, since its old content is already cleared.
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

}  // namespace

// ============================================================ TRegistry

ZOR_IMPLEMENT_CLASS(TRegistry, TObject) {}

TRegistry::TRegistry() : FBackend(ZorRegistry::AcquireBackend()), FRootKey(HKEY_CURRENT_USER) {}

// The order matters: open blocks end first, then the key closes, and the backend is released last
// because the earlier steps still call it.
TRegistry::~TRegistry() {
  if (FReadCount > 0) {
    // However deep the read blocks were nested, the backend was told of only the outermost one, so
    // a single EndRead balances it.
    FReadCount = 0;
    FBackend.EndRead();
  }
  if (FUpdateCount > 0) {
    // Makes the one EndUpdate below act as the outermost end at any nesting depth. FCancelled is
    // left alone, so a cancelled block is still discarded.
    FUpdateCount = 1;
    try {
      EndUpdate();
    } catch (...) {  // NOTE: a destructor cannot report it; the block was rolled back
    }
  }
  CloseKey();
  ZorRegistry::ReleaseBackend();
}

void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  // The open key and CurrentPath both count from the old root, so neither may outlive the change.
  CloseKey();
  FRootKey = Value;
}

// Takes over Key, which a later CloseKey closes. Path must not refer to FCurrentPath itself,
// because CloseKey clears that before the copy is made.
void TRegistry::ChangeKey(HKEY Key, const std::string& Path) {
  CloseKey();
  FCurrentKey = Key;
  FCurrentPath = Path;
}

// Leaves a path without a handle, the state in which Current tries to open the key on demand.
void TRegistry::NameKey(const std::string& Path) {
  CloseKey();
  FCurrentPath = ParseKeyPath(Path).Rel;
}

// Handle and path together tell three states apart: a handle means an open key, a path alone means
// a named key still to be opened, and neither means no current key.
HKEY TRegistry::Current(bool Create) {
  if (FCurrentKey || FCurrentPath.empty()) return FCurrentKey;
  // A failed open stores nullptr and keeps the path, so the next call tries again and finds a key
  // that has been made in the meantime.
  FCurrentKey = FBackend.OpenKey(FRootKey, FCurrentPath, Create, false);
  return FCurrentKey;
}

HKEY TRegistry::GetKey(const std::string& Key, bool Create, bool ReadOnly) {
  // NOTE: a clean relative path (a section's name, asked for at every value) is used as it
  // is, without building its parsed copy.
  if (IsCleanRelative(Key)) return OpenBelowCurrent(Key, Create, ReadOnly);
  const TKeyPath P = ParseKeyPath(Key);
  // An empty Rel here means the root itself, as for "\", and a root is never asked to be created.
  if (P.Absolute) return FBackend.OpenKey(FRootKey, P.Rel, Create && !P.Rel.empty(), ReadOnly);
  return OpenBelowCurrent(P.Rel, Create, ReadOnly);
}

HKEY TRegistry::OpenBelowCurrent(const std::string& Rel, bool Create, bool ReadOnly) {
  if (!FCurrentKey && FCurrentPath.empty()) return FBackend.OpenKey(FRootKey, Rel, Create && !Rel.empty(), ReadOnly);
  // NOTE: below a named key that does not exist yet there is nothing to open, unless made.
  const HKEY Base = Current(Create && !Rel.empty());
  // Falling back to the root here would open a key of the same name in the wrong place.
  if (!Base) return nullptr;
  return FBackend.OpenKey(Base, Rel, Create && !Rel.empty(), ReadOnly);
}

// Accepts nullptr, so callers may pass on the result of a GetKey that failed.
void TRegistry::FreeKey(HKEY Key) {
  if (Key) FBackend.CloseKey(Key);
}

// The new key is opened before the old one closes, since a relative path needs the old one as its
// base. On failure the former key and path therefore stay current.
bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const HKEY K = GetKey(Key, CanCreate, false);
  if (!K) return false;
  const TKeyPath P = ParseKeyPath(Key);
  // With "A\B" current, "C" gives the path "A\B\C" and "\C" gives "C". The joined path is built
  // before ChangeKey clears FCurrentPath.
  ChangeKey(K, P.Absolute ? P.Rel : JoinPath(FCurrentPath, P.Rel));
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  const HKEY K = GetKey(Key, false, true);
  if (!K) return false;
  const TKeyPath P = ParseKeyPath(Key);
  ChangeKey(K, P.Absolute ? P.Rel : JoinPath(FCurrentPath, P.Rel));
  return true;
}

// Clearing the path also forgets a key that was only named, and calling this again with nothing
// open does no harm.
void TRegistry::CloseKey() {
  FreeKey(FCurrentKey);
  FCurrentKey = nullptr;
  FCurrentPath.clear();
}

bool TRegistry::CreateKey(const std::string& Key) {
  const HKEY K = GetKey(Key, true, false);
  if (!K) throw ERegistryException("Failed to create key " + Key);
  // The handle served only to make the key; the current key is untouched.
  FreeKey(K);
  return true;
}

bool TRegistry::DeleteKey(const std::string& Key) {
  const TKeyPath P = ParseKeyPath(Key);
  if (P.Rel.empty()) return false;  // NOTE: never the base key itself
  // An absolute path starts at the root, a relative one at the open or named key, or at the root
  // when there is neither. A named key is not created just to delete below it; if it is missing,
  // Base is nullptr and the answer is false.
  const HKEY Base = P.Absolute ? FRootKey : (FCurrentKey || !FCurrentPath.empty()) ? Current(false) : FRootKey;
  return Base && FBackend.DeleteKey(Base, P.Rel);
}

bool TRegistry::KeyExists(const std::string& Key) {
  const HKEY K = GetKey(Key, false, true);
  FreeKey(K);
  return K != nullptr;
}

bool TRegistry::QueryAt(const std::string& Key, const std::string& Name, uint32_t& RegType, std::string& Data) {
  // Reads the current key itself, so with no key current the answer is false, whereas a non-empty
  // relative path then counts from the root.
  if (Key.empty()) return QueryRaw(Name, RegType, &Data);
  // NOTE: the key is not opened as a handle of its own when the store can read below its
  // base directly (a section's value, asked for at every value of a Load).
  const bool Clean = IsCleanRelative(Key);
  TKeyPath P;
  // For a clean path P stays empty with Absolute false, and Key itself is passed to the backend
  // below.
  if (!Clean) P = ParseKeyPath(Key);
  HKEY Base = nullptr;
  if (P.Absolute) {
    Base = FRootKey;
  } else if (!(Base = Current(false))) {
    if (!FCurrentPath.empty()) return false;  // below a named key that does not exist yet
    Base = FRootKey;
  }
  return FBackend.QueryValueAt(Base, Clean ? Key : P.Rel, Name, RegType, &Data);
}

// Data may be nullptr when only the value's presence matters, as in ValueExists.
bool TRegistry::QueryRaw(const std::string& Name, uint32_t& RegType, std::string* Data) {
  const HKEY K = Current(false);
  return K && FBackend.QueryValue(K, Name, RegType, Data);
}

// The typed and raw writes all end here. Current(true) is what makes a key that was only named
// come into being at its first write.
void TRegistry::PutRaw(const std::string& Name, uint32_t RegType, std::string_view Data) {
  const auto Failed = [&](const std::string& Why) {
    return ERegistryException("Failed to set data for '" + Name + "'" + (Why.empty() ? "" : ": " + Why));
  };
  bool Ok = false;
  try {
    const HKEY K = Current(true);
    Ok = K && FBackend.SetValue(K, Name, RegType, Data);
  } catch (const ERegistryException& E) {  // the store's own reason goes with the value's name
    throw Failed(E.Message());
  }
  // Thrown outside the try block, so the handler above does not wrap this message a second time.
  if (!Ok) throw Failed("");
}

bool TRegistry::ValueExists(const std::string& Name) {
  uint32_t T = 0;
  return QueryRaw(Name, T, nullptr);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  const HKEY K = Current(false);
  return K && FBackend.DeleteValue(K, Name);
}

bool TRegistry::HasSubKeys() {
  const HKEY K = Current(false);
  return K && FBackend.HasSubKeys(K);
}

void TRegistry::FillNames(TStrings* Strings, bool Keys) {
  RefillList(Strings, [&] {
    std::vector<std::string> Names;
    // With no current key Names stays empty and the list ends up cleared.
    if (const HKEY K = Current(false)) {
      if (Keys) FBackend.KeyNames(K, Names);
      else FBackend.ValueNames(K, Names);
    }
    if (Keys)
      std::stable_sort(Names.begin(), Names.end(),
                       [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
    for (const std::string& N : Names) Strings->Add(N);
  });
}

void TRegistry::GetKeyNames(TStrings* Strings) { FillNames(Strings, true); }
void TRegistry::GetValueNames(TStrings* Strings) { FillNames(Strings, false); }

bool TRegistry::GetDataInfo(const std::string& ValueName, TRegDataInfo& Value) {
  uint32_t T = 0;
  std::string D;
  if (!QueryRaw(ValueName, T, &D)) {
    Value = TRegDataInfo{};
    return false;
  }
  Value.RegData = DataTypeOf(T);
  // Strings are stored without their NUL, so "abc" holds 3 bytes and reports 4; a binary value of
  // 3 bytes reports 3.
  Value.DataSize = static_cast<int>(D.size()) + (IsStringType(T) ? 1 : 0);
  return true;
}

TRegDataType TRegistry::GetDataType(const std::string& ValueName) {
  TRegDataInfo Info;
  // The result can be ignored because a missing value resets Info, whose RegData is then
  // rdUnknown.
  GetDataInfo(ValueName, Info);
  return Info.RegData;
}

int TRegistry::GetDataSize(const std::string& ValueName) {
  TRegDataInfo Info;
  return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

std::string TRegistry::ReadString(const std::string& Name) {
  uint32_t T = 0;
  std::string D;
  if (!QueryRaw(Name, T, &D)) return {};
  if (!IsStringType(T)) InvalidType(Name);
  return TextOf(std::move(D));
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) { PutRaw(Name, rvString, Value); }

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  PutRaw(Name, rvExpandString, Value);
}

int TRegistry::ReadInteger(const std::string& Name) {
  uint32_t T = 0;
  std::string D;
  if (!QueryRaw(Name, T, &D)) throw ERegistryException("Failed to get data for '" + Name + "'");
  // The size test also protects IntegerOf, which reads four bytes unconditionally.
  if (T != rvInteger || D.size() != 4) InvalidType(Name);
  return IntegerOf(D);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) { PutRaw(Name, rvInteger, IntegerBytes(Value)); }

bool TRegistry::ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
  uint32_t T = 0;
  std::string D;
  if (!QueryRaw(Name, T, &D)) return 0;
  // A negative BufSize counts as 0. The test comes before the copy, so a value that does not fit
  // leaves Buffer untouched instead of being cut short.
  if (IsStringType(T) || T == rvInteger || D.size() > static_cast<size_t>(std::max(BufSize, 0)))
    InvalidType(Name);
  // An empty value never touches Buffer, which may then be nullptr.
  if (!D.empty()) std::memcpy(Buffer, D.data(), D.size());
  return static_cast<int>(D.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
  if (BufSize < 0 || (BufSize > 0 && !Buffer)) throw ERegistryException("Failed to set data for '" + Name + "'");
  PutRaw(Name, rvBinary, BufSize ? std::string_view(static_cast<const char*>(Buffer), static_cast<size_t>(BufSize)) : "");
}

bool TRegistry::ReadRawData(const std::string& Name, uint32_t& RegType, std::string& Data) {
  return QueryRaw(Name, RegType, &Data);
}

void TRegistry::WriteRawData(const std::string& Name, uint32_t RegType, const std::string& Data) {
  PutRaw(Name, RegType, Data);
}

void TRegistry::BeginUpdate() {
  if (FUpdateCount > 0) {
    ++FUpdateCount;
    return;
  }
  // Called before the count changes, so if the backend raises, this object does not believe a
  // block is open.
  FBackend.BeginUpdate();
  FUpdateCount = 1;
  FCancelled = false;
  // Remembered so that EndUpdate can tell an exception raised inside the block from one already in
  // flight when it began.
  FUncaughtAtBegin = std::uncaught_exceptions();
}

void TRegistry::EndUpdate() {
  // An unmatched call does nothing, and an inner level only counts down; the outermost end alone
  // reaches the backend.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FCancelled) {
    FBackend.CancelUpdate();
    return;
  }
  // With 0 exceptions at the start and 0 now, a failed commit may raise. With 0 then and 1 now,
  // the stack is unwinding and a second exception leaving a destructor would terminate the
  // program, so the branch below swallows it.
  if (std::uncaught_exceptions() <= FUncaughtAtBegin) {
    FBackend.EndUpdate();
    return;
  }
  try {
    FBackend.EndUpdate();
  } catch (...) {  // NOTE: the exception in flight already reports the failure
  }
}

void TRegistry::CancelUpdate() noexcept {
  if (FUpdateCount == 0) return;
  // Set even for an inner level, so that the outermost EndUpdate discards the block; the next
  // outermost BeginUpdate resets it.
  FCancelled = true;
  if (--FUpdateCount == 0) FBackend.CancelUpdate();
}

void TRegistry::BeginRead() {
  // The count rises only after this succeeds, so a refused read block needs no EndRead.
  if (FReadCount == 0) FBackend.BeginRead();
  ++FReadCount;
}

void TRegistry::EndRead() noexcept {
  if (FReadCount == 0 || --FReadCount > 0) return;
  FBackend.EndRead();
}

namespace {
std::atomic<int> LockTimeoutMs{5000};  // a few seconds: far longer than any Save of another process
}

// Relaxed order is enough, because the number stands alone and no other data is published through
// it.
int ZorRegistry::LockTimeout() { return LockTimeoutMs.load(std::memory_order_relaxed); }

int TRegistry::LockTimeout() { return ZorRegistry::LockTimeout(); }

void TRegistry::CloseStore() { ZorRegistry::CloseIdleBackend(); }

void TRegistry::SetLockTimeout(int Milliseconds) { LockTimeoutMs.store(std::max(Milliseconds, 0), std::memory_order_relaxed); }

// ============================================================ TRegIniFile

ZOR_IMPLEMENT_CLASS(TRegIniFile, TRegistry) {}

// The section's key made current for the length of one call, the former key restored after.
class TRegIniFile::TSection {
public:
  TSection(TRegIniFile& AOwner, const std::string& Section, bool Create)
      : FOwner(AOwner), FOld(AOwner.Current(Create)) {
    if (Section.empty()) {
      // Equal keys tell the destructor that there is nothing to restore or close.
      FKey = FOld;
      return;
    }
    FKey = AOwner.GetKey(Section, Create, false);
    if (!FKey && Create) throw ERegistryException("Failed to create key " + Section);
    // CurrentPath keeps naming the store's own key during the switch. When the section is missing
    // the former key stays current, so callers must test the object first or they would act on the
    // parent key.
    if (FKey) AOwner.SetCurrentKey(FKey);
  }
  ~TSection() {
    if (FKey == FOld) return;
    // The former key is put back before the section's key closes, so the current key is never a
    // closed handle.
    FOwner.SetCurrentKey(FOld);
    FOwner.FreeKey(FKey);
  }
  TSection(const TSection&) = delete;
  TSection& operator=(const TSection&) = delete;
  explicit operator bool() const { return FKey != nullptr; }

private:
  TRegIniFile& FOwner;
  HKEY FOld;
  HKEY FKey = nullptr;
};

TRegIniFile::TRegIniFile(const std::string& FileName) : FFileName(FileName) {
  // A key that does not open is only named here, which writes nothing to the store.
  if (!OpenKey(FileName, false)) NameKey(FileName);
}

// NOTE: the typed reads ask the store once per value: the answer tells both whether the value
// exists and what it holds.
std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  uint32_t T = 0;
  std::string D;
  if (!QueryAt(Section, Ident, T, D)) return Default;
  if (!IsStringType(T)) InvalidType(Ident);
  return TextOf(std::move(D));
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  // Must live until the write returns: the inherited WriteString puts Ident into whichever key is
  // current, and S makes that the section.
  TSection S(*this, Section, true);
  TRegistry::WriteString(Ident, Value);
}

int TRegIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  uint32_t T = 0;
  std::string D;
  if (!QueryAt(Section, Ident, T, D)) return Default;
  if (!IsStringType(T)) {
    if (T != rvInteger || D.size() != 4) InvalidType(Ident);
    return IntegerOf(D);
  }
  int32_t V = 0;
  // Text "42" gives 42, while "abc" gives Default instead of an exception.
  return TryStrToInt(TextOf(std::move(D)), V) ? V : Default;
}

void TRegIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  // Default travels as 1 or 0, so a missing value or text that is not a number gives it back
  // unchanged.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TRegIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  TSection S(*this, Section, false);
  if (S) GetValueNames(Strings);
  else RefillList(Strings, [] {});
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  // S stays alive to the end of the method because ReadRawData in the loop reads from the current
  // key.
  TSection S(*this, Section, false);
  TStringList Names;
  // A missing section leaves Names empty, so the refill below only clears Strings and never reads
  // the parent key's values.
  if (S) GetValueNames(&Names);
  RefillList(Strings, [&] {
    for (int I = 0; I < Names.Count(); ++I) {
      const std::string Name = Names.Strings(I);
      uint32_t T = 0;
      std::string D;
      if (!ReadRawData(Name, T, D)) continue;  // deleted meanwhile
      std::string Shown;
      if (IsStringType(T)) Shown = D.substr(0, D.find('\0'));
      else if (T == rvInteger && D.size() == 4) Shown = IntToStr(IntegerOf(D));
      else Shown = HexPairs(D);
      Strings->Add(Name + '=' + Shown);
    }
  });
}

// Goes to the one-argument DeleteKey, which refuses an empty path; its answer is dropped, so
// erasing a missing section passes silently.
void TRegIniFile::EraseSection(const std::string& Section) { TRegistry::DeleteKey(Section); }

void TRegIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  TSection S(*this, Section, false);
  // Without this test a missing section would lead to deleting a value of the same name in the
  // store's own key.
  if (S) DeleteValue(Ident);
}
