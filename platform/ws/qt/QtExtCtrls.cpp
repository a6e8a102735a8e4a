// QtExtCtrls: the Qt peers of the ExtCtrls unit's kinds — panels and radio groups.
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <vector>

#include "platform/ws/WSExtCtrls.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// Shows a captioned frame and a titled box of radio buttons, and reports a click on a button
// through UserChanged. The panel keeps its caption and alignment itself and draws them in
// paintEvent, so their setters only store the value and ask for a repaint. The radio group
// rebuilds its buttons in SetItems with none checked, so SetItemIndex has to follow to restore a
// choice.
class TQtPanel final : public TPeer<QFrame, ZorWS::TWSCustomPanel> {
public:
  using TPeer::TPeer;
  void SetText(const std::string& AValue) override {
    FCaption = ToQ(AValue);
    update();
  }
  std::string Text() const override { return FromQ(FCaption); }
  void SetAlignment(int AAlignment) override {
    FAlignment = AAlignment == 0 ? Qt::AlignLeft : AAlignment == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    update();
  }
  void SetBevel(int AOuter, int AInner, int AWidth) override {
    // The outer bevel wins and the inner one counts only when the outer is 0: outer 0 with inner 1
    // gives a sunken panel. A cut of 1 is sunken, 2 is raised, and other values draw no frame.
    const int Cut = AOuter ? AOuter : AInner;
    setFrameShape(Cut == 1 || Cut == 2 ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(Cut == 1 ? QFrame::Sunken : QFrame::Raised);
    setLineWidth(std::max(1, AWidth));
  }

protected:
  void paintEvent(QPaintEvent* AEvent) override {
    // The frame is painted first so that the caption lands on top of it.
    QFrame::paintEvent(AEvent);
    if (FCaption.isEmpty()) return;
    QPainter P(this);
    P.drawText(contentsRect(), static_cast<int>(FAlignment | Qt::AlignVCenter), FCaption);
  }

private:
  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignHCenter;
};

class TQtRadioGroup final : public TPeer<QGroupBox, ZorWS::TWSCustomRadioGroup> {
public:
  explicit TQtRadioGroup(const ZorWS::TWSCreateParams& P) : TPeer(P), FButtons(this), FLayout(new QGridLayout(this)) {
    FButtons.setExclusive(true);
    // idClicked comes from clicks and not from setChecked, so SetItemIndex doesn't set it off.
    connect(&FButtons, &QButtonGroup::idClicked, [this] { UserChanged(); });
  }
  void SetText(const std::string& AValue) override { setTitle(ToQ(AValue)); }
  std::string Text() const override { return FromQ(title()); }
  void SetItems(const std::vector<std::string>& AItems, int AColumns) override {
    TQuiet Q(FQuiet);
    for (QAbstractButton* B : FButtons.buttons()) {
      FButtons.removeButton(B);
      // Deleting a button also takes it out of the grid layout.
      delete B;
    }
    const int Columns = std::max(1, AColumns);
    // Rounds up, so 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    const int Rows = (static_cast<int>(AItems.size()) + Columns - 1) / Columns;
    for (size_t I = 0; I < AItems.size(); ++I) {
      auto* B = new QRadioButton(ToQ(AItems[I]), this);
      const int At = static_cast<int>(I);
      // The id is the item's index, which lets checkedId serve as ItemIndex, with -1 for no
      // choice.
      FButtons.addButton(B, At);
      // Items run down each column before the next one starts: with 3 rows, item 4 sits at row 1,
      // column 1.
      FLayout->addWidget(B, Rows ? At % Rows : 0, Rows ? At / Rows : 0);
    }
  }
  void SetItemIndex(int AIndex) override {
    TQuiet Q(FQuiet);
    if (QAbstractButton* B = FButtons.button(AIndex)) {
      B->setChecked(true);
      return;
    }
    // NOTE: an exclusive group keeps one button checked; none is chosen only without it.
    FButtons.setExclusive(false);
    for (QAbstractButton* B : FButtons.buttons()) B->setChecked(false);
    FButtons.setExclusive(true);
  }
  int ItemIndex() const override { return FButtons.checkedId(); }

private:
  QButtonGroup FButtons;
  QGridLayout* FLayout;
};

}  // namespace

ZOR_QT_PEER("TCustomPanel", TQtPanel);
ZOR_QT_PEER("TCustomRadioGroup", TQtRadioGroup);

}  // namespace ZorQt
