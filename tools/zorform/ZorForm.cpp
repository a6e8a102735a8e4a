// ZorForm: zorform's command line, read whole before anything runs, and its actions.
#include "tools/zorform/ZorForm.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/os/ZorOS.h"
#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "runtime/ZorRegCo.h"

namespace {

// Turns a command line into a list of checked actions, builds the form named by the first argument
// and performs the actions on it in order. ZorFormMain answers --help and --version, has
// ParseAction (and ParseCall for value operations) turn each later argument into a TAction before
// the form file is opened, and then hands them one by one to a TRunner, which owns the form for
// the length of the run. Operations are looked up in one table while parsing, so a TAction carries
// a pointer to its entry. A TReportExceptions spans the runner's life.
const char* const HelpText =
    "Usage: zorform FORM [ACTION]...\n"
    "       zorform --help | --version\n"
    "Runs FORM, a text form file, as a program runs its main form, then performs the actions\n"
    "from left to right. At the end the form is destroyed; nothing is saved by itself.\n"
    "\n"
    "Actions:\n"
    "  NAME.PROP=VALUE     assign the published property PROP (may be dotted) of component\n"
    "                      NAME (the form's name stands for the form); VALUE as in a form\n"
    "                      file: 'text', 12, True, rtIniFile, ('a' 'b'); for a string\n"
    "                      property any other VALUE is the text itself\n"
    "  save, load          Save or Load of every TZorRegComp on the form, in the form's order\n"
    "                      (an error when the form has none)\n"
    "  save:NAME, load:NAME  the same for the TZorRegComp NAME\n"
    "  free:NAME           destroy component NAME as the program would\n"
    "  call:NAME:OPERATION[:ARG]...\n"
    "                      call a value operation of the TZorRegComp NAME and print what it\n"
    "                      gives, one item a line:\n"
    "                        ReadString:VALUENAME:DEFAULT   WriteString:VALUENAME:VALUE\n"
    "                        ReadInteger:VALUENAME:DEFAULT  WriteInteger:VALUENAME:VALUE\n"
    "                        ReadBool:VALUENAME:DEFAULT     WriteBool:VALUENAME:VALUE\n"
    "                        ReadSections  ReadSectionValues  EraseSection\n"
    "  print               write the whole form as it now stands, as the form writer does\n"
    "  show                show the form as the main form in a window on the display and run\n"
    "                      until the window is closed; the actions after it then run (an\n"
    "                      error without a display)\n"
    "  snapshot:FILE.png   render the form as it now stands into a PNG file, with a display\n"
    "                      or without one\n"
    "\n"
    "The form's root is a plain TForm whatever class the file names; its event bindings to\n"
    "the root's own methods are kept and do nothing. Booleans are True or False.\n"
    "A stored value that the form's automatic restore cannot read is reported on standard\n"
    "error, and the run goes on.\n"
    "Exit status: 0 on success, 1 when an operation raised an exception, 2 on a wrong\n"
    "command line.\n";

// A wrong command line: exit status 2.
class EUsage : public Exception {
public:
  using Exception::Exception;
};

bool StartsWith(const std::string& S, std::string_view Prefix) { return S.compare(0, Prefix.size(), Prefix) == 0; }

// AValue is written only on success, so a caller's value survives a false return. SameText ignores
// case, so 'true' and 'TRUE' pass as well.
bool TryStrToBool(const std::string& S, bool& AValue) {
  if (SameText(S, "True") || S == "1") return AValue = true, true;
  if (SameText(S, "False") || S == "0") return AValue = false, true;
  return false;
}

// What the second argument of an operation must be.
enum TArgKind { akText, akInteger, akBool };

using TOperationCode = std::function<void(TZorRegComp&, const std::vector<std::string>&, std::ostream&)>;

void PrintLines(const TStrings& L, std::ostream& Out) {
  for (int I = 0; I < L.Count(); ++I) Out << L.Strings(I) << "\n";
}

// One row for each value operation: the name matched after call:NAME:, the exact number of
// arguments, and what the second one must parse as. Second is looked at only when Arity is 2, so
// akText in the rows without arguments has no effect. The code may index A and convert A[1]
// without further tests because ParseCall has already refused a wrong count or an unreadable
// value.
const struct TOperation {
  const char* Name;
  int Arity;
  TArgKind Second;
  TOperationCode Code;
} Operations[] = {
    {"ReadString", 2, akText,
     [](TZorRegComp& R, const auto& A, std::ostream& Out) { Out << R.ReadString(A[0], A[1]) << "\n"; }},
    {"ReadInteger", 2, akInteger,
     [](TZorRegComp& R, const auto& A, std::ostream& Out) { Out << R.ReadInteger(A[0], StrToInt(A[1])) << "\n"; }},
    {"ReadBool", 2, akBool,
     [](TZorRegComp& R, const auto& A, std::ostream& Out) {
       bool D = false;
       TryStrToBool(A[1], D);
       Out << (R.ReadBool(A[0], D) ? "True" : "False") << "\n";
     }},
    {"WriteString", 2, akText, [](TZorRegComp& R, const auto& A, std::ostream&) { R.WriteString(A[0], A[1]); }},
    {"WriteInteger", 2, akInteger,
     [](TZorRegComp& R, const auto& A, std::ostream&) { R.WriteInteger(A[0], StrToInt(A[1])); }},
    {"WriteBool", 2, akBool,
     [](TZorRegComp& R, const auto& A, std::ostream&) {
       bool V = false;
       TryStrToBool(A[1], V);
       R.WriteBool(A[0], V);
     }},
    {"ReadSections", 0, akText,
     [](TZorRegComp& R, const auto&, std::ostream& Out) {
       TStringList L;
       R.ReadSections(&L);
       PrintLines(L, Out);
     }},
    {"ReadSectionValues", 0, akText,
     [](TZorRegComp& R, const auto&, std::ostream& Out) {
       TStringList L;
       R.ReadSectionValues(&L);
       PrintLines(L, Out);
     }},
    {"EraseSection", 0, akText, [](TZorRegComp& R, const auto&, std::ostream&) { R.EraseSection(); }},
};

enum TActionKind { acAssign, acSave, acLoad, acFree, acCall, acPrint, acShow, acSnapshot };

// One action of the command line, checked before anything runs.
struct TAction {
  TActionKind Kind = acPrint;
  std::string Name;  // the component; empty for every TZorRegComp (save, load)
  std::string Prop, Value;
  const TOperation* Operation = nullptr;
  std::vector<std::string> Args;
};

// Refuses an empty name, because SaveOrLoad reads an empty TAction::Name as every TZorRegComp:
// 'save:' would otherwise save them all.
std::string NameAfter(const std::string& A, size_t APrefix) {
  std::string Name = A.substr(APrefix);
  if (Name.empty()) throw EUsage("a component name must follow '" + A + "'");
  return Name;
}

// call:NAME:OPERATION[:ARG]...; the last argument takes the rest, colons and all.
TAction ParseCall(const std::string& A) {
  // For call:Reg1:WriteString:Path:C:\x the text after 'call:' splits into Name 'Reg1', Op
  // 'WriteString' and Tail 'Path:C:\x'. The loop then takes 'Path' up to the next colon and, being
  // at the last argument, 'C:\x' whole.
  TAction R;
  R.Kind = acCall;
  const std::string Rest = A.substr(5);
  const size_t Colon = Rest.find(':');
  R.Name = Rest.substr(0, Colon);
  if (R.Name.empty() || Colon == std::string::npos) throw EUsage("'" + A + "' names no component and operation");
  std::string Tail = Rest.substr(Colon + 1);
  const size_t OpEnd = Tail.find(':');
  const std::string Op = Tail.substr(0, OpEnd);
  for (const TOperation& O : Operations)
    if (SameText(O.Name, Op)) R.Operation = &O;
  if (!R.Operation) throw EUsage("unknown operation '" + Op + "' in '" + A + "'");
  Tail = OpEnd == std::string::npos ? std::string() : Tail.substr(OpEnd + 1);
  const bool HasArgs = OpEnd != std::string::npos;
  for (int I = 0; HasArgs && I < R.Operation->Arity; ++I) {
    const size_t Next = Tail.find(':');
    // Running out of colons also ends the loop, which leaves Args one short when the value is
    // missing; the count test below turns that into an error. A trailing colon, as in
    // 'ReadString:Path:', gives an empty second argument, which passes that test.
    const bool Last = I == R.Operation->Arity - 1 || Next == std::string::npos;
    R.Args.push_back(Last ? Tail : Tail.substr(0, Next));
    if (Last) break;
    Tail = Tail.substr(Next + 1);
  }
  if (static_cast<int>(R.Args.size()) != R.Operation->Arity || (HasArgs && R.Operation->Arity == 0))
    throw EUsage(std::string(R.Operation->Name) + " takes " +
                 (R.Operation->Arity ? "a value name and a value" : "no arguments") + ": '" + A + "'");
  if (R.Operation->Arity < 2) return R;
  int32_t I = 0;
  bool B = false;
  if (R.Operation->Second == akInteger && !TryStrToInt(R.Args[1], I))
    throw EUsage("'" + R.Args[1] + "' is not a valid integer value");
  if (R.Operation->Second == akBool && !TryStrToBool(R.Args[1], B))
    throw EUsage("'" + R.Args[1] + "' is not a valid boolean value (True or False)");
  return R;
}

TAction ParseAction(const std::string& A) {
  TAction R;
  if (A == "print") return R;
  if (A == "show") {
    R.Kind = acShow;
    return R;
  }
  if (StartsWith(A, "snapshot:")) {
    R.Kind = acSnapshot;
    // For acSnapshot the Name field holds the file name, not a component.
    R.Name = A.substr(9);
    if (R.Name.empty()) throw EUsage("a file name must follow 'snapshot:'");
    return R;
  }
  if (A == "save" || A == "load") {
    R.Kind = A == "save" ? acSave : acLoad;
    return R;
  }
  const struct {
    const char* Prefix;
    TActionKind Kind;
  } Named[] = {{"save:", acSave}, {"load:", acLoad}, {"free:", acFree}};
  for (const auto& N : Named)
    if (StartsWith(A, N.Prefix)) {
      R.Kind = N.Kind;
      R.Name = NameAfter(A, std::string_view(N.Prefix).size());
      return R;
    }
  // Tested before the search for '=' and '.', so a call whose arguments contain them, such as
  // call:R:WriteString:a.b:x=y, is not taken for an assignment.
  if (StartsWith(A, "call:")) return ParseCall(A);
  const size_t Eq = A.find('=');
  const size_t Dot = A.find('.');
  // The first dot must stand before the first '=': 'A=1.5' has its only dot in the value and is
  // refused. Form1.Font.Name=a=b gives Name 'Form1', Prop 'Font.Name' and Value 'a=b'.
  if (Eq == std::string::npos || Dot == std::string::npos || Dot > Eq) throw EUsage("unknown action '" + A + "'");
  R.Kind = acAssign;
  R.Name = A.substr(0, Dot);
  R.Prop = A.substr(Dot + 1, Eq - Dot - 1);
  R.Value = A.substr(Eq + 1);
  if (R.Name.empty() || R.Prop.empty()) throw EUsage("'" + A + "' names no component and property");
  return R;
}

// The form as it runs, and the actions on it.
class TRunner {
public:
  // Has the form created as a plain TForm while FWrite keeps the class name from the file, so that
  // print writes that name back. The form is stored in FForm before AfterConstruction runs: when
  // that throws, the destructor of TRunner does not run, so the constructor has to free the form
  // itself.
  TRunner(const std::string& AFileName, std::ostream& AOut) : FOut(AOut) {
    FOptions.RootClass = &TForm::StaticClass();
    const TFormObject Tree = ParseFormText(ReadFormFileText(AFileName), AFileName);
    FWrite.RootClassName = Tree.ClassName;
    FForm = static_cast<TForm*>(CreateForm(Tree, AFileName, Application, FOptions));
    try {
      FForm->AfterConstruction();
    } catch (...) {
      FreeForm();
      throw;
    }
  }
  ~TRunner() { FreeForm(); }
  TRunner(const TRunner&) = delete;
  TRunner& operator=(const TRunner&) = delete;

  void Run(const TAction& A) {
    switch (A.Kind) {
      case acAssign: return Assign(A);
      case acSave:
      case acLoad: return SaveOrLoad(A);
      case acFree: return Free(A.Name);
      case acCall: return A.Operation->Code(Store(A.Name), A.Args, FOut);
      case acPrint: FOut << WriteFormText(&Form(), FWrite); return;
      case acShow: return Show();
      case acSnapshot: return Snapshot(A.Name);
    }
  }

private:
  // The actions reach the form through here, directly or by way of Find, so after the form itself
  // has been freed a later action raises this error instead of following a dead pointer.
  TForm& Form() const {
    if (!FForm) throw EInvalidOperation("The form has been destroyed");
    return *FForm;
  }

  // The form by its own name (in any case), else the form's component of that name.
  TComponent& Find(const std::string& AName) const {
    if (SameText(AName, Form().Name())) return Form();
    if (TComponent* C = Form().FindComponent(AName)) return *C;
    throw EComponentError("Component " + AName + " not found");
  }

  TZorRegComp& Store(const std::string& AName) const {
    TComponent& C = Find(AName);
    if (auto* R = dynamic_cast<TZorRegComp*>(&C)) return *R;
    throw EInvalidCast(AName + " is not a TZorRegComp");
  }

  void Assign(const TAction& A) {
    TComponent& C = Find(A.Name);
    // The property is looked up before the text is parsed, because its kind decides what a parse
    // failure means: an error for other kinds, plain text for a string property. If Caption is a
    // string property, Caption=12 parses as a number and is then replaced by the string '12',
    // while Caption='12' is already a string and loses its quotes.
    const TPropertyTarget T = FindPropertyPath(&C, A.Prop);
    const bool IsString = T.Prop->Kind == tkString;
    TFormValue V;
    try {
      V = ParseFormValue(A.Value);
    } catch (const EParserError& E) {
      if (!IsString)
        throw EFilerError("Invalid property value for " + A.Name + "." + A.Prop + ": " + A.Value + " (" +
                          E.Message() + ")");
    }
    // NOTE: a string property takes any text that is not a string literal as it stands.
    if (IsString && V.Kind != TFormValue::fvString) V = TFormValue::String(A.Value);
    SetPropertyPath(&Form(), &C, A.Prop, V, FOptions);
  }

  void SaveOrLoad(const TAction& A) {
    auto Do = [&](TZorRegComp& R) { A.Kind == acSave ? R.Save() : R.Load(); };
    if (!A.Name.empty()) return Do(Store(A.Name));
    // The list is taken first: a handler may add or remove components meanwhile.
    std::vector<TZorRegComp*> All;
    for (int I = 0; I < Form().ComponentCount(); ++I)
      if (auto* R = dynamic_cast<TZorRegComp*>(Form().Components(I))) All.push_back(R);
    if (All.empty())
      throw EComponentError(std::string("Nothing to ") + (A.Kind == acSave ? "save" : "load") +
                            ": the form has no TZorRegComp");
    for (TZorRegComp* R : All) Do(*R);
  }

  void Free(const std::string& AName) {
    TComponent& C = Find(AName);
    // For the form itself FForm must be cleared too, which FreeForm does; deleting it through C
    // would leave the pointer for the destructor to free again.
    if (&C == FForm) return FreeForm();
    if (auto* F = dynamic_cast<TCustomForm*>(&C)) return F->Free();
    delete &C;
  }

  void Show() {
    if (ZorOS::GetEnv("ZOR_WIDGETSET") == "headless")
      throw EInvalidOperation("Cannot show the form: ZOR_WIDGETSET chooses the headless widget set");
    ZorWS::UseWidgetSet(ZorWS::WindowedWidgetSet());
    Application->SetMainForm(&Form());
    Application->Run();
    Application->SetMainForm(nullptr);
  }

  // Qt reads QT_QPA_PLATFORM when its application object starts, so the variable is set before
  // UseWidgetSet and only while no widget set has started.
  void Snapshot(const std::string& AFileName) {
    // NOTE: without a display Qt renders on its offscreen platform.
    if (!ZorWS::WidgetSetStarted() && ZorWS::ChooseWidgetSet() != "qt") SetEnv("QT_QPA_PLATFORM", "offscreen");
    ZorWS::UseWidgetSet(ZorWS::WindowedWidgetSet());
    Form().SnapshotPng(AFileName);
  }

  static void SetEnv(const char* AName, const char* AValue) {
#ifdef _WIN32
    _putenv_s(AName, AValue);
#else
    ::setenv(AName, AValue, 1);
#endif
  }

  // Clears FForm before the form is freed, so code that runs during its destruction, and the later
  // call from the destructor, find no form to free twice.
  void FreeForm() {
    TForm* F = FForm;
    FForm = nullptr;
    if (F) F->Free();
  }

  std::ostream& FOut;
  TReadOptions FOptions;
  TWriteOptions FWrite;
  TForm* FForm = nullptr;
};

// While it lives, an exception the application is handed (a value the automatic Load could
// not restore) is printed as an error, and the run goes on.
class TReportExceptions {
public:
  // AErr is captured by reference and must outlive this object. The previous handler is kept and
  // put back by the destructor, so a program that calls ZorFormMain itself gets its own handler
  // back.
  explicit TReportExceptions(std::ostream& AErr) : FOld(Application->OnException()) {
    Application->SetOnException(
        TExceptionEvent(nullptr, "", [&AErr](TObject*, const Exception& E) { AErr << "zorform: " << E.Message() << "\n"; }));
  }
  ~TReportExceptions() { Application->SetOnException(FOld); }
  TReportExceptions(const TReportExceptions&) = delete;
  TReportExceptions& operator=(const TReportExceptions&) = delete;

private:
  TExceptionEvent FOld;
};

int Usage(std::ostream& Err, const std::string& AMessage) {
  Err << "zorform: " << AMessage << "\nTry 'zorform --help'.\n";
  return 2;
}

}  // namespace

int ZorFormMain(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
  if (Args.empty()) return Usage(Err, "no form file given");
  if (Args[0] == "--help") {
    Out << HelpText;
    return 0;
  }
  if (Args[0] == "--version") {
    Out << "zorform " << ZORFORM_VERSION << " (generation " << ZOR_VCL_VERSION << ")\n";
    return 0;
  }
  std::vector<TAction> Actions;
  try {
    if (Args[0].size() > 1 && Args[0][0] == '-') throw EUsage("unknown option '" + Args[0] + "'");
    for (size_t I = 1; I < Args.size(); ++I) Actions.push_back(ParseAction(Args[I]));
  } catch (const EUsage& E) {
    return Usage(Err, E.Message());
  }
  // Declared before Runner, so it is in place when the form's creation triggers the automatic
  // Load, and it is removed only after the form is destroyed.
  TReportExceptions Reports(Err);
  try {
    TRunner Runner(Args[0], Out);
    for (const TAction& A : Actions) Runner.Run(A);
  } catch (const std::exception& E) {
    // Runner is already destroyed here, as unwinding leaves the try block first. Flushing Out
    // keeps what the actions printed ahead of the error when both streams go to one place.
    Out.flush();
    Err << "zorform: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
