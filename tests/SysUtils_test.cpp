// SysUtils: number conversions, date encoding, FormatDateTime and the date and time parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace {

// ---------------------------------------------------------------- numbers

TEST(IntegerText, DecimalAndHex) {
  struct TCase {
    const char* Text;
    bool Ok;
    int32_t Value;
  };
  // Decimal text must fit the signed range, but hex digits are taken as a 32-bit pattern:
  // $80000000 is the minimum and $FFFFFFFF is -1, while the decimal 2147483648 is refused. A ninth
  // significant hex digit, as in $100000000, is an error and is not cut off. Blanks may lead but
  // not trail, and a sign or prefix needs a digit right after it.
  const TCase Cases[] = {
      {"0", true, 0},
      {"-123", true, -123},
      {"+7", true, 7},
      {"  12", true, 12},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"0xFF", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, std::numeric_limits<int32_t>::min()},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"$FFFFFFFFFFFFFFFF", false, 0},
      {"12 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"- 1", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"$FG", false, 0},
  };
  for (const TCase& C : Cases) {
    // No row expects 99 or 42, so a failed parse that writes to V, or a default that is not
    // returned, shows up at once. All three checks run on one text to keep the Try and Def forms
    // in agreement.
    int32_t V = 99;
    EXPECT_EQ(TryStrToInt(C.Text, V), C.Ok) << C.Text;
    EXPECT_EQ(V, C.Ok ? C.Value : 99) << C.Text;
    EXPECT_EQ(StrToIntDef(C.Text, 42), C.Ok ? C.Value : 42) << C.Text;
  }
  try {
    // ADD_FAILURE is reached only when StrToInt returns. An exception of another type passes the
    // handler and googletest reports it as a failure of the test.
    StrToInt("2147483648");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'2147483648' is not a valid integer value");
  }
}

TEST(IntegerText, SixtyFourBits) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  // The same eight hex digits that give -1 in 32 bits stay positive here, because they do not
  // reach the sign bit of a 64-bit number. It takes sixteen digits to do that, as in the line
  // above.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_THROW(StrToInt64("$10000000000000000"), EConvertError);
}

// Restores the format settings that a test changes.
class SettingsTest : public testing::Test {
protected:
  // Saved is a full copy of the process-wide settings. TearDown runs even when a fatal assertion
  // leaves the test body early, so a changed separator can't leak into the next test. FloatText,
  // DateFormat and DateParsing are aliases of this one fixture.
  void SetUp() override { Saved = FormatSettings(); }
  void TearDown() override { FormatSettings() = Saved; }
  TFormatSettings Saved;
};

using FloatText = SettingsTest;

TEST_F(FloatText, Layout) {
  struct TCase {
    double Value;
    const char* Text;
  };
  // Plain notation runs from 0.0001 to just below 1E15; outside that range the text has an
  // exponent without plus sign or padding. Digits are as many as the value needs to read back: 0.1
  // gives one, 0.1 + 0.2 needs seventeen. Negative zero loses its sign.
  const TCase Cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1.25e300, "1.25E300"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(FloatToStr(C.Value), C.Text) << C.Text;
  // The separator applies to both layouts, plain and with an exponent.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(FloatToStr(2.5e-9), "2,5E-9");
}

TEST_F(FloatText, Parsing) {
  struct TCase {
    const char* Text;
    bool Ok;
    double Value;
  };
  // Blanks are allowed at both ends here, unlike in the integer parsers. One side of the point may
  // be empty but not both, and an exponent needs digits before and after the E. Hex, inf and nan,
  // which strtod would accept, are refused, and so is 1e400, which would overflow to infinity.
  const TCase Cases[] = {
      {"1.5", true, 1.5},  {" -2 ", true, -2},    {"+3", true, 3},   {".5", true, 0.5},
      {"5.", true, 5},     {"1E3", true, 1000},   {"1e-2", true, 0.01}, {"-2.5e+1", true, -25},
      {"", false, 0},      {"1.5x", false, 0},    {"0x10", false, 0}, {"inf", false, 0},
      {"nan", false, 0},   {"1e", false, 0},      {"e5", false, 0},  {".", false, 0},
      {"1e400", false, 0}, {"1,5", false, 0},     {"1.2.3", false, 0}, {"- 1", false, 0},
  };
  for (const TCase& C : Cases) {
    double V = 99;
    EXPECT_EQ(TryStrToFloat(C.Text, V), C.Ok) << C.Text;
    EXPECT_EQ(V, C.Ok ? C.Value : 99) << C.Text;
  }
  EXPECT_THROW(StrToFloat("abc"), EConvertError);
  // Text and back must give the identical double, so the comparison has no tolerance. The list
  // includes the most negative finite double and 5e-324, the smallest positive one.
  for (double V : {0.1 + 0.2, 1.0 / 3, -1.7976931348623157e308, 5e-324, 123456.789e-20})
    EXPECT_EQ(StrToFloat(FloatToStr(V)), V) << FloatToStr(V);
  FormatSettings().DecimalSeparator = ',';
  // The setting replaces the point and does not add a second choice: once the comma is set, "1.5"
  // is an error.
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
}

// ---------------------------------------------------------------- encoding

TEST(DateEncoding, KnownDaysAndInvalidDates) {
  struct TCase {
    int Y, M, D;
    double Serial;
  };
  // Day 0 is 1899-12-30 and earlier dates are negative. 1900 has no February 29, so 1900-03-01 is
  // 2 + 31 + 28 = 61. The last two rows are the ends of the supported range.
  const TCase Known[] = {{1899, 12, 30, 0},    {1899, 12, 29, -1},   {1900, 1, 1, 2},
                         {1900, 3, 1, 61},     {1970, 1, 1, 25569},  {2000, 2, 29, 36585},
                         {1, 1, 1, -693593},   {9999, 12, 31, 2958465}};
  for (const TCase& C : Known) EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.Serial) << C.Y << "-" << C.M << "-" << C.D;
  const TCase Invalid[] = {{0, 12, 31, 0},  {10000, 1, 1, 0}, {2001, 2, 29, 0}, {1900, 2, 29, 0},
                           {2000, 13, 1, 0}, {2000, 0, 1, 0},  {2000, 1, 0, 0},  {2000, 4, 31, 0}};
  for (const TCase& C : Invalid) {
    // A refused date must leave the caller's variable as it was, hence the odd starting value that
    // is checked afterwards.
    TDateTime V = 7;
    EXPECT_FALSE(TryEncodeDate(C.Y, C.M, C.D, V)) << C.Y << "-" << C.M << "-" << C.D;
    EXPECT_EQ(V, 7);
  }
  try {
    EncodeDate(2001, 2, 29);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Invalid argument to date encode");
  }
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 and 2400 divide by
  // 400 and are leap years.
  for (int Y : {1900, 2001, 2100}) EXPECT_FALSE(IsLeapYear(Y)) << Y;
  for (int Y : {1904, 2000, 2400}) EXPECT_TRUE(IsLeapYear(Y)) << Y;
}

// NOTE: the time of day on a date before 1899-12-30 is the fraction taken from below zero.
TDateTime Join(TDateTime ADate, TDateTime ATime) { return ADate >= 0 ? ADate + ATime : ADate - ATime; }

TEST(DateEncoding, EveryDayDecodesBack) {
  // Expected counts the days independently of the encoder and grows by one per accepted date. A
  // gap, a repeated serial or a real date wrongly refused makes the next comparison fail.
  TDateTime Expected = EncodeDate(1, 1, 1);
  for (int Y = 1; Y <= 9999; ++Y)
    for (int M = 1; M <= 12; ++M)
      for (int D = 1; D <= 31; ++D) {
        TDateTime V = 0;
        // Day numbers that the month lacks, such as February 30, are skipped without moving
        // Expected.
        if (!TryEncodeDate(Y, M, D, V)) continue;
        ASSERT_EQ(V, Expected) << Y << "-" << M << "-" << D;
        int Y2 = 0, M2 = 0, D2 = 0;
        // The added 18 hours must not change the date. For year 1 the joined value is -693593.75,
        // so the decoder has to cut toward zero; rounding down would land on the day before.
        DecodeDate(Join(V, 0.75), Y2, M2, D2);
        ASSERT_TRUE(Y2 == Y && M2 == M && D2 == D) << Y << "-" << M << "-" << D;
        Expected += 1;
      }
}

TEST(DateEncoding, TimesDecodeBackExactlyOnAnyDay) {
  // The days are both ends of the range, both sides of zero and 2000-01-01. The last day is the
  // hardest: 2958465 takes 22 of a double's 53 bits, which leaves steps of about 40 microseconds
  // for the time, so a millisecond comes back only by rounding.
  for (double Day : {-693593.0, -1.0, 0.0, 36526.0, 2958465.0})
    for (int S = 0; S < 86400; ++S)
      for (int MS : {0, 1, 500, 999}) {
        // Splits the second of the day into fields: 47229 gives 13 hours, 7 minutes and 9 seconds.
        const TDateTime V = Join(Day, EncodeTime(S / 3600, S / 60 % 60, S % 60, MS));
        int H = 0, N = 0, Sec = 0, Z = 0, Y = 0, M = 0, D = 0;
        DecodeTime(V, H, N, Sec, Z);
        ASSERT_TRUE(H * 3600 + N * 60 + Sec == S && Z == MS) << Day << " " << S << "." << MS;
        DecodeDate(V, Y, M, D);
        // At 23:59:59.999 this also proves that rounding the time does not push the date to the
        // next day.
        ASSERT_EQ(EncodeDate(Y, M, D), Day) << Day << " " << S << "." << MS;
      }
}

TEST(DateEncoding, EdgesOfTheTimeAndTheRange) {
  struct TCase {
    int H, N, S, MS;
  };
  // Each row puts one field just outside its range and leaves the others at zero, so a failure
  // points to the limit that is missing.
  for (const TCase& C : {TCase{24, 0, 0, 0}, TCase{0, 60, 0, 0}, TCase{0, 0, 60, 0}, TCase{0, 0, 0, 1000},
                         TCase{-1, 0, 0, 0}, TCase{0, 0, 0, -1}}) {
    TDateTime V = 7;
    EXPECT_FALSE(TryEncodeTime(C.H, C.N, C.S, C.MS, V)) << C.H << ":" << C.N << ":" << C.S << "." << C.MS;
  }
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // The time fields start at 9 so that the zeros expected below must have been written by
  // DecodeTime.
  int Y = 0, M = 0, D = 0, H = 9, N = 9, S = 9, Z = 9;
  // A time that rounds up to 24:00 is midnight of the next day, on either side of zero.
  DecodeDate(36526.9999999999, Y, M, D);
  // The value is 1e-10 of a day, about 9 microseconds, short of midnight. That is under half a
  // millisecond, so the time rounds to 24:00 and both decoders must carry it into January 2.
  DecodeTime(36526.9999999999, H, N, S, Z);
  EXPECT_TRUE(Y == 2000 && M == 1 && D == 2 && H == 0 && N == 0 && S == 0 && Z == 0);
  // Below zero the carry still goes forward in time: this is the last instant of 1899-12-29, and
  // it becomes day 0, 1899-12-30.
  DecodeDate(-1.9999999999, Y, M, D);
  EXPECT_TRUE(Y == 1899 && M == 12 && D == 30);
  DecodeTime(-1.25, H, N, S, Z);
  EXPECT_EQ(H, 6) << "the fraction is the time whatever the sign";
  // -693594 and 2958466 are the first days outside either end. The literal just short of 2958466
  // must fail too, as it rounds up past the last day.
  for (double Bad : {std::nan(""), std::numeric_limits<double>::infinity(), -693594.0, 2958466.0,
                     2958465.9999999999, 1e300})
    EXPECT_THROW(DecodeDate(Bad, Y, M, D), EConvertError) << Bad;
  EXPECT_THROW(DateToStr(std::nan("")), EConvertError);
}

TEST(DateEncoding, ClockIsLocal) {
  // The order matters: Date is read before Now, so Moment can't be earlier than Today. If midnight
  // passes between the two calls, Moment lies slightly beyond Today + 1, and the extra 0.0001 of a
  // day below allows about 8.6 seconds for that.
  const TDateTime Today = Date(), Moment = Now(), OfDay = Time();
  EXPECT_EQ(Today, std::trunc(Today));
  EXPECT_TRUE(OfDay >= 0 && OfDay < 1);
  EXPECT_TRUE(Moment >= Today && Moment < Today + 1.0001);
  const std::time_t T = std::time(nullptr);
  const std::tm* L = std::localtime(&T);
  int Y = 0, M = 0, D = 0;
  DecodeDate(Today, Y, M, D);
  EXPECT_EQ(Y, L->tm_year + 1900);  // the clock may have passed midnight since; the year is safe enough
}

// ---------------------------------------------------------------- formatting

using DateFormat = SettingsTest;

TEST_F(DateFormat, Specifiers) {
  // Month, day, minute and second have one digit each, so padded and unpadded specifiers give
  // different texts, and the hour is past noon to tell the 12-hour clock from the 24-hour one.
  const TDateTime V = EncodeDate(2003, 4, 5) + EncodeTime(13, 7, 9, 45);  // a Saturday
  const TDateTime Midnight = EncodeDate(2003, 4, 5);
  const TDateTime HalfPast = Midnight + EncodeTime(0, 30, 0, 0);
  struct TCase {
    const char* Format;
    TDateTime Value;
    const char* Text;
  };
  // An m means minutes when it follows an hour and the month otherwise: "h:m" gives 13:7, but in
  // "hh:nn m" the nn comes between and m gives 4. An am/pm marker turns the hour before it into
  // 12-hour form, unless it is quoted. "c" and the empty format drop the time at midnight.
  const TCase Cases[] = {
      {"d dd ddd dddd", V, "5 05 Sat Saturday"},
      {"m mm mmm mmmm", V, "4 04 Apr April"},
      {"yy yyyy", V, "03 2003"},
      {"h hh n nn s ss z zzz", V, "13 13 7 07 9 09 45 045"},
      {"h:m hh:mm", V, "13:7 13:07"},
      {"hh:nn m", V, "13:07 4"},
      {"h am/pm|h AM/PM|h a/p|h ampm", V, "1 pm|1 PM|1 p|1 PM"},
      {"hh ampm", HalfPast, "12 AM"},
      {"hh 'ampm'", V, "13 ampm"},
      {"c", V, "4/5/2003 1:07:09 PM"},
      {"c", Midnight, "4/5/2003"},
      {"", HalfPast, "4/5/2003 12:30:00 AM"},
      {"t|tt", V, "1:07 PM|1:07:09 PM"},
      {"ddddd|dddddd", V, "4/5/2003|Saturday, April 5, 2003"},
      {"'h' \"m:\" h", V, "h m: 13"},
      {"'unclosed", V, "unclosed"},
      {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
      {"yyyy", EncodeDate(1, 1, 1), "0001"},
      {"x#b", V, "x#b"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(FormatDateTime(C.Format, C.Value), C.Text) << C.Format;

  TFormatSettings& F = FormatSettings();
  // In a format, / and : stand for the configured separators, while quoted ones are copied as they
  // are. The ampm marker takes its text from the settings.
  F.DateSeparator = '-';
  F.TimeSeparator = '.';
  F.TimeAMString = "vorm";
  F.TimePMString = "nachm";
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn ampm '/:'", V), "2003-04-05 01.07 nachm /:");
  // "c" expands the short date format, which is now "c" itself, and "tt" does the same with the
  // long time format. The expansion must stop by itself; the resulting text is not checked.
  F.ShortDateFormat = "c";
  F.LongTimeFormat = "tt";
  EXPECT_NO_THROW(FormatDateTime("c", V)) << "formats that name each other end";
}

TEST_F(DateFormat, DateTimeToStrLeavesOutMidnight) {
  // One second past midnight is enough to bring the time back into the text.
  const TDateTime D = EncodeDate(1999, 12, 31);
  EXPECT_EQ(DateToStr(D + 0.5), "12/31/1999");
  EXPECT_EQ(TimeToStr(D + 0.5), "12:00:00 PM");
  EXPECT_EQ(DateTimeToStr(D), "12/31/1999");
  EXPECT_EQ(DateTimeToStr(D + EncodeTime(0, 0, 1, 0)), "12/31/1999 12:00:01 AM");
}

// ---------------------------------------------------------------- parsing

enum TPreset { psDefault, psDotted, psIso };

void Apply(TPreset P) {
  TFormatSettings& F = FormatSettings();
  // Starts from the defaults so that nothing of an earlier preset remains. The change is
  // process-wide, so callers need the SettingsTest fixture to undo it.
  F = TFormatSettings();
  if (P == psDotted) {
    F.ShortDateFormat = "d.m.yyyy";
    F.DateSeparator = '.';
    F.LongTimeFormat = "HH:nn:ss";
  } else if (P == psIso) {
    F.ShortDateFormat = "yyyy-mm-dd";
    F.DateSeparator = '-';
    // Here mm follows hh and so means minutes, while in ShortDateFormat above it is the month.
    F.LongTimeFormat = "hh:mm:ss";
  }
}

int ThisYear() {
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date(), Y, M, D);
  return Y;
}

using DateParsing = SettingsTest;

TEST_F(DateParsing, Dates) {
  struct TCase {
    TPreset Preset;
    const char* Text;
    int Y, M, D;  // Y 0: this year
  };
  // ShortDateFormat decides the field order: "1/2/2000" and "2.1.2000" are both January 2. A year
  // of three or four digits is taken literally, so "099" is the year 99, and a missing year means
  // the current one. A zero in Y can mark that case because year 0 can't be encoded.
  const TCase Cases[] = {
      {psDefault, "1/2/2000", 2000, 1, 2},  {psDefault, " 12 / 31 / 1999 ", 1999, 12, 31},
      {psDefault, "2/29/2000", 2000, 2, 29}, {psDefault, "1/2/0099", 99, 1, 2},
      {psDefault, "1/2/099", 99, 1, 2},     {psDefault, "3/4", 0, 3, 4},
      {psDotted, "2.1.2000", 2000, 1, 2},   {psDotted, "4.3", 0, 3, 4},
      {psIso, "2000-01-02", 2000, 1, 2},    {psIso, "2000-1-2", 2000, 1, 2},
      {psIso, "3-4", 0, 3, 4},
  };
  for (const TCase& C : Cases) {
    Apply(C.Preset);
    EXPECT_EQ(StrToDate(C.Text), EncodeDate(C.Y ? C.Y : ThisYear(), C.M, C.D)) << C.Text;
  }
}

TEST_F(DateParsing, TwoDigitYearsFollowTheWindow) {
  const int Now = ThisYear();
  // Only the last two digits of YY reach the parser, so the century in the result is its own
  // choice.
  auto Parse = [](int Window, int YY) {
    FormatSettings().TwoDigitYearCenturyWindow = Window;
    int Y = 0, M = 0, D = 0;
    DecodeDate(StrToDate("1/1/" + std::to_string(YY % 100)), Y, M, D);
    return Y;
  };
  // A window of 50 covers the hundred years from Now - 50 to Now + 49. If this year were 2030,
  // that is 1980 to 2079: "80" stays 1980, but "79" becomes 2079.
  EXPECT_EQ(Parse(50, Now - 10), Now - 10);
  EXPECT_EQ(Parse(50, Now - 50), Now - 50) << "the window's first year";
  EXPECT_EQ(Parse(50, Now - 51), Now + 49);
  EXPECT_EQ(Parse(50, Now + 20), Now + 20);
  EXPECT_EQ(Parse(0, 5), Now / 100 * 100 + 5) << "no window: this century";
  EXPECT_EQ(Parse(0, 99), Now / 100 * 100 + 99);
}

TEST_F(DateParsing, BadDates) {
  struct TCase {
    TPreset Preset;
    const char* Text;
  };
  // Fields are not swapped to rescue a date, so month 13 fails, and the separator of another
  // preset is refused. A time after the date is an error here, though StrToDateTime takes it.
  const TCase Cases[] = {
      {psDefault, ""},         {psDefault, "  "},          {psDefault, "1/2/"},       {psDefault, "/1/2000"},
      {psDefault, "13/1/2000"}, {psDefault, "2/30/2000"},  {psDefault, "2/29/1900"},  {psDefault, "1/2/2000x"},
      {psDefault, "1-2-2000"},  {psDefault, "1/2/10000"},  {psDefault, "1/2/0000"},   {psDefault, "a/b/c"},
      {psDefault, "1//2000"},   {psDefault, "-1/2/2000"},  {psDefault, "1/2/2000 1:00"}, {psDefault, "12"},
      {psDotted, "1/2/2000"},   {psDotted, "2.13.2000"},   {psIso, "01-02-2000"},     {psIso, "2000/01/02"},
  };
  for (const TCase& C : Cases) {
    Apply(C.Preset);
    TDateTime V = 7;
    EXPECT_FALSE(TryStrToDate(C.Text, V)) << C.Text;
    EXPECT_EQ(V, 7);
    EXPECT_THROW(StrToDate(C.Text), EConvertError) << C.Text;
  }
  // The loop ended on the ISO preset. With the defaults back, the slashes are valid and it is
  // month 31 that fails.
  Apply(psDefault);
  try {
    StrToDate("31/12/1999");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'31/12/1999' is not a valid date");
  }
}

TEST_F(DateParsing, Times) {
  struct TCase {
    const char* Text;
    int H, N, S, MS;
  };
  // A lone number is an hour. 12 AM is hour 0 and 12 PM is hour 12, and the marker may come first
  // or last in any case. Digits after the seconds are a decimal fraction: .5 is 500 milliseconds
  // and .045 is 45.
  const TCase Cases[] = {
      {"0:00", 0, 0, 0, 0},          {"23:59:59", 23, 59, 59, 0},     {"7", 7, 0, 0, 0},
      {" 7 : 05 ", 7, 5, 0, 0},      {"12:00 AM", 0, 0, 0, 0},        {"12:00 PM", 12, 0, 0, 0},
      {"1:30 pm", 13, 30, 0, 0},     {"PM 1:30", 13, 30, 0, 0},       {"11:59:59 am", 11, 59, 59, 0},
      {"10:20:30.5", 10, 20, 30, 500}, {"10:20:30.045", 10, 20, 30, 45}, {"10:20:30.999 PM", 22, 20, 30, 999},
      {"nachm 3", 15, 0, 0, 0},      {"3 Vorm", 3, 0, 0, 0},          {"3 PM", 15, 0, 0, 0},
  };
  // Set before the loop, so the rows with AM and PM show that the English markers still work
  // beside the configured ones.
  FormatSettings().TimeAMString = "vorm";
  FormatSettings().TimePMString = "nachm";
  for (const TCase& C : Cases) EXPECT_EQ(StrToTime(C.Text), EncodeTime(C.H, C.N, C.S, C.MS)) << C.Text;
  FormatSettings().TimeSeparator = '.';
  EXPECT_EQ(StrToTime("14.15"), EncodeTime(14, 15, 0, 0));
}

TEST_F(DateParsing, BadTimes) {
  // With a marker the hour must be 1 to 12, so "0:00 AM" and "13:00 PM" fail. A fraction needs one
  // to three digits and must follow seconds, which rules out "1.5".
  for (const char* Text : {"", "24:00", "12:60", "1:00:60", "0:00 AM", "13:00 PM", "1:2:3:4", "1:", ":30",
                           "1:00:00.1234", "1:00:00.", "1.5", "AM", "10:00 XM", "10:00 AM PM", "AM 10 PM",
                           "12345", "10-00"}) {
    TDateTime V = 7;
    EXPECT_FALSE(TryStrToTime(Text, V)) << Text;
    EXPECT_EQ(V, 7);
  }
  try {
    StrToTime("25:00");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'25:00' is not a valid time");
  }
}

TEST_F(DateParsing, DatesAndTimes) {
  struct TCase {
    const char* Text;
    TDateTime Value;
  };
  const TDateTime D = EncodeDate(2000, 1, 2);
  // A time alone belongs to day 0 and is just the fraction. Before day 0 the time is subtracted:
  // 6:00 on 1899-12-29 is -1 - 0.25 = -1.25.
  const TCase Cases[] = {
      {"1/2/2000 13:00", D + EncodeTime(13, 0, 0, 0)},
      {"1/2/2000 1:02:03 PM", D + EncodeTime(13, 2, 3, 0)},
      {" 1/2/2000 ", D},
      {"13:00", EncodeTime(13, 0, 0, 0)},
      {"12/29/1899 6:00 AM", -1.25},
      {"1/1/0001 23:59:59", -693593 - EncodeTime(23, 59, 59, 0)},
  };
  for (const TCase& C : Cases) EXPECT_EQ(StrToDateTime(C.Text), C.Value) << C.Text;
  for (const char* Text : {"", "1/2/2000 25:00", "1/2/2000 x", "1/2/2000 1:00 y", "x 1/2/2000", "13:00 1/2/2000"}) {
    TDateTime V = 7;
    EXPECT_FALSE(TryStrToDateTime(Text, V)) << Text;
    EXPECT_EQ(V, 7);
  }
  try {
    StrToDateTime("1/2/2000 25:00");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'1/2/2000 25:00' is not a valid date and time");
  }
}

// What the text shows of a time: the millisecond is left out by the long time formats.
TDateTime ToTheSecond(TDateTime ATime) {
  // Drops the milliseconds without rounding: 23:59:59.999 becomes 23:59:59 and not the next
  // midnight.
  int H = 0, N = 0, S = 0, Z = 0;
  DecodeTime(ATime, H, N, S, Z);
  return EncodeTime(H, N, S, 0);
}

TEST_F(DateParsing, TextsReadBackInEverySetting) {
  std::vector<TDateTime> Days;
  // Each day around zero, where the sign changes, then a sample of the whole range.
  for (TDateTime D = EncodeDate(1899, 1, 1); D <= EncodeDate(1901, 12, 31); D += 1) Days.push_back(D);
  for (TDateTime D = EncodeDate(1, 1, 1); D <= EncodeDate(9999, 12, 31); D += 97) Days.push_back(D);
  // Steps of 97 days from year 1 stop eight days short of the end, so the last day is added by
  // hand.
  Days.push_back(EncodeDate(9999, 12, 31));
  std::vector<TDateTime> Times;
  // Gathers the seconds around noon and the ends of the day, where a 12-hour text is easiest to
  // misread: both 0 and 43200 show the hour as 12.
  for (int S : {0, 1, 3599, 43199, 43200, 43201, 47229, 86399})
    Times.push_back(EncodeTime(S / 3600, S / 60 % 60, S % 60, 0));
  Times.push_back(EncodeTime(23, 59, 59, 999));
  Times.push_back(EncodeTime(0, 0, 0, 500));
  for (TPreset P : {psDefault, psDotted, psIso}) {
    Apply(P);
    for (TDateTime D : Days) ASSERT_EQ(StrToDate(DateToStr(D)), D) << P << " " << DateToStr(D);
    for (TDateTime T : Times) ASSERT_EQ(StrToTime(TimeToStr(T)), ToTheSecond(T)) << P << " " << TimeToStr(T);
    // There are ten times and the index moves by seven, which shares no factor with ten, so each
    // time gets paired with days.
    for (size_t I = 0; I < Days.size(); I += 7) {
      const TDateTime T = Times[I % Times.size()];
      const TDateTime V = Join(Days[I], T);
      ASSERT_EQ(StrToDateTime(DateTimeToStr(V)), Join(Days[I], ToTheSecond(T))) << P << " " << DateTimeToStr(V);
    }
  }
}

}  // namespace
