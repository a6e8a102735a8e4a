// Win32DBGrids: the Win32 peer of the DBGrids unit's kind on the grid window: the indicator
// column, a row of headings with the columns' titles, and a row for the records, which the
// grid is not given.
#include "platform/ws/WSDBGrids.h"
#include "platform/ws/win32/Win32Grids.h"

namespace ZorWin32 {
namespace {

constexpr int RowHeight = 20;

class TWin32DBGrid final : public TGridPeer<ZorWS::TWSCustomDBGrid> {
public:
  using TGridPeer::TGridPeer;

  void SetColumns(const std::vector<ZorWS::TWSDBColumn>& AColumns, bool AIndicator, int AIndicatorWidth,
                  bool ATitles, bool AResize) override {
    TQuiet Q(FQuiet);
    FColumns = AColumns;
    FOffset = AIndicator ? 1 : 0;
    TGridShape S;
    if (AIndicator) S.ColWidths.push_back(AIndicatorWidth);
    for (const auto& C : AColumns) S.ColWidths.push_back(C.Width);
    S.RowHeights.assign(ATitles ? 2 : 1, RowHeight);
    S.FixedCols = FOffset;
    S.FixedRows = ATitles ? 1 : 0;
    S.ColSizing = AResize;
    S.FixedSizing = false;  // the indicator keeps its width
    // The columns move by their headings whatever the options say.
    S.ColMoving = true;
    FTitles = ATitles;
    FView.SetShape(S);
  }
  std::vector<int> ColumnWidths() const override {
    const std::vector<int> W = FView.ColWidths();
    return std::vector<int>(W.begin() + std::min<ptrdiff_t>(FOffset, static_cast<ptrdiff_t>(W.size())), W.end());
  }
  std::vector<int> ColumnOrder() const override {
    std::vector<int> O;
    for (int C : FView.Order())
      if (C >= FOffset) O.push_back(C - FOffset);
    return O;
  }

private:
  const ZorWS::TWSDBColumn* Column(int ACol) const {
    const int I = ACol - FOffset;
    return I >= 0 && I < static_cast<int>(FColumns.size()) ? &FColumns[static_cast<size_t>(I)] : nullptr;
  }
  std::wstring CellText(int ACol, int ARow) const override {
    const ZorWS::TWSDBColumn* C = Column(ACol);
    return C && FTitles && ARow == 0 ? ToW(C->Title) : std::wstring();
  }
  bool CellMarked(int ACol, int ARow) const override { return FOffset && ACol == 0 && ARow == FView.Row(); }
  int CellAlignment(int ACol, int ARow) const override {
    (void)ARow;
    const ZorWS::TWSDBColumn* C = Column(ACol);
    return C ? C->Alignment : 0;
  }

  std::vector<ZorWS::TWSDBColumn> FColumns;
  int FOffset = 0;
  bool FTitles = true;
};

}  // namespace

ZOR_WIN32_PEER("TCustomDBGrid", TWin32DBGrid);

}  // namespace ZorWin32
