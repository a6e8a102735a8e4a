// FormFiles: the text form format — lexing, parsing, applying to components, writing back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/FormFiles.h"

// Test-only published types; the name tables live at global scope, as their templates do.
enum TProbeAlign { paNone, paTop, paClient };
ZOR_DECLARE_ENUM(TProbeAlign);
// The names stand in the order of the enumerators, so each one's position is its value: paClient
// is 2.
ZOR_IMPLEMENT_ENUM(TProbeAlign, "paNone", "paTop", "paClient")
enum TProbeStyle { psBold, psItalic, psUnderline };
ZOR_DECLARE_ENUM(TProbeStyle);
// As a set, each value is a bit number: [psBold, psUnderline] is 1 | 4 = 5.
ZOR_IMPLEMENT_ENUM(TProbeStyle, "psBold", "psItalic", "psUnderline")

namespace {

// Shared by all tests and not emptied between them, so a test that compares it clears it first.
std::vector<std::string> Log;  // what the probes' setters, Loaded and handlers saw, in order

class TProbeFont : public TPersistent {
  ZOR_CLASS(TProbeFont)
  const std::string& Name() const { return FName; }
  void SetName(const std::string& V) { FName = V; }
  int Size() const { return FSize; }
  void SetSize(int V) { FSize = V; }

private:
  std::string FName;
  int FSize = 8;
};
ZOR_IMPLEMENT_CLASS(TProbeFont, TPersistent) {
  b.Str("Name", &TProbeFont::Name, &TProbeFont::SetName);
  // The last argument is the default that the writer leaves out. It must equal the initial FSize,
  // or a font nobody touched would appear in the text.
  b.Int("Size", &TProbeFont::Size, &TProbeFont::SetSize, 8);
}

class TProbeItem : public TCollectionItem {
  ZOR_CLASS(TProbeItem)
  using TCollectionItem::TCollectionItem;
  std::string Caption;
  int Value = 0;
  TComponent* Buddy = nullptr;
};
// The items have plain public fields, so lambdas stand in for getters and setters. These
// assignments are not logged.
ZOR_IMPLEMENT_CLASS(TProbeItem, TCollectionItem) {
  b.Str("Caption", [](TProbeItem& I) { return I.Caption; }, [](TProbeItem& I, const std::string& V) { I.Caption = V; });
  b.Int("Value", [](TProbeItem& I) { return I.Value; }, [](TProbeItem& I, int V) { I.Value = V; }, 0);
  // An object property with a setter is a reference, written as a component name. One with only a
  // getter, such as Font in TProbe, is a part of its owner and is reached by path.
  b.Object<TComponent>("Buddy", [](TProbeItem& I) { return I.Buddy; }, [](TProbeItem& I, TComponent* V) { I.Buddy = V; });
}

// A component that a probe may refer to.
class TProbeMenu : public TComponent {
  ZOR_CLASS(TProbeMenu)
  using TComponent::TComponent;
};
ZOR_IMPLEMENT_CLASS(TProbeMenu, TComponent) {}

// A component that logs every assignment with the reading flags it had at that moment, and
// nests like a control: the enclosing object of the file becomes its parent.
class TProbe : public TComponent {
  ZOR_CLASS(TProbe)
  explicit TProbe(TComponent* AOwner)
      : TComponent(AOwner), FItems([](TCollection* C) { return new TProbeItem(C); }, TProbeItem::StaticClass()) {
    // Counts the probes in existence, so that tests of failed reads can tell whether anything was
    // left behind.
    ++Live;
  }
  // Unlinks both ways. Children may be destroyed after their parent, and with FParent cleared they
  // do not touch the list of a probe that is gone; a child that goes first takes itself out of its
  // parent's list.
  ~TProbe() override {
    for (TProbe* C : FChildren) C->FParent = nullptr;
    if (FParent) std::erase(FParent->FChildren, this);
    --Live;
  }
  static inline int Live = 0;

  int Width() const { return FWidth; }
  void SetWidth(int V) {
    // Gives the tests a setter that fails. It throws before the log entry and the assignment, so
    // neither changes.
    if (V == 13) throw EConvertError("unlucky");
    Note("Width=" + IntToStr(V));
    FWidth = V;
  }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) {
    Note("Caption=" + V);
    FCaption = V;
  }
  TComponent* Buddy() const { return FBuddy; }
  // Logs the name of the referred component at the time of the call, which shows when the reader
  // resolves references.
  void SetBuddy(TComponent* V) {
    Note("Buddy=" + (V ? V->Name() : std::string("nil")));
    FBuddy = V;
  }
  TProbe* Parent() const { return FParent; }
  TStringList* Lines() { return &FLines; }
  TProbeFont* Font() { return &FFont; }
  TCollection* Items() { return &FItems; }
  // Published without a setter, which makes Count the read-only property of the error tests.
  int Count() const { return 0; }

  double Ratio = 0;
  TProbeAlign Align = paNone;
  bool Checked = false;
  // Starts as [psBold], the same as the published default. An empty set therefore differs from the
  // default and has to be written as "Style = []".
  uint32_t Style = 1u << psBold;
  int Color = 0;
  TProbeMenu* Menu = nullptr;
  TNotifyEvent OnClick;

  bool HasParent() const override { return true; }
  // The log entry begins with the probe's own name, so the expected log also proves that the
  // reader names an object before giving it a parent. A parent that is not a probe counts as none.
  void SetParentComponent(TComponent* AParent) override {
    auto* P = dynamic_cast<TProbe*>(AParent);
    Note("Parent=" + (P ? P->Name() : std::string("none")));
    FParent = P;
    if (P) P->FChildren.push_back(this);
  }
  // Hands on only the children that ARoot owns; a child belonging to another owner is not part of
  // that root's form.
  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override {
    for (TProbe* C : FChildren)
      if (C->Owner() == ARoot) AProc(C);
  }
  void Loaded() override {
    // Logged before the inherited call, so that the entry shows the flags as they were when Loaded
    // was entered.
    Note("Loaded");
    TComponent::Loaded();
  }

private:
  void Note(const std::string& S) const {
    // Makes entries such as "Button1.Width=5 LR" while the file is read, "Button1.Buddy=Button2 L"
    // once reading is over, and "B.Width=5" for an assignment by plain code.
    Log.push_back(Name() + "." + S + (HasState(csLoading) ? " L" : "") + (HasState(csReading) ? "R" : ""));
  }
  int FWidth = 0;
  std::string FCaption;
  TComponent* FBuddy = nullptr;
  TProbe* FParent = nullptr;
  std::vector<TProbe*> FChildren;
  TStringList FLines;
  TProbeFont FFont;
  TCollection FItems;
};

// The only two colors with names; both conversion functions below search this table.
const std::pair<int, const char*> ProbeColors[] = {{0xFF, "clRed"}, {0xFF00, "clLime"}};

// The writer gives properties in the order they are published here, so moving a line changes its
// output and the Canonical text has to follow.
ZOR_IMPLEMENT_CLASS(TProbe, TComponent) {
  b.Int("Width", &TProbe::Width, &TProbe::SetWidth, 0);
  b.Str("Caption", &TProbe::Caption, &TProbe::SetCaption);
  b.Float("Ratio", [](TProbe& P) { return P.Ratio; }, [](TProbe& P, double V) { P.Ratio = V; });
  b.Enum<TProbeAlign>("Align", [](TProbe& P) { return P.Align; }, [](TProbe& P, TProbeAlign V) { P.Align = V; }, paNone);
  b.Bool("Checked", [](TProbe& P) { return P.Checked; }, [](TProbe& P, bool V) { P.Checked = V; }, false);
  b.Set<TProbeStyle>("Style", "TProbeStyles", [](TProbe& P) { return P.Style; },
                     [](TProbe& P, uint32_t V) { P.Style = V; }, 1u << psBold);
  // Published as a plain integer and then refined through the returned reference, which is used
  // only until the next property is added.
  TPropInfo& C = b.Int("Color", [](TProbe& P) { return P.Color; }, [](TProbe& P, int V) { P.Color = V; }, 0);
  // Appears in messages: "Color = clBlue" fails with "expected TProbeColor" instead of "expected
  // Integer".
  C.TypeName = "TProbeColor";
  // Ignores case, so CLLIME gives 0xFF00. Returning false makes the reader refuse the identifier.
  C.IdentToInt = [](std::string_view S, int64_t& V) {
    for (const auto& [N, Name] : ProbeColors)
      if (SameText(S, Name)) return V = N, true;
    return false;
  };
  // An empty result means that the value has no name and is written as a number: 255 gives clRed,
  // while 4660 stays 4660.
  C.IntToIdent = [](int64_t V) {
    for (const auto& [N, Name] : ProbeColors)
      if (N == V) return std::string(Name);
    return std::string();
  };
  // NOTE: a class cannot publish a reference to its own class: its type information would
  // need itself while it is being made.
  b.Object<TComponent>("Buddy", &TProbe::Buddy, &TProbe::SetBuddy);
  // Accepts a narrower class than Buddy does, so a reference to an existing component of the wrong
  // class can be tested.
  b.Object<TProbeMenu>("Menu", [](TProbe& P) { return P.Menu; }, [](TProbe& P, TProbeMenu* V) { P.Menu = V; });
  // Without a setter the list itself cannot be replaced; its content is read and written through
  // the path Lines.Strings.
  b.Object<TStringList>("Lines", &TProbe::Lines);
  b.Object<TProbeFont>("Font", &TProbe::Font);
  // Keeps an empty collection out of the text; otherwise each probe without items could show up
  // with "Items = <>".
  b.Object<TCollection>("Items", &TProbe::Items).Stored = [](TObject* O) {
    return static_cast<TProbe*>(O)->Items()->Count() > 0;
  };
  b.Event("OnClick", &TProbe::OnClick);
  b.Int("Count", &TProbe::Count);
}

// A form class: a published field and a published handler.
class TProbeForm : public TProbe {
  ZOR_CLASS(TProbeForm)
  using TProbe::TProbe;
  // The reader points this at the object named Button1 and clears it again if the read fails. An
  // object of that name must be a TProbe.
  TProbe* Button1 = nullptr;
  // Relies on Sender being a component; the tests pass the probe that was clicked.
  void ButtonClick(TObject* Sender) { Log.push_back("click " + static_cast<TComponent*>(Sender)->Name()); }
};
// Handlers are looked up by name in the class of the root, so ButtonClick can be bound in any form
// whose root is a TProbeForm.
ZOR_IMPLEMENT_CLASS(TProbeForm, TProbe) {
  b.Field("Button1", &TProbeForm::Button1);
  b.Method("ButtonClick", &TProbeForm::ButtonClick);
}

// Reads Text into a new form; the form goes when the test ends.
std::unique_ptr<TComponent> Read(const std::string& Text, const TReadOptions& O = {}) {
  // Passes no owner, so the returned pointer alone decides how long the form lives.
  return std::unique_ptr<TComponent>(ReadFormText(Text, "f.dfm", nullptr, O));
}

// Returns the message of any library exception, whatever its class; tests that care about the
// class use EXPECT_THROW as well. An exception of another kind passes through and fails the test.
std::string ErrorOf(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no error)";
}

// ------------------------------------------------------------ lexer and parser

TEST(FormParser, ValuesAsTheWriterShowsThem) {
  // Shown is the writer's one normal form: joined strings become one ($41 is A and #66 is B, so
  // 'abAB'), hexadecimal turns decimal, and a float keeps a decimal point, as in 1500.0, so that
  // it reads back as a float.
  const struct {
    const char* Text;
    const char* Shown;
  } Cases[] = {
      {"'it''s'#13#10'x'", "'it''s'#13#10'x'"},
      {"'a' +\n   'b'#$41 + #66", "'abAB'"},
      {"''", "''"},
      {"-$1F", "-31"},
      {"$7FFFFFFF", "2147483647"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1.5e3", "1500.0"},
      {"-2.25", "-2.25"},
      {"Form1.Edit1", "Form1.Edit1"},
      {"[fsBold , fsItalic]", "[fsBold, fsItalic]"},
      {"[]", "[]"},
      {"( 'a'\n 12 True ( ) )", "('a' 12 True ())"},
      {"<\n item A = 1\n B.C = 'x' end\n item end>", "<item A = 1 B.C = 'x' end item end>"},
      {"<>", "<>"},
      {"{ 0a1B\n  ff }", "{0A1BFF}"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormValueToText(ParseFormValue(C.Text)), C.Shown) << C.Text;
}

// Lines and columns count from 1 and point to where the offending token starts: in 'a' + 'b the
// open string is at column 7. Of 300 opening brackets the 201st is refused, so 200 levels are
// allowed.
TEST(FormParser, ErrorsNameTheirPlace) {
  const struct {
    std::string Text;
    const char* Error;
  } Cases[] = {
      {"'abc", "v(1,1): Unterminated string"},
      {"'a' + 'b\n'", "v(1,7): Unterminated string"},
      {"#300", "v(1,1): Invalid character code"},
      {"'a'#", "v(1,4): Invalid character code"},
      {"{ 0A1 }", "v(1,1): Invalid binary value: odd number of hex digits"},
      {"{ 0A\n G0 }", "v(2,2): Invalid binary value: 'G'"},
      {"{ 0A", "v(1,1): Unterminated binary value"},
      {"12abc", "v(1,1): Invalid number '12a'"},
      {"1.5d", "v(1,1): Invalid number '1.5d'"},
      {"99999999999999999999", "v(1,1): Number out of range: 99999999999999999999"},
      {"'a' + 12", "v(1,7): String expected but number 12 found"},
      {"[a b]", "v(1,4): ',' expected but 'b' found"},
      {"[a.b]", "v(1,2): Identifier expected but 'a.b' found"},
      {"Items.", "v(1,1): Invalid identifier 'Items.'"},
      {"// note", "v(1,1): Invalid character '/'"},
      {"\x01", "v(1,1): Invalid character #1"},
      {"( 'a'", "v(1,6): Value expected but end of file found"},
      {"< A = 1 >", "v(1,3): 'item' expected but 'A' found"},
      {"'a' 'b'", "v(1,5): End of file expected but string found"},
      {std::string(300, '('), "v(1,201): Nesting too deep"},
  };
  for (const auto& C : Cases) {
    const std::string Text = C.Text;
    EXPECT_EQ(ErrorOf([&] { ParseFormValue(Text, "v"); }), C.Error) << Text;
  }
  EXPECT_THROW(ParseFormValue("'x"), EParserError);
  // Without a file name the message carries no place at all, so text typed in by hand gives a
  // plain error.
  EXPECT_EQ(ErrorOf([] { ParseFormValue("'x"); }), "Unterminated string") << "no file, no place";
}

TEST(FormParser, TreeKeepsFileOrderAndPlaces) {
  // Mixes CRLF and LF line ends; the checks of lines and columns below hold only if CRLF counts as
  // one line break.
  const TFormObject R = ParseFormText(
      "object Form1: TForm1\r\n"
      "  Caption = 'x'\r\n"
      "  HorzScrollBar.Position = 3\r\n"
      "  inherited Panel1: TPanel\r\n"
      "    object TTimer\n"
      "    end\n"
      "  end\n"
      "  inline Frame1 : TFrame1 end\n"
      "end\n",
      "f.dfm");
  EXPECT_EQ(R.Name, "Form1");
  EXPECT_EQ(R.ClassName, "TForm1");
  // "object Form1: " takes 14 characters, so the class name starts at column 15.
  EXPECT_EQ(R.ClassCol, 15);
  ASSERT_EQ(R.Props.size(), 2u);
  EXPECT_EQ(R.Props[1].Name, "HorzScrollBar.Position");
  EXPECT_EQ(R.Props[1].Line, 3);
  EXPECT_EQ(R.Props[1].Col, 3);
  // The value has a place of its own: the name fills columns 3 to 24, the equals sign is at 26 and
  // the 3 at 28.
  EXPECT_EQ(R.Props[1].Value.Col, 28);
  ASSERT_EQ(R.Children.size(), 2u);
  EXPECT_EQ(R.Children[0].Kind, okInherited);
  ASSERT_EQ(R.Children[0].Children.size(), 1u);
  // With a single identifier and no colon, the word is the class and the object has no name.
  EXPECT_EQ(R.Children[0].Children[0].Name, "");
  EXPECT_EQ(R.Children[0].Children[0].ClassName, "TTimer");
  EXPECT_EQ(R.Children[1].Kind, okInline);
  EXPECT_EQ(R.Children[1].Name, "Frame1");

  // Properties must come before child objects, hence the refused Caption after B. A missing value
  // is reported right behind the equals sign (column 8 after "  Top ="), not at the token on the
  // next line.
  const struct {
    const char* Text;
    const char* Error;
  } Bad[] = {
      {"", "f.dfm(1,1): 'object' expected but end of file found"},
      {"object A: TA\n  object B: TB end\n  Caption = 'x'\nend", "f.dfm(3,3): 'end' expected but 'Caption' found"},
      {"object A: TA\n  Caption 'x'\nend", "f.dfm(2,11): '=' expected but string found"},
      {"object A: TA\n  Caption = 'x'\n", "f.dfm(3,1): 'end' expected but end of file found"},
      {"object A: TA end end", "f.dfm(1,18): End of file expected but 'end' found"},
      {"object A: 'TA' end", "f.dfm(1,11): Class name expected but string found"},
      {"object A: TA\n  Top =\nend", "f.dfm(2,8): Value of Top expected but 'end' found"},
      {"object A: TA\n  Top =\n  object B: TB end\nend", "f.dfm(2,8): Value of Top expected but 'object' found"},
  };
  for (const auto& C : Bad) EXPECT_EQ(ErrorOf([&] { ParseFormText(C.Text, "f.dfm"); }), C.Error) << C.Text;
}

// ------------------------------------------------------------ applying

TEST(FormReader, AssignsInFileOrderThenFixesUpThenLoadsInReadOrder) {
  Log.clear();
  // Button1 refers to Button2 before that object exists, which is why references have to wait. The
  // lower-case buttonclick and form1 check that names are matched without regard to case.
  auto Form = Read(
      "object Form1: TProbeForm\n"
      "  Width = 10\n"
      "  object Button1: TProbe\n"
      "    Buddy = Button2\n"
      "    Caption = 'Go'\n"
      "    OnClick = buttonclick\n"
      "    Width = 5\n"
      "    object Inner: TProbe\n"
      "      Caption = 'in'\n"
      "    end\n"
      "  end\n"
      "  object Button2: TProbe\n"
      "    Buddy = form1\n"
      "  end\n"
      "end\n");
  // Buddy stands before Caption in the file but is logged after every other assignment. Loaded
  // then runs from the root through each object in the order it was read, so Inner comes before
  // Button2.
  const std::vector<std::string> Expected = {
      "Form1.Width=10 LR",     "Button1.Parent=Form1 LR", "Button1.Caption=Go LR", "Button1.Width=5 LR",
      "Inner.Parent=Button1 LR", "Inner.Caption=in LR",   "Button2.Parent=Form1 LR",
      // references once the whole file is read; reading is over, loading is not
      "Button1.Buddy=Button2 L", "Button2.Buddy=Form1 L",
      "Form1.Loaded L",         "Button1.Loaded L",        "Inner.Loaded L",        "Button2.Loaded L",
  };
  EXPECT_EQ(Log, Expected);
  auto& F = static_cast<TProbeForm&>(*Form);
  ASSERT_EQ(F.ComponentCount(), 3) << "every object is owned by the root";
  // The object counts as the field's value because the names match; nothing in the text mentions
  // the field.
  EXPECT_EQ(F.Button1, F.FindComponent("Button1")) << "the published field";
  EXPECT_EQ(static_cast<TProbe*>(F.FindComponent("Inner"))->Parent(), F.Button1);
  for (int I = 0; I < F.ComponentCount(); ++I) EXPECT_EQ(F.Components(I)->ComponentState() & (csLoading | csReading), 0u);
  EXPECT_EQ(F.ComponentState() & (csLoading | csReading), 0u);
  Log.clear();
  F.Button1->OnClick(F.Button1);
  EXPECT_EQ(Log, std::vector<std::string>{"click Button1"}) << "bound to the form's published method";
  // The event reports the name as published, not as spelled in the file.
  EXPECT_EQ(F.Button1->OnClick.MethodName(), "ButtonClick");
}

TEST(FormReader, ConvertsValuesByPropertyKind) {
  // Left and Top are not published by the probe, yet the reader accepts them and the writer gives
  // them back. "Buddy = nil" is the default and leaves no line.
  const struct {
    const char* Line;
    const char* WrittenBack;  // the property as the writer gives it again
  } Cases[] = {
      {"Color = 255", "Color = clRed"},
      {"Color = CLLIME", "Color = clLime"},
      {"Color = -2147483648", "Color = -2147483648"},
      {"Ratio = 2", "Ratio = 2.0"},
      {"Ratio = 0.1", "Ratio = 0.1"},
      {"Align = PACLIENT", "Align = paClient"},
      {"Checked = true", "Checked = True"},
      {"Style = [psUnderline, PSBOLD]", "Style = [psBold, psUnderline]"},
      {"Style = []", "Style = []"},
      {"Buddy = F", "Buddy = F"},
      {"Buddy = nil", ""},
      {"Left = 52", "Left = 52"},
      {"Top = 20", "Top = 20"},
      {"Font.Size = 12", "Font.Size = 12"},
      {"OnClick = ButtonClick", "OnClick = ButtonClick"},
  };
  for (const auto& C : Cases) {
    auto Form = Read("object F: TProbeForm\n  object P: TProbe\n    " + std::string(C.Line) + "\n  end\nend\n");
    const std::string Text = WriteFormText(Form.get());
    // Spans the whole block from the object line to its end, so the test also fails if the writer
    // adds a property that was not set. An empty WrittenBack means that the block has no lines.
    const std::string Want = "  object P: TProbe\n" + (*C.WrittenBack ? "    " + std::string(C.WrittenBack) + "\n" : "");
    EXPECT_NE(Text.find(Want + "  end"), std::string::npos) << C.Line << "\n" << Text;
  }
}

TEST(FormReader, ErrorsNamePlaceAndCulpritAndLeaveNothingBehind) {
  // Each line is placed third in the file, behind four spaces. The value in "Width = 'abc'" is
  // thus at (3,13), and for Font.Bar the place is column 10, where the failing part of the path
  // starts.
  const struct {
    const char* Line;
    const char* Error;
  } Cases[] = {
      {"Width = 'abc'", "f.dfm(3,13): Invalid property value for P.Width: 'abc' (expected Integer)"},
      {"Width = 2147483648", "f.dfm(3,13): Invalid property value for P.Width: 2147483648 (out of range for Integer)"},
      {"Width = 1.5", "f.dfm(3,13): Invalid property value for P.Width: 1.5 (expected Integer)"},
      {"Color = clBlue", "f.dfm(3,13): Invalid property value for P.Color: clBlue (expected TProbeColor)"},
      {"Caption = Go", "f.dfm(3,15): Invalid property value for P.Caption: Go (expected string)"},
      {"Align = paFoo", "f.dfm(3,13): Invalid property value for P.Align: paFoo (expected TProbeAlign)"},
      {"Checked = 1", "f.dfm(3,15): Invalid property value for P.Checked: 1 (expected Boolean)"},
      {"Style = [psFoo]", "f.dfm(3,13): Invalid property value for P.Style: [psFoo] (psFoo is not an element of TProbeStyles)"},
      {"Items = ('a')", "f.dfm(3,13): Invalid property value for P.Items: ('a') (expected TCollection)"},
      {"Items = < item Valu = 1 end >", "f.dfm(3,20): Property P.Items[0].Valu does not exist in TProbeItem"},
      {"Foo = 1", "f.dfm(3,5): Property P.Foo does not exist in TProbe"},
      {"Font.Bar = 1", "f.dfm(3,10): Property P.Font.Bar does not exist in TProbeFont"},
      {"Buddy.Width = 1", "f.dfm(3,5): Property P.Buddy has no properties of its own"},
      {"Count = 1", "f.dfm(3,5): Property P.Count is read-only"},
      {"Left = 'x'", "f.dfm(3,12): Invalid property value for P.Left: 'x' (expected Integer)"},
      {"Buddy = Nobody", "f.dfm(3,13): Unresolved reference to Nobody in P.Buddy"},
      {"Buddy = Lines", "f.dfm(3,13): Unresolved reference to Lines in P.Buddy"},
      {"Menu = Q", "f.dfm(3,12): Invalid property value for P.Menu: Q (expected TProbeMenu)"},
      {"OnClick = Nope", "f.dfm(3,15): Method Nope does not exist in TProbeForm (P.OnClick)"},
      {"Lines.Strings = 'a'", "f.dfm(3,21): Error reading P.Lines.Strings: Invalid property value"},
      {"Width = 13", "f.dfm(3,13): Error reading P.Width: unlucky"},
  };
  for (const auto& C : Cases) {
    // Q comes after P and is a TProbe, so "Menu = Q" finds its target but fails on the class.
    const std::string Text = "object F: TProbeForm\n  object P: TProbe\n    " + std::string(C.Line) +
                             "\n  end\n  object Q: TProbe\n  end\nend\n";
    EXPECT_EQ(ErrorOf([&] { Read(Text); }), C.Error) << C.Line;
    // Each read runs until its error with F, and usually P, already made, so a count above zero
    // means that the reader forgot to free them.
    EXPECT_EQ(TProbe::Live, 0) << "the partly read form is gone: " << C.Line;
  }
  // The reader adds place and property to the message but keeps the type of the exception, so
  // callers can still catch what the setter threw.
  EXPECT_THROW(Read("object F: TProbeForm\n  Width = 13\nend\n"), EConvertError) << "the setter's class stays";
  EXPECT_EQ(ErrorOf([] { Read("object F: TProbeForm\n  object X: TFoo\n  end\nend\n"); }),
            "f.dfm(2,13): Class TFoo not found");
  EXPECT_THROW(Read("object F: TProbeForm\n  object X: TFoo\n  end\nend\n"), EClassNotFound);
  EXPECT_EQ(ErrorOf([] { Read("object F: TProbeForm\n  object X: TProbeFont\n  end\nend\n"); }),
            "f.dfm(2,13): Class TProbeFont is not a component class");
  // The place is that of the second object itself, at column 3, not of its class name as in the
  // class errors.
  EXPECT_EQ(ErrorOf([] { Read("object F: TProbeForm\n  object B: TProbe\n  end\n  object B: TProbe\n  end\nend\n"); }),
            "f.dfm(4,3): Error reading B: A component named B already exists");
  EXPECT_EQ(ErrorOf([] { Read("object F: TProbeForm\n  object Button1: TComponent\n  end\nend\n"); }),
            "f.dfm(2,19): Field Button1 of TProbeForm expects TProbe, not TComponent");
  EXPECT_EQ(TProbe::Live, 0);
}

TEST(FormReader, CollectionsAreRefilledAndTheirPendingReferencesGoWithThem) {
  // The first list leaves a reference to F pending for an item that the second list removes. Were
  // it not dropped as well, resolving it after the file is read would write into a deleted item.
  auto Form = Read(
      "object F: TProbeForm\n"
      "  Items = < item Caption = 'gone' Buddy = F end item end >\n"
      "  Items = <\n"
      "    item\n"
      "      Caption = 'a'\n"
      "      Value = 1\n"
      "      Buddy = P\n"
      "    end>\n"
      "  object P: TProbe\n"
      "  end\n"
      "end\n");
  TCollection* Items = static_cast<TProbe*>(Form.get())->Items();
  // The second list replaces the two items of the first instead of adding to them.
  ASSERT_EQ(Items->Count(), 1);
  const auto* Item = static_cast<TProbeItem*>(Items->Items(0));
  EXPECT_EQ(Item->Caption, "a");
  EXPECT_EQ(Item->Value, 1);
  EXPECT_EQ(Item->Buddy, Form->FindComponent("P")) << "resolved after the whole file";
}

TEST(FormReader, ExistingRootKeepsItselfWhenReadingFails) {
  TComponent App(nullptr);
  // Owned by App, not by the reader. A failed read must undo its own additions and leave the form
  // itself alive.
  auto* Form = new TProbeForm(&App);
  const std::string Bad = "object W: TProbeForm\n  object Button1: TProbe\n  end\n  object X: TFoo\n  end\nend\n";
  EXPECT_THROW(ReadFormInto(Form, Bad, "w.dfm"), EClassNotFound);
  EXPECT_EQ(Form->ComponentCount(), 0) << "what the read made is gone";
  EXPECT_EQ(Form->Button1, nullptr) << "and the field no longer points at it";
  EXPECT_EQ(Form->ComponentState() & (csLoading | csReading), 0u);
  // The one probe left is the form; the Button1 made before the unknown class was met has been
  // freed.
  EXPECT_EQ(TProbe::Live, 1);

  const std::string Good = "object W: TProbeForm\n  object Button1: TProbe\n  end\nend\n";
  ReadFormInto(Form, Good, "w.dfm");
  EXPECT_EQ(Form->Name(), "W");
  ASSERT_NE(Form->Button1, nullptr);
  // Shares its owner with the first form, where the name W is taken, so the reader has to choose
  // another.
  auto* Second = new TProbeForm(&App);
  ReadFormInto(Second, Good, "w.dfm");
  EXPECT_EQ(Second->Name(), "W_1") << "a second window of one layout gets a name of its own";
}

TEST(FormReader, OverriddenRootClassKeepsUnknownHandlersByName) {
  const std::string Text =
      "object Form1: TForm1\n"
      "  OnClick = FormActivate\n"
      "  object Button1: TProbe\n"
      "    OnClick = ButtonClick\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(ErrorOf([&] { Read(Text); }), "f.dfm(1,15): Class TForm1 not found");
  TReadOptions O;
  // Takes the place of the class named in the text, which is not registered. With it, handlers
  // that TProbe does not publish are no longer errors.
  O.RootClass = &TProbe::StaticClass();
  const TFormObject Tree = ParseFormText(Text, "f.dfm");
  std::unique_ptr<TComponent> Form(CreateForm(Tree, "f.dfm", nullptr, O));
  EXPECT_EQ(Form->ClassName(), "TProbe");
  auto* P = static_cast<TProbe*>(Form.get());
  // The event counts as assigned although only a name stands behind it; that name is what the
  // writer needs.
  EXPECT_TRUE(P->OnClick.Assigned());
  P->OnClick(P);  // does nothing
  TWriteOptions W;
  // Without this the root would be written under its real class, TProbe, and the text would not
  // match.
  W.RootClassName = Tree.ClassName;
  EXPECT_EQ(WriteFormText(Form.get(), W), Text);
}

// Stands for an object of a class the program does not have, keeping it as it was read.
class TProbeStandIn : public TProbe {
  ZOR_CLASS(TProbeStandIn)
  using TProbe::TProbe;
  // The parsed object with its properties and children, which the writer gives back in place of
  // the probe's own published properties.
  TFormObject Source;
};
ZOR_IMPLEMENT_CLASS(TProbeStandIn, TProbe) {}

TEST(FormReader, UnknownClassesCanBeKeptAsTheyWereRead) {
  const std::string Text =
      "object Form1: TProbeForm\n"
      "  object Button1: TProbe\n"
      "    object Speedy: TSpeedButton\n"
      "      Flat = True\n"
      "      Glyph.Data = {\n"
      "        0A0B}\n"
      "      OnClick = Nowhere\n"
      "      object Inner: TUnknownToo\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "  object Frame: TFrame2\n"
      "  end\n"
      "end\n";
  TReadOptions O;
  O.MakeUnknown = [](const TFormObject& N, TComponent*, TComponent* ARoot) -> TComponent* {
    if (N.ClassName == "TFrame2") return nullptr;
    auto* C = new TProbeStandIn(ARoot);
    C->Source = N;
    return C;
  };
  EXPECT_EQ(ErrorOf([&] { Read(Text, O); }), "f.dfm(12,17): Class TFrame2 not found") << "refused by the maker";
  EXPECT_EQ(TProbe::Live, 0) << "nothing of the failed read is left";

  // Cuts the text before the refused object and closes the root again.
  const std::string Kept = Text.substr(0, Text.find("  object Frame")) + "end\n";
  auto Form = Read(Kept, O);
  auto* S = dynamic_cast<TProbeStandIn*>(Form->FindComponent("Speedy"));
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->Parent(), Form->FindComponent("Button1")) << "in its place";
  EXPECT_EQ(Form->FindComponent("Inner"), nullptr) << "its children stay in its text";
  // Flat, Glyph.Data and OnClick. The handler Nowhere exists nowhere, but kept properties are not
  // applied, so nothing complains.
  EXPECT_EQ(S->Source.Props.size(), 3u);
  TWriteOptions W;
  W.StoredObject = [](TComponent* C) -> const TFormObject* {
    auto* P = dynamic_cast<TProbeStandIn*>(C);
    return P ? &P->Source : nullptr;
  };
  EXPECT_EQ(WriteFormText(Form.get(), W), Kept);
  // Source still says Speedy; the name written must be that of the component.
  S->SetName("Fast");
  const TFormObject One = FormObjectOf(Form.get(), S, W);
  // Level 1 indents by two spaces, and the first 28 characters are exactly the object line with
  // its line break.
  EXPECT_EQ(FormObjectText(One, 1).substr(0, 28), "  object Fast: TSpeedButton\n") << "under its present name";
  EXPECT_EQ(FormObjectText(FormObjectOf(Form.get(), Form->FindComponent("Button1"))).substr(0, 23),
            "object Button1: TProbe\n");
}

// ------------------------------------------------------------ writing

// NOTE: the text is the writer's own output; reading it and writing again must not change a byte.
const char* const Canonical =
    "object Form1: TProbeForm\n"
    "  Tag = 7\n"
    "  Width = 300\n"
    "  Caption =\n"
    "    'A caption long enough to be split over more than one line, with ' +\n"
    "    'a quote '' and a tab'#9'inside'\n"
    "  Ratio = 0.1\n"
    "  Style = []\n"
    "  Color = clRed\n"
    "  OnClick = ButtonClick\n"
    "  Left = 52\n"
    "  Top = 20\n"
    "  object Button1: TProbe\n"
    "    Caption = 'Go'\n"
    "    Align = paClient\n"
    "    Checked = True\n"
    "    Style = [psBold, psUnderline]\n"
    "    Color = 4660\n"
    "    Buddy = Form1\n"
    "    Lines.Strings = (\n"
    "      'first'\n"
    "      ''\n"
    "      'caf'#233\n"
    "      'a list line that is longer than sixty-four characters goes on he' +\n"
    "      're')\n"
    "    Font.Name = 'Arial'\n"
    "    Font.Size = 10\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'one'\n"
    "        Value = -1\n"
    "      end\n"
    "      item\n"
    "      end>\n"
    "    OnClick = ButtonClick\n"
    "    object TProbe\n"
    "      Ratio = 1e+20\n"
    "    end\n"
    "  end\n"
    "  object Button2: TProbe\n"
    "    Buddy = Button1\n"
    "  end\n"
    "end\n";

// Canonical covers the writer's layout rules: strings are split after 64 characters, bytes outside
// plain ASCII become codes such as #233, the root's empty Style is written because [psBold] is the
// default, and an object without a name shows only its class.
TEST(FormWriter, RoundTripIsTextIdentical) {
  auto Form = Read(Canonical);
  EXPECT_EQ(WriteFormText(Form.get()), Canonical);
}

TEST(FormWriter, LeavesOutDefaultsAndWritesWhatCodeSet) {
  TProbeForm F(nullptr);
  F.SetName("F");
  // These assignments repeat the defaults. The writer compares values and does not care whether
  // code has set them, so nothing appears.
  F.Checked = false;
  F.Style = 1u << psBold;
  F.Font()->SetSize(8);
  EXPECT_EQ(WriteFormText(&F), "object F: TProbeForm\nend\n");
  auto* B = new TProbe(&F);
  B->SetName("B");
  // Puts B among the children of F. As F also owns it, GetChildren passes it on when F is the
  // root.
  B->SetParentComponent(&F);
  B->Ratio = 45000.25;
  // A quote within quotes is doubled, so the single quote becomes '''' between the codes #1 and
  // #255.
  B->Lines()->Add(std::string("\x01'\xff", 3));
  // The upper half holds Top and the lower half Left, both unsigned: 0xFFFF is written as 65535,
  // not -1, and the zero Left is left out.
  B->SetDesignInfo(static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(WriteFormText(&F),
            "object F: TProbeForm\n"
            "  object B: TProbe\n    Ratio = 45000.25\n    Lines.Strings = (\n      #1''''#255)\n"
            "    Top = 65535\n  end\nend\n");
}

TEST(FormWriter, FilesOnDisk) {
  const char* Base = std::getenv("ZOR_TEST_TMP");
  // The process number keeps test runs at the same time out of each other's folder.
  const auto Dir = std::filesystem::path(Base ? Base : "/tmp") / ("filer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  const std::string File = (Dir / "form1.dfm").string();
  {
    // The form is freed at the end of this block, so the second one can only come from the file.
    auto Form = Read(Canonical);
    WriteForm(File, Form.get());
  }
  std::unique_ptr<TComponent> Again(ReadForm(File, nullptr));
  EXPECT_EQ(WriteFormText(Again.get()), Canonical);
  const std::string Missing = (Dir / "none.dfm").string();
  EXPECT_EQ(ErrorOf([&] { ReadForm(Missing, nullptr); }), "Cannot open file \"" + Missing + "\"");
  // A folder gets a message of its own rather than failing later as an unreadable form.
  EXPECT_EQ(ErrorOf([&] { ReadForm(Dir.string(), nullptr); }),
            "Cannot open file \"" + Dir.string() + "\": it is a folder, not a form file");
  std::filesystem::remove_all(Dir);
}

// ------------------------------------------------------------ properties by path

TEST(PropertyPath, AssignsAtOnceWithTheReadersRules) {
  // F is the root for all the calls below: references and handler names are looked up there, while
  // P is the object being changed.
  TProbeForm F(nullptr);
  F.SetName("F");
  auto* P = new TProbe(&F);
  P->SetName("P");
  SetPropertyPath(&F, P, "font.size", ParseFormValue("12"));
  SetPropertyPath(&F, P, "Lines.Strings", ParseFormValue("('a' 'b')"));
  // There is no later step to wait for, so the component referred to must already exist.
  SetPropertyPath(&F, P, "Buddy", ParseFormValue("F"));
  SetPropertyPath(&F, P, "OnClick", ParseFormValue("ButtonClick"));
  EXPECT_EQ(P->Font()->Size(), 12);
  EXPECT_EQ(P->Lines()->CommaText(), "a,b");
  EXPECT_EQ(P->Buddy(), &F);
  EXPECT_EQ(P->OnClick.MethodName(), "ButtonClick");
  // Walks to the last part of the path and returns the object that holds it together with the
  // property, here the font and not P.
  const TPropertyTarget T = FindPropertyPath(P, "Font.Name");
  EXPECT_EQ(T.Object, P->Font());
  EXPECT_EQ(T.Prop->Name, "Name");

  // The texts match the reader's without a place, as there is no file. What a setter throws comes
  // through unchanged, so only "unlucky" is left.
  const struct {
    const char* Path;
    const char* Value;
    const char* Error;
  } Bad[] = {
      {"Nope", "1", "Property P.Nope does not exist in TProbe"},
      {"Width", "'x'", "Invalid property value for P.Width: 'x' (expected Integer)"},
      {"Buddy", "Q", "Unresolved reference to Q in P.Buddy"},
      {"OnClick", "Q", "Method Q does not exist in TProbeForm (P.OnClick)"},
      {"Width", "13", "unlucky"},
  };
  for (const auto& C : Bad)
    EXPECT_EQ(ErrorOf([&] { SetPropertyPath(&F, P, C.Path, ParseFormValue(C.Value)); }), C.Error) << C.Path;
  EXPECT_EQ(ErrorOf([&] { FindPropertyPath(P, "Font.Nope"); }), "Property P.Font.Nope does not exist in TProbeFont");
}

}  // namespace
