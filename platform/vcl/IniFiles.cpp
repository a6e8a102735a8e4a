// IniFiles: the typed calls and string lists, shared by every platform's engine.
#include "platform/vcl/IniFiles.h"

#include <cstdint>

#include "platform/vcl/IniFilesImpl.h"

namespace {

// Replaces the entries of Strings by Items inside one update block.
void Fill(TStrings* Strings, const std::vector<std::string>& Items) {
  if (!Strings) return;
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const std::string& S : Items) Strings->Add(S);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

// The first of the bytes Stops marks (each a bit, for bytes up to '=') in S, or npos.
// NOTE: one compare a byte for all other bytes: this runs over every name and value written.
size_t FindStop(std::string_view S, uint64_t Stops) {
  for (size_t I = 0; I < S.size(); ++I)
    if (const auto U = static_cast<unsigned char>(S[I]); U <= '=' && (Stops >> U & 1)) return I;
  return std::string_view::npos;
}

constexpr uint64_t LineBreaks = uint64_t{1} << '\0' | uint64_t{1} << '\n' | uint64_t{1} << '\r';

bool HasLineBreak(std::string_view S) { return FindStop(S, LineBreaks) != std::string_view::npos; }

// NOTE: the profile calls write names and values as they come, so a line break, or a '=' in a
// name, would make other lines of the file: such arguments are refused, on every platform,
// before anything is written. (A ']' in a section is safe: a header's name runs to the last.)
void CheckSection(const std::string& FileName, const std::string& Section) {
  if (!HasLineBreak(Section)) return;
  throw EIniFileException("Cannot write section [" + Section + "] of " + FileName +
                          ": a section name must not hold a line break or NUL");
}

void CheckName(const std::string& FileName, const std::string& Section, const std::string& Ident) {
  CheckSection(FileName, Section);
  const std::string_view N = IniTrimmed(Ident);
  if (!N.empty() && N.front() != '[' && N.front() != ';' && FindStop(Ident, LineBreaks | uint64_t{1} << '=') == std::string_view::npos)
    return;
  throw EIniFileException("Cannot write value '" + Ident + "' in section [" + Trim(Section) + "] of " + FileName +
                          ": a name must not be empty, start with '[' or ';', or hold '=', a line break or NUL");
}

}  // namespace

// ---------------------------------------------------------------- the shared calls

#ifdef ZOR_GEN4
const TMetaClass& TCustomIniFile::StaticClass() {
  static const TMetaClass Meta("TCustomIniFile", &TObject::StaticClass(), {}, {});
  return Meta;
}
const TMetaClass& TIniFile::StaticClass() {
  static const TMetaClass Meta("TIniFile", &TCustomIniFile::StaticClass(), {}, {});
  return Meta;
}

TCustomIniFile::TCustomIniFile(const std::string& AFileName) : FFileName(AFileName) {}
TCustomIniFile::~TCustomIniFile() = default;
// A store without a file of its own has nothing to bring up to date or to hold.
void TCustomIniFile::UpdateFile() {}
void TCustomIniFile::BeginUpdate() {}
void TCustomIniFile::EndUpdate() {}
void TCustomIniFile::CancelUpdate() noexcept {}
void TCustomIniFile::BeginRead() {}
void TCustomIniFile::EndRead() noexcept {}

bool TCustomIniFile::ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value) {
  return IniValueThroughDefaults([&](const std::string& D) { return ReadString(Section, Ident, D); }, FValue, Value);
}

TIniFile::TIniFile(const std::string& AFileName) : TCustomIniFile(AFileName), FImpl(NewIniFileImpl(AFileName)) {}
#else
const TMetaClass& TIniFile::StaticClass() {
  static const TMetaClass Meta("TIniFile", &TObject::StaticClass(), {}, {});
  return Meta;
}

TIniFile::TIniFile(const std::string& AFileName) : FFileName(AFileName), FImpl(NewIniFileImpl(AFileName)) {}
#endif
TIniFile::~TIniFile() = default;

int ZOR_INI_ROOT::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  int32_t Value = 0;
  return TryStrToInt(ReadString(Section, Ident, ""), Value) ? Value : Default;
}

void ZOR_INI_ROOT::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool ZOR_INI_ROOT::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void ZOR_INI_ROOT::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

bool ZOR_INI_ROOT::SectionExists(const std::string& Section) {
  TStringList Names;
  ReadSection(Section, &Names);
  return Names.Count() > 0;
}

bool ZOR_INI_ROOT::ValueExists(const std::string& Section, const std::string& Ident) {
  TStringList Names;
  ReadSection(Section, &Names);
  return Names.IndexOf(std::string(IniTrimmed(Ident))) >= 0;
}

bool ZOR_INI_ROOT::TryEndUpdate(std::string* AError) noexcept {
  try {
    EndUpdate();
    return true;
  } catch (const std::exception& E) {
    if (AError) *AError = E.what();
  } catch (...) {
    if (AError) *AError = "Unknown error";
  }
  return false;
}

// ---------------------------------------------------------------- TIniFile: the engine's calls

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  return FImpl->ReadString(Section, Ident, Default);
}

bool TIniFile::ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value) {
  return FImpl->ReadValue(Section, Ident, Value);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  CheckName(FileName(), Section, Ident);
  if (HasLineBreak(Value))
    throw EIniFileException("Cannot write value '" + Trim(Ident) + "' in section [" + Trim(Section) + "] of " +
                            FileName() + ": a value must not hold a line break or NUL");
  // NOTE: most values need no quotes and go as they are, without a copy.
  if (!IniNeedsQuotes(Value)) return FImpl->WriteString(Section, Ident, Value);
  FImpl->WriteString(Section, Ident, IniStoredValue(Value));
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) { Fill(Strings, FImpl->ReadSection(Section)); }

void TIniFile::ReadSections(TStrings* Strings) { Fill(Strings, FImpl->ReadSections()); }

void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  Fill(Strings, FImpl->ReadSectionValues(Section));
}

void TIniFile::EraseSection(const std::string& Section) {
  CheckSection(FileName(), Section);
  FImpl->EraseSection(Section);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  CheckName(FileName(), Section, Ident);
  FImpl->DeleteKey(Section, Ident);
}

void TIniFile::UpdateFile() { FImpl->UpdateFile(); }

void TIniFile::BeginUpdate() { FImpl->BeginUpdate(); }

void TIniFile::EndUpdate() { FImpl->EndUpdate(); }

void TIniFile::CancelUpdate() noexcept { FImpl->CancelUpdate(); }

void TIniFile::BeginRead() { FImpl->BeginRead(); }

void TIniFile::EndRead() noexcept { FImpl->EndRead(); }

int TIniFile::LockTimeout() const { return FImpl->LockTimeout; }

void TIniFile::SetLockTimeout(int AMilliseconds) { FImpl->LockTimeout = AMilliseconds; }

// ---------------------------------------------------------------- the engines' block depths

void TIniBlocks::CheckWrite(const std::string& FileName) const {
  if (Reads == 0 || (!ReadOnly && Updates > 0)) return;
  throw EIniFileException("Cannot write to " + FileName + " inside a read block");
}
