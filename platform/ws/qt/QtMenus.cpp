// QtMenus: the Qt peer of the Menus unit's popup menu, a QMenu run modally at a point.
#include <QActionGroup>
#include <QMenu>

#include "platform/ws/WSMenus.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// NOTE: not a TPeer: a popup menu reports nothing, it answers when it closes.
class TQtPopupMenu final : public QMenu, public ZorWS::TWSPopupMenu {
public:
  // NOTE: without a parent widget: the window it opens over may go while it is open.
  explicit TQtPopupMenu(const ZorWS::TWSCreateParams& P) : QMenu(nullptr) { setObjectName(ToQ(P.Name)); }

  int Popup(const std::vector<ZorWS::TWSMenuItem>& AItems, int AScreenX, int AScreenY) override {
    clear();
    std::vector<QMenu*> Menus{this};
    for (size_t I = 0; I < AItems.size(); ++I) {
      const ZorWS::TWSMenuItem& M = AItems[I];
      Menus.resize(static_cast<size_t>(std::clamp<int>(M.Level, 0, static_cast<int>(Menus.size()) - 1)) + 1);
      QMenu* In = Menus.back();
      if (M.Caption == "-") {
        In->addSeparator();
        continue;
      }
      const bool HasSub = I + 1 < AItems.size() && AItems[I + 1].Level > M.Level;
      QAction* A = HasSub ? In->addMenu(ToQ(M.Caption))->menuAction() : In->addAction(ToQ(M.Caption));
      A->setEnabled(M.Enabled);
      A->setData(static_cast<int>(I));
      if (M.Checked || M.RadioItem) {
        A->setCheckable(true);
        A->setChecked(M.Checked);
      }
      if (!M.ShortCut.empty()) A->setShortcut(QKeySequence(ToQ(M.ShortCut)));
      if (M.Default) {
        QFont F = A->font();
        F.setBold(true);
        A->setFont(F);
      }
      if (HasSub) Menus.push_back(A->menu());
    }
    QAction* Picked = exec(QPoint(AScreenX, AScreenY));
    return Picked && !Picked->menu() ? Picked->data().toInt() : -1;
  }

  void SetBounds(const ZorWS::TWSRect&) override {}
  ZorWS::TWSRect Bounds() const override { return {x(), y(), width(), height()}; }
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  void SetVisible(bool) override {}
  void SetEnabled(bool AValue) override { setEnabled(AValue); }
  void SetText(const std::string&) override {}
  std::string Text() const override { return {}; }
  void SetHint(const std::string&) override {}
  void SetFocus() override {}
  bool Focused() const override { return false; }
  void BringToFront() override {}
  uintptr_t NativeHandle() const override { return reinterpret_cast<uintptr_t>(static_cast<const QWidget*>(this)); }
};

}  // namespace

ZOR_QT_PEER("TPopupMenu", TQtPopupMenu);

}  // namespace ZorQt
