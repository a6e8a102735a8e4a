// Grids: column widths, row heights, fixed lines and string cells of the grid controls.
#include "platform/vcl/Grids.h"

#include <algorithm>

#include "platform/vcl/ControlsPublish.h"
#include "platform/vcl/ListsPublish.h"
#include "platform/ws/WSGrids.h"

// Holds a grid's layout and keeps it in step with the peer window that shows it. The width and
// height vectors also define the counts, so resizing them is what adds or removes columns and
// rows. Setters change the fields and queue a push; PushState then sends either the whole layout
// or the current cell alone. PullPeer works the other way, taking back sizes, current cell and
// column order from the window. The string grid follows through the virtual hooks, rearranging its
// flat cell vector whenever the counts or the column order change.
ZOR_IMPLEMENT_ENUM(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                   "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving",
                   "goColMoving", "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor",
                   "goThumbTracking")

namespace {

// The form-file face of a list of extents: ColWidths = ( 64 30 ... ).
std::optional<TFormValue> WriteExtents(bool ACustom, int ACount, int (TCustomGrid::*AGet)(int) const,
                                       const TCustomGrid& G) {
  // With each extent at its default there is no value to store. Once a single one differs, the
  // whole list is written, because entries are matched to columns by position.
  if (!ACustom) return std::nullopt;
  TFormValue V;
  V.Kind = TFormValue::fvList;
  for (int I = 0; I < ACount; ++I) V.List.push_back(TFormValue::Integer((G.*AGet)(I)));
  return V;
}

// Sets the extents a form file lists, as far as the grid has columns (rows) for them.
void ReadExtents(const TFormValue& V, int ACount, const std::function<void(int, int)>& ASet) {
  if (V.Kind != TFormValue::fvList) throw EFilerError("Invalid property value");
  // The whole list is checked before the first extent is set, so a bad entry throws with the grid
  // unchanged, and the narrowing cast below cannot lose bits.
  for (const TFormValue& Item : V.List)
    if (Item.Kind != TFormValue::fvInteger || Item.Int < INT32_MIN || Item.Int > INT32_MAX)
      throw EFilerError("Invalid property value");
  // Surplus entries are dropped and columns without an entry keep their width: three entries for
  // five columns set columns 0 to 2.
  const int N = std::min(ACount, static_cast<int>(V.List.size()));
  for (int I = 0; I < N; ++I) ASet(I, static_cast<int>(V.List[static_cast<size_t>(I)].Int));
}

// The published face shared by the grids that store their extents: a grid's layout
// properties in the VCL's order, the extents last, after every published property.
template <class C>
void PublishGridHead(TClassBuilder<C>& b) {
  ZorControls::PublishAlign(b);
  ZorLists::PublishBorderStyle(b);
  ZorControls::PublishColor(b, clWindow);
  b.Int("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount, 5);
  b.Int("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth, 64);
  b.Int("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight, 24);
  b.Bool("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing, true);
  ZorControls::PublishEnabled(b);
  ColorProperty(b.Int("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, clBtnFace));
  // Each count is published ahead of its fixed count because the setter checks against the current
  // count: 6 fixed columns out of 8 would throw if set while the grid still had its initial 5.
  b.Int("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols, 1);
  b.Int("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount, 5);
  b.Int("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows, 1);
  ZorControls::PublishFont(b);
  b.Int("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth, 1);
  b.template Set<TGridOption>("Options", "TGridOptions", &TCustomGrid::Options, &TCustomGrid::SetOptions,
                              DefaultGridOptions);
  ZorControls::PublishParentFont(b);
  ZorControls::PublishPopupMenu(b);
  b.template Enum<TScrollStyle>("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars, ssBoth);
  ZorControls::PublishTabs(b);
  ZorControls::PublishVisible(b);
  ZorControls::PublishWinEvents(b);
  // The extents depend on what precedes them: ReadExtents stops at the current count, and setting
  // DefaultColWidth or DefaultRowHeight afterwards would overwrite the individual sizes.
  b.Defined(
      "ColWidths",
      [](C& G, const TFormValue& V, const TReadContext&) {
        ReadExtents(V, G.ColCount(), [&G](int I, int W) { G.SetColWidths(I, W); });
      },
      [](C& G) { return WriteExtents(G.HasCustomColWidths(), G.ColCount(), &TCustomGrid::ColWidths, G); });
  b.Defined(
      "RowHeights",
      [](C& G, const TFormValue& V, const TReadContext&) {
        ReadExtents(V, G.RowCount(), [&G](int I, int H) { G.SetRowHeights(I, H); });
      },
      [](C& G) { return WriteExtents(G.HasCustomRowHeights(), G.RowCount(), &TCustomGrid::RowHeights, G); });
}

}  // namespace

// ============================================================ TCustomGrid

ZOR_IMPLEMENT_CLASS(TCustomGrid, TCustomControl) {}

// The initial sizes equal the default width and height, so a new grid has no custom extents. Five
// columns of 64 and five rows of 24 fill the 320 by 120 bounds exactly.
TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TCustomControl(AOwner), FColWidths(5, 64), FRowHeights(5, 24) {
  SetBounds(0, 0, 320, 120);
  SetTabStop(true);
}

void TCustomGrid::IndexError() { throw EInvalidGridOperation("Grid index out of range"); }

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
  const int OldCols = ColCount(), OldRows = RowCount();
  if (NewColCount == OldCols && NewRowCount == OldRows) return;
  FColWidths.resize(static_cast<size_t>(NewColCount), FDefaultColWidth);
  FRowHeights.resize(static_cast<size_t>(NewRowCount), FDefaultRowHeight);
  // The lower bound is capped at the last column because std::clamp needs low not above high.
  // Going from 5 columns to 3 with one fixed moves a current column of 4 to 2.
  FCol = std::clamp(FCol, std::min(FFixedCols, NewColCount - 1), NewColCount - 1);
  FRow = std::clamp(FRow, std::min(FFixedRows, NewRowCount - 1), NewRowCount - 1);
  // ColCount and RowCount already return the new values here, so the old ones are passed along; a
  // string grid needs them to find its texts in the old arrangement.
  SizeChanged(OldCols, OldRows);
  QueuePush(pdItems);
}

void TCustomGrid::SetOptions(TGridOptions AValue) {
  FOptions = AValue;
  QueuePush(pdItems);
}

void TCustomGrid::GridToPeer() {
  auto* P = PeerAs<ZorWS::TWSCustomGrid>();
  // While values are being taken from the window nothing is sent back to it, which would overwrite
  // what is being read.
  if (!P || FromPeer()) return;
  ZorWS::TWSGridLayout L;
  L.ColWidths = FColWidths;
  L.RowHeights = FRowHeights;
  L.FixedCols = FFixedCols;
  L.FixedRows = FFixedRows;
  L.ColSizing = FOptions & (1u << goColSizing);
  L.RowSizing = FOptions & (1u << goRowSizing);
  L.Editing = FOptions & (1u << goEditing);
  L.ColMoving = FOptions & (1u << goColMoving);
  P->SetLayout(L);
  P->SetCurrent(FCol, FRow);
}

void TCustomGrid::PushState(uint8_t AWhat) {
  TCustomControl::PushState(AWhat);
  // GridToPeer already sends the current cell, so pdKind matters only when pdItems is not set.
  if (AWhat & pdItems) GridToPeer();
  else if (auto* P = PeerAs<ZorWS::TWSCustomGrid>(); P && (AWhat & pdKind)) P->SetCurrent(FCol, FRow);
}

void TCustomGrid::PullPeer() {
  // What is marked goes first: the window must show the grid's own layout and cells.
  PushNow();
  auto* P = PeerAs<ZorWS::TWSCustomGrid>();
  if (!P) return;
  // The window's state is copied out before any field changes, so the steps below work on one
  // consistent picture.
  const std::vector<int> Widths = P->ColWidths(), Heights = P->RowHeights(), Order = P->ColumnOrder();
  const int Col = P->Col(), Row = P->Row();
  bool Moved = false;
  PullFromPeer([&] {
    // Sizes count only if the window has as many columns or rows as the grid; otherwise the grid
    // keeps its own. They are taken before the moves below, so that MoveColumn carries each width
    // along with its column.
    if (Widths.size() == FColWidths.size()) FColWidths = Widths;
    if (Heights.size() == FRowHeights.size()) FRowHeights = Heights;
    // A current cell in the fixed part or out of range is ignored, not raised as an error as
    // SetCol would do.
    if (Col >= FFixedCols && Col < ColCount()) FCol = Col;
    if (Row >= FFixedRows && Row < RowCount()) FRow = Row;
    // The columns the user moved, by their places in the layout the window was given: each
    // place from the left takes the column shown there.
    if (Order.size() != FColWidths.size()) return;
    std::vector<int> Now(Order.size());
    for (size_t I = 0; I < Now.size(); ++I) Now[I] = static_cast<int>(I);
    for (int V = 0; V < ColCount(); ++V) {
      // Places left of V are settled, so the search starts at V. A column already in place, or not
      // found, needs no move.
      const auto At = std::find(Now.begin() + V, Now.end(), Order[static_cast<size_t>(V)]);
      if (At == Now.end() || At == Now.begin() + V) continue;
      const int From = static_cast<int>(At - Now.begin());
      // This makes the same shift in Now that MoveColumn makes in the grid, so later values of
      // From stay correct.
      std::rotate(Now.begin() + V, At, At + 1);
      MoveColumn(From, V);
      Moved = true;
    }
  });
  // The window shows the columns in their new places from now on.
  if (Moved) GridToPeer();
}

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex < 0 || FromIndex >= ColCount() || ToIndex < 0 || ToIndex >= ColCount()) IndexError();
  if (FromIndex == ToIndex) return;
  const auto Move = [&](auto& AList) {
    auto Item = std::move(AList[static_cast<size_t>(FromIndex)]);
    AList.erase(AList.begin() + FromIndex);
    // ToIndex is the final place, counted after the removal: moving 1 to 3 in a b c d e gives a c
    // d b e.
    AList.insert(AList.begin() + ToIndex, std::move(Item));
  };
  Move(FColWidths);
  // The current cell follows its column, and columns in between shift by one: after a move from 1
  // to 3, current column 3 becomes 2; after a move from 3 to 1, current column 1 becomes 2.
  if (FCol == FromIndex) FCol = ToIndex;
  else if (FromIndex < FCol && FCol <= ToIndex) --FCol;
  else if (ToIndex <= FCol && FCol < FromIndex) ++FCol;
  ColumnMoved(FromIndex, ToIndex);
  QueuePush(pdItems);
}

void TCustomGrid::DestroyWnd() {
  // The user's changes have to be read before the base class destroys the window that holds them.
  PullPeer();
  TCustomControl::DestroyWnd();
}

void TCustomGrid::SetColCount(int AValue) {
  AValue = std::max(AValue, 1);
  // At least one column stays outside the fixed part: with 3 fixed, a count of 2 leaves 1 fixed.
  // This comes before ChangeSize, which uses FFixedCols to place the current cell.
  if (AValue <= FFixedCols) FFixedCols = AValue - 1;
  ChangeSize(AValue, RowCount());
}

void TCustomGrid::SetRowCount(int AValue) {
  AValue = std::max(AValue, 1);
  if (AValue <= FFixedRows) FFixedRows = AValue - 1;
  ChangeSize(ColCount(), AValue);
}

void TCustomGrid::SetFixedCols(int AValue) {
  if (AValue < 0) IndexError();
  if (AValue >= ColCount()) throw EInvalidGridOperation("Fixed column count must be less than column count");
  FFixedCols = AValue;
  // Columns that become fixed cannot hold the current cell: raising the count to 3 moves a current
  // column of 1 to 3.
  FCol = std::max(FCol, FFixedCols);
  QueuePush(pdItems);
}

void TCustomGrid::SetFixedRows(int AValue) {
  if (AValue < 0) IndexError();
  if (AValue >= RowCount()) throw EInvalidGridOperation("Fixed row count must be less than row count");
  FFixedRows = AValue;
  FRow = std::max(FRow, FFixedRows);
  QueuePush(pdItems);
}

void TCustomGrid::SetDefaultColWidth(int AValue) {
  FDefaultColWidth = AValue;
  std::fill(FColWidths.begin(), FColWidths.end(), AValue);
  QueuePush(pdItems);
}

void TCustomGrid::SetDefaultRowHeight(int AValue) {
  FDefaultRowHeight = AValue;
  std::fill(FRowHeights.begin(), FRowHeights.end(), AValue);
  QueuePush(pdItems);
}

int TCustomGrid::ColWidths(int AIndex) const {
  if (AIndex < 0 || AIndex >= ColCount()) IndexError();
  return FColWidths[static_cast<size_t>(AIndex)];
}

void TCustomGrid::SetColWidths(int AIndex, int AValue) {
  if (AIndex < 0 || AIndex >= ColCount()) IndexError();
  FColWidths[static_cast<size_t>(AIndex)] = AValue;
  QueuePush(pdItems);
}

int TCustomGrid::RowHeights(int AIndex) const {
  if (AIndex < 0 || AIndex >= RowCount()) IndexError();
  return FRowHeights[static_cast<size_t>(AIndex)];
}

void TCustomGrid::SetRowHeights(int AIndex, int AValue) {
  if (AIndex < 0 || AIndex >= RowCount()) IndexError();
  FRowHeights[static_cast<size_t>(AIndex)] = AValue;
  QueuePush(pdItems);
}

bool TCustomGrid::HasCustomColWidths() const {
  // The comparison is by value, so a column explicitly set to the default width does not count as
  // custom.
  return std::any_of(FColWidths.begin(), FColWidths.end(), [this](int W) { return W != FDefaultColWidth; });
}

bool TCustomGrid::HasCustomRowHeights() const {
  return std::any_of(FRowHeights.begin(), FRowHeights.end(), [this](int H) { return H != FDefaultRowHeight; });
}

void TCustomGrid::SetCol(int AValue) {
  if (AValue < FFixedCols || AValue >= ColCount()) IndexError();
  FCol = AValue;
  // Only the current cell is queued, which spares the window a new layout and, in a string grid, a
  // resend of every text.
  QueuePush(pdKind);
}

void TCustomGrid::SetRow(int AValue) {
  if (AValue < FFixedRows || AValue >= RowCount()) IndexError();
  FRow = AValue;
  QueuePush(pdKind);
}

// ============================================================ TDrawGrid, TStringGrid

ZOR_IMPLEMENT_CLASS(TDrawGrid, TCustomGrid) { PublishGridHead(b); }

ZOR_IMPLEMENT_CLASS(TStringGrid, TDrawGrid) {}

// The base constructor has already set the counts, so the 5 by 5 grid starts with 25 empty texts.
TStringGrid::TStringGrid(TComponent* AOwner)
    : TDrawGrid(AOwner), FCells(static_cast<size_t>(ColCount() * RowCount())) {}

size_t TStringGrid::CellIndex(int ACol, int ARow) const {
  // Both indexes are checked separately, because a column past the end would otherwise land in the
  // next row. With 5 columns, cell (2, 3) is at 3 * 5 + 2 = 17.
  if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
    throw EInvalidGridOperation("Grid index out of range");
  return static_cast<size_t>(ARow) * static_cast<size_t>(ColCount()) + static_cast<size_t>(ACol);
}

const std::string& TStringGrid::Cells(int ACol, int ARow) const { return FCells[CellIndex(ACol, ARow)]; }

void TStringGrid::SetCells(int ACol, int ARow, const std::string& AValue) {
  FCells[CellIndex(ACol, ARow)] = AValue;
  // NOTE: one cell goes at once; a layout still marked goes first, so that the window has
  // the cell.
  if (auto* P = PeerAs<ZorWS::TWSCustomGrid>(); P && !FromPeer()) {
    PushNow();
    P->SetCell(ACol, ARow, AValue);
  }
}

void TStringGrid::GridToPeer() {
  TDrawGrid::GridToPeer();
  // The base class returns silently when there is no window or the change came from it, so the
  // test is repeated here. The cells follow the layout because they rely on its column count.
  if (auto* P = PeerAs<ZorWS::TWSCustomGrid>(); P && !FromPeer()) P->SetCells(FCells);
}

void TStringGrid::PullPeer() {
  TDrawGrid::PullPeer();
  auto* P = PeerAs<ZorWS::TWSCustomGrid>();
  // Texts are read back only while goEditing is set, and the loops leave out the fixed rows and
  // columns, whose texts stay as the program set them.
  if (!P || !(Options() & (1u << goEditing))) return;
  for (int R = FixedRows(); R < RowCount(); ++R)
    for (int C = FixedCols(); C < ColCount(); ++C) FCells[CellIndex(C, R)] = P->Cell(C, R);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
  for (int R = 0; R < RowCount(); ++R) {
    const auto Row = FCells.begin() + static_cast<ptrdiff_t>(R) * ColCount();
    // Each row makes the same shift as the widths in MoveColumn. In a b c d e, 1 to 3 gives a c d
    // b e, and 3 to 1 gives a d b c e.
    if (FromIndex < ToIndex) std::rotate(Row + FromIndex, Row + FromIndex + 1, Row + ToIndex + 1);
    else std::rotate(Row + ToIndex, Row + FromIndex, Row + FromIndex + 1);
  }
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount) {
  // The position of a text depends on the column count, so resizing FCells in place would scatter
  // the rows. Going from 5 columns to 3, cell (1, 2) moves from position 11 to 7; cells that are
  // new stay empty.
  std::vector<std::string> Cells(static_cast<size_t>(ColCount()) * static_cast<size_t>(RowCount()));
  const int Cols = std::min(OldColCount, ColCount()), Rows = std::min(OldRowCount, RowCount());
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < Cols; ++C)
      Cells[static_cast<size_t>(R * ColCount() + C)] = std::move(FCells[static_cast<size_t>(R * OldColCount + C)]);
  FCells = std::move(Cells);
  TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}
