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

}  // namespace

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
