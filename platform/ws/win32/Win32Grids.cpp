// Win32Grids: the grid window the grid kinds share, and the Win32 peer of the Grids unit's
// kinds (draw grids and string grids) on it.
#include "platform/ws/win32/Win32Grids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ws/WSGrids.h"

namespace ZorWin32 {

// ---------------------------------------------------------------- one direction

namespace {

// The separator drawn after each line. Start, FixedEnd, At, BorderNear, LastFirst and Shown have
// to count it just as Paint draws it, or clicks would land beside the cells they seem to hit.
constexpr int LineWidth = 1;
// How far from a border the mouse may be to take it.
constexpr int BorderZone = 3;
// How far a heading must be dragged before it moves its column (a shorter drag is a click).
constexpr int MoveThreshold = 4;

}  // namespace

int TGridAxis::Start(int I) const {
  if (!InSight(I)) return -1;
  int P = 0;
  for (int K = 0; K < I && K < Count(); ++K)
    if (InSight(K)) P += Sizes[static_cast<size_t>(K)] + LineWidth;
  return P;
}

// The end of the fixed lines, their separators included. Fixed lines of 20 and 30 end at 21 + 31 =
// 52, which is where the first scrolling line starts.
int TGridAxis::FixedEnd() const {
  int P = 0;
  for (int K = 0; K < Fixed && K < Count(); ++K) P += Sizes[static_cast<size_t>(K)] + LineWidth;
  return P;
}

int TGridAxis::At(int APlace) const {
  if (APlace < 0) return -1;
  int P = 0;
  for (int K = 0; K < Count(); ++K) {
    if (!InSight(K)) continue;
    P += Sizes[static_cast<size_t>(K)] + LineWidth;
    if (APlace < P) return K;
  }
  return -1;
}

int TGridAxis::BorderNear(int APlace) const {
  int P = 0, Found = -1;
  for (int K = 0; K < Count(); ++K) {
    if (!InSight(K)) continue;
    P += Sizes[static_cast<size_t>(K)];
    // A later line overrides an earlier one, so a line shrunk to almost nothing can be widened
    // again. With sizes 50 and 1 the borders stand at 50 and 52, and a mouse at 51 takes the
    // second.
    if (std::abs(APlace - P) <= BorderZone) Found = K;
    P += LineWidth;
    // The next border can't lie before P, so once P is more than the zone beyond the mouse no
    // later line can match.
    if (P - BorderZone > APlace) break;
  }
  return Found;
}

// The furthest First worth scrolling to: lines are taken from the end while they still fit beside
// the fixed ones. With an extent of 100, one fixed and five scrolling lines of 20, the room is 79,
// three lines of 21 fit, and the result is 6 - 3 = 3.
int TGridAxis::LastFirst(int AExtent) const {
  int Room = AExtent - FixedEnd(), F = Count();
  while (F > Fixed && Room >= Sizes[static_cast<size_t>(F - 1)] + LineWidth) Room -= Sizes[static_cast<size_t>(--F)] + LineWidth;
  // Stops at the last line even if that line alone is larger than the room, and at Fixed when
  // there are no scrolling lines.
  return std::max(Fixed, std::min(F, Count() - 1));
}

// How many scrolling lines stand whole in AExtent from First on; the last one may lack its
// separator. It gives at least 1 while there is a line, so that paging moves on even when a single
// line overfills the window.
int TGridAxis::Shown(int AExtent) const {
  int N = 0;
  for (int K = First, P = FixedEnd(); K < Count(); ++K, ++N) {
    P += Sizes[static_cast<size_t>(K)];
    if (P > AExtent) break;
    P += LineWidth;
  }
  return First < Count() ? std::max(1, N) : 0;
}

bool TGridAxis::Reveal(int I, int AExtent) {
  if (I < Fixed || I >= Count()) return false;
  const int Old = First;
  // A line before First becomes the first one. For a line beyond the end, First moves on until the
  // line fits or is itself first, so a line larger than the window ends the loop too.
  if (I < First) First = I;
  while (First < I && Start(I) + Sizes[static_cast<size_t>(I)] > AExtent) ++First;
  return First != Old;
}

// ---------------------------------------------------------------- the grid window

void TGridView::SetShape(const TGridShape& AShape) {
  // The open editor is dropped without taking its text, because the cell it stands for may not
  // exist in the new shape.
  EndEdit(false);
  if (FDrag != dgNone) {
    // Cleared before the capture is released: the release sends WM_CAPTURECHANGED at once, and
    // Message would run EndDrag on a drag still marked as open.
    FDrag = dgNone;
    if (::GetCapture() == Handle()) ::ReleaseCapture();
  }
  FShape = AShape;
  const int Cols = static_cast<int>(AShape.ColWidths.size()), Rows = static_cast<int>(AShape.RowHeights.size());
  // FOrder gives the column number at each visible place. A new shape puts the columns back in
  // their natural order, with the sizes in step.
  FOrder.resize(static_cast<size_t>(Cols));
  for (int I = 0; I < Cols; ++I) FOrder[static_cast<size_t>(I)] = I;
  FCols.Sizes = AShape.ColWidths;
  FRows.Sizes = AShape.RowHeights;
  FCols.Fixed = std::clamp(AShape.FixedCols, 0, Cols);
  FRows.Fixed = std::clamp(AShape.FixedRows, 0, Rows);
  // Just the lower limit is set here; UpdateBars below brings First down to the last useful line.
  FCols.First = std::max(FCols.First, FCols.Fixed);
  FRows.First = std::max(FRows.First, FRows.Fixed);
  // The inner max keeps the limits in order when there are no scrolling columns. FCur then equals
  // FCols.Fixed and may lie past the last column, which Col and StartEdit check for.
  FCur = std::clamp(FCur, FCols.Fixed, std::max(FCols.Fixed, Cols - 1));
  FRow = std::clamp(FRow, FRows.Fixed, std::max(FRows.Fixed, Rows - 1));
  UpdateBars();
  Invalidate();
}

// Sizes are kept by visible place and handed out by column number. With FOrder {2, 0, 1} and sizes
// {30, 10, 20} the result is {10, 20, 30}.
std::vector<int> TGridView::ColWidths() const {
  std::vector<int> W(FOrder.size());
  for (size_t V = 0; V < FOrder.size(); ++V) W[static_cast<size_t>(FOrder[V])] = FCols.Sizes[V];
  return W;
}

// Takes a column number and looks up its visible place; an unknown number keeps the present
// column. GridChanged isn't called here, as it is for moves made by mouse or key.
void TGridView::SetCurrent(int ACol, int ARow) {
  const auto It = std::find(FOrder.begin(), FOrder.end(), ACol);
  MoveTo(It == FOrder.end() ? FCur : static_cast<int>(It - FOrder.begin()), ARow);
}

int TGridView::Col() const { return FCur < static_cast<int>(FOrder.size()) ? FOrder[static_cast<size_t>(FCur)] : FCur; }

void TGridView::Invalidate() {
  // No erasing is asked for, since Paint fills the whole client area itself.
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

// The client area leaves out the scroll bars that are shown, so this value changes when UpdateBars
// shows or hides one.
int TGridView::ClientExtent(bool ARows) const {
  RECT R;
  ::GetClientRect(Handle(), &R);
  return ARows ? R.bottom : R.right;
}

void TGridView::Paint(HDC ADC, const RECT& AClient) {
  ::FillRect(ADC, &AClient, ::GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ OldFont = ::SelectObject(ADC, GuiFont());
  ::SetBkMode(ADC, TRANSPARENT);
  const HBRUSH Line = ::GetSysColorBrush(COLOR_BTNSHADOW);
  const bool Focused = ::GetFocus() == Handle();
  // Lines out of sight are skipped without moving X or Y, in the same way as TGridAxis::Start
  // counts, and the loops stop once they leave the client area.
  for (int R = 0, Y = 0; R < FRows.Count() && Y < AClient.bottom; ++R) {
    if (!FRows.InSight(R)) continue;
    const int H = FRows.Sizes[static_cast<size_t>(R)];
    for (int V = 0, X = 0; V < FCols.Count() && X < AClient.right; ++V) {
      if (!FCols.InSight(V)) continue;
      const int W = FCols.Sizes[static_cast<size_t>(V)];
      const bool Fixed = V < FCols.Fixed || R < FRows.Fixed;
      const bool Current = !Fixed && V == FCur && R == FRow;
      RECT Cell{X, Y, X + W, Y + H};
      ::FillRect(ADC, &Cell, ::GetSysColorBrush(Fixed ? COLOR_BTNFACE : Current ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      // V is a visible place, good for sizes and for FCur; the cells are asked by column number,
      // so a moved column takes its contents along.
      const int Col = FOrder[static_cast<size_t>(V)];
      if (const std::wstring T = FCells.CellText(Col, R); !T.empty()) {
        // Indexed by the cell's alignment: 0 left, 1 right, 2 centred. Other values are clamped
        // into that range.
        static const UINT Aligns[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
        ::SetTextColor(ADC, ::GetSysColor(Fixed ? COLOR_BTNTEXT : Current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT Text{X + 2, Y, X + W - 2, Y + H};
        ::DrawTextW(ADC, T.c_str(), static_cast<int>(T.size()), &Text,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                        Aligns[std::clamp(FCells.CellAlignment(Col, R), 0, 2)]);
      }
      if (FCells.CellMarked(Col, R)) {
        // A small triangle pointing at the row, as wide as half the row is high.
        const int Half = std::max(2, std::min(W, H) / 3), Cx = X + W / 2, Cy = Y + H / 2;
        // In a cell of 20 by 18 at the origin, Half is 6 and the centre is (10, 9), which gives
        // the corners (7, 3), (7, 15) and (14, 9).
        const POINT Tip[] = {{Cx - Half / 2, Cy - Half}, {Cx - Half / 2, Cy + Half}, {Cx + Half / 2 + 1, Cy}};
        const HGDIOBJ OldBrush = ::SelectObject(ADC, ::GetSysColorBrush(COLOR_BTNTEXT));
        const HGDIOBJ OldPen = ::SelectObject(ADC, ::GetStockObject(NULL_PEN));
        ::Polygon(ADC, Tip, 3);
        ::SelectObject(ADC, OldPen);
        ::SelectObject(ADC, OldBrush);
      }
      if (Current && Focused) ::DrawFocusRect(ADC, &Cell);
      // The right separator reaches down through the corner, so the lower one needs to cover no
      // more than the cell's width.
      const RECT Right{X + W, Y, X + W + LineWidth, Y + H + LineWidth}, Below{X, Y + H, X + W, Y + H + LineWidth};
      ::FillRect(ADC, &Right, Line);
      ::FillRect(ADC, &Below, Line);
      X += W + LineWidth;
    }
    Y += H + LineWidth;
  }
  // Where a moved column would go: a bar at the edge it would take.
  if (FDrag == dgColMove && FDropAt >= 0 && FDropAt != FDragLine) {
    // MoveColumn puts the column after the target when it goes right and before it when it goes
    // left, so the bar stands at the target's far edge or at its near edge.
    const int X = FCols.Start(FDropAt) + (FDropAt > FDragLine ? FCols.Sizes[static_cast<size_t>(FDropAt)] : 0);
    const RECT Bar{X - 1, 0, X + 2, AClient.bottom};
    ::FillRect(ADC, &Bar, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  ::SelectObject(ADC, OldFont);
}

// NOTE: painted into a bitmap first and put on the screen at once: a grid repaints whole on
// every drag step, which would flicker otherwise.
void TGridView::PaintBuffered() {
  PAINTSTRUCT PS;
  HDC DC = ::BeginPaint(Handle(), &PS);
  RECT R;
  ::GetClientRect(Handle(), &R);
  HDC Mem = ::CreateCompatibleDC(DC);
  // A bitmap needs some size, even when the client area has shrunk to nothing.
  HBITMAP Bitmap = ::CreateCompatibleBitmap(DC, std::max<LONG>(1, R.right), std::max<LONG>(1, R.bottom));
  if (Mem && Bitmap) {
    const HGDIOBJ Old = ::SelectObject(Mem, Bitmap);
    Paint(Mem, R);
    ::BitBlt(DC, 0, 0, R.right, R.bottom, Mem, 0, 0, SRCCOPY);
    ::SelectObject(Mem, Old);
  } else {
    // Without a bitmap the grid is still drawn, straight to the screen. BeginPaint and EndPaint
    // enclose both ways, as they mark the area as painted and so stop further WM_PAINT messages.
    Paint(DC, R);
  }
  if (Bitmap) ::DeleteObject(Bitmap);
  if (Mem) ::DeleteDC(Mem);
  ::EndPaint(Handle(), &PS);
}

// NOTE: the frame and the bars are drawn here: the default WM_PRINT of Wine's windows leaves
// them out and draws the client area where the frame would be. Asked for both, the device's
// origin is the window's corner; asked for the client area alone, its own corner.
void TGridView::Print(HDC ADC, LPARAM AFlags) {
  RECT Window, Client;
  ::GetWindowRect(Handle(), &Window);
  ::GetClientRect(Handle(), &Client);
  POINT Origin{0, 0};
  ::ClientToScreen(Handle(), &Origin);
  const bool Whole = (AFlags & PRF_NONCLIENT) && (AFlags & PRF_CLIENT);
  // The distance from the window's corner to the client area's corner, which is the thickness of
  // the frame at the left and the top.
  const int Dx = Origin.x - Window.left, Dy = Origin.y - Window.top;
  if (AFlags & PRF_NONCLIENT) {
    RECT All{0, 0, Window.right - Window.left, Window.bottom - Window.top};
    if (::GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ::DrawEdge(ADC, &All, EDGE_SUNKEN, BF_RECT);
    const int Across = ::GetSystemMetrics(SM_CXVSCROLL), Down = ::GetSystemMetrics(SM_CYHSCROLL);
    // The client area excludes the bars, so they are drawn just past its right and bottom edges,
    // and the square where they meet is filled separately.
    if (FBarShown[0]) PrintBar(ADC, false, {Dx, Dy + Client.bottom, Dx + Client.right, Dy + Client.bottom + Down});
    if (FBarShown[1]) PrintBar(ADC, true, {Dx + Client.right, Dy, Dx + Client.right + Across, Dy + Client.bottom});
    if (FBarShown[0] && FBarShown[1]) {
      const RECT Corner{Dx + Client.right, Dy + Client.bottom, Dx + Client.right + Across, Dy + Client.bottom + Down};
      ::FillRect(ADC, &Corner, ::GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  if (!(AFlags & PRF_CLIENT)) return;
  const int Saved = ::SaveDC(ADC);
  // The origin moves before the clipping is set, because the clip rectangle is given in
  // coordinates relative to that origin. SaveDC and RestoreDC undo both for the caller.
  if (Whole) ::OffsetViewportOrgEx(ADC, Dx, Dy, nullptr);
  ::IntersectClipRect(ADC, 0, 0, Client.right, Client.bottom);
  Paint(ADC, Client);
  ::RestoreDC(ADC, Saved);
}

void TGridView::PrintBar(HDC ADC, bool ARows, RECT ABar) {
  ::FillRect(ADC, &ABar, ::GetSysColorBrush(COLOR_SCROLLBAR));
  const int Length = ARows ? ABar.bottom - ABar.top : ABar.right - ABar.left;
  const int Thickness = ARows ? ABar.right - ABar.left : ABar.bottom - ABar.top;
  const int Button = std::min(Length / 2, Thickness);
  RECT Back = ABar, Forth = ABar;
  if (ARows) Back.bottom = ABar.top + Button, Forth.top = ABar.bottom - Button;
  else Back.right = ABar.left + Button, Forth.left = ABar.right - Button;
  ::DrawFrameControl(ADC, &Back, DFC_SCROLL, ARows ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
  ::DrawFrameControl(ADC, &Forth, DFC_SCROLL, ARows ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
  SCROLLINFO S{};
  S.cbSize = sizeof S;
  S.fMask = SIF_ALL;
  ::GetScrollInfo(Handle(), ARows ? SB_VERT : SB_HORZ, &S);
  // nMax is itself a position, hence the + 1. A track too short for the smallest thumb is left
  // with its buttons alone.
  const int Range = S.nMax - S.nMin + 1, Track = Length - 2 * Button;
  if (Range <= 0 || Track <= 8) return;
  const int Thumb = std::max(8, Track * static_cast<int>(S.nPage) / Range);
  const int Room = std::max(1, Range - static_cast<int>(S.nPage));
  // The thumb's travel is shared out over the positions that can be reached. For a bar 200 long
  // and 17 thick with range 100, page 25 and position 75, the track is 166, the thumb 41 and At is
  // 17 + 125 = 142, so the thumb ends at 183, where the lower button begins.
  const int At = Button + (Track - Thumb) * (S.nPos - S.nMin) / Room;
  RECT T = ABar;
  if (ARows) T.top = ABar.top + At, T.bottom = T.top + Thumb;
  else T.left = ABar.left + At, T.right = T.left + Thumb;
  ::DrawEdge(ADC, &T, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// Borders are tried before headings and cells, since the zone around a border overlaps both.
// Columns are sized from the fixed rows and rows from the fixed columns. A selecting hit carries
// the column alone; MouseDown finds the row from Y.
TGridView::THit TGridView::HitAt(int X, int Y) const {
  const bool Heading = Y >= 0 && Y < FRows.FixedEnd();
  const bool Side = X >= 0 && X < FCols.FixedEnd();
  if (Heading && FShape.ColSizing)
    if (const int C = FCols.BorderNear(X); C >= 0 && (C >= FCols.Fixed || FShape.FixedSizing)) return {dgColSize, C};
  if (Side && FShape.RowSizing)
    if (const int R = FRows.BorderNear(Y); R >= 0) return {dgRowSize, R};
  const int V = FCols.At(X), R = FRows.At(Y);
  if (Heading && FShape.ColMoving && V >= FCols.Fixed) return {dgTitlePress, V};
  if (V >= FCols.Fixed && R >= FRows.Fixed) return {dgSelect, V};
  return {dgNone, -1};
}

HCURSOR TGridView::CursorOf(TDrag ADrag) {
  // These names are numbers in the form of pointers, not strings, so the cast to the wide type
  // below holds whichever character set the macros were built for.
  const auto* Name = ADrag == dgColSize ? IDC_SIZEWE : ADrag == dgRowSize ? IDC_SIZENS : IDC_ARROW;
  return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(Name));
}

void TGridView::MouseDown(int X, int Y) {
  // NOTE: an open editor loses the focus here, which takes its text.
  if (::GetFocus() != Handle()) ::SetFocus(Handle());
  // Looked up after the focus has moved: taking an editor's text calls GridChanged, from which the
  // control may lay out the grid anew.
  const THit H = HitAt(X, Y);
  if (H.Drag == dgNone) return;
  FDrag = H.Drag;
  FDragLine = H.Line;
  // One coordinate is enough, the one along which the drag is measured. The size at the press is
  // kept beside it, and MouseMove works from these two instead of adding up small steps.
  FDragFrom = H.Drag == dgRowSize ? Y : X;
  FDragSize = H.Drag == dgColSize ? FCols.Sizes[static_cast<size_t>(H.Line)]
              : H.Drag == dgRowSize ? FRows.Sizes[static_cast<size_t>(H.Line)]
                                    : 0;
  FDragChanged = false;
  FDropAt = -1;
  ::SetCapture(Handle());
  ::SetCursor(CursorOf(H.Drag));
  if (H.Drag == dgSelect && MoveTo(H.Line, FRows.At(Y))) FCells.GridChanged();
}

void TGridView::MouseMove(int X, int Y) {
  switch (FDrag) {
    case dgNone: ::SetCursor(CursorOf(HitAt(X, Y).Drag)); return;
    case dgColSize:
    case dgRowSize: {
      TGridAxis& A = FDrag == dgColSize ? FCols : FRows;
      int& Size = A.Sizes[static_cast<size_t>(FDragLine)];
      // A column 64 wide, pressed at 130 and dragged to 100, becomes 64 + 100 - 130 = 34. The
      // lower limit of 1 keeps a border that can be taken again.
      const int New = std::max(1, FDragSize + (FDrag == dgColSize ? X : Y) - FDragFrom);
      ::SetCursor(CursorOf(FDrag));
      if (New == Size) return;
      Size = New;
      FDragChanged = true;
      UpdateBars();
      Invalidate();
      return;
    }
    case dgTitlePress:
      // Until the threshold is passed the drag stays a mere press, which EndDrag finishes without
      // moving anything. Once passed, the fall through marks the drop place in the same step.
      if (std::abs(X - FDragFrom) < MoveThreshold) return;
      FDrag = dgColMove;
      [[fallthrough]];
    case dgColMove:
      if (const int To = DropPlace(X); To != FDropAt) {
        FDropAt = To;
        Invalidate();
      }
      return;
    case dgSelect: {
      const int V = FCols.At(X), R = FRows.At(Y);
      if (V >= FCols.Fixed && R >= FRows.Fixed && MoveTo(V, R)) FCells.GridChanged();
      return;
    }
  }
}

// The visible place a dragged column would take: the first scrolled column in view when the mouse
// is over the fixed ones or left of them, the last column when it is past the end.
int TGridView::DropPlace(int X) const {
  const int Last = FCols.Count() - 1;
  if (X < FCols.FixedEnd()) return FCols.First;
  const int V = FCols.At(X);
  return V < 0 ? Last : std::clamp(V, FCols.Fixed, Last);
}

// ATo is the place after the column has been taken out. Moving 1 to 3 turns {0, 1, 2, 3} into {0,
// 2, 3, 1}. Order and sizes must be turned together, as both are indexed by visible place.
void TGridView::MoveColumn(int AFrom, int ATo) {
  const auto Rotate = [&](std::vector<int>& AList) {
    const int Item = AList[static_cast<size_t>(AFrom)];
    AList.erase(AList.begin() + AFrom);
    AList.insert(AList.begin() + ATo, Item);
  };
  Rotate(FOrder);
  Rotate(FCols.Sizes);
  // Keeps the current cell on the same column: in that example a current place of 2 becomes 1,
  // still column 2.
  if (FCur == AFrom) FCur = ATo;
  else if (AFrom < FCur && FCur <= ATo) --FCur;
  else if (ATo <= FCur && FCur < AFrom) ++FCur;
}

// Finishes a drag, with AApply false when the capture was lost. That cancels a column move, but a
// new size has been in effect since MouseMove and is reported either way.
void TGridView::EndDrag(bool AApply) {
  const TDrag D = FDrag;
  // Cleared before the capture is released, so that the WM_CAPTURECHANGED this sends finds no drag
  // and doesn't come back here.
  FDrag = dgNone;
  if (::GetCapture() == Handle()) ::ReleaseCapture();
  bool Changed = (D == dgColSize || D == dgRowSize) && FDragChanged;
  if (D == dgColMove && AApply && FDropAt >= 0 && FDropAt != FDragLine) {
    MoveColumn(FDragLine, FDropAt);
    Changed = true;
  }
  FDropAt = -1;
  // A column move that was given up needs a repaint too, to remove the drop bar.
  if (D == dgColMove || Changed) Invalidate();
  // NOTE: last: the control may lay the grid out anew from inside.
  if (Changed) FCells.GridChanged();
}

// Works on visible places, so the arrows follow the order on the screen. Targets may run out of
// range, as MoveTo clamps them. A key that can't move any further still counts as handled.
bool TGridView::Key(WPARAM AKey) {
  int V = FCur, R = FRow;
  const int Page = FRows.Shown(ClientExtent(true));
  switch (AKey) {
    case VK_LEFT: --V; break;
    case VK_RIGHT: ++V; break;
    case VK_UP: --R; break;
    case VK_DOWN: ++R; break;
    case VK_HOME: V = FCols.Fixed; break;
    case VK_END: V = FCols.Count() - 1; break;
    case VK_PRIOR: R -= Page; break;
    case VK_NEXT: R += Page; break;
    case VK_F2:
      // Left unhandled in a grid that can't be edited, so the key goes on to the usual handling.
      if (!FShape.Editing) return false;
      StartEdit(nullptr);
      return true;
    default: return false;
  }
  if (MoveTo(V, R)) FCells.GridChanged();
  return true;
}

// Sets the current cell, clamped to the scrolling cells, and scrolls it into view. The result
// tells whether the cell changed, and the callers that act for the user then call GridChanged. A
// grid without scrolling cells is left as it is.
bool TGridView::MoveTo(int AVisibleCol, int ARow) {
  if (FCols.Count() <= FCols.Fixed || FRows.Count() <= FRows.Fixed) return false;
  const int V = std::clamp(AVisibleCol, FCols.Fixed, FCols.Count() - 1);
  const int R = std::clamp(ARow, FRows.Fixed, FRows.Count() - 1);
  const bool Moved = V != FCur || R != FRow;
  FCur = V;
  FRow = R;
  // Kept in a variable so that both directions are revealed; written as the second half of the
  // condition below, it would be skipped whenever the rows had scrolled.
  const bool ScrolledCols = FCols.Reveal(V, ClientExtent(false));
  if (FRows.Reveal(R, ClientExtent(true)) || ScrolledCols) UpdateBars();
  if (Moved || ScrolledCols) Invalidate();
  return Moved;
}

void TGridView::StartEdit(const wchar_t* AFirst) {
  if (!FShape.Editing || FEditor || FCur < FCols.Fixed || FRow < FRows.Fixed || FCur >= FCols.Count() ||
      FRow >= FRows.Count())
    return;
  // Brings the cell into view first, since Start gives -1 for a line out of sight and the editor
  // would be misplaced.
  MoveTo(FCur, FRow);
  // The column is remembered by number, not by place, so the text reaches the right cell whatever
  // the order of the columns is when editing ends.
  FEditCol = FOrder[static_cast<size_t>(FCur)];
  FEditRow = FRow;
  // A typed letter replaces the cell's text; without one the editor opens on the text that is
  // there.
  const std::wstring Text = AFirst ? std::wstring(AFirst) : FCells.CellText(FEditCol, FEditRow);
  const int X = FCols.Start(FCur), Y = FRows.Start(FRow);
  FEditor = ::CreateWindowExW(0, L"EDIT", Text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, X, Y,
                              FCols.Sizes[static_cast<size_t>(FCur)], FRows.Sizes[static_cast<size_t>(FRow)], Handle(),
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!FEditor) return;
  ::SendMessageW(FEditor, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  // Typed into, the caret follows the letter; opened on the text, all of it is chosen.
  const LPARAM End = static_cast<LPARAM>(Text.size());
  ::SendMessageW(FEditor, EM_SETSEL, AFirst ? static_cast<WPARAM>(End) : 0, End);
  ::SetFocus(FEditor);
}

void TGridView::EndEdit(bool ATake) {
  if (!FEditor) return;
  HWND Editor = FEditor;
  // Cleared before anything else happens to the editor: moving the focus or destroying the window
  // can send EN_KILLFOCUS, which would otherwise enter this method again and take a text meant to
  // be dropped.
  FEditor = nullptr;
  const std::wstring Text = ToW(WindowText(Editor));
  // The focus returns to the grid just when the editor still holds it; if the user has gone to
  // another control, it stays there.
  if (::GetFocus() == Editor) ::SetFocus(Handle());
  ::DestroyWindow(Editor);
  if (!ATake || Text == FCells.CellText(FEditCol, FEditRow)) return;
  // The text is handed over before the change is reported, and the report comes last because the
  // control may lay the grid out from inside it.
  FCells.CellEdited(FEditCol, FEditRow, Text);
  Invalidate();
  FCells.GridChanged();
}

bool TGridView::EditorKey(WPARAM AKey) {
  if (!FEditor || (AKey != VK_RETURN && AKey != VK_ESCAPE)) return false;
  EndEdit(AKey == VK_RETURN);
  return true;
}

void TGridView::ScrollTo(bool ARows, int AFirst) {
  TGridAxis& A = ARows ? FRows : FCols;
  const int F = std::clamp(AFirst, A.Fixed, std::max(A.Fixed, A.LastFirst(ClientExtent(ARows))));
  if (F == A.First) return;
  // The editor is a child window at a fixed place and wouldn't follow its cell, so it is closed
  // and its text taken. That can lead to a new layout, and UpdateBars below clamps First once
  // more.
  EndEdit(true);
  A.First = F;
  UpdateBars();
  Invalidate();
}

void TGridView::Scroll(bool ARows, int ARequest) {
  const TGridAxis& A = ARows ? FRows : FCols;
  const int Page = A.Shown(ClientExtent(ARows));
  // Requests may overshoot at either end, as with Count for the bottom, because ScrollTo clamps
  // them.
  switch (ARequest) {
    case SB_LINEUP: ScrollTo(ARows, A.First - 1); break;
    case SB_LINEDOWN: ScrollTo(ARows, A.First + 1); break;
    case SB_PAGEUP: ScrollTo(ARows, A.First - Page); break;
    case SB_PAGEDOWN: ScrollTo(ARows, A.First + Page); break;
    case SB_TOP: ScrollTo(ARows, A.Fixed); break;
    case SB_BOTTOM: ScrollTo(ARows, A.Count()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The thumb's place is asked of the bar, as the message itself carries just 16 bits of it.
      // Positions count from the first scrolling line, so Fixed is added back.
      SCROLLINFO S{};
      S.cbSize = sizeof S;
      S.fMask = SIF_TRACKPOS;
      ::GetScrollInfo(Handle(), ARows ? SB_VERT : SB_HORZ, &S);
      ScrollTo(ARows, A.Fixed + S.nTrackPos);
      break;
    }
    default: break;
  }
}

// A bar shows the scrolling lines; it is hidden while they all fit.
void TGridView::UpdateBars() {
  // Showing or hiding a bar resizes the client area, and the WM_SIZE sent from inside
  // SetScrollInfo would lead back here.
  if (FUpdatingBars || !Handle()) return;
  FUpdatingBars = true;
  for (int Pass = 0; Pass < 2; ++Pass)  // a bar shown takes room from the other direction
    for (bool Rows : {false, true}) {
      TGridAxis& A = Rows ? FRows : FCols;
      const int Last = A.LastFirst(ClientExtent(Rows));
      A.First = std::clamp(A.First, A.Fixed, std::max(A.Fixed, Last));
      const bool Show = Last > A.Fixed;
      FBarShown[Rows] = Show;
      SCROLLINFO S{};
      S.cbSize = sizeof S;
      S.fMask = SIF_ALL;
      S.nMax = Show ? A.Count() - A.Fixed - 1 : 0;
      // The page is derived from Last so that the bar's greatest position matches the last useful
      // First. With 101 lines, 1 fixed and Last 81, nMax is 99 and nPage 20, so the thumb stops at
      // 99 - 20 + 1 = 80, which is 81 - 1.
      S.nPage = Show ? static_cast<UINT>(A.Count() - Last) : 0;
      S.nPos = A.First - A.Fixed;
      ::SetScrollInfo(Handle(), Rows ? SB_VERT : SB_HORZ, &S, TRUE);
    }
  FUpdatingBars = false;
}

LRESULT TGridView::Message(UINT AMsg, WPARAM W, LPARAM L, bool& Done) {
  // Signed, because with the mouse captured the coordinates can be negative left of the window or
  // above it.
  const int X = static_cast<short>(LOWORD(L)), Y = static_cast<short>(HIWORD(L));
  // Taken as handled from the start; a case that ends in break instead of return reaches the end,
  // where Done is reset and the message goes on.
  Done = true;
  switch (AMsg) {
    case WM_PAINT: PaintBuffered(); return 0;
    case WM_PRINT: Print(reinterpret_cast<HDC>(W), L); return 0;
    case WM_PRINTCLIENT: {
      RECT R;
      ::GetClientRect(Handle(), &R);
      Paint(reinterpret_cast<HDC>(W), R);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Inside a dialog-like form the arrows and characters would otherwise go to its own
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (Key(W)) return 0;
      break;
    case WM_LBUTTONDOWN: MouseDown(X, Y); return 0;
    case WM_LBUTTONDBLCLK:
      MouseDown(X, Y);
      // The press has selected the cell and captured the mouse. Both the drag and the capture are
      // ended before the editor opens, so that the editor receives the mouse.
      if (FDrag == dgSelect && FShape.Editing) {
        FDrag = dgNone;
        ::ReleaseCapture();
        StartEdit(nullptr);
      }
      return 0;
    case WM_CHAR: {
      // Control characters such as Backspace, Tab and Enter also arrive here and must not open the
      // editor as if they were text.
      if (!FShape.Editing || W < L' ' || W == 0x7F) break;
      const wchar_t First[] = {static_cast<wchar_t>(W), 0};
      StartEdit(First);
      return 0;
    }
    case WM_COMMAND: {
      // From the editor, the grid window's only child: when it loses the focus, its text is taken.
      HWND From = reinterpret_cast<HWND>(L);
      if (!From || ::GetParent(From) != Handle() || TWin32Window::Of(From)) break;
      if (From == FEditor && HIWORD(W) == EN_KILLFOCUS) EndEdit(true);
      return 0;
    }
    case WM_MOUSEMOVE: MouseMove(X, Y); return 0;
    case WM_LBUTTONUP:
      if (FDrag != dgNone) EndDrag(true);
      return 0;
    case WM_CAPTURECHANGED:
      // L is the window that gains the capture; the grid taking it again for itself doesn't end
      // the drag.
      if (FDrag != dgNone && reinterpret_cast<HWND>(L) != Handle()) EndDrag(false);
      return 0;
    case WM_SETCURSOR:
      // Outside the client area, as over the bars, the usual cursor is kept.
      if (LOWORD(L) != HTCLIENT || reinterpret_cast<HWND>(W) != Handle()) break;
      if (POINT P; ::GetCursorPos(&P) && ::ScreenToClient(Handle(), &P)) {
        ::SetCursor(CursorOf(FDrag != dgNone ? FDrag : HitAt(P.x, P.y).Drag));
        return TRUE;
      }
      break;
    // Three rows for each full step of the wheel, upward for a positive turn: a delta of -240
    // gives -2 * 3, so First grows by 6.
    case WM_MOUSEWHEEL: ScrollTo(true, FRows.First - GET_WHEEL_DELTA_WPARAM(W) / WHEEL_DELTA * 3); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (L != 0) break;
      Scroll(AMsg == WM_VSCROLL, LOWORD(W));
      return 0;
    case WM_SIZE: UpdateBars(); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  Done = false;
  return 0;
}

// ---------------------------------------------------------------- the grid kinds

namespace {

// A draw grid or a string grid: its cells' texts (none for a draw grid, whose application
// paints them), row by row.
class TWin32Grid final : public TGridPeer<ZorWS::TWSCustomGrid> {
public:
  using TGridPeer::TGridPeer;

  void SetLayout(const ZorWS::TWSGridLayout& L) override {
    TQuiet Q(FQuiet);
    FCols = static_cast<int>(L.ColWidths.size());
    // A new layout empties all the texts, so SetCells or SetCell has to come after it.
    FTexts.assign(static_cast<size_t>(FCols) * L.RowHeights.size(), std::wstring());
    FView.SetShape(
        {L.ColWidths, L.RowHeights, L.FixedCols, L.FixedRows, L.ColSizing, L.RowSizing, L.ColMoving, true, L.Editing});
  }
  std::vector<int> ColWidths() const override { return FView.ColWidths(); }
  std::vector<int> RowHeights() const override { return FView.RowHeights(); }
  std::vector<int> ColumnOrder() const override { return FView.Order(); }
  void SetCurrent(int ACol, int ARow) override {
    TQuiet Q(FQuiet);
    FView.SetCurrent(ACol, ARow);
  }
  int Col() const override { return FView.Col(); }
  int Row() const override { return FView.Row(); }
  void SetCells(const std::vector<std::string>& ACells) override {
    // Stops at the shorter of the two lists; cells without a new text keep the one they have.
    for (size_t I = 0; I < FTexts.size() && I < ACells.size(); ++I) FTexts[I] = ToW(ACells[I]);
    FView.Invalidate();
  }
  void SetCell(int ACol, int ARow, const std::string& AText) override {
    if (const size_t I = Index(ACol, ARow); I < FTexts.size()) FTexts[I] = ToW(AText);
    FView.Invalidate();
  }
  std::string Cell(int ACol, int ARow) const override {
    const size_t I = Index(ACol, ARow);
    return I < FTexts.size() ? FromW(FTexts[I].data(), FTexts[I].size()) : std::string();
  }

private:
  std::wstring CellText(int ACol, int ARow) const override {
    const size_t I = Index(ACol, ARow);
    return I < FTexts.size() ? FTexts[I] : std::wstring();
  }
  void CellEdited(int ACol, int ARow, const std::wstring& AText) override {
    if (const size_t I = Index(ACol, ARow); I < FTexts.size()) FTexts[I] = AText;
  }
  // The place of a cell in FTexts: with three columns, column 1 of row 2 is 2 * 3 + 1 = 7. A
  // column past the end is refused, as column 3 of row 0 would otherwise name the first cell of
  // row 1. The refusal is the largest size_t, so callers need just the one test against the size.
  size_t Index(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= FCols) return static_cast<size_t>(-1);
    return static_cast<size_t>(ARow) * static_cast<size_t>(FCols) + static_cast<size_t>(ACol);
  }

  int FCols = 0;
  // Kept by column number, not by visible place, so moving a column leaves the texts where they
  // are.
  std::vector<std::wstring> FTexts;
};

}  // namespace

ZOR_WIN32_PEER("TCustomGrid", TWin32Grid);

}  // namespace ZorWin32
