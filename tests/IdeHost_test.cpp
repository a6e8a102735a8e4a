// IdeHost: package records and installation, embedded resources, message boxes, the editor
// registries, and the designer's own actions on a designed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ide/IdeHost.h"
#include "platform/os/ZorOS.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// ------------------------------------------------------------------ package records

TEST(PackageInfo, ParsesOnlyWellFormedRecords) {
  // A record is five lines in a fixed order, each ended by a line feed. Empty descriptions and
  // lists are accepted. The refused ones have, in turn, an empty name, an unknown kind, kind and
  // description swapped, and a last line without its line feed.
  const struct {
    const char* Record;
    bool Ok;
  } Cases[] = {
      {"name=P\ndescription=D\nkind=design-only\nrequires=a, b,\nunits=U\n", true},
      {"name=P\ndescription=\nkind=run-only\nrequires=\nunits=\n", true},
      {"name=\ndescription=D\nkind=run-only\nrequires=\nunits=\n", false},
      {"name=P\ndescription=D\nkind=both\nrequires=\nunits=\n", false},
      {"name=P\nkind=run-only\ndescription=D\nrequires=\nunits=\n", false},
      {"name=P\ndescription=D\nkind=run-only\nrequires=\nunits=", false},
  };
  for (const auto& C : Cases) {
    TPackageInfo Info;
    EXPECT_EQ(ParsePackageInfo(C.Record, Info), C.Ok) << C.Record;
  }
  TPackageInfo Info;
  ASSERT_TRUE(ParsePackageInfo(Cases[0].Record, Info));
  EXPECT_EQ(Info.Kind, pkDesignOnly);
  // "a, b," gives two entries: the blank before b is trimmed and nothing is added for the empty
  // piece after the last comma.
  EXPECT_EQ(Info.Requires, (std::vector<std::string>{"a", "b"}));
}

TEST(PackageInfo, ReadFromTheFileBeforeLoading) {
  const TPackageInfo Info = ReadPackageInfo(ZOR_DESIGN_PACKAGE);
  EXPECT_EQ(Info.Name, "ZorRegCompReg");
  EXPECT_EQ(Info.Description, "ZOR Registry Component (Design version)");
  EXPECT_EQ(Info.Kind, pkDesignOnly);
#ifdef ZOR_GEN4
  EXPECT_EQ(Info.Requires, (std::vector<std::string>{"vcl40", "VCLX40", "VCLDB40"}));
  EXPECT_EQ(Info.Units, (std::vector<std::string>{"ZorRCReg", "ZorRegCo"}));
#else
  EXPECT_EQ(Info.Requires, (std::vector<std::string>{"ZorRegComp", "vcl30"}));
  EXPECT_EQ(Info.Units, std::vector<std::string>{"ZorRCReg"});
#endif
  EXPECT_FALSE(PackageLoaded("ZorRegCompReg")) << "reading it ran none of its code";
  // The name comes from the library's own record, so this line holds for either generation without
  // spelling the name out.
  EXPECT_TRUE(PackageLoaded(ReadPackageInfo(ZOR_LIBRARY_PACKAGE).Name)) << "the library package this test runs on";
}

TEST(IdeHost, RefusesWhatIsNoDesignPackage) {
  const std::string Self = ZorOS::ModuleFileName();
  const std::string Lib = ZOR_LIBRARY_PACKAGE;
  const std::string Orphan = ZOR_ORPHAN_PACKAGE;
  const std::string Other = ZOR_OTHER_GENERATION_PACKAGE;
  // Each file gets one check further than the one before: no file, a file without a record, a
  // record of the wrong kind, and then design packages whose requirements cannot be met. Messages
  // are compared whole, so wording and the order of the listed packages count.
  const struct {
    std::string File, Message;
  } Cases[] = {
      {"/nonexistent/libX.so", "Cannot load package /nonexistent/libX.so: the file does not exist"},
      {Self, "Cannot load package " + Self + ": it carries no package information"},
      {Lib, "Cannot load package " + Lib + ": " + ReadPackageInfo(Lib).Name + " is a run-only package, not a design package"},
      {Orphan, "Cannot load package " + Orphan + ": it requires package ZorTestGone, which cannot be found"},
#ifdef ZOR_GEN4
      {Other, "Cannot load package " + Other +
                  ": it requires vcl30, VCLX30, VCLDB30 but this IDE runs on vcl40, VCLX40, VCLDB40 (a package built "
                  "for another generation)"},
#else
      {Other, "Cannot load package " + Other +
                  ": it requires vcl40, VCLX40, VCLDB40 but this IDE runs on vcl30, VCLX30, VCLDB30 (a package built "
                  "for another generation)"},
#endif
  };
  TIdeHost Host;
  // One host takes all the refused files. If a refusal left something behind, the list of
  // installed packages would not be empty after the loop.
  for (const auto& C : Cases) {
    try {
      Host.LoadPackage(C.File);
      ADD_FAILURE() << C.File << " was loaded";
    } catch (const EPackageError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  EXPECT_TRUE(Host.Packages().empty());
  EXPECT_FALSE(PackageLoaded("ZorTestOtherGen")) << "refused before it was loaded";
  Host.LoadPackage(ZOR_DESIGN_PACKAGE);
  EXPECT_THROW(Host.LoadPackage(ZOR_DESIGN_PACKAGE), EPackageError) << "installed twice";
  EXPECT_TRUE(PackageLoaded("ZorRegCompReg"));
  // The name is given in lower case to show that case does not matter here. The second call uses
  // the exact spelling and still raises, because the package is no longer installed.
  Host.UnloadPackage("zorregcompreg");
  EXPECT_FALSE(PackageLoaded("ZorRegCompReg"));
  EXPECT_THROW(Host.UnloadPackage("ZorRegCompReg"), EPackageError);
}

// ------------------------------------------------------------------ resources, message boxes

TEST(Resources, FoundByNameInTheirOwnModule) {
  // The address of a static variable tells FindResource which module to search, here the test
  // program. The address of TComponent's class object lies in another module, so the same name
  // finds nothing there. Without an address the resource is found again. Upper and lower case are
  // treated alike.
  static const int Here = 0;
  const TResource* R = FindResource(&Here, "zortestresource");
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->Bytes(), "Embedded\nbytes\n");
  EXPECT_EQ(FindResource(&TComponent::StaticClass(), "ZORTESTRESOURCE"), nullptr) << "another module";
  EXPECT_EQ(FindResource("ZORTESTRESOURCE"), R);
  EXPECT_THROW(FindResourceBytes(&Here, "NONE"), EResNotFound);
}

TEST(Dialogs, HeadlessBoxes) {
  // Line breaks inside the message are written as backslash sequences, so a message of several
  // lines still takes one line of output.
  EXPECT_EQ(MessageDlgLine({"a\nb\rc\n\r", mtInformation, {mbOK}, 0}), "Information: a\\nb\\rc\\n\\r");
  EXPECT_EQ(MessageDlgLine({"x", mtError, {mbOK}, 0}), "Error: x");
  EXPECT_EQ(DefaultModalResult({mbYes, mbNo}), mrYes);
  // OK wins although Cancel is listed first, so the order of the buttons does not decide. With no
  // buttons at all the result is mrNone.
  EXPECT_EQ(DefaultModalResult({mbCancel, mbOK}), mrOk);
  EXPECT_EQ(DefaultModalResult({}), mrNone);
  std::vector<std::string> Seen;
  // The handler answers Cancel although OK is also offered, which shows that its result is what
  // MessageDlg returns. It holds a reference to the local Seen, so the previous handler must be
  // put back before this test ends.
  TMessageDlgHandler Old = SetMessageDlgHandler([&](const TMessageDlgRequest& R) {
    Seen.push_back(R.Msg);
    return mrCancel;
  });
  EXPECT_EQ(MessageDlg("hi", mtConfirmation, {mbOK, mbCancel}, 3), mrCancel);
  SetMessageDlgHandler(Old);
  EXPECT_EQ(Seen, std::vector<std::string>{"hi"});
}

// ------------------------------------------------------------------ the editor registries

class TBaseThing : public TComponent {
  ZOR_CLASS(TBaseThing)
  using TComponent::TComponent;
  int Size() const { return FSize; }
  void SetSize(int V) { FSize = V; }

private:
  int FSize = 0;
};
class TDerivedThing : public TBaseThing {
  ZOR_CLASS(TDerivedThing)
  using TBaseThing::TBaseThing;
};
ZOR_IMPLEMENT_CLASS(TBaseThing, TComponent) { b.Int("Size", &TBaseThing::Size, &TBaseThing::SetSize); }
ZOR_IMPLEMENT_CLASS(TDerivedThing, TBaseThing) {}

// N is both the number of verbs and part of their text. Each N is a class of its own, so the verb
// that comes back tells which registration was chosen.
template <int N>
class TVerbEditor : public TComponentEditor {
public:
  using TComponentEditor::TComponentEditor;
  int GetVerbCount() override { return N; }
  std::string GetVerb(int) override { return "verb of " + std::to_string(N); }
};
// Replaces only the value, so the editor still reports the name of its property and SizeValue can
// find it. The number in the value tells which registration supplied it.
template <int N>
class TFixedProperty : public TPropertyEditor {
public:
  using TPropertyEditor::TPropertyEditor;
  std::string GetValue() override { return "fixed " + std::to_string(N); }
};

// An editor without verbs is reported as "(default)", which is what the test sees again once its
// own registrations have been removed.
std::string VerbOf(TComponent* C) {
  auto E = GetComponentEditor(C, nullptr);
  return E->GetVerbCount() ? E->GetVerb(0) : "(default)";
}

// Goes through the editors made for a single component and stops at Size. "(absent)" separates a
// property that has no editor from one whose value is empty.
std::string SizeValue(TComponent* C) {
  for (auto& E : GetComponentProperties({C}, nullptr))
    if (E->GetName() == "Size") return E->GetValue();
  return "(absent)";
}

TEST(DsgnIntf, NearestAndBestFitRegistrationWins) {
  TBaseThing Base(nullptr);
  TDerivedThing Derived(nullptr);
  Base.SetSize(5);
  // What is registered from here until the group is reset belongs to "test", so UnregisterGroup
  // can remove it in one call. The registries are reached through free functions, and editors left
  // in them could still be chosen by tests that run later.
  SetRegistrationGroup("test");
  RegisterComponentEditor(TBaseThing::StaticClass(), ComponentEditorClass<TVerbEditor<1>>());
  EXPECT_EQ(VerbOf(&Derived), "verb of 1") << "an ancestor's editor";
  RegisterComponentEditor(TDerivedThing::StaticClass(), ComponentEditorClass<TVerbEditor<2>>());
  RegisterComponentEditor(TBaseThing::StaticClass(), ComponentEditorClass<TVerbEditor<3>>());
  EXPECT_EQ(VerbOf(&Derived), "verb of 2") << "the nearest class, not the latest";
  EXPECT_EQ(VerbOf(&Base), "verb of 3") << "the latest for the same class";

  EXPECT_EQ(SizeValue(&Base), "5");
  // This registration names the class and the property, the next one only the type. Derived gets
  // "fixed 1" although the other was registered later. Base is not a TDerivedThing, so only the
  // registration by type fits it and it shows "fixed 2".
  RegisterPropertyEditor("Integer", &TDerivedThing::StaticClass(), "Size", PropertyEditorClass<TFixedProperty<1>>());
  RegisterPropertyEditor("Integer", nullptr, "", PropertyEditorClass<TFixedProperty<2>>());
  EXPECT_EQ(SizeValue(&Derived), "fixed 1") << "class and name beat type alone";
  EXPECT_EQ(SizeValue(&Base), "fixed 2");
  SetRegistrationGroup({});
  UnregisterGroup("test");
  EXPECT_EQ(VerbOf(&Derived), "(default)");
  EXPECT_EQ(SizeValue(&Base), "5");
}

// ------------------------------------------------------------------ the designer's actions

const char* const Plain = R"(object Main: TMainForm
  object Button1: TButton
    Caption = 'Go'
  end
  object Edit1: TEdit
    Text = 'x'
  end
end
)";

TEST(DesignedForm, DropDeleteRenameAndWrite) {
  TIdeHost Host;
  TDesignedForm& F = Host.OpenFormText("Main.dfm", Plain);
  EXPECT_TRUE(F.Root()->HasState(csDesigning));
  EXPECT_TRUE(F.FindComponent("button1")->HasState(csDesigning));
  EXPECT_EQ(F.FindComponent("MAIN"), F.Root());
  EXPECT_THROW(F.FindComponent("Nope"), EComponentError);

  // Given only a class, Drop takes the next free name, Button2 because Button1 exists. It puts the
  // control on the root and makes it the whole selection.
  TComponent* B2 = F.Drop(TButton::StaticClass());
  EXPECT_EQ(B2->Name(), "Button2");
  EXPECT_TRUE(B2->HasState(csDesigning));
  EXPECT_EQ(dynamic_cast<TControl*>(B2)->Parent(), F.Root());
  EXPECT_EQ(F.Designer().Selection(), std::vector<TComponent*>{B2});
  EXPECT_THROW(F.Drop(TButton::StaticClass(), "Edit1"), EComponentError);

  F.Edit(F.FindComponent("Button1"));
  // The drop counted as the first change and the new handler as the second. The refused drop in
  // between counted as none. The rename and the deletion below bring the total to 4.
  EXPECT_EQ(F.Designer().ModifiedCount(), 2) << "the double-click gave OnClick a handler";
  F.Rename(B2, "Quit");
  F.Delete(F.FindComponent("Edit1"));
  EXPECT_EQ(F.Designer().Selection(), std::vector<TComponent*>{F.Root()});
  EXPECT_EQ(F.Designer().ModifiedCount(), 4);
  EXPECT_THROW(F.Delete(F.Root()), EComponentError);

  const std::string Text = F.WriteText();
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the root's header.
  EXPECT_EQ(Text.rfind("object Main: TMainForm\n", 0), 0u) << Text;
  EXPECT_NE(Text.find("OnClick = Button1Click"), std::string::npos) << Text;
  EXPECT_NE(Text.find("object Quit: TButton"), std::string::npos);
  EXPECT_EQ(Text.find("Edit1"), std::string::npos);
  EXPECT_EQ(Text.find("Visible"), std::string::npos) << "designing a form does not show it";
}

TEST(DesignedForm, UnknownClassesAreStoredAsTheyWereRead) {
  // Objects that must come back unchanged sit at three kinds of places: between two known
  // controls, inside a known panel, and after the controls. Speedy also carries binary data, an
  // event and a child, none of which may be lost.
  const std::string Text =
      "object Main: TMainForm\n"
      "  object Button1: TButton\n"
      "    Caption = 'Go'\n"
      "  end\n"
      "  object Speedy: TSpeedButton\n"
      "    Left = 8\n"
      "    Glyph.Data = {\n"
      "      424D}\n"
      "    OnClick = SpeedyClick\n"
      "    object Inner: TEdit\n"
      "    end\n"
      "  end\n"
      "  object Panel1: TPanel\n"
      "    object Gauge: TGauge\n"
      "      Progress = 40\n"
      "    end\n"
      "  end\n"
      "  object Menu1: TPopupMenu\n"
      "  end\n"
      "  object Images: TImageList\n"
      "    Left = 52\n"
      "  end\n"
      "end\n";
  EXPECT_THROW(ReadFormText(Text, "Main.dfm", nullptr, TReadOptions{&TForm::StaticClass(), {}}), EClassNotFound)
      << "only the IDE keeps what it does not know";
  TIdeHost Host;
  TDesignedForm& F = Host.OpenFormText("Main.dfm", Text);
  const std::string Out = F.WriteText();
  // The expected piece is Button1's closing line, Speedy's text cut straight from the input, and
  // Panel1's header. It therefore checks both the text and the position between the neighbours.
  EXPECT_NE(Out.find("  end\n" + Text.substr(Text.find("  object Speedy"), Text.find("  object Panel1") - Text.find("  object Speedy"))
                     + "  object Panel1: TPanel\n"), std::string::npos) << "in its place among the controls\n" << Out;
  // Runs from Gauge to the end of the input, so the panel's end, Menu1 and Images must follow
  // exactly as they were read.
  EXPECT_NE(Out.find(Text.substr(Text.find("    object Gauge"))), std::string::npos) << Out;
  auto* Gauge = dynamic_cast<TUnknownComponent*>(F.FindComponent("Gauge"));
  ASSERT_NE(Gauge, nullptr);
  EXPECT_EQ(Gauge->SourceClassName(), "TGauge");
  EXPECT_EQ(Gauge->Parent(), F.FindComponent("Panel1"));
  EXPECT_THROW(F.FindComponent("Inner"), EComponentError) << "what it holds stays in its text";
  EXPECT_FALSE(F.Unsaved());
  std::vector<std::string> Rows;
  for (const TInspectorRow& Row : F.Inspect({Gauge})) Rows.push_back(Row.Name + "=" + Row.Value);
  EXPECT_EQ(Rows, (std::vector<std::string>{"Name=Gauge", "Progress=40"}));
  // Each of the three ways into an editor must raise for this component. The form must then still
  // count as saved, so a refused action may not mark it as changed.
  for (const auto& Act : std::vector<std::function<void()>>{[&] { F.Edit(Gauge); }, [&] { F.ExecuteVerb(Gauge, 0); },
                                                             [&] { F.PropertyEdit(Gauge, "Progress"); }})
    EXPECT_THROW(Act(), EComponentError);
  EXPECT_FALSE(F.Unsaved()) << "its editors change nothing";
  // Only the name in the object's header line changes. The property stored below it is written as
  // it was read.
  F.Rename(Gauge, "Meter");
  EXPECT_TRUE(F.Unsaved());
  EXPECT_NE(F.WriteText().find("    object Meter: TGauge\n      Progress = 40\n"), std::string::npos);
}

TEST(DesignedForm, UnloadIsRefusedWhileAReferenceToItsComponentsWouldBeLost) {
  TIdeHost Host;
  Host.LoadPackage(ZOR_MENU_PACKAGE);
  TDesignedForm& F = Host.OpenFormText("Main.dfm",
                                       "object Main: TMainForm\n"
                                       "  object Edit1: TEdit\n"
                                       "    PopupMenu = Menu1\n"
                                       "  end\n"
                                       "  object Menu1: TFancyMenu\n"
                                       "  end\n"
                                       "end\n");
  // Taken before the refused unload, so the comparison after it shows that the form was not partly
  // converted.
  const std::string Stored = F.WriteText();
  try {
    Host.UnloadPackage("ZorTestMenus");
    ADD_FAILURE() << "unloaded";
  } catch (const EPackageError& E) {
    EXPECT_EQ(E.Message(), "Cannot unload package ZorTestMenus: Edit1.PopupMenu in Main.dfm refers to Menu1 "
                           "(TFancyMenu), which would become a component of an unknown class");
  }
  EXPECT_EQ(Host.Packages().size(), 1u);
  EXPECT_EQ(F.WriteText(), Stored) << "nothing changed";
  // With this reference gone nothing on the form points to Menu1. The package can then be
  // unloaded, and the form still writes the same text, Menu1 and its class name included.
  static_cast<TControl*>(F.FindComponent("Edit1"))->SetPopupMenu(nullptr);
  const std::string Unreferenced = F.WriteText();
  Host.UnloadPackage("ZorTestMenus");
  EXPECT_EQ(F.WriteText(), Unreferenced);
}

TEST(DesignedForm, InspectorRowsFollowTheSelection) {
  TIdeHost Host;
  TDesignedForm& F = Host.OpenFormText("Main.dfm", Plain);
  auto Rows = [&](const std::vector<TComponent*>& S) {
    std::vector<std::string> R;
    for (const TInspectorRow& Row : F.Inspect(S)) R.push_back(Row.Name + "=" + Row.Value);
    return R;
  };
  const std::vector<std::string> One = Rows({F.FindComponent("Button1")});
  EXPECT_NE(std::find(One.begin(), One.end(), "Name=Button1"), One.end());
  EXPECT_NE(std::find(One.begin(), One.end(), "Caption=Go"), One.end());
  F.Designer().SetSelection({F.FindComponent("Button1"), F.FindComponent("Edit1")});
  // For two components the rows are the properties they share. Name is left out altogether, while
  // a shared property with different values keeps its row and shows nothing after the equals sign.
  const std::vector<std::string> Two = Rows(F.Designer().Selection());
  EXPECT_EQ(std::find_if(Two.begin(), Two.end(), [](const std::string& S) { return S.rfind("Name=", 0) == 0; }), Two.end())
      << "a name is never shared";
  EXPECT_NE(std::find(Two.begin(), Two.end(), "TabOrder="), Two.end()) << "differing values show blank";
  EXPECT_THROW(F.PropertyEdit(F.FindComponent("Button1"), "Caption"), EPropertyError) << "no ellipsis button";
  // The component is destroyed directly and not through the form's Delete. The selection has to
  // drop it by itself, or it would keep a pointer to a destroyed object.
  delete F.FindComponent("Edit1");
  EXPECT_EQ(F.Designer().Selection(), std::vector<TComponent*>{F.FindComponent("Button1")});
}

}  // namespace
