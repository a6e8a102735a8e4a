// Resources: the registry of the embedded resources of every loaded module.
#include "platform/vcl/Resources.h"

#include <algorithm>

#include "platform/os/ZorOS.h"
#include "platform/vcl/SysUtils.h"

namespace {

std::vector<const TResource*>& Registry() {
  static std::vector<const TResource*> List;
  return List;
}

// NOTE: a resource's module is asked of its bytes when it is looked up, not recorded when it
// is registered: the loader may not have finished mapping the module at that moment.
bool SameModule(const TResource& AResource, const std::string& AModule) {
  return ZorOS::ModuleFileNameOf(AResource.Data) == AModule;
}

// The longest resource name a file header may give.
constexpr size_t MaxNameLength = 255;

bool IsNameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '.' || C == '-';
}

// Parses the header that follows a marker at AStart: the name, the size and the bytes, which
// must lie within the file. False when it is not a header (the marker also occurs elsewhere,
// in the reader's own code for one).
bool ParseFileResource(std::string_view AData, size_t AStart, TFileResource& AResource) {
  const size_t NameEnd = AData.find('\n', AStart);
  if (NameEnd == std::string_view::npos || NameEnd == AStart || NameEnd - AStart > MaxNameLength) return false;
  const std::string_view Name = AData.substr(AStart, NameEnd - AStart);
  if (!std::all_of(Name.begin(), Name.end(), IsNameChar)) return false;
  size_t Size = 0;
  size_t At = NameEnd + 1;
  for (; At < AData.size() && AData[At] >= '0' && AData[At] <= '9'; ++At) {
    if (Size > (AData.size() - (AData[At] - '0')) / 10) return false;
    Size = Size * 10 + static_cast<size_t>(AData[At] - '0');
  }
  if (At == NameEnd + 1 || At >= AData.size() || AData[At] != '\n') return false;
  if (Size > AData.size() - At - 1) return false;
  AResource.Name = Name;
  AResource.Bytes = AData.substr(At + 1, Size);
  return true;
}

}  // namespace

std::vector<TFileResource> ReadFileResources(const std::string& AFileName) {
  std::string Data;
  if (!ZorOS::ReadWholeFile(AFileName, Data)) throw EFOpenError("Cannot open file \"" + AFileName + "\"");
  const std::string_view Marker = ZOR_RESOURCE_MARKER;
  std::vector<TFileResource> R;
  // NOTE: a debug build holds the bytes a second time, in the debug information that follows
  // the data; each name counts once, where it first occurs.
  auto Seen = [&](const std::string& AName) {
    return std::any_of(R.begin(), R.end(), [&](const TFileResource& X) { return SameText(X.Name, AName); });
  };
  for (size_t At = Data.find(Marker); At != std::string::npos; At = Data.find(Marker, At + 1)) {
    TFileResource Res;
    if (ParseFileResource(Data, At + Marker.size(), Res) && !Seen(Res.Name)) R.push_back(std::move(Res));
  }
  return R;
}

bool FindFileResource(const std::string& AFileName, std::string_view AName, std::string& ABytes) {
  for (TFileResource& R : ReadFileResources(AFileName)) {
    if (!SameText(R.Name, AName)) continue;
    ABytes = std::move(R.Bytes);
    return true;
  }
  return false;
}

const TResource* FindResource(const void* AModuleAddress, std::string_view AName) {
  const std::string Module = ZorOS::ModuleFileNameOf(AModuleAddress);
  const auto& L = Registry();
  for (auto It = L.rbegin(); It != L.rend(); ++It)
    if (SameText((*It)->Name, AName) && SameModule(**It, Module)) return *It;
  return nullptr;
}

std::string_view FindResourceBytes(const void* AModuleAddress, std::string_view AName) {
  const TResource* R = FindResource(AModuleAddress, AName);
  if (!R) throw EResNotFound("Resource " + std::string(AName) + " not found");
  return R->Bytes();
}

const TResource* FindResource(std::string_view AName) {
  const auto& L = Registry();
  for (auto It = L.rbegin(); It != L.rend(); ++It)
    if (SameText((*It)->Name, AName)) return *It;
  return nullptr;
}

std::vector<std::string> ResourceNames(const void* AModuleAddress) {
  const std::string Module = ZorOS::ModuleFileNameOf(AModuleAddress);
  std::vector<std::string> Names;
  for (const TResource* R : Registry())
    if (SameModule(*R, Module)) Names.push_back(R->Name);
  return Names;
}

namespace ZorDetail {

TResourceRegistrar::TResourceRegistrar(const char* AName, const uint8_t* AData, size_t ASize)
    : Resource{AName, AData, ASize} {
  Registry().push_back(&Resource);
}

TResourceRegistrar::~TResourceRegistrar() {
  auto& L = Registry();
  L.erase(std::remove(L.begin(), L.end(), &Resource), L.end());
}

}  // namespace ZorDetail
