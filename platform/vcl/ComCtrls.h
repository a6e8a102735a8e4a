// ComCtrls: the common controls that hold one value — the up-down, the date-time picker and
// the month calendar (the list and tree views follow in ComCtrlsViews).
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/SysUtils.h"

// ============================================================ up-down

enum TUDAlignButton { udLeft, udRight };
ZOR_DECLARE_ENUM(TUDAlignButton);
enum TUDOrientation { udHorizontal, udVertical };
ZOR_DECLARE_ENUM(TUDOrientation);
enum TUDBtnType { btNext, btPrev };
ZOR_DECLARE_ENUM(TUDBtnType);

// A pair of arrow buttons that step a 16-bit position, optionally shown in another control.
class TCustomUpDown : public TWinControl {
  ZOR_CLASS(TCustomUpDown)
  explicit TCustomUpDown(TComponent* AOwner);

  // The two ends of the position's range; a change brings Position back within them.
  int16_t Min() const { return FMin; }
  void SetMin(int16_t AValue);
  int16_t Max() const { return FMax; }
  void SetMax(int16_t AValue);
  // NOTE: kept between Min and Max, whichever of them is the smaller (Min may exceed Max: the
  // arrows then count down). Outside form file reading a change shows the position in the
  // associated control.
  int16_t GetPosition() const { return FPosition; }
  void SetPosition(int16_t AValue);
  // The same as GetPosition.
  int16_t Position() const { return FPosition; }
  // The step of one click.
  int Increment() const { return FIncrement; }
  void SetIncrement(int AValue) {
    FIncrement = AValue;
    QueuePush(pdKind);
  }
  // Whether stepping past one end goes on at the other.
  bool Wrap() const { return FWrap; }
  void SetWrap(bool AValue) {
    FWrap = AValue;
    QueuePush(pdKind);
  }
  // Whether the arrow keys step the position while the associated control has the focus.
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool AValue) { FArrowKeys = AValue; }
  // Whether the associated control shows thousands separators (1,000).
  bool Thousands() const { return FThousands; }
  void SetThousands(bool AValue) { FThousands = AValue; }
  // Layout settings kept as state: the side of the associated control, the arrows' direction.
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton AValue) { FAlignButton = AValue; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation AValue);
  // The control (an edit) whose text shows the position; it gets the position's text at once.
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* AValue);
  // What a click on an arrow does: steps by Increment toward Max (btNext) or Min (btPrev),
  // stopping at the end or wrapping; then OnClick runs.
  void ClickButton(TUDBtnType AButton);
  // The arrow clicked last (btNext before any click).
  TUDBtnType LastButton() const { return FLastButton; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TCustomUpDown);
  void CreateWnd() override;

protected:
  // A press of an arrow in the window: the click of that button.
  void WSClicked() override;
  // The position and the rule of a click, for a window that shows a position of its own.
  void PushState(uint8_t AWhat) override;

private:
  void UpdateAssociate();
  int16_t FMin = 0, FMax = 100, FPosition = 0;
  int FIncrement = 1;
  bool FWrap = false;
  bool FArrowKeys = true;
  bool FThousands = true;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
  TUDBtnType FLastButton = btNext;
  TWinControl* FAssociate = nullptr;
};

class TUpDown : public TCustomUpDown {
  ZOR_CLASS(TUpDown)
  using TCustomUpDown::TCustomUpDown;
};

// ============================================================ dates

ZOR_EXCEPTION_CLASS(ECommonCalendarError, Exception);

enum TDateTimeKind { dtkDate, dtkTime };
ZOR_DECLARE_ENUM(TDateTimeKind);
enum TDTDateMode { dmComboBox, dmUpDown };
ZOR_DECLARE_ENUM(TDTDateMode);
enum TDTDateFormat { dfShort, dfLong };
ZOR_DECLARE_ENUM(TDTDateFormat);
enum TDTCalAlignment { dtaLeft, dtaRight };
ZOR_DECLARE_ENUM(TDTCalAlignment);

namespace ZorDetail {
// The value of a calendar control: a date and time with optional limits on the date.
struct TCalendarValue {
  TDateTime Value = 0;
  TDateTime MinDate = 0;  // 0: no limit
  TDateTime MaxDate = 0;
  // The date part and the time part (the latter always 0 <= t < 1).
  static TDateTime DatePart(TDateTime AValue);
  static TDateTime TimePart(TDateTime AValue);
  static TDateTime Combine(TDateTime ADate, TDateTime ATime);
  // ECommonCalendarError "Date exceeds maximum of D" / "Date is less than minimum of D".
  void Check(TDateTime AValue) const;
};
}  // namespace ZorDetail

#ifdef ZOR_GEN4
#define ZOR_CALENDAR_OVERRIDE override
#else
#define ZOR_CALENDAR_OVERRIDE
#endif

#ifdef ZOR_GEN4
// The base of the calendar controls: one date and time value within optional limits.
class TCommonCalendar : public TWinControl {
  ZOR_CLASS(TCommonCalendar)
  // Starts at today, no time.
  explicit TCommonCalendar(TComponent* AOwner);
  // The date part of the value.
  TDateTime Date() const { return ZorDetail::TCalendarValue::DatePart(FCal.Value); }
  TDateTime GetDate() const { return Date(); }
  // Replaces the date part and keeps the time part; the limits as for SetDateTime.
  void SetDate(TDateTime AValue);
  // The whole value.
  TDateTime DateTime() const { return FCal.Value; }
  // ECommonCalendarError when the date lies outside MinDate..MaxDate (outside form file
  // reading); a change runs OnChange.
  virtual void SetDateTime(TDateTime AValue);
  // The earliest and latest dates allowed; 0: no limit.
  TDateTime MinDate() const { return FCal.MinDate; }
  void SetMinDate(TDateTime AValue);
  TDateTime MaxDate() const { return FCal.MaxDate; }
  void SetMaxDate(TDateTime AValue);

  // Fired when the value changes.
  TNotifyEvent OnChange;

protected:
  // Shows the value and the limits in the window, if there is one and the change did not
  // come from it.
  virtual void CalendarToPeer() {}

private:
  ZorDetail::TCalendarValue FCal;
};
using TDateTimePickerBase = TCommonCalendar;
#else
using TDateTimePickerBase = TWinControl;
#endif

// A box that shows a date or a time and drops down a calendar.
class TDateTimePicker : public TDateTimePickerBase {
  ZOR_CLASS(TDateTimePicker)
  // Starts at now: today and the present time of day.
  explicit TDateTimePicker(TComponent* AOwner);
#ifndef ZOR_GEN4
  // The date part of the value; setting it keeps the time part.
  TDateTime Date() const { return ZorDetail::TCalendarValue::DatePart(FCal.Value); }
  TDateTime GetDate() const { return Date(); }
  void SetDate(TDateTime AValue);
  // The whole value; outside the limits ECommonCalendarError (not while a form file is read).
  TDateTime DateTime() const { return FCal.Value; }
  void SetDateTime(TDateTime AValue);
  // The earliest and latest dates allowed; 0: no limit.
  TDateTime MinDate() const { return FCal.MinDate; }
  void SetMinDate(TDateTime AValue);
  TDateTime MaxDate() const { return FCal.MaxDate; }
  void SetMaxDate(TDateTime AValue);
  // Fired when the value changes.
  TNotifyEvent OnChange;
#endif
  // The time part of the value.
  TDateTime Time() const { return ZorDetail::TCalendarValue::TimePart(DateTime()); }
  // Replaces the time part (the fraction of AValue) and keeps the date part.
  void SetTime(TDateTime AValue);
  // What the box shows and edits (the date or the time) and how: settings kept as state.
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind AValue);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat AValue);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode AValue);
  TDTCalAlignment CalAlignment() const { return FCalAlignment; }
  void SetCalAlignment(TDTCalAlignment AValue) { FCalAlignment = AValue; }
  // With ShowCheckbox the box has a check box; Checked is its state.
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool AValue) { FShowCheckbox = AValue; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue) { FChecked = AValue; }
  // Whether typed text fires OnUserInput (kept as a setting).
  bool ParseInput() const { return FParseInput; }
  void SetParseInput(bool AValue) { FParseInput = AValue; }
  void CreateWnd() override;
  // Takes back a value the user changed.
  void DestroyWnd() override;

protected:
  // The user changed the date (date kind) or the time (time kind); the other part stays.
  void WSChanged() override;
  void CalendarToPeer() ZOR_CALENDAR_OVERRIDE;

private:
  void KindToPeer();
#ifndef ZOR_GEN4
  ZorDetail::TCalendarValue FCal;
#endif
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  TDTCalAlignment FCalAlignment = dtaLeft;
  bool FShowCheckbox = false;
  bool FChecked = true;
  bool FParseInput = false;
};

// A month calendar that shows one month and marks the chosen date.
class TMonthCalendar : public TDateTimePickerBase {
  ZOR_CLASS(TMonthCalendar)
  // Starts at today, no time.
  explicit TMonthCalendar(TComponent* AOwner);
#ifndef ZOR_GEN4
  // The date part of the value; setting it keeps the time part.
  TDateTime Date() const { return ZorDetail::TCalendarValue::DatePart(FCal.Value); }
  TDateTime GetDate() const { return Date(); }
  void SetDate(TDateTime AValue);
  // The whole value; outside the limits ECommonCalendarError (not while a form file is read).
  TDateTime DateTime() const { return FCal.Value; }
  void SetDateTime(TDateTime AValue);
  // The earliest and latest dates allowed; 0: no limit.
  TDateTime MinDate() const { return FCal.MinDate; }
  void SetMinDate(TDateTime AValue);
  TDateTime MaxDate() const { return FCal.MaxDate; }
  void SetMaxDate(TDateTime AValue);
  // Fired when the value changes.
  TNotifyEvent OnChange;
#endif
  // Appearance settings kept as state.
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool AValue);
  bool ShowToday() const { return FShowToday; }
  void SetShowToday(bool AValue) { FShowToday = AValue; }
  void CreateWnd() override;
  // Takes back a date the user picked.
  void DestroyWnd() override;

protected:
  // The user picked a date; the time part stays.
  void WSChanged() override;
  void CalendarToPeer() ZOR_CALENDAR_OVERRIDE;

private:
#ifndef ZOR_GEN4
  ZorDetail::TCalendarValue FCal;
#endif
  bool FWeekNumbers = false;
  bool FShowToday = true;
};

#if __has_include("platform/vcl/ComCtrlsViews.h")
#include "platform/vcl/ComCtrlsViews.h"
#endif
