// ZorRegCo: the store behind TZorRegComp — opening and closing it, the storage settings, the
// INI file's path and the typed value operations.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/os/ZorOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "runtime/ZorRegCo.h"
#include "runtime/ZorRegCoImpl.h"

// ------------------------------------------------------------------ opening and closing

namespace {
// The INI store on AFileName: in generation 4 made through the class reference of TIniFile
// and reached through TCustomIniFile's virtual calls.
std::unique_ptr<TZorIniStore> NewIniFile(const std::string& AFileName) {
#ifdef ZOR_GEN4
  const TCustomIniFileClass IniClass = &CreateIniFile<TIniFile>;
  return std::unique_ptr<TZorIniStore>(IniClass(AFileName));
#else
  return std::make_unique<TIniFile>(AFileName);
#endif
}
}  // namespace

void TZorRegComp::OpenIni() {
  if (HasState(csDesigning)) return;
  CloseIni();
  if (!FEnabled) return;
  switch (FRegType) {
    case rtRegistry:
      FRegIniFile = std::make_unique<TRegIniFile>(FRegName);
      break;
    case rtIniFile:
      FIniFile = NewIniFile(IniFileName());
      break;
  }
  // A batch goes on in the new store.
  if (FUpdateDepth > 0) TZorStoreBlock::Begin(*this, TZorStoreBlock::bkBatch);
}

void TZorRegComp::CloseIni() {
  // NOTE: a store closed inside a Save or a batch commits what was written to it so far; it
  // is freed even when that commit fails.
  struct TFree {
    TZorRegComp& C;
    ~TFree() {
      C.FRegIniFile.reset();
      C.FIniFile.reset();
    }
  } Free{*this};
  TZorStoreBlock::EndAll(*this);
}

void TZorRegComp::OpenStore() {
  CheckEnabled();
  const bool Missing = (FRegType == rtRegistry && !FRegIniFile) || (FRegType == rtIniFile && !FIniFile);
  if (!Missing) return;
  // NOTE: at run time a component created in code, or switched off and on, gets its store on
  // first use; the form designer never opens one.
  if (HasState(csDesigning)) throw Exception("TZorRegComp: No store in the form designer");
  OpenIni();
}

// ------------------------------------------------------------------ the storage settings

// NOTE: while the form is read, the settings arrive one by one and Loaded opens the store
// from the final ones: a store is opened once, and never one of a kind the form does not use.
void TZorRegComp::SettingChanged() {
  if (HasState(csLoading)) CloseIni();
  else OpenIni();
}

void TZorRegComp::SetRegType(TZorRegType AValue) {
  if (AValue == FRegType) return;
  FRegType = AValue;
  SettingChanged();
}

void TZorRegComp::SetRegName(const std::string& AValue) {
  FRegName = AValue;
  if (FRegType == rtRegistry) SettingChanged();
}

void TZorRegComp::SetFilename(const std::string& AValue) {
  FFilename = AValue;
  if (FRegType == rtIniFile) SettingChanged();
}

void TZorRegComp::SetFilePath(TZorFilePath AValue) {
  if (AValue == FFilePath) return;
  FFilePath = AValue;
  if (FRegType == rtIniFile) SettingChanged();
}

namespace {
// A registry key path with its parts separated by single backslashes and none at either end,
// so that it always counts from the key it is joined to.
std::string RelativeKey(const std::string& APath) {
  std::string R;
  size_t I = 0;
  while (I < APath.size()) {
    const size_t J = std::min(APath.find('\\', I), APath.size());
    if (J > I) {
      if (!R.empty()) R += '\\';
      R.append(APath, I, J - I);
    }
    I = J + 1;
  }
  return R;
}

std::string JoinKey(const std::string& A, const std::string& B) { return A.empty() || B.empty() ? A + B : A + '\\' + B; }
}  // namespace

void TZorRegComp::SetSection(const std::string& AValue) {
  FSectionKey = RelativeKey(AValue);
  FSection = AValue;
}

std::string TZorRegComp::StoreName() const {
  if (FRegType == rtIniFile)
    return "section [" + FSection + "] of " + (FIniFile ? FIniFile->FileName() : IniFileName());
  return "key " + JoinKey("HKEY_CURRENT_USER", JoinKey(RelativeKey(FRegName), FSectionKey));
}

// ------------------------------------------------------------------ the INI file's path

namespace {
// Asks a folder query with a 256-character buffer; a longer folder is asked for again with
// the size the first answer named, so it is used whole.
template <class Q>
std::string QueryFolder(Q AQuery) {
  std::vector<char> Buffer(256, '\0');
  uint32_t N = AQuery(Buffer.data(), 256);
  if (N >= 256) {
    Buffer.assign(N + 1, '\0');
    N = AQuery(Buffer.data(), static_cast<uint32_t>(Buffer.size()));
    if (N >= Buffer.size()) return {};  // the folder changed between the two calls
  }
  return std::string(Buffer.data(), N);
}

std::string IniFolder(TZorFilePath APath) {
  switch (APath) {
    case fpExePath:
      return ExtractFilePath(Application ? Application->ExeName() : ZorOS::ModuleFileName());
    case fpWindowsPath:
      return QueryFolder([](char* B, uint32_t S) { return ZorOS::GetWindowsDirectoryA(B, S); });
    case fpTempPath:
      return QueryFolder([](char* B, uint32_t S) { return ZorOS::GetTempPathA(S, B); });
    default:
      return {};
  }
}
}  // namespace

std::string TZorRegComp::IniFileName() const {
  std::string Folder = IniFolder(FFilePath);
  if (Folder.empty()) return FFilename;
  if (Folder.back() != PathDelim) Folder += PathDelim;
  return Folder + FFilename;
}

// ------------------------------------------------------------------ typed values

namespace {
// Calls ACall on the open store of the present kind with the section it knows the
// component's Section by; ADefault when there is none (a kind outside the two). Both store
// classes answer the same calls.
template <class R, class F>
R OnStore(const TZorRegComp& AComp, const std::string& ARegSection, R ADefault, F ACall) {
  if (AComp.RegType() == rtRegistry && AComp.RegIniFile()) return ACall(*AComp.RegIniFile(), ARegSection);
  if (AComp.RegType() == rtIniFile && AComp.IniFile()) return ACall(*AComp.IniFile(), AComp.Section());
  return ADefault;
}

template <class F>
void OnStore(const TZorRegComp& AComp, const std::string& ARegSection, F ACall) {
  OnStore(AComp, ARegSection, 0, [&](auto& S, const std::string& Sec) {
    ACall(S, Sec);
    return 0;
  });
}
}  // namespace

std::string TZorRegComp::ReadString(const std::string& AName, const std::string& ADefault) {
  NeedStore();
  TraceRead(AName);
  return OnStore(*this, FSectionKey, ADefault, [&](auto& S, auto& Sec) { return S.ReadString(Sec, AName, ADefault); });
}

void TZorRegComp::WriteString(const std::string& AName, const std::string& AValue) {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto& Sec) { S.WriteString(Sec, AName, AValue); });
}

int32_t TZorRegComp::ReadInteger(const std::string& AName, int32_t ADefault) {
  NeedStore();
  TraceRead(AName);
  return OnStore(*this, FSectionKey, ADefault,
                 [&](auto& S, auto& Sec) { return static_cast<int32_t>(S.ReadInteger(Sec, AName, ADefault)); });
}

void TZorRegComp::WriteInteger(const std::string& AName, int32_t AValue) {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto& Sec) { S.WriteInteger(Sec, AName, AValue); });
}

bool TZorRegComp::ReadBool(const std::string& AName, bool ADefault) {
  NeedStore();
  TraceRead(AName);
  return OnStore(*this, FSectionKey, ADefault, [&](auto& S, auto& Sec) { return S.ReadBool(Sec, AName, ADefault); });
}

void TZorRegComp::WriteBool(const std::string& AName, bool AValue) {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto& Sec) { S.WriteBool(Sec, AName, AValue); });
}

void TZorRegComp::ReadSections(TStrings* AStrings) {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto&) { S.ReadSections(AStrings); });
}

void TZorRegComp::ReadSectionValues(TStrings* AStrings) {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto& Sec) { S.ReadSectionValues(Sec, AStrings); });
}

// NOTE: in the registry an empty section key is RegName's key itself, which the store does
// not erase: nothing outside the section is ever deleted.
void TZorRegComp::EraseSection() {
  NeedStore();
  OnStore(*this, FSectionKey, [&](auto& S, auto& Sec) { S.EraseSection(Sec); });
}

// ------------------------------------------------------------------ strict reads

bool TZorValues::View(TZorRegComp& R, const std::string& AName, std::string_view& AValue) {
  R.NeedStore();
  if (R.FRegType == rtIniFile && R.FIniFile) {
    R.TraceRead(AName);
    return R.FIniFile->ReadValue(R.FSection, AName, AValue);
  }
  // NOTE: a read with a default no value holds, then (only if that came back) with another:
  // one query tells whether the value exists and what it is, on either store.
  static const std::string Absent = "\x01", Absent2 = "\x02";
  std::string& T = R.FValueText;
  T = R.ReadString(AName, Absent);
  const bool Found = T != Absent || (T = R.ReadString(AName, Absent2)) != Absent2;
  if (!Found) T.clear();
  AValue = T;
  return Found;
}

std::optional<std::string> TZorValues::Text(TZorRegComp& R, const std::string& AName) {
  std::string_view V;
  if (!View(R, AName, V)) return std::nullopt;
  R.TraceRead(AName, V);
  return std::string(V);
}

namespace {
// StrToInt of a stored text. NOTE: most are plain decimals that fit, read here without the
// general scan; any other text goes to StrToInt.
int32_t IntegerOf(std::string_view T) {
  const size_t Sign = !T.empty() && T.front() == '-';
  if (T.size() <= Sign || T.size() - Sign > 9) return StrToInt(T);
  int32_t V = 0;
  for (size_t I = Sign; I < T.size(); ++I) {
    if (T[I] < '0' || T[I] > '9') return StrToInt(T);
    V = V * 10 + (T[I] - '0');
  }
  return Sign ? -V : V;
}
}  // namespace

std::optional<int32_t> TZorValues::StoredInteger(TZorRegComp& R, const std::string& AName) {
  std::string_view V;
  try {
    if (!View(R, AName, V)) return std::nullopt;
  } catch (const ERegistryException&) {
    // NOTE: a registry value that is no text may hold the number itself (written by another
    // program): the registry's integer read takes it, and raises again for any other kind.
    if (R.RegType() != rtRegistry) throw;
    return R.ReadInteger(AName, 0);
  }
  R.TraceRead(AName, V);
  return IntegerOf(V);
}

int32_t TZorValues::Integer(TZorRegComp& R, const std::string& AName, int32_t ADefault) {
  return StoredInteger(R, AName).value_or(ADefault);
}

bool TZorValues::Bool(TZorRegComp& R, const std::string& AName, bool ADefault) {
  return Integer(R, AName, ADefault ? 1 : 0) != 0;
}

// ------------------------------------------------------------------ binary values

namespace {
// Makes the section's key current for ACall, then the store's former key again, also when
// ACall raises. A section key that does not open gives ADefault and calls nothing.
template <class R, class F>
R InSectionKey(TRegIniFile& AStore, const std::string& ASection, bool ACreate, R ADefault, F ACall) {
  std::string Former = AStore.CurrentPath();
  // NOTE: reopened from the root, whatever key is current when the call ends.
  if (Former.empty() || Former.front() != '\\') Former.insert(Former.begin(), '\\');
  R Result = ADefault;
  if (AStore.OpenKey("\\" + JoinKey(RelativeKey(AStore.FileName()), ASection), ACreate)) {
    try {
      Result = ACall();
    } catch (...) {
      AStore.CloseKey();
      AStore.OpenKey(Former, false);
      throw;
    }
    AStore.CloseKey();
  }
  AStore.OpenKey(Former, false);
  return Result;
}
}  // namespace

int32_t TZorRegComp::ReadBinaryData(const std::string& AName, void* ABuffer, int32_t ABufSize) {
  CheckEnabled();
  if (FRegType == rtIniFile) throw Exception("TZorRegComp: ReadBinaryData not supported by TIniFile");
  NeedStore();
  if (FRegType != rtRegistry) return 0;
  TRegIniFile& S = *FRegIniFile;
  TraceRead(AName);
  return InSectionKey(S, FSectionKey, false, 0, [&] { return static_cast<int32_t>(S.ReadBinaryData(AName, ABuffer, ABufSize)); });
}

void TZorRegComp::WriteBinaryData(const std::string& AName, const void* ABuffer, int32_t ABufSize) {
  CheckEnabled();
  if (FRegType == rtIniFile) throw Exception("TZorRegComp: WriteBinaryData not supported by TIniFile");
  NeedStore();
  if (FRegType != rtRegistry) return;
  TRegIniFile& S = *FRegIniFile;
  InSectionKey(S, FSectionKey, true, 0, [&] {
    S.WriteBinaryData(AName, ABuffer, ABufSize);
    return 0;
  });
}
