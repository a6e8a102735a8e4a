// Resources: named blocks of bytes embedded in the module (program or package) that owns them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/SysUtils.h"

// Raised by FindResourceBytes when a module has no resource of that name.
ZOR_EXCEPTION_CLASS(EResNotFound, Exception);

// One embedded resource. Its bytes live in its module and go away when the module unloads.
struct TResource {
  std::string Name;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(Data), Size}; }
};

// The resource AName (without regard to case) of the module that holds AModuleAddress (any
// function or object of that module, a class's type information for instance); nullptr when
// that module has none of that name.
const TResource* FindResource(const void* AModuleAddress, std::string_view AName);
// As FindResource, raising EResNotFound "Resource NAME not found" when there is none.
std::string_view FindResourceBytes(const void* AModuleAddress, std::string_view AName);
// The resource AName of whichever module registered one last; nullptr when none did.
const TResource* FindResource(std::string_view AName);
// The names of every resource of the module that holds AModuleAddress, in registration order.
std::vector<std::string> ResourceNames(const void* AModuleAddress);

// One resource as it lies in a module's file.
struct TFileResource {
  std::string Name;
  std::string Bytes;
};

// Every resource embedded in the program or library file AFileName, in the order they lie in
// the file, each name once, read without loading it. Raises EFOpenError "Cannot open file
// "FILE"" when the file cannot be read.
std::vector<TFileResource> ReadFileResources(const std::string& AFileName);
// The resource AName (without regard to case) of the file AFileName, read without loading it;
// false when the file carries none of that name. Raises as ReadFileResources.
bool FindFileResource(const std::string& AFileName, std::string_view AName, std::string& ABytes);

// The marker in front of every embedded resource's header (name and size, each ending in a
// line feed) in its module's file.
#define ZOR_RESOURCE_MARKER "\x01ZorResource\x02"

namespace ZorDetail {
// Made by the generated source of zor_embed_resource: registers the bytes while the module is
// loaded.
struct TResourceRegistrar {
  TResourceRegistrar(const char* AName, const uint8_t* AData, size_t ASize);
  ~TResourceRegistrar();
  TResourceRegistrar(const TResourceRegistrar&) = delete;
  TResourceRegistrar& operator=(const TResourceRegistrar&) = delete;
  TResource Resource;
};
}  // namespace ZorDetail
