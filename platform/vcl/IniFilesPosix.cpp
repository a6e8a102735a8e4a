// IniFiles on POSIX: our own profile engine over real text files, handled as the Windows
// profile calls handle them.
//
// The rules it keeps:
// - A line ends at CRLF, LF or a lone CR. Sections and names compare without regard to case;
//   blanks around them and around values are ignored; a value in matching double or single
//   quotes is read without them.
// - A header is a line starting (after blanks) with '[' and holding a ']'; its name is what lies
//   between it and the line's last ']'. A '[' without a ']' is an ordinary line of the section
//   above.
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
// - Any file is read, whatever it holds. A NUL byte is part of its line, but a name or value
//   ends at it, as the profile calls read it; bytes that are not UTF-8 stay as they are.
// - A file starting with the UTF-16LE byte order mark is read as UTF-16 (kept as UTF-8 inside)
//   and written back so; a UTF-8 mark is kept.
// - Each write (or each update block) is one atomic replacement of the file made under a lock
//   on the file itself (waited for a bounded time), over the file as it is at that moment, so
//   writes of other processes are kept; temporary files of killed writers go then too.
// - Only a regular file is read, never through a symbolic link, and not one in a shared folder
//   that another user owns or others may write.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/os/ZorOS.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/IniFilesImpl.h"

namespace {

// The key of a section or a name: trimmed and in lower case (ASCII letters only).
void KeyInto(std::string_view S, std::string& Key) {
  S = IniTrimmed(S);
  Key.resize(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    const char C = S[I];
    Key[I] = C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
  }
}

std::string KeyOf(std::string_view S) {
  std::string Key;
  KeyInto(S, Key);
  return Key;
}

// True when S would not stay on one line of the file (NUL counts as a line break).
bool BreaksLine(std::string_view S) {
  for (const char C : S)
    if (C == '\r' || C == '\n' || C == '\0') return true;
  return false;
}

// S up to its first NUL: where a name or a value read from the file ends.
std::string_view UpToNul(std::string_view S) { return S.substr(0, S.find('\0')); }

// What a read gives for a stored value: trimmed, without enclosing matching quotes, up to a NUL.
std::string Unquote(std::string_view Raw) {
  std::string_view V = IniTrimmed(Raw);
  if (V.size() >= 2 && V.front() == V.back() && (V.front() == '"' || V.front() == '\''))
    V = V.substr(1, V.size() - 2);
  return std::string(UpToNul(V));
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16Bom = "\xFF\xFE";

// UTF-16LE as UTF-8. NOTE: a lone surrogate is kept as the three bytes it would have as a code
// point, and an odd last byte is left in Tail, so that ToUtf16 gives the same bytes back.
std::string FromUtf16(std::string_view Data, std::string& Tail) {
  std::string R;
  R.reserve(Data.size() / 2 + Data.size() / 8);
  const auto Unit = [&](size_t I) {
    return static_cast<uint32_t>(static_cast<unsigned char>(Data[I]) | static_cast<unsigned char>(Data[I + 1]) << 8);
  };
  const size_t N = Data.size() & ~static_cast<size_t>(1);
  Tail = Data.substr(N);
  for (size_t I = 0; I < N; I += 2) {
    uint32_t C = Unit(I);
    if (C >= 0xD800 && C < 0xDC00 && I + 3 < N && Unit(I + 2) >= 0xDC00 && Unit(I + 2) < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Unit(I + 2) - 0xDC00);
      I += 2;
    }
    if (C < 0x80) {
      R += static_cast<char>(C);
    } else if (C < 0x800) {
      R += static_cast<char>(0xC0 | C >> 6);
      R += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      R += static_cast<char>(0xE0 | C >> 12);
      R += static_cast<char>(0x80 | (C >> 6 & 0x3F));
      R += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      R += static_cast<char>(0xF0 | C >> 18);
      R += static_cast<char>(0x80 | (C >> 12 & 0x3F));
      R += static_cast<char>(0x80 | (C >> 6 & 0x3F));
      R += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return R;
}

// UTF-8 as UTF-16LE. NOTE: a byte that starts no UTF-8 sequence (written by a caller into a
// UTF-16 file) becomes the character of that number.
void AppendUtf16(std::string_view Text, std::string& Out) {
  const auto Put = [&](uint32_t U) {
    Out += static_cast<char>(U & 0xFF);
    Out += static_cast<char>(U >> 8);
  };
  const auto Cont = [&](size_t I) { return I < Text.size() && (static_cast<unsigned char>(Text[I]) & 0xC0) == 0x80; };
  for (size_t I = 0; I < Text.size();) {
    const auto B = static_cast<unsigned char>(Text[I]);
    uint32_t C = B;
    size_t Len = 1;
    if (B >= 0xC2 && B < 0xE0 && Cont(I + 1)) {
      C = (B & 0x1Fu) << 6 | (static_cast<unsigned char>(Text[I + 1]) & 0x3Fu);
      Len = 2;
    } else if (B >= 0xE0 && B < 0xF0 && Cont(I + 1) && Cont(I + 2)) {
      C = (B & 0x0Fu) << 12 | (static_cast<unsigned char>(Text[I + 1]) & 0x3Fu) << 6 |
          (static_cast<unsigned char>(Text[I + 2]) & 0x3Fu);
      Len = 3;
    } else if (B >= 0xF0 && B < 0xF5 && Cont(I + 1) && Cont(I + 2) && Cont(I + 3)) {
      C = (B & 0x07u) << 18 | (static_cast<unsigned char>(Text[I + 1]) & 0x3Fu) << 12 |
          (static_cast<unsigned char>(Text[I + 2]) & 0x3Fu) << 6 | (static_cast<unsigned char>(Text[I + 3]) & 0x3Fu);
      Len = 4;
    }
    I += Len;
    if (C < 0x10000) {
      Put(C);
      continue;
    }
    C -= 0x10000;
    Put(0xD800 + (C >> 10));
    Put(0xDC00 + (C & 0x3FF));
  }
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
// held writes can be read back before they reach the file.
class TIniText {
public:
  // Reads any Data, whatever it holds.
  void Parse(std::string_view Data);
  // The first entry of a name in the first copy of a section, or nullptr.
  const TLine* Find(const std::string& SectionKey, const std::string& NameKey) const;
  // The listed names of the first copy of a section, each as often as it occurs.
  std::vector<std::string> Names(const std::string& SectionKey) const;
  // The names of every header, in file order.
  std::vector<std::string> SectionNames() const;
  void Apply(const TIniOp& Op);
  // True once an Apply changed something.
  bool Changed() const { return FChanged; }
  // The whole file, every line ended by CRLF, in the file's encoding.
  std::string Text() const;
  // Makes the index what Parse(Data) would build, Data being Text() after the changes: the
  // model of the file once the changes are written.
  void Settle(std::string_view Data);

private:
  void AddLine(std::string_view Text);
  const TLine* FirstLine() const;
  TBlock* First(const std::string& SectionKey);
  const TBlock* First(const std::string& SectionKey) const;
  void Set(const TIniOp& Op);
  void Delete(const TIniOp& Op);
  void Erase(const TIniOp& Op);

  std::string FBom;   // the UTF-8 mark, or nothing
  bool FUtf16 = false;  // the file is UTF-16LE with its mark
  std::string FTail;  // UTF-16: an odd last byte
  std::vector<TBlock> FBlocks;
  std::unordered_map<std::string, std::vector<size_t>> FSections;  // section key -> its blocks
  size_t FSize = 0;
  bool FChanged = false;
  bool FDeadLines = false;   // a change removed lines of a block
  bool FDeadBlocks = false;  // a change removed blocks
  bool FReparse = false;     // a change made a line a fresh parse might read otherwise
  std::string FKey;          // scratch for keys
  std::string FLastSection;  // the section of the last Set, as the call spelt it,
  size_t FLastBlock = std::string::npos;  // and the index of its block (npos: none)
};

void TIniText::Parse(std::string_view Data) {
  *this = TIniText();
  FSize = Data.size();
  std::string Decoded;
  if (Data.substr(0, Utf16Bom.size()) == Utf16Bom) {
    FUtf16 = true;
    Decoded = FromUtf16(Data.substr(Utf16Bom.size()), FTail);
    Data = Decoded;
  } else if (Data.substr(0, Utf8Bom.size()) == Utf8Bom) {
    FBom = Utf8Bom;
    Data.remove_prefix(Utf8Bom.size());
  }
  FBlocks.emplace_back();
  FSections[""].push_back(0);
  const char* P = Data.data();
  const char* const End = P + Data.size();
  while (P != End) {
    const char* E = P;
    while (E != End && *E != '\r' && *E != '\n') ++E;
    AddLine(std::string_view(P, static_cast<size_t>(E - P)));
    if (E == End) break;
    P = E + (*E == '\r' && E + 1 != End && E[1] == '\n' ? 2 : 1);
  }
}

void TIniText::AddLine(std::string_view Text) {
  const std::string_view T = IniTrimmed(Text);
  if (!T.empty() && T.front() == '[') {
    if (const size_t Close = T.rfind(']'); Close != std::string_view::npos) {
      const std::string_view Name = UpToNul(IniTrimmed(T.substr(1, Close - 1)));
      KeyInto(Name, FKey);
      FSections[FKey].push_back(FBlocks.size());
      TBlock& B = FBlocks.emplace_back();
      B.Name = Name;
      TLine& L = B.Lines.emplace_back();
      L.Text = Text;
      L.Kind = lkHeader;
      B.Tail = 1;
      return;
    }
  }
  TBlock& B = FBlocks.back();
  TLine& L = B.Lines.emplace_back();
  L.Text = Text;
  if (T.empty()) return;
  const size_t Eq = T.find('=');
  L.Kind = lkEntry;
  L.Name = UpToNul(IniTrimmed(T.substr(0, Eq)));
  if (Eq != std::string_view::npos) L.SetValue(std::string(IniTrimmed(T.substr(Eq + 1))));
  KeyInto(L.Name, FKey);
  B.Entries[FKey].push_back(B.Lines.size() - 1);
  B.Tail = B.Lines.size();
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
  // NOTE: writes come in runs on one section: its block is looked up once per run.
  if (FLastBlock == std::string::npos || Op.Section != FLastSection) {
    KeyInto(Op.Section, FKey);
    auto It = FSections.find(FKey);
    if (It != FSections.end() && !It->second.empty()) {
      FLastBlock = It->second.front();
    } else {
      // The section "" always has its block, so a new block always gets a header.
      const std::string Name(IniTrimmed(Op.Section));
      FReparse = FReparse || Name.find(']') != std::string::npos || BreaksLine(Name);
      FSections[FKey].push_back(FBlocks.size());
      TBlock& N = FBlocks.emplace_back();
      N.Name = Name;
      N.Lines.push_back(TLine{"[" + Name + "]", lkHeader, false, {}, {}, false});
      N.Tail = 1;
      FLastBlock = FBlocks.size() - 1;
    }
    FLastSection = Op.Section;
  }
  TBlock* B = &FBlocks[FLastBlock];
  KeyInto(Op.Ident, FKey);
  std::vector<size_t>& Entries = B->Entries[FKey];
  if (!Entries.empty()) {
    TLine& L = B->Lines[Entries.front()];
    if (L.Value == Op.Value) return;
    FReparse = FReparse || (!L.Name.empty() && L.Name.front() == '[') || BreaksLine(Op.Value);
    L.Text = L.Name + "=" + Op.Value;
    L.SetValue(std::string(IniTrimmed(Op.Value)));
    FChanged = true;
    return;
  }
  const std::string Name(IniTrimmed(Op.Ident));
  TLine L{Name + "=" + Op.Value, lkEntry, false, Name, {}, false};
  FReparse = FReparse || L.Name.empty() || L.Name.front() == '[' || L.Name.find('=') != std::string::npos ||
             BreaksLine(L.Name) || BreaksLine(Op.Value);
  L.SetValue(std::string(IniTrimmed(Op.Value)));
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
  FDeadLines = true;
}

void TIniText::Erase(const TIniOp& Op) {
  FLastBlock = std::string::npos;
  const std::string Key = KeyOf(Op.Section);
  TBlock* B = First(Key);
  if (!B) return;
  if (B != &FBlocks.front()) {
    B->Dead = true;
    std::vector<size_t>& Copies = FSections[Key];
    Copies.erase(Copies.begin());
    FChanged = true;
    FDeadBlocks = true;
    return;
  }
  // NOTE: the lines above the first header go, but their block stays the first section "":
  // a fresh parse of the result finds an empty one there too.
  for (TLine& L : B->Lines) {
    FChanged = FChanged || !L.Dead;
    L.Dead = true;
  }
  FDeadLines = FDeadLines || !B->Lines.empty();
  B->Entries.clear();
  B->Tail = B->Lines.size();
}

const TLine* TIniText::FirstLine() const {
  for (const TBlock& B : FBlocks)
    if (!B.Dead)
      for (const TLine& L : B.Lines)
        if (!L.Dead) return &L;
  return nullptr;
}

std::string TIniText::Text() const {
  std::string Out = FBom;
  Out.reserve(FSize + FSize / 8 + 64);
  // NOTE: a first line that starts with the bytes of a UTF-8 mark would lose them to a mark
  // when read again; a mark in front keeps them.
  if (Out.empty() && !FUtf16)
    if (const TLine* L = FirstLine(); L && std::string_view(L->Text).substr(0, Utf8Bom.size()) == Utf8Bom) Out = Utf8Bom;
  for (const TBlock& B : FBlocks) {
    if (B.Dead) continue;
    for (const TLine& L : B.Lines) {
      if (L.Dead) continue;
      Out += L.Text;
      Out += "\r\n";
    }
  }
  if (!FUtf16) return Out;
  std::string Wide(Utf16Bom);
  Wide.reserve(Out.size() * 2 + 4);
  AppendUtf16(Out, Wide);
  return Wide + FTail;
}

void TIniText::Settle(std::string_view Data) {
  // NOTE: a line a change made unusual may be read otherwise: such text is parsed again.
  if (FReparse) {
    Parse(Data);
    return;
  }
  if (!FUtf16 && Data.substr(0, Utf8Bom.size()) == Utf8Bom) FBom = Utf8Bom;
  if (FDeadBlocks) {
    std::erase_if(FBlocks, [](const TBlock& B) { return B.Dead; });
    FSections.clear();
    for (size_t I = 0; I < FBlocks.size(); ++I) {
      KeyInto(FBlocks[I].Name, FKey);
      FSections[FKey].push_back(I);
    }
  }
  if (FDeadLines) {
    for (TBlock& B : FBlocks) {
      if (std::none_of(B.Lines.begin(), B.Lines.end(), [](const TLine& L) { return L.Dead; })) continue;
      std::erase_if(B.Lines, [](const TLine& L) { return L.Dead; });
      B.Entries.clear();
      B.Tail = 0;
      for (size_t I = 0; I < B.Lines.size(); ++I) {
        const TLine& L = B.Lines[I];
        if (L.Kind != lkBlank) B.Tail = I + 1;
        if (L.Kind != lkEntry) continue;
        KeyInto(L.Name, FKey);
        B.Entries[FKey].push_back(I);
      }
    }
  }
  FSize = Data.size();
  FChanged = FDeadLines = FDeadBlocks = false;
  FLastBlock = std::string::npos;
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
    // A store destroyed inside an update block still writes what it held, unless the block
    // was cancelled.
    if (FHeld.empty() || FBlocks.Doomed) return;
    try {
      Commit(FHeld, FApplied);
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
  // held so far and the block goes on (a cancelled block commits nothing).
  void UpdateFile() override {
    FFrozen = FBlocks.Reads > 0;
    if (FHeld.empty() || FBlocks.Doomed) return;
    // NOTE: the held writes are taken out first: whether the commit works or not, they are
    // not tried again, and the text they were applied to is no longer the file's.
    const std::vector<TIniOp> Held = std::move(FHeld);
    FHeld.clear();
    const size_t Applied = std::exchange(FApplied, 0);
    Commit(Held, Applied);
  }

  void BeginUpdate() override { ++FBlocks.Updates; }

  void EndUpdate() override {
    if (FBlocks.Updates == 0 || --FBlocks.Updates > 0) return;
    if (FBlocks.Doomed) return Discard();
    UpdateFile();
  }

  void CancelUpdate() noexcept override {
    if (FBlocks.Updates == 0) return;
    FBlocks.Doomed = true;
    if (--FBlocks.Updates == 0) Discard();
  }

  void BeginRead() override { FBlocks.BeginRead(); }

  void EndRead() noexcept override {
    FBlocks.EndRead();
    if (FBlocks.Reads == 0 && FBlocks.Updates == 0) FFrozen = false;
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
    FFrozen = FBlocks.Updates > 0 || FBlocks.Reads > 0;
    for (; FApplied < FHeld.size(); ++FApplied) FText.Apply(FHeld[FApplied]);
    return FText;
  }

  void Load() {
    const ZorOS::TFileStamp Now = ZorOS::GetFileStamp(Path());
    if (FLoaded && Now == FStamp) return;
    std::string Data;
    ZorOS::TFileStamp Stamp;
    ZorOS::ReadStoreFile(Path(), Data, Stamp);
    FLoaded = false;
    FApplied = 0;
    FText.Parse(Data);
    FData = std::move(Data);
    FStamp = Stamp;
    FLoaded = true;
  }

  // The end of a cancelled block: its writes are dropped, and the text they were applied to
  // is no version of the file.
  void Discard() noexcept {
    if (FApplied > 0) FLoaded = false;
    FHeld.clear();
    FApplied = 0;
    FBlocks.Doomed = false;
    FFrozen = FFrozen && FLoaded && FBlocks.Reads > 0;
  }

  void Change(TIniOp Op) {
    FBlocks.CheckWrite(FFileName);
    if (FBlocks.Updates > 0) {
      FHeld.push_back(std::move(Op));
      return;
    }
    Commit({std::move(Op)}, 0);
  }

  // One atomic replacement of the file: under the lock, over the file as it is now. Applied
  // is how many of Ops the text of the store has applied already.
  // NOTE: the file is read under the lock every time; only when it holds what the store last
  // parsed is that model used again (with the rest of Ops applied) instead of a new parse.
  // Equal text parses to the same model, so the result is the same either way, whatever the
  // stamps say.
  void Commit(const std::vector<TIniOp>& Ops, size_t Applied) {
    if (Ops.empty()) return;
    // Until the commit is over, FText is no version of the file.
    const bool Reusable = FLoaded;
    FLoaded = false;
    Guarded([&] {
      const std::string& P = Path();
      ZorOS::TReplacedFileLock Lock(P, LockTimeout);
      ZorOS::RemoveStaleTemporaries(P);
      std::string Data;
      ZorOS::TFileStamp Stamp;
      ZorOS::ReadStoreFile(P, Data, Stamp);
      if (!(Reusable && Data == FData)) {
        FText.Parse(Data);
        FData = std::move(Data);
        Applied = 0;
      }
      for (size_t I = Applied; I < Ops.size(); ++I) FText.Apply(Ops[I]);
      if (FText.Changed()) {
        std::string Out = FText.Text();
        if (Out != FData) {
          ZorOS::AtomicWriteFile(P, Out);
          Stamp = ZorOS::GetFileStamp(P);  // still under the lock: no other writer of ours came between
        }
        FText.Settle(Out);
        FData = std::move(Out);
      }
      FStamp = Stamp;
      FApplied = 0;
      FLoaded = true;
    });
  }

  std::string FFileName, FPath;
  TIniText FText;
  std::string FData;  // the text FText was parsed from
  ZorOS::TFileStamp FStamp;
  bool FLoaded = false;
  bool FFrozen = false;  // inside a block, FText is the version the block reads
  TIniBlocks FBlocks;
  std::vector<TIniOp> FHeld;  // the writes of the update block, in order
  size_t FApplied = 0;        // how many of them FText has applied
};

}  // namespace

std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName) {
  return std::make_unique<TPosixIniFile>(FileName);
}
