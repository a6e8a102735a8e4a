// QtStdCtrls: the Qt peers of the StdCtrls unit's kinds.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/ws/WSStdCtrls.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

class TQtEdit final : public TPeer<QLineEdit, ZorWS::TWSCustomEdit> {
public:
  explicit TQtEdit(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    connect(this, &QLineEdit::textEdited, [this] { UserChanged(); });
  }
  void SetText(const std::string& AValue) override {
    TQuiet Q(FQuiet);
    const QString S = ToQ(AValue);
    // NOTE: the limit is for typing only; a longer text set in code is shown whole.
    if (FMaxLength && S.size() > FMaxLength) setMaxLength(static_cast<int>(S.size()));
    else setMaxLength(FMaxLength ? FMaxLength : 32767);
    setText(S);
  }
  std::string Text() const override { return FromQ(text()); }
  void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
  void SetMaxLength(int AValue) override {
    FMaxLength = AValue;
    setMaxLength(std::max<int>(AValue ? AValue : 32767, static_cast<int>(text().size())));
  }
  void SetPasswordChar(char AValue) override { setEchoMode(AValue ? QLineEdit::Password : QLineEdit::Normal); }

private:
  int FMaxLength = 0;
};

class TQtMemo final : public TPeer<QPlainTextEdit, ZorWS::TWSCustomMemo> {
public:
  explicit TQtMemo(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    connect(this, &QPlainTextEdit::textChanged, [this] { UserChanged(); });
  }
  void SetText(const std::string& AValue) override {
    TQuiet Q(FQuiet);
    setPlainText(ToQ(AValue));
  }
  std::string Text() const override { return FromQ(toPlainText()); }
  void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
  void SetMaxLength(int) override {}
  void SetPasswordChar(char) override {}
  void SetWordWrap(bool AValue) override { setLineWrapMode(AValue ? WidgetWidth : NoWrap); }
  void SetScrollBars(int AValue) override {
    setHorizontalScrollBarPolicy(AValue & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(AValue & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  }
};

}  // namespace

ZOR_QT_PEER("TCustomEdit", TQtEdit);
ZOR_QT_PEER("TCustomMemo", TQtMemo);

}  // namespace ZorQt
