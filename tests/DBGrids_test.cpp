// DBGrids: the column layout as bytes — round trip, damaged input — and the grid's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/DBGrids.h"
#include "FormRoundTrip.h"

namespace {

// Copies by explicit size, so zero bytes inside the saved layout survive and two layouts can be
// compared as whole strings.
std::string Bytes(const TDBGridColumns& C) {
  TMemoryStream S;
  C.SaveToStream(S);
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

void Load(TDBGridColumns& C, const std::string& ABytes) {
  TMemoryStream S;
  S.WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
  // Writing leaves the position at the end; without the rewind the load would start after the
  // data.
  S.SetPosition(0);
  C.LoadFromStream(S);
}

// Each test gets a fresh grid with two columns that set different properties. The first field name
// must stay two characters long, because the Align offset further down counts on it.
struct TColumnData : ::testing::Test {
  TDBGrid Grid{nullptr};
  void SetUp() override {
    TColumn* C = Grid.Columns()->Add();
    C->SetFieldName("ID");
    C->SetWidth(40);
    C->SetAlignment(taRightJustify);
    C->SetReadOnly(true);
    C->Title()->SetCaption("Number");
    C->Title()->Font()->SetStyle(1u << fsBold);
    C = Grid.Columns()->Add();
    C->SetFieldName("NAME");
    C->SetVisible(false);
    C->SetButtonStyle(cbsEllipsis);
    C->SetColor(clWhite);
    C->Font()->SetName("Courier New");
    C->Title()->SetAlignment(taCenter);
  }
};

TEST_F(TColumnData, RoundTripsAndReadsNoFurther) {
  const std::string Saved = Bytes(*Grid.Columns());
  TDBGrid Other(nullptr);
  Other.Columns()->Add()->SetFieldName("OLD");
  TMemoryStream S;
  S.WriteBuffer(Saved.data(), static_cast<int64_t>(Saved.size()));
  // These four bytes lie outside the byte count in the header, so the loader must stop before them
  // and not treat them as damage.
  S.WriteBuffer("tail", 4);
  S.SetPosition(0);
  Other.Columns()->LoadFromStream(S);
  EXPECT_EQ(S.Position(), static_cast<int64_t>(Saved.size())) << "the bytes after the columns are left";
  ASSERT_EQ(Other.Columns()->Count(), 2);
  EXPECT_EQ(Other.Columns()->Items(0)->FieldName(), "ID");
  EXPECT_EQ(Other.Columns()->Items(0)->Title()->Caption(), "Number");
  EXPECT_FALSE(Other.Columns()->Items(1)->Visible());
  EXPECT_EQ(Other.Columns()->Items(1)->Font()->Name(), "Courier New");
  EXPECT_EQ(Bytes(*Other.Columns()), Saved);
  EXPECT_EQ(Other.ColCount(), 3) << "indicator and two columns";
  EXPECT_EQ(Other.ColWidths(1), 40);

  TDBGrid Empty(nullptr);
  // An empty layout is valid input: loading it replaces the two columns with none.
  Load(*Other.Columns(), Bytes(*Empty.Columns()));
  EXPECT_EQ(Other.Columns()->Count(), 0);
}

TEST_F(TColumnData, DamagedBytesRaiseAndLeaveTheColumns) {
  const std::string Good = Bytes(*Grid.Columns());
  // Overwrites as many bytes as With holds, so the length stays the same and later offsets remain
  // valid. It works on a copy of Good.
  auto Patched = [&](size_t At, std::string_view With) { return std::string(Good).replace(At, With.size(), With); };
  // Lowest byte first, as the layout stores its numbers: 1u << 30 becomes 00 00 00 40.
  auto U32 = [](uint32_t V) {
    return std::string{static_cast<char>(V), static_cast<char>(V >> 8), static_cast<char>(V >> 16),
                       static_cast<char>(V >> 24)};
  };
  // Four bytes of signature, two of version and four of byte count make 10.
  const size_t Body = 10;                          // after signature, version and byte count
  // From Body: column count (4), length of the field name (4), "ID" (2), then four more bytes, so
  // the alignment is at 24. The read-only flag patched below is at 30.
  const size_t Align = Body + 4 + 4 + 2 + 4;       // first column's alignment
  struct TCase {
    std::string Name, Bytes, Message;  // Message: what follows "Invalid column data: ", or ""
  };
  // Each case damages one spot of a valid layout. The last one raises the byte count by one and
  // appends "!", so the extra byte counts as column data and is refused, unlike the tail in the
  // round trip test.
  std::vector<TCase> Cases = {
      {"empty", "", "no data"},
      {"wrong signature", Patched(0, "ZLVI"), "wrong signature"},
      {"later version", Patched(4, std::string("\x02\x00", 2)), "version 2 is not supported"},
      {"byte count beyond the stream", Patched(6, U32(1u << 30)), "truncated"},
      {"huge column count", Patched(Body, U32(0xFFFFFFFF)), "column count 4294967295 exceeds the data"},
      {"huge string", Patched(Body + 4, U32(0x7FFFFFFF)), "string length 2147483647 exceeds the data"},
      {"bad alignment", Patched(Align, "\x07"), "bad alignment value 7"},
      {"bad flag", Patched(Align + 6, "\x02"), "bad read-only flag value 2"},
      {"bytes after the columns", Patched(6, U32(static_cast<uint32_t>(Good.size() - Body + 1))) + "!",
       "1 bytes after the end"},
  };
  // Cuts the layout at every length from 1 up to one byte short. Length 0 is the "empty" case
  // above. Where the cut falls decides the message, so only the common prefix is checked.
  for (size_t N = 1; N < Good.size(); ++N) Cases.push_back({"truncated at " + std::to_string(N), Good.substr(0, N), ""});
  for (const TCase& C : Cases) {
    try {
      Load(*Grid.Columns(), C.Bytes);
      ADD_FAILURE() << C.Name << " did not raise";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message().rfind("Invalid column data: ", 0), 0u) << E.Message();
      if (!C.Message.empty()) {
        EXPECT_NE(E.Message().find(C.Message), std::string::npos) << C.Name << ": " << E.Message();
      }
    }
    // All cases load into the same grid, so a load that changed the columns before raising would
    // show here and in the cases after it.
    EXPECT_EQ(Bytes(*Grid.Columns()), Good) << C.Name << " changed the columns";
  }
}

TEST(DBGrid, ForgetsADestroyedDataSource) {
  TDBGrid Grid(nullptr);
  // Has no owner, so the test deletes it itself while the grid still refers to it.
  auto* Source = new TDataSource(nullptr);
  Grid.SetDataSource(Source);
  delete Source;
  EXPECT_EQ(Grid.DataSource(), nullptr);
}

using DBGridForm = TFormRoundTrip;

TEST_F(DBGridForm, ColumnsRoundTripThroughTheFormFile) {
  auto* Source = new TDataSource(Form.get());
  // The form file refers to components by name, so the source needs one for the grid's reference
  // to be written and found again.
  Source->SetName("Source1");
  TDBGrid* Grid = Add<TDBGrid>("Grid1");
  Grid->SetDataSource(Source);
  TColumn* C = Grid->Columns()->Add();
  C->SetFieldName("ID");
  C->SetWidth(40);
  C->Title()->SetCaption("Number");
  Grid->Columns()->Add()->SetFieldName("NAME");
  std::string Text;
  auto Copy = ReadBack(Text);
  EXPECT_NE(Text.find("Columns = <"), std::string::npos) << Text;
  auto* Grid2 = dynamic_cast<TDBGrid*>(Copy->FindComponent("Grid1"));
  ASSERT_NE(Grid2, nullptr);
  EXPECT_EQ(Bytes(*Grid2->Columns()), Bytes(*Grid->Columns()));
  // The reference must lead to the copy's own Source1, not to the source on the original form.
  EXPECT_EQ(Grid2->DataSource(), Copy->FindComponent("Source1"));
}

}  // namespace
