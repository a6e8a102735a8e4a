// IniFiles on Windows: the store over the system's profile calls.
#include <vector>

#include "platform/vcl/IniFiles.h"
#include "platform/vcl/IniFilesImpl.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Runs a profile query with a growing buffer. The calls cut a too long answer short at
// Size - Slack characters (1 for one string, 2 for a list of strings).
template <class F>
std::string Query(F&& Call, DWORD Slack) {
  std::vector<char> Buf(4096);
  for (;;) {
    const DWORD N = Call(Buf.data(), static_cast<DWORD>(Buf.size()));
    if (N + Slack < Buf.size()) return std::string(Buf.data(), N);
    Buf.resize(Buf.size() * 2);
  }
}

// A list of NUL-terminated strings, as the profile calls give it.
// NOTE: an empty name is left out: in such a list it cannot be told from the list's end, and
// the system answers it inconsistently; our own engine never lists one either.
std::vector<std::string> Split(const std::string& List) {
  std::vector<std::string> R;
  size_t Start = 0;
  while (Start < List.size()) {
    size_t End = List.find('\0', Start);
    if (End == std::string::npos) End = List.size();
    if (End > Start) R.push_back(List.substr(Start, End - Start));
    Start = End + 1;
  }
  return R;
}

// NOTE: the profile calls write through the system's own cache at once, so an update block
// only counts here; committing a block as one step on Windows is left for later.
class TWin32IniFile final : public TIniFileImpl {
public:
  explicit TWin32IniFile(std::string AFileName) : FFileName(std::move(AFileName)) {}

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override {
    return Query(
        [&](char* B, DWORD S) {
          return ::GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), B, S, File());
        },
        1);
  }

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    Write(Section.c_str(), Ident.c_str(), Value.c_str());
  }

  std::vector<std::string> ReadSection(const std::string& Section) override {
    return Split(Query(
        [&](char* B, DWORD S) { return ::GetPrivateProfileStringA(Section.c_str(), nullptr, "", B, S, File()); }, 2));
  }

  std::vector<std::string> ReadSections() override {
    return Split(Query([&](char* B, DWORD S) { return ::GetPrivateProfileSectionNamesA(B, S, File()); }, 2));
  }

  std::vector<std::string> ReadSectionValues(const std::string& Section) override {
    std::vector<std::string> Lines;
    for (const std::string& Name : ReadSection(Section)) Lines.push_back(Name + "=" + ReadString(Section, Name, ""));
    return Lines;
  }

  void EraseSection(const std::string& Section) override { Write(Section.c_str(), nullptr, nullptr); }

  void DeleteKey(const std::string& Section, const std::string& Ident) override {
    Write(Section.c_str(), Ident.c_str(), nullptr);
  }

  // Asks the system to write its cached copy of the file.
  void UpdateFile() override { Write(nullptr, nullptr, nullptr); }

  void BeginUpdate() override { ++FBlocks.Updates; }
  void EndUpdate() override {
    if (FBlocks.Updates > 0) --FBlocks.Updates;
  }
  // NOTE: what a block wrote is in the file already: cancelling can only end the block.
  void CancelUpdate() noexcept override { EndUpdate(); }
  // NOTE: the system reads every call afresh; a read block only keeps writes out.
  void BeginRead() override { FBlocks.BeginRead(); }
  void EndRead() noexcept override { FBlocks.EndRead(); }

private:
  const char* File() const { return FFileName.c_str(); }
  void Write(const char* Section, const char* Ident, const char* Value) {
    if (Section) FBlocks.CheckWrite(FFileName);
    if (!::WritePrivateProfileStringA(Section, Ident, Value, File()))
      throw EIniFileException("Unable to write to " + FFileName);
  }

  std::string FFileName;
  TIniBlocks FBlocks;
};

}  // namespace

std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName) {
  return std::make_unique<TWin32IniFile>(FileName);
}
