// WSComCtrls: the peer interfaces of the ComCtrls unit's kinds — up-downs, date-time pickers
// and month calendars. Dates cross as the component library counts them: days since
// 1899-12-30, the time of day as the fraction (0 for a date: no limit).
#pragma once

#include "platform/ws/WSControls.h"

namespace ZorWS {

// An up-down: two arrow buttons. A press of one reports WSClicked; the control then asks
// which one it was and steps its own position.
class TWSCustomUpDown : public TWSControl {
public:
  // AVertical: the arrows point up and down, else left and right.
  virtual void SetOrientation(bool AVertical) = 0;
  // 0: the arrow toward Max (up or right) was pressed last, 1: the one toward Min.
  virtual int LastButton() const = 0;
  // The position and what a press does with it, for a window that keeps a position of its
  // own; the control still steps its position by its own rule.
  virtual void SetParams(int APosition, int AMin, int AMax, int AIncrement, bool AWrap) {
    (void)APosition, (void)AMin, (void)AMax, (void)AIncrement, (void)AWrap;
  }
};

// A box that shows and edits a date or a time; a change by the user reports WSChanged.
class TWSDateTimePicker : public TWSControl {
public:
  // AKind: 0 date, 1 time. ALongDate: the long date format. ADropDown: the date is picked in
  // a calendar that drops down (else only stepped with arrows).
  virtual void SetKind(int AKind, bool ALongDate, bool ADropDown) = 0;
  virtual void SetDateTime(double AValue) = 0;
  virtual double DateTime() const = 0;
  virtual void SetRange(double AMinDate, double AMaxDate) = 0;
};

// A month calendar; a date picked by the user reports WSChanged.
class TWSMonthCalendar : public TWSControl {
public:
  // The date part only counts.
  virtual void SetDate(double AValue) = 0;
  virtual double Date() const = 0;
  virtual void SetRange(double AMinDate, double AMaxDate) = 0;
  virtual void SetWeekNumbers(bool AValue) = 0;
};

}  // namespace ZorWS
