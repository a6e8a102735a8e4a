// Packages: package records (read from files and from loaded modules) and unit sections.
#include "platform/vcl/Packages.h"

#include <algorithm>

#include "platform/os/ZorOS.h"

namespace {

// The list is made on first use, because static registrars in other source files may run before
// this file's own statics. It also outlives the static registrars that use it in their
// destructors.
std::vector<const char*>& PackageRecords() {
  static std::vector<const char*> List;
  return List;
}

// Made on first use for the same reason as PackageRecords. The order of entries is the order in
// which the units were constructed.
std::vector<ZorDetail::TUnitSections*>& UnitList() {
  static std::vector<ZorDetail::TUnitSections*> List;
  return List;
}

// Blank entries are dropped: "A, B,,C" gives A, B and C, and an empty text gives an empty list.
std::vector<std::string> SplitNames(std::string_view S) {
  std::vector<std::string> R;
  while (!S.empty()) {
    const size_t Comma = S.find(',');
    // Without a comma, Comma is npos and substr takes all that is left.
    std::string Name = Trim(S.substr(0, Comma));
    if (!Name.empty()) R.push_back(std::move(Name));
    if (Comma == std::string_view::npos) break;
    S.remove_prefix(Comma + 1);
  }
  return R;
}

// The record's fields, in the order the record states them.
constexpr std::string_view Keys[] = {"name", "description", "kind", "requires", "units"};

// The case numbers are positions in Keys, so the two must be changed together. False rejects the
// whole record: for an empty name or an unknown kind, while the other fields may be empty.
bool ApplyField(size_t AKey, std::string_view AValue, TPackageInfo& AInfo) {
  switch (AKey) {
    case 0: AInfo.Name = AValue; return !AValue.empty();
    case 1: AInfo.Description = AValue; return true;
    case 2:
      if (AValue == ZOR_PACKAGE_KIND_RunOnly) AInfo.Kind = pkRunOnly;
      else if (AValue == ZOR_PACKAGE_KIND_DesignOnly) AInfo.Kind = pkDesignOnly;
      else return false;
      return true;
    case 3: AInfo.Requires = SplitNames(AValue); return true;
    case 4: AInfo.Units = SplitNames(AValue); return true;
  }
  return false;
}

bool ParseRecordAt(const char* ARecord, TPackageInfo& AInfo) {
  std::string_view Marker = ZOR_PACKAGE_MARKER;
  std::string_view R(ARecord);
  // The marker must be at the very start here; FindPackageInfo, in contrast, searches for it.
  if (R.substr(0, Marker.size()) != Marker) return false;
  return ParsePackageInfo(R.substr(Marker.size()), AInfo);
}

}  // namespace

std::string PackageKindName(TPackageKind AKind) {
  return AKind == pkDesignOnly ? ZOR_PACKAGE_KIND_DesignOnly : ZOR_PACKAGE_KIND_RunOnly;
}

bool ParsePackageInfo(std::string_view ARecord, TPackageInfo& AInfo) {
  // Filled in a local first, so AInfo is unchanged when the record is refused.
  TPackageInfo Info;
  // Each key must stand on its own line, in the order of Keys and ended by a newline, the last one
  // included. Text after the fifth line is ignored.
  for (size_t Key = 0; Key < std::size(Keys); ++Key) {
    const size_t Eol = ARecord.find('\n');
    if (Eol == std::string_view::npos) return false;
    std::string_view Line = ARecord.substr(0, Eol);
    ARecord.remove_prefix(Eol + 1);
    // Only the first '=' separates: "description=a=b" gives the value "a=b".
    const size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos || Line.substr(0, Eq) != Keys[Key]) return false;
    if (!ApplyField(Key, Line.substr(Eq + 1), Info)) return false;
  }
  AInfo = std::move(Info);
  return true;
}

bool FindPackageInfo(const std::string& AFileName, TPackageInfo& AInfo) {
  std::string Data;
  if (!ZorOS::ReadWholeFile(AFileName, Data)) return false;
  // NOTE: the marker also occurs where it is not followed by a record (in the library that
  // holds this very code, for one), so every occurrence is tried until one parses.
  const std::string_view Marker = ZOR_PACKAGE_MARKER;
  for (size_t At = Data.find(Marker); At != std::string::npos; At = Data.find(Marker, At + 1)) {
    const size_t Start = At + Marker.size();
    // A record ends at its NUL. If there is none, find gives npos and min takes the end of the
    // file.
    const size_t End = std::min(Data.find('\0', Start), Data.size());
    if (ParsePackageInfo(std::string_view(Data).substr(Start, End - Start), AInfo)) return true;
  }
  return false;
}

TPackageInfo ReadPackageInfo(const std::string& AFileName) {
  // Checked first so that a missing file gets its own message.
  if (!FileExists(AFileName)) throw EPackageError("Cannot read package " + AFileName + ": the file does not exist");
  TPackageInfo Info;
  if (!FindPackageInfo(AFileName, Info))
    throw EPackageError("Cannot read package " + AFileName + ": the file carries no package information");
  return Info;
}

bool GetPackageInfo(void* AHandle, TPackageInfo& AInfo) {
  using TInfoFunc = const char* (*)();
  // A module without this export is simply not a package, and the result is false.
  auto* Func = reinterpret_cast<TInfoFunc>(ZorOS::GetProcAddress(AHandle, "ZorPackageInfo"));
  return Func && ParseRecordAt(Func(), AInfo);
}

// NOTE: the GNU toolchains name a shared library lib<name> on Windows too.
std::string PackageFileName(std::string_view APackageName) {
  return "lib" + std::string(APackageName) + ZorOS::SharedLibraryExt();
}

std::vector<TPackageInfo> LoadedPackages() {
  std::vector<TPackageInfo> R;
  for (const char* Record : PackageRecords()) {
    TPackageInfo Info;
    // A record that does not parse is left out without an error.
    if (ParseRecordAt(Record, Info)) R.push_back(std::move(Info));
  }
  return R;
}

bool PackageLoaded(std::string_view APackageName) {
  // The records are parsed again on each call, so the answer follows modules as they come and go.
  // Case is ignored.
  for (const TPackageInfo& Info : LoadedPackages())
    if (SameText(Info.Name, APackageName)) return true;
  return false;
}

void InitializeModuleUnits(const void* AModuleAddress) {
  const std::string Module = ZorOS::ModuleFileNameOf(AModuleAddress);
  // Walked by index, since an initialization may load a module whose units join the list and move
  // its storage. An object's own address tells which module it lies in.
  for (size_t I = 0; I < UnitList().size(); ++I)
    if (ZorOS::ModuleFileNameOf(UnitList()[I]) == Module) UnitList()[I]->Initialize();
}

void FinalizeModuleUnits(const void* AModuleAddress) {
  const std::string Module = ZorOS::ModuleFileNameOf(AModuleAddress);
  // A finalization may load or finalize others, so the list is walked by index, afresh.
  for (size_t I = UnitList().size(); I-- > 0;) {
    // The list may have shrunk during the last finalization; the index then steps down until it is
    // valid again.
    if (I >= UnitList().size()) continue;
    ZorDetail::TUnitSections* U = UnitList()[I];
    if (ZorOS::ModuleFileNameOf(U) == Module) U->Finalize();
  }
}

namespace ZorDetail {

TPackageRegistrar::TPackageRegistrar(const char* ARecord) : Record(ARecord) {
  PackageRecords().push_back(ARecord);
}

TPackageRegistrar::~TPackageRegistrar() {
  auto& L = PackageRecords();
  L.erase(std::remove(L.begin(), L.end(), Record), L.end());
}

TUnitSections::TUnitSections(const char* AUnitName, TSection AInit, TSection AFinal)
    : FUnitName(AUnitName), FInit(AInit), FFinal(AFinal) {
  // Listed before AInit runs, so units that AInit brings in come later in the list and are
  // finalized earlier by FinalizeModuleUnits.
  UnitList().push_back(this);
  if (AInit) AInit();
}

TUnitSections::~TUnitSections() {
  // Does nothing if FinalizeModuleUnits has already finalized the unit.
  Finalize();
  auto& L = UnitList();
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

void TUnitSections::Initialize() {
  // The constructor has already run the initialization once, so this acts only after a Finalize.
  if (!FFinalized) return;
  FFinalized = false;
  if (FInit) FInit();
}

void TUnitSections::Finalize() {
  if (FFinalized) return;
  // Set before the call, so a finalization that leads back here does not run twice.
  FFinalized = true;
  if (FFinal) FFinal();
}

}  // namespace ZorDetail
