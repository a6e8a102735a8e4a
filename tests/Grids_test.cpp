// Grids: column widths and row heights, counts, cells, and the extents in form files.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/Grids.h"
#include "FormRoundTrip.h"

namespace {

// Collects the width of each column through the public getter, so one comparison covers the whole
// row. A wrong column count fails as well, because vectors of different lengths are never equal.
std::vector<int> Widths(const TCustomGrid& G) {
  std::vector<int> W;
  for (int I = 0; I < G.ColCount(); ++I) W.push_back(G.ColWidths(I));
  return W;
}

// Looks the property up through the class's type information. An unknown name throws here, so the
// test ends with a readable failure instead of binding a reference to a null pointer.
const TPropInfo& Prop(const TObject& O, const char* AName) {
  const TPropInfo* P = O.ClassType().FindProp(AName);
  if (!P) throw std::runtime_error(std::string("no property ") + AName);
  return *P;
}

TEST(Grid, ColCountKeepsTheWidthsThatRemain) {
  TStringGrid G(nullptr);
  EXPECT_EQ(Widths(G), (std::vector<int>{64, 64, 64, 64, 64}));
  EXPECT_EQ(G.RowHeights(4), 24);
  G.SetColWidths(1, 30);
  G.SetColWidths(4, 99);
  G.SetColCount(7);
  EXPECT_EQ(Widths(G), (std::vector<int>{64, 30, 64, 64, 99, 64, 64}));
  // Going down to two columns drops the widths of columns 2 to 4, the 99 included. Column 1 stays,
  // so its 30 is still there after growing to four.
  G.SetColCount(2);
  G.SetColCount(4);
  EXPECT_EQ(Widths(G), (std::vector<int>{64, 30, 64, 64})) << "a column that comes back starts at the default";
  G.SetDefaultColWidth(50);
  EXPECT_EQ(Widths(G), (std::vector<int>{50, 50, 50, 50})) << "a new default replaces customised widths";
  G.SetColCount(1);
  EXPECT_EQ(G.FixedCols(), 0) << "fixed columns shrink to leave one scrolling column";
  G.SetColCount(0);
  EXPECT_EQ(G.ColCount(), 1);
}

TEST(Grid, IndexesOutsideTheGridRaise) {
  TStringGrid G(nullptr);
  // A new grid is five by five, so 5 is the first index past the end and -1 the last one before
  // the start. Wrapping each call lets every one raise inside its own try.
  const std::vector<std::function<void()>> Calls = {
      [&] { G.ColWidths(-1); },          [&] { G.ColWidths(5); },
      [&] { G.SetColWidths(5, 1); },     [&] { G.RowHeights(5); },
      [&] { G.SetRowHeights(-1, 1); },   [&] { G.Cells(5, 0); },
      [&] { G.SetCells(0, 5, "x"); },    [&] { G.SetFixedCols(-1); },
  };
  for (size_t I = 0; I < Calls.size(); ++I) {
    try {
      Calls[I]();
      ADD_FAILURE() << "call " << I << " did not raise";
    } catch (const EInvalidGridOperation& E) {
      EXPECT_EQ(E.Message(), "Grid index out of range") << "call " << I;
    }
  }
  EXPECT_THROW(G.SetFixedCols(5), EInvalidGridOperation);
  EXPECT_THROW(G.SetFixedRows(5), EInvalidGridOperation);
}

TEST(Grid, CellsFollowTheirColumnsAndRows) {
  TStringGrid G(nullptr);
  G.SetCells(1, 1, "kept");
  G.SetCells(4, 2, "dropped");
  G.SetColCount(3);
  G.SetRowCount(9);
  // Column 4 left with its cell when the count became 3. The column that returns here is new and
  // empty, as is row 8, which the row count of 9 added.
  G.SetColCount(5);
  EXPECT_EQ(G.Cells(1, 1), "kept");
  EXPECT_EQ(G.Cells(4, 2), "");
  EXPECT_EQ(G.Cells(0, 8), "");
}

TEST(Grid, FormFilesStoreOnlyCustomisedExtents) {
  TStringGrid G(nullptr);
  const TPropInfo& ColWidths = Prop(G, "ColWidths");
  EXPECT_FALSE(ColWidths.WriteDefined(&G).has_value()) << "all widths at the default: nothing stored";
  G.SetColWidths(1, 30);
  std::optional<TFormValue> V = ColWidths.WriteDefined(&G);
  ASSERT_TRUE(V.has_value());
  ASSERT_EQ(V->List.size(), 5u);
  EXPECT_EQ(V->List[1].Int, 30);
  EXPECT_FALSE(Prop(G, "RowHeights").WriteDefined(&G).has_value());

  TStringGrid Read(nullptr);
  ColWidths.ReadDefined(&Read, *V, {});
  EXPECT_EQ(Widths(Read), Widths(G));

  // The extents come after the counts, so a form file sets the counts first.
  const auto Props = G.ClassType().Props();
  auto Pos = [&](const char* N) {
    for (size_t I = 0; I < Props.size(); ++I)
      if (Props[I]->Name == N) return I;
    // An unfound name gives the size, which is past each real position. An absent ColCount or
    // RowCount therefore fails the checks below; the other two names were already found by Prop.
    return Props.size();
  };
  EXPECT_LT(Pos("ColCount"), Pos("ColWidths"));
  EXPECT_LT(Pos("RowCount"), Pos("RowHeights"));

  TFormValue Bad = *V;
  Bad.List[2] = TFormValue::String("wide");
  EXPECT_THROW(ColWidths.ReadDefined(&Read, Bad, {}), EFilerError);
  EXPECT_EQ(Widths(Read), Widths(G)) << "a bad list changes nothing";
}

using GridForm = TFormRoundTrip;

TEST_F(GridForm, ExtentsRoundTripThroughTheFormFile) {
  TStringGrid* G = Add<TStringGrid>("Grid1");
  G->SetColCount(3);
  G->SetColWidths(1, 30);
  G->SetRowHeights(4, 12);
  Add<TDrawGrid>("Plain");
  std::string Text;
  auto Copy = ReadBack(Text);
  EXPECT_NE(Text.find("ColWidths = ("), std::string::npos) << Text;
  // The search starts at the second grid's name. Plain was added last, so the ColWidths that Grid1
  // stores lies before that point and cannot match.
  EXPECT_EQ(Text.find("ColWidths", Text.find("Plain")), std::string::npos) << "default widths are not stored";
  auto* G2 = dynamic_cast<TStringGrid*>(Copy->FindComponent("Grid1"));
  ASSERT_NE(G2, nullptr);
  EXPECT_EQ(Widths(*G2), (std::vector<int>{64, 30, 64}));
  EXPECT_EQ(G2->RowHeights(4), 12);
}

}  // namespace
