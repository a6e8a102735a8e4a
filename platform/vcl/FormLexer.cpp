// FormLexer: the tokens of form file text, each with its line and column.
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/vcl/FormFilesPrivate.h"

namespace ZorForms {

namespace {
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
bool IsIdentStart(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
// Expects a byte that IsHexDigit has already accepted. Setting bit 0x20 folds upper case into
// lower, so 'F' (0x46) becomes 'f' (0x66) and gives 15.
int HexValue(char C) {
  if (IsDigit(C)) return C - '0';
  return (C | 0x20) - 'a' + 10;
}

// How an unexpected byte is named: printable ones as themselves, others by their code.
std::string CharText(char C) {
  if (IsPlainChar(C)) return std::string("'") + C + "'";
  return "#" + IntToStr(static_cast<unsigned char>(C));
}
}  // namespace

std::string PlacePrefix(const std::string& AFileName, int ALine, int ACol) {
  if (AFileName.empty()) return {};
  return AFileName + "(" + IntToStr(ALine) + "," + IntToStr(ACol) + "): ";
}

// The text is held as a view and the file name as a reference, so both must outlive the lexer. The
// first token is read here, which means that construction itself can raise EParserError.
TFormLexer::TFormLexer(std::string_view AText, const std::string& AFileName) : FText(AText), FFileName(AFileName) {
  Next();
}

void TFormLexer::Error(const std::string& AMessage, int ALine, int ACol) const {
  throw EParserError(PlacePrefix(FFileName, ALine, ACol) + AMessage);
}

// Gives '\0' past the end, so look-ahead needs no bounds check of its own. A zero byte in the text
// looks the same; code that must tell the two apart asks AtEnd.
char TFormLexer::Peek(size_t AOffset) const {
  return FPos + AOffset < FText.size() ? FText[FPos + AOffset] : '\0';
}

// FPos moves nowhere else, which keeps FLine and FCol in step with it. Only '\n' starts a new
// line; a tab or '\r' counts as one column.
void TFormLexer::Advance() {
  if (AtEnd()) return;
  if (FText[FPos] == '\n') {
    ++FLine;
    FCol = 1;
  } else {
    ++FCol;
  }
  ++FPos;
}

void TFormLexer::SkipBlanks() {
  while (IsBlank(Peek())) Advance();
}

void TFormLexer::Next() {
  SkipBlanks();
  // The fresh token has Kind ttEof, so the early return below delivers the end token, and does so
  // again on every further call.
  FToken = TToken{};
  FToken.Line = FLine;
  FToken.Col = FCol;
  if (AtEnd()) return;
  const char C = Peek();
  if (IsIdentStart(C)) return ReadIdent();
  // A minus sign starts a number only directly before a digit or '$': "-5" is one token, while "-
  // 5" is refused as a stray character.
  if (IsDigit(C) || C == '$' || (C == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) return ReadNumber();
  if (C == '\'' || C == '#') return ReadString();
  if (C == '{') return ReadBinary();
  // strchr also matches the terminating zero of its list, so a zero byte has to be excluded first
  // or it would pass as a symbol.
  if (C != '\0' && std::strchr("=:()[]<>,+", C)) {
    FToken.Kind = ttSymbol;
    FToken.Text = std::string(1, C);
    Advance();
    return;
  }
  // NOTE: form files have no comments; "//" is refused like any other stray character.
  Error("Invalid character " + CharText(C), FLine, FCol);
}

void TFormLexer::ReadIdent() {
  FToken.Kind = ttIdent;
  for (;;) {
    while (IsIdentChar(Peek())) {
      FToken.Text += Peek();
      Advance();
    }
    if (Peek() != '.') return;
    // A dot must lead into another name part: "Font.Size" is one token, while "Font." and "Font.1"
    // raise at the start of the identifier.
    if (!IsIdentStart(Peek(1))) Error("Invalid identifier '" + FToken.Text + ".'", FToken.Line, FToken.Col);
    FToken.Text += '.';
    Advance();
  }
}

void TFormLexer::ReadNumber() {
  const size_t Start = FPos;
  const bool Negative = Peek() == '-';
  if (Negative) Advance();
  const bool Hex = Peek() == '$';
  if (Hex) Advance();
  bool Float = false;
  auto Digits = [&](bool AHex) {
    size_t N = 0;
    while (AHex ? IsHexDigit(Peek()) : IsDigit(Peek())) {
      Advance();
      ++N;
    }
    return N;
  };
  size_t N = Digits(Hex);
  // The dot is taken only when a digit follows. In "1." it stays unread, and the Glued test below
  // then refuses the number.
  if (!Hex && Peek() == '.' && IsDigit(Peek(1))) {
    Advance();
    Digits(false);
    Float = true;
  }
  if (!Hex && N && (Peek() == 'e' || Peek() == 'E') &&
      (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    Digits(false);
    Float = true;
  }
  FToken.Text = std::string(FText.substr(Start, FPos - Start));
  // Without this test "12abc" would fall apart into a number and an identifier, and the error
  // would surface later at a less useful place.
  const bool Glued = IsIdentChar(Peek()) || Peek() == '.' || Peek() == '$';
  if (N == 0 || Glued)
    Error("Invalid number '" + FToken.Text + (Glued ? std::string(1, Peek()) : "") + "'", FToken.Line, FToken.Col);
  if (Float) {
    FToken.Kind = ttFloat;
    const char* B = FToken.Text.data();
    const char* E = B + FToken.Text.size();
    auto R = std::from_chars(B, E, FToken.Float);
    if (R.ec != std::errc() || R.ptr != E || !std::isfinite(FToken.Float))
      Error("Number out of range: " + FToken.Text, FToken.Line, FToken.Col);
    return;
  }
  FToken.Kind = ttInt;
  uint64_t Magnitude = 0;
  // A negative number may reach 2^63, a positive one 2^63 - 1. The loop checks before it
  // multiplies: with 922337203685477580 gathered, a further decimal digit 7 still fits a positive
  // number and 8 raises.
  const uint64_t Limit = Negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  const unsigned Base = Hex ? 16 : 10;
  for (size_t I = Start + (Negative ? 1 : 0) + (Hex ? 1 : 0); I < FPos; ++I) {
    const unsigned D = static_cast<unsigned>(HexValue(FText[I]));
    if (Magnitude > (Limit - D) / Base) Error("Number out of range: " + FToken.Text, FToken.Line, FToken.Col);
    Magnitude = Magnitude * Base + D;
  }
  // The negation is done unsigned, so a magnitude of 2^63 becomes the lowest int64_t without
  // signed overflow.
  FToken.Int = Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude);
}

void TFormLexer::ReadString() {
  FToken.Kind = ttString;
  for (;;) {
    if (Peek() == '\'') ReadQuoted(FLine, FCol);
    else if (Peek() == '#') ReadCharCode();
    else return;
  }
}

// ALine and ACol are the opening quote, where a missing end is reported. A quote followed by
// another stands for one quote character, so 'it''s' yields it's; a quote followed by anything
// else closes the piece.
void TFormLexer::ReadQuoted(int ALine, int ACol) {
  Advance();
  for (;;) {
    if (AtEnd() || Peek() == '\n' || Peek() == '\r') Error("Unterminated string", ALine, ACol);
    const char C = Peek();
    if (C == '\0') Error("Invalid character #0 in string", FLine, FCol);
    Advance();
    if (C != '\'') {
      FToken.Text += C;
      continue;
    }
    if (Peek() != '\'') return;
    FToken.Text += '\'';
    Advance();
  }
}

void TFormLexer::ReadCharCode() {
  const int Line = FLine, Col = FCol;
  Advance();
  const bool Hex = Peek() == '$';
  if (Hex) Advance();
  unsigned V = 0;
  size_t N = 0;
  while (Hex ? IsHexDigit(Peek()) : IsDigit(Peek())) {
    V = V * (Hex ? 16 : 10) + static_cast<unsigned>(HexValue(Peek()));
    // Testing after each digit keeps V from overflowing on a long run of digits. #255 and #$FF
    // pass, #256 raises.
    if (V > 255) Error("Invalid character code", Line, Col);
    Advance();
    ++N;
  }
  if (N == 0) Error("Invalid character code", Line, Col);
  FToken.Text += static_cast<char>(V);
}

void TFormLexer::ReadBinary() {
  FToken.Kind = ttBinary;
  const int Line = FLine, Col = FCol;
  Advance();
  // High holds the first digit of a pair, or -1 between pairs. Blanks are skipped before each
  // digit, even inside a pair, so "{4 1}" is the single byte 0x41.
  int High = -1;
  for (;;) {
    SkipBlanks();
    if (AtEnd()) Error("Unterminated binary value", Line, Col);
    const char C = Peek();
    if (C == '}') break;
    if (!IsHexDigit(C)) Error("Invalid binary value: " + CharText(C), FLine, FCol);
    Advance();
    if (High < 0) {
      High = HexValue(C);
      continue;
    }
    FToken.Text += static_cast<char>(High * 16 + HexValue(C));
    High = -1;
  }
  if (High >= 0) Error("Invalid binary value: odd number of hex digits", Line, Col);
  Advance();
}

}  // namespace ZorForms
