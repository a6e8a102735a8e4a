// WSGrids: the peer interface of the Grids unit's kinds — draw grids and string grids. The
// user's dragging of a column or row border, moving a column, moving to another cell and
// editing a cell each report WSChanged; the control then reads back what it keeps.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// What a grid shows of its columns and rows, fixed ones included.
struct TWSGridLayout {
  std::vector<int> ColWidths, RowHeights;
  int FixedCols = 1, FixedRows = 1;
  // Whether the user may drag column (row) borders, and edit cells.
  bool ColSizing = false, RowSizing = false, Editing = false;
  // Whether the user may move a scrolling column by dragging its heading in the fixed rows.
  bool ColMoving = false;
};

class TWSCustomGrid : public TWSControl {
public:
  virtual void SetLayout(const TWSGridLayout& ALayout) = 0;
  virtual std::vector<int> ColWidths() const = 0;
  virtual std::vector<int> RowHeights() const = 0;
  // For each place on the screen, left to right, the column shown there (by its place in the
  // layout last given); empty where the user cannot move columns. A new layout shows the
  // columns in its own order again.
  virtual std::vector<int> ColumnOrder() const { return {}; }
  // The current cell, in the scrolling part.
  virtual void SetCurrent(int ACol, int ARow) = 0;
  virtual int Col() const = 0;
  virtual int Row() const = 0;
  // Cell texts (a string grid): every cell, row by row, or one cell.
  virtual void SetCells(const std::vector<std::string>& ACells) = 0;
  virtual void SetCell(int ACol, int ARow, const std::string& AText) = 0;
  virtual std::string Cell(int ACol, int ARow) const = 0;
};

}  // namespace ZorWS
