// IniFiles internals: the engine behind TIniFile, one per platform (IniFilesPosix.cpp,
// IniFilesWin32.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A value read through a call that only answers with a default: asked with a default no
// value holds, then, only when that came back, with another one, so that one or two reads tell
// whether the value exists and what it is. Value views Buffer, which holds the text.
template <class R>
bool IniValueThroughDefaults(R&& Read, std::string& Buffer, std::string_view& Value) {
  static const std::string Absent = "\x01", Absent2 = "\x02";
  Buffer = Read(Absent);
  const bool Found = Buffer != Absent || (Buffer = Read(Absent2)) != Absent2;
  if (!Found) Buffer.clear();
  Value = Buffer;
  return Found;
}

// The string calls of one INI file; TIniFile forwards to it, and the typed calls and the
// string lists are handled above it, once for every platform.
struct TIniFileImpl {
  virtual ~TIniFileImpl() = default;
  // How long a write waits for another process's lock on the file, in milliseconds.
  int LockTimeout = 5000;
  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  // ReadString's value as a view (see TCustomIniFile::ReadValue); by default read through
  // ReadString into Value.
  virtual bool ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value) {
    return IniValueThroughDefaults([&](const std::string& D) { return ReadString(Section, Ident, D); }, FValue, Value);
  }
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  virtual std::vector<std::string> ReadSection(const std::string& Section) = 0;
  virtual std::vector<std::string> ReadSections() = 0;
  // "name=value" for each name of Section.
  virtual std::vector<std::string> ReadSectionValues(const std::string& Section) = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void CancelUpdate() noexcept = 0;
  virtual void BeginRead() = 0;
  virtual void EndRead() noexcept = 0;

private:
  std::string FValue;  // what the default ReadValue gave last
};

// The depths of a store's update and read blocks, kept alike by every engine.
struct TIniBlocks {
  int Updates = 0;
  int Reads = 0;
  bool Doomed = false;   // a CancelUpdate ended one of the update blocks
  bool ReadOnly = false;  // the outermost read block began outside every update block

  void BeginRead() {
    if (Reads++ == 0) ReadOnly = Updates == 0;
  }
  void EndRead() noexcept {
    if (Reads > 0) --Reads;
  }
  // Raises EIniFileException naming FileName when a write is not allowed now.
  void CheckWrite(const std::string& FileName) const;
};

// The blanks around names and values that the profile calls ignore: white space only (other
// control characters and NUL are text).
inline bool IniBlank(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }

// S without the blanks around it, without a copy.
inline std::string_view IniTrimmed(std::string_view S) {
  while (!S.empty() && IniBlank(S.back())) S.remove_suffix(1);
  while (!S.empty() && IniBlank(S.front())) S.remove_prefix(1);
  return S;
}

// True when a read, which drops the blanks around a value and one pair of enclosing quotes,
// would not give Value back as it is.
inline bool IniNeedsQuotes(std::string_view Value) {
  const bool Quoted = Value.size() >= 2 && Value.front() == Value.back() && (Value.front() == '"' || Value.front() == '\'');
  return !Value.empty() && (IniBlank(Value.front()) || IniBlank(Value.back()) || Quoted);
}

// The text a value is stored as: as given, or in double quotes where it needs them.
// NOTE: values that need no quotes stay as they are, so files written before stay the same.
inline std::string IniStoredValue(std::string_view Value) {
  if (!IniNeedsQuotes(Value)) return std::string(Value);
  std::string R;
  R.reserve(Value.size() + 2);
  R += '"';
  R += Value;
  R += '"';
  return R;
}

// The engine of this platform for FileName (as the caller gave it).
std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName);
