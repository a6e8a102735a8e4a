// RegFile: the registry editor's text format (.reg files, "Windows Registry Editor Version
// 5.00"): reading one into keys and values, and writing them back out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace RegFile {

// One value line: "name"=data, @=data (the default value), or "name"=- (a deletion).
struct TValue {
  std::string Name;  // "" for the default value
  bool Delete = false;
  uint32_t Type = 0;  // Windows type number
  std::string Data;   // strings without their NUL, integers as four little-endian bytes
};

// One [key] block; [-key] deletes the key with everything below it.
struct TKey {
  std::string Path;  // as written, e.g. HKEY_CURRENT_USER\Software\ZOR
  bool Delete = false;
  int Line = 0;
  std::vector<TValue> Values;
};

// Parses a whole file (8-bit or UTF-8, or UTF-16LE with its byte order mark; CRLF or LF);
// UTF-16 text becomes UTF-8. Raises Exception "FILE, line N: what" on malformed input.
std::vector<TKey> Parse(const std::string& Bytes, const std::string& FileName);

// The first line of every file written, with its line end and the blank line after it.
std::string Header();
// "[path]" and the value lines of one key, followed by a blank line; CRLF line ends.
// Raises Exception for what the format cannot hold as it is: a line break in the key's or a
// value's name, and text that could only be written as UTF-16 but is not valid UTF-8.
std::string FormatKey(const std::string& Path, const std::vector<TValue>& Values);

// S with its control characters escaped for a terminal: \t, \n, \r, \xHH for the others,
// \uHHHH for those of U+0080..U+009F; everything else (backslashes too) as it is.
std::string Printable(std::string_view S);

}  // namespace RegFile
