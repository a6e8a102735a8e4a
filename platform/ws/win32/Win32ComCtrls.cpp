// Win32ComCtrls: the Win32 peers of the ComCtrls unit's kinds, as the common controls' own
// classes — msctls_updown32, SysDateTimePick32 and SysMonthCal32; dates cross as SYSTEMTIME.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ws/WSComCtrls.h"
#include "platform/ws/win32/Win32WidgetSet.h"
// NOTE: after windows.h (Win32WidgetSet.h), which commctrl.h needs first.
#include <commctrl.h>

namespace ZorWin32 {

namespace {

// ---------------------------------------------------------------- dates

// FILETIME counts 100 ns from 1601-01-01, which is 109205 days before day 0 (1899-12-30).
constexpr int64_t DaysBeforeZero = 109205;
constexpr int64_t MSecsPerDay = 86400000;
constexpr int64_t TicksPerMSec = 10000;

// NOTE: before day 0 the time still counts forward from the date's midnight. Dates before
// 1601 (which SYSTEMTIME cannot hold) become 1601-01-01.
SYSTEMTIME ToSystemTime(double AValue) {
  const double Days = std::trunc(AValue);
  const int64_t MSecs = std::min<int64_t>(std::llround(std::fabs(AValue - Days) * MSecsPerDay), MSecsPerDay - 1);
  const int64_t Ticks = std::max<int64_t>(0, ((static_cast<int64_t>(Days) + DaysBeforeZero) * MSecsPerDay + MSecs) * TicksPerMSec);
  ULARGE_INTEGER U;
  U.QuadPart = static_cast<ULONGLONG>(Ticks);
  const FILETIME F{U.LowPart, U.HighPart};
  SYSTEMTIME S{};
  ::FileTimeToSystemTime(&F, &S);
  return S;
}

double FromSystemTime(const SYSTEMTIME& AValue) {
  SYSTEMTIME S = AValue;
  S.wDayOfWeek = 0;
  FILETIME F;
  if (!::SystemTimeToFileTime(&S, &F)) return 0;
  ULARGE_INTEGER U;
  U.LowPart = F.dwLowDateTime;
  U.HighPart = F.dwHighDateTime;
  const int64_t MSecs = static_cast<int64_t>(U.QuadPart / TicksPerMSec);
  const double Days = static_cast<double>(MSecs / MSecsPerDay - DaysBeforeZero);
  const double Time = static_cast<double>(MSecs % MSecsPerDay) / MSecsPerDay;
  return Days < 0 ? Days - Time : Days + Time;
}

// The date of a SYSTEMTIME only (a month calendar leaves its time fields as they were).
double DateOf(const SYSTEMTIME& AValue) {
  SYSTEMTIME S{};
  S.wYear = AValue.wYear;
  S.wMonth = AValue.wMonth;
  S.wDay = AValue.wDay;
  return FromSystemTime(S);
}

// A range of dates for DTM_SETRANGE and MCM_SETRANGE: a limit of 0 is none; the last day
// counts to its last millisecond, since a value on it may have a time of day.
struct TRange {
  SYSTEMTIME Ends[2] = {};
  WPARAM Flags = 0;
  TRange(double AMinDate, double AMaxDate) {
    if (AMinDate != 0) {
      Ends[0] = ToSystemTime(std::trunc(AMinDate));
      Flags |= GDTR_MIN;
    }
    if (AMaxDate != 0) {
      Ends[1] = ToSystemTime(std::trunc(AMaxDate));
      Ends[1].wHour = 23, Ends[1].wMinute = 59, Ends[1].wSecond = 59, Ends[1].wMilliseconds = 999;
      Flags |= GDTR_MAX;
    }
  }
  LPARAM Param() const { return reinterpret_cast<LPARAM>(Ends); }
};

// A value set that the window could not show (too early for SYSTEMTIME or the class): it is
// answered in place of what the window shows until the person picks another one, so that
// taking the window's value back into the control loses nothing.
struct THeld {
  double Value = 0;
  bool Held = false;
  void Set(double ASet, double AShown) {
    Value = ASet;
    Held = std::fabs(ASet - AShown) * MSecsPerDay >= 1;
  }
  double Or(double AShown) const { return Held ? Value : AShown; }
};

// ---------------------------------------------------------------- up-down

// NOTE: the window's own stepping is refused: a press tells the control which arrow it was
// (told by where the press was), and the control steps by its own rule and gives the window
// the new position.
class TWin32UpDown final : public TPeer<ZorWS::TWSCustomUpDown> {
public:
  explicit TWin32UpDown(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    UseCommonControls(ICC_UPDOWN_CLASS);
    Create(P, UPDOWN_CLASSW, Style(), 0, true);
  }
  void SetOrientation(bool AVertical) override {
    if (AVertical == FVertical) return;
    FVertical = AVertical;
    Remake();
  }
  int LastButton() const override { return FLast; }
  void SetParams(int APosition, int AMin, int AMax, int AIncrement, bool AWrap) override {
    FPosition = APosition, FMin = AMin, FMax = AMax, FIncrement = AIncrement;
    if (AWrap != FWrap) {
      FWrap = AWrap;
      Remake();
    } else {
      Apply();
    }
  }

  LRESULT Notify(NMHDR* AHeader) override {
    if (AHeader->code != UDN_DELTAPOS) return 0;
    // Which half of the window the press was in: up or right is the arrow toward Max.
    RECT R;
    ::GetClientRect(FHandle, &R);
    FLast = FVertical ? (FPress.y < R.bottom / 2 ? 0 : 1) : (FPress.x >= R.right / 2 ? 0 : 1);
    UserClicked();
    return TRUE;
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (AMsg == WM_LBUTTONDOWN || AMsg == WM_LBUTTONDBLCLK)
      FPress = {static_cast<short>(LOWORD(L)), static_cast<short>(HIWORD(L))};
    return TPeer::Message(AMsg, W, L, Done);
  }

private:
  // NOTE: the window takes its direction and wrapping only when it is made.
  DWORD Style() const { return WS_CLIPSIBLINGS | (FVertical ? 0 : UDS_HORZ) | (FWrap ? UDS_WRAP : 0); }
  void Remake() {
    Recreate(Style(), 0);
    Apply();
  }
  void Apply() {
    TQuiet Q(FQuiet);
    ::SendMessageW(FHandle, UDM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    UDACCEL Accel{0, static_cast<UINT>(std::max(1, FIncrement))};
    ::SendMessageW(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&Accel));
    ::SendMessageW(FHandle, UDM_SETPOS32, 0, static_cast<LPARAM>(FPosition));
  }
  bool FVertical = true;
  bool FWrap = false;
  int FPosition = 0, FMin = 0, FMax = 100, FIncrement = 1;
  int FLast = 0;
  POINT FPress{};
};

// ---------------------------------------------------------------- date-time picker

class TWin32DateTimePicker final : public TPeer<ZorWS::TWSDateTimePicker> {
public:
  explicit TWin32DateTimePicker(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    UseCommonControls(ICC_DATE_CLASSES);
    Create(P, DATETIMEPICK_CLASSW, WS_TABSTOP | WS_CLIPSIBLINGS | FStyle, WS_EX_CLIENTEDGE);
  }
  // NOTE: the window takes its format only when it is made.
  void SetKind(int AKind, bool ALongDate, bool ADropDown) override {
    const DWORD Style = AKind == 1 ? DTS_TIMEFORMAT : (ALongDate ? DTS_LONGDATEFORMAT : DTS_SHORTDATEFORMAT) | (ADropDown ? 0 : DTS_UPDOWN);
    if (Style == FStyle) return;
    const double Value = DateTime();
    FStyle = Style;
    Recreate(WS_TABSTOP | WS_CLIPSIBLINGS | FStyle, WS_EX_CLIENTEDGE);
    ApplyRange();
    SetDateTime(Value);
  }
  void SetDateTime(double AValue) override {
    TQuiet Q(FQuiet);
    const SYSTEMTIME S = ToSystemTime(AValue);
    ::SendMessageW(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&S));
    FHeld.Set(AValue, Shown());
  }
  double DateTime() const override { return FHeld.Or(Shown()); }
  void SetRange(double AMinDate, double AMaxDate) override {
    FMin = AMinDate, FMax = AMaxDate;
    ApplyRange();
  }
  LRESULT Notify(NMHDR* AHeader) override {
    switch (AHeader->code) {
      case DTN_DATETIMECHANGE:
        if (!FQuiet) FHeld.Held = false;
        UserChanged();
        break;
      default: break;
    }
    return 0;
  }

private:
  double Shown() const {
    SYSTEMTIME S{};
    return ::SendMessageW(FHandle, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&S)) == GDT_VALID ? FromSystemTime(S) : 0;
  }
  void ApplyRange() {
    TQuiet Q(FQuiet);
    const TRange R(FMin, FMax);
    ::SendMessageW(FHandle, DTM_SETRANGE, R.Flags, R.Param());
  }
  DWORD FStyle = DTS_SHORTDATEFORMAT;
  double FMin = 0, FMax = 0;
  THeld FHeld;
};

// ---------------------------------------------------------------- month calendar

class TWin32MonthCalendar final : public TPeer<ZorWS::TWSMonthCalendar> {
public:
  explicit TWin32MonthCalendar(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    UseCommonControls(ICC_DATE_CLASSES);
    Create(P, MONTHCAL_CLASSW, WS_TABSTOP | WS_CLIPSIBLINGS, 0);
  }
  void SetDate(double AValue) override {
    TQuiet Q(FQuiet);
    const SYSTEMTIME S = ToSystemTime(std::trunc(AValue));
    ::SendMessageW(FHandle, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&S));
    FHeld.Set(std::trunc(AValue), Shown());
  }
  double Date() const override { return FHeld.Or(Shown()); }
  void SetRange(double AMinDate, double AMaxDate) override {
    TQuiet Q(FQuiet);
    const TRange R(AMinDate, AMaxDate);
    ::SendMessageW(FHandle, MCM_SETRANGE, R.Flags, R.Param());
  }
  void SetWeekNumbers(bool AValue) override {
    TQuiet Q(FQuiet);
    ChangeStyle(FHandle, MCS_WEEKNUMBERS, AValue ? MCS_WEEKNUMBERS : 0);
  }
  LRESULT Notify(NMHDR* AHeader) override {
    switch (AHeader->code) {
      case MCN_SELCHANGE:
      case MCN_SELECT:
        if (!FQuiet) FHeld.Held = false;
        UserChanged();
        break;
      default: break;
    }
    return 0;
  }

private:
  double Shown() const {
    SYSTEMTIME S{};
    return ::SendMessageW(FHandle, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&S)) ? DateOf(S) : 0;
  }
  THeld FHeld;
};

}  // namespace

ZOR_WIN32_PEER("TCustomUpDown", TWin32UpDown);
ZOR_WIN32_PEER("TDateTimePicker", TWin32DateTimePicker);
ZOR_WIN32_PEER("TMonthCalendar", TWin32MonthCalendar);

}  // namespace ZorWin32
