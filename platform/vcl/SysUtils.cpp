// SysUtils: string and number conversions and file names (dates are in SysUtilsDates.cpp).
#include "platform/vcl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// Converts numbers to and from text, compares, trims and quotes strings, and splits file names,
// working byte by byte. Integer text is read in two steps: ScanInt splits it into sign, base and
// magnitude, then ToSigned checks the range; the raising and defaulting functions are built on the
// Try ones. The float conversions look up DecimalSeparator in the shared FormatSettings at each
// call, so text written under one separator may not read back under another. Case folding changes
// ASCII letters only, so the bytes of UTF-8 characters pass through unchanged.
char ToUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
char ToLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
// Control characters such as tab and line feed count as blanks too. Without the unsigned cast,
// bytes from 0x80 up would be negative where char is signed, and trimming would eat UTF-8 text.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

[[noreturn]] void NotAnInteger(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}
}  // namespace

std::string IntToStr(int64_t AValue) { return std::to_string(AValue); }

namespace {
// An integer text taken apart: leading blanks, an optional sign, then decimal digits or
// $hex / 0x hex digits, and nothing after them.
struct TIntText {
  bool Negative = false;
  bool Hex = false;
  uint64_t Magnitude = 0;
};

// R must come in fresh, since Hex is only ever set, not cleared; after a failure it may be half
// filled. Trailing blanks are not skipped, so " 12" passes and "12 " does not.
bool ScanInt(std::string_view T, TIntText& R) {
  while (!T.empty() && IsBlank(T.front())) T.remove_prefix(1);
  if (!T.empty() && (T.front() == '-' || T.front() == '+')) {
    R.Negative = T.front() == '-';
    T.remove_prefix(1);
  }
  if (!T.empty() && T.front() == '$') {
    R.Hex = true;
    T.remove_prefix(1);
  } else if (T.size() > 1 && T[0] == '0' && (T[1] == 'x' || T[1] == 'X')) {
    R.Hex = true;
    T.remove_prefix(2);
  }
  if (T.empty()) return false;
  // Parsing into an unsigned type accepts no second sign, so "--5" and "$-5" fail, as does a
  // magnitude beyond 64 bits. The pointer check below refuses leftovers such as the "x" in "12x".
  auto [Ptr, Ec] = std::from_chars(T.data(), T.data() + T.size(), R.Magnitude, R.Hex ? 16 : 10);
  return Ec == std::errc() && Ptr == T.data() + T.size();
}

// NOTE: unsigned hex of the full width spells a negative number ($FFFFFFFF is -1 as an
// Integer), as the platform reads it; decimal text must fit the signed range.
bool ToSigned(const TIntText& R, bool Wide, int64_t& AValue) {
  // Hex with a minus sign skips this branch and must fit the signed range: as 32 bits "-$80000000"
  // passes, "-$FFFFFFFF" does not.
  if (R.Hex && !R.Negative) {
    if (Wide) {
      AValue = static_cast<int64_t>(R.Magnitude);
      return true;
    }
    if (R.Magnitude > 0xFFFFFFFFu) return false;
    AValue = static_cast<int32_t>(static_cast<uint32_t>(R.Magnitude));
    return true;
  }
  // The negative side reaches one further than the positive: for 32 bits Top is 2147483648, so
  // "-2147483648" passes and "2147483648" fails.
  const uint64_t Top = uint64_t{1} << (Wide ? 63 : 31);
  if (R.Magnitude > (R.Negative ? Top : Top - 1)) return false;
  // Subtracting 1 before the cast keeps the lowest value from overflowing, as 2^63 has no positive
  // int64_t. For "-0" the magnitude wraps to all ones, casts to -1, and 1 - 1 gives 0.
  AValue = R.Negative ? -static_cast<int64_t>(R.Magnitude - 1) - 1 : static_cast<int64_t>(R.Magnitude);
  return true;
}
}  // namespace

bool TryStrToInt64(std::string_view S, int64_t& AValue) {
  TIntText R;
  return ScanInt(S, R) && ToSigned(R, true, AValue);
}

bool TryStrToInt(std::string_view S, int32_t& AValue) {
  TIntText R;
  int64_t V = 0;
  // AValue is written only on success, so a caller's earlier value survives a failed conversion.
  if (!ScanInt(S, R) || !ToSigned(R, false, V)) return false;
  AValue = static_cast<int32_t>(V);
  return true;
}

int32_t StrToInt(std::string_view S) {
  int32_t V = 0;
  if (!TryStrToInt(S, V)) NotAnInteger(S);
  return V;
}

int64_t StrToInt64(std::string_view S) {
  int64_t V = 0;
  if (!TryStrToInt64(S, V)) NotAnInteger(S);
  return V;
}

// Text that is a number but out of range gives ADefault too, just like text that is no number.
int32_t StrToIntDef(std::string_view S, int32_t ADefault) {
  int32_t V = 0;
  return TryStrToInt(S, V) ? V : ADefault;
}

// NOTE: the shortest digits that read back as the same value, laid out as the platform
// does: plain notation from 0.0001 up to fifteen integer digits, else d.dddE[-]x; with the
// current DecimalSeparator.
std::string FloatToStr(double AValue) {
  if (std::isnan(AValue)) return "NAN";
  if (std::isinf(AValue)) return AValue < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0, so it loses its sign here.
  if (AValue == 0) return "0";
  char Buf[64];
  const auto Res = std::to_chars(Buf, Buf + sizeof Buf, AValue, std::chars_format::scientific);
  const std::string_view Sci(Buf, static_cast<size_t>(Res.ptr - Buf));  // -d.ddde+xx
  const size_t E = Sci.find('e');
  std::string Digits;
  for (char C : Sci.substr(0, E))
    if (C >= '0' && C <= '9') Digits += C;
  std::string_view ExpText = Sci.substr(E + 1);
  // std::from_chars takes no leading '+', so the exponent of "1.5e+02" would otherwise be left at
  // 0.
  if (ExpText.front() == '+') ExpText.remove_prefix(1);
  int Exp = 0;
  std::from_chars(ExpText.data(), ExpText.data() + ExpText.size(), Exp);
  const char Dec = FormatSettings().DecimalSeparator;
  std::string R = AValue < 0 ? "-" : "";
  // Exp is the power of ten of the first digit: 0.0001 has -4 and stays plain, 0.00001 gives
  // "1E-5" and 1e15 gives "1E15".
  if (Exp < -4 || Exp >= 15) {
    R += Digits[0];
    if (Digits.size() > 1) R += Dec + Digits.substr(1);
    return R + 'E' + std::to_string(Exp);
  }
  // 0.00123 has Exp -3 and digits "123", so two zeros follow the separator.
  if (Exp < 0) return R + '0' + Dec + std::string(static_cast<size_t>(-Exp - 1), '0') + Digits;
  const size_t Whole = static_cast<size_t>(Exp) + 1;
  // 1500 has digits "15" and Whole 4, so two zeros are appended; 12.5 has "125" and Whole 2, and
  // is split below.
  if (Digits.size() <= Whole) return R + Digits + std::string(Whole - Digits.size(), '0');
  return R + Digits.substr(0, Whole) + Dec + Digits.substr(Whole);
}

// Blanks around, an optional sign, digits with at most one DecimalSeparator, an optional
// exponent; no hex, INF or NAN.
bool TryStrToFloat(std::string_view S, double& AValue) {
  const std::string T = Trim(S);
  const char Dec = FormatSettings().DecimalSeparator;
  std::string Plain;  // the same number with '.' and without a '+'
  size_t I = 0;
  auto TakeDigits = [&] {
    const size_t B = I;
    for (; I < T.size() && T[I] >= '0' && T[I] <= '9'; ++I) Plain += T[I];
    return I - B;
  };
  if (I < T.size() && (T[I] == '+' || T[I] == '-')) {
    if (T[I] == '-') Plain += '-';
    ++I;
  }
  size_t Digits = TakeDigits();
  if (I < T.size() && T[I] == Dec) {
    Plain += '.';
    ++I;
    Digits += TakeDigits();
  }
  // Digits on one side of the separator are enough: ".5" and "5." pass, a lone "." does not.
  if (Digits == 0) return false;
  if (I < T.size() && (T[I] == 'e' || T[I] == 'E')) {
    Plain += 'e';
    ++I;
    if (I < T.size() && (T[I] == '+' || T[I] == '-')) {
      if (T[I] == '-') Plain += '-';
      ++I;
    }
    if (TakeDigits() == 0) return false;
  }
  if (I != T.size()) return false;
  double V = 0;
  const auto [Ptr, Ec] = std::from_chars(Plain.data(), Plain.data() + Plain.size(), V);
  // A well-formed number too large for a double, such as 1e400, is refused here.
  if (Ec != std::errc() || Ptr != Plain.data() + Plain.size() || !std::isfinite(V)) return false;
  AValue = V;
  return true;
}

double StrToFloat(std::string_view S) {
  double V = 0;
  if (!TryStrToFloat(S, V)) throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  return V;
}

// ADigits is a minimum width: 255 with 4 gives "00FF", and longer values are not cut. A negative
// argument converts to 64 bits, so -1 gives sixteen F's.
std::string IntToHex(uint64_t AValue, int ADigits) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  // The body runs once even for 0, which gives "0".
  do {
    R.insert(R.begin(), Hex[AValue & 15]);
    AValue >>= 4;
  } while (AValue);
  while (static_cast<int>(R.size()) < ADigits) R.insert(R.begin(), '0');
  return R;
}

// Folding to upper case decides the order of the characters between 'Z' and 'a': '_' sorts after
// every letter. When one text begins the other, the shorter comes first.
int CompareText(std::string_view S1, std::string_view S2) {
  const size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    const auto A = static_cast<unsigned char>(ToUpper(S1[I]));
    const auto B = static_cast<unsigned char>(ToUpper(S2[I]));
    if (A != B) return A < B ? -1 : 1;
  }
  if (S1.size() == S2.size()) return 0;
  return S1.size() < S2.size() ? -1 : 1;
}

int CompareStr(std::string_view S1, std::string_view S2) {
  const int C = S1.compare(S2);
  return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

bool SameText(std::string_view S1, std::string_view S2) {
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = ToUpper(C);
  return R;
}

std::string LowerCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = ToLower(C);
  return R;
}

std::string TrimLeft(std::string_view S) {
  size_t B = 0;
  while (B < S.size() && IsBlank(S[B])) ++B;
  return std::string(S.substr(B));
}

std::string TrimRight(std::string_view S) {
  size_t E = S.size();
  while (E > 0 && IsBlank(S[E - 1])) --E;
  return std::string(S.substr(0, E));
}

std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

std::string QuotedStr(std::string_view S, char Quote) {
  std::string R(1, Quote);
  for (char C : S) {
    R += C;
    if (C == Quote) R += Quote;
  }
  R += Quote;
  return R;
}

bool IsValidIdent(std::string_view S) {
  if (S.empty()) return false;
  auto Alpha = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; };
  if (!Alpha(S[0])) return false;
  for (char C : S.substr(1))
    if (!Alpha(C) && !(C >= '0' && C <= '9')) return false;
  return true;
}

// ---------------------------------------------------------------- files

namespace {
bool IsDelim(char C) {
#ifdef _WIN32
  return C == '\\' || C == '/' || C == ':';
#else
  return C == '/';
#endif
}
size_t LastDelim(std::string_view FileName) {
  for (size_t I = FileName.size(); I > 0; --I)
    if (IsDelim(FileName[I - 1])) return I - 1;
  return std::string_view::npos;
}
}  // namespace

std::string ExtractFilePath(std::string_view FileName) {
  const size_t P = LastDelim(FileName);
  return P == std::string_view::npos ? std::string() : std::string(FileName.substr(0, P + 1));
}

std::string ExtractFileName(std::string_view FileName) {
  const size_t P = LastDelim(FileName);
  return std::string(P == std::string_view::npos ? FileName : FileName.substr(P + 1));
}

std::string ExtractFileExt(std::string_view FileName) {
  // Searching the name alone keeps a dot in a folder from counting: "dir.d/file" has no extension.
  // The result includes its dot.
  const std::string Name = ExtractFileName(FileName);
  const size_t P = Name.rfind('.');
  return P == std::string::npos ? std::string() : Name.substr(P);
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const std::string Ext = ExtractFileExt(FileName);
  // Ext is the tail of FileName, so cutting its length removes it. Extension is appended as given
  // and must bring its own dot.
  return std::string(FileName.substr(0, FileName.size() - Ext.size())) + std::string(Extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string R(S);
  if (R.empty() || !IsDelim(R.back())) R += PathDelim;
  return R;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  std::string R(S);
  // A lone separator is kept, so the root folder does not become an empty name. Only one is
  // removed: "a//" gives "a/".
  if (R.size() > 1 && IsDelim(R.back())) R.pop_back();
  return R;
}

bool FileExists(const std::string& FileName) {
  struct stat St {};
  // Any failure of stat gives false, so false can also mean that the path could not be examined.
  return ::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat St {};
  return ::stat(Name.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool DeleteFile(const std::string& FileName) { return std::remove(FileName.c_str()) == 0; }
