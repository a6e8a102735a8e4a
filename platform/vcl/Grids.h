// Grids: the grid controls — column widths, row heights, fixed lines and string cells.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// A grid operation on a cell, column or row that the grid does not have.
ZOR_EXCEPTION_CLASS(EInvalidGridOperation, EInvalidOperation);

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
  goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
  goAlwaysShowEditor, goThumbTracking
};
ZOR_DECLARE_ENUM(TGridOption);
using TGridOptions = uint32_t;  // bit n for TGridOption n

inline constexpr TGridOptions DefaultGridOptions =
    (1u << goFixedVertLine) | (1u << goFixedHorzLine) | (1u << goVertLine) | (1u << goHorzLine) |
    (1u << goRangeSelect);

// The grid: columns and rows of cells, the first FixedCols/FixedRows of them fixed.
// NOTE: the layout members are public here (the VCL keeps most of them protected): access
// classes that derive and add nothing can then reach them.
class TCustomGrid : public TCustomControl {
  ZOR_CLASS(TCustomGrid)
  explicit TCustomGrid(TComponent* AOwner);

  // The number of columns, fixed ones included.
  int ColCount() const { return static_cast<int>(FColWidths.size()); }
  // At least 1; the widths of the columns that remain are kept, new columns get the default.
  // NOTE: a count not above FixedCols lowers FixedCols to the count minus one.
  void SetColCount(int AValue);
  // The number of rows, fixed ones included; set as ColCount is.
  int RowCount() const { return static_cast<int>(FRowHeights.size()); }
  void SetRowCount(int AValue);
  // The leading columns that do not scroll.
  int FixedCols() const { return FFixedCols; }
  // 0 to ColCount - 1; EInvalidGridOperation otherwise.
  void SetFixedCols(int AValue);
  // The leading rows that do not scroll; set as FixedCols is.
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int AValue);

  // The width new columns get.
  int DefaultColWidth() const { return FDefaultColWidth; }
  // NOTE: resets every column to the new default, customised ones included.
  void SetDefaultColWidth(int AValue);
  // The height new rows get.
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  // Resets every row to the new default.
  void SetDefaultRowHeight(int AValue);

  // The width of column AIndex (0 to ColCount - 1); EInvalidGridOperation
  // "Grid index out of range" otherwise.
  int ColWidths(int AIndex) const;
  void SetColWidths(int AIndex, int AValue);
  // The height of row AIndex (0 to RowCount - 1); same error.
  int RowHeights(int AIndex) const;
  void SetRowHeights(int AIndex, int AValue);
  // Whether some column (row) is not at the default width (height): form files then store them.
  bool HasCustomColWidths() const;
  bool HasCustomRowHeights() const;

  // The current cell; kept within the scrolling part of the grid.
  int Col() const { return FCol; }
  void SetCol(int AValue);
  int Row() const { return FRow; }
  void SetRow(int AValue);

  // The grid's TGridOption flags (kept as settings).
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions AValue);
  // The width of the lines between cells, in pixels.
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int AValue) { FGridLineWidth = AValue; }
  // The colour of the fixed cells.
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor AValue) { FFixedColor = AValue; }
  // Whether the grid paints its cells' default look itself (kept as a setting).
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool AValue) { FDefaultDrawing = AValue; }
  // The frame (bsNone or bsSingle).
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }
  // Which scroll bars the grid shows (kept as a setting).
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle AValue) { FScrollBars = AValue; }

  // Takes back the widths and heights the user dragged, the current cell and edited texts.
  void DestroyWnd() override;

protected:
  // The layout and the cells go under pdItems, the current cell alone under pdKind.
  void PushState(uint8_t AWhat) override;
  // Shows the layout and the current cell in the window (if any, and unless the change came
  // from it); a string grid adds its cells.
  virtual void GridToPeer();
  // Takes back what the user changed in the window; a string grid adds its cells.
  virtual void PullPeer();
  void WSChanged() override { PullPeer(); }
  // Called after the number of columns or rows changed (the old counts given).
  virtual void SizeChanged(int OldColCount, int OldRowCount) { (void)OldColCount; (void)OldRowCount; }
  // Gives the grid new counts in one step, keeping what remains of the widths and heights.
  void ChangeSize(int NewColCount, int NewRowCount);
  // Moves column FromIndex to ToIndex with its width; the current cell stays with its column.
  void MoveColumn(int FromIndex, int ToIndex);
  // Called after a column moved (a string grid moves its cells).
  virtual void ColumnMoved(int FromIndex, int ToIndex) { (void)FromIndex, (void)ToIndex; }

private:
  [[noreturn]] static void IndexError();
  std::vector<int> FColWidths;
  std::vector<int> FRowHeights;
  int FFixedCols = 1, FFixedRows = 1;
  int FDefaultColWidth = 64, FDefaultRowHeight = 24;
  int FCol = 1, FRow = 1;
  TGridOptions FOptions = DefaultGridOptions;
  int FGridLineWidth = 1;
  TColor FFixedColor = clBtnFace;
  bool FDefaultDrawing = true;
  TBorderStyle FBorderStyle = bsSingle;
  TScrollStyle FScrollBars = ssBoth;
};

// A grid whose cells the application draws; it holds no cell data.
class TDrawGrid : public TCustomGrid {
  ZOR_CLASS(TDrawGrid)
  using TCustomGrid::TCustomGrid;
};

// A grid that holds a string in every cell.
class TStringGrid : public TDrawGrid {
  ZOR_CLASS(TStringGrid)
  explicit TStringGrid(TComponent* AOwner);

  // The text of cell (ACol, ARow); EInvalidGridOperation "Grid index out of range" outside it.
  const std::string& Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const std::string& AValue);

protected:
  // Keeps the text of the cells that remain.
  void SizeChanged(int OldColCount, int OldRowCount) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void GridToPeer() override;
  void PullPeer() override;

private:
  size_t CellIndex(int ACol, int ARow) const;
  std::vector<std::string> FCells;  // row by row, ColCount per row
};
