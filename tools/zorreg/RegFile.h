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

// Text here is the store's 8-bit text: UTF-8, and on Windows the ANSI code page (the
// registry's 8-bit API). A file is UTF-16LE with its byte order mark, as the registry editor
// writes it, or 8-bit text taken as it is.

// Parses a whole file (CRLF or LF line ends). Raises Exception "FILE, line N: what" on
// malformed input and on UTF-16 text that the store's text cannot hold.
std::vector<TKey> Parse(const std::string& Bytes, const std::string& FileName);

// The first line of every file written, with its line end and the blank line after it.
std::string Header();
// The bytes of a file of Text (Header() and FormatKey()s): UTF-16LE with its mark.
std::string FileOf(const std::string& Text);
// "[path]" and the value lines of one key, followed by a blank line; CRLF line ends.
// Raises Exception for what the format cannot hold as it is: a line break in the key's or a
// value's name, and names or text of string values that do not convert to UTF-16.
std::string FormatKey(const std::string& Path, const std::vector<TValue>& Values);

// S with its control characters escaped for a terminal: \t, \n, \r, \xHH for the others,
// \uHHHH for those of U+0080..U+009F (in UTF-8: the ANSI code pages have other characters
// there); everything else (backslashes too) as it is.
std::string Printable(std::string_view S);

}  // namespace RegFile
