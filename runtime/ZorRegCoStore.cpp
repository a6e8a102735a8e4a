// ZorRegCo: the store behind TZorRegComp — opening and closing it, the storage settings, the
// INI file's path and the typed value operations.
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
}

void TZorRegComp::CloseIni() {
  // NOTE: a store closed inside a Save commits what the Save wrote to it so far.
  while (FBlockDepth > 0) TZorStoreBlock::End(*this);
  FRegIniFile.reset();
  FIniFile.reset();
}

void TZorRegComp::NeedStore() {
  CheckEnabled();
  const bool Missing = (FRegType == rtRegistry && !FRegIniFile) || (FRegType == rtIniFile && !FIniFile);
  if (!Missing) return;
  // NOTE: at run time a component created in code, or switched off and on, gets its store on
  // first use; the form designer never opens one.
  if (HasState(csDesigning)) throw Exception("TZorRegComp: No store in the form designer");
  OpenIni();
}

// ------------------------------------------------------------------ the storage settings

void TZorRegComp::SetRegType(TZorRegType AValue) {
  if (AValue == FRegType) return;
  FRegType = AValue;
  OpenIni();
}

void TZorRegComp::SetRegName(const std::string& AValue) {
  FRegName = AValue;
  if (FRegType == rtRegistry) OpenIni();
}

void TZorRegComp::SetFilename(const std::string& AValue) {
  FFilename = AValue;
  if (FRegType == rtIniFile) OpenIni();
}

void TZorRegComp::SetFilePath(TZorFilePath AValue) {
  if (AValue == FFilePath) return;
  FFilePath = AValue;
  if (FRegType == rtIniFile) OpenIni();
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
// Calls ACall on the open store of the present kind; ADefault when there is none (a kind
// outside the two). Both store classes answer the same calls.
template <class R, class F>
R OnStore(const TZorRegComp& AComp, R ADefault, F ACall) {
  if (AComp.RegType() == rtRegistry && AComp.RegIniFile()) return ACall(*AComp.RegIniFile());
  if (AComp.RegType() == rtIniFile && AComp.IniFile()) return ACall(*AComp.IniFile());
  return ADefault;
}

template <class F>
void OnStore(const TZorRegComp& AComp, F ACall) {
  if (AComp.RegType() == rtRegistry && AComp.RegIniFile()) ACall(*AComp.RegIniFile());
  else if (AComp.RegType() == rtIniFile && AComp.IniFile()) ACall(*AComp.IniFile());
}
}  // namespace

std::string TZorRegComp::ReadString(const std::string& AName, const std::string& ADefault) {
  NeedStore();
  return OnStore(*this, ADefault, [&](auto& S) { return S.ReadString(FSection, AName, ADefault); });
}

void TZorRegComp::WriteString(const std::string& AName, const std::string& AValue) {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.WriteString(FSection, AName, AValue); });
}

int32_t TZorRegComp::ReadInteger(const std::string& AName, int32_t ADefault) {
  NeedStore();
  return OnStore(*this, ADefault, [&](auto& S) { return static_cast<int32_t>(S.ReadInteger(FSection, AName, ADefault)); });
}

void TZorRegComp::WriteInteger(const std::string& AName, int32_t AValue) {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.WriteInteger(FSection, AName, AValue); });
}

bool TZorRegComp::ReadBool(const std::string& AName, bool ADefault) {
  NeedStore();
  return OnStore(*this, ADefault, [&](auto& S) { return S.ReadBool(FSection, AName, ADefault); });
}

void TZorRegComp::WriteBool(const std::string& AName, bool AValue) {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.WriteBool(FSection, AName, AValue); });
}

void TZorRegComp::ReadSections(TStrings* AStrings) {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.ReadSections(AStrings); });
}

void TZorRegComp::ReadSectionValues(TStrings* AStrings) {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.ReadSectionValues(FSection, AStrings); });
}

void TZorRegComp::EraseSection() {
  NeedStore();
  OnStore(*this, [&](auto& S) { S.EraseSection(FSection); });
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
  if (AStore.OpenKey("\\" + AStore.FileName() + "\\" + ASection, ACreate)) {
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
  return InSectionKey(S, FSection, false, 0, [&] { return static_cast<int32_t>(S.ReadBinaryData(AName, ABuffer, ABufSize)); });
}

void TZorRegComp::WriteBinaryData(const std::string& AName, const void* ABuffer, int32_t ABufSize) {
  CheckEnabled();
  if (FRegType == rtIniFile) throw Exception("TZorRegComp: WriteBinaryData not supported by TIniFile");
  NeedStore();
  if (FRegType != rtRegistry) return;
  TRegIniFile& S = *FRegIniFile;
  InSectionKey(S, FSection, true, 0, [&] {
    S.WriteBinaryData(AName, ABuffer, ABufSize);
    return 0;
  });
}
