// IniFiles on POSIX: our own profile engine over real text files, handled as the Windows
// profile calls handle them.
//
// The rules it keeps:
// - Sections and names compare without regard to case; blanks around them and around values
//   are ignored; a value in matching double or single quotes is read without them.
// - Only ';' starts a comment line; '#' is an ordinary character, as on Windows.
// - A line in a section without '=' is a name with an empty value; lines before the first
//   section belong to none and are only kept.
// - A name present twice: the first wins on read and is the one a write changes. A section
//   present twice counts as one; new names go to its first copy.
// - Lines a write does not touch are kept byte for byte, in their order, with their own line
//   ends. A new name goes after the last entry of its section, a new section at the end of the
//   file. New lines take the file's line end; a new file gets CRLF, as Windows writes.
// - A file holding a NUL byte is not text: it is damaged, every call on it raises and no write
//   replaces it.
// - Each write (or each update block) is one atomic replacement of the file made under a lock,
//   over the file as it is at that moment, so writes of other processes are kept.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/os/ZorOS.h"
#include "platform/vcl/IniFilesImpl.h"

namespace {

std::string KeyOf(std::string_view S) { return LowerCase(Trim(S)); }

// What a read gives for a stored value: trimmed, and without enclosing matching quotes.
std::string Unquote(std::string_view Raw) {
  std::string V = Trim(Raw);
  if (V.size() >= 2 && V.front() == V.back() && (V.front() == '"' || V.front() == '\''))
    return V.substr(1, V.size() - 2);
  return V;
}

// ---------------------------------------------------------------- held changes

// A change of one name: Purge drops every entry of it from the file; Value (if any) is then
// written, in place of the first entry, or after the section's last entry when none is left.
struct TNameChange {
  std::string Name;
  bool Purge = false;
  std::optional<std::string> Value;
};

// The changes of one section. Erased: every copy of the section goes, with all its lines;
// names set afterwards form a new section at the end of the file.
struct TSectionChange {
  std::string Name, Key;
  bool Erased = false;
  std::vector<std::string> Order;  // name keys, in the order they were first changed
  std::unordered_map<std::string, TNameChange> Names;

  const TNameChange* Find(const std::string& NameKey) const {
    auto It = Names.find(NameKey);
    return It == Names.end() ? nullptr : &It->second;
  }
  TNameChange& Touch(const std::string& Ident) {
    const std::string K = KeyOf(Ident);
    auto [It, New] = Names.try_emplace(K);
    if (New) {
      It->second.Name = Trim(Ident);
      Order.push_back(K);
    }
    return It->second;
  }
};

// The net effect of a sequence of writes, kept per section and name so that replaying it over
// any version of the file costs one pass.
class TIniChanges {
public:
  void Set(const std::string& Section, const std::string& Ident, const std::string& Value) {
    Get(Section).Touch(Ident).Value = Value;
  }
  void Delete(const std::string& Section, const std::string& Ident) {
    TNameChange& C = Get(Section).Touch(Ident);
    C.Purge = true;
    C.Value.reset();
  }
  void Erase(const std::string& Section) {
    TSectionChange& S = Get(Section);
    S.Erased = true;
    S.Names.clear();
    S.Order.clear();
  }
  bool Empty() const { return FSections.empty(); }
  const std::vector<TSectionChange>& Sections() const { return FSections; }
  const TSectionChange* Find(const std::string& SectionKey) const {
    auto It = FIndex.find(SectionKey);
    return It == FIndex.end() ? nullptr : &FSections[It->second];
  }

private:
  TSectionChange& Get(const std::string& Section) {
    const std::string K = KeyOf(Section);
    auto [It, New] = FIndex.try_emplace(K, FSections.size());
    if (New) FSections.push_back({Trim(Section), K, false, {}, {}});
    return FSections[It->second];
  }
  std::vector<TSectionChange> FSections;
  std::unordered_map<std::string, size_t> FIndex;
};

// ---------------------------------------------------------------- one version of a file

enum TLineKind : uint8_t { lkOther, lkComment, lkHeader, lkEntry };

struct TLine {
  std::string Text;      // without its line end
  std::string_view Eol;  // "\r\n", "\n", or "" for a last line without one
  TLineKind Kind = lkOther;
  std::string Name;      // header: the section's name; entry: the name (both trimmed)
  std::string Key;       // Name in lower case
  std::string Value;     // entry: the text after '=', trimmed
};

// The lines from one section header up to the next.
struct TBlock {
  size_t Header = 0, End = 0, LastEntry = 0;  // line indices; End is one past the last line
  size_t Section = 0;
};

// All copies of one section.
struct TSection {
  std::string Name, Key;
  std::vector<size_t> Blocks;
  std::unordered_map<std::string, size_t> First;  // name key -> its first entry line
  std::vector<size_t> Names;                      // first entry lines, in file order
};

// A file's text parsed into lines kept verbatim, with an index of sections and names over them.
class TIniText {
public:
  // Raises EIniFileException naming FileName when Data is not text.
  void Parse(const std::string& FileName, std::string_view Data);
  // The entry line of a name, or nullptr.
  const TLine* Find(const std::string& SectionKey, const std::string& NameKey) const;
  const TSection* Section(const std::string& SectionKey) const {
    auto It = FSectionIndex.find(SectionKey);
    return It == FSectionIndex.end() ? nullptr : &FSections[It->second];
  }
  const std::vector<TSection>& Sections() const { return FSections; }
  const TLine& Line(size_t Index) const { return FLines[Index]; }
  // The text of the file once Changes are applied.
  std::string Apply(const TIniChanges& Changes) const;

private:
  void Classify(TLine& L, bool InSection) const;
  void Index(size_t LineIndex);

  std::string FBom;
  std::string_view FEol = "\r\n";
  std::vector<TLine> FLines;
  std::vector<TBlock> FBlocks;
  std::vector<TSection> FSections;
  std::unordered_map<std::string, size_t> FSectionIndex;
};

constexpr std::string_view CrLf = "\r\n", Lf = "\n";

void TIniText::Parse(const std::string& FileName, std::string_view Data) {
  *this = TIniText();
  if (const size_t Nul = Data.find('\0'); Nul != std::string_view::npos) {
    const auto Line = 1 + std::count(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(Nul), '\n');
    throw EIniFileException("INI file " + FileName + " is damaged: line " + std::to_string(Line) +
                            " holds a NUL byte");
  }
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (Data.substr(0, Bom.size()) == Bom) {
    FBom = Bom;
    Data.remove_prefix(Bom.size());
  }
  bool EolSeen = false;
  while (!Data.empty()) {
    const size_t Nl = Data.find('\n');
    TLine L;
    std::string_view Text = Data.substr(0, Nl);
    if (Nl == std::string_view::npos) {
      Data = {};
    } else {
      const bool Cr = !Text.empty() && Text.back() == '\r';
      if (Cr) Text.remove_suffix(1);
      L.Eol = Cr ? CrLf : Lf;
      Data.remove_prefix(Nl + 1);
      if (!EolSeen) FEol = L.Eol;
      EolSeen = true;
    }
    L.Text = Text;
    Classify(L, !FBlocks.empty());
    FLines.push_back(std::move(L));
    Index(FLines.size() - 1);
  }
  if (!FBlocks.empty()) FBlocks.back().End = FLines.size();
}

void TIniText::Classify(TLine& L, bool InSection) const {
  const std::string_view T = L.Text;
  const size_t Start = T.find_first_not_of(" \t");
  if (Start == std::string_view::npos) return;
  if (T[Start] == ';') {
    L.Kind = lkComment;
    return;
  }
  if (T[Start] == '[') {
    const size_t Close = T.find(']', Start);
    L.Kind = lkHeader;
    L.Name = Trim(T.substr(Start + 1, Close == std::string_view::npos ? std::string_view::npos : Close - Start - 1));
    L.Key = LowerCase(L.Name);
    return;
  }
  if (!InSection) return;
  const size_t Eq = T.find('=');
  L.Name = Trim(T.substr(0, Eq));
  if (L.Name.empty()) return;
  L.Kind = lkEntry;
  L.Key = LowerCase(L.Name);
  if (Eq != std::string_view::npos) L.Value = Trim(T.substr(Eq + 1));
}

void TIniText::Index(size_t I) {
  const TLine& L = FLines[I];
  if (L.Kind == lkHeader) {
    if (!FBlocks.empty()) FBlocks.back().End = I;
    auto [It, New] = FSectionIndex.try_emplace(L.Key, FSections.size());
    if (New) FSections.push_back({L.Name, L.Key, {}, {}, {}});
    FSections[It->second].Blocks.push_back(FBlocks.size());
    FBlocks.push_back({I, I + 1, I, It->second});
    return;
  }
  if (L.Kind != lkEntry) return;
  TBlock& B = FBlocks.back();
  B.LastEntry = I;
  TSection& S = FSections[B.Section];
  if (S.First.try_emplace(L.Key, I).second) S.Names.push_back(I);
}

const TLine* TIniText::Find(const std::string& SectionKey, const std::string& NameKey) const {
  const TSection* S = Section(SectionKey);
  if (!S) return nullptr;
  auto It = S->First.find(NameKey);
  return It == S->First.end() ? nullptr : &FLines[It->second];
}

// Builds the output text line by line; a last line without a line end gets one before more
// lines follow it.
class TIniWriter {
public:
  TIniWriter(std::string_view Eol, size_t SizeHint) : FEol(Eol) { FOut.reserve(SizeHint + SizeHint / 8 + 64); }
  void Raw(std::string_view S) { FOut += S; }
  void Line(std::string_view Text, std::string_view Eol) {
    if (FOpen) FOut += FEol;
    FOut += Text;
    FOut += Eol;
    FOpen = Eol.empty();
  }
  void Entry(const std::string& Name, const std::string& Value, std::string_view Eol) {
    if (FOpen) FOut += FEol;
    FOut += Name;
    FOut += '=';
    FOut += Value;
    FOut += Eol;
    FOpen = Eol.empty();
  }
  std::string Take() { return std::move(FOut); }

private:
  std::string_view FEol;
  std::string FOut;
  bool FOpen = false;
};

// The names a section change adds after the section's last entry: set values whose name the
// file does not hold (or held, but the change dropped those entries first).
void AppendNew(TIniWriter& W, const TSectionChange& C, const TSection* S, std::string_view Eol) {
  for (const std::string& K : C.Order) {
    const TNameChange& N = C.Names.at(K);
    if (!N.Value) continue;
    if (S && !N.Purge && !C.Erased && S->First.count(K)) continue;
    W.Entry(N.Name, *N.Value, Eol);
  }
}

bool HasValues(const TSectionChange& C) {
  for (const auto& [K, N] : C.Names)
    if (N.Value) return true;
  return false;
}

std::string TIniText::Apply(const TIniChanges& Changes) const {
  TIniWriter W(FEol, FLines.size() * 32);
  W.Raw(FBom);
  const size_t Preamble = FBlocks.empty() ? FLines.size() : FBlocks.front().Header;
  for (size_t I = 0; I < Preamble; ++I) W.Line(FLines[I].Text, FLines[I].Eol);
  for (size_t B = 0; B < FBlocks.size(); ++B) {
    const TBlock& Block = FBlocks[B];
    const TSection& S = FSections[Block.Section];
    const TSectionChange* C = Changes.Find(S.Key);
    if (C && C->Erased) continue;
    for (size_t I = Block.Header; I < Block.End; ++I) {
      const TLine& L = FLines[I];
      const TNameChange* N = (C && L.Kind == lkEntry) ? C->Find(L.Key) : nullptr;
      if (N && !N->Purge && S.First.at(L.Key) == I) W.Entry(L.Name, *N->Value, L.Eol);
      else if (!N || !N->Purge) W.Line(L.Text, L.Eol);
      if (C && I == Block.LastEntry && S.Blocks.front() == B) AppendNew(W, *C, &S, FEol);
    }
  }
  for (const TSectionChange& C : Changes.Sections()) {
    if ((Section(C.Key) && !C.Erased) || !HasValues(C)) continue;
    W.Line("[" + C.Name + "]", FEol);
    AppendNew(W, C, nullptr, FEol);
  }
  return W.Take();
}

// ---------------------------------------------------------------- the engine

// Raises the failures of the operating-system layer as the INI store's own.
template <class F>
auto Guarded(F&& Body) -> decltype(Body()) {
  try {
    return Body();
  } catch (const EOSError& E) {
    throw EIniFileException(E.Message());
  }
}

bool HasLineBreak(std::string_view S) { return S.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

class TPosixIniFile final : public TIniFileImpl {
public:
  explicit TPosixIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {}
  ~TPosixIniFile() override {
    // A store destroyed inside an update block still writes what it held.
    if (FHeld.Empty()) return;
    try {
      Commit(FHeld);
    } catch (...) {
    }
  }

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override {
    return Guarded([&] {
      const std::optional<std::string> V = Lookup(Snapshot(), KeyOf(Section), KeyOf(Ident));
      return V ? *V : Default;
    });
  }

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    CheckName(Section, Ident);
    if (HasLineBreak(Value))
      throw EIniFileException("Cannot write value '" + Trim(Ident) + "' in section [" + Trim(Section) + "] of " +
                              Path() + ": a value must not hold a line break or NUL");
    Change([&](TIniChanges& C) { C.Set(Section, Ident, Value); });
  }

  std::vector<std::string> ReadSection(const std::string& Section) override {
    std::vector<std::string> Names;
    Entries(Section, [&](const std::string& Name, const std::string&) { Names.push_back(Name); });
    return Names;
  }

  std::vector<std::string> ReadSectionValues(const std::string& Section) override {
    std::vector<std::string> Lines;
    Entries(Section, [&](const std::string& Name, const std::string& Value) { Lines.push_back(Name + "=" + Value); });
    return Lines;
  }

  std::vector<std::string> ReadSections() override {
    return Guarded([&] {
      const TIniText& T = Snapshot();
      std::vector<std::string> Names;
      for (const TSection& S : T.Sections()) {
        const TSectionChange* C = FHeld.Find(S.Key);
        if (!C || !C->Erased) Names.push_back(S.Name);
      }
      for (const TSectionChange& C : FHeld.Sections())
        if ((!T.Section(C.Key) || C.Erased) && HasValues(C)) Names.push_back(C.Name);
      return Names;
    });
  }

  void EraseSection(const std::string& Section) override {
    CheckSection(Section);
    Change([&](TIniChanges& C) { C.Erase(Section); });
  }

  void DeleteKey(const std::string& Section, const std::string& Ident) override {
    CheckName(Section, Ident);
    Change([&](TIniChanges& C) { C.Delete(Section, Ident); });
  }

  // Every write outside an update block is on disk already; inside one, this commits what is
  // held so far and the block goes on.
  void UpdateFile() override {
    if (FHeld.Empty()) return;
    TIniChanges Held = std::move(FHeld);
    FHeld = TIniChanges();
    Commit(Held);
  }

  void BeginUpdate() override { ++FUpdateCount; }

  void EndUpdate() override {
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
    // NOTE: the held changes are taken out first: whether the commit works or not, the block
    // is over and nothing of it is tried again.
    UpdateFile();
  }

private:
  // The file's name: a bare name lives in the Windows folder, as the profile calls place it.
  const std::string& Path() {
    if (!FPath.empty()) return FPath;
    FPath = FFileName;
    if (FFileName.find('/') != std::string::npos) return FPath;
    std::string Dir(256, '\0');
    uint32_t N = ZorOS::GetWindowsDirectoryA(Dir.data(), static_cast<uint32_t>(Dir.size()));
    if (N >= Dir.size()) {
      Dir.assign(N, '\0');
      N = ZorOS::GetWindowsDirectoryA(Dir.data(), static_cast<uint32_t>(Dir.size()));
    }
    if (N == 0 || N >= Dir.size()) return FPath;
    Dir.resize(N);
    FPath = Dir + (Dir.back() == '/' ? "" : "/") + FFileName;
    return FPath;
  }

  // The file as it is (re-read only when it changed), or, inside an update block, the version
  // the block first saw.
  const TIniText& Snapshot() {
    if (FLoaded && FUpdateCount > 0) return FText;
    const ZorOS::TFileStamp Now = ZorOS::GetFileStamp(Path());
    if (FLoaded && Now == FStamp) return FText;
    std::string Data;
    ZorOS::TFileStamp Stamp;
    ZorOS::ReadWholeFile(Path(), Data, Stamp);
    FLoaded = false;
    FText.Parse(Path(), Data);
    FStamp = Stamp;
    FLoaded = true;
    return FText;
  }

  // A value as a read sees it: held changes first, then the file.
  std::optional<std::string> Lookup(const TIniText& T, const std::string& SectionKey, const std::string& NameKey) const {
    if (const TSectionChange* C = FHeld.Find(SectionKey)) {
      if (const TNameChange* N = C->Find(NameKey)) return N->Value ? std::optional(Unquote(*N->Value)) : std::nullopt;
      if (C->Erased) return std::nullopt;
    }
    const TLine* L = T.Find(SectionKey, NameKey);
    return L ? std::optional(Unquote(L->Value)) : std::nullopt;
  }

  // Calls Each(name, value) for every name of Section, in the order the file will hold them.
  template <class F>
  void Entries(const std::string& Section, F&& Each) {
    Guarded([&] {
      const TIniText& T = Snapshot();
      const std::string Key = KeyOf(Section);
      const TSectionChange* C = FHeld.Find(Key);
      const TSection* S = (C && C->Erased) ? nullptr : T.Section(Key);
      if (S) {
        for (size_t I : S->Names) {
          const TLine& L = T.Line(I);
          const TNameChange* N = C ? C->Find(L.Key) : nullptr;
          if (N && N->Purge) continue;
          Each(L.Name, Unquote(N ? *N->Value : L.Value));
        }
      }
      if (!C) return;
      for (const std::string& K : C->Order) {
        const TNameChange& N = C->Names.at(K);
        if (N.Value && (!S || N.Purge || !S->First.count(K))) Each(N.Name, Unquote(*N.Value));
      }
    });
  }

  template <class F>
  void Change(F&& Apply) {
    if (FUpdateCount > 0) {
      Apply(FHeld);
      return;
    }
    TIniChanges One;
    Apply(One);
    Commit(One);
  }

  // One atomic replacement of the file: under the lock, over the file as it is now.
  void Commit(const TIniChanges& Changes) {
    if (Changes.Empty()) return;
    Guarded([&] {
      const std::string& P = Path();
      ZorOS::TFileLock Lock(P);
      std::string Data;
      ZorOS::TFileStamp Stamp;
      ZorOS::ReadWholeFile(P, Data, Stamp);
      TIniText Fresh;
      Fresh.Parse(P, Data);
      std::string Out = Fresh.Apply(Changes);
      if (Out != Data) {
        ZorOS::AtomicWriteFile(P, Out, 0644);
        Fresh.Parse(P, Out);
        Stamp = ZorOS::GetFileStamp(P);  // still under the lock: no other writer of ours came between
      }
      FText = std::move(Fresh);
      FStamp = Stamp;
      FLoaded = true;
    });
  }

  void CheckSection(const std::string& Section) {
    const std::string S = Trim(Section);
    if (!S.empty() && S.find(']') == std::string::npos && !HasLineBreak(Section)) return;
    throw EIniFileException("Cannot write section [" + Section + "] of " + Path() +
                            ": a section name must not be empty or hold ']', a line break or NUL");
  }

  void CheckName(const std::string& Section, const std::string& Ident) {
    CheckSection(Section);
    const std::string N = Trim(Ident);
    if (!N.empty() && N.front() != '[' && N.front() != ';' && N.find('=') == std::string::npos && !HasLineBreak(Ident))
      return;
    throw EIniFileException("Cannot write value '" + Ident + "' in section [" + Trim(Section) + "] of " + Path() +
                            ": a name must not be empty, start with '[' or ';', or hold '=', a line break or NUL");
  }

  std::string FFileName, FPath;
  TIniText FText;
  ZorOS::TFileStamp FStamp;
  bool FLoaded = false;
  int FUpdateCount = 0;
  TIniChanges FHeld;
};

}  // namespace

std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName) {
  return std::make_unique<TPosixIniFile>(FileName);
}
