// The common controls, grids and views as real windows: what their fields hold goes into the
// window and comes back whole when the window goes (Qt's offscreen platform without a display).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "WindowWait.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/DBGrids.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

namespace {

using TestEnv::TScopedEnv;

// Each test builds its controls on one form, lets them have windows, then checks the fields either
// after Form->DestroyWnd() has taken the windows away or straight after simulated input. The form
// outlives its windows, so a test can make and drop them several times.
class WindowKinds : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before UseWidgetSet, because Qt reads QT_QPA_PLATFORM when it starts. The member keeps
    // the setting until the fixture is destroyed, which is after TearDown has destroyed the forms.
    if (TestEnv::GetEnv("DISPLAY") == nullptr) FPlatform = std::make_unique<TScopedEnv>("QT_QPA_PLATFORM", "offscreen");
    ZorWS::UseWidgetSet("qt");
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 640, 480);
  }
  void TearDown() override { Application->DestroyForms(); }
  template <class T>
  T* Add() {
    // The form is both owner and parent: as parent it gives the control a place for its window, as
    // owner it frees what a test has not deleted itself.
    auto* C = new T(Form);
    C->SetParent(Form);
    return C;
  }
  // Shows the form and waits until it has been painted.
  ::testing::AssertionResult ShowPainted() {
    Form->Show();
    return TestEnv::WaitPainted(Form);
  }
  static void Input(TWinControl* AControl, const std::string& AAction, const std::string& AArg = "") {
    // A failed ASSERT leaves only this helper, not the test that called it, so the action and its
    // argument go into the message to tell which step failed.
    ASSERT_TRUE(ZorWS::WidgetSet().SimulateInput(AControl->Handle(), AAction, AArg)) << AAction << " " << AArg;
  }
  std::unique_ptr<TScopedEnv> FPlatform;
  TForm* Form = nullptr;
};

TEST_F(WindowKinds, DatesAndTimesComeBackAsTheyWere) {
  // The values cover a time with a fraction, a day before day 0, a plain midnight and a time just
  // before midnight. The last is 86398963.2 ms into its day, so a value rounded to whole
  // milliseconds on its way through the window would fail the exact comparisons below.
  const TDateTime Values[] = {45000 + 0.5512, -700.25, 2.0, 73050.999988};
  for (const TDateTime V : Values) {
    SCOPED_TRACE(V);
    auto* Date = Add<TDateTimePicker>();
    auto* Time = Add<TDateTimePicker>();
    Time->SetKind(dtkTime);
    auto* Calendar = Add<TMonthCalendar>();
    Form->HandleNeeded();
    ASSERT_TRUE(Calendar->HandleAllocated());
    // Set while the window is there, then taken back with it.
    for (TDateTimePicker* P : {Date, Time}) P->SetDateTime(V);
    Calendar->SetDateTime(V);
    Form->DestroyWnd();
    EXPECT_EQ(Date->DateTime(), V);
    EXPECT_EQ(Time->DateTime(), V);
    EXPECT_EQ(Calendar->DateTime(), V);
    // The form stays for the next value, so these go first and each round starts with new controls
    // and new windows.
    for (TControl* C : std::vector<TControl*>{Date, Time, Calendar}) delete C;
  }
}

TEST_F(WindowKinds, ListAndTreeViewsKeepItemsSelectionAndColumns) {
  auto* List = Add<TListView>();
  List->SetViewStyle(vsReport);
  for (int W : {80, 120}) List->Columns()->Add()->SetWidth(W);
  for (const char* S : {"one", "two", "three"}) List->Items()->Add()->SetCaption(S);
  List->Items()->Item(0)->SubItems()->Add("sub");
  auto* Tree = Add<TTreeView>();
  TTreeNode* Root = Tree->Items()->Add(nullptr, "root");
  Tree->Items()->AddChild(Root, "child");
  // The node "second" gets no variable of its own; it is reached later as Leaf->Parent().
  TTreeNode* Leaf = Tree->Items()->AddChild(Tree->Items()->AddChild(Root, "second"), "leaf");
  Tree->Items()->Add(nullptr, "other");
  Form->Show();
  ASSERT_TRUE(List->HandleAllocated());
  // Changes while the windows are there go into them.
  List->Items()->Item(2)->SetSelected(true);
  List->Items()->Item(1)->SetCaption("TWO");
  // The item enters the window empty and gets its caption in a second step, so both the insertion
  // and the later change have to arrive.
  List->Items()->Add()->SetCaption("four");
  List->Columns()->Items(1)->SetWidth(140);
  Root->SetExpanded(true);
  Leaf->Parent()->SetExpanded(true);
  Leaf->SetSelected(true);
  Form->DestroyWnd();
  std::vector<std::string> Captions;
  for (int I = 0; I < List->Items()->Count(); ++I) Captions.push_back(List->Items()->Item(I)->Caption());
  EXPECT_EQ(Captions, (std::vector<std::string>{"one", "TWO", "three", "four"}));
  // Compares the item itself, not its text: adding "four" behind it must leave the selection on
  // "three".
  EXPECT_EQ(List->Selected(), List->Items()->Item(2));
  EXPECT_EQ(List->SelCount(), 1);
  EXPECT_EQ(List->Columns()->Items(0)->Width(), 80);
  EXPECT_EQ(List->Columns()->Items(1)->Width(), 140);
  EXPECT_EQ(Tree->Selected(), Leaf);
  std::vector<bool> Expanded;
  for (int I = 0; I < Tree->Items()->Count(); ++I) Expanded.push_back(Tree->Items()->Item(I)->Expanded());
  // The nodes count depth first: root, child, second, leaf, other. Only root and second were
  // expanded, so indexes 0 and 2 are true.
  EXPECT_EQ(Expanded, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(WindowKinds, GridsKeepWidthsHeightsCellsAndTheCurrentCell) {
  // Column 0 is fixed in the first and third case and scrolls in the other two, so its width and
  // cell 0,0 are tested both ways.
  const struct {
    int FixedCols, FixedRows;
  } Cases[] = {{1, 1}, {0, 0}, {2, 1}, {0, 2}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.FixedCols) + "," + std::to_string(C.FixedRows));
    auto* Grid = Add<TStringGrid>();
    // The go names are bit numbers, hence the shifts; the OR keeps the options the grid already
    // has.
    Grid->SetOptions(Grid->Options() | (1u << goColSizing) | (1u << goEditing));
    Grid->SetFixedCols(C.FixedCols);
    Grid->SetFixedRows(C.FixedRows);
    for (int R = 0; R < 5; ++R)
      for (int Col = 0; Col < 5; ++Col) Grid->SetCells(Col, R, std::to_string(Col) + ":" + std::to_string(R));
    Form->HandleNeeded();
    ASSERT_TRUE(Grid->HandleAllocated());
    Grid->SetColWidths(0, 30);
    Grid->SetColWidths(3, 97);
    Grid->SetRowHeights(4, 41);
    // The sixth column is added while the window exists, and before cell 5,4 is filled, which lies
    // in it.
    Grid->SetColCount(6);
    Grid->SetCells(5, 4, "new");
    // Column 4 and row 3 lie beyond the fixed cells in every case, where at most two columns or
    // two rows are fixed.
    Grid->SetCol(4);
    Grid->SetRow(3);
    Form->DestroyWnd();
    EXPECT_EQ(Grid->ColWidths(0), 30);
    EXPECT_EQ(Grid->ColWidths(3), 97);
    // Nobody set this width or the height of row 0, so both must come back as the defaults, 64 and
    // 24.
    EXPECT_EQ(Grid->ColWidths(5), 64);
    EXPECT_EQ(Grid->RowHeights(0), 24);
    EXPECT_EQ(Grid->RowHeights(4), 41);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Cells(0, 0), "0:0");
    EXPECT_EQ(Grid->Cells(2, 3), "2:3");
    EXPECT_EQ(Grid->Cells(5, 4), "new");
    delete Grid;
  }
}

TEST_F(WindowKinds, DatabaseGridColumnsKeepTheirOrderAndWidths) {
  auto* Grid = Add<TDBGrid>();
  for (const char* F : {"Name", "City", "Zip"}) Grid->Columns()->Add()->SetFieldName(F);
  Form->HandleNeeded();
  ASSERT_TRUE(Grid->HandleAllocated());
  Grid->Columns()->Items(1)->SetWidth(120);
  // The width goes to City while it is still at index 1. Moving Zip to the front then shifts Name
  // to 1 and City to 2, and the 120 must travel with City.
  Grid->Columns()->Items(2)->SetIndex(0);
  Form->DestroyWnd();
  std::vector<std::string> Names;
  std::vector<int> Widths;
  for (int I = 0; I < Grid->Columns()->Count(); ++I) {
    Names.push_back(Grid->Columns()->Items(I)->FieldName());
    Widths.push_back(Grid->Columns()->Items(I)->Width());
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"Zip", "Name", "City"}));
  EXPECT_EQ(Widths, (std::vector<int>{64, 64, 120}));
}

// What a person does in the windows comes back into the controls, and their events fire.
TEST_F(WindowKinds, InputComesBackIntoTheControls) {
  int Clicks = 0, Changes = 0;
  auto* UpDown = Add<TUpDown>();
  UpDown->SetBounds(300, 8, 16, 24);
  UpDown->SetPosition(5);
  UpDown->OnClick = TNotifyEvent(nullptr, "", [&](TObject*) { ++Clicks; });
  auto* Picker = Add<TDateTimePicker>();
  Picker->SetBounds(300, 40, 186, 24);
  Picker->SetDateTime(45000 + 0.25);
  // Attached after the date is set, so the count holds only what happens later.
  Picker->OnChange = TNotifyEvent(nullptr, "", [&](TObject*) { ++Changes; });
  auto* Calendar = Add<TMonthCalendar>();
  Calendar->SetBounds(300, 80, 240, 180);
  Calendar->SetDate(45000);
  auto* List = Add<TListView>();
  List->SetBounds(8, 8, 200, 120);
  List->SetViewStyle(vsList);
  for (const char* S : {"one", "two", "three"}) List->Items()->Add()->SetCaption(S);
  auto* Tree = Add<TTreeView>();
  Tree->SetBounds(8, 140, 200, 120);
  Tree->Items()->AddChild(Tree->Items()->Add(nullptr, "root"), "child");
  auto* Grid = Add<TStringGrid>();
  Grid->SetBounds(8, 270, 320, 120);
  // The clicks below aim at points inside the windows, so these must be laid out and painted
  // first.
  ASSERT_TRUE(ShowPainted());

  // In a window 24 high, y 4 is the upper arrow and y 20 the lower one: 5 + 1 + 1 - 1 = 6, with
  // one OnClick for each press.
  Input(UpDown, "click", "8,4");
  Input(UpDown, "click", "8,4");
  Input(UpDown, "click", "8,20");
  EXPECT_EQ(UpDown->Position(), 6);
  EXPECT_EQ(Clicks, 3);

  // The click only chooses a field of the date; the key changes it, so one change is counted.
  // Which field it was is left open, but the time of day must stay.
  Input(Picker, "click", "10,12");
  Input(Picker, "key", "Up");
  EXPECT_NE(Picker->Date(), 45000);
  EXPECT_EQ(Picker->Time(), 0.25);
  EXPECT_EQ(Changes, 1);

  Input(Calendar, "click");
  // Read after the click, which may itself pick another day; the key is measured from there.
  const TDateTime Before = Calendar->Date();
  Input(Calendar, "key", "Right");
  EXPECT_EQ(Calendar->Date(), Before + 1);

  Input(List, "click", "30,10");
  Input(List, "key", "Down");
  EXPECT_EQ(List->Selected(), List->Items()->Item(1));
  // F2 opens the caption for editing, Ctrl+A selects the old text so that typing replaces it, and
  // Return hands the new caption to the item.
  Input(List, "key", "F2");
  Input(List, "key", "Ctrl+A");
  Input(List, "type", "deux");
  Input(List, "key", "Return");
  EXPECT_EQ(List->Items()->Item(1)->Caption(), "deux");

  Input(Tree, "click", "30,10");
  // Right opens the selected root and leaves the selection on it instead of moving to the child.
  Input(Tree, "key", "Right");
  EXPECT_EQ(Tree->Selected(), Tree->Items()->Item(0));
  EXPECT_TRUE(Tree->Items()->Item(0)->Expanded());

  Input(Grid, "click", "100,40");
  // With cells of 64 by 24, the point 100,40 falls in column 1, row 1, which leaves a column to
  // the right for the key to move to.
  const int Col = Grid->Col();
  Input(Grid, "key", "Right");
  EXPECT_EQ(Grid->Col(), Col + 1);
}

}  // namespace
