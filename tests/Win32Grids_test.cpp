// The Win32 widget set's grids: the grid window paints the control's layout and cells, and what
// a person does with the mouse and the keys there (sizing lines by their borders, moving
// columns by their headings, choosing cells) comes back into the control as the person's
// change, as far as the grid's options allow it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "Win32FormTest.h"
#include "platform/vcl/DBGrids.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
// NOTE: after the library's headers, whose key names windows.h would turn into numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Grids that count the changes their windows report as the person's.
template <class G>
class TCounted : public G {
public:
  using G::G;
  int Changes = 0;

protected:
  void WSChanged() override {
    ++Changes;
    G::WSChanged();
  }
};

constexpr TGridOptions Opt(TGridOption O) { return 1u << O; }
constexpr TDBGridOptions DBOpt(TDBGridOption O) { return 1u << O; }

// What the mouse does, as the messages the system makes of it, in the window's client area.
void Press(HWND W, POINT P) {
  ::SendMessageW(W, WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y));
  ::SendMessageW(W, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
}
void Drag(HWND W, POINT AFrom, POINT ATo) {
  Press(W, AFrom);
  for (int Step = 1; Step <= 4; ++Step) {
    const LONG X = AFrom.x + (ATo.x - AFrom.x) * Step / 4, Y = AFrom.y + (ATo.y - AFrom.y) * Step / 4;
    ::SendMessageW(W, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X, Y));
  }
  ::SendMessageW(W, WM_LBUTTONUP, 0, MAKELPARAM(ATo.x, ATo.y));
  Application->ProcessMessages();
}
HCURSOR CursorAt(HWND W, POINT P) {
  ::SendMessageW(W, WM_MOUSEMOVE, 0, MAKELPARAM(P.x, P.y));
  return ::GetCursor();
}
HCURSOR SystemCursor(LPSTR AName) { return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(AName)); }

// Where line I ends (its grid line of one pixel) in a grid of those extents, none scrolled.
int BorderOf(const std::vector<int>& AExtents, int I) {
  int P = 0;
  for (int K = 0; K <= I; ++K) P += AExtents[static_cast<size_t>(K)] + (K < I ? 1 : 0);
  return P;
}

// An RGB picture read back from the PNG files our snapshots write (their rows stored
// uncompressed, unfiltered).
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  COLORREF At(int X, int Y) const {
    const size_t I = (static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 3;
    return RGB(Rgb[I], Rgb[I + 1], Rgb[I + 2]);
  }
};
uint32_t Big(const std::string& S, size_t At) {
  return (uint32_t(uint8_t(S[At])) << 24) | (uint32_t(uint8_t(S[At + 1])) << 16) | (uint32_t(uint8_t(S[At + 2])) << 8) |
         uint8_t(S[At + 3]);
}
TPicture ReadPng(const std::string& AFile) {
  std::ifstream In(AFile, std::ios::binary);
  const std::string S((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  TPicture P;
  std::string Z;
  for (size_t At = 8; At + 8 <= S.size();) {
    const uint32_t Length = Big(S, At);
    const std::string Type = S.substr(At + 4, 4);
    if (Type == "IHDR") P.Width = int(Big(S, At + 8)), P.Height = int(Big(S, At + 12));
    if (Type == "IDAT") Z += S.substr(At + 8, Length);
    At += 12 + Length;
  }
  std::string Raw;
  for (size_t At = 2; At + 5 <= Z.size();) {
    const size_t N = uint8_t(Z[At + 1]) | (size_t(uint8_t(Z[At + 2])) << 8);
    Raw += Z.substr(At + 5, N);
    if (Z[At] & 1) break;
    At += 5 + N;
  }
  for (int Y = 0; Y < P.Height; ++Y) {
    const size_t Row = static_cast<size_t>(Y) * (static_cast<size_t>(P.Width) * 3 + 1) + 1;
    P.Rgb.insert(P.Rgb.end(), Raw.begin() + long(Row), Raw.begin() + long(Row) + P.Width * 3);
  }
  return P;
}

// How many pixels of the cell's inside (the grid's client area at AOrigin) differ from its
// corner's colour: the ink of its text.
int Inked(const TPicture& P, POINT AOrigin, const std::vector<int>& AWidths, const std::vector<int>& AHeights,
          int ACol, int ARow) {
  const int X0 = AOrigin.x + (ACol ? BorderOf(AWidths, ACol - 1) + 1 : 0);
  const int Y0 = AOrigin.y + (ARow ? BorderOf(AHeights, ARow - 1) + 1 : 0);
  const COLORREF Ground = P.At(X0 + 1, Y0 + 1);
  int N = 0;
  for (int Y = Y0; Y < Y0 + AHeights[size_t(ARow)]; ++Y)
    for (int X = X0; X < X0 + AWidths[size_t(ACol)]; ++X) N += P.At(X, Y) != Ground;
  return N;
}

class Win32Grids : public Win32FormTest {
protected:
  Win32Grids() : Win32FormTest(100, 80, 460, 320) {}

  // A string grid of those widths and heights, one fixed line each way, in a shown form.
  TCounted<TStringGrid>* StringGrid(const std::vector<int>& AWidths, const std::vector<int>& AHeights,
                                    TGridOptions AOptions) {
    auto* G = new TCounted<TStringGrid>(Form);
    G->SetParent(Form);
    G->SetBounds(10, 10, 400, 250);
    G->SetColCount(int(AWidths.size()));
    G->SetRowCount(int(AHeights.size()));
    for (size_t I = 0; I < AWidths.size(); ++I) G->SetColWidths(int(I), AWidths[I]);
    for (size_t I = 0; I < AHeights.size(); ++I) G->SetRowHeights(int(I), AHeights[I]);
    G->SetOptions(AOptions);
    Form->Show();
    Application->ProcessMessages();
    return G;
  }
  std::string TempFile(const char* AName) const {
    const char* Tmp = TestEnv::GetEnv("ZOR_TEST_TMP");
    return std::string(Tmp ? Tmp : ".") + "\\" + AName + "-" + std::to_string(TestEnv::ProcessId()) + ".png";
  }
  // The form's snapshot, and where the grid's client area starts in it.
  TPicture Snapshot(TWinControl* AGrid, POINT& AOrigin) const {
    const std::string File = TempFile("win32-grid");
    Form->SnapshotPng(File);
    TPicture P = ReadPng(File);
    ::DeleteFileW(std::wstring(File.begin(), File.end()).c_str());
    POINT G{0, 0}, F{0, 0};
    ::ClientToScreen(Hwnd(AGrid), &G);
    ::ClientToScreen(Hwnd(Form), &F);
    AOrigin = {G.x - F.x, G.y - F.y};
    return P;
  }
};

TEST_F(Win32Grids, TheSnapshotShowsTheLinesWhereTheControlsExtentsPutThemAndTheCellTexts) {
  std::vector<int> Widths{40, 60, 50, 70}, Heights{22, 30, 24};
  auto* G = StringGrid(Widths, Heights, DefaultGridOptions);
  G->SetCells(1, 0, "Heading");
  G->SetCells(2, 1, "WWWW");
  const COLORREF Line = ::GetSysColor(COLOR_BTNSHADOW);
  auto Check = [&](const char* AWhen) {
    Application->ProcessMessages();
    POINT O;
    const TPicture P = Snapshot(G, O);
    ASSERT_GT(P.Width, O.x + BorderOf(Widths, 3)) << AWhen;
    // In the middle of the last row: the column borders, and no line just before them.
    const int Y = O.y + BorderOf(Heights, 1) + 12;
    for (int C = 0; C < 4; ++C) {
      EXPECT_EQ(P.At(O.x + BorderOf(Widths, C), Y), Line) << AWhen << ": column " << C;
      EXPECT_NE(P.At(O.x + BorderOf(Widths, C) - 2, Y), Line) << AWhen << ": column " << C;
    }
    const int X = O.x + BorderOf(Widths, 0) + 20;
    for (int R = 0; R < 3; ++R) EXPECT_EQ(P.At(X, O.y + BorderOf(Heights, R)), Line) << AWhen << ": row " << R;
    // Text is drawn in the cells that have it, and only there.
    EXPECT_GT(Inked(P, O, Widths, Heights, 1, 0), 10) << AWhen;
    EXPECT_GT(Inked(P, O, Widths, Heights, 2, 1), 10) << AWhen;
    EXPECT_EQ(Inked(P, O, Widths, Heights, 3, 1), 0) << AWhen;
  };
  Check("as laid out");
  // Extents changed through the control move the lines with them.
  Widths[1] = 90;
  Heights[1] = 40;
  G->SetColWidths(1, 90);
  G->SetRowHeights(1, 40);
  Check("after new extents");

  // A database grid heads its columns with their titles (the field's name without a caption)
  // after the indicator, which marks the current row; the row for the records stays empty.
  delete G;
  auto* D = new TDBGrid(Form);
  D->SetParent(Form);
  D->SetBounds(10, 10, 300, 100);
  for (const char* F : {"Alpha", "Beta"}) {
    TColumn* C = D->Columns()->Add();
    C->SetFieldName(F);
    C->SetWidth(70);
  }
  D->Columns()->Items(1)->Title()->SetCaption("WWWWWW");
  Application->ProcessMessages();
  POINT O;
  const TPicture P = Snapshot(D, O);
  const std::vector<int> DBWidths{D->ColWidths(0), 70, 70}, DBHeights{20, 20};
  EXPECT_EQ(Inked(P, O, DBWidths, DBHeights, 0, 0), 0);
  EXPECT_GT(Inked(P, O, DBWidths, DBHeights, 0, 1), 3);
  EXPECT_GT(Inked(P, O, DBWidths, DBHeights, 1, 0), 10);
  EXPECT_GT(Inked(P, O, DBWidths, DBHeights, 2, 0), Inked(P, O, DBWidths, DBHeights, 1, 0));
  EXPECT_EQ(Inked(P, O, DBWidths, DBHeights, 2, 1), 0);
}

TEST_F(Win32Grids, ABorderDraggedInTheFixedAreaSizesItsLineAsThePersonsChange) {
  const std::vector<int> Widths{40, 60, 50, 70}, Heights{22, 30, 24};
  const int ColBorder = BorderOf(Widths, 1), RowBorder = BorderOf(Heights, 1);
  const struct {
    const char* Name;
    TGridOptions Options;
    POINT From;
    POINT By;
    std::vector<int> Widths, Heights;
    int Changes;
  } Cases[] = {
      {"a column border in the heading", Opt(goColSizing), {ColBorder, 10}, {25, 3}, {40, 85, 50, 70}, Heights, 1},
      {"a few pixels off the border", Opt(goColSizing), {ColBorder + 2, 10}, {-20, 0}, {40, 40, 50, 70}, Heights, 1},
      {"a fixed column's border", Opt(goColSizing), {BorderOf(Widths, 0), 10}, {10, 0}, {50, 60, 50, 70}, Heights, 1},
      {"a column pushed to nothing", Opt(goColSizing), {ColBorder, 10}, {-200, 0}, {40, 1, 50, 70}, Heights, 1},
      {"a row border in the fixed column", Opt(goRowSizing), {20, RowBorder}, {3, 12}, Widths, {22, 42, 24}, 1},
      {"without goColSizing", Opt(goRowSizing), {ColBorder, 10}, {25, 0}, Widths, Heights, 0},
      {"without goRowSizing", Opt(goColSizing), {20, RowBorder}, {0, 12}, Widths, Heights, 0},
      // Below the headings the press chooses the cell, and the drag the next one.
      {"a column border below the headings", Opt(goColSizing), {ColBorder, RowBorder - 10}, {25, 0}, Widths, Heights, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* G = StringGrid(Widths, Heights, C.Options);
    const bool Sizing = C.Widths != Widths || C.Heights != Heights;
    const HCURSOR Over = CursorAt(Hwnd(G), C.From);
    EXPECT_EQ(Over, SystemCursor(!Sizing ? IDC_ARROW : C.Heights != Heights ? IDC_SIZENS : IDC_SIZEWE));
    Drag(Hwnd(G), C.From, {C.From.x + C.By.x, C.From.y + C.By.y});
    for (size_t I = 0; I < Widths.size(); ++I) EXPECT_EQ(G->ColWidths(int(I)), C.Widths[I]) << "column " << I;
    for (size_t I = 0; I < Heights.size(); ++I) EXPECT_EQ(G->RowHeights(int(I)), C.Heights[I]) << "row " << I;
    EXPECT_EQ(G->Changes, C.Changes);
    // What the person made stays when the window goes; a width set in code is no change of theirs.
    Form->DestroyWnd();
    EXPECT_EQ(G->ColWidths(1), C.Widths[1]);
    Form->Show();
    G->SetColWidths(2, 33);
    Application->ProcessMessages();
    EXPECT_EQ(G->ColWidths(2), 33);
    EXPECT_EQ(G->Changes, C.Changes);
    delete G;
  }
}

TEST_F(Win32Grids, AHeadingDraggedMovesItsColumnWithItsCellsWhereTheOptionsAllow) {
  const std::vector<int> Widths{30, 50, 60, 70, 80}, Heights{22, 22};
  auto Middle = [&](int ACol) { return POINT{BorderOf(Widths, ACol) - Widths[size_t(ACol)] / 2, 10}; };
  const struct {
    const char* Name;
    TGridOptions Options;
    POINT From, To;
    std::vector<std::string> Headings;
    std::vector<int> Widths;
    int Col;  // the current column, which starts on "B"
  } Cases[] = {
      {"to the right", Opt(goColMoving), Middle(1), Middle(3), {"", "B", "C", "A", "D"}, {30, 60, 70, 50, 80}, 1},
      {"to the left", Opt(goColMoving), Middle(4), Middle(1), {"", "D", "A", "B", "C"}, {30, 80, 50, 60, 70}, 3},
      {"onto the fixed column", Opt(goColMoving), Middle(3), Middle(0), {"", "C", "A", "B", "D"}, {30, 70, 50, 60, 80}, 3},
      {"a click, not a drag", Opt(goColMoving), Middle(2), {Middle(2).x + 2, 10}, {"", "A", "B", "C", "D"}, Widths, 2},
      {"without goColMoving", Opt(goColSizing), Middle(1), Middle(3), {"", "A", "B", "C", "D"}, Widths, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* G = StringGrid(Widths, Heights, C.Options);
    const char* Names[] = {"", "A", "B", "C", "D"};
    for (int I = 0; I < 5; ++I) {
      G->SetCells(I, 0, Names[I]);
      G->SetCells(I, 1, I ? std::string(Names[I]) + "1" : "");
    }
    G->SetCol(2);
    Application->ProcessMessages();
    Drag(Hwnd(G), C.From, C.To);
    const bool Moved = C.Headings[1] != "A";
    for (int I = 0; I < 5; ++I) {
      EXPECT_EQ(G->Cells(I, 0), C.Headings[size_t(I)]) << "column " << I;
      EXPECT_EQ(G->Cells(I, 1), C.Headings[size_t(I)].empty() ? "" : C.Headings[size_t(I)] + "1") << "column " << I;
      EXPECT_EQ(G->ColWidths(I), C.Widths[size_t(I)]) << "column " << I;
    }
    EXPECT_EQ(G->Col(), C.Col);
    EXPECT_EQ(G->Changes, Moved ? 1 : 0);
    // The window shows the new order as its own: a second move starts from it.
    if (Moved) {
      Drag(Hwnd(G), Middle(1), Middle(2));
      EXPECT_EQ(G->Cells(2, 0), C.Headings[1]);
    }
    delete G;
  }
}

TEST_F(Win32Grids, ACellChosenByMouseOrKeysIsTheGridsAndIsScrolledIntoSight) {
  std::vector<int> Widths(8, 60), Heights(30, 20);
  auto* G = StringGrid(Widths, Heights, DefaultGridOptions | Opt(goColSizing));
  HWND W = Hwnd(G);
  Drag(W, {BorderOf(Widths, 2) - 10, BorderOf(Heights, 3) - 5}, {BorderOf(Widths, 2) - 10, BorderOf(Heights, 3) - 5});
  EXPECT_EQ((std::pair{G->Col(), G->Row()}), (std::pair{2, 3}));
  EXPECT_EQ(G->Changes, 1);
  // A click on a fixed cell chooses nothing.
  Drag(W, {10, BorderOf(Heights, 5) - 5}, {10, BorderOf(Heights, 5) - 5});
  EXPECT_EQ(G->Row(), 3);
  const struct {
    WPARAM Key;
    int Col, Row;
  } Keys[] = {{VK_RIGHT, 3, 3}, {VK_DOWN, 3, 4}, {VK_HOME, 1, 4}, {VK_LEFT, 1, 4}, {VK_UP, 1, 3}, {VK_END, 7, 3}};
  for (const auto& K : Keys) {
    ::SendMessageW(W, WM_KEYDOWN, K.Key, 1);
    EXPECT_EQ((std::pair{G->Col(), G->Row()}), (std::pair{K.Col, K.Row})) << "key " << K.Key;
  }
  EXPECT_EQ(G->Changes, 6);  // the left key at the first column moved nothing
  EXPECT_GT(::GetScrollPos(W, SB_HORZ), 0);
  // Far down by the keys: the rows scroll with the current cell; set by code it is shown too.
  for (int I = 0; I < 29; ++I) ::SendMessageW(W, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(G->Row(), 29);
  EXPECT_GT(::GetScrollPos(W, SB_VERT), 15);
  G->SetRow(1);
  Application->ProcessMessages();
  EXPECT_EQ(::GetScrollPos(W, SB_VERT), 0);
  // The bar and the wheel scroll the rows, and not the current cell.
  ::SendMessageW(W, WM_VSCROLL, SB_PAGEDOWN, 0);
  const int Paged = ::GetScrollPos(W, SB_VERT);
  EXPECT_GT(Paged, 5);
  ::SendMessageW(W, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(::GetScrollPos(W, SB_VERT), Paged + 3);
  EXPECT_EQ(G->Row(), 1);
  // Scrolled two columns on from the first, the mouse meets the columns shown: a click on the
  // first scrolling place chooses column 3, its border there sizes column 3.
  ::SendMessageW(W, WM_HSCROLL, SB_TOP, 0);
  ::SendMessageW(W, WM_HSCROLL, SB_LINEDOWN, 0);
  ::SendMessageW(W, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(::GetScrollPos(W, SB_HORZ), 2);
  const POINT InCell{BorderOf(Widths, 1) - 10, BorderOf(Heights, 1) - 5};
  Drag(W, InCell, InCell);
  EXPECT_EQ(G->Col(), 3);
  Drag(W, {BorderOf(Widths, 1), 10}, {BorderOf(Widths, 1) + 15, 10});
  EXPECT_EQ(G->ColWidths(3), 75);
  EXPECT_EQ(G->ColWidths(1), 60);
}

TEST_F(Win32Grids, ACellIsEditedInPlaceWhereTheOptionsAllowAndTheEditorsTextIsTakenOrDropped) {
  const std::vector<int> Widths{40, 60, 60}, Heights{22, 22, 22};
  const POINT Cell12{BorderOf(Widths, 1) - 20, BorderOf(Heights, 2) - 8}, Cell22{BorderOf(Widths, 2) - 20, Cell12.y};
  // Keys go the way the message loop hands them on, to the control first.
  auto Key = [](HWND W, WPARAM K) {
    ::PostMessageW(W, WM_KEYDOWN, K, 1);
    Application->ProcessMessages();
  };
  auto Type = [](HWND W, const wchar_t* AText) {
    for (const wchar_t* C = AText; *C; ++C) ::SendMessageW(W, WM_CHAR, *C, 1);
  };
  const struct {
    const char* Name;
    TGridOptions Options;
    // How the person opens the editor on cell (1, 2), what they type, how they leave it.
    enum { ByTyping, ByF2, ByDoubleClick } Open;
    const wchar_t* Typed;
    enum { ByReturn, ByEscape, ByClickingElsewhere } Close;
    const char* Text;
  } Cases[] = {
      {"typed over, then Return", Opt(goEditing), Cases->ByTyping, L"new", Cases->ByReturn, "new"},
      {"F2, End, typed after the text", Opt(goEditing), Cases->ByF2, L"er", Cases->ByReturn, "olderer"},
      {"a double click, typed over, then a click elsewhere", Opt(goEditing), Cases->ByDoubleClick, L"x", Cases->ByClickingElsewhere, "x"},
      {"Escape drops the edit", Opt(goEditing), Cases->ByTyping, L"new", Cases->ByEscape, "older"},
      {"without goEditing", Opt(goColSizing), Cases->ByTyping, L"new", Cases->ByReturn, "older"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* G = StringGrid(Widths, Heights, C.Options);
    G->SetCells(1, 2, "older");
    G->SetRow(2);
    Application->ProcessMessages();
    HWND W = Hwnd(G);
    ::SetFocus(W);
    switch (C.Open) {
      case C.ByTyping: ::SendMessageW(W, WM_CHAR, C.Typed[0], 1); break;
      case C.ByF2: Key(W, VK_F2); break;
      case C.ByDoubleClick:
        ::SendMessageW(W, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(Cell12.x, Cell12.y));
        ::SendMessageW(W, WM_LBUTTONUP, 0, MAKELPARAM(Cell12.x, Cell12.y));
        break;
    }
    HWND Editor = ::FindWindowExW(W, nullptr, L"Edit", nullptr);
    const bool Editing = C.Options & Opt(goEditing);
    ASSERT_EQ(Editor != nullptr, Editing);
    if (Editing) {
      EXPECT_EQ(::GetFocus(), Editor);
      // Opened on the text, the editor has all of it chosen: End puts the typing behind it.
      if (C.Open == C.ByF2) ::SendMessageW(Editor, WM_KEYDOWN, VK_END, 1);
      Type(Editor, C.Open == C.ByTyping ? C.Typed + 1 : C.Typed);
      if (C.Close == C.ByClickingElsewhere) Drag(W, Cell22, Cell22);
      else Key(Editor, C.Close == C.ByReturn ? VK_RETURN : VK_ESCAPE);
      EXPECT_EQ(::FindWindowExW(W, nullptr, L"Edit", nullptr), nullptr);
    }
    EXPECT_EQ(G->Cells(1, 2), C.Text);
    const bool Edited = std::string(C.Text) != "older";
    EXPECT_EQ(G->Changes, (Edited ? 1 : 0) + (C.Close == C.ByClickingElsewhere ? 1 : 0));
    // The edited text stays the control's when the window goes.
    Form->DestroyWnd();
    EXPECT_EQ(G->Cells(1, 2), C.Text);
    delete G;
  }
}

TEST_F(Win32Grids, ADBGridsColumnsTakeTheWidthsAndTheOrderThePersonGaveThem) {
  const int Indicator = std::unique_ptr<TDBGrid>(new TDBGrid(nullptr))->ColWidths(0);
  const std::vector<int> Widths{Indicator, 40, 50, 60};
  const int TitleMiddle = 10;
  auto Middle = [&](int ACol) { return POINT{BorderOf(Widths, ACol) - Widths[size_t(ACol)] / 2, TitleMiddle}; };
  const TDBGridOptions Base = DBOpt(dgTitles) | DBOpt(dgIndicator);
  const struct {
    const char* Name;
    TDBGridOptions Options;
    POINT From, To;
    std::vector<std::string> Fields;
    std::vector<int> Widths;
  } Cases[] = {
      {"a title moved to the right", Base, Middle(1), Middle(3), {"B", "C", "A"}, {50, 60, 40}},
      {"a title moved to the left", Base, Middle(3), Middle(2), {"A", "C", "B"}, {40, 60, 50}},
      {"a border dragged", Base | DBOpt(dgColumnResize), {BorderOf(Widths, 2), TitleMiddle}, {BorderOf(Widths, 2) + 30, TitleMiddle}, {"A", "B", "C"}, {40, 80, 60}},
      // Without dgColumnResize the border is the title's edge: a drag from it moves the column.
      {"a border without dgColumnResize", Base, {BorderOf(Widths, 2), TitleMiddle}, {BorderOf(Widths, 2) + 30, TitleMiddle}, {"A", "C", "B"}, {40, 60, 50}},
      {"the indicator's border", Base | DBOpt(dgColumnResize), {BorderOf(Widths, 0), TitleMiddle}, {BorderOf(Widths, 0) + 30, TitleMiddle}, {"A", "B", "C"}, {40, 50, 60}},
      {"no titles to move by", DBOpt(dgIndicator), Middle(1), Middle(3), {"A", "B", "C"}, {40, 50, 60}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* G = new TCounted<TDBGrid>(Form);
    G->SetParent(Form);
    G->SetBounds(10, 10, 400, 200);
    G->SetOptions(C.Options);
    for (int I = 0; I < 3; ++I) {
      TColumn* Column = G->Columns()->Add();
      Column->SetFieldName(std::string(1, char('A' + I)));
      Column->SetWidth(Widths[size_t(I + 1)]);
    }
    Form->Show();
    Application->ProcessMessages();
    Drag(Hwnd(G), C.From, C.To);
    for (int I = 0; I < 3; ++I) {
      EXPECT_EQ(G->Columns()->Items(I)->FieldName(), C.Fields[size_t(I)]) << "column " << I;
      EXPECT_EQ(G->Columns()->Items(I)->Width(), C.Widths[size_t(I)]) << "column " << I;
    }
    // The grid itself follows the columns (the indicator first).
    EXPECT_EQ(G->ColWidths(1), C.Widths[0]);
    EXPECT_EQ(G->ColWidths(0), Indicator);
    delete G;
  }
}

}  // namespace
