// Tests of TZorRegComp: its life with the form, its list, its stores and the values it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "ZorRegCoFixture.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/DBGrids.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

namespace {

// ------------------------------------------------------------------ helpers

template <class T>
T* Find(TComponent* ARoot, const std::string& AName) {
  return As<T>(ARoot->FindComponent(AName));
}

std::string ErrorOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "<none>";
}

// The raw values of a registry section, as "name=value" lines.
std::vector<std::string> RegistryValues(const std::string& AKey, const std::string& ASection) {
  // Opens the key through a registry object of its own, so the result shows what reached the
  // registry and not what the component holds. The list goes through TestEnv::AsListed, so an
  // expected list of several values must go through it too before the comparison.
  TRegIniFile Reg(AKey);
  TStringList L;
  Reg.ReadSectionValues(ASection, &L);
  std::vector<std::string> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return TestEnv::AsListed(R);
}

// Keeps the lines in the order ReadSectionValues gives them, so comparing with an expected list
// also checks the order in which the values were written.
std::vector<std::string> IniValues(const std::string& AFile, const std::string& ASection) {
  TIniFile Ini(AFile);
  TStringList L;
  Ini.ReadSectionValues(ASection, &L);
  std::vector<std::string> R;
  for (int I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return R;
}

// A form with one control of each single-value class, and a persistence component listing
// them all (StoreProps: its storage settings, as form file lines).
std::string SingleValueForm(const std::string& AStoreProps, const std::string& AExtra = "") {
  // The component stands before the controls it lists, so its entries are read while those
  // controls do not exist yet. The scroll ranges and the Min of UpDown1 leave room for the
  // positions ChangeSingleValues sets, such as 35 on the form and -5 on UpDown1.
  return "object Form1: TForm\n"
         "  Left = 10\n  Top = 20\n  Width = 400\n  Height = 300\n"
         "  HorzScrollBar.Range = 2000\n  VertScrollBar.Range = 2000\n"
         "  object ZorRegComp1: TZorRegComp\n"
         "    Components.Strings = ('Form1' 'CheckBox1' 'RadioGroup1' 'Panel1' 'Label1'\n"
         "      'RadioButton1' 'ScrollBar1' 'Edit1' 'UpDown1' 'DateTimePicker1'"
#ifdef ZOR_GEN4
         " 'MonthCalendar1'"
#endif
         " 'ScrollBox1')\n" +
         AStoreProps +
         "  end\n"
         "  object CheckBox1: TCheckBox\n  end\n"
         "  object RadioGroup1: TRadioGroup\n    Items.Strings = ('a' 'b' 'c')\n  end\n"
         "  object Panel1: TPanel\n    Width = 100\n  end\n"
         "  object Label1: TLabel\n    Caption = 'label'\n  end\n"
         "  object RadioButton1: TRadioButton\n  end\n"
         "  object ScrollBar1: TScrollBar\n  end\n"
         "  object Edit1: TEdit\n    Text = 'edit'\n  end\n"
         "  object UpDown1: TUpDown\n    Min = -1000\n    Max = 1000\n  end\n"
         "  object DateTimePicker1: TDateTimePicker\n  end\n"
#ifdef ZOR_GEN4
         "  object MonthCalendar1: TMonthCalendar\n  end\n"
#endif
         "  object ScrollBox1: TScrollBox\n    Width = 100\n    Height = 100\n"
         "    HorzScrollBar.Range = 500\n    VertScrollBar.Range = 500\n  end\n" +
         AExtra + "end\n";
}

// Writes AText to a form file of its own and reads the form from it.
std::unique_ptr<TComponent> ReadTestForm(const std::string& AText) {
  // The name is built from the ZOR_REGISTRY variable, so a second call under the same value writes
  // over the form file of the first. That does no harm, since each call reads its form before it
  // returns.
  const std::string File = std::string(TestEnv::GetEnv("ZOR_REGISTRY")) + ".dfm";
  WriteFileText(File, AText);
  return std::unique_ptr<TComponent>(ReadForm(File, nullptr));
}

const TDateTime SomeDay = 45000;  // 2023-03-15
// 13:14:15 as a fraction of a day: 47655 seconds of 86400, about 0.55. The divisor must stay a
// floating-point number, since an integer division would give 0.
const TDateTime SomeTime = (13 * 3600 + 14 * 60 + 15) / 86400.0;

// Gives every single-value control of the form a state no control starts with.
void ChangeSingleValues(TComponent* F) {
  // The numbers here appear again in ChangedValues; a change to one of the two functions needs the
  // same change in the other.
  As<TCustomForm>(F)->SetBounds(31, 32, 433, 334);
  As<TCustomForm>(F)->VertScrollBar()->SetPosition(35);
  As<TCustomForm>(F)->HorzScrollBar()->SetPosition(36);
  Find<TCheckBox>(F, "CheckBox1")->SetChecked(true);
  Find<TRadioGroup>(F, "RadioGroup1")->SetItemIndex(2);
  Find<TPanel>(F, "Panel1")->SetWidth(77);
  Find<TLabel>(F, "Label1")->SetCaption("a label, changed");
  Find<TRadioButton>(F, "RadioButton1")->SetChecked(true);
  Find<TScrollBar>(F, "ScrollBar1")->SetPosition(42);
  // The text holds an equals sign, a backslash and quotes: a single text is stored as it is,
  // without the escapes of the list values, and only the first '=' of the stored line ends the
  // name.
  Find<TEdit>(F, "Edit1")->SetText("x=1 \\ 'q'");
  Find<TUpDown>(F, "UpDown1")->SetPosition(-5);
  Find<TDateTimePicker>(F, "DateTimePicker1")->SetDate(SomeDay);
  Find<TDateTimePicker>(F, "DateTimePicker1")->SetTime(SomeTime);
#ifdef ZOR_GEN4
  // One day later than the picker, so that a mix-up of the two controls would show.
  Find<TCommonCalendar>(F, "MonthCalendar1")->SetDateTime(SomeDay + 1 + SomeTime);
#endif
  Find<TScrollBox>(F, "ScrollBox1")->VertScrollBar()->SetPosition(51);
  Find<TScrollBox>(F, "ScrollBox1")->HorzScrollBar()->SetPosition(52);
}

// What the store holds after ChangeSingleValues and Save, in the order written.
std::vector<std::string> ChangedValues() {
  // The order is that of the component's list in SingleValueForm, and within one control the order
  // in which its values are written. INI files are compared with this list as it stands, so the
  // order counts. Panel1 has a width and no height because it is not aligned;
  // APanelKeepsTheSizeItsAlignmentLeavesFree has the other cases.
  std::vector<std::string> V = {
      "Form1.Left=31", "Form1.Top=32", "Form1.Width=433", "Form1.Height=334",
      "Form1.VertPosition=35", "Form1.HorzPosition=36", "CheckBox1=1", "RadioGroup1=2",
      "Panel1.Width=77", "Label1=a label, changed", "RadioButton1=1", "ScrollBar1.Position=42",
      "Edit1=x=1 \\ 'q'", "UpDown1=-5", "DateTimePicker1.Date=" + DateToStr(SomeDay),
      "DateTimePicker1.Time=" + TimeToStr(SomeTime)};
#ifdef ZOR_GEN4
  V.push_back("MonthCalendar1.DateTime=" + DateTimeToStr(SomeDay + 1 + SomeTime));
#endif
  V.push_back("ScrollBox1.VertPosition=51");
  V.push_back("ScrollBox1.HorzPosition=52");
  return V;
}

// The state of every single-value control, as text.
std::map<std::string, std::string> SingleValueState(TComponent* F) {
  // The keys are labels for the test output, not component names. Everything becomes text so that
  // two states compare as whole maps, and a failure prints the control that differs.
  auto* Form = As<TCustomForm>(F);
  std::map<std::string, std::string> S;
  S["form"] = std::to_string(Form->Left()) + "," + std::to_string(Form->Top()) + "," +
              std::to_string(Form->Width()) + "," + std::to_string(Form->Height()) + "," +
              std::to_string(Form->VertScrollBar()->Position()) + "," +
              std::to_string(Form->HorzScrollBar()->Position());
  S["check"] = std::to_string(Find<TCheckBox>(F, "CheckBox1")->Checked());
  S["group"] = std::to_string(Find<TRadioGroup>(F, "RadioGroup1")->ItemIndex());
  S["panel"] = std::to_string(Find<TPanel>(F, "Panel1")->Width());
  S["label"] = Find<TLabel>(F, "Label1")->Caption();
  S["radio"] = std::to_string(Find<TRadioButton>(F, "RadioButton1")->Checked());
  S["scroll"] = std::to_string(Find<TScrollBar>(F, "ScrollBar1")->Position());
  S["edit"] = Find<TEdit>(F, "Edit1")->Text();
  S["updown"] = std::to_string(Find<TUpDown>(F, "UpDown1")->GetPosition());
  // One text covers both stored values of the picker, its date and its time.
  S["picker"] = DateTimeToStr(Find<TDateTimePicker>(F, "DateTimePicker1")->DateTime());
#ifdef ZOR_GEN4
  S["calendar"] = DateTimeToStr(Find<TCommonCalendar>(F, "MonthCalendar1")->DateTime());
#endif
  auto* Box = Find<TScrollBox>(F, "ScrollBox1");
  S["box"] = std::to_string(Box->VertScrollBar()->Position()) + "," + std::to_string(Box->HorzScrollBar()->Position());
  return S;
}

class ZorRegCoTest : public ::testing::Test {
protected:
  // Declared before Form, so it is made first and destroyed last: the form and the components it
  // owns go away while the private registry and folders still exist.
  TZorTestEnv Env{"regco"};
  std::unique_ptr<TForm> Form{new TForm(nullptr)};

  // The name must be set before NewComp runs, because the constructor of TZorRegComp enters the
  // owner's name as the first entry of its list.
  void SetUp() override { Form->SetName("Form1"); }

  // The form owns the result and frees it. A test that deletes it sooner, or takes it off the
  // form, has to see to that itself.
  TZorRegComp* NewComp() { return new TZorRegComp(Form.get()); }
};

// ------------------------------------------------------------------ construction

TEST_F(ZorRegCoTest, ANewComponentHoldsItsFormAndTheDefaultSettings) {
  TZorRegComp* R = NewComp();
  EXPECT_TRUE(R->Autoload());
  EXPECT_TRUE(R->Enabled());
  EXPECT_EQ(R->RegType(), rtRegistry);
  EXPECT_EQ(R->RegName(), "Software\\ZOR");
  EXPECT_EQ(R->Section(), "Test");
  EXPECT_EQ(R->Filename(), "");
  EXPECT_EQ(R->FilePath(), fpNone);
  ASSERT_EQ(R->Components()->Count(), 1);
  EXPECT_EQ(R->Components()->Strings(0), "Form1");
  // The form's own entry has no object bound to it, unlike the entries of other components. This
  // is why a renamed form is not followed by UpdateList.
  EXPECT_EQ(R->Components()->Objects(0), nullptr);
  EXPECT_EQ(R->RegIniFile(), nullptr);
  EXPECT_EQ(R->IniFile(), nullptr);
  // Neither the constructor nor the two store getters above may open a store; this checks all of
  // them at once.
  EXPECT_FALSE(Env.RegistryOpened());
}

TEST_F(ZorRegCoTest, AnOwnerThatIsNoFormIsRefusedAndLeftAsItWas) {
  TComponent Module(nullptr);
  for (TComponent* Owner : {static_cast<TComponent*>(nullptr), &Module}) {
    // The delete is reached only if the constructor returns. When it throws, the language frees
    // the memory, and what is left to check is the owner's side.
    EXPECT_EQ(ErrorOf([&] { delete new TZorRegComp(Owner); }), "Owner must be a form");
    // A refused component must not stay in the owner's list, where it would be a dangling pointer
    // once its memory is gone.
    EXPECT_EQ(Module.ComponentCount(), 0);
  }
}

TEST_F(ZorRegCoTest, PublishedPropertiesInOrderWithTheirDefaults) {
  const TMetaClass& C = TZorRegComp::StaticClass();
  std::vector<std::string> Names;
  for (const TPropInfo& P : C.OwnProps()) Names.push_back(P.Name);
  // The comparison covers order as well as names, so a property added or moved in the class must
  // be added or moved here too.
  EXPECT_EQ(Names, (std::vector<std::string>{"Autoload", "Components", "Enabled", "Filename", "FilePath",
                                             "RegName", "RegType", "Section", "OnLoad", "OnSave"}));
#ifdef ZOR_GEN4
  EXPECT_EQ(C.FindProp("Filename")->TypeName, "TFileName");
#else
  EXPECT_EQ(C.FindProp("Filename")->TypeName, "string");
#endif
  TZorRegComp* R = NewComp();
  // A property that has its default value is left out of the form text. The search runs over the
  // text of the whole form, so it relies on no other property there having these words in its
  // name.
  const std::string Text = WriteFormText(Form.get());
  EXPECT_EQ(Text.find("Autoload"), std::string::npos);
  EXPECT_EQ(Text.find("Enabled"), std::string::npos);
  R->SetAutoload(false);
  R->SetEnabled(false);
  const std::string Off = WriteFormText(Form.get());
  EXPECT_NE(Off.find("Autoload = False"), std::string::npos);
  EXPECT_NE(Off.find("Enabled = False"), std::string::npos);
}

// ------------------------------------------------------------------ the list

TEST_F(ZorRegCoTest, DestroyingAListedComponentTakesEveryEntryOfItOut) {
  TZorRegComp* R = NewComp();
  auto* Edit = new TEdit(Form.get());
  Edit->SetName("Edit1");
  auto* Other = new TEdit(Form.get());
  Other->SetName("Other");
  TStringList L;
  for (const char* S : {"Form1", "Edit1", "Other", "EDIT1", "edit1", "Missing"}) L.Add(S);
  // SetList replaces the whole list, the form's entry made by the constructor included, which is
  // why "Form1" is among the texts.
  R->SetList(&L);
  EXPECT_EQ(R->Components()->Objects(1), Edit);
  // Entries match component names in any letter case, so "EDIT1" is bound to the same edit as
  // "Edit1".
  EXPECT_EQ(R->Components()->Objects(3), Edit);
  delete Edit;
  // Three entries go, at 1, 3 and 4. The list must be walked in a way that copes with entries
  // moving up while others are removed.
  EXPECT_EQ(R->Components()->CommaText(), "Form1,Other,Missing");
  // "Other" moved from index 2 to 1, and its bound object moved along with the text.
  EXPECT_EQ(R->Components()->Objects(1), Other);

  // An entry made after the last binding pass is unbound and goes by its name.
  auto* Late = new TEdit(Form.get());
  Late->SetName("Missing");
  EXPECT_EQ(R->Components()->Objects(2), nullptr);
  delete Late;
  EXPECT_EQ(R->Components()->CommaText(), "Form1,Other");
}

TEST_F(ZorRegCoTest, UpdateListFollowsRenamesOfBoundEntriesOnly) {
  TZorRegComp* R = NewComp();
  auto* Edit = new TEdit(Form.get());
  Edit->SetName("Edit1");
  // Adding an entry starts a binding pass, so Edit1 is bound before its rename below. "Nothing"
  // names no component and stays unbound.
  R->Components()->Add("Edit1");
  R->Components()->Add("Nothing");
  Edit->SetName("Renamed");
  Form->SetName("FormRenamed");
  R->UpdateList();
  // "Form1" stays although the form has a new name: its entry holds no object from which
  // UpdateList could take the name.
  EXPECT_EQ(R->Components()->CommaText(), "Form1,Renamed,Nothing");
  EXPECT_EQ(R->Components()->Objects(1), Edit);
}

// A component that moves to another form, or outlives the form it was made on, works with
// the owner it has and never reaches back into the first one.
TEST_F(ZorRegCoTest, TheListFollowsThePresentOwner) {
  auto* First = new TForm(nullptr);
  First->SetName("First");
  (new TEdit(First))->SetName("Edit1");
  // Starts out on the first form, so its list begins with "First" and its "Edit1" is bound to the
  // edit of that form.
  auto* R = new TZorRegComp(First);
  R->Components()->Add("Edit1");
  auto* Moved = new TEdit(Form.get());
  Moved->SetName("Edit1");
  // Inserting into another owner takes the component off the first one; otherwise freeing First
  // below would destroy it too.
  Form->InsertComponent(R);
  First->Free();
  // The new entry matters less than the binding pass it starts, which looks "Edit1" up on the
  // present form and finds Moved.
  R->Components()->Add("Other");
  EXPECT_EQ(R->Components()->Objects(1), Moved);
  Moved->SetName("Renamed");
  R->UpdateList();
  EXPECT_EQ(R->Components()->CommaText(), "First,Renamed,Other");

  // Without an owner: the bindings go at once and the list refuses to bind again.
  Form->RemoveComponent(R);
  // A removed component has no owner left to free it, so the test takes it over.
  std::unique_ptr<TZorRegComp> Orphan(R);
  EXPECT_EQ(R->Components()->Objects(1), nullptr);
  // With the binding gone, this destruction does not reach the list: "Renamed" is still there at
  // the end.
  delete Moved;
  R->UpdateList();
  EXPECT_EQ(ErrorOf([&] { R->Components()->Add("More"); }), "TZorRegComp: Component has no owner");
  // The error comes from the binding pass, after the text went in, so "More" is in the list
  // although Add raised.
  EXPECT_EQ(R->Components()->CommaText(), "First,Renamed,Other,More");
}

// ------------------------------------------------------------------ Load and Save

// Counts the components Load and Save visit, and refuses to save one named "Boom".
class TCountingRegComp : public TZorRegComp {
public:
  using TZorRegComp::TZorRegComp;
  // Filled in the order of the walk. An entry that names no component leaves no trace here,
  // because the walk does not call LoadComponent or SaveComponent for it.
  std::vector<std::string> Visits;

protected:
  void LoadComponent(TComponent* AComponent) override {
    Visits.push_back("load " + AComponent->Name());
    TZorRegComp::LoadComponent(AComponent);
  }
  void SaveComponent(TComponent* AComponent) override {
    // Raised before the visit is noted and before the base class writes, so "Boom" neither shows
    // up in Visits nor stores a value.
    if (AComponent->Name() == "Boom") throw Exception("boom");
    Visits.push_back("save " + AComponent->Name());
    TZorRegComp::SaveComponent(AComponent);
  }
};

TEST_F(ZorRegCoTest, LoadAndSaveWalkTheListInOrderAndFireTheirEvents) {
  auto* R = new TCountingRegComp(Form.get());
  auto* Edit = new TEdit(Form.get());
  Edit->SetName("Edit1");
  // A component bearing the form's own name: the form's entry still means the form.
  auto* Twin = new TEdit(Form.get());
  Twin->SetName("Form1");
  // The list is now Form1, FORM1, Edit1, Missing, Edit1. A repeated entry is visited again, letter
  // case makes no difference, and "Missing" is passed over without an error.
  for (const char* S : {"FORM1", "Edit1", "Missing", "Edit1"}) R->Components()->Add(S);
  std::vector<std::string> Events;
  // The handler notes the sender as well: a call with anything but the component itself would put
  // "?" into the list.
  R->OnLoad = TNotifyEvent(nullptr, "", [&](TObject* S) { Events.push_back(S == R ? "OnLoad" : "?"); });
  R->OnSave = TNotifyEvent(nullptr, "", [&](TObject* S) { Events.push_back(S == R ? "OnSave" : "?"); });
  R->Save();
  R->Load();
  EXPECT_EQ(R->Visits, (std::vector<std::string>{"save Form1", "save Form1", "save Edit1", "save Edit1", "load Form1",
                                                 "load Form1", "load Edit1", "load Edit1"}));
  EXPECT_EQ(Events, (std::vector<std::string>{"OnSave", "OnLoad"}));
  // The form itself was saved: six values under its name.
  TRegIniFile Reg("Software\\ZOR");
  EXPECT_EQ(Reg.ReadInteger("Test", "Form1.Width", -1), Form->Width());
  // An edit keeps its text under its bare name, so a value called "Form1" would mean that Twin had
  // been saved in place of the form.
  EXPECT_EQ(Reg.ReadString("Test", "Form1", "<none>"), "<none>");
}

// On loading "Killer" destroys "Victim", renames "Old" to "New" and makes "Late".
class TChangingRegComp : public TCountingRegComp {
public:
  using TCountingRegComp::TCountingRegComp;

protected:
  void LoadComponent(TComponent* AComponent) override {
    TCountingRegComp::LoadComponent(AComponent);
    // The base call comes first, so the visit of "Killer" is noted before anything changes. For
    // every other component the walk goes on undisturbed.
    if (AComponent->Name() != "Killer") return;
    delete Owner()->FindComponent("Victim");
    Owner()->FindComponent("Old")->SetName("New");
    (new TEdit(Owner()))->SetName("Late");
  }
};

TEST_F(ZorRegCoTest, EveryNameIsLookedUpAfreshDuringTheWalk) {
  auto* R = new TChangingRegComp(Form.get());
  for (const char* N : {"Killer", "Victim", "Old"}) (new TEdit(Form.get()))->SetName(N);
  R->Components()->Clear();
  // Traced: Victim is visited, then Killer, which destroys Victim and with it both of its entries,
  // while the walk is under way. "Old" then finds nothing because of the rename, whereas "New" and
  // "Late" name components that had those names only since the visit of Killer.
  for (const char* N : {"Victim", "Killer", "Victim", "Old", "New", "Late"}) R->Components()->Add(N);
  R->Load();
  EXPECT_EQ(R->Visits, (std::vector<std::string>{"load Victim", "load Killer", "load New", "load Late"}));
  // A bound component renamed since the binding pass is no longer found under its old name.
  R->Visits.clear();
  auto* Bound = new TEdit(Form.get());
  Bound->SetName("Bound");
  R->Components()->Clear();
  R->Components()->Add("Bound");
  // UpdateList is not called, so the entry still reads "Bound" and finds nothing, although it was
  // bound to this very component. The name decides at the time of the walk, not the bound object.
  Bound->SetName("Unbound");
  R->Save();
  EXPECT_EQ(R->Visits, std::vector<std::string>{});
}

// What changes between two Loads (names the list does not hear of included): each Load visits
// what the entries name at that moment, as its class keeps it.
TEST_F(ZorRegCoTest, EachLoadVisitsWhatTheEntriesNameThen) {
  // Two cases need a second look. With the form renamed to "c", the entry "Form1" finds nothing
  // and the entry "C" now means the form, not the edit C, hence "load c". Setting entry 1, which
  // was "A", to "b" makes the list name B twice, so B is visited twice and A not at all.
  const struct {
    std::string What;
    std::function<void(TForm*, TZorRegComp*)> Change;
    std::vector<std::string> Visits;
  } Cases[] = {
      {"nothing", [](TForm*, TZorRegComp*) {}, {"load Form1", "load A", "load B", "load C"}},
      {"a bound component renamed", [](TForm* F, TZorRegComp*) { F->FindComponent("B")->SetName("X"); },
       {"load Form1", "load A", "load C"}},
      {"another one made under the old name",
       [](TForm* F, TZorRegComp*) {
         // The rename comes first to make the name free. The new B is of another class, so
         // whatever an earlier Load learned about the entry no longer fits.
         F->FindComponent("B")->SetName("X");
         (new TUpDown(F))->SetName("B");
       },
       {"load Form1", "load A", "load B", "load C"}},
      {"the form renamed as an entry", [](TForm* F, TZorRegComp*) { F->SetName("c"); }, {"load A", "load B", "load c"}},
      {"an entry's text", [](TForm*, TZorRegComp* R) { R->Components()->SetStrings(1, "b"); },
       {"load Form1", "load B", "load B", "load C"}},
      {"a component destroyed", [](TForm* F, TZorRegComp*) { delete F->FindComponent("C"); }, {"load Form1", "load A", "load B"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::unique_ptr<TForm> F(new TForm(nullptr));
    F->SetName("Form1");
    auto* R = new TCountingRegComp(F.get());
    for (const char* N : {"A", "B", "C"}) {
      (new TEdit(F.get()))->SetName(N);
      R->Components()->Add(N);
    }
    // "7" can be read both as the text of an edit and as the position of an up-down, so one stored
    // value serves either class.
    R->WriteString("B", "7");
    // This first Load gives the component the chance to remember what it found. The one after the
    // change must not go by such memories.
    R->Load();
    R->Visits.clear();
    C.Change(F.get(), R);
    R->Load();
    EXPECT_EQ(R->Visits, C.Visits);
    // A component of another class under a name keeps what its own class keeps.
    if (auto* U = dynamic_cast<TUpDown*>(F->FindComponent("B"))) {
      EXPECT_EQ(U->GetPosition(), 7);
    } else if (auto* E = dynamic_cast<TEdit*>(F->FindComponent("B"))) {
      EXPECT_EQ(E->Text(), "7");
    }
  }
}

TEST_F(ZorRegCoTest, ASaveThatRaisesLeavesTheStoreAsThePreviousSaveLeftIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows registry and profile calls write each value at once";
#endif
  // The failures come from two places: the "Boom" cases raise in SaveComponent before a value is
  // written, the "Lines" case when the store itself refuses the value.
  const struct {
    TZorRegType Kind;
    std::string Fails;  // the component whose save raises
    std::string Error;
  } Cases[] = {
      {rtRegistry, "Boom", "boom"},
      {rtIniFile, "Boom", "boom"},
      {rtIniFile, "Lines", "a value must not hold a line break"},  // a value the store refuses
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Kind) + " " + C.Fails);
    std::unique_ptr<TForm> F(new TForm(nullptr));
    F->SetName("Form1");
    auto* R = new TCountingRegComp(F.get());
    R->SetFilename(Env.Dir() + "/stop.ini");
    R->SetRegType(C.Kind);
    R->Components()->Clear();
    for (const char* N : {"Edit1", "Boom", "Lines", "Edit2"}) (new TEdit(F.get()))->SetName(N);
    for (const char* N : {"Edit1", "Edit2"}) R->Components()->Add(N);
    // Two of the cases share the file stop.ini, so each one starts from an emptied section.
    R->EraseSection();
    Find<TEdit>(F.get(), "Edit1")->SetText("first");
    R->Save();
    // The failing entry goes between the two edits: when the error comes, "second" has already
    // been handed to the store for Edit1 and has to be taken back.
    R->Components()->Insert(1, C.Fails);
    Find<TEdit>(F.get(), "Edit1")->SetText("second");
    Find<TEdit>(F.get(), "Lines")->SetText("a\nb");
    bool Fired = false;
    R->OnSave = TNotifyEvent(nullptr, "", [&](TObject*) { Fired = true; });
    // Compared by find and not as a whole, which lets a store put words of its own around the
    // reason.
    EXPECT_NE(ErrorOf([&] { R->Save(); }).find(C.Error), std::string::npos);
    EXPECT_FALSE(Fired);
    // Inside a batch it takes the batch's own writes with it.
    R->BeginUpdate();
    // Waits in the batch, uncommitted, until Save raises and the pending writes are dropped
    // together, this one included.
    R->WriteString("Mine", "batched");
    EXPECT_NE(ErrorOf([&] { R->Save(); }).find(C.Error), std::string::npos);
    // Closes the batch opened above; after the failed Save there is nothing left in it to commit.
    R->EndUpdate();
    EXPECT_EQ(R->ReadString("Mine", "gone"), "gone");
    // What the first Save wrote. Edit2 was empty then, and an empty text is stored as an empty
    // value, not left out.
    const std::vector<std::string> Stored = {"Edit1=first", "Edit2="};
    EXPECT_EQ(C.Kind == rtRegistry ? RegistryValues("Software\\ZOR", "Test") : IniValues(Env.Dir() + "/stop.ini", "Test"),
              C.Kind == rtRegistry ? TestEnv::AsListed(Stored) : Stored);
  }
}

// Looks at the INI file on disk while Save runs: nothing reaches it before the end of the
// walk, everything before OnSave.
class TPeekingRegComp : public TZorRegComp {
public:
  using TZorRegComp::TZorRegComp;
  std::vector<std::string> Seen;

protected:
  void SaveComponent(TComponent* AComponent) override {
    TZorRegComp::SaveComponent(AComponent);
    // Read after the base class has handed over the component's values, so a store that wrote
    // straight through would show them here.
    Seen.push_back(ReadFileText(IniFileName()));
  }
};

TEST_F(ZorRegCoTest, SaveReachesTheFileAsOneStepBeforeOnSave) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows profile calls write each value to the file at once";
#endif
  auto* R = new TPeekingRegComp(Form.get());
  R->SetRegType(rtIniFile);
  R->SetFilename(Env.Dir() + "/step.ini");
  // Outside a batch a single write goes to the file at once. That gives the walk below a file with
  // known content to compare with.
  R->WriteString("Mine", "written at once");
  const std::string Before = ReadFileText(R->IniFileName());
  EXPECT_NE(Before.find("Mine=written at once"), std::string::npos);
  auto* E = new TEdit(Form.get());
  E->SetName("Edit1");
  R->Components()->Add("Edit1");
  std::string AtOnSave;
  R->OnSave = TNotifyEvent(nullptr, "", [&](TObject*) { AtOnSave = ReadFileText(R->IniFileName()); });
  R->Save();
  // Two visits, one for the form's own entry and one for Edit1, and both find the file as it was
  // before Save.
  EXPECT_EQ(R->Seen, (std::vector<std::string>{Before, Before}));
  EXPECT_NE(AtOnSave.find("Edit1="), std::string::npos);
  // The form was saved first and Edit1 last; finding both in the file shows that OnSave comes
  // after the whole walk was committed.
  EXPECT_NE(AtOnSave.find("Form1.Left=0"), std::string::npos);
}

TEST_F(ZorRegCoTest, ABatchOfWritesReachesTheStoreAtItsOuterEnd) {
  TZorRegComp* R = NewComp();
  R->SetRegType(rtIniFile);
  const std::string First = Env.Dir() + "/batch.ini", Second = Env.Dir() + "/next.ini";
  R->SetFilename(First);
  auto* E = new TEdit(Form.get());
  E->SetName("E");
  R->Components()->Add("E");
  R->BeginUpdate();
  R->WriteString("A", "1");
  // Batches nest. Save and the inner EndUpdate leave the file alone; what counts is the EndUpdate
  // that matches the first BeginUpdate.
  R->BeginUpdate();
  R->WriteInteger("B", 2);
  R->Save();
  R->EndUpdate();
#ifndef _WIN32  // the profile calls write each value at once
  // ReadFileText also gives "" for a file that does not exist, so this holds whether or not the
  // store has created an empty one.
  EXPECT_EQ(ReadFileText(First), "");
#endif
  // Reads inside the batch see its pending writes, although the file does not have them yet.
  EXPECT_EQ(R->ReadString("A", ""), "1");
  // The store changes inside the batch: the first file gets what it held, the batch goes on.
  R->SetFilename(Second);
  // The value of E came from the Save inside the batch, so finding it proves that the switch
  // committed the pending writes to the old file.
  EXPECT_NE(ReadFileText(First).find("E="), std::string::npos);
  R->WriteString("C", "3");
#ifndef _WIN32
  EXPECT_EQ(ReadFileText(Second), "");
#endif
  R->EndUpdate();
  // A, B and the saved controls went to the first file; the second one gets just what was written
  // after the switch.
  EXPECT_EQ(IniValues(Second, "Test"), std::vector<std::string>{"C=3"});
  R->EndUpdate();  // unbalanced: nothing happens

#ifndef _WIN32  // there a write into a missing folder fails at once
  // A commit that fails still closes the batch.
  R->SetFilename(Env.Dir() + "/missing/x.ini");
  R->BeginUpdate();
  R->WriteString("D", "4");
  // The write of D raised nothing because it was only held back. The missing folder is noticed
  // when EndUpdate writes the file.
  EXPECT_THROW(R->EndUpdate(), EIniFileException);
  std::filesystem::create_directory(Env.Dir() + "/missing");
  R->WriteString("D", "5");
  // "D=5" is in the file without another EndUpdate, so the failed one left no batch open.
  EXPECT_EQ(IniValues(Env.Dir() + "/missing/x.ini", "Test"), std::vector<std::string>{"D=5"});
#endif
}

// Writes a value of its own while it loads.
class TWritingRegComp : public TZorRegComp {
public:
  using TZorRegComp::TZorRegComp;

protected:
  // Does not call the base class: all that happens during this Load is the write, so an exception
  // can come from nothing else.
  void LoadComponent(TComponent* AComponent) override { WriteString(AComponent->Name() + ".Seen", "1"); }
};

TEST_F(ZorRegCoTest, LoadOnlyReads) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows stores read every call afresh and take no lock";
#endif
  for (TZorRegType Kind : {rtRegistry, rtIniFile}) {
    SCOPED_TRACE(std::to_string(Kind));
    std::unique_ptr<TForm> F(new TForm(nullptr));
    F->SetName("Form1");
    auto* R = new TWritingRegComp(F.get());
    R->SetFilename(Env.Dir() + "/reads.ini");
    R->SetRegType(Kind);
    // A write made while Load is reading is refused, and the next line checks that it left nothing
    // behind.
    EXPECT_THROW(R->Load(), Exception);
    EXPECT_EQ(R->ReadString("Form1.Seen", "none"), "none");
    // An open batch has the store open for writing already, so the same Load goes through and its
    // value is committed by EndUpdate.
    R->BeginUpdate();  // inside a batch it may write
    R->Load();
    R->EndUpdate();
    EXPECT_EQ(R->ReadString("Form1.Seen", "none"), "1");
  }
}

// Keeps edits only, and keeps their text under another name.
class TEditsOnlyRegComp : public TZorRegComp {
public:
  using TZorRegComp::TZorRegComp;
  // The cast result becomes the answer: null, and so false, for anything that is not an edit, the
  // form included.
  bool AllowComponent(TComponent* AComponent) override { return dynamic_cast<TCustomEdit*>(AComponent); }

protected:
  void SaveComponent(TComponent* AComponent) override {
    if (auto* E = dynamic_cast<TCustomEdit*>(AComponent)) WriteString(E->Name() + ".Mine", E->Text());
  }
  void LoadComponent(TComponent* AComponent) override {
    // The present text is the default, so an edit without a stored value keeps what it has.
    if (auto* E = dynamic_cast<TCustomEdit*>(AComponent)) E->SetText(ReadString(E->Name() + ".Mine", E->Text()));
  }
};

TEST_F(ZorRegCoTest, ADescendantDecidesWhatIsKept) {
  auto* R = new TEditsOnlyRegComp(Form.get());
  auto* E = new TEdit(Form.get());
  E->SetName("Edit1");
  E->SetText("mine");
  auto* C = new TCheckBox(Form.get());
  C->SetName("CheckBox1");
  R->Components()->Add("Edit1");
  R->Components()->Add("CheckBox1");
  EXPECT_FALSE(R->AllowComponent(C));
  EXPECT_FALSE(R->AllowComponent(Form.get()));
  R->Save();
  // One value in all: the check box and the form are both listed, but AllowComponent refuses them,
  // so neither SaveComponent nor the store hears of them.
  EXPECT_EQ(RegistryValues("Software\\ZOR", "Test"), (std::vector<std::string>{"Edit1.Mine=mine"}));
  E->SetText("other");
  R->Load();
  EXPECT_EQ(E->Text(), "mine");
}

TEST_F(ZorRegCoTest, DisabledOrOwnerlessComponentsRefuseEveryStoreAccess) {
  TZorRegComp* R = NewComp();
  // An INI file has no binary values, so the two binary calls have an error of their own for this
  // kind. That all calls give the "not enabled" message shows that this check comes first.
  R->SetRegType(rtIniFile);
  R->SetEnabled(false);
  int Buffer = 0;
  // The lambdas hold references to R and Buffer, so the list must not outlive this test. A new
  // method that reaches the store belongs in it.
  const std::vector<std::function<void()>> Calls = {
      [&] { R->Load(); },
      [&] { R->Save(); },
      [&] { R->ReadString("a", ""); },
      [&] { R->WriteString("a", "b"); },
      [&] { R->ReadInteger("a", 0); },
      [&] { R->WriteInteger("a", 1); },
      [&] { R->ReadBool("a", false); },
      [&] { R->WriteBool("a", true); },
      [&] {
        TStringList L;
        R->ReadSections(&L);
      },
      [&] {
        TStringList L;
        R->ReadSectionValues(&L);
      },
      [&] { R->EraseSection(); },
      [&] { R->ReadBinaryData("a", &Buffer, 4); },
      [&] { R->WriteBinaryData("a", &Buffer, 4); },
  };
  for (const auto& Call : Calls) EXPECT_EQ(ErrorOf(Call), "TZorRegComp: Registry not enabled");

  R->SetEnabled(true);
  // Enabled again, so that what stops Load and Save below is the missing owner and not the setting
  // checked above.
  Form->RemoveComponent(R);
  std::unique_ptr<TZorRegComp> Orphan(R);
  EXPECT_EQ(ErrorOf([&] { R->Load(); }), "TZorRegComp: Component has no owner");
  EXPECT_EQ(ErrorOf([&] { R->Save(); }), "TZorRegComp: Component has no owner");
}

// ------------------------------------------------------------------ the store

TEST_F(ZorRegCoTest, StorageSettingsOpenTheStoreOfThePresentKind) {
  TZorRegComp* R = NewComp();
  // This is the default name already, yet setting it opens the registry store, which the
  // constructor had not done.
  R->SetRegName("Software\\ZOR");
  ASSERT_NE(R->RegIniFile(), nullptr);
  R->SetFilename(Env.Dir() + "/a.ini");
  R->SetFilePath(fpTempPath);
  // The INI settings changed while the kind was the registry: they are kept for later, and no INI
  // store opens beside the registry one.
  EXPECT_NE(R->RegIniFile(), nullptr);
  EXPECT_EQ(R->IniFile(), nullptr);
  R->SetRegType(rtIniFile);
  ASSERT_NE(R->IniFile(), nullptr);
  EXPECT_EQ(R->RegIniFile(), nullptr);
  // The folder is put in front of Filename as it stands, even though Filename holds a full path
  // here, so the two paths end up in a row.
  EXPECT_EQ(R->IniFile()->FileName(), Env.TempDir() + Env.Dir() + "/a.ini");
  R->SetFilePath(fpNone);
  EXPECT_EQ(R->IniFile()->FileName(), Env.Dir() + "/a.ini");
  TZorIniStore* Ini = R->IniFile();
  R->SetRegName("Software\\Other");
  R->SetSection("Elsewhere");
  R->SetFilePath(fpNone);
  // The registry name, the section and an unchanged file path do not concern the open INI file, so
  // the same store object stays in use.
  EXPECT_EQ(R->IniFile(), Ini);
  R->SetRegType(rtRegistry);
  ASSERT_NE(R->RegIniFile(), nullptr);
  // The name was set while the INI file was in use and takes effect with the switch back to the
  // registry.
  EXPECT_EQ(R->RegIniFile()->FileName(), "Software\\Other");

  R->SetEnabled(true);  // unchanged: nothing closes
  EXPECT_NE(R->RegIniFile(), nullptr);
  R->SetEnabled(false);
  R->SetEnabled(true);
  // Disabling closed the store, and enabling does not open it by itself.
  EXPECT_EQ(R->RegIniFile(), nullptr);
  // Enabled again at run time: the first access opens the store.
  R->WriteInteger("n", 7);
  EXPECT_NE(R->RegIniFile(), nullptr);
  EXPECT_EQ(RegistryValues("Software\\Other", "Elsewhere"), (std::vector<std::string>{"n=7"}));
}

TEST_F(ZorRegCoTest, AFormReadFromItsFileOpensOnlyTheStoreItUses) {
  const std::string Ini = Env.Dir() + "/only.ini";
  auto F = ReadTestForm("object Form1: TForm\n  object R: TZorRegComp\n    Filename = '" + Ini +
                        "'\n    RegName = 'Software\\ZOR\\Unused'\n    RegType = rtIniFile\n  end\nend\n");
  auto* R = Find<TZorRegComp>(F.get(), "R");
  ASSERT_NE(R->IniFile(), nullptr);
  EXPECT_EQ(R->IniFile()->FileName(), Ini);
  // RegName stands before RegType in the form text. If each property opened a store as it was
  // read, the registry would be opened before the reader came to rtIniFile.
  EXPECT_FALSE(Env.RegistryOpened());
}

TEST_F(ZorRegCoTest, TheIniFileFolderFollowsFilePath) {
  const std::string Exe = ExtractFilePath(Application->ExeName());
  // The folder of the program and the temporary folder end in a path delimiter already; the
  // Windows folder does not, so there one is put in between. The value 9 lies outside the
  // enumeration and acts like fpNone.
  const struct {
    TZorFilePath Path;
    std::string Expected;
  } Cases[] = {
      {fpNone, "s.ini"},
      {fpExePath, Exe + "s.ini"},
      {fpWindowsPath, Env.WindowsDir() + PathDelim + "s.ini"},
      {fpTempPath, Env.TempDir() + "s.ini"},
      {static_cast<TZorFilePath>(9), "s.ini"},
  };
  TZorRegComp* R = NewComp();
  R->SetFilename("s.ini");
  for (const auto& C : Cases) {
    R->SetFilePath(C.Path);
    EXPECT_EQ(R->IniFileName(), C.Expected) << static_cast<int>(C.Path);
  }
#ifndef _WIN32  // there the system's own folder is the answer
  // A Windows folder longer than the first query's buffer is used whole.
  const std::string Part(100, 'w');
  // Three parts of 100 characters, so the path is over 300 characters long even without the folder
  // in front.
  const std::string Long = Env.Dir() + "/" + Part + "/" + Part + "/" + Part;
  TestEnv::SetEnv("ZOR_WINDOWS_DIR", Long);
  // The loop above left FilePath at 9, so this is a real change and the folder is asked for again,
  // after the variable was set.
  R->SetFilePath(fpWindowsPath);
  EXPECT_EQ(R->IniFileName(), Long + "/s.ini");
#endif
}

TEST_F(ZorRegCoTest, TypedValuesInTheOwnSectionOfEitherStore) {
  for (TZorRegType Kind : {rtRegistry, rtIniFile}) {
    SCOPED_TRACE(static_cast<int>(Kind));
    TZorRegComp* R = NewComp();
    R->SetFilename(Env.Dir() + "/typed.ini");
    R->SetRegType(Kind);
    R->SetRegName("Software\\ZOR");
    R->SetSection("Other");
    // A value in a second section, there to show that erasing "Test" further down touches no other
    // section.
    R->WriteString("Keep", "other section");
    R->SetSection("Test");
    R->WriteString("S", "a b");
    R->WriteInteger("I", -12);
    R->WriteBool("B", true);
    EXPECT_EQ(R->ReadString("S", "d"), "a b");
    EXPECT_EQ(R->ReadString("None", "d"), "d");
    EXPECT_EQ(R->ReadInteger("I", 0), -12);
    EXPECT_EQ(R->ReadInteger("None", 5), 5);
    EXPECT_TRUE(R->ReadBool("B", false));
    EXPECT_FALSE(R->ReadBool("None", false));
    TStringList L;
    R->ReadSectionValues(&L);
    EXPECT_EQ(L.Count(), 3);
    TStringList Sections;
    R->ReadSections(&Sections);
    // Looked up by name, not by position or count, since the store may list its sections in any
    // order and hold more of them.
    EXPECT_GE(Sections.IndexOf("Other"), 0);
    EXPECT_GE(Sections.IndexOf("Test"), 0);
    R->EraseSection();
    EXPECT_EQ(R->ReadString("S", "gone"), "gone");
    R->SetSection("Other");
    EXPECT_EQ(R->ReadString("Keep", ""), "other section");
    // The form would keep it until the end of the test; deleting it lets the second store start
    // with a new component and default settings.
    delete R;
  }
}

TEST_F(ZorRegCoTest, TheSectionIsAlwaysAKeyBelowRegName) {
  {
    // Values outside Software\ZOR, at the places a section would hit if its leading backslash were
    // taken as the root. The block closes this registry object before the component begins to
    // write.
    TRegIniFile Other("Software");
    Other.WriteString("Other", "Keep", "x");
    Other.WriteString("", "Keep", "y");
  }
  // Leading and trailing backslashes are dropped and doubled ones become one. Thus
  // "\Software\Other" ends up at Software\ZOR\Software\Other, not at Software\Other.
  const struct {
    std::string Section;
    std::string Key;  // where its values go, below Software\ZOR
  } Cases[] = {
      {"\\Software\\Other", "Software\\Other"},
      {"\\\\Test\\", "Test"},
      {"a\\\\b", "a\\b"},
  };
  TZorRegComp* R = NewComp();
  R->SetRegName("\\Software\\ZOR\\");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Section);
    R->SetSection(C.Section);
    R->WriteString("S", "s");
    const char Data[] = {7};
    // Binary values take another way to the section's key than texts do, so both are written; the
    // listing shows the byte 7 as "07".
    R->WriteBinaryData("Bin", Data, 1);
    EXPECT_EQ(RegistryValues("Software\\ZOR\\" + C.Key, ""), TestEnv::AsListed({"S=s", "Bin=07"}));
    R->EraseSection();
    EXPECT_EQ(RegistryValues("Software\\ZOR\\" + C.Key, ""), std::vector<std::string>{});
  }
  // A section that names RegName's key itself erases nothing.
  R->SetSection("\\");
  R->WriteString("Top", "t");
  R->EraseSection();
  EXPECT_EQ(R->ReadString("Top", ""), "t");
  // The values set up at the start are untouched by all the writing and erasing above.
  EXPECT_EQ(RegistryValues("Software", "Other"), std::vector<std::string>{"Keep=x"});
  EXPECT_EQ(RegistryValues("Software", ""), std::vector<std::string>{"Keep=y"});
}

TEST_F(ZorRegCoTest, BinaryValuesSwitchToTheSectionKeyAndBack) {
  TZorRegComp* R = NewComp();
  R->SetRegName("Software\\ZOR");
  const char Data[] = {1, 2, 0, 3};
  char Buffer[8] = {};
  EXPECT_EQ(R->ReadBinaryData("Bin", Buffer, 8), 0);
  // Reading a missing value gives 0 bytes and must not create the section's key on the way.
  EXPECT_FALSE(R->RegIniFile()->KeyExists("\\Software\\ZOR\\Test"));
  EXPECT_EQ(R->RegIniFile()->CurrentPath(), "Software\\ZOR");
  R->WriteBinaryData("Bin", Data, 4);
  EXPECT_EQ(R->RegIniFile()->CurrentPath(), "Software\\ZOR");
  EXPECT_EQ(R->ReadBinaryData("Bin", Buffer, 8), 4);
  // Compared with an explicit length, because the data has a zero byte in the middle at which a
  // plain C string would end.
  EXPECT_EQ(std::string(Buffer, 4), std::string(Data, 4));
  // A read the platform refuses (too small a buffer) still puts the former key back.
  EXPECT_THROW(R->ReadBinaryData("Bin", Buffer, 2), ERegistryException);
  EXPECT_EQ(R->RegIniFile()->CurrentPath(), "Software\\ZOR");
  // Section names are relative to the current key. Had the failed read left Test as the current
  // key, this value would have gone one level too deep.
  R->WriteString("After", "x");
  const std::vector<std::string> Values = RegistryValues("Software\\ZOR", "Test");
  EXPECT_NE(std::find(Values.begin(), Values.end(), "After=x"), Values.end());

  R->SetRegType(rtIniFile);
  R->SetFilename(Env.Dir() + "/bin.ini");
  EXPECT_EQ(ErrorOf([&] { R->ReadBinaryData("Bin", Buffer, 8); }),
            "TZorRegComp: ReadBinaryData not supported by TIniFile");
  EXPECT_EQ(ErrorOf([&] { R->WriteBinaryData("Bin", Data, 4); }),
            "TZorRegComp: WriteBinaryData not supported by TIniFile");
}

TEST_F(ZorRegCoTest, AKindOutsideTheTwoHasNoStore) {
  TZorRegComp* R = NewComp();
  // No store is opened for such a value. Reads answer with their defaults, or 0 bytes, and writes,
  // Save included, do nothing and raise nothing.
  R->SetRegType(static_cast<TZorRegType>(7));
  char B[4];
  EXPECT_EQ(R->ReadString("a", "d"), "d");
  EXPECT_EQ(R->ReadInteger("a", 3), 3);
  EXPECT_TRUE(R->ReadBool("a", true));
  EXPECT_EQ(R->ReadBinaryData("a", B, 4), 0);
  R->WriteString("a", "b");
  R->Save();
  EXPECT_EQ(R->RegIniFile(), nullptr);
  EXPECT_EQ(R->IniFile(), nullptr);
  EXPECT_FALSE(Env.RegistryOpened());
}

TEST_F(ZorRegCoTest, TheFormDesignerOpensNoStore) {
  // Both the form and the component are marked, as they are when a form is open in the designer.
  Form->SetDesigning(true);
  TZorRegComp* R = NewComp();
  R->SetDesigning(true);
  R->SetRegName("Software\\ZOR");
  R->SetFilename(Env.Dir() + "/designer.ini");
  R->SetRegType(rtIniFile);
  // Outside the designer this call would start the automatic load, since Autoload is on by
  // default. Here it has to return without opening the file.
  R->Loaded();
  EXPECT_EQ(R->IniFile(), nullptr);
  // Setting properties passes quietly in the designer, but a direct access to the store raises, so
  // that code which counts on a store there notices it.
  EXPECT_EQ(ErrorOf([&] { R->Save(); }), "TZorRegComp: No store in the form designer");
  EXPECT_EQ(ErrorOf([&] { R->ReadString("a", ""); }), "TZorRegComp: No store in the form designer");
  EXPECT_FALSE(std::filesystem::exists(Env.Dir() + "/designer.ini"));
  EXPECT_FALSE(Env.RegistryOpened());
}

// ------------------------------------------------------------------ the single-value classes

TEST_F(ZorRegCoTest, SaveWritesTheValuesOfEverySingleValueClass) {
  // With Autoload off the form keeps its designed values, and the store is first used by the
  // explicit Save.
  auto F = ReadTestForm(SingleValueForm("    Autoload = False\n"));
  ChangeSingleValues(F.get());
  Find<TZorRegComp>(F.get(), "ZorRegComp1")->Save();
  EXPECT_EQ(RegistryValues("Software\\ZOR", "Test"), TestEnv::AsListed(ChangedValues()));
}

// Every store the demo can use: the registry, and an INI file in each folder.
struct TStoreCase {
  std::string Name;
  std::string Props;          // form file lines of the component's settings
  std::string IniFile;        // "" for the registry
};

std::vector<TStoreCase> StoreCases(const TZorTestEnv& AEnv) {
  const std::string Exe = ExtractFilePath(Application->ExeName());
  // The folder of the program, and on Windows the system's folder, are shared with other runs of
  // these tests. The process id keeps two runs at the same time from using one file.
  const std::string Own = "zorregco-" + std::to_string(TestEnv::ProcessId()) + ".ini";
  return {
      {"registry", "    RegName = 'Software\\ZOR\\Demo'\n    Section = 'Main'\n", ""},
      {"none", "    Filename = '" + AEnv.Dir() + "/none.ini'\n    RegType = rtIniFile\n    Section = 'Main'\n",
       AEnv.Dir() + "/none.ini"},
      {"exe", "    Filename = '" + Own + "'\n    FilePath = fpExePath\n    RegType = rtIniFile\n    Section = 'Main'\n",
       Exe + Own},
      {"windows", "    Filename = '" + Own + "'\n    FilePath = fpWindowsPath\n    RegType = rtIniFile\n    Section = 'Main'\n",
       AEnv.WindowsDir() + PathDelim + Own},
      {"temp", "    Filename = 't.ini'\n    FilePath = fpTempPath\n    RegType = rtIniFile\n    Section = 'Main'\n",
       AEnv.TempDir() + "t.ini"},
  };
}

TEST_F(ZorRegCoTest, AFormReadFromItsFileRestoresWhatWasSaved) {
  for (const TStoreCase& C : StoreCases(Env)) {
    SCOPED_TRACE(C.Name);
    // Declared outside the block because the states must outlive the first form, which is
    // destroyed before the second one is read.
    std::map<std::string, std::string> Designed, Saved;
    {
      auto F = ReadTestForm(SingleValueForm(C.Props));
      Designed = SingleValueState(F.get());
      ChangeSingleValues(F.get());
      Saved = SingleValueState(F.get());
      Find<TZorRegComp>(F.get(), "ZorRegComp1")->Save();
    }
    const std::vector<std::string> Raw =
        C.IniFile.empty() ? RegistryValues("Software\\ZOR\\Demo", "Main") : IniValues(C.IniFile, "Main");
    EXPECT_EQ(Raw, C.IniFile.empty() ? TestEnv::AsListed(ChangedValues()) : ChangedValues());
    // If the changes had no effect, the comparison below would pass without anything having been
    // restored.
    ASSERT_NE(Designed, Saved);
    // No Load is called: reading the form starts the automatic load, because the settings leave
    // Autoload at its default.
    auto Fresh = ReadTestForm(SingleValueForm(C.Props));
    EXPECT_EQ(SingleValueState(Fresh.get()), Saved);
    // The exe case, and on Windows the windows case, write outside the scratch folder, so the
    // environment would not remove these files.
    if (!C.IniFile.empty()) std::filesystem::remove(C.IniFile);
  }
}

TEST_F(ZorRegCoTest, MissingValuesLeaveControlsAsTheyAre) {
  auto F = ReadTestForm(SingleValueForm("    Autoload = False\n"));
  const auto Before = SingleValueState(F.get());
  auto* R = Find<TZorRegComp>(F.get(), "ZorRegComp1");
  // Taken before the first Load, so the count at the end covers both Loads.
  const int Changes = As<TCustomForm>(F.get())->BoundsChangeCount();
  R->Load();
  // Each missing value falls back to what the control has at that moment, so an empty section
  // changes nothing.
  EXPECT_EQ(SingleValueState(F.get()), Before);
  // A stored width and left only: top and height stay, and the bounds change in one step.
  R->WriteInteger("Form1.Width", 555);
  R->WriteInteger("Form1.Left", 7);
  R->Load();
  auto* Form1 = As<TCustomForm>(F.get());
  EXPECT_EQ(Form1->Width(), 555);
  EXPECT_EQ(Form1->Left(), 7);
  EXPECT_EQ(Form1->Top(), 20);
  EXPECT_EQ(Form1->Height(), 300);
  // One change in all: the Load from the empty section set no bounds, and the second one set left
  // and width together instead of one after the other.
  EXPECT_EQ(Form1->BoundsChangeCount(), Changes + 1);
}

TEST_F(ZorRegCoTest, APanelKeepsTheSizeItsAlignmentLeavesFree) {
  // A panel aligned to the left or not at all keeps its width, one at the top its height. The
  // other three store nothing.
  const struct {
    TAlign Align;
    std::vector<std::string> Values;
  } Cases[] = {
      {alNone, {"P.Width=40"}}, {alLeft, {"P.Width=40"}},    {alTop, {"P.Height=30"}},
      {alBottom, {}},            {alRight, {}},                {alClient, {}},
  };
  TZorRegComp* R = NewComp();
  auto* P = new TPanel(Form.get());
  P->SetName("P");
  R->Components()->Clear();
  R->Components()->Add("P");
  for (const auto& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Align));
    // The case before left P.Width and P.Height behind, which would turn up in the listing below.
    R->EraseSection();
    P->SetAlign(C.Align);
    P->SetBounds(0, 0, 40, 30);
    R->Save();
    EXPECT_EQ(RegistryValues("Software\\ZOR", "Test"), TestEnv::AsListed(C.Values));
    // Both sizes are put into the store, also those that Save leaves out, so Load must ignore a
    // stored size that the alignment does not allow for.
    R->WriteInteger("P.Width", 41);
    R->WriteInteger("P.Height", 31);
    R->Load();
    // Character 2 of the expected value is the one after "P.": 'H' for the height, 'W' for the
    // width. For alTop the width therefore stays 40 and the height becomes 31; for alClient both
    // stay.
    EXPECT_EQ(P->Width(), C.Values.empty() || C.Values[0][2] == 'H' ? 40 : 41);
    EXPECT_EQ(P->Height(), !C.Values.empty() && C.Values[0][2] == 'H' ? 31 : 30);
  }
}

TEST_F(ZorRegCoTest, StoredValuesReachTheControlsAsStored) {
  TZorRegComp* R = NewComp();
  auto* U = new TUpDown(Form.get());
  U->SetName("U");
  // The full 16-bit range, so that no limit of the control changes the positions below.
  U->SetMin(-32768);
  U->SetMax(32767);
  R->Components()->Add("U");
  // The low 16 bits of the stored number become the position: 70000 - 65536 = 4464, 65535 gives -1
  // and 32768 gives -32768. The number is not cut off at Max.
  const struct {
    int32_t Stored;
    int16_t Position;
  } Cases[] = {{-5, -5}, {70000, 4464}, {65535, -1}, {32768, -32768}};
  for (const auto& C : Cases) {
    R->WriteInteger("U", C.Stored);
    R->Load();
    EXPECT_EQ(U->GetPosition(), C.Position) << C.Stored;
  }
}

// Each Load restores what the file holds at that moment: unchanged since the Load before, or
// changed by another writer in between, in the order written or in any other.
TEST_F(ZorRegCoTest, EveryLoadRestoresTheFileAsItIsThen) {
  const std::string File = Env.Dir() + "/changing.ini";
  // Writes the changed text to a second file and renames that over the first, so the file is
  // replaced as a whole, as another program might do it.
  const auto Rewrite = [&](const std::function<std::string(const std::string&)>& AChange) {
    const std::string Text = ReadFileText(File);
    WriteFileText(File + ".new", AChange(Text));
    std::filesystem::rename(File + ".new", File);
  };
  // In the last case two lines are put ahead of the saved ones. The first entry of a name counts
  // and letter case does not, so "u7=70" wins over the later "U7". The backwards case must restore
  // everything, which rules out relying on the order of the lines.
  const struct {
    std::string What;
    std::function<void()> Change;  // between the two Loads
    std::map<std::string, std::string> Differs;  // from the state saved; "" for what stays as set meanwhile
  } Cases[] = {
      {"unchanged", [] {}, {}},
      {"one text by another writer", [&] { TIniFile(File).WriteString("Test", "E4", "changed"); }, {{"E4", "changed"}}},
      {"one position by another writer", [&] { TIniFile(File).WriteString("Test", "U5", "-9"); }, {{"U5", "-9"}}},
      {"a value removed", [&] { TIniFile(File).DeleteKey("Test", "E6"); }, {{"E6", ""}}},
      {"the lines backwards",
       [&] {
         Rewrite([](const std::string& T) {
           std::vector<std::string> Lines;
           // Starts behind the section line and takes one line a turn. It relies on "\r\n" after
           // each line, the last one included, to arrive exactly at the end of the text.
           for (size_t I = T.find("\r\n") + 2; I < T.size(); I = T.find("\r\n", I) + 2) Lines.push_back(T.substr(I, T.find("\r\n", I) - I));
           // The section line has to stay on top, or the values would no longer belong to the
           // section.
           std::string R = T.substr(0, T.find("\r\n") + 2);
           for (auto L = Lines.rbegin(); L != Lines.rend(); ++L) R += *L + "\r\n";
           return R;
         });
       },
       {}},
      {"an earlier entry of a name",
       [&] { Rewrite([](const std::string& T) { return "[Test]\r\nE2=first\r\nu7=70\r\n" + T.substr(T.find("\r\n") + 2); }); },
       {{"E2", "first"}, {"U7", "70"}}},
  };
  TZorRegComp* R = NewComp();
  R->SetFilename(File);
  R->SetRegType(rtIniFile);
  R->Components()->Clear();
  std::vector<TEdit*> Edits;
  std::vector<TUpDown*> UpDowns;
  for (int I = 0; I < 12; ++I) {
    // Even numbers become edits and odd ones up-downs, giving E0, U1, E2 and so on to U11, so that
    // neighbouring entries belong to different classes.
    TControl* C = I % 2 ? static_cast<TControl*>(UpDowns.emplace_back(new TUpDown(Form.get()))) : Edits.emplace_back(new TEdit(Form.get()));
    C->SetName((I % 2 ? "U" : "E") + std::to_string(I));
    // The default lower limit would not let the position -9 of one of the cases through.
    if (I % 2) UpDowns.back()->SetMin(-100);
    R->Components()->Add(C->Name());
  }
  const auto State = [&] {
    std::map<std::string, std::string> S;
    for (TEdit* E : Edits) S[E->Name()] = E->Text();
    for (TUpDown* U : UpDowns) S[U->Name()] = std::to_string(U->GetPosition());
    return S;
  };
  const auto Set = [&](const std::string& AText, int APosition) {
    for (TEdit* E : Edits) E->SetText(AText + E->Name());
    // Each up-down gets a position of its own: from 10 on, U1 has 10, U3 has 11 and U11 has 15. A
    // value given to the wrong control would show.
    for (size_t I = 0; I < UpDowns.size(); ++I) UpDowns[I]->SetPosition(static_cast<int16_t>(APosition + I));
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Set("saved ", 10);
    R->EraseSection();
    R->Save();
    const std::map<std::string, std::string> Saved = State();
    // Every control moves away from its saved state, so whatever Load fails to restore stands out
    // as a "meanwhile" value.
    Set("meanwhile ", 50);
    const std::map<std::string, std::string> Meanwhile = State();
    // The first Load meets the file just as Save left it; the second one, after the change, must
    // not reuse what this one read.
    R->Load();
    EXPECT_EQ(State(), Saved);
    Set("meanwhile ", 50);
    C.Change();
    R->Load();
    std::map<std::string, std::string> Expected = Saved;
    // An empty text in Differs stands for a value that is no longer stored: E6 keeps "meanwhile
    // E6", which was set before the Load.
    for (const auto& [Name, Value] : C.Differs) Expected[Name] = Value.empty() ? Meanwhile.at(Name) : Value;
    EXPECT_EQ(State(), Expected);
  }
}

// A stored integer reads as StrToInt reads its text, whatever the text: the value, or the error.
TEST_F(ZorRegCoTest, StoredIntegersReadAsStrToIntReadsTheirText) {
  // Covers signs, leading zeros, hexadecimal forms, both ends of the 32-bit range and the first
  // number beyond it, then texts that are hardly numbers at all.
  const char* Texts[] = {"7",          "-7",          "007",        "-0",          "123456789", "-123456789",
                         "1234567890", "2147483647",  "-2147483648", "2147483648", "+5",        "$1F",
                         "0x1F",       "-",           "",           "1-",          "12a",       "--1"};
  for (TZorRegType Kind : {rtRegistry, rtIniFile}) {
    TZorRegComp* R = NewComp();
    R->SetFilename(Env.Dir() + "/integers.ini");
    R->SetRegType(Kind);
    for (const char* T : Texts) {
      SCOPED_TRACE(std::to_string(Kind) + " '" + T + "'");
      Form->SetBounds(1, 2, 300, 200);
      R->WriteString("Form1.Left", T);
      // The expected outcome comes from StrToInt itself, so the test states no rules of its own:
      // whatever that function accepts or refuses, Load has to do the same, down to the message.
      const std::string Expected = ErrorOf([&] { Form->SetLeft(StrToInt(T)); });
      const int Left = Form->Left();
      // Puts Left back to 1, which is then the value expected when the conversion fails and Load
      // leaves the form alone.
      Form->SetBounds(1, 2, 300, 200);
      EXPECT_EQ(ErrorOf([&] { R->Load(); }), Expected);
      EXPECT_EQ(Form->Left(), Expected == "<none>" ? Left : 1);
    }
    delete R;
  }
}

TEST_F(ZorRegCoTest, ADateThatDoesNotConvertStopsAnExplicitLoad) {
  TZorRegComp* R = NewComp();
  auto* P = new TDateTimePicker(Form.get());
  P->SetName("P");
  P->SetDate(SomeDay);
  auto* E = new TEdit(Form.get());
  E->SetName("E");
  R->Components()->Add("P");
  R->Components()->Add("E");
  // The date is good and the time is not. The picker may take neither, so both texts must be
  // converted before one of them is set.
  R->WriteString("P.Date", DateToStr(SomeDay + 3));
  R->WriteString("P.Time", "no time");
  R->WriteString("E", "not loaded");
  EXPECT_THROW(R->Load(), EConvertError);
  EXPECT_EQ(P->Date(), SomeDay);  // the picker keeps its state whole
  // E comes after P in the list. An explicit Load stops at the first error, so its stored text
  // does not arrive.
  EXPECT_EQ(E->Text(), "");
}

// Collects what reaches Application->HandleException while it lives.
class TCaughtReports {
public:
  TCaughtReports() {
    // The handler keeps a pointer to this object, which is why copying is ruled out below and the
    // destructor must take the handler away again.
    Application->SetOnException(TExceptionEvent(nullptr, "", [this](TObject* Sender, const Exception& E) {
      Messages.push_back(E.Message());
      Senders.push_back(Sender);
    }));
  }
  ~TCaughtReports() { Application->SetOnException({}); }
  TCaughtReports(const TCaughtReports&) = delete;
  TCaughtReports& operator=(const TCaughtReports&) = delete;
  std::vector<std::string> Messages;
  std::vector<TObject*> Senders;
};

// A form of controls whose values need converting, each with a state no store gives it, and
// an edit listed last.
std::map<std::string, std::string> ConvertedState(TForm* F) {
  std::map<std::string, std::string> S;
  // The horizontal scroll position is left out; the values shown are those the "Form1" cases could
  // have changed before the error.
  S["Form1"] = std::to_string(F->Left()) + "," + std::to_string(F->Width()) + "," +
               std::to_string(F->VertScrollBar()->Position());
  S["U"] = std::to_string(Find<TUpDown>(F, "U")->GetPosition());
  auto* C = Find<TCheckListBox>(F, "C");
  for (int I = 0; I < C->Items()->Count(); ++I) S["C"] += C->Checked(I) ? '1' : '0';
  S["M"] = Find<TMemo>(F, "M")->Lines()->CommaText();
  S["P"] = DateTimeToStr(Find<TDateTimePicker>(F, "P")->DateTime());
  auto* G = Find<TStringGrid>(F, "G");
  S["G"] = std::to_string(G->ColWidths(0)) + "," + std::to_string(G->RowHeights(0));
  S["B"] = std::to_string(Find<TCheckBox>(F, "B")->Checked());
  S["E"] = Find<TEdit>(F, "E")->Text();
  return S;
}

void MakeConvertedControls(TForm* F) {
  // The range has to come before the position, which could not be 9 without room to scroll.
  F->VertScrollBar()->SetRange(2000);
  F->VertScrollBar()->SetPosition(9);
  auto* U = new TUpDown(F);
  U->SetName("U");
  U->SetPosition(3);
  auto* C = new TCheckListBox(F);
  C->SetName("C");
  for (const char* S : {"a", "b", "c"}) C->Items()->Add(S);
  C->SetChecked(2, true);
  auto* M = new TMemo(F);
  M->SetName("M");
  M->Lines()->Add("x");
  auto* P = new TDateTimePicker(F);
  P->SetName("P");
  // A date and a time, so that a stored good date put together with a bad time would show in the
  // state.
  P->SetDateTime(SomeDay + SomeTime);
  auto* G = new TStringGrid(F);
  G->SetName("G");
  (new TCheckBox(F))->SetName("B");
  (new TEdit(F))->SetName("E");
}

TEST_F(ZorRegCoTest, TheAutomaticLoadReportsABadValueAndRestoresTheRest) {
  // In several cases a good value comes before the bad one, such as "Form1.Left=5" before
  // "Form1.Width=abc". The component concerned must still keep its whole former state, so the good
  // value may not be applied either.
  const struct {
    std::string Target;
    std::vector<std::string> Stored;  // "name=value"; the last one is the bad value
    std::string Error;                // what an explicit Load raises
  } Cases[] = {
      {"Form1", {"Form1.Left=5", "Form1.HorzPosition=1", "Form1.Width=abc"}, "'abc' is not a valid integer value"},
      {"Form1", {"Form1.Left=5", "Form1.VertPosition=$"}, "'$' is not a valid integer value"},
      {"U", {"U="}, "'' is not a valid integer value"},
      {"B", {"B=yes"}, "'yes' is not a valid integer value"},
      {"C", {"C=1,x"}, "'x' is not a valid integer value"},
      {"G", {"G.Widths=10,20", "G.Heights=5,,6"}, "'' is not a valid integer value"},
      {"M", {"M=a,b\\"}, "Badly formatted ZorRegIni string"},
      {"P", {"P.Date=" + DateToStr(SomeDay + 3), "P.Time=no time"}, "'no time' is not a valid time"},
  };
  for (TZorRegType Kind : {rtRegistry, rtIniFile}) {
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::to_string(Kind) + " " + C.Stored.back());
      std::unique_ptr<TForm> F(new TForm(nullptr));
      F->SetName("Form1");
      MakeConvertedControls(F.get());
      auto* R = new TZorRegComp(F.get());
      R->SetFilename(Env.Dir() + "/bad.ini");
      R->SetRegType(Kind);
      // The form's entry from the constructor comes first and E last, so each bad value is met
      // before E, and a restored E proves that the walk went on.
      for (const char* N : {"U", "C", "M", "P", "G", "B", "E"}) R->Components()->Add(N);
      R->EraseSection();
      R->WriteString("E", "restored");
      for (const std::string& V : C.Stored) R->WriteString(V.substr(0, V.find('=')), V.substr(V.find('=') + 1));
      const std::string Bad = C.Stored.back();
      // The report names the place of the bad value in the terms of its store: the full registry
      // key, or the section and the file.
      const std::string Where = Kind == rtRegistry ? "key HKEY_CURRENT_USER\\Software\\ZOR\\Test"
                                                   : "section [Test] of " + Env.Dir() + "/bad.ini";
      int Loads = 0;
      R->OnLoad = TNotifyEvent(nullptr, "", [&](TObject*) { ++Loads; });
      // Taken after the values were stored but before any load, so it is the state each control
      // should keep; E is the one exception.
      std::map<std::string, std::string> Expected = ConvertedState(F.get());
      Expected["E"] = "restored";
      {
        TCaughtReports Reports;
        // Called by hand because the form is made in code; this is the call that starts the
        // automatic load once a form has been read.
        R->Loaded();
        EXPECT_EQ(ConvertedState(F.get()), Expected);
        // OnLoad fires in spite of the bad value, since the automatic load counts as finished.
        EXPECT_EQ(Loads, 1);
        EXPECT_EQ(Reports.Messages, std::vector<std::string>{"TZorRegComp: " + C.Target + " not restored: value '" +
                                                             Bad.substr(0, Bad.find('=')) + "' in " + Where + " holds '" +
                                                             Bad.substr(Bad.find('=') + 1) + "': " + C.Error});
        EXPECT_EQ(Reports.Senders, std::vector<TObject*>{R});
      }
      Find<TEdit>(F.get(), "E")->SetText("");
      Expected["E"] = "";
      // An explicit Load raises the plain conversion error, without the words about component and
      // place that the automatic report adds.
      EXPECT_EQ(ErrorOf([&] { R->Load(); }), C.Error);
      // E is empty here: the explicit Load stopped at the bad value and did not get as far as the
      // last entry.
      EXPECT_EQ(ConvertedState(F.get()), Expected);
    }
  }
}

TEST_F(ZorRegCoTest, WithoutAnExceptionHandlerTheReportIsShown) {
  TZorRegComp* R = NewComp();
  R->WriteString("Form1.Width", "wide");
  // With neither an exception handler nor a message box handler set, the report goes to the
  // standard error stream under the title of the application.
  testing::internal::CaptureStderr();
  R->Loaded();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            Application->Title() + ": TZorRegComp: Form1 not restored: value 'Form1.Width' in key "
                                   "HKEY_CURRENT_USER\\Software\\ZOR\\Test holds 'wide': 'wide' is not a valid integer value\n");
  // A program that answers message boxes gets an error box instead.
  std::vector<TMessageDlgRequest> Boxes;
  SetMessageDlgHandler([&](const TMessageDlgRequest& Q) {
    Boxes.push_back(Q);
    return mrOk;
  });
  R->Loaded();
  // The handler refers to the local Boxes and would otherwise stay set after this test has ended.
  SetMessageDlgHandler({});
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].DlgType, mtError);
  EXPECT_NE(Boxes[0].Msg.find("holds 'wide'"), std::string::npos);
}

#ifdef ZOR_GEN4
TEST_F(ZorRegCoTest, ACalendarWithoutAValueIsSetToItsOwnDate) {
  TZorRegComp* R = NewComp();
  auto* C = new TMonthCalendar(Form.get());
  C->SetName("C");
  // 0.75 is six in the evening. Nothing is stored for the calendar, yet Load sets it to its own
  // date, and the time of day is lost: 45000.75 becomes 45000.
  C->SetDateTime(SomeDay + 0.75);
  R->Components()->Add("C");
  R->Load();
  EXPECT_EQ(C->DateTime(), SomeDay);
}
#endif

TEST_F(ZorRegCoTest, AllowComponentAnswersTheKeptClassesOnly) {
  TZorRegComp* R = NewComp();
  EXPECT_TRUE(R->AllowComponent(Form.get()));
  EXPECT_FALSE(R->AllowComponent(nullptr));
  // The component does not keep itself, even if its own name were in the list.
  EXPECT_FALSE(R->AllowComponent(R));
  EXPECT_FALSE(R->AllowComponent(new TButton(Form.get())));
  EXPECT_FALSE(R->AllowComponent(new TListBox(Form.get())));
  // The controls belong to the form, which frees them with the fixture. They need no names, since
  // the answer depends on the class alone.
  for (TComponent* C : std::initializer_list<TComponent*>{
           new TCheckBox(Form.get()), new TEdit(Form.get()), new TMemo(Form.get()), new TLabel(Form.get()),
           new TRadioButton(Form.get()), new TRadioGroup(Form.get()), new TPanel(Form.get()),
           new TStringGrid(Form.get()), new TDrawGrid(Form.get()), new TScrollBar(Form.get()),
           new TScrollBox(Form.get()), new TCheckListBox(Form.get()), new TDBGrid(Form.get()),
           new TUpDown(Form.get()), new TDateTimePicker(Form.get()), new TTreeView(Form.get()),
           new TListView(Form.get())})
    EXPECT_TRUE(R->AllowComponent(C)) << C->ClassName();
#ifdef ZOR_GEN4
  EXPECT_TRUE(R->AllowComponent(new TMonthCalendar(Form.get())));
#else
  EXPECT_FALSE(R->AllowComponent(new TMonthCalendar(Form.get())));
#endif
}

// ------------------------------------------------------------------ the list-valued classes

// One list-valued control: how to make it, the state it starts with, and what it looks like.
struct TListClass {
  // Ties the class to its rows in the tests below, where the name serves as the key.
  std::string Name;
  std::function<TComponent*(TComponent* AOwner)> Make;
  // Shows the part of the control that is stored, as one short text, so every class can be checked
  // by the same loop.
  std::function<std::string(TComponent*)> State;
};

std::vector<std::string> Texts(std::initializer_list<const char*> L) { return {L.begin(), L.end()}; }

std::vector<TListClass> ListClasses() {
  return {
      {"Memo",
       [](TComponent* O) {
         auto* M = new TMemo(O);
         M->Lines()->Add("x");
         return M;
       },
       [](TComponent* C) { return As<TMemo>(C)->Lines()->CommaText(); }},
      {"Check",
       [](TComponent* O) {
         auto* B = new TCheckListBox(O);
         for (const char* S : {"a", "b", "c"}) B->Items()->Add(S);
         B->SetChecked(2, true);
         return B;
       },
       [](TComponent* C) {
         auto* B = As<TCheckListBox>(C);
         std::string S;
         for (int I = 0; I < B->Items()->Count(); ++I) S += B->Checked(I) ? '1' : '0';
         return S;
       }},
      {"Grid",
       [](TComponent* O) {
         auto* G = new TStringGrid(O);
         // 5 columns and 3 rows, so that a mix-up of widths and heights shows in the number of
         // values.
         G->SetColCount(5);
         G->SetRowCount(3);
         return G;
       },
       [](TComponent* C) {
         auto* G = As<TStringGrid>(C);
         std::string S;
         for (int I = 0; I < G->ColCount(); ++I) S += std::to_string(G->ColWidths(I)) + " ";
         S += "/";
         for (int I = 0; I < G->RowCount(); ++I) S += " " + std::to_string(G->RowHeights(I));
         return S;
       }},
      {"List",
       [](TComponent* O) {
         auto* V = new TListView(O);
         for (const char* S : {"a", "b", "c"}) V->Items()->Add()->SetCaption(S);
         return V;
       },
       [](TComponent* C) {
         auto* V = As<TListView>(C);
         std::string S;
         for (int I = 0; I < V->Items()->Count(); ++I)
           S += V->Items()->Item(I)->Caption() + (V->Items()->Item(I)->Selected() ? "*" : "") + " ";
         return S;
       }},
      {"Tree",
       [](TComponent* O) {
         auto* T = new TTreeView(O);
         // The order by index is a, b, c, with b a child of a. The stored lists follow this flat
         // order and say nothing of the levels.
         TTreeNode* Root = T->Items()->Add(nullptr, "a");
         T->Items()->AddChild(Root, "b");
         T->Items()->Add(nullptr, "c");
         return T;
       },
       [](TComponent* C) {
         auto* T = As<TTreeView>(C);
         std::string S;
         // A star marks a selected node. The list view above uses the same form, so the expected
         // texts of both read alike.
         for (int I = 0; I < T->Items()->Count(); ++I)
           S += T->Items()->GetNodeFromIndex(I)->Text() + (T->Items()->GetNodeFromIndex(I)->Selected() ? "*" : "") + " ";
         return S;
       }},
  };
}

TEST_F(ZorRegCoTest, ListValuesLoadedFromTheStore) {
  // A list shorter than the control leaves the rest as it was: "1,0" turns "001" into "101".
  // Surplus fields are ignored, and any number but 0 checks a box, as "2" does. An empty field
  // inside a list is a value, so "x,,z" blanks the second caption, while "p," ends after p and b
  // stays.
  const struct {
    std::string Class;
    std::vector<std::string> Stored;  // "name=value" values under the component's name
    std::string State;                // after Load; "!" + message when Load raises
  } Cases[] = {
      {"Memo", {}, "x"},
      {"Memo", {"M="}, ""},  // emptied by the user
      {"Memo", {"M=a\\,b,c"}, "\"a,b\",c"},
      {"Memo", {"M=a,"}, "a"},
      {"Memo", {"M=a,b\\"}, "!Badly formatted ZorRegIni string"},
      {"Check", {}, "001"},
      {"Check", {"M=1,0"}, "101"},
      {"Check", {"M=1,0,1,1"}, "101"},
      {"Check", {"M=2"}, "101"},
      {"Check", {"M=1,x"}, "!'x' is not a valid integer value"},
      {"Grid", {"M.Widths=64,30"}, "64 30 64 64 64 / 24 24 24"},
      {"Grid", {"M.Heights=1,2,3,4"}, "64 64 64 64 64 / 1 2 3"},
      {"Grid", {"M.Widths=10,20,30,40,50,60", "M.Heights=5"}, "10 20 30 40 50 / 5 24 24"},
      {"List", {"M.Selected=0,1", "M.Text=x,,z"}, "x * z "},
      {"List", {"M.Text=p,"}, "p b c "},
      {"List", {"M.Selected=1,,0"}, "!'' is not a valid integer value"},
      {"Tree", {"M.Selected=0,0,1", "M.Text=\\\\,y"}, "\\ y c* "},
      {"Tree", {"M.Text=only"}, "only b c "},
  };
  const std::vector<TListClass> Classes = ListClasses();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Class + " " + (C.Stored.empty() ? "" : C.Stored[0]));
    std::unique_ptr<TForm> F(new TForm(nullptr));
    F->SetName("F");
    auto* R = new TZorRegComp(F.get());
    const TListClass* L = nullptr;
    for (const TListClass& K : Classes)
      if (K.Name == C.Class) L = &K;
    TComponent* M = L->Make(F.get());
    M->SetName("M");
    R->Components()->Add("M");
    // All cases use the same section and the same name M, so values of the case before must go
    // first.
    R->EraseSection();
    for (const std::string& V : C.Stored) {
      const size_t Eq = V.find('=');
      R->WriteString(V.substr(0, Eq), V.substr(Eq + 1));
    }
    const std::string Error = ErrorOf([&] { R->Load(); });
    // A case that should raise is written as "!" and the message, so one comparison serves both
    // outcomes.
    EXPECT_EQ(Error == "<none>" ? L->State(M) : "!" + Error, C.State);
  }
}

TEST_F(ZorRegCoTest, ListValuesSavedAndLoadedTwice) {
  // Keyed by the names in ListClasses. A class added there needs an entry here as well, because
  // the lookup with at() throws without one.
  const std::map<std::string, std::vector<std::string>> Stored = {
      {"Memo", Texts({"M=x"})},
      {"Check", Texts({"M=0,0,1"})},
      {"Grid", Texts({"M.Widths=64,64,64,64,64", "M.Heights=24,24,24"})},
      {"List", Texts({"M.Selected=0,0,0", "M.Text=a,b,c"})},
      {"Tree", Texts({"M.Selected=0,0,0", "M.Text=a,b,c"})},
  };
  for (const TListClass& L : ListClasses()) {
    SCOPED_TRACE(L.Name);
    std::unique_ptr<TForm> F(new TForm(nullptr));
    F->SetName("F");
    auto* R = new TZorRegComp(F.get());
    TComponent* M = L.Make(F.get());
    M->SetName("M");
    // Takes the form's entry out, so the section holds the values of M and nothing else.
    R->Components()->Clear();
    R->Components()->Add("M");
    R->EraseSection();
    R->Save();
    EXPECT_EQ(RegistryValues("Software\\ZOR", "Test"), TestEnv::AsListed(Stored.at(L.Name)));
    const std::string Saved = L.State(M);
    R->Load();
    // The second Load would give a control away that adds to its lines or items instead of
    // replacing them, as a memo would then show "x" twice.
    R->Load();
    EXPECT_EQ(L.State(M), Saved);
  }
}

TEST_F(ZorRegCoTest, AReadOnlyViewKeepsItsTextsOutOfTheStore) {
  TZorRegComp* R = NewComp();
  auto* V = new TListView(Form.get());
  V->SetName("V");
  V->Items()->Add()->SetCaption("a");
  V->SetReadOnly(true);
  R->Components()->Add("V");
  R->WriteString("V.Text", "earlier");
  R->Save();
  // Save wrote the selection but passed over the texts, so the value from before is neither
  // replaced nor removed.
  EXPECT_EQ(R->ReadString("V.Text", ""), "earlier");
  EXPECT_EQ(R->ReadString("V.Selected", ""), "0");
  R->Load();
  // Load passes over the stored texts as well while the view is read-only; they take effect once
  // it can be edited again.
  EXPECT_EQ(V->Items()->Item(0)->Caption(), "a");
  V->SetReadOnly(false);
  R->Load();
  EXPECT_EQ(V->Items()->Item(0)->Caption(), "earlier");
}

TEST_F(ZorRegCoTest, DatabaseGridColumnsGoThroughTheRegistryOnly) {
  TZorRegComp* R = NewComp();
  auto* G = new TDBGrid(Form.get());
  G->SetName("G");
  R->Components()->Clear();
  R->Components()->Add("G");
  TColumn* Col = G->Columns()->Add();
  Col->SetFieldName("Name");
  Col->SetWidth(120);
  Col->Title()->SetCaption("The name");
  // A missing value must not be taken for an empty set of columns, which would clear the grid.
  R->Load();  // nothing stored: the columns stay
  ASSERT_EQ(G->Columns()->Count(), 1);
  R->Save();
  // The other grids keep a list of widths under this name; here the columns go into one binary
  // value instead.
  EXPECT_EQ(R->ReadString("G.Widths", "none"), "none");
  // The column is taken away, so the one found after Load can have come from the store alone.
  G->Columns()->Clear();
  R->Load();
  ASSERT_EQ(G->Columns()->Count(), 1);
  EXPECT_EQ(G->Columns()->Items(0)->FieldName(), "Name");
  EXPECT_EQ(G->Columns()->Items(0)->Width(), 120);
  EXPECT_EQ(G->Columns()->Items(0)->Title()->Caption(), "The name");

  // Too many columns for the transfer buffer: refused, and nothing written.
  for (int I = 0; I < 200; ++I) G->Columns()->Add()->SetFieldName(std::string(40, 'f'));
  EXPECT_EQ(ErrorOf([&] { R->Save(); }), "TZorRegComp: The columns of G take more than 10240 bytes");
  G->Columns()->Clear();
  R->Load();
  // The single column of the earlier Save is still stored, so the size was checked before anything
  // was written.
  EXPECT_EQ(G->Columns()->Count(), 1);

  R->SetFilename(Env.Dir() + "/grid.ini");
  R->SetRegType(rtIniFile);
  // The columns have no text form to fall back on, so with an INI file a listed database grid
  // makes both Save and Load raise.
  EXPECT_EQ(ErrorOf([&] { R->Save(); }), "TZorRegComp: WriteBinaryData not supported by TIniFile");
  EXPECT_EQ(ErrorOf([&] { R->Load(); }), "TZorRegComp: ReadBinaryData not supported by TIniFile");
}

}  // namespace
