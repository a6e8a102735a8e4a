// QtGrids: the Qt peer of the Grids unit's kinds, on a table widget. The first fixed row is
// the table's column header and the first fixed column its row header, so that the user
// drags column and row borders where a grid has them; further fixed lines are cells that
// look fixed and take no edits.
#include <QHeaderView>
#include <QTableWidget>

#include "platform/ws/WSGrids.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// Maps a grid that counts its fixed lines among its columns and rows onto a table whose headers
// stand outside the cell indexes. FHeadCol and FHeadRow hold that offset, and the methods add or
// subtract it when they cross between the two. SetLayout must run first, as it sets the offsets,
// the table's size and the FLayout that the cell methods rely on. Texts then go in through
// SetCells or SetCell, which pick a header item or a table cell. The user's resizing, moves and
// edits are reported through UserChanged.
class TQtGrid final : public TPeer<QTableWidget, ZorWS::TWSCustomGrid> {
public:
  explicit TQtGrid(const ZorWS::TWSCreateParams& P) : TPeer(P) {
    for (QHeaderView* H : {horizontalHeader(), verticalHeader()}) {
      H->setMinimumSectionSize(1);
      H->setHighlightSections(false);
      connect(H, &QHeaderView::sectionResized, [this] { UserChanged(); });
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::currentCellChanged, [this] { UserChanged(); });
    connect(this, &QTableWidget::itemChanged, [this] { UserChanged(); });
  }

  void SetLayout(const ZorWS::TWSGridLayout& L) override {
    TQuiet Q(FQuiet);
    FLayout = L;
    // At most one fixed line becomes a header, so the offset is 0 or 1. With two fixed columns,
    // column 0 is the row header and column 1 is table column 0, made to look fixed by Style.
    FHeadCol = L.FixedCols > 0 ? 1 : 0;
    FHeadRow = L.FixedRows > 0 ? 1 : 0;
    const int Cols = static_cast<int>(L.ColWidths.size()), Rows = static_cast<int>(L.RowHeights.size());
    setColumnCount(std::max(0, Cols - FHeadCol));
    setRowCount(std::max(0, Rows - FHeadRow));
    horizontalHeader()->setVisible(FHeadRow && Rows > 0);
    verticalHeader()->setVisible(FHeadCol && Cols > 0);
    if (FHeadRow && Rows > 0) horizontalHeader()->setFixedHeight(L.RowHeights[0]);
    if (FHeadCol && Cols > 0) verticalHeader()->setFixedWidth(L.ColWidths[0]);
    // With a row header, widths {20, 64, 80} give a header 20 wide and table columns of 64 and 80.
    for (int C = FHeadCol; C < Cols; ++C) setColumnWidth(C - FHeadCol, L.ColWidths[static_cast<size_t>(C)]);
    for (int R = FHeadRow; R < Rows; ++R) setRowHeight(R - FHeadRow, L.RowHeights[static_cast<size_t>(R)]);
    horizontalHeader()->setSectionResizeMode(L.ColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(L.RowSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    setEditTriggers(L.Editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    // NOTE: without items of their own the headers would number the lines.
    for (int C = 0; C < columnCount(); ++C) Header(Qt::Horizontal, C);
    for (int R = 0; R < rowCount(); ++R) Header(Qt::Vertical, R);
    // Every cell is styled anew, because a change in the number of fixed lines changes which cells
    // take edits.
    for (int R = 0; R < rowCount(); ++R)
      for (int C = 0; C < columnCount(); ++C) Style(C + FHeadCol, R + FHeadRow);
  }
  std::vector<int> ColWidths() const override {
    // Starts from the stored widths, so the column shown as a header, which has no table column to
    // ask, keeps its width from the layout.
    std::vector<int> W = FLayout.ColWidths;
    for (int C = 0; C < columnCount() && static_cast<size_t>(C + FHeadCol) < W.size(); ++C)
      W[static_cast<size_t>(C + FHeadCol)] = columnWidth(C);
    return W;
  }
  std::vector<int> RowHeights() const override {
    std::vector<int> H = FLayout.RowHeights;
    for (int R = 0; R < rowCount() && static_cast<size_t>(R + FHeadRow) < H.size(); ++R)
      H[static_cast<size_t>(R + FHeadRow)] = rowHeight(R);
    return H;
  }
  void SetCurrent(int ACol, int ARow) override {
    TQuiet Q(FQuiet);
    // The table takes the row first. With both headers, column 3, row 2 becomes setCurrentCell(1,
    // 2). A line shown as a header gives -1, which leaves no current cell.
    setCurrentCell(ARow - FHeadRow, ACol - FHeadCol);
  }
  // Without a current cell the table answers -1, so this gives 0 when there is a row header and -1
  // when there is none.
  int Col() const override { return currentColumn() + FHeadCol; }
  int Row() const override { return currentRow() + FHeadRow; }
  void SetCells(const std::vector<std::string>& ACells) override {
    TQuiet Q(FQuiet);
    const int Cols = static_cast<int>(FLayout.ColWidths.size()), Rows = static_cast<int>(FLayout.RowHeights.size());
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < Cols; ++C) {
        // Texts come row by row: in a grid of 4 columns, column 1 of row 2 is text 2 * 4 + 1 = 9.
        // Cells past the end of a shorter list keep the text they have.
        const size_t I = static_cast<size_t>(R) * static_cast<size_t>(Cols) + static_cast<size_t>(C);
        if (I < ACells.size()) SetCell(C, R, ACells[I]);
      }
  }
  void SetCell(int ACol, int ARow, const std::string& AText) override {
    TQuiet Q(FQuiet);
    const QString S = ToQ(AText);
    // Lines below the offset belong to a header. The corner where both headers meet has no item,
    // so a text for it matches no branch and is dropped.
    if (ARow < FHeadRow && ACol >= FHeadCol) Header(Qt::Horizontal, ACol - FHeadCol)->setText(S);
    else if (ACol < FHeadCol && ARow >= FHeadRow) Header(Qt::Vertical, ARow - FHeadRow)->setText(S);
    else if (ACol >= FHeadCol && ARow >= FHeadRow) {
      // Style makes the item if the cell has none yet, and gives null outside the table, where the
      // text is ignored.
      if (QTableWidgetItem* I = Style(ACol, ARow)) I->setText(S);
    }
  }
  std::string Cell(int ACol, int ARow) const override {
    const QTableWidgetItem* I = ACol < FHeadCol || ARow < FHeadRow ? nullptr : item(ARow - FHeadRow, ACol - FHeadCol);
    return I ? FromQ(I->text()) : std::string();
  }

private:
  // Returns the heading item of a table line, made on first use. The index is the table's own,
  // with the offset already taken off.
  QTableWidgetItem* Header(Qt::Orientation AOrientation, int AIndex) {
    QTableWidgetItem* I = AOrientation == Qt::Horizontal ? horizontalHeaderItem(AIndex) : verticalHeaderItem(AIndex);
    if (I) return I;
    I = new QTableWidgetItem;
    if (AOrientation == Qt::Horizontal) setHorizontalHeaderItem(AIndex, I);
    else setVerticalHeaderItem(AIndex, I);
    return I;
  }
  // The item of a cell in the table, made when missing, looking fixed in the fixed lines.
  QTableWidgetItem* Style(int ACol, int ARow) {
    const int R = ARow - FHeadRow, C = ACol - FHeadCol;
    // Also turns away lines shown as headers, whose table index is negative.
    if (R < 0 || C < 0 || R >= rowCount() || C >= columnCount()) return nullptr;
    QTableWidgetItem* I = item(R, C);
    if (!I) {
      I = new QTableWidgetItem;
      setItem(R, C, I);
    }
    // Compares the control's own indexes, because FixedCols and FixedRows count the header line
    // too.
    const bool Fixed = ACol < FLayout.FixedCols || ARow < FLayout.FixedRows;
    // Setting flags can emit itemChanged, so callers hold a TQuiet around this. A fixed cell stays
    // enabled to keep its text from being greyed, but can't be selected or edited.
    I->setFlags(Fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    if (Fixed) I->setBackground(palette().button());
    return I;
  }
  ZorWS::TWSGridLayout FLayout;
  int FHeadCol = 0, FHeadRow = 0;
};

}  // namespace

ZOR_QT_PEER("TCustomGrid", TQtGrid);

}  // namespace ZorQt
