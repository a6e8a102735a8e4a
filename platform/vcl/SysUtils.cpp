// SysUtils: string and number conversions and file names (dates are in SysUtilsDates.cpp).
#include "platform/vcl/SysUtils.h"

#include <cerrno>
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
char ToUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
char ToLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

[[noreturn]] void NotAnInteger(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}
}  // namespace

std::string IntToStr(int64_t AValue) { return std::to_string(AValue); }

bool TryStrToInt64(std::string_view S, int64_t& AValue) {
  std::string_view T = S;
  while (!T.empty() && IsBlank(T.front())) T.remove_prefix(1);
  if (T.empty()) return false;
  bool Negative = false;
  if (T.front() == '-' || T.front() == '+') {
    Negative = T.front() == '-';
    T.remove_prefix(1);
  }
  int Base = 10;
  if (!T.empty() && T.front() == '$') {
    Base = 16;
    T.remove_prefix(1);
  } else if (T.size() > 1 && T[0] == '0' && (T[1] == 'x' || T[1] == 'X')) {
    Base = 16;
    T.remove_prefix(2);
  }
  if (T.empty()) return false;
  uint64_t Magnitude = 0;
  auto [Ptr, Ec] = std::from_chars(T.data(), T.data() + T.size(), Magnitude, Base);
  if (Ec != std::errc() || Ptr != T.data() + T.size()) return false;
  if (Base == 16 && !Negative) {
    AValue = static_cast<int64_t>(Magnitude);
    return true;
  }
  const uint64_t Limit = Negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (Magnitude > Limit) return false;
  AValue = Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude);
  return true;
}

bool TryStrToInt(std::string_view S, int32_t& AValue) {
  int64_t V = 0;
  if (!TryStrToInt64(S, V)) return false;
  // $FFFFFFFF style hex spells a negative 32-bit value, as the platform reads it.
  const bool Hex = S.find('$') != std::string_view::npos || S.find("0x") != std::string_view::npos ||
                   S.find("0X") != std::string_view::npos;
  if (Hex && V > std::numeric_limits<int32_t>::max() && V <= 0xFFFFFFFFll) V = static_cast<int32_t>(static_cast<uint32_t>(V));
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max()) return false;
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

int32_t StrToIntDef(std::string_view S, int32_t ADefault) {
  int32_t V = 0;
  return TryStrToInt(S, V) ? V : ADefault;
}

std::string FloatToStr(double AValue) {
  char Buf[64];
  // The shortest text that reads back as the same value.
  for (int Precision = 1; Precision <= 17; ++Precision) {
    std::snprintf(Buf, sizeof Buf, "%.*g", Precision, AValue);
    if (std::strtod(Buf, nullptr) == AValue) break;
  }
  return Buf;
}

bool TryStrToFloat(std::string_view S, double& AValue) {
  const std::string T = Trim(S);
  if (T.empty()) return false;
  char* End = nullptr;
  errno = 0;
  const double V = std::strtod(T.c_str(), &End);
  if (End != T.c_str() + T.size() || errno == ERANGE || !std::isfinite(V)) return false;
  AValue = V;
  return true;
}

double StrToFloat(std::string_view S) {
  double V = 0;
  if (!TryStrToFloat(S, V)) throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  return V;
}

std::string IntToHex(uint64_t AValue, int ADigits) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  do {
    R.insert(R.begin(), Hex[AValue & 15]);
    AValue >>= 4;
  } while (AValue);
  while (static_cast<int>(R.size()) < ADigits) R.insert(R.begin(), '0');
  return R;
}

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
  const std::string Name = ExtractFileName(FileName);
  const size_t P = Name.rfind('.');
  return P == std::string::npos ? std::string() : Name.substr(P);
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const std::string Ext = ExtractFileExt(FileName);
  return std::string(FileName.substr(0, FileName.size() - Ext.size())) + std::string(Extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string R(S);
  if (R.empty() || !IsDelim(R.back())) R += PathDelim;
  return R;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  std::string R(S);
  if (R.size() > 1 && IsDelim(R.back())) R.pop_back();
  return R;
}

bool FileExists(const std::string& FileName) {
  struct stat St {};
  return ::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat St {};
  return ::stat(Name.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool DeleteFile(const std::string& FileName) { return std::remove(FileName.c_str()) == 0; }
