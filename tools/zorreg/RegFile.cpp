// RegFile: reading and writing .reg files.
#include "tools/zorreg/RegFile.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <windows.h>  // the conversions of the ANSI code page
#endif

#include "platform/vcl/SysUtils.h"

namespace RegFile {
namespace {

// Turns .reg text into keys with values, and back. Reading is a chain: Decode makes 8-bit text of
// the bytes, LogicalLines joins wrapped lines, and Parse sorts the lines into header, comments,
// keys and values, with a TParser reading each value. Writing goes the other way: FormatKey builds
// one key's block through FormatValue and HexList, and FileOf turns the finished text, Header
// first, into UTF-16LE. Both directions rest on TextToUtf16 and Utf16ToText, which have one
// implementation for Windows and another for other platforms. Malformed or unconvertible input
// ends in an Exception.
const char* const Version5 = "Windows Registry Editor Version 5.00";
const char* const Version4 = "REGEDIT4";

constexpr uint32_t TypeString = 1, TypeExpandString = 2, TypeBinary = 3, TypeInteger = 4;

// Counts NUL and the control characters as blank too. The unsigned cast keeps bytes from 0x80 up,
// which may be negative as char, from passing as blanks.
bool IsBlankChar(char C) { return static_cast<unsigned char>(C) <= ' '; }

bool IsHexDigit(char C) { return std::isxdigit(static_cast<unsigned char>(C)) != 0; }

// Expects a character that has passed a hex digit test; anything else gives a meaningless number.
// 'B' becomes 'b' - 'a' + 10 = 11.
uint32_t HexDigit(char C) {
  if (C >= '0' && C <= '9') return static_cast<uint32_t>(C - '0');
  return static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(C)) - 'a' + 10);
}

#ifdef _WIN32
constexpr bool AnsiText = true;
const char* const TextKind = "the ANSI code page";
const char* const NotText = "is not valid text of the ANSI code page";

// NOTE: the store's 8-bit text is the ANSI code page here, as the registry's 8-bit API has it.
bool TextToUtf16(std::string_view S, std::string& B) {
  B.clear();
  // The API treats a zero length as an error, so empty text has to succeed before the call.
  if (S.empty()) return true;
  // This first call only measures, in UTF-16 units. The length is passed explicitly, so embedded
  // NULs are converted and no terminator is added; MB_ERR_INVALID_CHARS makes bad bytes fail
  // instead of being replaced.
  const int N = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, S.data(), static_cast<int>(S.size()), nullptr, 0);
  if (N <= 0) return false;
  B.resize(static_cast<size_t>(N) * 2);
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, S.data(), static_cast<int>(S.size()),
                             reinterpret_cast<wchar_t*>(B.data()), N) == N;
}

bool Utf16ToText(std::string_view B, std::string& S) {
  S.clear();
  if (B.size() % 2) return false;
  if (B.empty()) return true;
  const auto* W = reinterpret_cast<const wchar_t*>(B.data());
  const int Units = static_cast<int>(B.size() / 2);
  BOOL Lost = FALSE;
  // WC_NO_BEST_FIT_CHARS stops Windows from substituting a similar-looking character. One with no
  // exact counterpart sets Lost, and the conversion is refused rather than silently changing the
  // text.
  const int N = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W, Units, nullptr, 0, nullptr, &Lost);
  if (N <= 0 || Lost) return false;
  S.resize(static_cast<size_t>(N));
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W, Units, S.data(), N, nullptr, &Lost) == N && !Lost;
}
#else
constexpr bool AnsiText = false;
const char* const TextKind = "UTF-8";
const char* const NotText = "is not valid UTF-8";

void AppendUtf8(std::string& S, uint32_t C) {
  if (C < 0x80) {
    S += static_cast<char>(C);
  } else if (C < 0x800) {
    S += static_cast<char>(0xC0 | (C >> 6));
    S += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    S += static_cast<char>(0xE0 | (C >> 12));
    S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    S += static_cast<char>(0xF0 | (C >> 18));
    S += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    S += static_cast<char>(0x80 | (C & 0x3F));
  }
}

// UTF-16LE bytes to UTF-8; false for an odd size or an unpaired surrogate.
bool Utf16ToText(std::string_view B, std::string& S) {
  S.clear();
  if (B.size() % 2) return false;
  S.reserve(B.size() / 2);
  // Assembles the unit from single bytes, low byte first, so the result depends neither on the
  // host's byte order nor on the alignment of B.
  const auto Unit = [&B](size_t I) {
    return static_cast<uint32_t>(static_cast<unsigned char>(B[I]) | (static_cast<unsigned char>(B[I + 1]) << 8));
  };
  for (size_t I = 0; I < B.size(); I += 2) {
    uint32_t C = Unit(I);
    if (C >= 0xD800 && C < 0xDC00 && I + 3 < B.size() && Unit(I + 2) >= 0xDC00 && Unit(I + 2) < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Unit(I + 2) - 0xDC00);
      I += 2;
    } else if (C >= 0xD800 && C < 0xE000) {
      return false;
    }
    AppendUtf8(S, C);
  }
  return true;
}

// UTF-8 to UTF-16LE bytes; false when S is not valid UTF-8.
bool TextToUtf16(std::string_view S, std::string& B) {
  B.clear();
  B.reserve(S.size() * 2);
  const auto Put = [&B](uint32_t U) {
    B += static_cast<char>(U & 0xFF);
    B += static_cast<char>(U >> 8);
  };
  for (size_t I = 0; I < S.size();) {
    const auto C0 = static_cast<unsigned char>(S[I]);
    // The lead byte decides the length. 0x80..0xC1 get 0: they are continuation bytes or could
    // only start an overlong two-byte form. 0xF5 and above would exceed U+10FFFF.
    const int Len = C0 < 0x80                 ? 1
                    : C0 >= 0xF0 && C0 < 0xF5 ? 4
                    : C0 >= 0xE0 && C0 < 0xF0 ? 3
                    : C0 >= 0xC2 && C0 < 0xE0 ? 2
                                              : 0;
    if (Len == 0 || I + static_cast<size_t>(Len) > S.size()) return false;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    uint32_t C = Len == 1 ? C0 : C0 & (0x7F >> Len);
    for (int K = 1; K < Len; ++K) {
      const auto Cont = static_cast<unsigned char>(S[I + static_cast<size_t>(K)]);
      if ((Cont & 0xC0) != 0x80) return false;
      C = (C << 6) | (Cont & 0x3F);
    }
    // Refuses overlong forms, encoded surrogates and values past U+10FFFF, which the lead byte
    // alone does not rule out. Two-byte forms need no test here because their lead starts at 0xC2.
    if ((Len == 3 && (C < 0x800 || (C >= 0xD800 && C < 0xE000))) || (Len == 4 && (C < 0x10000 || C > 0x10FFFF)))
      return false;
    if (C >= 0x10000) {
      // Above U+FFFF two units are needed: 0x1F600 less 0x10000 is 0xF600, whose top bits give
      // D83D and low ten bits DE00.
      Put(0xD800 + ((C - 0x10000) >> 10));
      Put(0xDC00 + ((C - 0x10000) & 0x3FF));
    } else {
      Put(C);
    }
    I += static_cast<size_t>(Len);
  }
  return true;
}
#endif

std::string NotConvertible() { return std::string("text that cannot be converted to ") + TextKind; }

// The file as 8-bit text of the store: UTF-16LE (with its mark) converted line by line, a
// UTF-8 mark dropped, any other file as it is.
std::string Decode(const std::string& Bytes, const std::string& FileName) {
  if (Bytes.rfind("\xEF\xBB\xBF", 0) == 0) return Bytes.substr(3);
  if (Bytes.size() < 2 || Bytes[0] != '\xFF' || Bytes[1] != '\xFE') return Bytes;
  // Converting line by line serves the error message: Number then names the line that holds the
  // bad text, counted as LogicalLines counts.
  std::string Text, Line;
  int Number = 1;
  for (size_t I = 2; I < Bytes.size(); ++Number) {
    size_t J = I;
    while (J + 1 < Bytes.size() && !(Bytes[J] == '\n' && Bytes[J + 1] == '\0')) J += 2;
    // At the end of the file J is clamped to the size, so a stray odd byte stays in the last piece
    // and makes Utf16ToText fail instead of being lost.
    J = J + 2 < Bytes.size() ? J + 2 : Bytes.size();  // with its line feed
    if (!Utf16ToText(std::string_view(Bytes).substr(I, J - I), Line))
      throw Exception(FileName + ", line " + std::to_string(Number) + ": " + NotConvertible());
    Text += Line;
    I = J;
  }
  return Text;
}

// A physical line joined with the lines a trailing backslash continues it with.
struct TLine {
  std::string Text;
  // The first physical line of a joined one, so an error in a wrapped value is reported where the
  // value starts.
  int Number = 0;
};

// NOTE: each physical line is looked at once and appended once, so a value wrapped over many
// lines costs time linear in its length.
std::vector<TLine> LogicalLines(const std::string& Text) {
  std::vector<TLine> Lines;
  bool Continues = false;
  int Number = 0;
  // With <= the text after the last line feed is taken as a line even when empty. An empty text
  // thus yields one empty line, which Parse skips.
  for (size_t I = 0; I <= Text.size();) {
    size_t J = Text.find('\n', I);
    if (J == std::string::npos) J = Text.size();
    ++Number;
    std::string_view L(Text.data() + I, J - I);
    if (!L.empty() && L.back() == '\r') L.remove_suffix(1);
    I = J + 1;
    if (Continues) {
      while (!L.empty() && IsBlankChar(L.front())) L.remove_prefix(1);
    } else {
      // The first pass always comes here, since Continues starts false; that is what makes
      // Lines.back() below valid.
      Lines.push_back({std::string(), Number});
    }
    // The backslash is looked for behind trailing blanks, so blanks after it do not stop a wrap. L
    // itself keeps them for a line that does not wrap.
    std::string_view Right = L;
    while (!Right.empty() && IsBlankChar(Right.back())) Right.remove_suffix(1);
    const bool Wraps = !Right.empty() && Right.back() == '\\';
    std::string& Cur = Lines.back().Text;
    // A comment, or a line that is no value (no '='), never wraps.
    if (!Continues) {
      std::string_view Lead = L;
      while (!Lead.empty() && IsBlankChar(Lead.front())) Lead.remove_prefix(1);
      Continues = Wraps && (Lead.empty() || Lead.front() != ';') && Right.find('=') != std::string_view::npos;
    } else {
      Continues = Wraps;
    }
    // Drops the backslash and whatever followed it. `"a"=hex:01,\` followed by `  02` becomes
    // `"a"=hex:01,02`.
    Cur.append(Continues ? Right.substr(0, Right.size() - 1) : L);
  }
  return Lines;
}

// Reads one value from one logical line, with FPos moving only forward. It keeps references to the
// file name and the line, so both must outlive it.
class TParser {
public:
  TParser(const std::string& AFileName, const TLine& ALine) : FFileName(AFileName), FLine(ALine), FText(ALine.Text) {}

  [[noreturn]] void Fail(const std::string& What) const {
    throw Exception(FFileName + ", line " + std::to_string(FLine.Number) + ": " + What);
  }

  TValue Value(bool Unicode) {
    TValue V;
    SkipBlanks();
    // @ leaves Name empty, which is how the default value is represented; a quoted empty name
    // gives the same result.
    if (Peek() == '@') ++FPos;
    else if (Peek() == '"') V.Name = Quoted();
    else Fail("a value name in quotes or @ expected");
    SkipBlanks();
    if (Peek() != '=') Fail("'=' expected after the value name");
    ++FPos;
    SkipBlanks();
    Data(V, Unicode);
    SkipBlanks();
    // Nothing but blanks may follow the data, so a comment behind a value on the same line is an
    // error.
    if (FPos < FText.size()) Fail("unexpected text after the value: " + FText.substr(FPos));
    return V;
  }

private:
  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }
  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
  }
  // Moves FPos only on a match, which lets Data try one prefix after another from the same place.
  bool Take(const char* Word) {
    const std::string W(Word);
    if (CompareText(std::string_view(FText).substr(FPos, W.size()), W) != 0) return false;
    FPos += W.size();
    return true;
  }

  // A quoted text with \\ and \" escapes.
  std::string Quoted() {
    std::string S;
    // Starts on the opening quote and ends just past the closing one. A backslash before any
    // character other than a backslash or quote is kept as text, so \n stays two characters.
    for (++FPos; FPos < FText.size(); ++FPos) {
      const char C = FText[FPos];
      if (C == '"') {
        ++FPos;
        return S;
      }
      if (C == '\\' && FPos + 1 < FText.size() && (FText[FPos + 1] == '\\' || FText[FPos + 1] == '"')) ++FPos;
      S += FText[FPos];
    }
    Fail("missing closing quote");
  }

  void Data(TValue& V, bool Unicode) {
    // A deletion leaves Type at 0 and Data empty; Delete alone tells it apart.
    if (Peek() == '-') {
      ++FPos;
      V.Delete = true;
    } else if (Peek() == '"') {
      V.Type = TypeString;
      V.Data = Quoted();
    } else if (Take("dword:")) {
      V.Type = TypeInteger;
      V.Data = Dword();
    } else if (Take("hex:")) {
      V.Type = TypeBinary;
      V.Data = Bytes();
    } else if (Take("hex(")) {
      V.Type = HexType();
      V.Data = Bytes();
      // Only the two string types are turned into text. Other numbered types keep their bytes
      // exactly as listed.
      if (V.Type == TypeString || V.Type == TypeExpandString) V.Data = StringOf(V.Data, Unicode);
    } else {
      Fail("unknown value data: " + FText.substr(FPos));
    }
  }

  std::string Dword() {
    const size_t Start = FPos;
    uint32_t U = 0;
    // Accepts up to nine digits so that a ninth is noticed and refused, rather than left behind as
    // unexplained text.
    while (FPos < FText.size() && FPos - Start < 9 && std::isxdigit(static_cast<unsigned char>(FText[FPos])))
      U = (U << 4) | HexDigit(FText[FPos++]);
    if (FPos == Start || FPos - Start > 8) Fail("dword: needs one to eight hex digits");
    std::string D(4, '\0');
    // Stores the low byte first, whatever the host's order: dword:1 gives 01 00 00 00.
    for (int I = 0; I < 4; ++I) D[static_cast<size_t>(I)] = static_cast<char>((U >> (8 * I)) & 0xFF);
    return D;
  }

  uint32_t HexType() {
    const size_t Close = FText.find("):", FPos);
    const std::string Digits = Close == std::string::npos ? "" : FText.substr(FPos, Close - FPos);
    // These checks come before stoul, which would throw its own exception for no digits and would
    // accept a sign or 0x. Eight digits are the most that fit in 32 bits.
    if (Digits.empty() || Digits.size() > 8 || Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail("hex(N): needs a hex type number");
    FPos = Close + 2;
    return static_cast<uint32_t>(std::stoul(Digits, nullptr, 16));
  }

  // Comma-separated hex pairs, blanks allowed around them, a trailing comma tolerated.
  std::string Bytes() {
    std::string D;
    D.reserve((FText.size() - FPos) / 3 + 1);
    while (FPos < FText.size()) {
      size_t J = FText.find(',', FPos);
      if (J == std::string::npos) J = FText.size();
      std::string_view Item(FText.data() + FPos, J - FPos);
      while (!Item.empty() && IsBlankChar(Item.front())) Item.remove_prefix(1);
      while (!Item.empty() && IsBlankChar(Item.back())) Item.remove_suffix(1);
      FPos = J + 1;
      // An empty item is allowed only at the end, as in `01, ` or a bare `hex:`. An empty one
      // between two commas fails in the next test.
      if (Item.empty() && J >= FText.size()) break;
      if (Item.empty() || Item.size() > 2 || !IsHexDigit(Item[0]) || !IsHexDigit(Item.back()))
        Fail("'" + std::string(Item) + "' is not a hex byte");
      D += static_cast<char>(Item.size() == 1 ? HexDigit(Item[0]) : (HexDigit(Item[0]) << 4) | HexDigit(Item[1]));
    }
    FPos = FText.size();
    return D;
  }

  // The text of a string value given as hex bytes: UTF-16LE in version 5 files, 8-bit in
  // REGEDIT4 ones; the terminating NUL dropped.
  std::string StringOf(const std::string& D, bool Unicode) const {
    std::string S;
    if (!Unicode) S = D;
    else if (!Utf16ToText(D, S)) Fail(NotConvertible());
    // Removes one NUL at most; further ones belong to the data and stay.
    if (!S.empty() && S.back() == '\0') S.pop_back();
    return S;
  }

  const std::string& FFileName;
  const TLine& FLine;
  const std::string& FText;
  size_t FPos = 0;
};

// The inverse of Quoted: precisely the two characters it unescapes get a backslash.
std::string Escape(const std::string& S) {
  std::string R;
  for (const char C : S) {
    if (C == '\\' || C == '"') R += '\\';
    R += C;
  }
  return R;
}

std::string HexList(const std::string& Prefix, const std::string& D) {
  std::string Out = Prefix;
  size_t LineLen = Out.size();
  char Buf[4];
  for (size_t I = 0; I < D.size(); ++I) {
    std::snprintf(Buf, sizeof Buf, "%02x", static_cast<unsigned char>(D[I]));
    Out += Buf;
    LineLen += 2;
    // Leaving before the comma keeps the list from ending in one, or in a wrap with nothing after
    // it.
    if (I + 1 == D.size()) break;
    Out += ',';
    ++LineLen;
    // Breaks after a comma, so no byte is split. A continuation line starts at 2 and grows by 3
    // per byte, reaching 77 after 25 bytes. LogicalLines removes the backslash and the indent on
    // reading.
    if (LineLen > 76) {  // wrapped as the registry editor wraps
      Out += "\\\r\n  ";
      LineLen = 2;
    }
  }
  return Out;
}

// A key's or value's name that a .reg file can hold: no line break (it would end the line,
// and what follows would be read as other keys and values) and convertible text.
void CheckName(const char* What, const std::string& Name) {
  std::string Utf16;
  // The converted text is thrown away; only its validity matters. Testing here lets the error name
  // the key or value, which FileOf could not do.
  const char* Fault = Name.find_first_of("\r\n") != std::string::npos ? "holds a line break"
                      : !TextToUtf16(Name, Utf16)                     ? NotText
                                                                      : nullptr;
  if (Fault)
    throw Exception(std::string("The ") + What + " name '" + Printable(Name) + "' " + Fault +
                    " and cannot be written to a .reg file");
}

std::string FormatValue(const std::string& Path, const TValue& V) {
  CheckName("value", V.Name);
  const std::string Name = V.Name.empty() ? "@=" : "\"" + Escape(V.Name) + "\"=";
  // An integer whose data is not four bytes long does not fit dword: and falls through to the
  // hex(4): form, which keeps its bytes as they are.
  if (V.Type == TypeInteger && V.Data.size() == 4) {
    uint32_t U = 0;
    for (int I = 3; I >= 0; --I) U = (U << 8) | static_cast<unsigned char>(V.Data[static_cast<size_t>(I)]);
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "dword:%08x", U);
    return Name + Buf;
  }
  if (V.Type == TypeBinary) return HexList(Name + "hex:", V.Data);
  char Prefix[24];
  std::snprintf(Prefix, sizeof Prefix, "hex(%x):", V.Type);
  if (V.Type != TypeString && V.Type != TypeExpandString) return HexList(Name + Prefix, V.Data);
  std::string Utf16;
  if (!TextToUtf16(V.Data, Utf16))
    throw Exception("The value " + (V.Name.empty() ? std::string("(Default)") : "'" + Printable(V.Name) + "'") +
                    " of " + Printable(Path) + " " + NotText + " and cannot be written to a .reg file");
  // Quotes are read back as TypeString, so an expandable string always goes out as hex. So does a
  // string with a line break, which would end the line, or a NUL. The explicit length 3 is needed
  // to get the NUL into the search set.
  if (V.Type == TypeString && V.Data.find_first_of(std::string("\r\n\0", 3)) == std::string::npos)
    return Name + "\"" + Escape(V.Data) + "\"";
  // The two zero bytes are the UTF-16 terminator that StringOf takes off again: an expandable "A"
  // is written as hex(2):41,00,00,00.
  return HexList(Name + Prefix, Utf16 + std::string(2, '\0'));
}

}  // namespace

std::vector<TKey> Parse(const std::string& Bytes, const std::string& FileName) {
  const std::vector<TLine> Lines = LogicalLines(Decode(Bytes, FileName));
  std::vector<TKey> Keys;
  bool Unicode = true;
  bool HeaderSeen = false;
  for (const TLine& L : Lines) {
    const std::string T = Trim(L.Text);
    if (T.empty()) continue;
    const TParser P(FileName, L);
    if (!HeaderSeen) {
      // The header must be the first line that is not blank, matched exactly; even a comment
      // before it is refused.
      if (T != Version5 && T != Version4)
        P.Fail("not a registry file: the first line must be \"" + std::string(Version5) + "\"");
      // The header, not the encoding of the file, decides how hex strings are read: a version 5
      // file saved as 8-bit text still holds UTF-16LE in them.
      Unicode = T == Version5;
      HeaderSeen = true;
      continue;
    }
    if (T[0] == ';') continue;
    if (T[0] == '[') {
      if (T.back() != ']') P.Fail("missing ']' after the key");
      TKey K;
      K.Line = L.Number;
      // Only the outer brackets go, so a ']' within the path survives. The path has no escapes,
      // and its backslashes stand as written.
      K.Path = T.substr(1, T.size() - 2);
      K.Delete = !K.Path.empty() && K.Path[0] == '-';
      if (K.Delete) K.Path.erase(0, 1);
      if (K.Path.empty()) P.Fail("empty key name");
      // Blocks stay in file order, and a key that appears twice gives two entries; nothing is
      // merged.
      Keys.push_back(std::move(K));
      continue;
    }
    if (Keys.empty()) P.Fail("a value before the first [key]");
    TParser VP(FileName, L);
    Keys.back().Values.push_back(VP.Value(Unicode));
  }
  if (!HeaderSeen) throw Exception(FileName + ": not a registry file (it is empty)");
  return Keys;
}

std::string Printable(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  char Buf[8];
  for (size_t I = 0; I < S.size(); ++I) {
    const auto C = static_cast<unsigned char>(S[I]);
    if (C == '\t' || C == '\n' || C == '\r') {
      R += '\\';
      R += C == '\t' ? 't' : C == '\n' ? 'n' : 'r';
    } else if (C < 0x20 || C == 0x7F) {
      std::snprintf(Buf, sizeof Buf, "\\x%02x", C);
      R += Buf;
    } else if (!AnsiText && C == 0xC2 && I + 1 < S.size() && static_cast<unsigned char>(S[I + 1]) >= 0x80 &&
               static_cast<unsigned char>(S[I + 1]) < 0xA0) {  // U+0080..U+009F in UTF-8
      std::snprintf(Buf, sizeof Buf, "\\u%04x", static_cast<unsigned char>(S[++I]));
      R += Buf;
    } else {
      R += static_cast<char>(C);
    }
  }
  return R;
}

std::string Header() { return std::string(Version5) + "\r\n\r\n"; }

std::string FileOf(const std::string& Text) {
  std::string Utf16;
  // Converts the whole text at once and adds no line number or key to its error.
  if (!TextToUtf16(Text, Utf16)) throw Exception(std::string("The text of the .reg file ") + NotText);
  return "\xFF\xFE" + Utf16;
}

std::string FormatKey(const std::string& Path, const std::vector<TValue>& Values) {
  CheckName("key", Path);
  // The path goes out unescaped because Parse takes it literally. A key without values still gets
  // its block, so it is not lost.
  std::string Out = "[" + Path + "]\r\n";
  for (const TValue& V : Values) Out += FormatValue(Path, V) + "\r\n";
  return Out + "\r\n";
}

}  // namespace RegFile
