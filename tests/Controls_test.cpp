// Controls: forms and their release, scroll positions, buttons, list boxes, menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A form class of its own whose OnDestroy handler is one of its members, as a form file binds
// it; it notes whether its edit still existed when the handler ran.
class TTestForm : public TForm {
public:
  // The form owns the edit, which decides when it is destroyed, and is also its parent, which
  // decides where it appears. The two relations are set separately.
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {
    Edit = new TEdit(this);
    Edit->SetName("Edit1");
    Edit->SetParent(this);
    OnDestroy = TNotifyEvent(this, &TTestForm::FormDestroy);
  }
  // FindComponent works while the edit is still among the form's components. Log is used
  // unchecked, so a test must set it before the form is destroyed.
  void FormDestroy(TObject*) { *Log += FindComponent("Edit1") == Edit ? "destroy+edit;" : "destroy-edit;"; }
  TEdit* Edit;
  std::string* Log = nullptr;
};

TEST(Forms, ReleaseWaitsForProcessMessagesAndDestroyRunsWhileComponentsExist) {
  std::string Log;
  auto* Form = new TTestForm(Application);
  Form->Log = &Log;
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  // Released from inside one of its own events: the form outlives the event.
  Button->OnClick = TNotifyEvent(nullptr, "", [&](TObject*) {
    // Release only marks the form. Destroying it here would free the button whose click is still
    // running, along with the handler being executed.
    Form->Release();
    Log += "clicked;";
  });
  Button->Click();
  EXPECT_EQ(Log, "clicked;");
  EXPECT_TRUE(Form->Releasing());
  EXPECT_EQ(Form->Edit->Parent(), Form);

  // The pending release is carried out here. The handler still finds the edit, and the form then
  // leaves Application's components.
  Application->ProcessMessages();
  EXPECT_EQ(Log, "clicked;destroy+edit;");
  EXPECT_EQ(Application->ComponentCount(), 0);
  Application->ProcessMessages();  // nothing pending: nothing happens
}

TEST(Forms, DestroyFiresOnceOnEveryWayOut) {
  std::string Log;
  // Binds a handler that adds one "x", so each form that fires exactly once contributes one
  // letter; a double or a missing call changes the length.
  auto Count = [&](TCustomForm* F) { F->OnDestroy = TNotifyEvent(nullptr, "", [&](TObject*) { Log += "x"; }); };

  auto* Plain = new TForm(nullptr);
  Count(Plain);
  delete Plain;
  auto* Freed = new TForm(nullptr);
  Count(Freed);
  Freed->Free();
  Count(new TForm(Application));
  Application->DestroyForms();
  EXPECT_EQ(Log, "xxx");
  {
    TComponent Owner(nullptr);  // any owner lets the derived handler run on a whole object
    (new TTestForm(&Owner))->Log = &Log;
  }
  EXPECT_EQ(Log, "xxxdestroy+edit;");
}

TEST(Forms, ShowActivatesAndHideHandsOnTheActivation) {
  std::string Log;
  // Name is captured by value because the parameter is gone once Watch returns, while the handlers
  // run later. Log is captured by reference and lives as long as the test.
  auto Watch = [&](TCustomForm* F, const std::string& Name) {
    F->OnActivate = TNotifyEvent(nullptr, "", [&Log, Name](TObject*) { Log += "+" + Name; });
    F->OnDeactivate = TNotifyEvent(nullptr, "", [&Log, Name](TObject*) { Log += "-" + Name; });
  };
  auto* A = new TForm(Application);
  auto* B = new TForm(Application);
  Watch(A, "A");
  Watch(B, "B");
  A->Show();
  B->Show();
  A->Show();
  A->Show();  // already active: no events
  A->Hide();
  // The form losing the activation is told before the one gaining it. Showing B gives "-A+B",
  // showing A again "-B+A", the repeated Show nothing, and hiding A passes the activation back
  // with "-A+B".
  EXPECT_EQ(Log, "+A-A+B-B+A-A+B");
  EXPECT_EQ(Screen->ActiveForm(), B);
  EXPECT_EQ(Screen->Forms(0), A);  // shown last, so in front even when hidden
  A->Show();
  A->Close();  // the default close action only hides
  EXPECT_FALSE(A->Visible());
  EXPECT_FALSE(A->Releasing());
  Application->DestroyForms();
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST(Forms, ActiveControlCallsExitAndEnter) {
  TForm Form(nullptr);
  std::string Log;
  auto* E1 = new TEdit(&Form);
  auto* E2 = new TEdit(&Form);
  E1->SetParent(&Form);
  E2->SetParent(&Form);
  E1->OnEnter = TNotifyEvent(nullptr, "", [&](TObject*) { Log += "enter1;"; });
  E1->OnExit = TNotifyEvent(nullptr, "", [&](TObject*) { Log += "exit1;"; });
  E2->OnEnter = TNotifyEvent(nullptr, "", [&](TObject*) { Log += "enter2;"; });
  // Focusing a control makes it the active control of its form, so the change below finds E1 to
  // leave: its exit runs before the enter of E2.
  E1->SetFocus();
  Form.SetActiveControl(E2);
  EXPECT_EQ(Log, "enter1;exit1;enter2;");
  EXPECT_TRUE(E2->Focused());
  EXPECT_FALSE(E1->Focused());

  // A control that is hidden, or that does not sit on this form, cannot become active. Both
  // attempts raise.
  E1->SetVisible(false);
  EXPECT_THROW(Form.SetActiveControl(E1), EInvalidOperation);
  TEdit Elsewhere(nullptr);
  EXPECT_THROW(Form.SetActiveControl(&Elsewhere), EInvalidOperation);
  // The form must forget a control that is destroyed while active, or ActiveControl would point to
  // freed memory.
  delete E2;
  EXPECT_EQ(Form.ActiveControl(), nullptr);
}

TEST(Forms, SetBoundsChangesOnce) {
  TForm Form(nullptr);
  // Counted relative to this value, since building the form may already have changed the bounds.
  const int Before = Form.BoundsChangeCount();
  Form.SetBounds(10, 20, 300, 200);
  EXPECT_EQ(Form.BoundsChangeCount(), Before + 1);
  // The same four values again are no change, so the counter stays.
  Form.SetBounds(10, 20, 300, 200);
  EXPECT_EQ(Form.BoundsChangeCount(), Before + 1);
  // The frame takes 8 from the width and 27 from the height: 300 gives 292 and 200 gives 173.
  EXPECT_EQ(Form.ClientWidth(), 292);
  EXPECT_EQ(Form.ClientHeight(), 173);
}

TEST(Forms, ScrollBarPositionStaysWithinRangeLessClientSize) {
  TForm Form(nullptr);
  Form.SetClientWidth(200);
  TControlScrollBar* Bar = Form.HorzScrollBar();
  struct TCase {
    int Range, Set, Expected;
  } Cases[] = {{0, 50, 0}, {150, 50, 0}, {1000, 500, 500}, {1000, 900, 800}, {1000, -5, 0}};
  for (const TCase& C : Cases) {
    // The range goes first, because the position is clamped against it when set. With 200 visible,
    // a range of 1000 allows 0 to 800, while a range of 150 fits completely and allows only 0.
    Bar->SetRange(C.Range);
    Bar->SetPosition(C.Set);
    EXPECT_EQ(Bar->Position(), C.Expected) << "range " << C.Range << " set " << C.Set;
  }
  Bar->SetRange(1000);
  Bar->SetPosition(800);
  // The limit drops from 800 to 1000 - 500 = 500, and a position already set has to follow it.
  Form.SetClientWidth(500);  // a wider client area leaves less to scroll
  EXPECT_EQ(Bar->Position(), 500);

  // While read from a form file the position waits for its range.
  TScrollBox Box(nullptr);
  Box.SetLoading(true);
  Box.VertScrollBar()->SetPosition(300);
  Box.VertScrollBar()->SetRange(200);
  EXPECT_EQ(Box.VertScrollBar()->Position(), 300);
  // The end of loading is when the delayed clamp takes place: 300 lies beyond a range of 200 and
  // is pulled back to what the client height leaves.
  Box.Loaded();
  EXPECT_EQ(Box.VertScrollBar()->Position(), 200 - Box.ClientHeight());
}

TEST(Forms, RootChildrenAreControlsFirstThenLooseComponents) {
  TForm Form(nullptr);
  auto* Panel = new TPanel(&Form);
  Panel->SetParent(&Form);
  auto* Inner = new TEdit(&Form);
  Inner->SetParent(Panel);
  auto* Popup = new TPopupMenu(&Form);
  auto* Item = new TMenuItem(&Form);
  Popup->Items()->Add(Item);
  auto* Sub = new TMenuItem(&Form);
  Item->Add(Sub);
  std::vector<TComponent*> Top, InPanel, InPopup, InItem;
  // The returned callback keeps a reference to V, so the vector must outlive the call it is handed
  // to.
  auto Into = [](std::vector<TComponent*>& V) { return [&V](TComponent* C) { V.push_back(C); }; };
  // The form owns all six components, yet it reports just the panel and the popup menu. The others
  // come from the component they sit in, so none is reported twice when a form is written by
  // walking GetChildren.
  Form.GetChildren(Into(Top), &Form);
  Panel->GetChildren(Into(InPanel), &Form);
  Popup->GetChildren(Into(InPopup), &Form);
  Item->GetChildren(Into(InItem), &Form);
  EXPECT_EQ(Top, (std::vector<TComponent*>{Panel, Popup}));
  EXPECT_EQ(InPanel, std::vector<TComponent*>{Inner});
  EXPECT_EQ(InPopup, std::vector<TComponent*>{Item});
  EXPECT_EQ(InItem, std::vector<TComponent*>{Sub});
  // A top-level item names the menu as its parent component, not the root item that Items()
  // returns.
  EXPECT_EQ(Item->GetParentComponent(), Popup);
  EXPECT_EQ(Sub->GetParentComponent(), Item);
}

// ------------------------------------------------------------------ parents

TEST(Controls, DestroyedChildrenLeaveTheirParents) {
  TForm Form(nullptr);
  auto* Panel = new TPanel(&Form);
  Panel->SetParent(&Form);
  auto* Edit = new TEdit(&Form);
  Edit->SetParent(Panel);
  auto* Label = new TLabel(&Form);
  Label->SetParent(Panel);
  // The label was at index 1; with the edit gone it moves up to 0.
  delete Edit;
  ASSERT_EQ(Panel->ControlCount(), 1);
  EXPECT_EQ(Panel->Controls(0), Label);
  delete Panel;  // the label belongs to the form: it stays, without a parent
  EXPECT_EQ(Label->Parent(), nullptr);
  EXPECT_EQ(Form.ControlCount(), 0);
}

TEST(StdCtrls, CheckingARadioButtonUnchecksItsSiblingsOnly) {
  TForm Form(nullptr);
  auto* GroupA = new TGroupBox(&Form);
  auto* GroupB = new TGroupBox(&Form);
  // The form owns every button, but the parent decides which buttons exclude each other.
  auto Radio = [&](TWinControl* P) {
    auto* R = new TRadioButton(&Form);
    R->SetParent(P);
    return R;
  };
  TRadioButton* A1 = Radio(GroupA);
  TRadioButton* A2 = Radio(GroupA);
  auto* Check = new TCheckBox(&Form);
  Check->SetParent(GroupA);
  TRadioButton* B1 = Radio(GroupB);
  // A check box in the same group is left alone by the radio buttons, and a radio button in the
  // other group keeps its own state.
  Check->SetChecked(true);
  B1->SetChecked(true);
  A1->SetChecked(true);
  A2->SetChecked(true);
  EXPECT_FALSE(A1->Checked());
  EXPECT_TRUE(A2->Checked());
  EXPECT_TRUE(B1->Checked());
  EXPECT_TRUE(Check->Checked());
  A2->SetChecked(false);  // nothing else gets checked
  EXPECT_FALSE(A1->Checked());
}

TEST(StdCtrls, CheckBoxStateAndCheckedAgree) {
  TCheckBox Box(nullptr);
  int Clicks = 0;
  Box.OnClick = TNotifyEvent(nullptr, "", [&](TObject*) { ++Clicks; });
  Box.SetAllowGrayed(true);
  const TCheckBoxState Cycle[] = {cbGrayed, cbChecked, cbUnchecked};
  // With the grayed state allowed, Toggle goes from unchecked to grayed, then checked, then back
  // to unchecked. Checked is true for cbChecked alone, so grayed counts as not checked.
  for (TCheckBoxState Expected : Cycle) {
    Box.Toggle();
    EXPECT_EQ(Box.State(), Expected);
    EXPECT_EQ(Box.Checked(), Expected == cbChecked);
  }
  Box.SetChecked(false);  // unchanged: no click
  EXPECT_EQ(Clicks, 3);
  // Through the base class the call must still reach the check box's own state, or State and
  // Checked would drift apart.
  TButtonControl& AsButton = Box;
  AsButton.SetChecked(true);
  EXPECT_EQ(Box.State(), cbChecked);
}

TEST(StdCtrls, ScrollBarClampsIntoMinMax) {
  TScrollBar Bar(nullptr);
  struct TCase {
    int Min, Max, Set, Expected;
  } Cases[] = {{0, 100, 50, 50}, {0, 100, 150, 100}, {0, 100, -1, 0}, {-20, -10, 0, -10}, {5, 5, 9, 5}};
  for (const TCase& C : Cases) {
    // The old position is passed along and may lie outside the new limits, as 0 does for -20..-10,
    // so SetParams must accept it.
    Bar.SetParams(Bar.Position(), C.Min, C.Max);
    Bar.SetPosition(C.Set);
    EXPECT_EQ(Bar.Position(), C.Expected) << C.Min << ".." << C.Max << " set " << C.Set;
  }
  // A maximum below the minimum is refused before anything is stored: Min still has the 5 of the
  // last case, not 10.
  EXPECT_THROW(Bar.SetParams(0, 10, 5), EInvalidOperation);
  EXPECT_EQ(Bar.Min(), 5);
}

TEST(StdCtrls, MemoTextIsItsLinesJoined) {
  TMemo Memo(nullptr);
  int Changes = 0;
  Memo.OnChange = TNotifyEvent(nullptr, "", [&](TObject*) { ++Changes; });
  Memo.Lines()->Add("a");
  Memo.Lines()->Add("b");
  EXPECT_EQ(Memo.Text(), std::string("a") + sLineBreak + "b");
  // A plain "\n" splits lines on input, while Text joins them with sLineBreak. Setting three lines
  // at once counts as one change, which with the two Adds makes 3.
  Memo.SetText("x\ny\nz");
  EXPECT_EQ(Memo.Lines()->Count(), 3);
  EXPECT_EQ(Memo.Lines()->Strings(2), "z");
  EXPECT_EQ(Changes, 3);
}

// ------------------------------------------------------------------ list boxes

std::vector<int> SelectedRows(const TCustomListBox& Box) {
  std::vector<int> R;
  for (int I = 0; I < Box.Items()->Count(); ++I)
    if (Box.Selected(I)) R.push_back(I);
  return R;
}

TEST(ListBox, SelectionFollowsInsertsAndDeletes) {
  TListBox Box(nullptr);
  Box.SetMultiSelect(true);
  EXPECT_EQ(Box.ItemIndex(), -1);
  for (const char* S : {"a", "b", "c", "d"}) Box.Items()->Add(S);
  Box.SetSelected(1, true);
  Box.SetSelected(3, true);
  // The item index is the focused row and is kept apart from the selected flags when MultiSelect
  // is on; both must shift when rows are inserted or deleted.
  Box.SetItemIndex(3);
  Box.Items()->Insert(0, "x");  // x a b c d
  EXPECT_EQ(SelectedRows(Box), (std::vector<int>{2, 4}));
  EXPECT_EQ(Box.ItemIndex(), 4);
  // Deletes the selected "b". Its flag goes with it, and "d" moves from row 4 to 3 with both its
  // flag and the focus.
  Box.Items()->Delete(2);  // x a c d
  EXPECT_EQ(SelectedRows(Box), std::vector<int>{3});
  EXPECT_EQ(Box.SelCount(), 1);
  EXPECT_EQ(Box.ItemIndex(), 3);
  EXPECT_THROW(Box.Selected(4), EListError);
  // The selected flag belongs to the item, not to the row: it travels with "d" to row 0, and with
  // the Move below on to row 2.
  Box.Items()->Exchange(0, 3);  // d a c x
  EXPECT_EQ(SelectedRows(Box), std::vector<int>{0});
  Box.Items()->Move(0, 2);  // a c d x
  EXPECT_EQ(SelectedRows(Box), std::vector<int>{2});
  Box.Clear();
  EXPECT_EQ(Box.ItemIndex(), -1);
  EXPECT_EQ(Box.SelCount(), 0);
}

TEST(ListBox, SingleSelectionIsTheItemIndex) {
  TListBox Box(nullptr);
  for (const char* S : {"b", "c", "a"}) Box.Items()->Add(S);
  Box.SetItemIndex(1);  // c
  Box.Items()->Insert(0, "z");
  EXPECT_EQ(Box.ItemIndex(), 2);
  // Sorting reorders the rows, but the selection stays on the text "c". It is checked through
  // Strings(ItemIndex()) because the row number is allowed to change.
  Box.SetSorted(true);  // a b c z
  EXPECT_EQ(Box.Items()->Strings(Box.ItemIndex()), "c");
  Box.Items()->Add("bb");  // sorted place
  EXPECT_EQ(Box.Items()->Strings(2), "bb");
  EXPECT_EQ(Box.Items()->Strings(Box.ItemIndex()), "c");
  // The selected row itself moves from 3 to 0, and the item index goes with it.
  Box.Items()->Move(Box.ItemIndex(), 0);
  EXPECT_EQ(Box.ItemIndex(), 0);
  Box.Items()->Move(1, 4);  // a row behind it moves: the selection stays on "c"
  EXPECT_EQ(Box.Items()->Strings(Box.ItemIndex()), "c");
  Box.Items()->Delete(Box.ItemIndex());
  EXPECT_EQ(Box.ItemIndex(), -1);
  // A box without MultiSelect answers -1 here, unlike the emptied multiple selection box above,
  // which answers 0.
  EXPECT_EQ(Box.SelCount(), -1);
  // An index past the end leaves nothing selected and does not raise.
  Box.SetItemIndex(99);
  EXPECT_EQ(Box.ItemIndex(), -1);
}

TEST(ListBox, ClicksSelectAsTheUserDoes) {
  TListBox Box(nullptr);
  Box.SetMultiSelect(true);
  int Clicks = 0;
  Box.OnClick = TNotifyEvent(nullptr, "", [&](TObject*) { ++Clicks; });
  for (const char* S : {"a", "b", "c", "d", "e"}) Box.Items()->Add(S);
  // A plain click selects its row alone and sets the anchor. The Shift click then selects
  // everything from anchor 1 to row 3, and the Ctrl click flips row 2 without touching the others.
  Box.ClickItem(1);
  Box.ClickItem(3, ssShift);
  EXPECT_EQ(SelectedRows(Box), (std::vector<int>{1, 2, 3}));
  Box.ClickItem(2, ssCtrl);
  EXPECT_EQ(SelectedRows(Box), (std::vector<int>{1, 3}));
  EXPECT_EQ(Box.ItemIndex(), 2);  // the focus rectangle, on a row not selected
  Box.ClickItem(4);
  EXPECT_EQ(SelectedRows(Box), std::vector<int>{4});
  // Each of the four clicks fires the event once, however many rows it changes.
  EXPECT_EQ(Clicks, 4);
}

// ------------------------------------------------------------------ radio groups, up-downs

TEST(ExtCtrls, RadioGroupItemIndexStaysWithinItsButtons) {
  TRadioGroup Group(nullptr);
  for (const char* S : {"a", "b", "c"}) Group.Items()->Add(S);
  struct TCase {
    int Set, Expected;
  } Cases[] = {{1, 1}, {5, 2}, {-7, -1}, {0, 0}, {-1, -1}};
  for (const TCase& C : Cases) {
    // Values past the end fall back to the last button, so 5 gives 2 with three buttons; anything
    // below -1 becomes -1, meaning none is checked.
    Group.SetItemIndex(C.Set);
    EXPECT_EQ(Group.ItemIndex(), C.Expected) << "set " << C.Set;
  }
  Group.SetItemIndex(2);
  // The checked last button disappears, so the index drops to the new last one.
  Group.Items()->Delete(2);
  EXPECT_EQ(Group.ItemIndex(), 1);

  // A form file gives ItemIndex before Items.
  TRadioGroup Read(nullptr);
  // Outside loading, the index 1 would be cut to -1 at once, since the group has no buttons yet.
  // While loading it is kept until Loaded can check it against the items.
  Read.SetLoading(true);
  Read.SetItemIndex(1);
  Read.Items()->Add("x");
  Read.Items()->Add("y");
  Read.Loaded();
  EXPECT_EQ(Read.ItemIndex(), 1);
}

TEST(ComCtrls, UpDownPositionIsSixteenBitsWithinMinMax) {
  TUpDown UpDown(nullptr);
  struct TCase {
    int16_t Min, Max, Set, Expected;
  } Cases[] = {{0, 100, 50, 50},          {0, 100, 150, 100},
               {0, 100, -5, 0},           {-10, 10, -5, -5},
               {100, 0, 150, 100},        {-32768, 32767, static_cast<int16_t>(70000), 4464},
               {-32768, 32767, -32768, -32768}};
  for (const TCase& C : Cases) {
    // The limits are set one after the other, so Min may be above Max for a moment and has to be
    // accepted. The case 100, 0 leaves them that way round, and 150 is still limited to 100.
    UpDown.SetMin(C.Min);
    UpDown.SetMax(C.Max);
    // The value is already narrowed to 16 bits by the table: 70000 - 65536 = 4464.
    UpDown.SetPosition(C.Set);
    EXPECT_EQ(UpDown.GetPosition(), C.Expected) << C.Min << ".." << C.Max << " set " << C.Set;
  }
  TEdit Edit(nullptr);
  UpDown.SetAssociate(&Edit);
  // The full 16-bit range of the last case is still in force, so -1234 fits. The associated edit
  // shows it with a thousands separator.
  UpDown.SetPosition(-1234);
  EXPECT_EQ(Edit.Text(), "-1,234");
}

TEST(ComCtrls, PickerSetsDateAndTimePartsApart) {
  TDateTimePicker Picker(nullptr);
  Picker.SetDateTime(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0));
  // A date-time holds the day in its whole part and the time in its fraction. SetDate takes the
  // day and drops the 0.75, keeping 04:05:06.
  Picker.SetDate(EncodeDate(2010, 1, 1) + 0.75);
  EXPECT_DOUBLE_EQ(Picker.DateTime(), EncodeDate(2010, 1, 1) + EncodeTime(4, 5, 6, 0));
  // The reverse: only the fraction 0.5, noon, is taken, and the 1999 date is ignored.
  Picker.SetTime(EncodeDate(1999, 9, 9) + 0.5);
  EXPECT_DOUBLE_EQ(Picker.DateTime(), EncodeDate(2010, 1, 1) + 0.5);
  Picker.SetMaxDate(EncodeDate(2010, 12, 31));
  EXPECT_THROW(Picker.SetDate(EncodeDate(2011, 1, 1)), ECommonCalendarError);
  TMonthCalendar Calendar(nullptr);
  EXPECT_DOUBLE_EQ(Calendar.DateTime(), Date());
}

// ------------------------------------------------------------------ menus

TEST(Menus, ShortCutReachesTheFirstEnabledItemAtAnyDepth) {
  TForm Form(nullptr);
  auto* Popup = new TPopupMenu(&Form);
  std::string Log;
  // Parent places the item in the menu, while the form owns it. Name is captured by value because
  // the handler runs after this call has ended.
  auto Item = [&](TMenuItem* Parent, const std::string& Name, TShortCut SC, bool Enabled) {
    auto* I = new TMenuItem(&Form);
    I->SetCaption(Name);
    I->SetShortCut(SC);
    I->SetEnabled(Enabled);
    I->OnClick = TNotifyEvent(nullptr, "", [&Log, Name](TObject*) { Log += Name + ";"; });
    Parent->Add(I);
    return I;
  };
  // 46 is VK_DELETE, the same key as "Remove" below. A disabled item must not use up the key but
  // let the search go on to the next match.
  Item(Popup->Items(), "Off", 46, false);
  TMenuItem* Sub = Item(Popup->Items(), "Sub", 0, true);
  Item(Sub, "Remove", ShortCut(VK_DELETE, 0), true);
  // A disabled item shuts off its whole submenu: Ctrl+S is not handled although "Hidden" itself is
  // enabled.
  TMenuItem* Closed = Item(Popup->Items(), "Closed", 0, false);
  Item(Closed, "Hidden", ShortCut('S', ssCtrl), true);

  struct TCase {
    uint16_t Key;
    TShiftState Shift;
    bool Handled;
  } Cases[] = {{46, 0, true}, {46, ssCtrl, false}, {'S', ssCtrl, false}, {0x1FF, 0, false}};
  // IsShortCut does more than answer: a match also runs the item's OnClick, hence the single
  // "Remove;" in the log. The modifiers must match exactly, so Ctrl+Del finds nothing, and neither
  // does the key 0x1FF.
  for (const TCase& C : Cases) EXPECT_EQ(Popup->IsShortCut(C.Key, C.Shift), C.Handled) << C.Key;
  EXPECT_EQ(Log, "Remove;");

  // The form hands keys to the popup menu of its active control.
  auto* Edit = new TEdit(&Form);
  Edit->SetParent(&Form);
  Edit->SetPopupMenu(Popup);
  Form.SetActiveControl(Edit);
  EXPECT_TRUE(Form.IsShortCut(VK_DELETE, 0));
  EXPECT_EQ(Log, "Remove;Remove;");
}

TEST(Menus, ItemsOwnNothingAndLeaveTheirParent) {
  TForm Form(nullptr);
  TPopupMenu* Popup = new TPopupMenu(&Form);
  auto* A = new TMenuItem(&Form);
  auto* B = new TMenuItem(&Form);
  auto* C = new TMenuItem(&Form);
  Popup->Items()->Add(A);
  // Inserting B at the front moves A from index 0 to 1.
  Popup->Items()->Insert(0, B);
  A->Add(C);
  EXPECT_THROW(Popup->Items()->Add(C), EMenuError);  // C already has a parent
  auto* Loose = new TMenuItem(&Form);
  auto* Child = new TMenuItem(&Form);
  Loose->Add(Child);
  // Without this refusal the two items would contain each other, and a walk up or down the menu
  // would never end.
  EXPECT_THROW(Child->Add(Loose), EMenuError);  // an item inside itself
  EXPECT_EQ(A->MenuIndex(), 1);
  EXPECT_EQ(C->GetParentMenu(), Popup);
  // A destroyed item takes itself out of its parent, leaving A alone in the popup menu.
  delete B;
  EXPECT_EQ(Popup->Items()->Count(), 1);
  A->Delete(0);  // out, not destroyed
  EXPECT_EQ(C->Parent(), nullptr);
  A->Add(C);
  A->Clear();  // destroys C
  EXPECT_EQ(Form.ComponentCount(), 4);  // Popup, A, Loose, Child
}

TEST(Menus, ShortCutTexts) {
  struct TCase {
    TShortCut SC;
    const char* Text;
  } Cases[] = {{46, "Del"},
               {static_cast<TShortCut>(scCtrl | 'S'), "Ctrl+S"},
               {static_cast<TShortCut>(scShift | scCtrl | scAlt | VK_F1), "Shift+Ctrl+Alt+F1"},
               {static_cast<TShortCut>(scShift | VK_INSERT), "Shift+Ins"},
               {VK_RETURN, "Enter"}};
  for (const TCase& C : Cases) {
    // Each pair is checked in both directions, so the key names and the order Shift, Ctrl, Alt
    // must be the same for writing and reading.
    EXPECT_EQ(ShortCutToText(C.SC), C.Text);
    EXPECT_EQ(TextToShortCut(C.Text), C.SC) << C.Text;
  }
  // Reading ignores case. A modifier without a key and an unknown name both give 0, the value for
  // no shortcut, whose text is empty.
  EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');
  EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut("Bogus"), 0);
  EXPECT_EQ(ShortCutToText(0), "");
}

TEST(Menus, PopupFiresOnPopupThenOpens) {
  TPopupMenu Popup(nullptr);
  // Starts as true, so the test also fails when the handler is never called.
  bool WasOpen = true;
  Popup.OnPopup = TNotifyEvent(nullptr, "", [&](TObject*) { WasOpen = Popup.IsOpen(); });
  // The handler runs while the menu is still closed, which gives it the chance to adjust the items
  // before they appear.
  Popup.Popup(52, 20);
  EXPECT_FALSE(WasOpen);
  EXPECT_TRUE(Popup.IsOpen());
  EXPECT_EQ(Popup.PopupX(), 52);
}

}  // namespace
