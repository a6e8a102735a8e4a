// RegStore: .reg files to and from the current user's registry.
#pragma once

#include <string>
#include <vector>

class TRegistry;

namespace RegStore {

// The full path of a key below HKEY_CURRENT_USER, as shown and exported ("" is the root).
std::string FullPath(const std::string& Sub);
// Sub\Name, or Name below the root.
std::string Join(const std::string& Sub, const std::string& Name);
// The names of the current key's subkeys (Keys) or values.
std::vector<std::string> Names(TRegistry& R, bool Keys);

// The .reg file of the key Sub and everything below it, read from one snapshot. Raises
// Exception naming the key or value that a .reg file cannot hold unchanged.
std::string Export(const std::string& Sub);

// Imports the bytes of a .reg file named FileName (for the messages): all of it, or nothing
// when anything in it is wrong or fails.
void Import(const std::string& Bytes, const std::string& FileName);

}  // namespace RegStore
