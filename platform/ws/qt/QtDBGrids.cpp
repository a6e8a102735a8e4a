// QtDBGrids: the Qt peer of the DBGrids unit's kind, on a table widget whose column headings
// are the titles and whose row header is the indicator column.
#include <QHeaderView>
#include <QTableWidget>

#include "platform/ws/WSDBGrids.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

class TQtDBGrid final : public TPeer<QTableWidget, ZorWS::TWSCustomDBGrid> {
public:
  explicit TQtDBGrid(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    QHeaderView* H = horizontalHeader();
    H->setMinimumSectionSize(1);
    H->setSectionsMovable(true);
    H->setHighlightSections(false);
    H->setStretchLastSection(false);
    connect(H, &QHeaderView::sectionResized, [this] { UserChanged(); });
    // NOTE: the control lays the columns out anew in their new order, which moves the sections
    // back; that waits until the header has finished the user's move.
    connect(H, &QHeaderView::sectionMoved, [this] {
      if (!FQuiet) QMetaObject::invokeMethod(this, [this] { UserChanged(); }, Qt::QueuedConnection);
    });
    setEditTriggers(NoEditTriggers);
  }
  void SetColumns(const std::vector<ZorWS::TWSDBColumn>& AColumns, bool AIndicator, int AIndicatorWidth,
                  bool ATitles, bool AResize) override {
    TQuiet Q(FQuiet);
    QHeaderView* H = horizontalHeader();
    setColumnCount(static_cast<int>(AColumns.size()));
    for (int I = 0; I < columnCount(); ++I) H->moveSection(H->visualIndex(I), I);
    for (size_t I = 0; I < AColumns.size(); ++I) {
      const auto& C = AColumns[I];
      auto* Item = new QTableWidgetItem(ToQ(C.Title));
      Item->setTextAlignment(Qt::AlignVCenter |
                             (C.Alignment == 1 ? Qt::AlignRight : C.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft));
      setHorizontalHeaderItem(static_cast<int>(I), Item);
      setColumnWidth(static_cast<int>(I), C.Width);
    }
    H->setVisible(ATitles);
    H->setSectionResizeMode(AResize ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setVisible(AIndicator);
    verticalHeader()->setFixedWidth(AIndicatorWidth);
  }
  std::vector<int> ColumnWidths() const override {
    std::vector<int> W;
    for (int I = 0; I < columnCount(); ++I) W.push_back(columnWidth(I));
    return W;
  }
  std::vector<int> ColumnOrder() const override {
    std::vector<int> O;
    for (int V = 0; V < columnCount(); ++V) O.push_back(horizontalHeader()->logicalIndex(V));
    return O;
  }
};

}  // namespace

ZOR_QT_PEER("TCustomDBGrid", TQtDBGrid);

}  // namespace ZorQt
