// QtStdCtrls: the Qt peers of the StdCtrls unit's kinds.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/ws/qt/QtStdCtrls.h"

namespace ZorQt {
namespace {

class TQtEdit final : public TPeer<QLineEdit, ZorWS::TWSCustomEdit> {
public:
  explicit TQtEdit(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    connect(this, &QLineEdit::textEdited, [this] { UserChanged(); });
  }
  void SetText(const std::string& AValue) override {
    TQuiet Q(FQuiet);
    // Compared in QChars, the unit QLineEdit counts its limit in, and not in the bytes of AValue.
    const QString S = ToQ(AValue);
    // NOTE: the limit is for typing only; a longer text set in code is shown whole.
    if (FMaxLength && S.size() > FMaxLength) setMaxLength(static_cast<int>(S.size()));
    else setMaxLength(FMaxLength ? FMaxLength : 32767);
    // Comes after the limit is settled, since QLineEdit cuts a text to the limit in force. With
    // FMaxLength 5, a text of 8 raises the limit to 8 and shows whole; a later text of 3 brings it
    // back to 5.
    setText(S);
  }
  std::string Text() const override { return FromQ(text()); }
  void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
  void SetMaxLength(int AValue) override {
    FMaxLength = AValue;
    // QLineEdit cuts its present text when the limit drops below it, so the limit never goes under
    // the current length: asked for 5 with 8 characters shown, it is set to 8. Zero means no limit
    // and takes QLineEdit's own default, 32767.
    setMaxLength(std::max<int>(AValue ? AValue : 32767, static_cast<int>(text().size())));
  }
  // Only whether AValue is zero counts; the character that masks the text is the Qt style's
  // choice.
  void SetPasswordChar(char AValue) override { setEchoMode(AValue ? QLineEdit::Password : QLineEdit::Normal); }

private:
  // The limit as the control asked for it, 0 for none. It is kept apart from QLineEdit's
  // maxLength, which may stand higher while a longer text is shown.
  int FMaxLength = 0;
};

class TQtMemo final : public TPeer<QPlainTextEdit, ZorWS::TWSCustomMemo> {
public:
  explicit TQtMemo(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // Unlike QLineEdit's textEdited, textChanged also fires for setPlainText, so the TQuiet in
    // SetText is what keeps a text set in code from being reported as the user's.
    connect(this, &QPlainTextEdit::textChanged, [this] { UserChanged(); });
  }
  void SetText(const std::string& AValue) override {
    TQuiet Q(FQuiet);
    setPlainText(ToQ(AValue));
  }
  std::string Text() const override { return FromQ(toPlainText()); }
  void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
  // QPlainTextEdit has neither a length limit nor an echo mode, so this and SetPasswordChar leave
  // the widget as it is.
  void SetMaxLength(int) override {}
  void SetPasswordChar(char) override {}
  void SetWordWrap(bool AValue) override { setLineWrapMode(AValue ? WidgetWidth : NoWrap); }
  void SetScrollBars(int AValue) override {
    // AValue is a set of bits: 1 for the horizontal bar, 2 for the vertical, so 3 shows both. A
    // bar that is asked for stays in view even with nothing to scroll.
    setHorizontalScrollBarPolicy(AValue & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(AValue & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
};

// 1 is right and 2 is centre; any other value falls back to left.
Qt::Alignment AlignmentOf(int AAlignment) {
  return AAlignment == 1 ? Qt::AlignRight : AAlignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

class TQtLabel final : public TPeer<QLabel, ZorWS::TWSCustomLabel> {
public:
  using TPeer::TPeer;
  void SetText(const std::string& AValue) override { setText(ToQ(AValue)); }
  std::string Text() const override { return FromQ(text()); }
  // setAlignment replaces the vertical part too, so top is given along with each horizontal value;
  // QLabel by itself centres vertically.
  void SetAlignment(int AAlignment) override { setAlignment(AlignmentOf(AAlignment) | Qt::AlignTop); }
  void SetWordWrap(bool AValue) override { setWordWrap(AValue); }
};

class TQtButton final : public TPeer<QPushButton, ZorWS::TWSButton> {
public:
  explicit TQtButton(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    connect(this, &QPushButton::clicked, [this] { UserClicked(); });
  }
  void SetText(const std::string& AValue) override { setText(ToQ(AValue)); }
  std::string Text() const override { return FromQ(text()); }
  void SetDefault(bool AValue) override { setDefault(AValue); }
};

class TQtCheckBox final : public TPeer<QCheckBox, ZorWS::TWSCustomCheckBox> {
public:
  explicit TQtCheckBox(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    // clicked comes after the box has moved to its next state, so State() already gives the new
    // one in the handler. Setting the state in code does not emit it.
    connect(this, &QCheckBox::clicked, [this] { UserClicked(); });
  }
  void SetText(const std::string& AValue) override { setText(ToQ(AValue)); }
  std::string Text() const override { return FromQ(text()); }
  void SetState(int AState) override {
    TQuiet Q(FQuiet);
    // The numbers differ from Qt's, where partly checked is 1 and checked is 2, so a plain cast
    // would swap the two. State() is the inverse of this mapping.
    setCheckState(AState == 1 ? Qt::Checked : AState == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  int State() const override {
    const Qt::CheckState S = checkState();
    return S == Qt::Checked ? 1 : S == Qt::PartiallyChecked ? 2 : 0;
  }
  void SetAllowGrayed(bool AValue) override { setTristate(AValue); }
};

// NOTE: the control keeps one button of a parent checked; Qt's own exclusivity would refuse
// to uncheck the last one in code.
class TQtRadioButton final : public TPeer<QRadioButton, ZorWS::TWSRadioButton> {
public:
  explicit TQtRadioButton(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    setAutoExclusive(false);
    // Emitted for a click or the keyboard but not for setChecked, so unchecking a button in code
    // reports no click.
    connect(this, &QRadioButton::clicked, [this] { UserClicked(); });
  }
  void SetText(const std::string& AValue) override { setText(ToQ(AValue)); }
  std::string Text() const override { return FromQ(text()); }
  void SetChecked(bool AValue) override {
    TQuiet Q(FQuiet);
    setChecked(AValue);
  }
  bool Checked() const override { return isChecked(); }
};

class TQtGroupBox final : public TPeer<QGroupBox, ZorWS::TWSCustomGroupBox> {
public:
  using TPeer::TPeer;
  void SetText(const std::string& AValue) override { setTitle(ToQ(AValue)); }
  std::string Text() const override { return FromQ(title()); }
};

class TQtScrollBar final : public TPeer<QScrollBar, ZorWS::TWSScrollBar> {
public:
  explicit TQtScrollBar(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    connect(this, &QScrollBar::valueChanged, [this] { UserChanged(); });
  }
  void SetParams(int AKind, int APosition, int AMin, int AMax, int ASmallChange, int ALargeChange,
                 int APageSize) override {
    // valueChanged fires for changes made in code too, and setRange alone can move the value by
    // clamping it. The guard therefore covers the whole sequence.
    TQuiet Q(FQuiet);
    setOrientation(AKind == 1 ? Qt::Vertical : Qt::Horizontal);
    // The highest position is the one where the last page begins: with 0 to 100 and a page of 10
    // it is 91, which shows 91 to 100. A page size of 0 or 1 leaves AMax itself, and the result
    // never drops below AMin.
    setRange(AMin, std::max(AMin, AMax - std::max(0, APageSize - 1)));
    setSingleStep(ASmallChange);
    // Qt sizes the thumb from the page step, so the step is at least the page size.
    setPageStep(std::max(APageSize, ALargeChange));
    // Last, because Qt clamps a value to the range in force, and the old range could cut the new
    // position.
    setValue(APosition);
  }
  int Position() const override { return value(); }
};

}  // namespace

namespace {

// Only binds the shared template to the plain list box interface; the behaviour is all in
// TListBoxPeer.
class TQtListBox final : public TListBoxPeer<ZorWS::TWSCustomListBox> {
public:
  using TListBoxPeer::TListBoxPeer;
};

}  // namespace

// The names here are the keys that TQtWidgetSet looks up for AParams.Kind; a kind without an entry
// gets no peer.
ZOR_QT_PEER("TCustomEdit", TQtEdit);
ZOR_QT_PEER("TCustomMemo", TQtMemo);
ZOR_QT_PEER("TCustomLabel", TQtLabel);
ZOR_QT_PEER("TButton", TQtButton);
ZOR_QT_PEER("TCustomCheckBox", TQtCheckBox);
ZOR_QT_PEER("TRadioButton", TQtRadioButton);
ZOR_QT_PEER("TCustomGroupBox", TQtGroupBox);
ZOR_QT_PEER("TScrollBar", TQtScrollBar);
ZOR_QT_PEER("TCustomListBox", TQtListBox);

}  // namespace ZorQt
