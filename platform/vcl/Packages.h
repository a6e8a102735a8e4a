// Packages: what a package (a shared library of components) carries — its name, description,
// kind, the packages it requires and its units — and the sections of its units.
//
// A package states this once with ZOR_PACKAGE in one of its sources. The record is plain text
// inside the library, so a host reads it from the file before loading it, that is before any
// of the package's code (its static initializers, its units' initialization) has run; once
// loaded, the library answers the same record through its exported ZorPackageInfo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/SysUtils.h"

// Raised when a file is not a package, is of the wrong kind, or cannot be loaded.
ZOR_EXCEPTION_CLASS(EPackageError, Exception);

// Applications load run-only packages; the IDE installs design-only ones.
enum TPackageKind { pkRunOnly, pkDesignOnly };

// What a package says of itself.
struct TPackageInfo {
  std::string Name;
  std::string Description;
  TPackageKind Kind = pkRunOnly;
  std::vector<std::string> Requires;  // package names, in the order stated
  std::vector<std::string> Units;
};

// "run-only" or "design-only".
std::string PackageKindName(TPackageKind AKind);
// Parses a package record (what follows the marker); false when it is not a well-formed one.
bool ParsePackageInfo(std::string_view ARecord, TPackageInfo& AInfo);
// Looks for the package record in a library file without loading it; false when the file
// carries none. Raises EOSError when the file cannot be read.
bool FindPackageInfo(const std::string& AFileName, TPackageInfo& AInfo);
// Reads the package record of a library file without loading it. Raises EPackageError
// "Cannot read package FILE: REASON" when the file is missing or carries no record.
TPackageInfo ReadPackageInfo(const std::string& AFileName);
// The record of a loaded library (through its exported ZorPackageInfo); false when it has none.
bool GetPackageInfo(void* AHandle, TPackageInfo& AInfo);
// The file name a package of that name has on this platform: "libNAME.so", "libNAME.dll".
std::string PackageFileName(std::string_view APackageName);

// The packages loaded in this process, in load order.
std::vector<TPackageInfo> LoadedPackages();
// Whether a package of that name (without regard to case) is loaded in this process.
bool PackageLoaded(std::string_view APackageName);

// Runs again the initialization sections of the units of that module that were finalized: a
// module that the loader kept mapped when it was last unloaded is loaded without its static
// initialization running again.
void InitializeModuleUnits(const void* AModuleAddress);
// Runs, last first, the finalization sections of the units of the module that holds
// AModuleAddress that have not run yet. A host calls it before it unloads a package, so that
// the units finalize while everything they point to still exists.
void FinalizeModuleUnits(const void* AModuleAddress);

// The marker that precedes every package record in its library.
#define ZOR_PACKAGE_MARKER "\x01ZorPackage\x02"

#if defined(_WIN32)
#define ZOR_EXPORT __declspec(dllexport)
#else
#define ZOR_EXPORT __attribute__((visibility("default")))
#endif

#define ZOR_PACKAGE_KIND_RunOnly "run-only"
#define ZOR_PACKAGE_KIND_DesignOnly "design-only"

// States the package that this source belongs to. Every argument but KIND is a string
// literal; REQUIRES and UNITS are comma-separated names:
//   ZOR_PACKAGE("ZorRegComp", "ZOR Registry Component (Runtime version)", RunOnly,
//               "vcl40,VCLX40,VCLDB40", "ZorRegCo")
#define ZOR_PACKAGE(NAME, DESCRIPTION, KIND, REQUIRES, UNITS)                                  \
  namespace {                                                                                  \
  constexpr char ZorPackageRecord[] = ZOR_PACKAGE_MARKER "name=" NAME "\n"                     \
                                      "description=" DESCRIPTION "\n"                          \
                                      "kind=" ZOR_PACKAGE_KIND_##KIND "\n"                     \
                                      "requires=" REQUIRES "\n"                                \
                                      "units=" UNITS "\n";                                     \
  const ZorDetail::TPackageRegistrar ZorPackageRegistrar(ZorPackageRecord);                    \
  }                                                                                            \
  extern "C" ZOR_EXPORT const char* ZorPackageInfo() { return ZorPackageRecord; }

// Declares a unit's initialization and finalization sections (either may be nullptr). The
// initialization runs when the module loads; the finalization when a host finalizes the
// module's units or, at the latest, when the module unloads. Use it once per unit, in its
// source, after the unit's class implementations.
#define ZOR_UNIT_SECTIONS(UNIT, INIT, FINAL) \
  static ZorDetail::TUnitSections ZorUnitSections_##UNIT(#UNIT, INIT, FINAL)

namespace ZorDetail {
// Keeps a module's package record in the process's list while the module is loaded.
struct TPackageRegistrar {
  explicit TPackageRegistrar(const char* ARecord);
  ~TPackageRegistrar();
  TPackageRegistrar(const TPackageRegistrar&) = delete;
  TPackageRegistrar& operator=(const TPackageRegistrar&) = delete;
  const char* Record;
};

// One unit's sections; its finalization runs once.
class TUnitSections {
public:
  using TSection = void (*)();
  TUnitSections(const char* AUnitName, TSection AInit, TSection AFinal);
  ~TUnitSections();
  TUnitSections(const TUnitSections&) = delete;
  TUnitSections& operator=(const TUnitSections&) = delete;
  // Runs the finalization unless it has run.
  void Finalize();
  // Runs the initialization again after a finalization.
  void Initialize();
  const char* UnitName() const { return FUnitName; }

private:
  const char* FUnitName;
  TSection FInit;
  TSection FFinal;
  bool FFinalized = false;
};
}  // namespace ZorDetail
