// ZorRCReg: the design package loaded as a shared library through the IDE host — registration,
// the editors, the list editor window and its popup, storing the form, unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "platform/ide/IdeHost.h"
#include "platform/os/ZorOS.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The designed form most tests start from. Its list names the form as 'form1' while the form is
// Form1, so tests can tell whether names are matched in any case. CheckBox1 is left out of the
// list, which makes it the single candidate the Add submenu offers at first; Button1 is there to
// show that buttons are not offered.
const char* const FormText = R"(object Form1: TForm1
  Caption = 'Form1'
  object Edit1: TEdit
    TabOrder = 0
  end
  object CheckBox1: TCheckBox
    TabOrder = 1
  end
  object Button1: TButton
    TabOrder = 2
  end
  object ZorRegComp1: TZorRegComp
    Components.Strings = (
      'form1'
      'Edit1')
  end
end
)";

// Gives each test its own folder, private registry and IDE host with the package loaded and the
// form open. Message boxes are answered and kept in Boxes instead of being shown. The helpers
// drive the editor window through its list box and popup menu, so the tests see what a user would
// see.
class ZorRCReg : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder carries the running test's name, so no two tests of this fixture share a
    // registry.
    Dir = std::filesystem::path(ZorOS::GetEnv("ZOR_TEST_TMP")) / "zorrcreg" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Dir);
    Registry = std::make_unique<TestEnv::TPrivateRegistry>(Dir);
    // The handler captures this, so TearDown has to put the old one back before the fixture goes
    // away.
    OldHandler = SetMessageDlgHandler([this](const TMessageDlgRequest& R) {
      Boxes.push_back(R);
      return mrOk;
    });
    Host = std::make_unique<TIdeHost>();
    // The package comes before the form: without it TZorRegComp is not a known class, and the
    // component would be read as a TUnknownComponent.
    Host->LoadPackage(ZOR_DESIGN_PACKAGE);
    Form = &Host->OpenFormText("Form1.dfm", FormText);
    // Counted once the form is open and before any editor window, so that BaseForms + 1 means
    // exactly one editor window, visible or hidden.
    BaseForms = Screen->FormCount();
  }
  void TearDown() override {
    // The host goes first, while the message handler and the private registry are still in place
    // for whatever its shutdown runs. The registry is asked whether it exists before it is
    // released, and the folder is removed last.
    Host.reset();
    SetMessageDlgHandler(OldHandler);
    EXPECT_FALSE(Registry->Exists()) << "the designer opened a store";
    Registry.reset();
    std::filesystem::remove_all(Dir);
  }

  TComponent* C(const std::string& AName) const { return Form->FindComponent(AName); }
  TCustomForm* Window(const std::string& AName) const { return Form->EditorWindow(C(AName)); }
  TCustomForm* Open(const std::string& AName) {
    Form->Edit(C(AName));
    TCustomForm* W = Window(AName);
    EXPECT_NE(W, nullptr);
    return W;
  }
  static TListBox* List(TCustomForm* W) { return dynamic_cast<TListBox*>(W->FindComponent("ListBox")); }
  static TPopupMenu* Menu(TCustomForm* W) { return dynamic_cast<TPopupMenu*>(W->FindComponent("PopupMenu")); }
  // The component's Components list, reached as the inspector reaches it.
  TStrings* Components(const std::string& AName) const {
    TComponent* Z = C(AName);
    return dynamic_cast<TStrings*>(Z->ClassType().FindProp("Components")->GetObj(Z));
  }
  // Copies the strings, so a result taken before a change can still be compared after it.
  static std::vector<std::string> Texts(const TStrings* S) {
    std::vector<std::string> R;
    for (int I = 0; I < S->Count(); ++I) R.push_back(S->Strings(I));
    return R;
  }
  static std::vector<std::string> Rows(TCustomForm* W) { return Texts(List(W)->Items()); }
  // Opens the popup and lists it: captions, "(disabled)", the submenu indented.
  static std::vector<std::string> Popup(TCustomForm* W) {
    // The menu has to be popped up before it is read, because its captions, enabled states and
    // submenu follow the list and the selection at that moment.
    Menu(W)->Popup(0, 0);
    std::vector<std::string> R;
    for (int I = 0; I < Menu(W)->Items()->Count(); ++I) {
      TMenuItem* Item = Menu(W)->Items()->Items(I);
      R.push_back(Item->Caption() + (Item->Enabled() ? "" : " (disabled)"));
      for (int J = 0; J < Item->Count(); ++J) R.push_back("  " + Item->Items(J)->Caption());
    }
    return R;
  }
  // Clicks the entry with exactly this caption, ampersand included. The top level is searched
  // first, then the submenu of the first entry: "CheckBox1" is not at the top, so it is found
  // under "&Add component". A caption found nowhere fails the test.
  static void Click(TCustomForm* W, const std::string& ACaption) {
    Menu(W)->Popup(0, 0);
    for (TMenuItem* Parent : {Menu(W)->Items(), Menu(W)->Items()->Items(0)})
      for (int I = 0; I < Parent->Count(); ++I)
        if (Parent->Items(I)->Caption() == ACaption) return Parent->Items(I)->Click();
    ADD_FAILURE() << "no menu item " << ACaption;
  }
  // Selects exactly these rows. The first click is plain and the later ones hold Ctrl, since a
  // plain click would replace the selection instead of adding to it.
  static void Pick(TCustomForm* W, std::initializer_list<int> ARows) {
    List(W)->ClearSelection();
    bool First = true;
    for (int I : ARows) {
      List(W)->ClickItem(I, First ? TShiftState{0} : TShiftState{ssCtrl});
      First = false;
    }
  }
  int Modified() const { return Form->Designer().ModifiedCount(); }
  std::string Row(const std::string& AComp, const std::string& AProp) const {
    for (const TInspectorRow& R : Form->Inspect({C(AComp)}))
      if (R.Name == AProp) return R.Value;
    return "(absent)";
  }

  std::filesystem::path Dir;
  std::unique_ptr<TestEnv::TPrivateRegistry> Registry;
  TMessageDlgHandler OldHandler;
  std::vector<TMessageDlgRequest> Boxes;
  int BaseForms = 0;  // the forms there are without editor windows
  std::unique_ptr<TIdeHost> Host;
  // Not owned: the form belongs to Host and must not be used once TearDown has released it.
  TDesignedForm* Form = nullptr;
};

TEST_F(ZorRCReg, RegistersPaletteVerbsAndListEditor) {
  const std::vector<TPalettePage> Pages = Host->Palette();
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(Pages[0].Name, "ZOR");
  ASSERT_EQ(Pages[0].Classes.size(), 1u);
  EXPECT_EQ(Pages[0].Classes[0]->ClassName(), "TZorRegComp");
  EXPECT_EQ(Form->Verbs(C("ZorRegComp1")), (std::vector<std::string>{"Component list editor", "Component Info"}));
  EXPECT_EQ(Form->Verbs(C("Edit1")), std::vector<std::string>{}) << "others get the default editor";

  // A third name changes the list's contents, so the fixed text checked below cannot come from
  // them.
  Components("ZorRegComp1")->Add("CheckBox1");
  for (const TInspectorRow& R : Form->Inspect({C("ZorRegComp1")})) {
    if (R.Name != "Components") continue;
    EXPECT_EQ(R.Value, "[TZorCompList]") << "whatever the list holds";
    EXPECT_TRUE(R.Attributes & paDialog);
    EXPECT_FALSE(R.Attributes & paMultiSelect);
  }
  // The second component is named ZorRegComp2; inspecting both together is what must hide the
  // property.
  Form->Drop(*FindPaletteClass("TZorRegComp"));
  for (const TInspectorRow& R : Form->Inspect({C("ZorRegComp1"), C("ZorRegComp2")}))
    EXPECT_NE(R.Name, "Components") << "hidden while several are selected";
}

TEST_F(ZorRCReg, InfoMessageFromVerbAndMenu) {
  // Verb 1 is "Component Info". It and the menu's "&Info..." each show one box, and both boxes
  // must carry the same text.
  Form->ExecuteVerb(C("ZorRegComp1"), 1);
  Click(Open("ZorRegComp1"), "&Info...");
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Msg, Boxes[1].Msg);
  EXPECT_EQ(Boxes[0].DlgType, mtInformation);
  EXPECT_TRUE(Boxes[0].Buttons.Contains(mbOK));
  EXPECT_FALSE(Boxes[0].Buttons.Contains(mbCancel));
  EXPECT_EQ(Boxes[0].HelpCtx, 0);
  const std::string& M = Boxes[0].Msg;
#ifdef ZOR_GEN4
  // The first line ends with LF CR, the reverse of the CR LF used from the class list on, so the
  // two must not be mixed up here.
  const std::string First = "TZorRegComp V1.1\n\r";
  const size_t Classes = 18;
#else
  const std::string First = "TZorRegComp\n\r";
  const size_t Classes = 17;
#endif
  EXPECT_EQ(M.substr(0, First.size()), First);
  // The first LF CR ends line four, the second is the empty fifth line, and the class list follows
  // with its own CR LF line ends.
  const std::string Heading = "\n\r\n\rLoads and Saves the state of:\r\n TCustomForm\r\n";
  const size_t At = M.find(Heading);
  ASSERT_NE(At, std::string::npos);
  // Lines 2 to 4 between the first line and the empty fifth, each ended by LF CR.
  const std::string Middle = M.substr(First.size(), At + 2 - First.size());
  EXPECT_EQ(std::count(Middle.begin(), Middle.end(), '\n'), 3);
  // Besides a CR LF line end this rules out an empty line: two LF CR pairs in a row contain CR LF.
  EXPECT_EQ(Middle.find("\r\n"), std::string::npos);
  const std::string List = M.substr(M.find("of:") + 3);
  // Each class stands after its own line break, so the line feeds that follow "of:" count the
  // classes.
  EXPECT_EQ(static_cast<size_t>(std::count(List.begin(), List.end(), '\n')), Classes);
  // 18 characters: two for CR LF, one space and the 15 of TCustomListView.
  EXPECT_EQ(List.substr(List.size() - 18), "\r\n TCustomListView") << "nothing after the last class";
  EXPECT_EQ(List.find("TCommonCalendar") != std::string::npos, Classes == 18);
}

TEST_F(ZorRCReg, OneWindowPerComponent) {
  TCustomForm* W = Open("ZorRegComp1");
  EXPECT_EQ(W->Caption(), "ZorRegComp1");
  EXPECT_TRUE(W->Visible());
  W->Close();
  EXPECT_FALSE(W->Visible()) << "closing only hides";
  // Verb 0 and the property's editor are the other two ways to open the list; both must bring back
  // the hidden window and not create another.
  Form->ExecuteVerb(C("ZorRegComp1"), 0);
  Form->PropertyEdit(C("ZorRegComp1"), "Components");
  EXPECT_EQ(Window("ZorRegComp1"), W);
  EXPECT_TRUE(W->Visible());
  EXPECT_EQ(Screen->FormCount(), BaseForms + 1) << "one editor window";
#ifdef ZOR_GEN4
  // One reference is there without any window and one belongs to the window. Three openings that
  // each kept a reference would give 4.
  EXPECT_EQ(Form->Designer().RefCount(), 2) << "each opening replaced the window's reference";
#endif
  Form->Drop(*FindPaletteClass("TZorRegComp"));
  TCustomForm* W2 = Open("ZorRegComp2");
  EXPECT_NE(W2, W);
  EXPECT_EQ(W2->Caption(), "ZorRegComp2");
  // Only indexes 0 and 1 exist, so 7 lies well outside the verbs.
  Form->ExecuteVerb(C("ZorRegComp1"), 7);
  EXPECT_EQ(Form->Verbs(C("ZorRegComp1")).size(), 2u) << "another index does nothing";
}

TEST_F(ZorRCReg, PopupStates) {
  TCustomForm* W = Open("ZorRegComp1");
  EXPECT_EQ(Rows(W), (std::vector<std::string>{"form1", "Edit1"}));
  struct {
    std::vector<int> Picked;
    std::vector<std::string> Popup;
  } Cases[] = {
      // One candidate: neither separator nor "[All]"; the form is listed in another case.
      {{}, {"&Add component", "  CheckBox1", "&Remove component (disabled)", "-", "&Info..."}},
      {{1, 0}, {"&Add component", "  CheckBox1", "&Remove selection", "-", "&Info..."}},
      {{1}, {"&Add component", "  CheckBox1", "&Remove 'Edit1'", "-", "&Info..."}},
  };
  // The Remove caption depends on the number of selected rows: none disables it, one puts the
  // row's name in it, several make it "&Remove selection". Since the selection is cleared first,
  // the Ctrl clicks add up to exactly the picked rows.
  for (const auto& Case : Cases) {
    List(W)->ClearSelection();
    for (int I : Case.Picked) List(W)->ClickItem(I, ssCtrl);
    EXPECT_EQ(Popup(W), Case.Popup);
  }
  // Edit1 is still selected from the last case, and adding a name must leave that selection alone,
  // so Remove still names it.
  Click(W, "CheckBox1");
  EXPECT_EQ(Popup(W), (std::vector<std::string>{"&Add component (disabled)", "&Remove 'Edit1'", "-", "&Info..."}))
      << "nothing left to add";
}

TEST_F(ZorRCReg, AddOneAddAllRemoveSelection) {
  TCustomForm* W = Open("ZorRegComp1");
  Click(W, "CheckBox1");
  EXPECT_EQ(Rows(W), (std::vector<std::string>{"form1", "Edit1", "CheckBox1"}));
  // The component's list changes together with the window's rows; there is no separate step that
  // applies the edit.
  EXPECT_EQ(Texts(Components("ZorRegComp1")), Rows(W));
  EXPECT_EQ(Modified(), 1);

  Pick(W, {0, 1, 2});
  Click(W, "&Remove selection");
  EXPECT_TRUE(Rows(W).empty());
  EXPECT_EQ(Components("ZorRegComp1")->Count(), 0);
  // One for the added name and three for the removed rows: 1 + 3 = 4.
  EXPECT_EQ(Modified(), 4) << "once per removed row";

  // With the list empty all three names are candidates, and more than one candidate brings the
  // separator and "[All]". The form is now offered under its real name, Form1, no longer as the
  // stored 'form1'.
  EXPECT_EQ(Popup(W), (std::vector<std::string>{"&Add component", "  Form1", "  Edit1", "  CheckBox1", "  -", "  [All]",
                                                "&Remove component (disabled)", "-", "&Info..."}));
  Click(W, "[All]");
  EXPECT_EQ(Rows(W), (std::vector<std::string>{"Form1", "Edit1", "CheckBox1"})) << "the form first";
  EXPECT_EQ(Texts(Components("ZorRegComp1")), Rows(W));
  EXPECT_EQ(Modified(), 7) << "once per added name";

}

TEST_F(ZorRCReg, DelKeyRemovesTheSelection) {
  TCustomForm* W = Open("ZorRegComp1");
  W->SetActiveControl(List(W));
  Pick(W, {1});
  EXPECT_TRUE(W->IsShortCut(VK_DELETE, 0));
  EXPECT_EQ(Rows(W), std::vector<std::string>{"form1"}) << "Del is the Remove entry's shortcut";
  EXPECT_EQ(Modified(), 1);
  List(W)->ClearSelection();
  // The key still counts as handled, but neither the rows nor the modification count change.
  EXPECT_TRUE(W->IsShortCut(VK_DELETE, 0));
  EXPECT_EQ(Rows(W).size(), 1u) << "with nothing selected Del removes nothing";
  EXPECT_EQ(Modified(), 1);

  // The menu opened with nothing selected leaves Remove disabled; Del still removes a row
  // selected afterwards.
  Popup(W);
  Pick(W, {0});
  EXPECT_TRUE(W->IsShortCut(VK_DELETE, 0));
  EXPECT_TRUE(Rows(W).empty());
  EXPECT_EQ(Modified(), 2);
}

TEST_F(ZorRCReg, FreshComponentListsItsForm) {
  TComponent* Z = Form->Drop(*FindPaletteClass("TZorRegComp"));
  EXPECT_EQ(Z->Name(), "ZorRegComp2");
  // The new component already lists its form, so Edit1 and CheckBox1 remain as candidates, enough
  // for "[All]" to appear.
  EXPECT_EQ(Texts(Components("ZorRegComp2")), std::vector<std::string>{"Form1"});
  TCustomForm* W = Open("ZorRegComp2");
  EXPECT_EQ(Popup(W), (std::vector<std::string>{"&Add component", "  Edit1", "  CheckBox1", "  -", "  [All]",
                                                "&Remove component (disabled)", "-", "&Info..."}))
      << "the listed form is not offered, nor buttons or other persistence components";
}

TEST_F(ZorRCReg, SelectingThroughTheList) {
  TCustomForm* W = Open("ZorRegComp1");
  List(W)->ClickItem(0);
  ASSERT_EQ(Form->Designer().Selection().size(), 1u);
  EXPECT_EQ(Form->Designer().Selection()[0], Form->Root()) << "the form's name in any case";
  List(W)->ClickItem(1);
  EXPECT_EQ(Form->Designer().Selection()[0], C("Edit1"));
  // Clears only the designer's selection; the list box keeps its row. Taking the focus away and
  // giving it back must then select that row's component again, without a click.
  Form->Designer().SetSelection({});
  W->SetActiveControl(nullptr);
  W->SetActiveControl(List(W));
  ASSERT_EQ(Form->Designer().Selection().size(), 1u) << "gaining the focus selects too";
  EXPECT_EQ(Form->Designer().Selection()[0], C("Edit1"));
}

TEST_F(ZorRCReg, RenamesShowOnActivation) {
  TCustomForm* W = Open("ZorRegComp1");
  Form->Rename(C("Edit1"), "Name1");
  Form->Rename(C("ZorRegComp1"), "Store1");
  EXPECT_EQ(Rows(W)[1], "Edit1") << "until the window is activated";
  // Taken after the renames, so that whatever they add to the count is not blamed on the refresh.
  const int Before = Modified();
  // The window is already visible, so Show serves here to activate it.
  W->Show();
  EXPECT_EQ(Rows(W)[1], "Name1");
  EXPECT_EQ(W->Caption(), "ZorRegComp1") << "the caption stays";
  EXPECT_EQ(Modified(), Before) << "the refresh tells the designer nothing";
}

TEST_F(ZorRCReg, DeletingTheComponentDestroysItsWindow) {
  Open("ZorRegComp1");
  Form->Delete(C("ZorRegComp1"));
  EXPECT_EQ(Screen->FormCount(), BaseForms) << "released once the event was handled";
#ifdef ZOR_GEN4
  EXPECT_EQ(Form->Designer().RefCount(), 1) << "the window's reference went with it";
#endif
  // The new component takes the deleted one's name. A window kept under that name would still show
  // form1 and Edit1, whereas a fresh one shows only Form1.
  Form->Drop(*FindPaletteClass("TZorRegComp"), "ZorRegComp1");
  TCustomForm* W = Open("ZorRegComp1");
  EXPECT_EQ(Rows(W), std::vector<std::string>{"Form1"}) << "a fresh window";
}

TEST_F(ZorRCReg, UnloadingDestroysOpenWindows) {
  Form->Drop(*FindPaletteClass("TZorRegComp"));
  Open("ZorRegComp1");
  // One window is left open and the other closed, which only hides it, so unloading meets both
  // kinds.
  Open("ZorRegComp2")->Close();
  ASSERT_EQ(Screen->FormCount(), BaseForms + 2);
  Host->UnloadPackage("ZorRegCompReg");
  EXPECT_EQ(Screen->FormCount(), BaseForms) << "visible and hidden windows alike";
  EXPECT_TRUE(Host->Palette().empty());
  EXPECT_EQ(GetClass("TZorRegCompEditForm"), nullptr);
  EXPECT_EQ(FindPaletteClass("TZorRegComp"), nullptr);
  // Without its class the component lives on as a placeholder that remembers the class name it was
  // stored with.
  auto* Kept = dynamic_cast<TUnknownComponent*>(Form->Root()->FindComponent("ZorRegComp1"));
  ASSERT_NE(Kept, nullptr) << "its components stay as they are stored";
  EXPECT_EQ(Kept->SourceClassName(), "TZorRegComp");
  EXPECT_NE(Form->Root()->FindComponent("Edit1"), nullptr);
#ifdef ZOR_GEN4
  EXPECT_EQ(Form->Designer().RefCount(), 1);
#endif
  // Form stays open throughout; loading the package again must turn the placeholders in it back
  // into real components.
  Host->LoadPackage(ZOR_DESIGN_PACKAGE);
  EXPECT_EQ(Host->Palette().size(), 1u) << "it can be installed again";
  EXPECT_EQ(C("ZorRegComp1")->ClassName(), "TZorRegComp") << "and its components are components again";
}

TEST_F(ZorRCReg, StoredFormKeepsTheNewList) {
  Click(Open("ZorRegComp1"), "CheckBox1");
  const std::string Text = Form->WriteText();
  EXPECT_NE(Text.find("object Form1: TForm1\n"), std::string::npos);
  EXPECT_NE(Text.find("Components.Strings = (\n      'form1'\n      'Edit1'\n      'CheckBox1')"), std::string::npos)
      << Text;
  // Reads the text into a second form, so the list checked below comes from the stored text and
  // not from the live component.
  TDesignedForm& Again = Host->OpenFormText("Again.dfm", Text);
  TComponent* Z = Again.FindComponent("ZorRegComp1");
  // Components() would look in Form, so the property is fetched from the second form's component
  // directly.
  auto* L = dynamic_cast<TStrings*>(Z->ClassType().FindProp("Components")->GetObj(Z));
  EXPECT_EQ(Texts(L), (std::vector<std::string>{"form1", "Edit1", "CheckBox1"}));
}

}  // namespace
