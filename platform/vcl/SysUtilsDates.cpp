// SysUtils: dates and times — encoding, the clock, formatting and parsing in the current settings.
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr int64_t MSecsPerDay = 86400000;
// Day numbers count from 0001-01-01 (day 0); TDateTime 0 is 1899-12-30.
constexpr int64_t DayOfZeroDate = 693593;
constexpr int64_t LastDay = 3652058;  // 9999-12-31

const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
const char* const ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

char Upper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
bool IsLetter(char C) { return C >= 'A' && C <= 'Z'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

int DaysInMonth(int Year, int Month) {
  static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

[[noreturn]] void NotADateTime(TDateTime AValue) {
  throw EConvertError("'" + FloatToStr(AValue) + "' is not a valid date and time");
}

// A TDateTime taken apart: its day number and the milliseconds into that day.
struct TSplit {
  int64_t Day = 0;
  int64_t MSec = 0;
};

// NOTE: the fraction is the time of day whatever the sign, so -1.25 is 1899-12-29 06:00
// (not 18:00 of the day before); the value is rounded to the millisecond first, and a
// time that rounds up to 24:00 becomes midnight of the next day.
TSplit Split(TDateTime AValue) {
  constexpr double Below = -static_cast<double>(DayOfZeroDate + 1);
  constexpr double Above = static_cast<double>(LastDay - DayOfZeroDate + 1);
  if (!(AValue > Below && AValue < Above)) NotADateTime(AValue);  // NaN fails too
  const double Whole = std::trunc(AValue);
  TSplit R{static_cast<int64_t>(Whole) + DayOfZeroDate, std::llround(std::fabs(AValue - Whole) * MSecsPerDay)};
  if (R.MSec == MSecsPerDay) {
    R.MSec = 0;
    ++R.Day;
  }
  if (R.Day > LastDay) NotADateTime(AValue);
  return R;
}

// A date and a time of day joined the way Split takes them apart.
TDateTime Join(TDateTime ADate, TDateTime ATime) { return ADate >= 0 ? ADate + ATime : ADate - ATime; }

void DayToDate(int64_t N, int& Year, int& Month, int& Day) {
  const int64_t Q400 = N / 146097;
  N %= 146097;
  const int64_t Q100 = std::min<int64_t>(N / 36524, 3);
  N -= Q100 * 36524;
  const int64_t Q4 = N / 1461;
  N %= 1461;
  const int64_t Q1 = std::min<int64_t>(N / 365, 3);
  N -= Q1 * 365;
  Year = static_cast<int>(Q400 * 400 + Q100 * 100 + Q4 * 4 + Q1 + 1);
  Month = 1;
  while (N >= DaysInMonth(Year, Month)) N -= DaysInMonth(Year, Month++);
  Day = static_cast<int>(N + 1);
}

int CurrentYear() {
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date(), Y, M, D);
  return Y;
}

// ---------------------------------------------------------------- formatting

class TDateFormatter {
public:
  TDateFormatter(const TFormatSettings& ASettings, TDateTime AValue) : FS(ASettings) {
    const TSplit V = Split(AValue);
    DayToDate(V.Day, Year, Month, Day);
    WeekDay = static_cast<int>((V.Day + 1) % 7);  // 0001-01-01 was a Monday
    Hour = static_cast<int>(V.MSec / 3600000);
    Min = static_cast<int>(V.MSec / 60000 % 60);
    Sec = static_cast<int>(V.MSec / 1000 % 60);
    MSec = static_cast<int>(V.MSec % 1000);
  }

  // NOTE: a format may name another through c, t, tt, ddddd or dddddd; only one level of
  // that is followed, so formats that name each other cannot recurse without end.
  void Append(std::string_view F, int Level) {
    if (Level > 1) return;
    char LastToken = ' ';
    bool Use12Hour = false;
    size_t I = 0;
    while (I < F.size()) {
      const char Starter = F[I++];
      char Token = Upper(Starter);
      if (IsLetter(Token)) {
        // NOTE: m straight after an hour specifier means minutes.
        if (Token == 'M' && LastToken == 'H') Token = 'N';
        LastToken = Token;
      }
      auto Count = [&] {
        size_t C = 1;
        for (; I < F.size() && F[I] == Starter; ++I) ++C;
        return C;
      };
      switch (Token) {
        case 'Y': {
          const bool Short = Count() <= 2;
          Number(Short ? Year % 100 : Year, Short ? 2 : 4);
          break;
        }
        case 'M': MonthPart(Count()); break;
        case 'D': DayPart(Count(), Level); break;
        case 'H': {
          const size_t C = Count();  // the look-ahead starts after the whole run
          HourPart(F, I, C, Use12Hour);
          break;
        }
        case 'N': Number(Min, std::min<size_t>(Count(), 2)); break;
        case 'S': Number(Sec, std::min<size_t>(Count(), 2)); break;
        case 'Z': Number(MSec, std::min<size_t>(Count(), 3)); break;
        case 'T': Append(Count() == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, Level + 1); break;
        case 'A': AmPmPart(F, I, Starter, Use12Hour); break;
        case 'C':
          Count();
          Append(FS.ShortDateFormat, Level + 1);
          if (Hour == 0 && Min == 0 && Sec == 0) break;  // NOTE: midnight to the second
          Out += ' ';
          Append(FS.LongTimeFormat, Level + 1);
          break;
        case '/': Out += FS.DateSeparator; break;
        case ':': Out += FS.TimeSeparator; break;
        case '\'':
        case '"': Literal(F, I, Starter); break;
        default: Out += Starter;
      }
    }
  }

  std::string Out;

private:
  const TFormatSettings& FS;
  int Year = 0, Month = 0, Day = 0, WeekDay = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;

  void Number(int V, size_t Digits) {
    const std::string S = std::to_string(V);
    if (S.size() < Digits) Out.append(Digits - S.size(), '0');
    Out += S;
  }

  void MonthPart(size_t C) {
    if (C <= 2) return Number(Month, C);
    Out += (C == 3 ? ShortMonthNames : LongMonthNames)[Month - 1];
  }

  void DayPart(size_t C, int Level) {
    if (C <= 2) return Number(Day, C);
    if (C == 3) Out += ShortDayNames[WeekDay];
    else if (C == 4) Out += LongDayNames[WeekDay];
    else Append(C == 5 ? FS.ShortDateFormat : FS.LongDateFormat, Level + 1);
  }

  // The hour is on a 12-hour clock when an am/pm specifier follows before the next hour.
  void HourPart(std::string_view F, size_t From, size_t C, bool& Use12Hour) {
    char Quote = 0;
    for (size_t P = From; P < F.size(); ++P) {
      const char Ch = F[P];
      if (Quote) {
        if (Ch == Quote) Quote = 0;
        continue;
      }
      if (Ch == '\'' || Ch == '"') Quote = Ch;
      else if (Ch == 'h' || Ch == 'H') break;
      else if (Ch == 'a' || Ch == 'A') {
        const std::string_view Rest = F.substr(P);
        if (StartsText(Rest, "am/pm") || StartsText(Rest, "a/p") || StartsText(Rest, "ampm")) Use12Hour = true;
        break;
      }
    }
    int H = Hour;
    if (Use12Hour) H = H == 0 ? 12 : (H > 12 ? H - 12 : H);
    Number(H, std::min<size_t>(C, 2));
  }

  // am/pm and a/p copy their letters from the format, in its case; ampm gives the settings' texts.
  void AmPmPart(std::string_view F, size_t& I, char Starter, bool& Use12Hour) {
    const std::string_view Rest = F.substr(I - 1);
    const bool Pm = Hour >= 12;
    if (StartsText(Rest, "am/pm")) {
      Out += Rest.substr(Pm ? 3 : 0, 2);
      I += 4;
    } else if (StartsText(Rest, "a/p")) {
      Out += Rest.substr(Pm ? 2 : 0, 1);
      I += 2;
    } else if (StartsText(Rest, "ampm")) {
      Out += Pm ? FS.TimePMString : FS.TimeAMString;
      I += 3;
    } else {
      Out += Starter;
      return;
    }
    Use12Hour = true;
  }

  void Literal(std::string_view F, size_t& I, char Quote) {
    const size_t End = F.find(Quote, I);
    Out += F.substr(I, End == std::string_view::npos ? std::string_view::npos : End - I);
    I = End == std::string_view::npos ? F.size() : End + 1;
  }

  static bool StartsText(std::string_view S, std::string_view Prefix) {
    return S.size() >= Prefix.size() && SameText(S.substr(0, Prefix.size()), Prefix);
  }
};

// ---------------------------------------------------------------- parsing

// Reads a text left to right; blanks before every item are skipped.
class TDateScanner {
public:
  TDateScanner(std::string_view AText, const TFormatSettings& ASettings) : S(AText), FS(ASettings) {}

  bool Date(TDateTime& AValue);
  bool Time(TDateTime& AValue);
  bool AtEnd() {
    Blanks();
    return P == S.size();
  }

private:
  std::string_view S;
  const TFormatSettings& FS;
  size_t P = 0;

  void Blanks() {
    while (P < S.size() && S[P] == ' ') ++P;
  }
  bool Char(char C) {
    Blanks();
    if (P >= S.size() || S[P] != C) return false;
    ++P;
    return true;
  }
  bool Word(std::string_view W) {
    Blanks();
    if (W.empty() || S.size() - P < W.size() || !SameText(S.substr(P, W.size()), W)) return false;
    P += W.size();
    return true;
  }
  // A run of one to MaxLen digits; Len tells how many there were.
  bool Number(int& N, int& Len, int MaxLen = 4) {
    Blanks();
    const size_t B = P;
    while (P < S.size() && IsDigit(S[P])) ++P;
    Len = static_cast<int>(P - B);
    if (Len == 0 || Len > MaxLen) return false;
    N = 0;
    for (size_t I = B; I < P; ++I) N = N * 10 + (S[I] - '0');
    return true;
  }
  // -1 when no am/pm marker follows, else the hour it adds (0 or 12).
  int AmPm() {
    if (Word(FS.TimeAMString) || Word("AM")) return 0;
    if (Word(FS.TimePMString) || Word("PM")) return 12;
    return -1;
  }
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first of d, m or y in the short date format decides the order of the numbers.
TDateOrder DateOrder(std::string_view Format) {
  for (char C : Format) {
    switch (Upper(C)) {
      case 'D': return doDMY;
      case 'M': return doMDY;
      case 'Y': return doYMD;
      default: break;
    }
  }
  return doMDY;
}

// NOTE: a year of one or two digits falls in the hundred years that begin
// TwoDigitYearCenturyWindow years before this one; with a window of 0, in this century.
int64_t ExpandYear(int64_t Year, int64_t Window) {
  const int64_t Base = CurrentYear() - Window;
  Year += Base / 100 * 100;
  if (Window > 0 && Year < Base) Year += 100;
  return Year;
}

bool TDateScanner::Date(TDateTime& AValue) {
  int N1 = 0, L1 = 0, N2 = 0, L2 = 0, N3 = 0, L3 = 0;
  if (!Number(N1, L1) || !Char(FS.DateSeparator) || !Number(N2, L2)) return false;
  const TDateOrder Order = DateOrder(FS.ShortDateFormat);
  int64_t Year = 0;
  int Month = 0, Day = 0;
  if (!Char(FS.DateSeparator)) {
    // Two numbers: day and month of the current year.
    Year = CurrentYear();
    Month = Order == doDMY ? N2 : N1;
    Day = Order == doDMY ? N1 : N2;
    return TryEncodeDate(static_cast<int>(Year), Month, Day, AValue);
  }
  if (!Number(N3, L3)) return false;
  int YearLen = L3;
  switch (Order) {
    case doMDY: Year = N3; Month = N1; Day = N2; break;
    case doDMY: Year = N3; Month = N2; Day = N1; break;
    case doYMD: Year = N1; YearLen = L1; Month = N2; Day = N3; break;
  }
  if (YearLen <= 2) Year = ExpandYear(Year, FS.TwoDigitYearCenturyWindow);
  if (Year < 1 || Year > 9999) return false;
  return TryEncodeDate(static_cast<int>(Year), Month, Day, AValue);
}

bool TDateScanner::Time(TDateTime& AValue) {
  int Base = AmPm();
  int Hour = 0, Min = 0, Sec = 0, MSec = 0, Len = 0;
  if (!Number(Hour, Len)) return false;
  if (Char(FS.TimeSeparator)) {
    if (!Number(Min, Len)) return false;
    if (Char(FS.TimeSeparator)) {
      if (!Number(Sec, Len)) return false;
      // NOTE: the digits after the decimal separator are a fraction of the second
      // (".5" is 500 ms), at most three of them.
      if (Char(FS.DecimalSeparator)) {
        if (!Number(MSec, Len, 3)) return false;
        for (; Len < 3; ++Len) MSec *= 10;
      }
    }
  }
  if (Base < 0) Base = AmPm();
  if (Base >= 0) {
    if (Hour < 1 || Hour > 12) return false;
    Hour = Hour % 12 + Base;
  }
  return TryEncodeTime(Hour, Min, Sec, MSec, AValue);
}

[[noreturn]] void NotValid(std::string_view S, const char* What) {
  throw EConvertError("'" + std::string(S) + "' is not a valid " + What);
}

}  // namespace

// ---------------------------------------------------------------- encoding and the clock

TFormatSettings& FormatSettings() {
  static TFormatSettings Settings;
  return Settings;
}

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& AValue) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
  int64_t N = Day - 1;
  for (int M = 1; M < Month; ++M) N += DaysInMonth(Year, M);
  const int64_t Y = Year - 1;
  N += Y * 365 + Y / 4 - Y / 100 + Y / 400;
  AValue = static_cast<double>(N - DayOfZeroDate);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime R = 0;
  if (!TryEncodeDate(Year, Month, Day, R)) throw EConvertError("Invalid argument to date encode");
  return R;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& AValue) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  AValue = static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime R = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, R)) throw EConvertError("Invalid argument to time encode");
  return R;
}

void DecodeDate(TDateTime AValue, int& Year, int& Month, int& Day) { DayToDate(Split(AValue).Day, Year, Month, Day); }

void DecodeTime(TDateTime AValue, int& Hour, int& Min, int& Sec, int& MSec) {
  const int64_t T = Split(AValue).MSec;
  Hour = static_cast<int>(T / 3600000);
  Min = static_cast<int>(T / 60000 % 60);
  Sec = static_cast<int>(T / 1000 % 60);
  MSec = static_cast<int>(T % 1000);
}

TDateTime Now() {
  const auto Clock = std::chrono::system_clock::now();
  const std::time_t Secs = std::chrono::system_clock::to_time_t(Clock);
  std::tm Local{};
#ifdef _WIN32
  localtime_s(&Local, &Secs);
#else
  localtime_r(&Secs, &Local);
#endif
  const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(Clock.time_since_epoch()).count();
  const int MSec = static_cast<int>((Millis % 1000 + 1000) % 1000);
  // A leap second shows as :59.
  return Join(EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday),
              EncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), MSec));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime N = Now();
  return N - std::trunc(N);
}

// ---------------------------------------------------------------- text

std::string FormatDateTime(std::string_view Format, TDateTime AValue) {
  TDateFormatter F(FormatSettings(), AValue);
  F.Append(Format.empty() ? std::string_view("c") : Format, 0);
  return F.Out;
}

std::string DateToStr(TDateTime AValue) { return FormatDateTime(FormatSettings().ShortDateFormat, AValue); }

std::string TimeToStr(TDateTime AValue) { return FormatDateTime(FormatSettings().LongTimeFormat, AValue); }

std::string DateTimeToStr(TDateTime AValue) { return FormatDateTime("c", AValue); }

bool TryStrToDate(std::string_view S, TDateTime& AValue) {
  TDateScanner Sc(S, FormatSettings());
  TDateTime D = 0;
  if (!Sc.Date(D) || !Sc.AtEnd()) return false;
  AValue = D;
  return true;
}

bool TryStrToTime(std::string_view S, TDateTime& AValue) {
  TDateScanner Sc(S, FormatSettings());
  TDateTime T = 0;
  if (!Sc.Time(T) || !Sc.AtEnd()) return false;
  AValue = T;
  return true;
}

bool TryStrToDateTime(std::string_view S, TDateTime& AValue) {
  TDateScanner Sc(S, FormatSettings());
  TDateTime D = 0, T = 0;
  if (Sc.Date(D) && (Sc.AtEnd() || (Sc.Time(T) && Sc.AtEnd()))) {
    AValue = Join(D, T);
    return true;
  }
  return TryStrToTime(S, AValue);
}

TDateTime StrToDate(std::string_view S) {
  TDateTime R = 0;
  if (!TryStrToDate(S, R)) NotValid(S, "date");
  return R;
}

TDateTime StrToTime(std::string_view S) {
  TDateTime R = 0;
  if (!TryStrToTime(S, R)) NotValid(S, "time");
  return R;
}

TDateTime StrToDateTime(std::string_view S) {
  TDateTime R = 0;
  if (!TryStrToDateTime(S, R)) NotValid(S, "date and time");
  return R;
}
