// CheckLst: check states that follow their rows, clicks on check boxes, index errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/CheckLst.h"
#include "FormRoundTrip.h"

namespace {

// Rows "c a d b": a checked, b grayed, d checked and disabled.
void Fill(TCheckListBox& Box) {
  // The rows go in first because the states and enabled flags below are set by row index, 0 to 3.
  for (const char* S : {"c", "a", "d", "b"}) Box.Items()->Add(S);
  Box.SetState(1, cbChecked);
  Box.SetState(2, cbChecked);
  Box.SetItemEnabled(2, false);
  Box.SetState(3, cbGrayed);
}

// Each row as its text, its state (0 unchecked, 1 checked, 2 grayed) and '-' when disabled.
std::string Rows(const TCheckListBox& Box) {
  // After Fill this gives "c0 a1 d1- b2": rows are split by single spaces, and the dash marks the
  // disabled d.
  std::string S;
  for (int I = 0; I < Box.Items()->Count(); ++I)
    S += (I ? " " : "") + Box.Items()->Strings(I) + std::to_string(Box.State(I)) + (Box.ItemEnabled(I) ? "" : "-");
  return S;
}

TEST(CheckListBox, FlagsFollowTheirRows) {
  struct TCase {
    const char* Name;
    std::function<void(TCheckListBox&)> Edit;
    const char* Expected;
  };
  // Each edit shifts, reorders or retexts rows, and the expected string shows whether state and
  // enabled flag went along. Moving row 1 to 3 turns c a d b into c d b a, with a still checked
  // and d still disabled. Replacing a row's text keeps its state, so a1 becomes z1.
  const std::vector<TCase> Cases = {
      {"as filled", [](TCheckListBox&) {}, "c0 a1 d1- b2"},
      {"insert", [](TCheckListBox& B) { B.Items()->Insert(1, "x"); }, "c0 x0 a1 d1- b2"},
      {"delete", [](TCheckListBox& B) { B.Items()->Delete(0); }, "a1 d1- b2"},
      {"exchange", [](TCheckListBox& B) { B.Items()->Exchange(0, 3); }, "b2 a1 d1- c0"},
      {"move", [](TCheckListBox& B) { B.Items()->Move(1, 3); }, "c0 d1- b2 a1"},
      {"sort", [](TCheckListBox& B) { B.SetSorted(true); }, "a1 b2 c0 d1-"},
      {"new text", [](TCheckListBox& B) { B.Items()->SetStrings(1, "z"); }, "c0 z1 d1- b2"},
      {"clear", [](TCheckListBox& B) { B.Items()->Clear(); B.Items()->Add("y"); }, "y0"},
  };
  for (const TCase& C : Cases) {
    // A fresh box for each case keeps one edit from affecting the next.
    TCheckListBox Box(nullptr);
    Fill(Box);
    C.Edit(Box);
    EXPECT_EQ(Rows(Box), C.Expected) << C.Name;
  }
}

TEST(CheckListBox, ClicksCycleTheStateOfEnabledRows) {
  TCheckListBox Box(nullptr);
  Fill(Box);
  int Clicks = 0;
  Box.OnClickCheck = TNotifyEvent(nullptr, "", [&](TObject*) { ++Clicks; });
  std::string Seen;
  // Row 0 starts unchecked. Without graying, three clicks give 1, 0, 1. The second pass goes on
  // from checked: 0, then grayed 2, then 1.
  for (bool Grayed : {false, true}) {
    Box.SetAllowGrayed(Grayed);
    for (int I = 0; I < 3; ++I) {
      Box.ToggleClickCheck(0);
      Seen += std::to_string(Box.State(0));
    }
  }
  EXPECT_EQ(Seen, "101" "021");
  // Neither the disabled row 2 nor the absent row 9 raises or fires OnClickCheck, so the count
  // stays at the six clicks above.
  Box.ToggleClickCheck(2);
  Box.ToggleClickCheck(9);
  EXPECT_TRUE(Box.Checked(2)) << "a disabled row ignores clicks";
  EXPECT_EQ(Clicks, 6);
  Box.SetChecked(3, false);
  EXPECT_EQ(Box.State(3), cbUnchecked) << "unchecking a grayed row";
}

TEST(CheckListBox, RowsOutsideTheBoxRaise) {
  TCheckListBox Box(nullptr);
  Fill(Box);
  // A try block instead of EXPECT_THROW, so that the message can be checked too; 4 is the first
  // index past the four rows.
  try {
    Box.Checked(4);
    ADD_FAILURE() << "no error";
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), "List index out of bounds (4)");
  }
  EXPECT_THROW(Box.SetChecked(-1, true), EListError);
  EXPECT_THROW(Box.SetItemEnabled(4, false), EListError);
}

using CheckListForm = TFormRoundTrip;

TEST_F(CheckListForm, RowsRoundTripThroughTheFormFile) {
  TCheckListBox* Box = Add<TCheckListBox>("Box1");
  Box->Items()->Add("a");
  Box->Items()->Add("b");
  Box->SetAllowGrayed(true);
  std::string Text;
  auto Copy = ReadBack(Text);
  auto* Box2 = dynamic_cast<TCheckListBox*>(Copy->FindComponent("Box1"));
  // The cast gives null for a missing component or one of another class; the assertion ends the
  // test before Box2 is dereferenced.
  ASSERT_NE(Box2, nullptr);
  EXPECT_EQ(Box2->Items()->CommaText(), "a,b");
  EXPECT_TRUE(Box2->AllowGrayed());
}

}  // namespace
