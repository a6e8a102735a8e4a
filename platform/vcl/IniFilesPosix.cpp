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
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/os/ZorOS.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/IniFilesImpl.h"

namespace {

// S up to its first NUL: where a name or a value read from the file ends.
// Where C first stands in S, or npos.
// NOTE: a plain loop: names and values are short, and a call to memchr costs more there.
size_t Find(std::string_view S, char C) {
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == C) return I;
  return std::string_view::npos;
}

// The first N bytes of S, and what follows them, for an N the caller knows to be within S.
// NOTE: without the check (and the throw) of substr, which keeps the small read paths from
// being inlined.
std::string_view Head(std::string_view S, size_t N) { return {S.data(), N}; }
std::string_view Past(std::string_view S, size_t N) { return {S.data() + N, S.size() - N}; }

std::string_view UpToNul(std::string_view S) {
  const size_t N = Find(S, '\0');
  return N == std::string_view::npos ? S : Head(S, N);
}

// What a read gives for a stored value: trimmed, without enclosing matching quotes, up to a NUL.
std::string_view Unquote(std::string_view Raw) {
  std::string_view V = IniTrimmed(Raw);
  if (V.size() >= 2 && V.front() == V.back() && (V.front() == '"' || V.front() == '\''))
    V = V.substr(1, V.size() - 2);
  return UpToNul(V);
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16Bom = "\xFF\xFE";

// Appends the UTF-16LE units of Data (an even number of bytes) to Out as UTF-8.
// NOTE: a lone surrogate is kept as the three bytes it would have as a code point, so that
// AppendUtf16 gives the same bytes back.
void AppendFromUtf16(std::string_view Data, std::string& Out) {
  const auto Unit = [&](size_t I) {
    return static_cast<uint32_t>(static_cast<unsigned char>(Data[I]) | static_cast<unsigned char>(Data[I + 1]) << 8);
  };
  const size_t N = Data.size();
  for (size_t I = 0; I + 1 < N; I += 2) {
    uint32_t C = Unit(I);
    if (C >= 0xD800 && C < 0xDC00 && I + 3 < N && Unit(I + 2) >= 0xDC00 && Unit(I + 2) < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Unit(I + 2) - 0xDC00);
      I += 2;
    }
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0x800) {
      Out += static_cast<char>(0xC0 | C >> 6);
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out += static_cast<char>(0xE0 | C >> 12);
      Out += static_cast<char>(0x80 | (C >> 6 & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | C >> 18);
      Out += static_cast<char>(0x80 | (C >> 12 & 0x3F));
      Out += static_cast<char>(0x80 | (C >> 6 & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
}

// UTF-16LE as UTF-8; an odd last byte is left in Tail, so that it can be written back.
std::string FromUtf16(std::string_view Data, std::string& Tail) {
  std::string R;
  R.reserve(Data.size() / 2 + Data.size() / 8);
  const size_t N = Data.size() & ~static_cast<size_t>(1);
  Tail = Data.substr(N);
  AppendFromUtf16(Data.substr(0, N), R);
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

// One call that changes the file.
struct TIniOp {
  TIniOpKind Kind;
  std::string_view Section, Ident, Value;
};

// Text kept in a few large buffers that never move once made, so that views into them stay
// valid and no buffer is ever copied to grow: each new one is an eighth of what is held.
class TChunks {
public:
  size_t Count() const { return FChunks.size(); }
  const std::string& operator[](size_t I) const { return FChunks[I]; }
  void Clear() {
    FChunks.clear();
    FHeld = 0;
  }
  // The buffer the next Need bytes go to, with room for them.
  std::string& Room(size_t Need) {
    if (FChunks.empty() || FChunks.back().capacity() - FChunks.back().size() < Need) {
      if (!FChunks.empty()) FHeld += FChunks.back().size();
      FChunks.emplace_back().reserve(std::max(Need, std::clamp<size_t>(FHeld / 8, 4096, size_t{1} << 20)));
    }
    return FChunks.back();
  }

private:
  std::vector<std::string> FChunks;
  size_t FHeld = 0;
};

// The calls that changed the file, kept so that they can be replayed over any version of it,
// or matched against its lines by a commit that streams it.
// NOTE: one record after another: a byte of kind and marks, then the number of its section's
// spelling, the sizes of its name and value (each a few bytes), and the name (trimmed, as every
// call takes it) and the value. Each spelling of a section is kept once. So a large update
// block holds about the bytes it writes, and no string per write. The records lie in buffers
// that double in size and never move (a copy to grow would leave the old room touched); a
// record is found by one offset, counted as if the buffers lay end to end.
class TIniOpLog {
public:
  // The marks of a record beside its kind: set by a commit, which owns the log.
  enum TMark : uint8_t {
    mKind = 3,        // the TIniOpKind
    mFirst = 4,       // the first write of its section and name
    mSuperseded = 8,  // a later write of the same section and name follows
    mMixed = 16,      // (the last write) the writes of its section and name differ in value
    mMatched = 32,    // (the last write) the file holds the name: its line is written over
    mTouched = 64,    // (the last write) that line changes
    mSpeltAlike = 128,  // (the last write) that line spells the name as the write does
  };
  // One record as it lies in the log.
  struct TRecord {
    uint8_t* Marks;
    uint32_t Spelling;  // the number of its section's spelling
    std::string_view Name, Value;
    size_t Next;  // the offset past it
  };

  bool Empty() const { return FEnd == 0; }
  size_t Count() const { return FCount; }
  // The offset past the last record.
  size_t End() const { return FEnd; }
  // True when every call held sets a value.
  bool OnlySets() const { return FOnlySets; }
  void Clear() { *this = TIniOpLog(); }
  // The spellings of the sections, by number, in the order they first came.
  const std::deque<std::string>& Spellings() const { return FSpellings; }

  void Add(const TIniOp& Op) {
    const uint32_t Spelling = SpellingOf(Op.Section);
    const std::string_view Name = IniTrimmed(Op.Ident);
    const size_t Need = 1 + 3 * 10 + Name.size() + Op.Value.size();
    if (FBuffers.empty() || Capacity(FBuffers.size() - 1) - FBuffers.back().Used < Need) {
      size_t K = FBuffers.size();
      while (Capacity(K) < Need) ++K;
      FBuffers.resize(K + 1);
      FBuffers[K].Data.reset(new char[Capacity(K)]);  // NOTE: not zeroed: room never written is never touched
    }
    TBuffer& B = FBuffers.back();
    char* const Start = B.Data.get() + B.Used;
    char* P = Start;
    *P++ = static_cast<char>(Op.Kind);
    P = PutSize(P, Spelling);
    P = PutSize(P, Name.size());
    P = PutSize(P, Op.Value.size());
    if (!Name.empty()) P = static_cast<char*>(std::memcpy(P, Name.data(), Name.size())) + Name.size();
    if (!Op.Value.empty()) P = static_cast<char*>(std::memcpy(P, Op.Value.data(), Op.Value.size())) + Op.Value.size();
    B.Used += static_cast<size_t>(P - Start);
    FEnd = Base(FBuffers.size() - 1) + B.Used;
    ++FCount;
    FOnlySets = FOnlySets && Op.Kind == okSet;
  }

  // The record at Offset (where one starts).
  TRecord At(size_t Offset) const {
    const size_t K = BufferOf(Offset);
    const char* const Start = FBuffers[K].Data.get() + (Offset - Base(K));
    const char* P = Start + 1;
    TRecord R{reinterpret_cast<uint8_t*>(const_cast<char*>(Start)), 0, {}, {}, 0};
    R.Spelling = static_cast<uint32_t>(GetSize(P));
    const size_t N = GetSize(P), V = GetSize(P);
    R.Name = std::string_view(P, N);
    R.Value = std::string_view(P + N, V);
    R.Next = Offset + static_cast<size_t>(P + N + V - Start);
    return R;
  }

  // The offset of the first record (FEnd when there is none).
  size_t First() const { return Normal(0); }
  // The offset of the record after R (FEnd after the last).
  size_t Following(const TRecord& R) const { return Normal(R.Next); }

  // Calls Each(op) for every call from offset From on; answers the offset past the last.
  template <class F>
  size_t Replay(size_t From, F&& Each) const {
    for (size_t Offset = Normal(From); Offset < FEnd;) {
      const TRecord R = At(Offset);
      Each(TIniOp{static_cast<TIniOpKind>(*R.Marks & mKind), FSpellings[R.Spelling], R.Name, R.Value});
      Offset = Normal(R.Next);
    }
    return FEnd;
  }

  // Calls Each(record, offset) for every record.
  template <class F>
  void ForEach(F&& Each) const {
    for (size_t Offset = Normal(0); Offset < FEnd;) {
      const TRecord R = At(Offset);
      Each(R, Offset);
      Offset = Normal(R.Next);
    }
  }

private:
  struct TBuffer {
    std::unique_ptr<char[]> Data;  // none for a buffer passed over
    size_t Used = 0;
  };
  static constexpr size_t FirstCapacity = 4096;
  static size_t Capacity(size_t K) { return FirstCapacity << K; }
  static size_t Base(size_t K) { return FirstCapacity * ((size_t{1} << K) - 1); }
  static size_t BufferOf(size_t Offset) { return static_cast<size_t>(std::bit_width(Offset / FirstCapacity + 1)) - 1; }
  // Offset, or where the next record starts when none does there; FEnd past the last.
  size_t Normal(size_t Offset) const {
    if (Offset >= FEnd) return FEnd;
    size_t K = BufferOf(Offset);
    while (Offset - Base(K) >= FBuffers[K].Used) Offset = Base(++K);
    return Offset;
  }

  uint32_t SpellingOf(std::string_view Section) {
    if (FLast != UINT32_MAX && FSpellings[FLast] == Section) return FLast;
    if (const auto It = FSpellingIds.find(Section); It != FSpellingIds.end()) return FLast = It->second;
    FLast = static_cast<uint32_t>(FSpellings.size());
    // NOTE: a deque keeps its strings where they are, so the views the map keys on stay valid.
    FSpellingIds.emplace(FSpellings.emplace_back(Section), FLast);
    return FLast;
  }
  static char* PutSize(char* P, size_t N) {
    for (; N >= 0x80; N >>= 7) *P++ = static_cast<char>(0x80 | (N & 0x7F));
    *P++ = static_cast<char>(N);
    return P;
  }
  static size_t GetSize(const char*& P) {
    if (static_cast<unsigned char>(*P) < 0x80) return static_cast<unsigned char>(*P++);
    size_t N = 0;
    for (int Shift = 0;; Shift += 7) {
      const auto B = static_cast<unsigned char>(*P++);
      N |= static_cast<size_t>(B & 0x7F) << Shift;
      if (B < 0x80) return N;
    }
  }

  std::vector<TBuffer> FBuffers;  // buffer K holds Capacity(K) bytes
  size_t FEnd = 0, FCount = 0;
  std::deque<std::string> FSpellings;
  std::unordered_map<std::string_view, uint32_t> FSpellingIds;
  uint32_t FLast = UINT32_MAX;  // the spelling of the last call
  bool FOnlySets = true;
};

// ---------------------------------------------------------------- what a line is

enum TLineKind : uint8_t { lkBlank, lkHeader, lkEntry };

// One line as its text alone says: what a parse makes of it.
struct TLineInfo {
  TLineKind Kind = lkBlank;
  std::string_view Name;   // header: its section; entry: its name (trimmed, up to a NUL)
  bool HasValue = false;   // entry: it holds a '='
  std::string_view Value;  // entry: the text after the '=', trimmed
};

TLineInfo Classify(std::string_view Text) {
  const std::string_view T = IniTrimmed(Text);
  if (T.empty()) return {};
  if (T.front() == '[')
    if (const size_t Close = T.rfind(']'); Close != std::string_view::npos)
      return {lkHeader, UpToNul(IniTrimmed(T.substr(1, Close - 1))), false, {}};
  const size_t Eq = T.find('=');
  TLineInfo I{lkEntry, UpToNul(IniTrimmed(T.substr(0, Eq))), Eq != std::string_view::npos, {}};
  if (I.HasValue) I.Value = IniTrimmed(T.substr(Eq + 1));
  return I;
}

// The name of an entry line, as Classify gives it, found with less work.
std::string_view EntryNameOf(std::string_view Text) { return UpToNul(IniTrimmed(Text.substr(0, Find(Text, '=')))); }

// The most a line's Plain mark can tell.
constexpr size_t PlainLimit = 4095;

// For an entry line whose name is the text before its first '=' and whose read value is the
// text after it, both as they stand (no blanks around them, no quotes, no NUL): 1 + where the
// '=' stands. 0 for any other line, and for one whose '=' stands too far in to tell.
uint32_t PlainOf(std::string_view Text, TLineKind Kind) {
  if (Kind != lkEntry) return 0;
  const size_t Eq = Find(Text.substr(0, PlainLimit), '=');
  if (Eq == 0 || Eq == std::string_view::npos) return 0;
  const std::string_view Name = Text.substr(0, Eq), Value = Text.substr(Eq + 1);
  if (IniBlank(Name.front()) || IniBlank(Name.back()) || IniNeedsQuotes(Value)) return 0;
  if (std::memchr(Text.data(), '\0', Text.size()) != nullptr) return 0;
  return static_cast<uint32_t>(Eq + 1);
}

// True for an entry the lists show: one with a value whose name is neither empty nor a comment.
bool IsListed(const TLineInfo& I) { return I.Kind == lkEntry && I.HasValue && !I.Name.empty() && I.Name.front() != ';'; }

char LowerAscii(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

// A hash of the key of a trimmed section or name: without regard to ASCII case.
uint32_t HashOf(std::string_view S) {
  uint32_t H = 2166136261u;
  for (const char C : S) H = (H ^ static_cast<unsigned char>(LowerAscii(C))) * 16777619u;
  return H;
}

// Equal bytes, eight at a time, without a call for the short texts sections and names are.
inline bool SameBytes(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  size_t I = 0;
  for (; I + 8 <= A.size(); I += 8) {
    uint64_t X, Y;
    std::memcpy(&X, A.data() + I, 8);
    std::memcpy(&Y, B.data() + I, 8);
    if (X != Y) return false;
  }
  for (; I < A.size(); ++I)
    if (A[I] != B[I]) return false;
  return true;
}

// NOTE: the bytes are compared as they are first: names are mostly spelt alike.
inline bool SameKey(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  if (SameBytes(A, B)) return true;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I] && LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  return true;
}

// Calls Each(line, offset) for every line of Text, without its line end.
template <class F>
void ForEachLine(std::string_view Text, F&& Each) {
  const char* const Begin = Text.data();
  const char* const End = Begin + Text.size();
  const char* P = Begin;
  const char* Lf = nullptr;  // the next LF at or after P, or End
  while (P != End) {
    if (Lf == nullptr || Lf < P) {
      Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
      if (Lf == nullptr) Lf = End;
    }
    const char* E = static_cast<const char*>(std::memchr(P, '\r', static_cast<size_t>(Lf - P)));
    if (E == nullptr) E = Lf;
    Each(std::string_view(P, static_cast<size_t>(E - P)), static_cast<size_t>(P - Begin));
    if (E == End) break;
    P = E + (*E == '\r' && E + 1 != End && E[1] == '\n' ? 2 : 1);
  }
}

constexpr uint32_t None = UINT32_MAX;

// A set of ids found by hash, in open addressing: a slot holds the hash and the id + 1, 0 when
// free, so that a search touches nothing but the slots of its own hash. Match tells the id
// sought from others of the same hash.
class TIdTable {
public:
  void Reset(size_t Expected) {
    FSlots.assign(CapacityFor(Expected), 0);
    FBase = FSlots.data();
    FCapacity = FSlots.size();
    FCount = 0;
  }
  template <class M>
  uint32_t Find(uint32_t Hash, M&& Match) const {
    if (FSlots.empty()) return None;
    for (size_t I = Home(Hash);; I = Next(I)) {
      const uint64_t S = FSlots[I];
      if (S == 0) return None;
      if (static_cast<uint32_t>(S >> 32) == Hash && Match(IdOf(S))) return IdOf(S);
    }
  }
  // Starts fetching the first slot a search for Hash reads.
  // NOTE: through a plain pointer and size: GCC drops a prefetch whose address it works out
  // from the vector itself.
  void Prefetch(uint32_t Hash) const {
    if (FBase != nullptr) __builtin_prefetch(FBase + ((static_cast<uint64_t>(Hash) * FCapacity) >> 32));
  }
  void Insert(uint32_t Hash, uint32_t Id) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) {
      const std::vector<uint64_t> Old = std::move(FSlots);
      FSlots.assign(CapacityFor(FCount * 2 + 8), 0);
      FBase = FSlots.data();
      FCapacity = FSlots.size();
      for (const uint64_t S : Old)
        if (S != 0) Place(S);
    }
    Place(SlotOf(Hash, Id));
    ++FCount;
  }
  // Puts With where Id is (both of one hash).
  void Replace(uint32_t Hash, uint32_t Id, uint32_t With) {
    for (size_t I = Home(Hash); FSlots[I] != 0; I = Next(I))
      if (FSlots[I] == SlotOf(Hash, Id)) {
        FSlots[I] = SlotOf(Hash, With);
        return;
      }
  }
  void Erase(uint32_t Hash, uint32_t Id) {
    size_t I = Home(Hash);
    while (FSlots[I] != SlotOf(Hash, Id)) {
      if (FSlots[I] == 0) return;
      I = Next(I);
    }
    // NOTE: the slots after it in its run move up where their own home allows, so that no
    // search stops early at the freed slot.
    for (size_t J = Next(I); FSlots[J] != 0; J = Next(J)) {
      const size_t K = Home(static_cast<uint32_t>(FSlots[J] >> 32));
      const bool Between = I <= J ? (I < K && K <= J) : (I < K || K <= J);
      if (Between) continue;
      FSlots[I] = FSlots[J];
      I = J;
    }
    FSlots[I] = 0;
    --FCount;
  }

private:
  static size_t CapacityFor(size_t N) { return N + N / 3 + 8; }
  static uint64_t SlotOf(uint32_t Hash, uint32_t Id) { return static_cast<uint64_t>(Hash) << 32 | (Id + 1u); }
  static uint32_t IdOf(uint64_t Slot) { return static_cast<uint32_t>(Slot) - 1; }
  size_t Home(uint32_t Hash) const { return static_cast<size_t>((static_cast<uint64_t>(Hash) * FSlots.size()) >> 32); }
  size_t Next(size_t I) const { return I + 1 == FSlots.size() ? 0 : I + 1; }
  void Place(uint64_t Slot) {
    size_t I = Home(static_cast<uint32_t>(Slot >> 32));
    while (FSlots[I] != 0) I = Next(I);
    FSlots[I] = Slot;
  }
  std::vector<uint64_t> FSlots;
  const uint64_t* FBase = nullptr;  // FSlots.data() and size(), for Prefetch
  size_t FCapacity = 0;
  size_t FCount = 0;
};

// Calls Take(I, the hash of item I) for I from 0 to Count - 1, each hash worked out some items
// early and its slot of Table fetched meanwhile.
// NOTE: a large file's table is read all over the place, and waiting for each slot in turn
// would take most of the time its parse takes.
template <class H, class F>
void Pipelined(uint32_t Count, const TIdTable& Table, H&& HashAt, F&& Take) {
  constexpr uint32_t Ahead = 16;
  uint32_t Ring[Ahead];
  for (uint32_t I = 0; I < Count && I < Ahead; ++I) Table.Prefetch(Ring[I] = HashAt(I));
  for (uint32_t I = 0; I < Count; ++I) {
    const uint32_t Hash = Ring[I % Ahead];
    if (I + Ahead < Count) Table.Prefetch(Ring[I % Ahead] = HashAt(I + Ahead));
    Take(I, Hash);
  }
}

// ---------------------------------------------------------------- one version of a file

// One line: where its text is, what it is, and its block.
// NOTE: kept small, as a large file is mostly short lines: its text stays in the file's text
// (or, once written, in the arena), and names and values are read from it when asked for.
struct TLine {
  uint64_t Start : 47;    // offset of the text in the file's text or in the arena
  uint64_t InArena : 1;   // the text was written, not read
  uint64_t Kind : 2;      // TLineKind
  uint64_t Dead : 1;      // removed by a write
  uint64_t Listed : 1;    // an entry the lists show
  uint64_t Plain : 12;    // PlainOf its text: its name and value are read without more work
  uint32_t Length = 0;
  uint32_t Block = 0;
};
static_assert(sizeof(TLine) == 16);

// The lines from one header up to the next; the first block holds the lines above the first
// header and has no header line. Its lines are the ones read, [First, First + Count), with the
// names written into it (Added) after the first Tail of them: after its last line that is not
// blank.
struct TBlock {
  uint32_t First = 0;
  uint32_t Count : 29 = 0;
  uint32_t Dead : 1 = 0;
  uint32_t Indexed : 1 = 0;     // its entries are in the entry table
  uint32_t Duplicates : 1 = 0;  // a name occurs in it more than once
  uint32_t Tail = 0;
  uint32_t NextCopy = None;  // the next block of the same section
  uint32_t Added = None;     // its entry in FAdded
};
static_assert(sizeof(TBlock) == 20);

// Names written into a block: their lines, in order, and how many are still there.
struct TAdded {
  std::vector<uint32_t> Lines;
  uint32_t Live = 0;
};

// A block with at least this many entries finds them through the entry table, a smaller one by
// going through its lines.
constexpr uint32_t IndexedFrom = 8;

// A file's text as lines kept verbatim, indexed by section and name, and changed in place.
// NOTE: a change leaves the model as a fresh parse of the changed text would build it, so that
// held writes can be read back before they reach the file.
class TIniText {
public:
  // Reads any file's bytes, whatever they hold.
  void Parse(std::string Data);
  // The bytes last parsed or settled: the file as this model knows it.
  const std::string& Raw() const { return FRaw; }
  // The value of the first entry of a name in the first copy of a section, as a read gives it
  // (trimmed, without enclosing quotes, up to a NUL); nullopt when there is none or it has no
  // value. Valid until the next change.
  std::optional<std::string_view> Read(std::string_view Section, std::string_view Name);
  // The listed names of the first copy of a section, each as often as it occurs.
  std::vector<std::string> Names(std::string_view Section);
  // The names of every header, in file order.
  std::vector<std::string> SectionNames() const;
  void Apply(const TIniOp& Op);
  // True once an Apply changed something.
  bool Changed() const { return FChanged; }
  // Hands the whole file to Put in pieces, in order: every line ended by CRLF, in the file's
  // encoding.
  template <class S>
  void Render(S&& Put) const;
  // True when Render would give Bytes.
  bool Renders(std::string_view Bytes) const;
  // Lets go of the text of every line, keeping what the lines are: Settle follows, with the
  // text written.
  void Release();
  // Makes the model what Parse(Data) would build, Data being the text Render gave after the
  // changes: the model of the file once the changes are written. Any other Data is parsed.
  void Settle(std::string Data);

private:
  const char* Base() const { return FUtf16 ? FDecoded.data() : FRaw.data() + (FBom ? Utf8Bom.size() : 0); }
  std::string_view TextOf(uint32_t Id) const {
    const TLine& L = FLines[Id];
    if (!L.InArena) return {Base() + L.Start, L.Length};
    return {FArena[L.Start >> 32].data() + (L.Start & 0xFFFFFFFFu), L.Length};
  }
  // The name of entry line Id, as EntryNameOf gives it.
  std::string_view NameOf(uint32_t Id) const {
    const std::string_view T = TextOf(Id);
    return FLines[Id].Plain ? Head(T, FLines[Id].Plain - 1) : EntryNameOf(T);
  }
  std::string_view BlockName(uint32_t B) const { return B == 0 ? std::string_view() : Classify(TextOf(FBlocks[B].First)).Name; }
  uint32_t EntryHash(uint32_t B, std::string_view Name) const { return HashOf(Name) ^ (B * 0x9E3779B1u); }
  // Visits the lines of block B in file order until Visit answers true; answers that line.
  template <class F>
  uint32_t Each(uint32_t B, F&& Visit) const;
  uint32_t FirstBlock(std::string_view Section);
  // The first live entry of a trimmed Name in live block B; the entry table is not asked
  // when Scan is set.
  uint32_t FirstEntry(uint32_t B, std::string_view Name, bool Scan = false) const;
  // Read, the whole way: the section and the entry looked up.
  std::optional<std::string_view> ReadFound(std::string_view Section, std::string_view Name);
  uint32_t NewLine(uint32_t B, std::string_view A, std::string_view Bc, std::string_view C);
  // The arena buffer the text of a line of Length bytes goes to.
  std::string& Write(uint32_t Length) { return FArena.Room(Length); }
  void Index(uint32_t B);
  void Set(const TIniOp& Op);
  void Delete(const TIniOp& Op);
  void Erase(const TIniOp& Op);

  std::string FRaw;      // the file's bytes
  std::string FDecoded;  // UTF-16 files: their text as UTF-8
  bool FBom = false;     // the file starts with the UTF-8 mark
  bool FUtf16 = false;   // the file is UTF-16LE with its mark
  std::string FTail;     // UTF-16: an odd last byte
  TChunks FArena;        // the text of every line written (a line's Start: buffer << 32 | offset)
  std::vector<TLine> FLines;
  std::vector<TBlock> FBlocks;
  std::vector<TAdded> FAdded;
  TIdTable FSections;  // blocks by section: the first live copy of each
  TIdTable FEntries;   // entries of indexed blocks by block and name: the first live one
  bool FChanged = false;
  bool FReshaped = false;  // a change added or removed lines or blocks
  bool FReparse = false;   // a change made a line a fresh parse might read otherwise
  std::string FLastSection;  // the last section looked up, as the call spelt it,
  uint32_t FLastBlock = None;  // and its block (None: none)
  uint32_t FFollowing = None;  // the line after the entry Read found last
};

void TIniText::Parse(std::string Data) {
  *this = TIniText();
  FRaw = std::move(Data);
  std::string_view Text = FRaw;
  if (Text.substr(0, Utf16Bom.size()) == Utf16Bom) {
    FUtf16 = true;
    FDecoded = FromUtf16(Text.substr(Utf16Bom.size()), FTail);
    Text = FDecoded;
  } else if (Text.substr(0, Utf8Bom.size()) == Utf8Bom) {
    FBom = true;
    Text.remove_prefix(Utf8Bom.size());
  }
  // NOTE: counted first, so that the model takes no more room than it keeps.
  size_t Lines = 0, Headers = 0;
  ForEachLine(Text, [&](std::string_view L, size_t) {
    ++Lines;
    const std::string_view T = IniTrimmed(L);
    Headers += !T.empty() && T.front() == '[' && T.find(']') != std::string_view::npos;
  });
  FLines.reserve(Lines);
  FBlocks.reserve(Headers + 1);
  FBlocks.emplace_back();
  ForEachLine(Text, [&](std::string_view L, size_t Offset) {
    const TLineInfo I = Classify(L);
    if (I.Kind == lkHeader) {
      TBlock& N = FBlocks.emplace_back();
      N.First = static_cast<uint32_t>(FLines.size());
    }
    TBlock& B = FBlocks.back();
    TLine& Line = FLines.emplace_back();
    Line.Start = Offset;
    Line.InArena = 0;
    Line.Kind = I.Kind;
    Line.Dead = 0;
    Line.Listed = IsListed(I);
    Line.Plain = PlainOf(L, I.Kind);
    Line.Length = static_cast<uint32_t>(L.size());
    Line.Block = static_cast<uint32_t>(FBlocks.size() - 1);
    B.Count = B.Count + 1;
    if (I.Kind != lkBlank) B.Tail = B.Count;
  });
  // NOTE: the blocks go in from the last, so that each section's slot ends with its first copy
  // and every copy links to the next.
  const auto Blocks = static_cast<uint32_t>(FBlocks.size());
  FSections.Reset(Blocks);
  Pipelined(
      Blocks, FSections, [&](uint32_t I) { return HashOf(BlockName(Blocks - 1 - I)); },
      [&](uint32_t I, uint32_t Hash) {
        const uint32_t B = Blocks - 1 - I;
        const uint32_t Later = FSections.Find(Hash, [&](uint32_t Id) { return SameKey(BlockName(Id), BlockName(B)); });
        if (Later == None) return FSections.Insert(Hash, B);
        FBlocks[B].NextCopy = Later;
        FSections.Replace(Hash, Later, B);
      });
  size_t Indexed = 0;
  for (const TBlock& B : FBlocks) Indexed += B.Count >= IndexedFrom ? B.Count : 0;
  FEntries.Reset(Indexed);
  for (uint32_t B = 0; B < FBlocks.size(); ++B)
    if (FBlocks[B].Count >= IndexedFrom) Index(B);
}

// Puts the entries of block B into the entry table (the first of each name).
void TIniText::Index(uint32_t B) {
  TBlock& K = FBlocks[B];
  K.Indexed = 1;
  const auto Take = [&](uint32_t Id, uint32_t Hash) {
    if (FLines[Id].Dead || FLines[Id].Kind != lkEntry) return;
    const uint32_t Earlier = FEntries.Find(Hash, [&](uint32_t E) {
      return FLines[E].Block == B && !FLines[E].Dead && SameKey(NameOf(E), NameOf(Id));
    });
    if (Earlier == None) return FEntries.Insert(Hash, Id);
    K.Duplicates = 1;
  };
  const auto HashOfLine = [&](uint32_t Id) { return FLines[Id].Kind == lkEntry ? EntryHash(B, NameOf(Id)) : 0; };
  if (K.Added == None)
    return Pipelined(
        K.Count, FEntries, [&](uint32_t I) { return HashOfLine(K.First + I); },
        [&](uint32_t I, uint32_t Hash) { Take(K.First + I, Hash); });
  Each(B, [&](uint32_t Id) {
    Take(Id, HashOfLine(Id));
    return false;
  });
}

template <class F>
uint32_t TIniText::Each(uint32_t B, F&& Visit) const {
  const TBlock& K = FBlocks[B];
  for (uint32_t I = K.First; I < K.First + K.Tail; ++I)
    if (Visit(I)) return I;
  if (K.Added != None)
    for (const uint32_t I : FAdded[K.Added].Lines)
      if (Visit(I)) return I;
  for (uint32_t I = K.First + K.Tail; I < K.First + K.Count; ++I)
    if (Visit(I)) return I;
  return None;
}

uint32_t TIniText::FirstBlock(std::string_view Section) {
  if (FLastBlock != None && Section == FLastSection) return FLastBlock;
  const std::string_view S = IniTrimmed(Section);
  const uint32_t Hash = HashOf(S);
  const uint32_t B = FSections.Find(Hash, [&](uint32_t Id) { return SameKey(BlockName(Id), S); });
  if (B != None) {
    FLastSection = Section;
    FLastBlock = B;
  }
  return B;
}

uint32_t TIniText::FirstEntry(uint32_t B, std::string_view Name, bool Scan) const {
  const auto Matches = [&](uint32_t Id) {
    const TLine& L = FLines[Id];
    return !L.Dead && L.Kind == lkEntry && L.Block == B && SameKey(NameOf(Id), Name);
  };
  if (FBlocks[B].Indexed && !Scan) return FEntries.Find(EntryHash(B, Name), Matches);
  return Each(B, Matches);
}

// NOTE: values are mostly read in the order they were written, so the line after the last
// entry found is tried first, in one piece with the section of the read before: in an indexed
// block where no name occurs twice, a live entry of the name is its first. The line must be
// plain, whose name has no blanks around it: Name needs no trimming to match it.
std::optional<std::string_view> TIniText::Read(std::string_view Section, std::string_view Name) {
  if (FLastBlock != None && FFollowing < FLines.size() && SameBytes(Section, FLastSection)) {
    const TLine& L = FLines[FFollowing];
    const TBlock& K = FBlocks[FLastBlock];
    if (L.Plain && L.Block == FLastBlock && !L.Dead && K.Indexed && !K.Duplicates) {
      const std::string_view T = L.InArena ? TextOf(FFollowing) : std::string_view(Base() + L.Start, L.Length);
      if (const std::string_view Spelt = Head(T, L.Plain - 1); SameBytes(Spelt, Name) || SameKey(Spelt, Name)) {
        ++FFollowing;
        return Past(T, L.Plain);
      }
    }
  }
  return ReadFound(Section, Name);
}

std::optional<std::string_view> TIniText::ReadFound(std::string_view Section, std::string_view Name) {
  const uint32_t B = FirstBlock(Section);
  if (B == None) return std::nullopt;
  const uint32_t E = FirstEntry(B, IniTrimmed(Name));
  if (E == None) return std::nullopt;
  FFollowing = E + 1;
  const std::string_view T = TextOf(E);
  if (const uint32_t P = FLines[E].Plain) return Past(T, P);
  // NOTE: an entry's value is what follows its first '=', as Classify reads it.
  const size_t Eq = Find(T, '=');
  if (Eq == std::string_view::npos) return std::nullopt;
  return Unquote(Past(T, Eq + 1));
}

std::vector<std::string> TIniText::Names(std::string_view Section) {
  std::vector<std::string> R;
  const uint32_t B = FirstBlock(Section);
  if (B == None) return R;
  Each(B, [&](uint32_t Id) {
    if (!FLines[Id].Dead && FLines[Id].Listed) R.emplace_back(NameOf(Id));
    return false;
  });
  return R;
}

std::vector<std::string> TIniText::SectionNames() const {
  std::vector<std::string> R;
  for (uint32_t B = 1; B < FBlocks.size(); ++B)
    if (!FBlocks[B].Dead)
      if (const std::string_view Name = BlockName(B); !Name.empty()) R.emplace_back(Name);
  return R;
}

void TIniText::Apply(const TIniOp& Op) {
  switch (Op.Kind) {
    case okSet: Set(Op); break;
    case okDelete: Delete(Op); break;
    case okErase: Erase(Op); break;
  }
}

// A new line of block B whose text is A + Bc + C, in the arena; answers its id.
uint32_t TIniText::NewLine(uint32_t B, std::string_view A, std::string_view Bc, std::string_view C) {
  TLine& L = FLines.emplace_back();
  L.Length = static_cast<uint32_t>(A.size() + Bc.size() + C.size());
  L.Start = Write(L.Length).append(A).append(Bc).append(C).size() - L.Length;
  L.Start = L.Start | static_cast<uint64_t>(FArena.Count() - 1) << 32;
  L.InArena = 1;
  L.Dead = 0;
  L.Block = B;
  const uint32_t Id = static_cast<uint32_t>(FLines.size() - 1);
  const TLineInfo I = Classify(TextOf(Id));
  L.Kind = I.Kind;
  L.Listed = IsListed(I);
  L.Plain = PlainOf(TextOf(Id), I.Kind);
  return Id;
}

void TIniText::Set(const TIniOp& Op) {
  uint32_t B = FirstBlock(Op.Section);
  if (B == None) {
    // The section "" always has its block, so a new block always gets a header.
    const std::string_view Name = IniTrimmed(Op.Section);
    B = static_cast<uint32_t>(FBlocks.size());
    TBlock& N = FBlocks.emplace_back();
    N.First = NewLine(B, "[", Name, "]");
    N.Count = 1;
    N.Tail = 1;
    const TLineInfo I = Classify(TextOf(N.First));
    FReparse = FReparse || I.Kind != lkHeader || I.Name != Name;
    FSections.Insert(HashOf(Name), B);
    FReshaped = true;
  }
  const std::string_view Name = IniTrimmed(Op.Ident);
  if (const uint32_t E = FirstEntry(B, Name); E != None) {
    TLine& L = FLines[E];
    const std::string_view OldText = TextOf(E);
    const TLineInfo Old = L.Plain ? TLineInfo{lkEntry, Head(OldText, L.Plain - 1), true, Past(OldText, L.Plain)}
                                  : Classify(OldText);
    if (Old.HasValue && Old.Value == Op.Value) return;
    // The line keeps the file's spelling of the name.
    // NOTE: the old text stays where it is while the new one is written: a buffer of the
    // arena never moves, and the file's text is not touched.
    const std::string_view Spelt = Old.Name;
    L.Length = static_cast<uint32_t>(Spelt.size() + 1 + Op.Value.size());
    L.Start = Write(L.Length).append(Spelt).append("=").append(Op.Value).size() - L.Length;
    L.Start = L.Start | static_cast<uint64_t>(FArena.Count() - 1) << 32;
    L.InArena = 1;
    L.Listed = !Spelt.empty() && Spelt.front() != ';';
    // NOTE: PlainOf the new text, known without reading it: the spelt name starts with no
    // blank and ends before any NUL or '=' (but a blank may stand before a NUL it ended at).
    const bool Plain = !Spelt.empty() && Spelt.size() < PlainLimit && !IniBlank(Spelt.back()) &&
                       !IniNeedsQuotes(Op.Value) &&
                       (Op.Value.empty() || std::memchr(Op.Value.data(), '\0', Op.Value.size()) == nullptr);
    L.Plain = Plain ? static_cast<uint32_t>(Spelt.size() + 1) : 0;
    // Only a name starting with '[' or a value with blanks around it can make the new text
    // read as something else.
    if ((!Spelt.empty() && Spelt.front() == '[') || IniTrimmed(Op.Value).size() != Op.Value.size()) {
      const TLineInfo I = Classify(TextOf(E));
      L.Listed = IsListed(I);
      FReparse = FReparse || I.Kind != lkEntry || I.Value != Op.Value;
    }
    FChanged = true;
    return;
  }
  TBlock& K = FBlocks[B];
  if (K.Added == None) {
    K.Added = static_cast<uint32_t>(FAdded.size());
    FAdded.emplace_back();
  }
  TAdded& A = FAdded[K.Added];
  if (A.Live == 0) {
    // New names go right after the last line that is still there and not blank.
    while (K.Tail > 0 && (FLines[K.First + K.Tail - 1].Dead || FLines[K.First + K.Tail - 1].Kind == lkBlank)) --K.Tail;
  }
  const uint32_t E = NewLine(B, Name, "=", Op.Value);
  A.Lines.push_back(E);
  ++A.Live;
  const TLineInfo I = Classify(TextOf(E));
  FReparse = FReparse || I.Kind != lkEntry || I.Name != Name || I.Value != Op.Value;
  if (K.Indexed) {
    FEntries.Insert(EntryHash(B, Name), E);
  } else {
    uint32_t Entries = 0;
    Each(B, [&](uint32_t Id) { return (Entries += !FLines[Id].Dead && FLines[Id].Kind == lkEntry) >= IndexedFrom; });
    if (Entries >= IndexedFrom) Index(B);
  }
  FChanged = FReshaped = true;
}

void TIniText::Delete(const TIniOp& Op) {
  const uint32_t B = FirstBlock(Op.Section);
  if (B == None) return;
  const std::string_view Name = IniTrimmed(Op.Ident);
  const uint32_t E = FirstEntry(B, Name);
  if (E == None) return;
  TBlock& K = FBlocks[B];
  const uint32_t Hash = K.Indexed ? EntryHash(B, Name) : 0;
  if (K.Indexed) FEntries.Erase(Hash, E);
  FLines[E].Dead = 1;
  if (E < K.First || E >= K.First + K.Count) --FAdded[K.Added].Live;
  if (K.Indexed && K.Duplicates)
    if (const uint32_t Next = FirstEntry(B, Name, true); Next != None)
      FEntries.Insert(Hash, Next);
  FChanged = FReshaped = true;
}

void TIniText::Erase(const TIniOp& Op) {
  const uint32_t B = FirstBlock(Op.Section);
  if (B == None) return;
  FLastBlock = None;
  TBlock& K = FBlocks[B];
  if (B != 0) {
    K.Dead = 1;
    const uint32_t Hash = HashOf(BlockName(B));
    if (K.NextCopy != None) FSections.Replace(Hash, B, K.NextCopy);
    else FSections.Erase(Hash, B);
    FChanged = FReshaped = true;
    return;
  }
  // NOTE: the lines above the first header go, but their block stays the first section "":
  // a fresh parse of the result finds an empty one there too.
  Each(0, [&](uint32_t Id) {
    FChanged = FChanged || !FLines[Id].Dead;
    FLines[Id].Dead = 1;
    return false;
  });
  if (K.Added != None) FAdded[K.Added].Live = 0;
  FReshaped = true;
}

template <class S>
void TIniText::Render(S&& Put) const {
  // NOTE: a first line that starts with the bytes of a UTF-8 mark would lose them to a mark
  // when read again; a mark in front keeps them.
  bool Mark = FBom;
  if (!Mark && !FUtf16) {
    for (uint32_t B = 0; B < FBlocks.size() && !Mark; ++B) {
      if (FBlocks[B].Dead) continue;
      const uint32_t First = Each(B, [&](uint32_t Id) { return !FLines[Id].Dead; });
      if (First == None) continue;
      Mark = TextOf(First).substr(0, Utf8Bom.size()) == Utf8Bom;
      break;
    }
  }
  std::string Wide;
  const auto Emit = [&](std::string_view Piece) {
    if (!FUtf16) return Put(Piece);
    Wide.clear();
    AppendUtf16(Piece, Wide);
    Put(std::string_view(Wide));
  };
  if (FUtf16) Put(Utf16Bom);
  if (Mark) Emit(Utf8Bom);
  for (uint32_t B = 0; B < FBlocks.size(); ++B) {
    if (FBlocks[B].Dead) continue;
    Each(B, [&](uint32_t Id) {
      if (!FLines[Id].Dead) {
        Emit(TextOf(Id));
        Emit("\r\n");
      }
      return false;
    });
  }
  if (FUtf16) Put(std::string_view(FTail));
}

bool TIniText::Renders(std::string_view Bytes) const {
  size_t At = 0;
  bool Same = true;
  Render([&](std::string_view Piece) {
    Same = Same && At + Piece.size() <= Bytes.size() && (Piece.empty() || std::memcmp(Bytes.data() + At, Piece.data(), Piece.size()) == 0);
    At += Piece.size();
  });
  return Same && At == Bytes.size();
}

void TIniText::Release() {
  FRaw = std::string();
  FDecoded = std::string();
  FArena.Clear();
}

void TIniText::Settle(std::string Data) {
  // NOTE: a change that added or removed lines, or made a line a fresh parse might read
  // otherwise, is settled by parsing the text again; one that only rewrote lines in place
  // keeps the model and points its lines at their places in the new text.
  if (FReshaped || FReparse || FUtf16) {
    Parse(std::move(Data));
    return;
  }
  FBom = std::string_view(Data).substr(0, Utf8Bom.size()) == Utf8Bom;
  const std::string_view Text = std::string_view(Data).substr(FBom ? Utf8Bom.size() : 0);
  uint64_t Pos = 0;
  bool Fits = true;
  for (uint32_t B = 0; B < FBlocks.size(); ++B)
    if (!FBlocks[B].Dead)
      Each(B, [&](uint32_t Id) {
        TLine& L = FLines[Id];
        if (L.Dead) return false;
        Fits = Fits && Pos + L.Length + 2 <= Text.size() && Text[Pos + L.Length] == '\r' && Text[Pos + L.Length + 1] == '\n';
        L.Start = Pos;
        L.InArena = 0;
        Pos += L.Length + 2;
        return false;
      });
  if (!Fits || Pos != Text.size()) return Parse(std::move(Data));
  FRaw = std::move(Data);
  FArena.Clear();
  FChanged = false;
}

// ---------------------------------------------------------------- a commit that streams

// Bytes read and not yet used. NOTE: room is made without being written first, as a string's
// would be.
class TByteBuffer {
public:
  const char* Data() const { return FData.get(); }
  size_t Size() const { return FSize; }
  std::string_view View() const { return {FData.get(), FSize}; }
  // Room for N more bytes at the end; Grown then counts those written.
  char* Room(size_t N) {
    if (FCapacity - FSize < N) {
      const size_t Capacity = std::max(FSize + N, FCapacity * 2);
      std::unique_ptr<char[]> Data(new char[Capacity]);
      if (FSize > 0) std::memcpy(Data.get(), FData.get(), FSize);
      FData = std::move(Data);
      FCapacity = Capacity;
    }
    return FData.get() + FSize;
  }
  void Grown(size_t N) { FSize += N; }
  void Append(std::string_view S) {
    if (S.empty()) return;
    std::memcpy(Room(S.size()), S.data(), S.size());
    Grown(S.size());
  }
  void DropFront(size_t N) {
    if (N == 0) return;
    std::memmove(FData.get(), FData.get() + N, FSize - N);
    FSize -= N;
  }

private:
  std::unique_ptr<char[]> FData;
  size_t FSize = 0, FCapacity = 0;
};

// The lines of an open file, read a piece at a time and split as ForEachLine splits them (a
// UTF-16 file's as UTF-8): only the piece being split is in memory.
class TLineReader {
public:
  explicit TLineReader(ZorOS::TStoreFileReader& File) : FFile(File) {
    while (FText.Size() < Utf8Bom.size() && Read(FText)) {
    }
    if (FText.View().substr(0, Utf16Bom.size()) == Utf16Bom) {
      FUtf16 = true;
      FPending.Append(FText.View().substr(Utf16Bom.size()));
      FText.DropFront(FText.Size());
      Decode();
    } else if (FText.View().substr(0, Utf8Bom.size()) == Utf8Bom) {
      FBom = true;
      FPos = Utf8Bom.size();
    }
    Point();
  }
  bool Utf16() const { return FUtf16; }
  bool Bom() const { return FBom; }
  // A UTF-16 file's odd last byte, once every line is read.
  const std::string& Tail() const { return FTail; }

  // The next line without its end, valid until the next call; Crlf tells whether CRLF ended
  // it. False after the last.
  bool Next(std::string_view& Line, bool& Crlf) {
    for (;;) {
      // NOTE: the next LF is kept, so that a file of lone CRs is not searched to its end for
      // every line.
      if (FLf == nullptr || FLf < FCur) {
        FLf = static_cast<const char*>(std::memchr(FCur, '\n', static_cast<size_t>(FEnd - FCur)));
        if (FLf == nullptr) FLf = FEnd;
      }
      const char* E = static_cast<const char*>(std::memchr(FCur, '\r', static_cast<size_t>(FLf - FCur)));
      if (E == nullptr) E = FLf;
      // A CR at the end of what is read may have its LF still to come.
      if (E != FEnd && (*E == '\n' || E + 1 != FEnd || FAtEnd)) {
        Line = std::string_view(FCur, static_cast<size_t>(E - FCur));
        Crlf = *E == '\r' && E + 1 != FEnd && E[1] == '\n';
        FCur = E + 1 + Crlf;
        return true;
      }
      if (!FAtEnd) {
        More();
        continue;
      }
      if (FCur == FEnd) return false;
      Line = std::string_view(FCur, static_cast<size_t>(FEnd - FCur));
      Crlf = false;
      FCur = FEnd;
      return true;
    }
  }

private:
  static constexpr size_t Piece = 16 * 1024;

  // Reads the next piece of the file onto Into; false at the end.
  bool Read(TByteBuffer& Into) {
    const size_t N = FFile.ReadAt(FOffset, Into.Room(Piece), Piece);
    Into.Grown(N);
    FOffset += N;
    FAtEnd = N == 0;
    return N > 0;
  }
  // Decodes the pending bytes of a UTF-16 file: all of them at its end, else all but an odd
  // byte and a last unit that may start a pair.
  void Decode() {
    size_t N = FPending.Size() & ~static_cast<size_t>(1);
    if (!FAtEnd && N >= 2 && (static_cast<unsigned char>(FPending.Data()[N - 1]) & 0xFC) == 0xD8) N -= 2;
    FDecoded.clear();
    AppendFromUtf16(FPending.View().substr(0, N), FDecoded);
    FText.Append(FDecoded);
    FPending.DropFront(N);
    if (!FAtEnd) return;
    FTail = FPending.View();
    FPending.DropFront(FPending.Size());
  }
  // Drops the text split so far and brings the next piece in.
  void More() {
    FText.DropFront(static_cast<size_t>(FCur - FText.Data()));
    FPos = 0;
    if (!FUtf16) {
      Read(FText);
    } else {
      Read(FPending);
      Decode();
    }
    Point();
  }
  // Points the split at FText from FPos on.
  void Point() {
    FCur = FText.Data() + FPos;
    FEnd = FText.Data() + FText.Size();
    FLf = nullptr;
      }

  ZorOS::TStoreFileReader& FFile;
  uint64_t FOffset = 0;
  bool FAtEnd = false;  // the file is read to its end
  bool FUtf16 = false, FBom = false;
  TByteBuffer FText;     // the text being split
  size_t FPos = 0;       // where the split starts once FText is read
  const char* FCur = nullptr;  // the rest of FText to split: [FCur, FEnd)
  const char* FEnd = nullptr;
  const char* FLf = nullptr;   // the next LF at or after FCur, or FEnd; none: not known
  TByteBuffer FPending;  // UTF-16: bytes read, not yet decoded,
  std::string FDecoded;  // and the text of the last of them
  std::string FTail;
};

// The new text of a file, handed on in pieces of a size a write takes well: its lines in the
// file's encoding, each ended by CRLF, its marks and tail as they are.
class TTextSink {
public:
  TTextSink(const ZorOS::TWriteSink& Put, bool Utf16) : FPut(Put), FUtf16(Utf16), FBuffer(new char[Size]) {}
  void Raw(std::string_view Bytes) { Append(Bytes); }
  // The text A + B + C as one line.
  void Line(std::string_view A, std::string_view B = {}, std::string_view C = {}) {
    if (FUtf16) {
      FWide.clear();
      for (const std::string_view T : {A, B, C, std::string_view("\r\n")}) AppendUtf16(T, FWide);
      return Append(FWide);
    }
    if (Size - FUsed < A.size() + B.size() + C.size() + 2) {
      Append(A);
      Append(B);
      Append(C);
      return Append("\r\n");
    }
    char* P = FBuffer.get() + FUsed;
    std::memcpy(P, A.data(), A.size());
    P += A.size();
    if (!B.empty()) P = static_cast<char*>(std::memcpy(P, B.data(), B.size())) + B.size();
    if (!C.empty()) P = static_cast<char*>(std::memcpy(P, C.data(), C.size())) + C.size();
    P[0] = '\r';
    P[1] = '\n';
    FUsed = static_cast<size_t>(P + 2 - FBuffer.get());
  }
  void Finish() {
    if (FUsed > 0) FPut(std::string_view(FBuffer.get(), FUsed));
    FUsed = 0;
  }

private:
  static constexpr size_t Size = 16 * 1024;
  void Append(std::string_view T) {
    if (Size - FUsed < T.size()) {
      Finish();
      if (T.size() >= Size) return FPut(T);
    }
    if (!T.empty()) std::memcpy(FBuffer.get() + FUsed, T.data(), T.size());
    FUsed += T.size();
  }
  const ZorOS::TWriteSink& FPut;
  bool FUtf16;
  std::unique_ptr<char[]> FBuffer;
  size_t FUsed = 0;
  std::string FWide;
};

// What Classify makes of a line that holds no header, found with less work where the line
// starts with its name: most lines of a file written here.
TLineInfo ClassifyEntry(std::string_view Text) {
  if (Text.empty() || IniBlank(Text.front()) || Text.front() == '[') return Classify(Text);
  // NOTE: names are short: a plain loop finds the '=' (or a NUL before it) sooner than a call.
  size_t N = 0;
  while (N < Text.size() && Text[N] != '=' && Text[N] != '\0') ++N;
  if (N == 0 || N == Text.size() || Text[N] != '=' || IniBlank(Text[N - 1])) return Classify(Text);
  std::string_view Value = Past(Text, N + 1);
  while (!Value.empty() && IniBlank(Value.back())) Value.remove_suffix(1);
  while (!Value.empty() && IniBlank(Value.front())) Value.remove_prefix(1);
  return {lkEntry, Head(Text, N), true, Value};
}

// The commit of held writes that only set values, made without a model of the file: the file
// is read twice, a piece at a time, once to match the writes against its lines, once to hand
// the new text straight to the temporary file. Its text comes out as the model's would: the
// same lines written over, new names and sections in the same places.
// NOTE: a write is found by its section and name in a table of the log's records, and the
// marks the records carry say what became of them; what the second reading needs of the first
// is one bit a line and the writes of the lines that change, in file order. So the commit
// holds little more than the writes themselves.
class TIniSetCommit {
public:
  explicit TIniSetCommit(TIniOpLog& Ops) : FOps(Ops) {
    const std::deque<std::string>& Spellings = Ops.Spellings();
    FSectionTable.Reset(Spellings.size());
    for (const std::string& Spelling : Spellings) {
      const std::string_view Name = IniTrimmed(Spelling);
      uint32_t Id = FindSection(Name);
      if (Id == None) {
        Id = static_cast<uint32_t>(FSections.size());
        FSections.push_back({Name});
        FSectionTable.Insert(HashOf(Name), Id);
      }
      FCanon.push_back(Id);
    }
    FBlock0 = FindSection({});
    FSlots.assign(FOps.Count() + FOps.Count() / 3 + 8, 0);
    FOps.ForEach([&](const TIniOpLog::TRecord& R, size_t Offset) { Hold(R, Offset); });
  }

  // Matches the writes against the lines of File; true when the file must be written: when
  // its text changes.
  bool Match(ZorOS::TStoreFileReader& File) {
    TLineReader Lines(File);
    bool Changed = false, Same = true;
    std::vector<uint8_t> Met(FSections.size(), 0);  // the sections whose first copy was met
    uint32_t Section = FBlock0;
    if (Section != None) Met[Section] = 1;
    // NOTE: a save writes its names in the order of the file it wrote before: the write after
    // the last one matched is tried first, and only then the table.
    size_t Guess = FOps.First();
    std::string_view Text;
    bool Crlf = false;
    uint64_t No = 0;
    FTouched.reserve(FOps.Count());
    for (; Lines.Next(Text, Crlf); ++No) {
      Same = Same && Crlf;
      // NOTE: a line that starts with neither a blank nor '[' is an entry: most lines are.
      const char C = Text.empty() ? ' ' : Text.front();
      const std::string_view T = IniBlank(C) || C == '[' ? IniTrimmed(Text) : Text;
      if (T.empty()) continue;
      if (T.front() == '[' && T.rfind(']') != std::string_view::npos) {
        Section = FindSection(UpToNul(IniTrimmed(T.substr(1, T.rfind(']') - 1))));
        if (Section != None && Met[Section]) Section = None;
        if (Section == None) continue;
        Met[Section] = 1;
        FSections[Section].InsertAt = No + 1;
        continue;
      }
      if (Section == None) continue;
      FSections[Section].InsertAt = No + 1;
      const TLineInfo I = ClassifyEntry(Text);
      TIniOpLog::TRecord R{};
      size_t Offset = Guess;
      if (Offset < FOps.End()) R = FOps.At(Offset);
      if (Offset >= FOps.End() || (*R.Marks & (TIniOpLog::mSuperseded | TIniOpLog::mMatched)) ||
          FCanon[R.Spelling] != Section || !SameName(R.Name, I.Name)) {
        if (!Find(Section, I.Name, R, Offset) || (*R.Marks & TIniOpLog::mMatched)) continue;
      }
      Guess = FOps.Following(R);
      *R.Marks |= TIniOpLog::mMatched;
      ++FMatches;
      if (!(*R.Marks & TIniOpLog::mMixed) && I.HasValue && I.Value == R.Value) continue;
      *R.Marks |= TIniOpLog::mTouched;
      if (I.Name == R.Name) *R.Marks |= TIniOpLog::mSpeltAlike;
      Changed = true;
      Same = Same && Text.size() == I.Name.size() + 1 + R.Value.size() && Text.substr(0, I.Name.size()) == I.Name &&
             Text[I.Name.size()] == '=' && Text.substr(I.Name.size() + 1) == R.Value;
      if (FTouchedLines.size() <= No / 64) FTouchedLines.resize(No / 64 + 1, 0);
      FTouchedLines[No / 64] |= uint64_t{1} << (No % 64);
      FTouched.push_back(static_cast<uint32_t>(Offset));
    }
    for (uint32_t S = 0; S < FSections.size(); ++S) FSections[S].Seen = Met[S];
    if (FMatches == FKeys) return Changed && !Same;
    // The first writes of the names the file lacks, by section, in the order they came.
    std::vector<uint32_t> Ends(FSections.size(), 0);
    ForEachAdded([&](uint32_t S, size_t) { ++Ends[S]; });
    uint32_t Total = 0;
    for (uint32_t S = 0; S < FSections.size(); ++S) {
      FSections[S].AddedBegin = FSections[S].AddedEnd = Total;
      Total += Ends[S];
    }
    if (Total == 0) return Changed && !Same;
    FAdded.resize(Total);
    ForEachAdded([&](uint32_t S, size_t Offset) { FAdded[FSections[S].AddedEnd++] = static_cast<uint32_t>(Offset); });
    return true;
  }

  // Hands the new text of File to Put, once Match said it changes.
  void Write(ZorOS::TStoreFileReader& File, const ZorOS::TWriteSink& Put) {
    TLineReader Lines(File);
    TTextSink Out(Put, Lines.Utf16());
    if (Lines.Utf16()) Out.Raw(Utf16Bom);
    // NOTE: a first line that starts with the bytes of a UTF-8 mark would lose them to a mark
    // when read again; a mark in front keeps them. Only a new name above the first header can
    // be such a line in a file without a mark.
    bool Mark = Lines.Bom();
    if (!Mark && !Lines.Utf16() && FBlock0 != None) {
      const TSection& S = FSections[FBlock0];
      Mark = S.InsertAt == 0 && S.AddedBegin < S.AddedEnd && FOps.At(FAdded[S.AddedBegin]).Name.substr(0, Utf8Bom.size()) == Utf8Bom;
    }
    if (Mark) Out.Raw(Utf8Bom);
    // Where the new names of the sections the file holds go, in file order.
    std::vector<std::pair<uint64_t, uint32_t>> Points;
    for (uint32_t S = 0; S < FSections.size(); ++S)
      if (FSections[S].Seen && FSections[S].AddedBegin < FSections[S].AddedEnd) Points.emplace_back(FSections[S].InsertAt, S);
    std::sort(Points.begin(), Points.end());
    size_t Point = 0, Touched = 0;
    std::string_view Text;
    bool Crlf = false;
    for (uint64_t No = 0; Lines.Next(Text, Crlf); ++No) {
      for (; Point < Points.size() && Points[Point].first == No; ++Point) WriteAdded(Out, Points[Point].second);
      if (No / 64 >= FTouchedLines.size() || !(FTouchedLines[No / 64] >> (No % 64) & 1)) {
        Out.Line(Text);
        continue;
      }
      // A line written over keeps the file's spelling of the name.
      const TIniOpLog::TRecord R = FOps.At(FTouched[Touched++]);
      Out.Line((*R.Marks & TIniOpLog::mSpeltAlike) ? R.Name : ClassifyEntry(Text).Name, "=", R.Value);
    }
    for (; Point < Points.size(); ++Point) WriteAdded(Out, Points[Point].second);
    for (uint32_t S = 0; S < FSections.size(); ++S) {
      if (FSections[S].Seen) continue;
      Out.Line("[", FSections[S].Name, "]");
      WriteAdded(Out, S);
    }
    if (Lines.Utf16()) Out.Raw(Lines.Tail());
    Out.Finish();
  }

private:
  struct TSection {
    std::string_view Name;      // trimmed, as its first spelling has it
    uint64_t InsertAt = 0;      // the line its new names go before: after its last that is not blank
    bool Seen = false;          // the file holds it
    uint32_t AddedBegin = 0, AddedEnd = 0;  // its new names in FAdded
  };

  // NOTE: the table's slot comes from the hash's high bits, which HashOf alone mixes poorly for
  // names that differ only in a few characters.
  static uint32_t KeyHash(uint32_t Section, std::string_view Name) {
    uint32_t H = HashOf(Name) ^ (Section * 0x9E3779B1u);
    H = (H ^ (H >> 16)) * 0x85EBCA6Bu;
    H = (H ^ (H >> 13)) * 0xC2B2AE35u;
    return H ^ (H >> 16);
  }
  // SameKey, most often decided by the bytes alone.
  static bool SameName(std::string_view A, std::string_view B) {
    return A.size() == B.size() && (A == B || SameKey(A, B));
  }
  size_t Home(uint32_t Hash) const { return static_cast<size_t>((static_cast<uint64_t>(Hash) * FSlots.size()) >> 32); }
  size_t Next(size_t I) const { return I + 1 == FSlots.size() ? 0 : I + 1; }
  static uint64_t SlotOf(uint32_t Hash, size_t Offset) { return static_cast<uint64_t>(Hash) << 32 | (Offset + 1); }
  static size_t OffsetOf(uint64_t Slot) { return static_cast<uint32_t>(Slot) - size_t{1}; }

  uint32_t FindSection(std::string_view Name) const {
    return FSectionTable.Find(HashOf(Name), [&](uint32_t Id) { return SameKey(FSections[Id].Name, Name); });
  }

  // Enters the write at Offset: the table keeps the last write of each section and name.
  void Hold(const TIniOpLog::TRecord& R, size_t Offset) {
    const uint32_t Section = FCanon[R.Spelling];
    const uint32_t Hash = KeyHash(Section, R.Name);
    for (size_t I = Home(Hash);; I = Next(I)) {
      if (FSlots[I] == 0) {
        FSlots[I] = SlotOf(Hash, Offset);
        *R.Marks |= TIniOpLog::mFirst;
        ++FKeys;
        return;
      }
      if (static_cast<uint32_t>(FSlots[I] >> 32) != Hash) continue;
      const TIniOpLog::TRecord P = FOps.At(OffsetOf(FSlots[I]));
      if (FCanon[P.Spelling] != Section || !SameName(P.Name, R.Name)) continue;
      *P.Marks |= TIniOpLog::mSuperseded;
      if ((*P.Marks & TIniOpLog::mMixed) || P.Value != R.Value) *R.Marks |= TIniOpLog::mMixed;
      FSlots[I] = SlotOf(Hash, Offset);
      return;
    }
  }

  // The last write of Name in Section and its offset; false when there is none.
  bool Find(uint32_t Section, std::string_view Name, TIniOpLog::TRecord& Found, size_t& Offset) const {
    const uint32_t Hash = KeyHash(Section, Name);
    for (size_t I = Home(Hash); FSlots[I] != 0; I = Next(I)) {
      if (static_cast<uint32_t>(FSlots[I] >> 32) != Hash) continue;
      Found = FOps.At(Offset = OffsetOf(FSlots[I]));
      if (FCanon[Found.Spelling] == Section && SameName(Found.Name, Name)) return true;
    }
    return false;
  }

  // The last write of the name that the first write R made.
  TIniOpLog::TRecord Last(const TIniOpLog::TRecord& R) const {
    if (!(*R.Marks & TIniOpLog::mSuperseded)) return R;
    TIniOpLog::TRecord L{};
    size_t Offset = 0;
    Find(FCanon[R.Spelling], R.Name, L, Offset);
    return L;
  }

  // Calls Each(section, offset) for the first write of every name the file lacks, in order.
  template <class F>
  void ForEachAdded(F&& Each) const {
    FOps.ForEach([&](const TIniOpLog::TRecord& R, size_t Offset) {
      if ((*R.Marks & TIniOpLog::mFirst) && !(*Last(R).Marks & TIniOpLog::mMatched)) Each(FCanon[R.Spelling], Offset);
    });
  }

  void WriteAdded(TTextSink& Out, uint32_t Section) const {
    for (uint32_t I = FSections[Section].AddedBegin; I < FSections[Section].AddedEnd; ++I) {
      const TIniOpLog::TRecord R = FOps.At(FAdded[I]);
      Out.Line(R.Name, "=", Last(R).Value);
    }
  }

  TIniOpLog& FOps;
  std::vector<uint32_t> FCanon;     // the section of each spelling
  std::vector<TSection> FSections;  // in the order they came
  TIdTable FSectionTable;           // sections by name
  uint32_t FBlock0 = None;          // the section "", when written to
  // NOTE: a slot holds the hash beside the offset, so that a search reads no record but the
  // one it finds.
  std::vector<uint64_t> FSlots;     // the last write of each section and name: hash << 32 | its offset + 1; 0 when free
  uint32_t FKeys = 0;               // the sections and names written
  uint32_t FMatches = 0;            // those the file holds
  std::vector<uint64_t> FTouchedLines;  // a bit for each line that changes
  std::vector<uint32_t> FTouched;   // the writes of those lines, in file order
  std::vector<uint32_t> FAdded;     // the first writes of names the file lacks, by section
};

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
    if (FHeld.Empty() || FBlocks.Doomed) return;
    try {
      Commit(std::move(FHeld), FApplied);
    } catch (...) {
    }
  }

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override {
    return Guarded([&] {
      const std::optional<std::string_view> V = Current().Read(Section, Ident);
      return V ? std::string(*V) : DefaultOf(Default);
    });
  }

  bool ReadValue(const std::string& Section, const std::string& Ident, std::string_view& Value) override {
    return Guarded([&] {
      // NOTE: inside a block over a kept parse with nothing held, Current has nothing to do.
      TIniText& T = FLoaded && FFrozen && FHeld.Empty() ? FText : Current();
      const std::optional<std::string_view> V = T.Read(Section, Ident);
      Value = V.value_or(std::string_view());
      return V.has_value();
    });
  }

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override {
    Change({okSet, Section, Ident, Value});
  }

  std::vector<std::string> ReadSection(const std::string& Section) override {
    return Guarded([&] { return Current().Names(Section); });
  }

  // NOTE: a value is read by its name, so each entry of a name shows the first one's value.
  std::vector<std::string> ReadSectionValues(const std::string& Section) override {
    return Guarded([&] {
      TIniText& T = Current();
      std::vector<std::string> Lines = T.Names(Section);
      for (std::string& Line : Lines) {
        const std::optional<std::string_view> V = T.Read(Section, Line);
        Line.append("=").append(V ? *V : std::string_view());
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
    if (FHeld.Empty() || FBlocks.Doomed) return;
    // NOTE: the held writes are taken out first: whether the commit works or not, they are
    // not tried again, and the text they were applied to is no longer the file's.
    TIniOpLog Held = std::move(FHeld);
    FHeld.Clear();
    const size_t Applied = std::exchange(FApplied, 0);
    Commit(std::move(Held), Applied);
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
  TIniText& Current() {
    if (!(FLoaded && FFrozen)) Load();
    FFrozen = FBlocks.Updates > 0 || FBlocks.Reads > 0;
    if (!FHeld.Empty()) FApplied = FHeld.Replay(FApplied, [&](const TIniOp& Op) { FText.Apply(Op); });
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
    FText.Parse(std::move(Data));
    FStamp = Stamp;
    FLoaded = true;
  }

  // The end of a cancelled block: its writes are dropped, and the text they were applied to
  // is no version of the file.
  void Discard() noexcept {
    if (FApplied > 0) FLoaded = false;
    FHeld.Clear();
    FApplied = 0;
    FBlocks.Doomed = false;
    FFrozen = FFrozen && FLoaded && FBlocks.Reads > 0;
  }

  void Change(const TIniOp& Op) {
    FBlocks.CheckWrite(FFileName);
    if (FBlocks.Updates > 0) return FHeld.Add(Op);
    TIniOpLog One;
    One.Add(Op);
    Commit(std::move(One), 0);
  }

  // One atomic replacement of the file: under the lock, over the file as it is now. Applied
  // is how many of Ops the text of the store has applied already.
  void Commit(TIniOpLog Ops, size_t Applied) {
    if (Ops.Empty()) return;
    // Until the commit is over, FText is no version of the file.
    const bool Reusable = FLoaded;
    FLoaded = false;
    // NOTE: the table of a streamed commit counts the log's bytes in 32 bits.
    if (Ops.OnlySets() && Ops.End() < UINT32_MAX) return Stream(Ops);
    Rebuild(std::move(Ops), Reusable ? Applied : 0, Reusable);
  }

  // The commit of writes that only set values: the file and the new text are streamed, and no
  // model of the file is made; the next read parses the file written.
  void Stream(TIniOpLog& Ops) {
    FText = TIniText();
    FApplied = 0;
    Guarded([&] {
      const std::string& P = Path();
      ZorOS::TReplacedFileLock Lock(P, LockTimeout);
      ZorOS::RemoveStaleTemporaries(P);
      TIniSetCommit Plan(Ops);
      {
        ZorOS::TStoreFileReader File(P);
        if (Plan.Match(File)) ZorOS::AtomicWriteFile(P, [&](const ZorOS::TWriteSink& Put) { Plan.Write(File, Put); });
      }
      // NOTE: a read block sees the version this store wrote, read here under the lock.
      if (FBlocks.Reads == 0) return;
      std::string Data;
      ZorOS::TFileStamp Stamp;
      try {
        ZorOS::ReadStoreFile(P, Data, Stamp);
      } catch (const EOSError&) {
        // NOTE: the write is done; what keeps the file from being read (a mode the umask
        // left open to others in a shared folder) is for the next read to report.
        return;
      }
      FText.Parse(std::move(Data));
      FStamp = Stamp;
      FLoaded = true;
    });
  }

  // The commit of any writes: the file read under the lock is parsed, or, when it holds what
  // the store last parsed (Reusable), that model is used again with the rest of Ops applied.
  // NOTE: equal text parses to the same model, so the result is the same either way, whatever
  // the stamps say.
  void Rebuild(TIniOpLog Ops, size_t Applied, bool Reusable) {
    Guarded([&] {
      const std::string& P = Path();
      ZorOS::TReplacedFileLock Lock(P, LockTimeout);
      ZorOS::RemoveStaleTemporaries(P);
      std::string Data;
      ZorOS::TFileStamp Stamp;
      ZorOS::ReadStoreFile(P, Data, Stamp);
      if (!(Reusable && Data == FText.Raw())) {
        FText.Parse(std::move(Data));
        Applied = 0;
      }
      Data = std::string();
      Ops.Replay(Applied, [&](const TIniOp& Op) { FText.Apply(Op); });
      Ops.Clear();
      if (FText.Changed()) {
        if (FText.Renders(FText.Raw())) {
          FText.Settle(std::string(FText.Raw()));
        } else {
          // NOTE: the new text goes to the file in pieces as it is made, and the model then
          // points into the file read back (still under the lock: no other writer of ours came
          // between): the old text, the written lines and the new text are never all in
          // memory at once.
          ZorOS::AtomicWriteFile(P, [&](const ZorOS::TWriteSink& Put) { WriteBuffered(Put); });
          FText.Release();
          try {
            ZorOS::ReadStoreFile(P, Data, Stamp);
          } catch (const EOSError&) {
            FText = TIniText();
            FApplied = 0;
            return;
          }
          FText.Settle(std::move(Data));
        }
      }
      FStamp = Stamp;
      FApplied = 0;
      FLoaded = true;
    });
  }

  // Hands FText's text to Put in pieces of a size a write takes well.
  void WriteBuffered(const ZorOS::TWriteSink& Put) const {
    constexpr size_t Size = 64 * 1024;
    std::string Buffer;
    Buffer.reserve(Size);
    FText.Render([&](std::string_view Piece) {
      if (Buffer.size() + Piece.size() > Size) {
        Put(Buffer);
        Buffer.clear();
      }
      if (Piece.size() > Size) Put(Piece);
      else Buffer.append(Piece);
    });
    if (!Buffer.empty()) Put(Buffer);
  }

  std::string FFileName, FPath;
  TIniText FText;
  ZorOS::TFileStamp FStamp;
  bool FLoaded = false;
  bool FFrozen = false;  // inside a block, FText is the version the block reads
  TIniBlocks FBlocks;
  TIniOpLog FHeld;                // the writes of the update block, in order
  size_t FApplied = 0;  // where FText's replay of them stands
};

}  // namespace

std::unique_ptr<TIniFileImpl> NewIniFileImpl(const std::string& FileName) {
  return std::make_unique<TPosixIniFile>(FileName);
}
