// QtComCtrls: the Qt peers of the ComCtrls unit's kinds.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QResizeEvent>
#include <QTimeZone>
#include <QToolButton>
#include <cmath>

#include "platform/ws/WSComCtrls.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// Dates count in days from this one and the fraction is the time of day, so 1.5 is noon on 31
// December 1899.
const QDate DayZero(1899, 12, 30);
constexpr double MSecsPerDay = 86400000.0;

// NOTE: before day 0 the time still counts forward from the date's midnight.
QDateTime ToQDateTime(double AValue) {
  // Truncating toward zero splits date and time on both sides of day 0: -1.25 gives day -1, 29
  // December 1899, and a quarter day, 06:00.
  const double Days = std::trunc(AValue);
  // A fraction just under 1 can round up to 86400000, which is no valid time of day, so the result
  // stops at the last millisecond.
  const int MSecs = std::min(static_cast<int>(std::lround(std::fabs(AValue - Days) * MSecsPerDay)), 86399999);
  return QDateTime(DayZero.addDays(static_cast<qint64>(Days)), QTime::fromMSecsSinceStartOfDay(MSecs),
                   QTimeZone::utc());
}

double FromQDateTime(const QDateTime& AValue) {
  const double Days = static_cast<double>(DayZero.daysTo(AValue.date()));
  const double Time = AValue.time().msecsSinceStartOfDay() / MSecsPerDay;
  // Undoes ToQDateTime: 06:00 on 29 December 1899 gives -1 - 0.25 = -1.25. Adding would give
  // -0.75, which reads as 18:00 on day 0.
  return Days < 0 ? Days - Time : Days + Time;
}

// A date limit of 0 is none: the widest range Qt's widgets take.
QDate MinOf(double AValue) { return AValue != 0 ? ToQDateTime(AValue).date() : QDate(100, 1, 1); }
QDate MaxOf(double AValue) { return AValue != 0 ? ToQDateTime(AValue).date() : QDate(9999, 12, 31); }

// Two arrow buttons share the widget's area; index 0 is the one toward Max in either orientation.
class TQtUpDown final : public TPeer<QWidget, ZorWS::TWSCustomUpDown> {
public:
  explicit TQtUpDown(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    for (int I = 0; I < 2; ++I) {
      FButtons[I] = new QToolButton(this);
      // A button held down keeps emitting clicked, so one long press is reported repeatedly.
      FButtons[I]->setAutoRepeat(true);
      FButtons[I]->setFocusPolicy(Qt::NoFocus);
      QObject::connect(FButtons[I], &QToolButton::clicked, [this, I] {
        // Stored before the report, so that a handler asking LastButton gets the button just
        // pressed.
        FLast = I;
        UserClicked();
      });
    }
    // Sets arrows and geometry on both buttons, so it must follow the loop that creates them.
    SetOrientation(true);
  }
  void SetOrientation(bool AVertical) override {
    FVertical = AVertical;
    FButtons[0]->setArrowType(AVertical ? Qt::UpArrow : Qt::RightArrow);
    FButtons[1]->setArrowType(AVertical ? Qt::DownArrow : Qt::LeftArrow);
    Lay();
  }
  int LastButton() const override { return FLast; }

protected:
  void resizeEvent(QResizeEvent* AEvent) override {
    QWidget::resizeEvent(AEvent);
    Lay();
  }

private:
  // The arrow toward Max above (vertical) or right (horizontal) of the other.
  void Lay() {
    const int W = width(), H = height();
    if (FVertical) {
      FButtons[0]->setGeometry(0, 0, W, H / 2);
      // The subtraction gives this button the odd pixel: a height of 25 splits into 12 and 13.
      FButtons[1]->setGeometry(0, H / 2, W, H - H / 2);
    } else {
      FButtons[1]->setGeometry(0, 0, W / 2, H);
      FButtons[0]->setGeometry(W / 2, 0, W - W / 2, H);
    }
  }
  QToolButton* FButtons[2];
  bool FVertical = true;
  int FLast = 0;
};

class TQtDateTimePicker final : public TPeer<QDateTimeEdit, ZorWS::TWSDateTimePicker> {
public:
  explicit TQtDateTimePicker(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // Matches the UTC values ToQDateTime makes, so no daylight saving shift alters the time.
    setTimeSpec(Qt::UTC);
    setDateRange(MinOf(0), MaxOf(0));
    connect(this, &QDateTimeEdit::dateTimeChanged, [this] { UserChanged(); });
  }
  void SetKind(int AKind, bool ALongDate, bool ADropDown) override {
    TQuiet Q(FQuiet);
    const QLocale L = locale();
    if (AKind == 1) setDisplayFormat(L.timeFormat(QLocale::LongFormat));
    else setDisplayFormat(L.dateFormat(ALongDate ? QLocale::LongFormat : QLocale::ShortFormat));
    // Only kind 0 can drop down a calendar; ADropDown is ignored for the others.
    setCalendarPopup(AKind == 0 && ADropDown);
  }
  void SetDateTime(double AValue) override {
    TQuiet Q(FQuiet);
    setDateTime(ToQDateTime(AValue));
  }
  double DateTime() const override { return FromQDateTime(dateTime()); }
  void SetRange(double AMinDate, double AMaxDate) override {
    // A range that excludes the current date moves it to a limit, which must not count as the
    // user's change.
    TQuiet Q(FQuiet);
    setDateRange(MinOf(AMinDate), MaxOf(AMaxDate));
  }
};

class TQtMonthCalendar final : public TPeer<QCalendarWidget, ZorWS::TWSMonthCalendar> {
public:
  explicit TQtMonthCalendar(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    setDateRange(MinOf(0), MaxOf(0));
    connect(this, &QCalendarWidget::selectionChanged, [this] { UserChanged(); });
  }
  // The time of day is dropped: after SetDate(1.75), Date answers 1.
  void SetDate(double AValue) override {
    TQuiet Q(FQuiet);
    setSelectedDate(ToQDateTime(AValue).date());
  }
  double Date() const override { return static_cast<double>(DayZero.daysTo(selectedDate())); }
  void SetRange(double AMinDate, double AMaxDate) override {
    TQuiet Q(FQuiet);
    setDateRange(MinOf(AMinDate), MaxOf(AMaxDate));
  }
  void SetWeekNumbers(bool AValue) override {
    setVerticalHeaderFormat(AValue ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
  }
};

}  // namespace

ZOR_QT_PEER("TCustomUpDown", TQtUpDown);
ZOR_QT_PEER("TDateTimePicker", TQtDateTimePicker);
ZOR_QT_PEER("TMonthCalendar", TQtMonthCalendar);

}  // namespace ZorQt
