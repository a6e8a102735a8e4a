// QtCheckLst: the Qt peer of the CheckLst unit's kind — a list widget whose rows are checkable.
#include "platform/ws/WSCheckLst.h"
#include "platform/ws/qt/QtStdCtrls.h"

namespace ZorQt {
namespace {

// The rows belong to the list box peer; SetChecks gives them their marks, and a mark the user
// clicks comes back through itemChanged.
class TQtCheckListBox final : public TListBoxPeer<ZorWS::TWSCheckListBox> {
public:
  explicit TQtCheckListBox(const ZorWS::TWSCreateParams& P) : TListBoxPeer(P) {
    connect(this, &QListWidget::itemChanged, [this] { UserChanged(); });
  }
  void SetChecks(const std::vector<int>& AStates, const std::vector<bool>& AEnabled, bool AAllowGrayed) override {
    // Both setFlags and setCheckState emit itemChanged, which would otherwise be reported as the
    // user's click.
    TQuiet Q(FQuiet);
    // Rows past the end of AStates keep what they had. AEnabled must cover every row visited, as
    // its index is not tested.
    for (int I = 0; I < count() && I < static_cast<int>(AStates.size()); ++I) {
      QListWidgetItem* It = item(I);
      Qt::ItemFlags F = It->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
      if (AEnabled[static_cast<size_t>(I)]) F |= Qt::ItemIsUserCheckable;
      if (AAllowGrayed) F |= Qt::ItemIsUserTristate;
      It->setFlags(F);
      const int S = AStates[static_cast<size_t>(I)];
      It->setCheckState(S == 1 ? Qt::Checked : S == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
  }
  // A row that does not exist reads as 0, unchecked.
  int ItemState(int AIndex) const override {
    const QListWidgetItem* It = item(AIndex);
    if (!It) return 0;
    const Qt::CheckState S = It->checkState();
    return S == Qt::Checked ? 1 : S == Qt::PartiallyChecked ? 2 : 0;
  }
};

}  // namespace

ZOR_QT_PEER("TCheckListBox", TQtCheckListBox);

}  // namespace ZorQt
