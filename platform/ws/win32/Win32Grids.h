// Win32Grids (private to the Win32 widget set): the grid window that the grid kinds share. It
// paints the cells itself, scrolls by whole lines, and lets the person pick a cell (mouse and
// arrow keys), size columns and rows by their borders in the fixed area and move a column by
// dragging its heading.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/win32/Win32WidgetSet.h"

namespace ZorWin32 {

// What a grid window shows of its lines and what the person may do with them. Columns and
// rows count from the first fixed one.
struct TGridShape {
  std::vector<int> ColWidths, RowHeights;
  int FixedCols = 0, FixedRows = 0;
  bool ColSizing = false, RowSizing = false, ColMoving = false;
  // Whether the fixed columns' borders size them too.
  bool FixedSizing = true;
  // Whether the person may edit the scrolling cells' texts.
  bool Editing = false;
};

// The side of a grid window that knows the cells and hears of the person's changes. A column
// is named by its place in the shape last given, whatever place it now has on the screen.
class IGridCells {
public:
  virtual std::wstring CellText(int ACol, int ARow) const = 0;
  // TAlignment's order: 0 left, 1 right, 2 centre.
  virtual int CellAlignment(int ACol, int ARow) const {
    (void)ACol, (void)ARow;
    return 0;
  }
  // Whether the cell shows the mark of the current record (a database grid's indicator).
  virtual bool CellMarked(int ACol, int ARow) const {
    (void)ACol, (void)ARow;
    return false;
  }
  // The person moved the current cell, sized a line, moved a column or edited a cell.
  virtual void GridChanged() = 0;
  // The person's new text of a cell, before GridChanged tells it.
  virtual void CellEdited(int ACol, int ARow, const std::wstring& AText) { (void)ACol, (void)ARow, (void)AText; }

protected:
  ~IGridCells() = default;
};

// One direction of a grid: the sizes of its lines in their order on the screen, the fixed
// ones first, and the first scrolling line shown. Places are pixels from the client area's
// edge; every line is followed by a grid line of one pixel.
struct TGridAxis {
  std::vector<int> Sizes;
  int Fixed = 0, First = 0;

  int Count() const { return static_cast<int>(Sizes.size()); }
  // Whether line I is not scrolled out of sight.
  bool InSight(int I) const { return I < Fixed || I >= First; }
  // Where the line starts, or -1 when it is scrolled out of sight (before First).
  int Start(int I) const;
  // Where the fixed lines end (and the scrolling ones start), however far they are scrolled.
  int FixedEnd() const;
  // The line shown at APlace (its grid line counts to it), or -1.
  int At(int APlace) const;
  // The line whose end (its grid line) lies within a few pixels of APlace, or -1; of lines
  // that end together (one sized to nothing) the last, so that it can be pulled out again.
  int BorderNear(int APlace) const;
  // The highest First that still fills AExtent pixels (the scroll range's end).
  int LastFirst(int AExtent) const;
  // The number of scrolling lines from First that are wholly shown in AExtent pixels (at
  // least 1 while there are scrolling lines).
  int Shown(int AExtent) const;
  // Scrolls so that line I is wholly shown (as far as it fits); true when First moved.
  bool Reveal(int I, int AExtent);
};

// The grid window of a peer: its window is the peer's, which hands it its messages first.
class TGridView {
public:
  TGridView(TWin32Window& AWindow, IGridCells& ACells) : FWindow(AWindow), FCells(ACells) {}

  // Shows a new shape; the columns go back to their order in it.
  void SetShape(const TGridShape& AShape);
  // The widths by column (its place in the shape), the heights by row, as the person left them.
  std::vector<int> ColWidths() const;
  const std::vector<int>& RowHeights() const { return FRows.Sizes; }
  // For each place on the screen, left to right, the column shown there.
  const std::vector<int>& Order() const { return FOrder; }
  // The current cell (its column by its place in the shape); kept within the scrolling part.
  void SetCurrent(int ACol, int ARow);
  int Col() const;
  int Row() const { return FRow; }
  // Paints anew (texts changed).
  void Invalidate();
  // A message for the window; Done when the grid used it up.
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done);
  // A key for the window or its cell editor, before either sees it: Return takes the edit,
  // Escape drops it. True when it was used up.
  bool EditorKey(WPARAM AKey);

private:
  // What a press of the button starts: sizing a column or a row by its border, a press on a
  // heading (a column move once dragged far enough), or choosing cells.
  enum TDrag { dgNone, dgColSize, dgRowSize, dgTitlePress, dgColMove, dgSelect };
  struct THit {
    TDrag Drag;
    int Line;  // the line sized, the heading's or the cell's column (its place on the screen)
  };
  HWND Handle() const { return FWindow.Handle(); }
  int ClientExtent(bool ARows) const;
  void Paint(HDC ADC, const RECT& AClient);
  void PaintBuffered();
  // WM_PRINT: the frame, the bars and the client area as the window shows them.
  void Print(HDC ADC, LPARAM AFlags);
  void PrintBar(HDC ADC, bool ARows, RECT ABar);
  // What a press at (X, Y) of the client area would start.
  THit HitAt(int X, int Y) const;
  static HCURSOR CursorOf(TDrag ADrag);
  void MouseDown(int X, int Y);
  void MouseMove(int X, int Y);
  // Ends a drag (the button went up, or the capture was taken away: a move is then dropped).
  void EndDrag(bool AApply);
  bool Key(WPARAM AKey);
  // Makes the cell at (AVisibleCol, ARow) current and shows it; true when it moved.
  bool MoveTo(int AVisibleCol, int ARow);
  // The column at place AFrom on the screen goes to place ATo; the current cell goes with it.
  void MoveColumn(int AFrom, int ATo);
  // The place on the screen a moved column takes when dropped at X.
  int DropPlace(int X) const;
  // Opens an editor on the current cell with its text, or with AFirst typed into it.
  void StartEdit(const wchar_t* AFirst);
  // Closes the editor, its text taken (ATake) or dropped.
  void EndEdit(bool ATake);
  void Scroll(bool ARows, int ARequest);
  void ScrollTo(bool ARows, int AFirst);
  void UpdateBars();

  TWin32Window& FWindow;
  IGridCells& FCells;
  TGridShape FShape;
  TGridAxis FCols, FRows;
  std::vector<int> FOrder;
  int FCur = 0, FRow = 0;  // the current cell: its column's place on the screen, its row
  TDrag FDrag = dgNone;
  int FDragLine = -1, FDragFrom = 0, FDragSize = 0, FDropAt = -1;
  bool FDragChanged = false;
  bool FUpdatingBars = false;
  bool FBarShown[2] = {false, false};  // across, down
  HWND FEditor = nullptr;
  int FEditCol = 0, FEditRow = 0;  // the edited cell (its column by its place in the shape)
};

// The peer of a grid kind I: its window is a grid window, which sees the messages first.
template <class I>
class TGridPeer : public TPeer<I>, protected IGridCells {
public:
  explicit TGridPeer(const ZorWS::TWSCreateParams& AParams) : TPeer<I>(AParams), FView(*this, *this) {
    this->Create(AParams, GridClass, WS_TABSTOP | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE);
  }
  LRESULT Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) override {
    if (this->FDying) return TPeer<I>::Message(AMsg, W, L, Done);
    const LRESULT R = FView.Message(AMsg, W, L, Done);
    return Done ? R : TPeer<I>::Message(AMsg, W, L, Done);
  }
  bool KeyDown(WPARAM AKey) override { return FView.EditorKey(AKey) || TPeer<I>::KeyDown(AKey); }

protected:
  void GridChanged() override { this->UserChanged(); }
  TGridView FView;
};

}  // namespace ZorWin32
