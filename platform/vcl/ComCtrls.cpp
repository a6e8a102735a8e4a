// ComCtrls: the up-down and the calendar controls.
#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/vcl/ControlsPublish.h"
#include "platform/ws/WSComCtrls.h"

using namespace ZorControls;

// Implements the controls that hold a single value: an up-down stepping a 16-bit position, and a
// date-time picker and a month calendar built on one shared date value. Setters store the value
// first and then hand it to the window's peer if there is one; creating the window repeats the
// hand-over for what was set earlier. In the other direction WSClicked and WSChanged read the peer
// and go through the same setters, so limits and events apply to the user's input too. Clamping
// and limit checks are suspended while csLoading is set.
ZOR_IMPLEMENT_ENUM(TUDAlignButton, "udLeft", "udRight")
ZOR_IMPLEMENT_ENUM(TUDOrientation, "udHorizontal", "udVertical")
ZOR_IMPLEMENT_ENUM(TUDBtnType, "btNext", "btPrev")
ZOR_IMPLEMENT_ENUM(TDateTimeKind, "dtkDate", "dtkTime")
ZOR_IMPLEMENT_ENUM(TDTDateMode, "dmComboBox", "dmUpDown")
ZOR_IMPLEMENT_ENUM(TDTDateFormat, "dfShort", "dfLong")
ZOR_IMPLEMENT_ENUM(TDTCalAlignment, "dtaLeft", "dtaRight")

// ------------------------------------------------------------------ up-down

ZOR_IMPLEMENT_CLASS(TCustomUpDown, TWinControl) {}

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 16, 24); }

void TCustomUpDown::SetMin(int16_t AValue) {
  FMin = AValue;
  // Setting the position to itself clamps it to the new range: with Position 5, SetMin(10) moves
  // it to 10. It also queues the push that carries the new limit.
  SetPosition(FPosition);
}

void TCustomUpDown::SetMax(int16_t AValue) {
  FMax = AValue;
  SetPosition(FPosition);
}

void TCustomUpDown::SetPosition(int16_t AValue) {
  QueuePush(pdKind);
  // While a form file is read the limits may not have arrived yet, so the value is stored
  // unclamped. Loaded calls this method again to clamp it and to fill the associated control.
  if (HasState(csLoading)) {
    FPosition = AValue;
    return;
  }
  // std::clamp needs a low bound that is not above the high one, so the ends are ordered first:
  // Min 10 and Max 0 give the range 0..10.
  FPosition = std::clamp(AValue, std::min(FMin, FMax), std::max(FMin, FMax));
  UpdateAssociate();
}

void TCustomUpDown::SetAssociate(TWinControl* AValue) {
  // The up-down can't be its own associate; that request counts as none.
  if (AValue == this) AValue = nullptr;
  FAssociate = AValue;
  if (!AValue) return;
  // Asks to be told when the control is freed, so that Notification can drop the pointer before it
  // dangles.
  AValue->FreeNotification(this);
  if (!HasState(csLoading)) UpdateAssociate();
}

void TCustomUpDown::ClickButton(TUDBtnType AButton) {
  // Stored before Click runs, so an OnClick handler can read LastButton.
  FLastButton = AButton;
  const int Lo = std::min(FMin, FMax), Hi = std::max(FMin, FMax);
  // The direction follows Max, not the larger number. With Min 10 and Max 0, btNext gives false ==
  // true, hence -1 and a step down toward 0; btPrev gives +1.
  const int Toward = (FMax >= FMin) == (AButton == btNext) ? 1 : -1;
  // Computed as int, so that 32767 + 1 becomes 32768 and is caught by the tests below instead of
  // overflowing 16 bits.
  int Next = FPosition + Toward * FIncrement;
  // Wrapping lands exactly on the other end and carries no remainder: in 0..100, a step of 5 from
  // 98 gives 103, which becomes 0 with FWrap and 100 without.
  if (Next > Hi) Next = FWrap ? Lo : Hi;
  if (Next < Lo) Next = FWrap ? Hi : Lo;
  // The cast loses nothing, because Next now lies between two 16-bit ends.
  SetPosition(static_cast<int16_t>(Next));
  Click();
}

void TCustomUpDown::SetOrientation(TUDOrientation AValue) {
  FOrientation = AValue;
  if (auto* P = PeerAs<ZorWS::TWSCustomUpDown>()) P->SetOrientation(AValue == udVertical);
}

void TCustomUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  // PushState doesn't carry the orientation, so a value set before the window existed must be
  // handed over here.
  if (auto* P = PeerAs<ZorWS::TWSCustomUpDown>()) P->SetOrientation(FOrientation == udVertical);
}

void TCustomUpDown::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  if (auto* P = PeerAs<ZorWS::TWSCustomUpDown>(); P && (AWhat & pdKind))
    P->SetParams(FPosition, FMin, FMax, FIncrement, FWrap);
}

void TCustomUpDown::WSClicked() {
  // The peer numbers its buttons: 0 is the next button, and another number counts as the previous
  // one.
  if (auto* P = PeerAs<ZorWS::TWSCustomUpDown>()) ClickButton(P->LastButton() == 0 ? btNext : btPrev);
}

void TCustomUpDown::Loaded() {
  // The base call comes first, since SetPosition clamps and writes the associate's text only once
  // csLoading is off.
  TWinControl::Loaded();
  SetPosition(FPosition);
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == FAssociate) FAssociate = nullptr;
  TWinControl::Notification(AComponent, Operation);
}

void TCustomUpDown::UpdateAssociate() {
  if (!FAssociate) return;
  // The digits are taken without the sign, so that grouping can't put a comma behind it: -100
  // would become "-,100". Widening to int first gives -32768 a positive counterpart.
  std::string Digits = IntToStr(std::abs(static_cast<int>(FPosition)));
  if (FThousands)
    for (int I = static_cast<int>(Digits.size()) - 3; I > 0; I -= 3) Digits.insert(static_cast<size_t>(I), ",");
  FAssociate->SetText(FPosition < 0 ? "-" + Digits : Digits);
}

// The last argument of the properties registered here repeats the field's initial value in the
// class declaration; keep the two in step.
ZOR_IMPLEMENT_CLASS(TUpDown, TCustomUpDown) {
  b.Enum<TUDAlignButton>("AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton, udRight);
  b.Object<TWinControl>("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
  b.Bool("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys, true);
  PublishEnabled(b);
  b.Int("Min", &TUpDown::Min, &TUpDown::SetMin, 0).TypeName = "SmallInt";
  b.Int("Max", &TUpDown::Max, &TUpDown::SetMax, 100).TypeName = "SmallInt";
  b.Int("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1);
  b.Enum<TUDOrientation>("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation, udVertical);
  PublishPopupMenu(b);
  b.Int("Position", &TUpDown::GetPosition, &TUpDown::SetPosition, 0).TypeName = "SmallInt";
  PublishTabs(b, false);
  b.Bool("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands, true);
  PublishVisible(b);
  b.Bool("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap, false);
  PublishWinEvents(b);
}

// ------------------------------------------------------------------ calendar values

namespace ZorDetail {
// Truncation goes toward zero, which suits negative days: -1.25 is day -1 at 06:00, where rounding
// down would give day -2.
TDateTime TCalendarValue::DatePart(TDateTime AValue) { return std::trunc(AValue); }
// The absolute value makes the fraction count forward on negative days too: -1.25 gives 0.25.
TDateTime TCalendarValue::TimePart(TDateTime AValue) { return std::fabs(AValue - std::trunc(AValue)); }
// NOTE: before 1899-12-30 the time still counts forward from the date's midnight, so it is
// subtracted from the negative day number.
TDateTime TCalendarValue::Combine(TDateTime ADate, TDateTime ATime) {
  // Day -1 and time 0.25 give -1.25, the inverse of the two methods above. For -0.25 the date part
  // is a zero, so recombining yields 0.25, which is the same moment in this scheme.
  return ADate < 0 ? ADate - ATime : ADate + ATime;
}
void TCalendarValue::Check(TDateTime AValue) const {
  // Limits apply to whole days: a MaxDate of 45000 still admits 45000.9. As 0 stands for no limit,
  // day 0 itself can't serve as one.
  const TDateTime D = DatePart(AValue);
  if (MaxDate != 0 && D > MaxDate) throw ECommonCalendarError("Date exceeds maximum of " + DateToStr(MaxDate));
  if (MinDate != 0 && D < MinDate) throw ECommonCalendarError("Date is less than minimum of " + DateToStr(MinDate));
}
}  // namespace ZorDetail

using ZorDetail::TCalendarValue;

namespace {
// Sets a calendar control's whole value: checked against its limits outside form file
// reading, and OnChange on a change.
// AShow shows the new value in the window before OnChange runs.
template <class C, class S>
void SetCalendarValue(C& AControl, TCalendarValue& ACal, TDateTime AValue, S AShow) {
  // Check throws before anything is stored, so a refused value leaves the old one in place.
  if (!AControl.HasState(csLoading)) ACal.Check(AValue);
  // An equal value stops here, touching neither the window nor OnChange.
  if (AValue == ACal.Value) return;
  ACal.Value = AValue;
  // The caller passes this step in because CalendarToPeer is protected and out of this template's
  // reach.
  AShow();
  if (AControl.OnChange) AControl.OnChange(&AControl);
}

template <class C>
void PublishDateLimits(TClassBuilder<C>& b) {
  b.Float("MaxDate", &C::MaxDate, &C::SetMaxDate, "TDate");
  b.Float("MinDate", &C::MinDate, &C::SetMinDate, "TDate");
}
}  // namespace

#ifdef ZOR_GEN4
ZOR_IMPLEMENT_CLASS(TCommonCalendar, TWinControl) {}

TCommonCalendar::TCommonCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  // The qualified name calls the global function; a plain Date() would be the member, which reads
  // FCal.Value itself. Writing the field directly raises no event.
  FCal.Value = ::Date();
  SetTabStop(true);
}

void TCommonCalendar::SetDate(TDateTime AValue) {
  // With 45000.75 stored, setting 45010.3 gives 45010.75. Going through SetDateTime applies the
  // limits and the change event.
  SetDateTime(TCalendarValue::Combine(TCalendarValue::DatePart(AValue), TCalendarValue::TimePart(FCal.Value)));
}

void TCommonCalendar::SetDateTime(TDateTime AValue) {
  SetCalendarValue(*this, FCal, AValue, [this] { CalendarToPeer(); });
}

void TCommonCalendar::SetMinDate(TDateTime AValue) {
  // The limit loses its time of day, because Check compares it with whole days.
  FCal.MinDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}

void TCommonCalendar::SetMaxDate(TDateTime AValue) {
  FCal.MaxDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}
#else
// Without the common base each control has its own FCal and its own copy of these setters; a
// change to one belongs in its twin and in TCommonCalendar as well.
void TDateTimePicker::SetDate(TDateTime AValue) {
  SetDateTime(TCalendarValue::Combine(TCalendarValue::DatePart(AValue), TCalendarValue::TimePart(FCal.Value)));
}
void TDateTimePicker::SetDateTime(TDateTime AValue) {
  SetCalendarValue(*this, FCal, AValue, [this] { CalendarToPeer(); });
}
void TDateTimePicker::SetMinDate(TDateTime AValue) {
  FCal.MinDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}
void TDateTimePicker::SetMaxDate(TDateTime AValue) {
  FCal.MaxDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}
void TMonthCalendar::SetDate(TDateTime AValue) {
  SetDateTime(TCalendarValue::Combine(TCalendarValue::DatePart(AValue), TCalendarValue::TimePart(FCal.Value)));
}
void TMonthCalendar::SetDateTime(TDateTime AValue) {
  SetCalendarValue(*this, FCal, AValue, [this] { CalendarToPeer(); });
}
void TMonthCalendar::SetMinDate(TDateTime AValue) {
  FCal.MinDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}
void TMonthCalendar::SetMaxDate(TDateTime AValue) {
  FCal.MaxDate = TCalendarValue::DatePart(AValue);
  CalendarToPeer();
}
#endif

// ------------------------------------------------------------------ date-time picker

ZOR_IMPLEMENT_CLASS(TDateTimePicker, TDateTimePickerBase) {
  b.Enum<TDTCalAlignment>("CalAlignment", &TDateTimePicker::CalAlignment, &TDateTimePicker::SetCalAlignment, dtaLeft);
  b.Float("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate, "TDate");
  // Date and Time are two faces of one stored value. Each setter keeps the other's part, so the
  // order in which they are read doesn't matter.
  b.Float("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime, "TTime");
  b.Bool("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox, false);
  b.Bool("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked, true);
  PublishColor(b, clWindow);
  b.Enum<TDTDateFormat>("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat, dfShort);
  b.Enum<TDTDateMode>("DateMode", &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode, dmComboBox);
  PublishEnabled(b);
  PublishFont(b);
  PublishDateLimits(b);
  b.Bool("ParseInput", &TDateTimePicker::ParseInput, &TDateTimePicker::SetParseInput, false);
  b.Enum<TDateTimeKind>("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind, dtkDate);
  PublishParentFont(b);
  PublishPopupMenu(b);
  PublishTabs(b);
  PublishVisible(b);
  b.Event("OnChange", &TDateTimePicker::OnChange);
  PublishWinEvents(b);
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TDateTimePickerBase(AOwner) {
#ifndef ZOR_GEN4
  SetTabStop(true);
#endif
  // At this point there are no limits, no handler and no window, so this only stores the value.
  SetDateTime(Now());
  SetBounds(0, 0, 186, 21);
}

void TDateTimePicker::SetTime(TDateTime AValue) {
  SetDateTime(TCalendarValue::Combine(Date(), TCalendarValue::TimePart(AValue)));
}

void TDateTimePicker::SetKind(TDateTimeKind AValue) {
  FKind = AValue;
  KindToPeer();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat AValue) {
  FDateFormat = AValue;
  KindToPeer();
}

void TDateTimePicker::SetDateMode(TDTDateMode AValue) {
  FDateMode = AValue;
  KindToPeer();
}

void TDateTimePicker::KindToPeer() {
  // The three settings travel in one call, so a change to one of them resends the others.
  if (auto* P = PeerAs<ZorWS::TWSDateTimePicker>())
    P->SetKind(FKind == dtkTime ? 1 : 0, FDateFormat == dfLong, FDateMode == dmComboBox);
}

void TDateTimePicker::CalendarToPeer() {
  auto* P = PeerAs<ZorWS::TWSDateTimePicker>();
  // While a value is being taken from the window it must not be sent back there, or it would
  // overwrite what the user is editing.
  if (!P || FromPeer()) return;
  // The range goes first, so that the value is set against the current limits and not the former
  // ones.
  P->SetRange(MinDate(), MaxDate());
  P->SetDateTime(DateTime());
}

void TDateTimePicker::CreateWnd() {
  TDateTimePickerBase::CreateWnd();
  KindToPeer();
  CalendarToPeer();
}

namespace {
// NOTE: a window shows a value to the millisecond; a finer value set in code stays as it is
// unless the user changed what the window shows.
bool SameMilliSecond(TDateTime A, TDateTime B) { return std::fabs(A - B) * 86400000.0 < 0.5; }
}  // namespace

void TDateTimePicker::DestroyWnd() {
  // The user's last edit must be fetched while the peer still exists.
  WSChanged();
  TDateTimePickerBase::DestroyWnd();
}

void TDateTimePicker::WSChanged() {
  auto* P = PeerAs<ZorWS::TWSDateTimePicker>();
  if (!P) return;
  const TDateTime Shown = P->DateTime();
  // The window may return a stored value rounded to the millisecond. Treating that as a change
  // would lose the finer part and fire OnChange without any user action.
  if (SameMilliSecond(Shown, DateTime())) return;
  // Just the part the box edits is taken over: in date kind, 45010 shown against 45000.75 stored
  // gives 45010.75.
  const TDateTime Value = FKind == dtkDate
                              ? TCalendarValue::Combine(TCalendarValue::DatePart(Shown), Time())
                              : TCalendarValue::Combine(Date(), TCalendarValue::TimePart(Shown));
  PullFromPeer([&] { SetDateTime(Value); });
}

// ------------------------------------------------------------------ month calendar

ZOR_IMPLEMENT_CLASS(TMonthCalendar, TDateTimePickerBase) {
  PublishAlign(b);
  b.Float("Date", &TMonthCalendar::Date, &TMonthCalendar::SetDate, "TDate");
  PublishEnabled(b);
  PublishFont(b);
  PublishDateLimits(b);
  PublishParentFont(b);
  PublishPopupMenu(b);
  b.Bool("ShowToday", &TMonthCalendar::ShowToday, &TMonthCalendar::SetShowToday, true);
  PublishTabs(b);
  PublishVisible(b);
  b.Bool("WeekNumbers", &TMonthCalendar::WeekNumbers, &TMonthCalendar::SetWeekNumbers, false);
  b.Event("OnChange", &TMonthCalendar::OnChange);
  PublishWinEvents(b);
}

void TMonthCalendar::SetWeekNumbers(bool AValue) {
  FWeekNumbers = AValue;
  if (auto* P = PeerAs<ZorWS::TWSMonthCalendar>()) P->SetWeekNumbers(AValue);
}

void TMonthCalendar::CalendarToPeer() {
  auto* P = PeerAs<ZorWS::TWSMonthCalendar>();
  if (!P || FromPeer()) return;
  P->SetRange(MinDate(), MaxDate());
  P->SetDate(Date());
}

void TMonthCalendar::CreateWnd() {
  // The base call makes the peer available; the settings are handed over after it.
  TDateTimePickerBase::CreateWnd();
  if (auto* P = PeerAs<ZorWS::TWSMonthCalendar>()) P->SetWeekNumbers(FWeekNumbers);
  CalendarToPeer();
}

void TMonthCalendar::DestroyWnd() {
  WSChanged();
  TDateTimePickerBase::DestroyWnd();
}

void TMonthCalendar::WSChanged() {
  if (auto* P = PeerAs<ZorWS::TWSMonthCalendar>()) {
    const TDateTime Picked = P->Date();
    // No tolerance is needed as in the picker: SetDate keeps the stored time, so an unchanged day
    // rebuilds the same value and SetCalendarValue stops there.
    PullFromPeer([&] { SetDate(Picked); });
  }
}

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TDateTimePickerBase(AOwner) {
#ifndef ZOR_GEN4
  // Without the common base this constructor sets today's date and the tab stop itself; otherwise
  // TCommonCalendar's constructor has already done so.
  FCal.Value = ::Date();
  SetTabStop(true);
#endif
  SetBounds(0, 0, 191, 154);
}
