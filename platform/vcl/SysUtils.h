// SysUtils: exceptions, string and number conversions, dates and times, file names.
#pragma once

// Every public header of the library includes this one, so this is where a compiler that is
// not in C++20 mode learns it at once, rather than from the first constraint deep inside.
#if !defined(__cplusplus) || __cplusplus <= 201703L
#error "ZorRegComp needs C++20: compile with -std=c++20 (or newer)"
#endif

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- exceptions

// The general exception class: every error the library raises carries a message.
class Exception : public std::exception {
public:
  explicit Exception(std::string AMessage) : FMessage(std::move(AMessage)) {}
  // The message as raised.
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string AValue) { FMessage = std::move(AValue); }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// Declares an exception class that adds nothing but its type.
#define ZOR_EXCEPTION_CLASS(Name, Base)                     \
  class Name : public Base {                                \
  public:                                                   \
    using Base::Base;                                       \
  }

ZOR_EXCEPTION_CLASS(EConvertError, Exception);      // a text that does not convert
ZOR_EXCEPTION_CLASS(EInvalidCast, Exception);       // an object of the wrong class
ZOR_EXCEPTION_CLASS(EInvalidOperation, Exception);  // an operation the object's state forbids
ZOR_EXCEPTION_CLASS(EListError, Exception);         // a list index out of bounds
ZOR_EXCEPTION_CLASS(EStringListError, EListError);
ZOR_EXCEPTION_CLASS(EComponentError, Exception);    // component naming and ownership
ZOR_EXCEPTION_CLASS(EStreamError, Exception);
ZOR_EXCEPTION_CLASS(EReadError, EStreamError);
ZOR_EXCEPTION_CLASS(EWriteError, EStreamError);
ZOR_EXCEPTION_CLASS(EFOpenError, EStreamError);
ZOR_EXCEPTION_CLASS(EFCreateError, EStreamError);
ZOR_EXCEPTION_CLASS(EFilerError, EStreamError);     // form files: reading and writing
ZOR_EXCEPTION_CLASS(EClassNotFound, EFilerError);
ZOR_EXCEPTION_CLASS(EParserError, EFilerError);     // a form file's text that does not parse
ZOR_EXCEPTION_CLASS(EPropertyError, Exception);     // unknown or read-only published property
ZOR_EXCEPTION_CLASS(EOSError, Exception);           // an operating-system call failed
ZOR_EXCEPTION_CLASS(ERegistryException, Exception); // registry store failures
ZOR_EXCEPTION_CLASS(EIniFileException, Exception);  // INI store failures

// ---------------------------------------------------------------- strings and numbers

std::string IntToStr(int64_t AValue);
// Decimal (optionally signed) or $hex text to a 32-bit integer; EConvertError
// "'S' is not a valid integer value" otherwise.
int32_t StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);
int32_t StrToIntDef(std::string_view S, int32_t ADefault);
// Tries the conversion of StrToInt without raising.
bool TryStrToInt(std::string_view S, int32_t& AValue);
bool TryStrToInt64(std::string_view S, int64_t& AValue);
std::string FloatToStr(double AValue);
double StrToFloat(std::string_view S);
bool TryStrToFloat(std::string_view S, double& AValue);
std::string IntToHex(uint64_t AValue, int ADigits);

// Compares without regard to ASCII case: <0, 0 or >0.
int CompareText(std::string_view S1, std::string_view S2);
int CompareStr(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
// Quotes S with Quote, doubling every Quote inside.
std::string QuotedStr(std::string_view S, char Quote = '\'');
// True when S is a valid identifier: a letter or '_', then letters, digits and '_'.
bool IsValidIdent(std::string_view S);

// ---------------------------------------------------------------- dates and times

// Days since 1899-12-30; the fraction is the time of day.
// NOTE: before 1899-12-30 the fraction still counts forward into the day: -1.25 is
// 1899-12-29 06:00. Values run from 0001-01-01 to 9999-12-31.
using TDateTime = double;

// The formats used by the conversions below. A program may change them at any time.
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char DecimalSeparator = '.';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  int TwoDigitYearCenturyWindow = 50;
};

// The current format settings.
TFormatSettings& FormatSettings();

TDateTime EncodeDate(int Year, int Month, int Day);  // EConvertError on an invalid date
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& AValue);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& AValue);
// Both round to the millisecond; EConvertError for a value outside the range or not a number.
void DecodeDate(TDateTime AValue, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime AValue, int& Hour, int& Min, int& Sec, int& MSec);
bool IsLeapYear(int Year);
TDateTime Date();  // today, no time
TDateTime Time();  // now, no date
TDateTime Now();

// Formats with the customary specifiers (d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn
// s ss z zzz am/pm a/p ampm / : c t tt and quoted literals).
std::string FormatDateTime(std::string_view Format, TDateTime AValue);
std::string DateToStr(TDateTime AValue);      // ShortDateFormat
std::string TimeToStr(TDateTime AValue);      // LongTimeFormat
std::string DateTimeToStr(TDateTime AValue);  // date, then the time unless it is midnight
// Parse in the current settings; EConvertError "'S' is not a valid date" (time; date and time).
TDateTime StrToDate(std::string_view S);
TDateTime StrToTime(std::string_view S);
TDateTime StrToDateTime(std::string_view S);
bool TryStrToDate(std::string_view S, TDateTime& AValue);
bool TryStrToTime(std::string_view S, TDateTime& AValue);
bool TryStrToDateTime(std::string_view S, TDateTime& AValue);

// ---------------------------------------------------------------- files

// The separator between folders on this platform.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif
// The end of a line in the texts this platform's string lists give.
#ifdef _WIN32
inline constexpr const char* sLineBreak = "\r\n";
#else
inline constexpr const char* sLineBreak = "\n";
#endif

// The folder part of a file name, with its trailing separator ("" when there is none).
std::string ExtractFilePath(std::string_view FileName);
std::string ExtractFileName(std::string_view FileName);
std::string ExtractFileExt(std::string_view FileName);
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
std::string IncludeTrailingPathDelimiter(std::string_view S);
std::string ExcludeTrailingPathDelimiter(std::string_view S);
bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Name);
bool DeleteFile(const std::string& FileName);
