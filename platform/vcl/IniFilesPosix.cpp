// IniFiles on POSIX: our own profile engine over real text files, handled as the Windows
// profile calls handle them.
//
// The rules it keeps:
// - A line ends at CRLF, LF or a lone CR. Sections and names compare without regard to case;
//   blanks around them and around values are ignored; a value in matching double or single
//   quotes is read without them.
// - A header is a line starting (after blanks) with '[' and holding a ']'; its name is what lies
//   between. A '[' without a ']' is an ordinary line of the section above.
// - The lines above the first header form the section "", which is never listed.
// - Every other line that is not blank is an entry: its name runs up to the first '=' (the whole
//   line when there is none). An entry without '=' has no value: a read gives the default, the
//   lists skip it, a write gives it one. A comment (';') and an entry with an empty name are
//   read like any other but never listed.
// - Only the first copy of a section and the first entry of a name are read and written, while
//   the lists show every copy and every entry. DeleteKey removes the first entry of the name,
//   EraseSection the first copy of the section.
// - A new name goes after the last line of its section that is not blank, a new section at the
//   end of the file.
// - Lines a write does not touch keep their text and their order; a write that changes the
//   file writes every line end as CRLF, the last line's too. A write that changes nothing
//   leaves the file alone.
// - A file holding a NUL byte is not text: it is damaged, every call on it raises and no write
//   replaces it.
// - Each write (or each update block) is one atomic replacement of the file made under a lock,
//   over the file as it is at that moment, so writes of other processes are kept.
#include <optional>
#include <unordered_map>
#include <utility>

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

// What a read gives when there is no value: the default without its trailing spaces.
// NOTE: the first character stays even when it is a space, as the profile calls keep it.
std::string DefaultOf(const std::string& Default) {
  size_t N = Default.size();
  while (N > 1 && Default[N - 1] == ' ') --N;
  return Default.substr(0, N);
}

// ---------------------------------------------------------------- one write

enum TIniOpKind : uint8_t { okSet, okDelete, okErase };

// One call that changes the file, kept so that it can be replayed over any version of it.
struct TIniOp {
  TIniOpKind Kind;
  std::string Section, Ident, Value;
};

// ---------------------------------------------------------------- one version of a file

enum TLineKind : uint8_t { lkBlank, lkHeader, lkEntry };

struct TLine {
  std::string Text;  // as in the file, without its line end
  TLineKind Kind = lkBlank;
  bool Dead = false;                 // removed by a write
  std::string Name;                  // entry: the name, trimmed
  std::optional<std::string> Value;  // entry: the text after '=', trimmed; none without '='
  bool Listed = false;               // entry: shown by the lists

  void SetValue(std::string V) {
    Value = std::move(V);
    Listed = !Name.empty() && Name.front() != ';';
  }
};

// The lines from one header up to the next; the first block holds the lines above the first
// header and has no header line.
struct TBlock {
  std::string Name;  // as its header spells it, trimmed
  bool Dead = false;
  std::vector<TLine> Lines;
  size_t Tail = 0;  // one past the last line that is not blank: where new names go
  std::unordered_map<std::string, std::vector<size_t>> Entries;  // name key -> its lines, in order
};

// A file's text as lines kept verbatim, indexed by section and name, and changed in place.
// NOTE: a change leaves the index as a fresh parse of the changed text would build it, so that
// held writes can be read back before they reach the file. (One exception: a line starting with
// the bytes of a byte order mark becomes the file's mark once every line above it is removed.)
class TIniText {
public:
  // Raises EIniFileException naming FileName when Data is not text.
  void Parse(const std::string& FileName, std::string_view Data);
  // The first entry of a name in the first copy of a section, or nullptr.
  const TLine* Find(const std::string& SectionKey, const std::string& NameKey) const;
  // The listed names of the first copy of a section, each as often as it occurs.
  std::vector<std::string> Names(const std::string& SectionKey) const;
  // The names of every header, in file order.
  std::vector<std::string> SectionNames() const;
  void Apply(const TIniOp& Op);
  // True once an Apply changed something.
  bool Changed() const { return FChanged; }
  // The whole text, every line ended by CRLF.
  std::string Text() const;

private:
  void AddLine(std::string_view Text);
  TBlock* First(const std::string& SectionKey);
  const TBlock* First(const std::string& SectionKey) const;
  void Set(const TIniOp& Op);
  void Delete(const TIniOp& Op);
  void Erase(const TIniOp& Op);

  std::string FBom;
  std::vector<TBlock> FBlocks;
  std::unordered_map<std::string, std::vector<size_t>> FSections;  // section key -> its blocks
  size_t FSize = 0;
  bool FChanged = false;
};

void TIniText::Parse(const std::string& FileName, std::string_view Data) {
  *this = TIniText();
  if (const size_t Nul = Data.find('\0'); Nul != std::string_view::npos) {
    size_t Line = 1;
    for (size_t I = 0; I < Nul; ++I)
      if (Data[I] == '\n' || (Data[I] == '\r' && Data[I + 1] != '\n')) ++Line;
    throw EIniFileException("INI file " + FileName + " is damaged: line " + std::to_string(Line) +
                            " holds a NUL byte");
  }
  FSize = Data.size();
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  if (Data.substr(0, Bom.size()) == Bom) {
    FBom = Bom;
    Data.remove_prefix(Bom.size());
  }
  FBlocks.emplace_back();
  FSections[""].push_back(0);
  while (!Data.empty()) {
    const size_t End = Data.find_first_of("\r\n");
    AddLine(Data.substr(0, End));
    if (End == std::string_view::npos) break;
    Data.remove_prefix(End + (Data.substr(End, 2) == "\r\n" ? 2 : 1));
  }
}

void TIniText::AddLine(std::string_view Text) {
  TLine L;
  L.Text = Text;
  const std::string T = Trim(Text);
  const size_t Close = T.find(']');
  if (!T.empty() && T.front() == '[' && Close != std::string::npos) {
    L.Kind = lkHeader;
    TBlock B;
    B.Name = Trim(std::string_view(T).substr(1, Close - 1));
    FSections[LowerCase(B.Name)].push_back(FBlocks.size());
    B.Lines.push_back(std::move(L));
    B.Tail = 1;
    FBlocks.push_back(std::move(B));
    return;
  }
  TBlock& B = FBlocks.back();
  if (!T.empty()) {
    const size_t Eq = T.find('=');
    L.Kind = lkEntry;
    L.Name = Trim(std::string_view(T).substr(0, Eq));
    if (Eq != std::string::npos) L.SetValue(Trim(std::string_view(T).substr(Eq + 1)));
    B.Entries[LowerCase(L.Name)].push_back(B.Lines.size());
    B.Tail = B.Lines.size() + 1;
  }
  B.Lines.push_back(std::move(L));
}

const TBlock* TIniText::First(const std::string& SectionKey) const {
  auto It = FSections.find(SectionKey);
  return It == FSections.end() || It->second.empty() ? nullptr : &FBlocks[It->second.front()];
}

TBlock* TIniText::First(const std::string& SectionKey) {
  return const_cast<TBlock*>(std::as_const(*this).First(SectionKey));
}

const TLine* TIniText::Find(const std::string& SectionKey, const std::string& NameKey) const {
  const TBlock* B = First(SectionKey);
  if (!B) return nullptr;
  auto It = B->Entries.find(NameKey);
  return It == B->Entries.end() || It->second.empty() ? nullptr : &B->Lines[It->second.front()];
}

std::vector<std::string> TIniText::Names(const std::string& SectionKey) const {
  std::vector<std::string> R;
  if (const TBlock* B = First(SectionKey))
    for (const TLine& L : B->Lines)
      if (!L.Dead && L.Listed) R.push_back(L.Name);
  return R;
}

std::vector<std::string> TIniText::SectionNames() const {
  std::vector<std::string> R;
  for (size_t I = 1; I < FBlocks.size(); ++I)
    if (!FBlocks[I].Dead && !FBlocks[I].Name.empty()) R.push_back(FBlocks[I].Name);
  return R;
}

void TIniText::Apply(const TIniOp& Op) {
  switch (Op.Kind) {
    case okSet: Set(Op); break;
    case okDelete: Delete(Op); break;
    case okErase: Erase(Op); break;
  }
}

void TIniText::Set(const TIniOp& Op) {
  TBlock* B = First(KeyOf(Op.Section));
  if (!B) {
    // The section "" always has its block, so a new block always gets a header.
    const std::string Name = Trim(Op.Section);
    FSections[LowerCase(Name)].push_back(FBlocks.size());
    B = &FBlocks.emplace_back();
    B->Name = Name;
    B->Lines.push_back(TLine{"[" + Name + "]", lkHeader, false, {}, {}, false});
    B->Tail = 1;
  }
  std::vector<size_t>& Entries = B->Entries[KeyOf(Op.Ident)];
  if (!Entries.empty()) {
    TLine& L = B->Lines[Entries.front()];
    if (L.Value == Op.Value) return;
    L.Text = L.Name + "=" + Op.Value;
    L.SetValue(Trim(Op.Value));
    FChanged = true;
    return;
  }
  TLine L{Trim(Op.Ident) + "=" + Op.Value, lkEntry, false, Trim(Op.Ident), {}, false};
  L.SetValue(Trim(Op.Value));
  B->Lines.insert(B->Lines.begin() + static_cast<std::ptrdiff_t>(B->Tail), std::move(L));
  Entries.push_back(B->Tail++);
  FChanged = true;
}

void TIniText::Delete(const TIniOp& Op) {
  TBlock* B = First(KeyOf(Op.Section));
  if (!B) return;
  auto It = B->Entries.find(KeyOf(Op.Ident));
  if (It == B->Entries.end() || It->second.empty()) return;
  B->Lines[It->second.front()].Dead = true;
  It->second.erase(It->second.begin());
  FChanged = true;
}

void TIniText::Erase(const TIniOp& Op) {
  const std::string Key = KeyOf(Op.Section);
  TBlock* B = First(Key);
  if (!B) return;
  if (B != &FBlocks.front()) {
    B->Dead = true;
    std::vector<size_t>& Copies = FSections[Key];
    Copies.erase(Copies.begin());
    FChanged = true;
    return;
  }
  // NOTE: the lines above the first header go, but their block stays the first section "":
  // a fresh parse of the result finds an empty one there too.
  for (TLine& L : B->Lines) {
    FChanged = FChanged || !L.Dead;
    L.Dead = true;
  }
  B->Entries.clear();
  B->Tail = B->Lines.size();
}

std::string TIniText::Text() const {
  std::string Out = FBom;
  Out.reserve(FSize + FSize / 8 + 64);
  for (const TBlock& B : FBlocks) {
    if (B.Dead) continue;
    for (const TLine& L : B.Lines) {
      if (L.Dead) continue;
      Out += L.Text;
      Out += "\r\n";
    }
  }
  return Out;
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

class TPosixIniFile final : public TIniFileImpl {
public:
  explicit TPosixIniFile(std::string AFileName) : FFileName(std::move(AFileName)) {}
  ~TPosixIniFile() override {
    // A store destroyed inside an update block still writes what it held.
    if (FHeld.empty()) return;
    try {
      Commit(FHeld);
    } catch (...) {
    }
  }

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override {
    return Guarded([&] {
      const TLine* L = Current().Find(KeyOf(Section), KeyOf(Ident));
      return L && L->Value ? Unquote(*L->Value) : DefaultOf(Default);
    });
  }

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    Change({okSet, Section, Ident, Value});
  }

  std::vector<std::string> ReadSection(const std::string& Section) override {
    return Guarded([&] { return Current().Names(KeyOf(Section)); });
  }

  // NOTE: a value is read by its name, so each entry of a name shows the first one's value.
  std::vector<std::string> ReadSectionValues(const std::string& Section) override {
    return Guarded([&] {
      const TIniText& T = Current();
      const std::string Key = KeyOf(Section);
      std::vector<std::string> Lines;
      for (const std::string& Name : T.Names(Key)) {
        const TLine* L = T.Find(Key, LowerCase(Name));
        Lines.push_back(Name + "=" + (L && L->Value ? Unquote(*L->Value) : ""));
      }
      return Lines;
    });
  }

  std::vector<std::string> ReadSections() override {
    return Guarded([&] { return Current().SectionNames(); });
  }

  void EraseSection(const std::string& Section) override { Change({okErase, Section, {}, {}}); }

  void DeleteKey(const std::string& Section, const std::string& Ident) override {
    Change({okDelete, Section, Ident, {}});
  }

  // Every write outside an update block is on disk already; inside one, this commits what is
  // held so far and the block goes on.
  void UpdateFile() override {
    FFrozen = false;
    if (FHeld.empty()) return;
    // NOTE: the held writes are taken out first: whether the commit works or not, they are
    // not tried again, and the text they were applied to is no longer the file's.
    const std::vector<TIniOp> Held = std::move(FHeld);
    FHeld.clear();
    FApplied = 0;
    FLoaded = false;
    Commit(Held);
  }

  void BeginUpdate() override { ++FUpdateCount; }

  void EndUpdate() override {
    if (FUpdateCount == 0 || --FUpdateCount > 0) return;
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

  // The file as a read sees it: as it is now (re-read only when it changed), or, inside an
  // update block, the version the block's first read saw, with the block's writes applied.
  const TIniText& Current() {
    if (!(FLoaded && FFrozen)) Load();
    FFrozen = FUpdateCount > 0;
    for (; FApplied < FHeld.size(); ++FApplied) FText.Apply(FHeld[FApplied]);
    return FText;
  }

  void Load() {
    const ZorOS::TFileStamp Now = ZorOS::GetFileStamp(Path());
    if (FLoaded && Now == FStamp) return;
    std::string Data;
    ZorOS::TFileStamp Stamp;
    ZorOS::ReadWholeFile(Path(), Data, Stamp);
    FLoaded = false;
    FApplied = 0;
    FText.Parse(Path(), Data);
    FStamp = Stamp;
    FLoaded = true;
  }

  void Change(TIniOp Op) {
    if (FUpdateCount > 0) {
      FHeld.push_back(std::move(Op));
      return;
    }
    Commit({std::move(Op)});
  }

  // One atomic replacement of the file: under the lock, over the file as it is now.
  void Commit(const std::vector<TIniOp>& Ops) {
    if (Ops.empty()) return;
    Guarded([&] {
      const std::string& P = Path();
      ZorOS::TFileLock Lock(P);
      std::string Data;
      ZorOS::TFileStamp Stamp;
      ZorOS::ReadWholeFile(P, Data, Stamp);
      TIniText Fresh;
      Fresh.Parse(P, Data);
      for (const TIniOp& Op : Ops) Fresh.Apply(Op);
      if (Fresh.Changed()) {
        const std::string Out = Fresh.Text();
        if (Out != Data) {
          ZorOS::AtomicWriteFile(P, Out, 0644);
          Stamp = ZorOS::GetFileStamp(P);  // still under the lock: no other writer of ours came between
        }
        Fresh.Parse(P, Out);
      }
      FText = std::move(Fresh);
      FStamp = Stamp;
      FApplied = 0;
      FLoaded = true;
    });
  }

  std::string FFileName, FPath;
  TIniText FText;
  ZorOS::TFileStamp FStamp;
  bool FLoaded = false;
  bool FFrozen = false;  // inside an update block, FText is the version the block reads
  int FUpdateCount = 0;
  std::vector<TIniOp> FHeld;  // the writes of the update block, in order
  size_t FApplied = 0;        // how many of them FText has applied
};

}  // namespace

std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName) {
  return std::make_unique<TPosixIniFile>(FileName);
}
