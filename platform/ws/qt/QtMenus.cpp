// QtMenus: the Qt peer of the Menus unit's popup menu, a QMenu run modally at a point, and the
// items of a form's menu bar.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "platform/ws/WSMenus.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// Adds AItems to ATop (a menu or a menu bar), the deeper levels as submenus. Each action that
// can be picked carries its index in AItems as its data. With APicked the shortcuts are only
// shown (the keys go to the control's own shortcut search) and a pick is handed to APicked
// once the event that made it is over.
template <class TTop>
void FillMenu(TTop* ATop, const std::vector<ZorWS::TWSMenuItem>& AItems, const std::function<void(int)>& APicked) {
  // Subs[L - 1]: the menu that the items of level L go into.
  std::vector<QMenu*> Subs;
  for (size_t I = 0; I < AItems.size(); ++I) {
    const ZorWS::TWSMenuItem& M = AItems[I];
    Subs.resize(static_cast<size_t>(std::clamp<int>(M.Level, 0, static_cast<int>(Subs.size()))));
    if (M.Caption == "-") {
      Subs.empty() ? ATop->addSeparator() : Subs.back()->addSeparator();
      continue;
    }
    const bool HasSub = I + 1 < AItems.size() && AItems[I + 1].Level > M.Level;
    QString Caption = ToQ(M.Caption);
    if (APicked && !M.ShortCut.empty()) Caption += '\t' + ToQ(M.ShortCut);
    QAction* A = nullptr;
    if (HasSub) A = (Subs.empty() ? ATop->addMenu(Caption) : Subs.back()->addMenu(Caption))->menuAction();
    else A = Subs.empty() ? ATop->addAction(Caption) : Subs.back()->addAction(Caption);
    A->setEnabled(M.Enabled);
    A->setData(static_cast<int>(I));
    if (M.Checked || M.RadioItem) {
      A->setCheckable(true);
      A->setChecked(M.Checked);
    }
    if (!M.ShortCut.empty() && !APicked) A->setShortcut(QKeySequence(ToQ(M.ShortCut)));
    if (M.Default) {
      QFont F = A->font();
      F.setBold(true);
      A->setFont(F);
    }
    if (HasSub) Subs.push_back(A->menu());
    else if (APicked)
      QObject::connect(A, &QAction::triggered, ATop, [A, APicked, Checked = M.Checked, Index = static_cast<int>(I)] {
        // The check mark is the item's to set, not the click's.
        A->setChecked(Checked);
        // NOTE: queued: the handler may take the form, and the bar with it, away.
        QMetaObject::invokeMethod(A, [APicked, Index] { APicked(Index); }, Qt::QueuedConnection);
      });
  }
}

// NOTE: not a TPeer: a popup menu reports nothing, it answers when it closes.
class TQtPopupMenu final : public QMenu, public ZorWS::TWSPopupMenu {
public:
  // NOTE: without a parent widget: the window it opens over may go while it is open.
  explicit TQtPopupMenu(const ZorWS::TWSCreateParams& P) : QMenu(nullptr) { setObjectName(ToQ(P.Name)); }

  int Popup(const std::vector<ZorWS::TWSMenuItem>& AItems, int AScreenX, int AScreenY) override {
    clear();
    FillMenu(static_cast<QMenu*>(this), AItems, {});
    QAction* Picked = exec(QPoint(AScreenX, AScreenY));
    return Picked && !Picked->menu() ? Picked->data().toInt() : -1;
  }

  ZorWS::TWSRect Bounds() const override { return {x(), y(), width(), height()}; }
  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  void SetEnabled(bool AValue) override { setEnabled(AValue); }
  uintptr_t NativeHandle() const override { return reinterpret_cast<uintptr_t>(static_cast<const QWidget*>(this)); }
};

}  // namespace

void FillMenuBar(QMenuBar* ABar, const std::vector<ZorWS::TWSMenuItem>& AItems, std::function<void(int)> APicked) {
  ABar->clear();
  FillMenu(ABar, AItems, APicked);
}

ZOR_QT_PEER("TPopupMenu", TQtPopupMenu);

}  // namespace ZorQt
