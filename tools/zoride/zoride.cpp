// zoride: opens a form file in the headless IDE with a design package installed and acts on
// it as a developer would: palette, verbs, inspector, the component list editor window,
// dropping, deleting and renaming components, and storing the form again.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ide/IdeHost.h"
#include "platform/os/ZorOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Parses a command line of a package, a form file and actions, then drives a TIdeHost through the
// actions. Main reads the options, turns each remaining argument into a TAction whose field count
// fits its entry in Shapes, and builds a TSession, whose constructor loads the package and opens
// the form. TSession::Run picks the method for each verb. The actions share the designer's
// selection and the open editor windows, so rows, pick, popup, menu, key, activate and close need
// a window that is already open. The first exception ends the run, after which Main still checks
// for unwritten changes.
const char* const Usage =
    "Usage: zoride [--package LIB] FORM [ACTION]...\n"
    "Opens the form file FORM in the designer with the design package LIB installed (by\n"
    "default the one beside zoride, else the one in the library folder of its install, else\n"
    "the one built for this generation) and runs the actions from left to right.\n"
    "\n"
    "Actions:\n"
    "  palette                 each palette page and its classes, each with its bitmap's\n"
    "                          size and colours\n"
    "  bitmap:CLASS            the palette bitmap of a class\n"
    "  verbs:COMP              the component editor's verbs, as \"N: caption\"\n"
    "  verb:COMP:N             runs verb N\n"
    "  edit:COMP               double-clicks the component\n"
    "  inspect[:COMP]          the inspector's rows for COMP or the selection\n"
    "  select:NAME[,NAME]...   sets the designer's selection\n"
    "  propedit:COMP.PROP      clicks the ellipsis button of a property\n"
    "  rows:COMP               the caption and rows of COMP's editor window\n"
    "                          (\"*\" a selected row, \">\" the row at the item index)\n"
    "  pick:COMP:ROW[,ROW]...  selects those rows of the window (each a row number from 0 or\n"
    "                          a row's text), the item index on the last\n"
    "  popup:COMP              opens the window's popup menu and lists its items\n"
    "  menu:COMP:CAPTION       clicks the item of the popup or its submenu with that caption,\n"
    "                          given with or without its '&'\n"
    "  key:COMP:KEY            presses a key (Del, Ctrl+A, ...) in the window\n"
    "  activate:COMP           activates the window\n"
    "  close:COMP              closes the window\n"
    "  show:COMP               opens COMP's editor window on the display and waits until the\n"
    "                          person closes it (an error without a display)\n"
    "  drop:CLASS[:NAME]       drops a new component of a palette class on the form\n"
    "  delete:NAME             deletes a component\n"
    "  rename:NAME:NEW         renames a component\n"
    "  write[:FILE]            the form as the IDE stores it, to FILE or standard output\n"
    "  state                   the designer's count of modified notices and its selection\n"
    "  unload                  unloads the design package; the components of its classes\n"
    "                          stay in the form and are written as they were (refused\n"
    "                          while another component refers to one of them)\n"
    "\n"
    "Components of classes the IDE does not have are kept and written back as they were read.\n"
    "A message box prints \"Information:\" and its text on one line, line feeds as \\n and\n"
    "carriage returns as \\r.\n"
    "A verb, menu item, row or key that is not there is an error, as is a key that nothing\n"
    "in the window handles.\n"
    "\n"
    "Exit status: 0 done, 1 an action failed, 2 a wrong command line, 3 the actions ran but\n"
    "the form was changed after it was last written (the changes are lost; end with write:FILE\n"
    "to keep them).\n";

// A wrong command line.
struct TUsageError {
  std::string Message;
};

// One action as given: its verb and the fields after it.
struct TAction {
  std::string Verb;
  std::vector<std::string> Args;
};

// Cuts S at the first AMaxParts - 1 separators and leaves the rest in the last part: 'a:b:c' with
// 2 gives 'a' and 'b:c'. npos as AMaxParts means no limit. There is at least one part, since an
// empty S gives one empty string.
std::vector<std::string> Split(const std::string& S, char ASep, size_t AMaxParts) {
  std::vector<std::string> R;
  size_t Start = 0;
  while (R.size() + 1 < AMaxParts) {
    const size_t At = S.find(ASep, Start);
    if (At == std::string::npos) break;
    R.push_back(S.substr(Start, At - Start));
    Start = At + 1;
  }
  R.push_back(S.substr(Start));
  return R;
}

int ToInt(const std::string& S, const std::string& AAction) {
  int32_t V = 0;
  if (!TryStrToInt(S, V)) throw TUsageError{"'" + S + "' is not a number in '" + AAction + "'"};
  return V;
}

// How many fields each verb takes (least, most); the last field keeps any further colons.
struct TVerbShape {
  const char* Verb;
  size_t Min, Max;
};
// TSession::Run indexes Args by these counts without testing them, and does nothing for a verb it
// does not know. A verb therefore needs both an entry here and a line in Run.
constexpr TVerbShape Shapes[] = {
    {"palette", 0, 0}, {"bitmap", 1, 1}, {"verbs", 1, 1},    {"verb", 2, 2},     {"edit", 1, 1},
    {"inspect", 0, 1}, {"select", 1, 1}, {"propedit", 1, 1}, {"rows", 1, 1},     {"pick", 2, 2},
    {"popup", 1, 1},   {"menu", 2, 2},   {"key", 2, 2},      {"activate", 1, 1}, {"close", 1, 1},
    {"drop", 1, 2},    {"delete", 1, 1}, {"rename", 2, 2},   {"write", 0, 1},    {"state", 0, 0},
    {"unload", 0, 0},  {"show", 1, 1}};

TAction ParseAction(const std::string& AText) {
  const size_t Colon = AText.find(':');
  TAction A{AText.substr(0, Colon), {}};
  for (const TVerbShape& S : Shapes) {
    if (A.Verb != S.Verb) continue;
    // A verb that takes no fields still splits into one part, so that 'palette:x', and even
    // 'palette:', has a field too many and is refused. 'write:' gives one empty field, which Write
    // treats like no field.
    if (Colon != std::string::npos) A.Args = Split(AText.substr(Colon + 1), ':', S.Max == 0 ? 1 : S.Max);
    if (A.Args.size() < S.Min || A.Args.size() > S.Max) throw TUsageError{"wrong arguments in '" + AText + "'"};
    if (A.Verb == "verb") ToInt(A.Args[1], AText);
    if (A.Verb == "key" && TextToShortCut(A.Args[1]) == 0) throw TUsageError{"unknown key in '" + AText + "'"};
    if (A.Verb == "propedit" && A.Args[0].find('.') == std::string::npos)
      throw TUsageError{"'" + AText + "' names no property"};
    return A;
  }
  throw TUsageError{"unknown action '" + AText + "'"};
}

// The palette bitmap in words: its size and colours when it is a bitmap file.
std::string DescribeBitmap(const TMetaClass& AClass) {
  // Reads the header of a BMP file: width at byte 18, height at 22, bits per pixel at 28, all
  // little-endian.
  const TResource* R = TIdeHost::PaletteBitmap(AClass);
  if (!R) return "no bitmap";
  const std::string_view B = R->Bytes();
  auto Le = [&](size_t At, size_t N) {
    uint32_t V = 0;
    // The bytes 18 00 00 00 (hex) give 0x18, or 24. Going through uint8_t matters: a char of F0
    // may be negative and would sign-extend into the higher bits of V.
    for (size_t I = 0; I < N; ++I) V |= static_cast<uint32_t>(static_cast<uint8_t>(B[At + I])) << (8 * I);
    return V;
  };
  // 30 bytes are needed because the last field read ends at 28 + 2. The limit of 32 keeps the
  // shift below within int64_t: a depth of 4 gives 1 << 4 = 16 colours, and 32 gives 4294967296,
  // more than a 32-bit integer holds.
  if (B.size() < 30 || B.substr(0, 2) != "BM" || Le(28, 2) > 32) return IntToStr(B.size()) + " bytes";
  return IntToStr(static_cast<int32_t>(Le(18, 4))) + "x" + IntToStr(static_cast<int32_t>(Le(22, 4))) + ", " +
         IntToStr(int64_t{1} << Le(28, 2)) + " colours";
}

class TSession {
public:
  // The package goes in first, so that its classes are there when the form file is read.
  TSession(const std::string& APackage, const std::string& AFormFile) {
    FHost.LoadPackage(APackage);
    FForm = &FHost.OpenForm(AFormFile);
  }

  void Run(const TAction& A) {
    const std::string& V = A.Verb;
    if (V == "palette") return Palette();
    if (V == "bitmap") return Bitmap(PaletteClass(A.Args[0]));
    if (V == "verbs") return Verbs(Comp(A.Args[0]));
    if (V == "verb") return Verb(Comp(A.Args[0]), StrToInt(A.Args[1]));
    if (V == "edit") return FForm->Edit(Comp(A.Args[0]));
    if (V == "inspect") return Inspect(A.Args.empty() ? FForm->Designer().Selection() : std::vector{Comp(A.Args[0])});
    if (V == "select") return Select(A.Args[0]);
    if (V == "propedit") return PropEdit(A.Args[0]);
    if (V == "rows") return Rows(Window(A.Args[0]));
    if (V == "pick") return Pick(Window(A.Args[0]), A.Args[1]);
    if (V == "popup") return PrintMenu(OpenPopup(Window(A.Args[0]))->Items(), "");
    if (V == "menu") return ClickMenu(Window(A.Args[0]), A.Args[1]);
    if (V == "key") return Key(Window(A.Args[0]), A.Args[1]);
    if (V == "activate") return Window(A.Args[0])->Show();
    if (V == "close") return Window(A.Args[0])->Close();
    if (V == "show") return Show(A.Args[0]);
    if (V == "drop") return Drop(A.Args);
    if (V == "delete") return FForm->Delete(Comp(A.Args[0]));
    if (V == "rename") return FForm->Rename(Comp(A.Args[0]), A.Args[1]);
    if (V == "write") return Write(A.Args);
    if (V == "state") return State();
    if (V == "unload") return Unload();
  }

  void ProcessMessages() { FHost.ProcessMessages(); }
  // Whether the form holds changes that no write: has stored.
  bool Unsaved() const { return FForm->Unsaved(); }

private:
  static void Out(const std::string& ALine) { std::cout << ALine << '\n'; }

  TComponent* Comp(const std::string& AName) const { return FForm->FindComponent(AName); }

  const TMetaClass& PaletteClass(const std::string& AName) const {
    if (const TMetaClass* C = FindPaletteClass(AName)) return *C;
    throw Exception("Class " + AName + " is not on the palette");
  }

  TCustomForm* Window(const std::string& AName) const {
    TComponent* C = Comp(AName);
    if (TCustomForm* W = FForm->EditorWindow(C)) return W;
    throw Exception("No editor window is open for " + C->Name());
  }

  // Takes the first list box among the window's own components, in their order, so in a window
  // with several lists that is the one that rows, pick and popup act on.
  static TCustomListBox* ListOf(TCustomForm* AWindow) {
    for (int I = 0; I < AWindow->ComponentCount(); ++I)
      if (auto* L = dynamic_cast<TCustomListBox*>(AWindow->Components(I))) return L;
    throw Exception("Window " + AWindow->Caption() + " has no list");
  }

  void Palette() {
    for (const TPalettePage& P : FHost.Palette()) {
      std::string Line = P.Name + ":";
      for (size_t I = 0; I < P.Classes.size(); ++I)
        Line += (I ? ", " : " ") + P.Classes[I]->ClassName() + " (" + DescribeBitmap(*P.Classes[I]) + ")";
      Out(Line);
    }
  }

  static void Bitmap(const TMetaClass& AClass) { Out(AClass.ClassName() + ": " + DescribeBitmap(AClass)); }

  void Verbs(TComponent* C) {
    const std::vector<std::string> V = FForm->Verbs(C);
    for (size_t I = 0; I < V.size(); ++I) Out(IntToStr(static_cast<int64_t>(I)) + ": " + V[I]);
  }

  void Verb(TComponent* C, int AIndex) {
    const size_t Count = FForm->Verbs(C).size();
    if (Count == 0) throw Exception(C->Name() + " has no verbs: no component editor of its own");
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= Count)
      throw Exception(C->Name() + " has no verb " + IntToStr(AIndex) + " (its verbs are 0 to " +
                      IntToStr(static_cast<int64_t>(Count) - 1) + ")");
    FForm->ExecuteVerb(C, AIndex);
  }

  void Inspect(const std::vector<TComponent*>& ASelection) {
    for (const TInspectorRow& R : FForm->Inspect(ASelection)) Out(R.Name + " = " + R.Value);
  }

  void Select(const std::string& ANames) {
    std::vector<TComponent*> Selection;
    // npos lifts the limit on parts. Empty names are dropped, so 'select:' hands over an empty
    // list and a trailing comma is ignored. The list is complete before the designer is touched.
    for (const std::string& N : Split(ANames, ',', std::string::npos))
      if (!N.empty()) Selection.push_back(Comp(N));
    FForm->Activate();
    FForm->Designer().SetSelection(Selection);
  }

  void PropEdit(const std::string& APath) {
    // ParseAction has made sure of the dot. Only the first one splits, so 'Reg1.Font.Name' names
    // the component 'Reg1' and the property path 'Font.Name'.
    const size_t Dot = APath.find('.');
    FForm->PropertyEdit(Comp(APath.substr(0, Dot)), APath.substr(Dot + 1));
  }

  void Rows(TCustomForm* W) {
    Out(W->Caption() + (W->Visible() ? "" : " (hidden)"));
    TCustomListBox* L = ListOf(W);
    for (int I = 0; I < L->Items()->Count(); ++I)
      Out(std::string(L->Selected(I) ? "*" : " ") + (L->ItemIndex() == I ? ">" : " ") + " " + L->Items()->Strings(I));
  }

  // A row by its number, else by its text (without regard to case).
  static int RowOf(TCustomListBox* L, TCustomForm* W, const std::string& ARow) {
    int32_t I = 0;
    // A number wins over a text: '2' is row 2 even when another row reads '2', and a number out of
    // range is an error without a search by text.
    if (TryStrToInt(ARow, I)) {
      if (I < 0 || I >= L->Items()->Count())
        throw EListError("Window " + W->Caption() + " has no row " + ARow + " (it has " +
                         IntToStr(L->Items()->Count()) + ")");
      return I;
    }
    for (int R = 0; R < L->Items()->Count(); ++R)
      if (SameText(L->Items()->Strings(R), ARow)) return R;
    throw EListError("Window " + W->Caption() + " has no row " + ARow);
  }

  // As a developer picks rows: a click on the first, Ctrl and a click on each further one.
  void Pick(TCustomForm* W, const std::string& ARows) {
    TCustomListBox* L = ListOf(W);
    std::vector<int> Rows;
    for (const std::string& S : Split(ARows, ',', std::string::npos)) Rows.push_back(RowOf(L, W, S));
    W->Show();
    L->ClearSelection();
    bool First = true;
    for (const int I : Rows) {
      // A click with Ctrl toggles a row, so one that is already selected is unselected first and
      // the click selects it again. Picking 1,2,1 thus ends with rows 1 and 2 selected and the
      // item index on 1; without this line the last click would unselect row 1.
      if (!First && L->Selected(I)) L->SetSelected(I, false);
      L->ClickItem(I, First ? TShiftState{0} : TShiftState{ssCtrl});
      First = false;
    }
  }

  // The popup component is set before Popup, so that handlers run by the opening can see which
  // control the menu belongs to. The menu is handed back still open: the popup action leaves it
  // so, and ClickMenu closes it before clicking.
  static TPopupMenu* OpenPopup(TCustomForm* W) {
    TCustomListBox* L = ListOf(W);
    TPopupMenu* M = L->PopupMenu();
    if (!M) throw Exception("The list of window " + W->Caption() + " has no popup menu");
    W->Show();
    M->SetPopupComponent(L);
    M->Popup(L->Left(), L->Top());
    return M;
  }

  void PrintMenu(TMenuItem* AItem, const std::string& AIndent) {
    for (int I = 0; I < AItem->Count(); ++I) {
      TMenuItem* Sub = AItem->Items(I);
      Out(AIndent + Sub->Caption() + (Sub->Enabled() ? "" : " (disabled)"));
      PrintMenu(Sub, AIndent + "  ");
    }
  }

  // A caption as it shows: "&&" is an ampersand, a single '&' only marks the accelerator.
  static std::string Shown(const std::string& ACaption) {
    std::string R;
    for (size_t I = 0; I < ACaption.size(); ++I) {
      if (ACaption[I] == '&' && ++I == ACaption.size()) break;
      R += ACaption[I];
    }
    return R;
  }

  // The item of that caption, as written or as shown; the exact spelling wins.
  static TMenuItem* FindItem(TMenuItem* AItem, const std::string& ACaption, bool AsShown) {
    for (int I = 0; I < AItem->Count(); ++I) {
      TMenuItem* Sub = AItem->Items(I);
      if (AsShown ? Shown(Sub->Caption()) == Shown(ACaption) : Sub->Caption() == ACaption) return Sub;
      if (TMenuItem* Found = FindItem(Sub, ACaption, AsShown)) return Found;
    }
    return nullptr;
  }

  void ClickMenu(TCustomForm* W, const std::string& ACaption) {
    // The popup is opened before the search, since a handler that runs on opening may add, rename
    // or disable items.
    TPopupMenu* M = OpenPopup(W);
    TMenuItem* Item = FindItem(M->Items(), ACaption, false);
    // This second pass starts only when no item of the whole menu, submenus included, is spelled
    // exactly so. Both captions then lose their marks, so 'Load' finds '&Load'.
    if (!Item) Item = FindItem(M->Items(), ACaption, true);
    if (!Item) throw Exception("The popup menu of window " + W->Caption() + " has no item " + ACaption);
    if (!Item->Enabled()) throw Exception("Menu item " + ACaption + " is disabled");
    M->ClosePopup();
    Item->Click();
  }

  void Key(TCustomForm* W, const std::string& AKey) {
    W->Show();
    if (!W->ActiveControl()) W->SetActiveControl(ListOf(W));
    uint16_t Key = 0;
    TShiftState Shift = 0;
    ShortCutToKey(TextToShortCut(AKey), Key, Shift);
    // IsShortCut both tries the key and tells whether something handled it, so this test is the
    // key press itself.
    if (!W->IsShortCut(Key, Shift)) throw Exception("Nothing in window " + W->Caption() + " handles the key " + AKey);
  }

  // The editor window as a person uses it: shown on the display, the application's loop
  // running until the window is closed.
  void Show(const std::string& AName) {
    if (ZorOS::GetEnv("ZOR_WIDGETSET") == "headless")
      throw EInvalidOperation("Cannot show the editor window: ZOR_WIDGETSET chooses the headless widget set");
    ZorWS::UseWidgetSet("qt");
    if (!FForm->EditorWindow(Comp(AName))) FForm->Edit(Comp(AName));
    Application->SetMainForm(Window(AName));
    Application->Run();
    Application->SetMainForm(nullptr);
  }

  void Drop(const std::vector<std::string>& AArgs) {
    FForm->Drop(PaletteClass(AArgs[0]), AArgs.size() > 1 ? AArgs[1] : std::string());
  }

  void Write(const std::vector<std::string>& AArgs) {
    // A file name that is absent or empty means standard output. There only the text is fetched,
    // so MarkStored has to tell the form that it was written; otherwise Main would report lost
    // changes and end with status 3.
    if (!AArgs.empty() && !AArgs[0].empty()) return FForm->Write(AArgs[0]);
    std::cout << FForm->WriteText();
    FForm->MarkStored();
  }

  void State() {
    const TIdeDesigner& D = FForm->Designer();
    std::string Names;
    for (TComponent* C : D.Selection()) Names += (Names.empty() ? "" : ", ") + C->Name();
    Out("Modified: " + IntToStr(D.ModifiedCount()));
    Out("Selection: " + (Names.empty() ? std::string("(none)") : Names));
  }

  // Unloads the last package first and asks for the list again each time, as it shrinks with each
  // unload. An exception from an unload ends the loop with the packages before that one still
  // loaded.
  void Unload() {
    while (!FHost.Packages().empty()) FHost.UnloadPackage(FHost.Packages().back()->Info.Name);
  }

  TIdeHost FHost;
  TDesignedForm* FForm = nullptr;
};

// The design package beside the program, else where an install puts it, else the one built.
std::string DefaultPackage() {
  const std::string Folder = ExtractFilePath(ZorOS::ModuleFileName());
  for (const char* Relative : {ZORIDE_PACKAGE_FILE, ZORIDE_PACKAGE_INSTALLED})
    if (FileExists(Folder + Relative)) return Folder + Relative;
  return ZORIDE_PACKAGE_BUILT;
}

int Main(int argc, char** argv) {
  std::optional<std::string> Package;
  std::vector<std::string> Args(argv + 1, argv + argc);
  size_t I = 0;
  // rfind with position 0 is a prefix test. Options end at the first argument without '--', so one
  // given after the form file is parsed as an action and refused.
  for (; I < Args.size() && Args[I].rfind("--", 0) == 0; ++I) {
    const std::string& A = Args[I];
    if (A == "--help") {
      std::cout << Usage;
      return 0;
    }
    if (A == "--version") {
      std::cout << "zoride " ZORIDE_VERSION " (ZorRegComp, generation " << ZOR_VCL_VERSION << ")\n";
      return 0;
    }
    if (A == "--package" || A.rfind("--package=", 0) == 0) {
      // '--package' has 9 characters, so a longer A is the '--package=' form, whose value starts
      // at 10. '--package=' alone gives an empty value and is refused; when the option is repeated
      // the last one counts.
      const bool Joined = A.size() > 9;
      if (!Joined && I + 1 >= Args.size()) throw TUsageError{"--package needs a file"};
      Package = Joined ? A.substr(10) : Args[++I];
      if (Package->empty()) throw TUsageError{"--package needs a file"};
    } else {
      throw TUsageError{"unknown option '" + A + "'"};
    }
  }
  if (I >= Args.size()) throw TUsageError{"no form file given"};
  const std::string FormFile = Args[I++];
  std::vector<TAction> Actions;
  for (; I < Args.size(); ++I) Actions.push_back(ParseAction(Args[I]));

  // Stands outside the try block: a package or form that cannot be opened goes to main's handlers,
  // since there is no form yet to ask for unsaved changes.
  TSession Session(Package ? *Package : DefaultPackage(), FormFile);
  int Status = 0;
  try {
    for (const TAction& A : Actions) {
      Session.Run(A);
      // Messages waiting after an action are handled before the next one, and inside the try
      // block, so an exception from them also counts as a failed action.
      Session.ProcessMessages();
    }
  } catch (const std::exception& E) {
    std::cout.flush();
    std::cerr << "zoride: " << E.what() << '\n';
    Status = 1;
  }
  if (Session.Unsaved()) {
    std::cout.flush();
    std::cerr << "zoride: the form " << FormFile << " was changed and not written; the changes are lost\n";
    // A failed action keeps status 1 even when changes are lost as well; the message is printed in
    // both cases.
    if (Status == 0) Status = 3;
  }
  return Status;
}

}  // namespace

int main(int argc, char** argv) {
  // TUsageError does not derive from std::exception, so it needs its own handler here, which gives
  // status 2 instead of 1.
  try {
    const int Status = Main(argc, argv);
    std::cout.flush();
    return Status;
  } catch (const TUsageError& E) {
    std::cout.flush();
    std::cerr << "zoride: " << E.Message << "\nTry 'zoride --help'.\n";
    return 2;
  } catch (const std::exception& E) {
    std::cout.flush();
    std::cerr << "zoride: " << E.what() << '\n';
    return 1;
  }
}
