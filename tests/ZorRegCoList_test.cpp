// Tests of the list value encoding: texts and integers to one string and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ZorRegCo.h"

namespace {

// The flag is true for item 0 alone, which is how an empty first item still gets its comma: {"",
// "x"} gives ",x".
std::string EncodeTexts(const std::vector<std::string>& AItems) {
  TZorListText L;
  for (size_t I = 0; I < AItems.size(); ++I) L.AppendListText(AItems[I], I == 0);
  return std::string(L.Text());
}

// Reads AReads fields with the default "<d>".
std::vector<std::string> ReadTexts(const std::string& AText, int AReads) {
  // A read past the end gives the default, so asking for one field more than was stored shows
  // where the list ends.
  TZorListText L(AText);
  std::vector<std::string> R;
  for (int I = 0; I < AReads; ++I) R.push_back(L.NextListField("<d>"));
  return R;
}

struct TTextCase {
  std::vector<std::string> Items;
  std::string Encoded;
  std::vector<std::string> ReadBack;  // what reading Items.size() + 1 fields gives
};

// A single empty text encodes to "", the same as no items, so it reads back as the default. The
// empty last item of {"a", ""} is lost likewise: after "a," nothing is left to read.
const TTextCase TextCases[] = {
    {{"a,b", "c\\d", "e"}, "a\\,b,c\\\\d,e", {"a,b", "c\\d", "e", "<d>"}},
    {{"", "x"}, ",x", {"", "x", "<d>"}},
    {{""}, "", {"<d>", "<d>"}},
    {{"a", ""}, "a,", {"a", "<d>", "<d>"}},
    {{}, "", {"<d>"}},
    {{" q ", "'s'", "\"t\""}, " q ,'s',\"t\"", {" q ", "'s'", "\"t\"", "<d>"}},
    {{"\\", ",", ",,"}, "\\\\,\\,,\\,\\,", {"\\", ",", ",,", "<d>"}},
};

TEST(ZorListText, TextsEncodeAndReadBack) {
  for (const TTextCase& C : TextCases) {
    SCOPED_TRACE(C.Encoded);
    EXPECT_EQ(EncodeTexts(C.Items), C.Encoded);
    EXPECT_EQ(ReadTexts(C.Encoded, static_cast<int>(C.Items.size()) + 1), C.ReadBack);
  }
}

TEST(ZorListText, ReadsOfHandWrittenTexts) {
  // A backslash makes the next character literal, whatever it is: \x\, reads as the one field
  // "x,".
  const struct {
    std::string Text;
    std::vector<std::string> Fields;
  } Cases[] = {
      {"a\\bc", {"abc", "<d>"}},
      {"ab\\\\", {"ab\\", "<d>"}},
      {"x,", {"x", "<d>"}},
      {",", {"", "<d>"}},
      {",,", {"", "", "<d>"}},
      {"\\x\\,", {"x,", "<d>"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ReadTexts(C.Text, static_cast<int>(C.Fields.size())), C.Fields);
  }
}

TEST(ZorListText, TrailingBackslashIsBadlyFormattedAfterTheFieldsBeforeIt) {
  for (const std::string Text : {"ab\\", "a,b\\", "\\"}) {
    SCOPED_TRACE(Text);
    TZorListText L(Text);
    // With "a,b\" the good field must come out first; the error belongs to the field that ends in
    // the backslash.
    if (Text.find(',') != std::string::npos) {
      EXPECT_EQ(L.NextListField("d"), "a");
    }
    try {
      L.NextListField("d");
      FAIL() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Badly formatted ZorRegIni string");
    }
  }
}

TEST(ZorListText, Integers) {
  TZorListText W;
  // No first-item flag here: the commas must still fall between the numbers alone.
  for (int32_t V : {64, 0, -1, INT32_MIN, INT32_MAX}) W.AppendListInteger(V);
  EXPECT_EQ(W.Text(), "64,0,-1,-2147483648,2147483647");

  TZorListText Empty;
  EXPECT_EQ(Empty.Text(), "");

  TZorListText R(std::string(W.Text()));
  for (int32_t V : {64, 0, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(R.NextListInteger(9), V);
  EXPECT_EQ(R.NextListInteger(9), 9);

  TZorListText Short("7");
  EXPECT_EQ(Short.NextListInteger(3), 7);
  EXPECT_EQ(Short.NextListInteger(4), 4);
}

TEST(ZorListText, IntegerFieldsThatAreNoNumbersRaiseConversionErrors) {
  // An empty field inside the list is an error and does not give the default 5. 2147483648 is one
  // more than INT32_MAX.
  for (const std::string Text : {"1,,0", "1,x", "1,2147483648"}) {
    SCOPED_TRACE(Text);
    TZorListText L(Text);
    EXPECT_EQ(L.NextListInteger(5), 1);
    EXPECT_THROW(L.NextListInteger(5), EConvertError);
  }
}

TEST(ZorListText, ClearAndAssignStartAnew) {
  TZorListText L("a,b");
  EXPECT_EQ(L.NextListField(""), "a");
  // Assign comes in the middle of a read, so the unread "b" must be gone afterwards.
  L.Assign("c");
  EXPECT_EQ(L.NextListField(""), "c");
  EXPECT_TRUE(L.Empty());
  L.Clear();
  L.AppendListInteger(1);
  // No comma before the 1: after Clear the next number is a first item again.
  EXPECT_EQ(L.Text(), "1");
}

}  // namespace
