// Widget sets: which one the environment chooses, placing windows on the screens, and
// controls that get windows (Qt's offscreen platform where there is no display).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestEnv.h"
#include "WindowWait.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using TestEnv::TScopedEnv;
using TestEnv::WaitPainted;
using ZorWS::TWSRect;

// Whether any of Qt's libraries is mapped into this process.
bool QtLoaded() {
  std::ifstream Maps("/proc/self/maps");
  for (std::string Line; std::getline(Maps, Line);)
    if (Line.find("libQt6") != std::string::npos) return true;
  return false;
}

TEST(WidgetSet, TheEnvironmentChooses) {
  struct TCase {
    const char *WidgetSet, *Display, *Wayland, *Platform, *Chosen;
  };
#ifdef _WIN32
  // Windows always has windows to give; only a name asks for them.
  const char* const Display = "headless";
#else
  const char* const Display = "qt";
#endif
  const TCase Cases[] = {
      {"", "", "", "", "headless"},        {"", ":3", "", "", Display},
      {"", "", "wayland-0", "", Display},  {"", "", "", "offscreen", Display},
      {"headless", ":3", "", "", "headless"}, {"qt", "", "", "", "qt"},
  };
  for (const TCase& C : Cases) {
    TScopedEnv W("ZOR_WIDGETSET", C.WidgetSet), D("DISPLAY", C.Display), L("WAYLAND_DISPLAY", C.Wayland),
        P("QT_QPA_PLATFORM", C.Platform);
    EXPECT_EQ(ZorWS::ChooseWidgetSet(), C.Chosen) << C.WidgetSet << "|" << C.Display << "|" << C.Platform;
  }
  TScopedEnv Bad("ZOR_WIDGETSET", "gtk");
  try {
    ZorWS::ChooseWidgetSet();
    FAIL() << "no error";
  } catch (const Exception& E) {
#ifdef _WIN32
    EXPECT_EQ(E.Message(), "Unknown widget set 'gtk' in ZOR_WIDGETSET (headless, qt or win32)");
#else
    EXPECT_EQ(E.Message(), "Unknown widget set 'gtk' in ZOR_WIDGETSET (headless or qt)");
#endif
  }
}

TEST(WidgetSet, WindowsOffEveryScreenComeOntoTheNearest) {
  const std::vector<TWSRect> Screens = {{0, 0, 1280, 1024}, {1280, 0, 800, 600}};
  struct TCase {
    TWSRect Bounds, Placed;
  };
  const TCase Cases[] = {
      {{100, 80, 400, 300}, {100, 80, 400, 300}},        // on a screen: as it is
      {{1250, 500, 400, 300}, {1250, 500, 400, 300}},    // partly on one: as it is
      {{5000, 100, 400, 300}, {1680, 100, 400, 300}},    // beyond the second: onto its edge
      {{1500, 900, 400, 300}, {880, 724, 400, 300}},     // below the second, nearer the first
      {{-3000, -2000, 3000, 1900}, {0, 0, 1280, 1024}},  // larger than the screen: its size
  };
  for (const TCase& C : Cases) {
    const TWSRect R = PlaceOnScreen(C.Bounds, Screens);
    EXPECT_EQ(R, C.Placed) << C.Bounds.Left << "," << C.Bounds.Top << " -> " << R.Left << "," << R.Top << " "
                           << R.Width << "x" << R.Height;
  }
  EXPECT_EQ(PlaceOnScreen({5000, 5000, 10, 10}, {}), (TWSRect{5000, 5000, 10, 10}));
}

TEST(WidgetSet, HeadlessControlsHaveNoWindowsAndQtIsNeverLoaded) {
  TScopedEnv W("ZOR_WIDGETSET", "headless");
  auto* Form = new TForm(Application);
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Form->Show();
  Edit->HandleNeeded();
  EXPECT_FALSE(Form->HandleAllocated());
  EXPECT_EQ(Edit->Handle(), 0u);
  EXPECT_STREQ(ZorWS::WidgetSet().Name(), "headless");
  EXPECT_FALSE(QtLoaded());
  Form->Free();
  ZorWS::ShutdownWidgetSet();
}

TEST(WidgetSet, HeadlessLoopsReturnAtOnce) {
  TScopedEnv W("ZOR_WIDGETSET", "headless");
  auto* Form = new TForm(Application);
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_FALSE(Form->Visible());
  // A handler may still answer for the person who is not there.
  Form->OnShow = TNotifyEvent(nullptr, "", [Form](TObject*) { Form->SetModalResult(mrOk); });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  Application->SetMainForm(Form);
  Application->Run();
  EXPECT_TRUE(Form->Visible());
  Application->SetMainForm(nullptr);
  Form->Free();
  ZorWS::ShutdownWidgetSet();
}

TEST(WidgetSet, ControlWithoutParentHasNoWindow) {
  TEdit Edit(nullptr);
  Edit.SetName("Loose");
  try {
    Edit.HandleNeeded();
    FAIL() << "no error";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Control 'Loose' has no parent window");
  }
}

// Real windows: a display when the run has one, else Qt's offscreen platform; the system's
// own on Windows.
class Windows : public ::testing::Test {
protected:
  void SetUp() override {
    if (TestEnv::GetEnv("DISPLAY") == nullptr) FPlatform = std::make_unique<TScopedEnv>("QT_QPA_PLATFORM", "offscreen");
    ZorWS::UseWidgetSet(ZorWS::WindowedWidgetSet());
  }
  void TearDown() override { Application->DestroyForms(); }
  // Input as a person gives it, to the window of AControl.
  static void Input(TWinControl* AControl, const std::string& AAction, const std::string& AArg = "") {
    ASSERT_TRUE(ZorWS::WidgetSet().SimulateInput(AControl->Handle(), AAction, AArg)) << AAction;
    Application->ProcessMessages();
  }
  template <class C>
  static C* Put(TForm* AForm, int ATop) {
    auto* Control = new C(AForm);
    Control->SetParent(AForm);
    Control->SetTop(ATop);
    return Control;
  }
  std::unique_ptr<TScopedEnv> FPlatform;
};

TEST_F(Windows, WhatThePersonDoesComesBackWithTheEvents) {
  std::string Log;
  auto Logger = [&Log](const char* AWhat) { return TNotifyEvent(nullptr, "", [&Log, AWhat](TObject*) { Log += AWhat; }); };
  auto* Form = new TForm(Application);
  Form->SetBounds(50, 50, 400, 420);
  auto* Edit = Put<TEdit>(Form, 8);
  Edit->SetCharCase(ecUpperCase);
  Edit->OnChange = Logger("change;");
  Edit->OnEnter = Logger("enter;");
  Edit->OnExit = Logger("exit;");
  auto* Check = Put<TCheckBox>(Form, 40);
  Check->SetAllowGrayed(true);
  Check->OnClick = Logger("check;");
  auto* Radio1 = Put<TRadioButton>(Form, 64);
  auto* Radio2 = Put<TRadioButton>(Form, 88);
  Radio1->SetChecked(true);
  auto* List = Put<TListBox>(Form, 112);
  for (const char* S : {"one", "two", "three"}) List->Items()->Add(S);
  List->OnClick = Logger("list;");
  auto* Memo = Put<TMemo>(Form, 220);
  Memo->Lines()->Add("first");
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  Log.clear();

  // The first control took the focus when the form came up.
  EXPECT_EQ(Form->ActiveControl(), Edit);
  Input(Edit, "click");
  Input(Edit, "type", "abc");
  EXPECT_EQ(Edit->Text(), "ABC");
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(Log, "change;change;change;");

  Log.clear();
  const TCheckBoxState States[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState S : States) {
    Input(Check, "click", "6,8");
    EXPECT_EQ(Check->State(), S);
  }
  EXPECT_EQ(Log, "exit;check;check;check;");

  Input(Radio2, "click", "6,8");
  EXPECT_TRUE(Radio2->Checked());
  EXPECT_FALSE(Radio1->Checked());

  Log.clear();
  Input(List, "click", "20,8");
  Input(List, "key", "Down");
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(Log, "list;list;");

  Input(Memo, "click");
  Input(Memo, "key", "Ctrl+End");
  Input(Memo, "key", "Return");
  Input(Memo, "type", "second");
  ASSERT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), "second");
  EXPECT_TRUE(Memo->Modified());
  EXPECT_EQ(Form->ActiveControl(), Memo);
}

TEST_F(Windows, ClosingAsksFirstAndModalFormsEndWithTheirResult) {
  auto* Form = new TForm(Application);
  int Asked = 0;
  bool Allow = false;
  Form->OnCloseQuery = TCloseQueryEvent(nullptr, "", [&](TObject*, bool& CanClose) {
    ++Asked;
    CanClose = Allow;
  });
  Form->Show();
  Input(Form, "close");
  EXPECT_TRUE(Form->Visible());
  Allow = true;
  Input(Form, "close");
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Asked, 2);

  // A button with a ModalResult ends ShowModal; the person presses it once the form is up.
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  Button->SetModalResult(mrOk);
  Form->OnShow = TNotifyEvent(nullptr, "", [&](TObject*) { Input(Button, "click"); });
  EXPECT_EQ(Form->ShowModal(), mrOk);
  EXPECT_FALSE(Form->Visible());
  // Closing the window of a modal form answers mrCancel.
  Form->OnShow = TNotifyEvent(nullptr, "", [&](TObject*) { Input(Form, "close"); });
  EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(Windows, KeysRunTheShortcutsOfTheMenus) {
  auto* Form = new TForm(Application);
  auto* Edit = Put<TEdit>(Form, 8);
  auto* Menu = new TPopupMenu(Form);
  auto* Item = new TMenuItem(Menu);
  Item->SetShortCut(TextToShortCut("Ctrl+K"));
  int Ran = 0;
  Item->OnClick = TNotifyEvent(nullptr, "", [&](TObject*) { ++Ran; });
  Menu->Items()->Add(Item);
  Edit->SetPopupMenu(Menu);
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  Input(Edit, "click");
  Input(Edit, "key", "Ctrl+K");
  Input(Edit, "type", "k");
  EXPECT_EQ(Ran, 1);
  // The shortcut was used up; the plain key reached the edit.
  EXPECT_EQ(Edit->Text(), "k");
}

TEST_F(Windows, TheMainMenuIsABarAboveTheClientArea) {
  // NOTE: the clicks below reach the bar through the client area, where Qt puts it; a Win32
  // bar lies outside it (the Win32 menu tests pick from it by its commands).
  if (std::string(ZorWS::WidgetSet().Name()) != "qt")
    GTEST_SKIP() << "the " << ZorWS::WidgetSet().Name() << " forms' menu bar is not in their client area";
  auto* Form = new TForm(Application);
  Form->SetBounds(50, 50, 400, 300);
  auto* Edit = Put<TEdit>(Form, 8);
  auto* Menu = new TMainMenu(Form);
  std::string Log;
  auto Item = [&](TMenuItem* AParent, const char* ACaption, const char* AShortCut) {
    auto* I = new TMenuItem(Form);
    I->SetCaption(ACaption);
    I->SetShortCut(TextToShortCut(AShortCut));
    I->OnClick = TNotifyEvent(nullptr, "", [&Log](TObject* S) { Log += static_cast<TMenuItem*>(S)->Caption() + ";"; });
    AParent->Add(I);
    return I;
  };
  TMenuItem* Go = Item(Menu->Items(), "Go", "");
  Item(Item(Menu->Items(), "File", ""), "Keep", "Ctrl+K");
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  const int Without = Form->ClientHeight();
  Form->SetMenu(Menu);
  Application->ProcessMessages();
  EXPECT_LT(Form->ClientHeight(), Without);
  Input(Form, "click", "12,8");  // the bar's first entry
  Input(Edit, "click");
  Input(Edit, "key", "Ctrl+K");
  EXPECT_EQ(Log, "Go;Keep;");
  // A pick from a bar that shows what the menu no longer holds runs nothing.
  Go->SetCaption("Went");
  Input(Form, "click", "12,8");
  EXPECT_EQ(Log, "Go;Keep;");
  Input(Form, "click", "12,8");
  EXPECT_EQ(Log, "Go;Keep;Went;");
  // The bar follows its items: a caption changed in code shows, and a pick runs the item.
  Go->SetCaption("Gone");
  Application->ProcessMessages();
  Input(Form, "click", "12,8");
  EXPECT_EQ(Log, "Go;Keep;Went;Gone;");
  Form->SetMenu(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(Form->ClientHeight(), Without);
}

TEST_F(Windows, AFocusedControlCanGo) {
  auto* Form = new TForm(Application);
  auto* First = Put<TEdit>(Form, 8);
  auto* Second = Put<TEdit>(Form, 40);
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  Input(First, "click");
  ASSERT_EQ(Form->ActiveControl(), First);
  // The focus its window hands on as it goes reaches no control while one is going.
  delete First;
  Application->ProcessMessages();
  EXPECT_TRUE(Form->ActiveControl() == nullptr || Form->ActiveControl() == Second);
}

TEST_F(Windows, CheckListBoxesFollowTheirRulesForClicks) {
  auto* Form = new TForm(Application);
  auto* List = Put<TCheckListBox>(Form, 8);
  for (const char* S : {"a", "b"}) List->Items()->Add(S);
  List->SetItemEnabled(1, false);
  int Clicks = 0;
  List->OnClickCheck = TNotifyEvent(nullptr, "", [&](TObject*) { ++Clicks; });
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  Input(List, "click", "20,8");
  Input(List, "key", "Space");
  EXPECT_EQ(List->State(0), cbChecked);
  Input(List, "key", "Down");
  Input(List, "key", "Space");
  EXPECT_EQ(List->State(1), cbUnchecked);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(Windows, TheWindowShowsTheFieldsAndGivesThemBack) {
  auto* Form = new TForm(Application);
  Form->SetCaption("Notes");
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetText("before");
  auto* Memo = new TMemo(Form);
  Memo->SetParent(Form);
  Memo->Lines()->Add("one");
  EXPECT_FALSE(Form->HandleAllocated());

  Form->Show();
  ASSERT_TRUE(Form->HandleAllocated());
  EXPECT_TRUE(Edit->HandleAllocated());
  EXPECT_NE(Edit->Handle(), Form->Handle());
  // A control inserted later gets its window at once.
  auto* Late = new TEdit(Form);
  Late->SetParent(Form);
  EXPECT_TRUE(Late->HandleAllocated());

  Edit->SetText("after");
  Memo->Lines()->Add("two");
  Form->SetCaption("Notes 2");
  // What the setters gave the window is what the person goes on typing into.
  Input(Edit, "click");
  Input(Edit, "key", "End");
  Input(Edit, "type", "!");
  EXPECT_EQ(Edit->Text(), "after!");
  Edit->SetText("after");
  Form->DestroyWnd();
  EXPECT_FALSE(Edit->HandleAllocated());
  EXPECT_EQ(Edit->Text(), "after");
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(1), "two");
  EXPECT_EQ(Form->Caption(), "Notes 2");
#ifndef _WIN32
  EXPECT_TRUE(QtLoaded());
#endif
}

TEST_F(Windows, AFormGivenItsBoundsBackComesBackAtTheSamePlaceAndSize) {
  auto* Form = new TForm(Application);
  Form->SetBounds(120, 90, 420, 310);
  Form->Show();
  ASSERT_TRUE(WaitPainted(Form));
  EXPECT_EQ((TWSRect{Form->Left(), Form->Top(), Form->Width(), Form->Height()}), (TWSRect{120, 90, 420, 310}));
  // The client area is the window's own, inside the real frame.
  EXPECT_LE(Form->ClientWidth(), 420);
  EXPECT_LE(Form->ClientHeight(), 310);
}

}  // namespace
