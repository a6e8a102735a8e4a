// FormApply: a parsed form onto components — made with the root as owner, assigned in file
// order through their setters, references resolved after the whole file, then Loaded.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/vcl/FormFilesPrivate.h"

namespace ZorForms {
namespace {

// Turns a parsed form tree into live components, or sets a single property by its dotted path.
// TFormReader walks the tree: an object is created or found, marked as loading and reading, put in
// place, then given its properties and children. Its base TApplier checks a value against the kind
// of the property and calls the setter, while references and event bindings queue as fixups until
// the walk is over. Fixups are resolved next, and Loaded runs last, in the order of reading. The
// functions at the end pick the root and, on failure, either delete it or call Undo.
std::string ObjectName(TObject* O) {
  if (auto* C = dynamic_cast<TComponent*>(O); C && !C->Name().empty()) return C->Name();
  return O->ClassName();
}

std::string NodeName(const TFormObject& Node) { return Node.Name.empty() ? Node.ClassName : Node.Name; }

// Runs component code; an exception it raises gets APrefix in front of its message and goes on
// with its own class.
template <class F>
void Guard(const std::string& APrefix, F&& AFn) {
  // Exceptions of classes outside the Exception family pass through without the prefix.
  try {
    AFn();
  } catch (Exception& E) {
    // The text is changed in the caught object itself and the bare throw sends that same object
    // on; throwing E by value would cut a derived exception down to Exception.
    if (!APrefix.empty()) E.SetMessage(APrefix + E.Message());
    throw;
  }
}

struct TPathResult {
  TPropertyTarget Target;
  std::string Fault;       // empty when the property was found
  size_t FaultOffset = 0;  // where in the path the fault lies
};

// Walks the path one segment at a time and hands a failure back in Fault instead of throwing,
// because AssignPath may still accept the name as a design position. For "HorzScrollBar.Position"
// the first pass finds the dot at 13 and steps into that object; the second starts at 14, finds no
// further dot and gives the property Position of the inner object.
TPathResult ResolvePath(TObject* Obj, std::string_view APath, const std::string& AObjPath) {
  TPathResult R;
  size_t Start = 0;
  for (;;) {
    const size_t Dot = APath.find('.', Start);
    const std::string_view Seg = APath.substr(Start, Dot == std::string_view::npos ? Dot : Dot - Start);
    const std::string Here = AObjPath + "." + std::string(APath.substr(0, Dot));
    // Set before the checks, so that each failure below points at the segment being looked up.
    R.FaultOffset = Start;
    const TPropInfo* P = Obj->ClassType().FindProp(Seg);
    if (!P) {
      R.Fault = "Property " + Here + " does not exist in " + Obj->ClassName();
      return R;
    }
    if (Dot == std::string_view::npos) {
      R.Target = {Obj, P};
      return R;
    }
    // A path may go down into an object the property holds as its own, but not through a reference
    // into another component.
    if (P->Kind != tkClass || P->IsComponentRef() || !P->GetObj) {
      R.Fault = "Property " + Here + " has no properties of its own";
      return R;
    }
    Obj = P->GetObj(Obj);
    // The getter may give no object at run time, although the property's type has properties.
    if (!Obj) {
      R.Fault = "Property " + Here + " has no object";
      return R;
    }
    Start = Dot + 1;
  }
}

std::string ExpectedType(const TPropInfo& P) {
  // The declared type name is the more exact wording; the kind is used for properties without one.
  if (!P.TypeName.empty()) return P.TypeName;
  switch (P.Kind) {
    case tkInteger: return "Integer";
    case tkEnumeration: return "an enumeration";
    case tkFloat: return "a number";
    case tkString: return "a string";
    case tkSet: return "a set";
    case tkClass: return "an object";
    case tkMethod: return "a method";
    case tkDefined: return "a value";
  }
  return "a value";
}

// A component reference or an event binding waiting for the whole file to be read.
struct TFixup {
  TObject* Instance = nullptr;
  const TPropInfo* Prop = nullptr;
  // Kept as a copy with its Line and Col, so that an error found after the whole file is read
  // still names the place of the value.
  TFormValue Value;
  std::string Path;
  // Holds the whole chain from the outermost item inwards, so that destroying an outer item also
  // finds the fixups of items nested in it.
  std::vector<TObject*> Within;  // the collection items that hold Instance
};

// Assigns form values to published properties; deferred, it keeps references and bindings
// for ResolveFixups, as reading a file does.
class TApplier {
public:
  // The file name and the options are kept as references; the caller must keep both alive as long
  // as the applier.
  TApplier(TComponent* ARoot, const std::string& AFileName, const TReadOptions& AOptions, bool ADeferred)
      : FRoot(ARoot), FFileName(AFileName), FOptions(AOptions), FDeferred(ADeferred) {}

  void AssignPath(TObject* Obj, const std::string& AObjPath, std::string_view APath, const TFormValue& V, int ALine,
                  int ACol) {
    const TPathResult R = ResolvePath(Obj, APath, AObjPath);
    if (!R.Fault.empty()) {
      // A fault at offset 0 means Obj itself lacks the property, which is how Left and Top of a
      // component without such properties arrive here. True means the value has been stored and
      // the fault no longer counts.
      if (R.FaultOffset == 0 && DesignPosition(Obj, APath, V, AObjPath)) return;
      // Moves the column from the start of the path to the bad segment: a path at column 5 with
      // its fault at offset 14 is reported at column 19.
      Fail(R.Fault, ALine, ACol + static_cast<int>(R.FaultOffset));
    }
    const std::string Full = AObjPath + "." + std::string(APath);
    if (!R.Target.Prop->Writable()) Fail("Property " + Full + " is read-only", ALine, ACol);
    Assign(R.Target.Object, *R.Target.Prop, V, Full);
  }

  // Runs the fixups in file order. The first one that fails throws and leaves the later ones
  // unassigned.
  void ResolveFixups() {
    for (const TFixup& F : FFixups) Resolve(F);
    FFixups.clear();
  }

protected:
  [[noreturn]] void Fail(const std::string& AMessage, int ALine, int ACol) const {
    throw EFilerError(PlacePrefix(FFileName, ALine, ACol) + AMessage);
  }
  // What goes in front of the message of an exception that component code raises.
  // NOTE: an assignment made at once (SetPropertyPath) leaves that message as it was raised;
  // there is no file or place to add.
  std::string ErrorPrefix(int ALine, int ACol, const std::string& AVerb, const std::string& AWhat) const {
    if (!FDeferred) return {};
    return PlacePrefix(FFileName, ALine, ACol) + "Error " + AVerb + " " + AWhat + ": ";
  }

  TComponent* FRoot;
  const std::string& FFileName;
  const TReadOptions& FOptions;
  // UniqueRootName may give the root another name, so FindReference accepts this spelling too. It
  // stays empty unless ReadRoot sets it.
  std::string FFileRootName;  // the root's name as the file gives it

private:
  [[noreturn]] void Invalid(const TPropInfo& P, const TFormValue& V, const std::string& APath,
                            const std::string& AWhy = {}) const {
    Fail("Invalid property value for " + APath + ": " + DescribeValue(V) + " (" +
             (AWhy.empty() ? "expected " + ExpectedType(P) : AWhy) + ")",
         V.Line, V.Col);
  }

  // Checks the value before the setter runs, so a value of the wrong kind leaves the property as
  // it was. Errors found here take their place from V; exceptions from the setter get theirs
  // through Prefix.
  void Assign(TObject* Obj, const TPropInfo& P, const TFormValue& V, const std::string& APath) {
    const std::string Prefix = ErrorPrefix(V.Line, V.Col, "reading", APath);
    switch (P.Kind) {
      case tkInteger: {
        int64_t N = V.Int;
        // N starts as the literal and is replaced by IdentToInt when the value is a named
        // constant. A name it does not know is refused.
        if (V.Kind != TFormValue::fvInteger && !(V.Kind == TFormValue::fvIdent && P.IdentToInt && P.IdentToInt(V.Str, N)))
          Invalid(P, V, APath);
        // The parser's integers are wider than the property: 2147483648 fits in N but is refused
        // here, since the largest accepted value is 2147483647.
        if (N < INT32_MIN || N > INT32_MAX) Invalid(P, V, APath, "out of range for " + ExpectedType(P));
        return Guard(Prefix, [&] { P.SetOrd(Obj, N); });
      }
      case tkEnumeration: {
        // The ordinal is the one Find gives for the name. A number in place of a name gives -1 and
        // is refused, even if it would be a valid ordinal.
        const int I = V.Kind == TFormValue::fvIdent && P.Enum ? P.Enum->Find(V.Str) : -1;
        if (I < 0) Invalid(P, V, APath);
        return Guard(Prefix, [&] { P.SetOrd(Obj, I); });
      }
      case tkSet: return AssignSet(Obj, P, V, APath, Prefix);
      case tkFloat: {
        if (V.Kind != TFormValue::fvFloat && V.Kind != TFormValue::fvInteger) Invalid(P, V, APath);
        // A whole number is accepted as well, so a value written as 12 is assigned as 12.0.
        const double D = V.Kind == TFormValue::fvFloat ? V.Float : static_cast<double>(V.Int);
        return Guard(Prefix, [&] { P.SetFloat(Obj, D); });
      }
      case tkString:
        if (V.Kind != TFormValue::fvString) Invalid(P, V, APath);
        return Guard(Prefix, [&] { P.SetStr(Obj, V.Str); });
      case tkClass:
        if (P.IsComponentRef()) return Deferrable(Obj, P, V, APath, Prefix);
        return AssignCollection(Obj, P, V, APath, Prefix);
      case tkMethod: return Deferrable(Obj, P, V, APath, Prefix);
      case tkDefined: return Guard(Prefix, [&] { P.ReadDefined(Obj, V, TReadContext{FFileName, FRoot}); });
    }
  }

  void AssignSet(TObject* Obj, const TPropInfo& P, const TFormValue& V, const std::string& APath,
                 const std::string& APrefix) {
    if (V.Kind != TFormValue::fvSet || !P.Enum) Invalid(P, V, APath);
    int64_t Mask = 0;
    // Each element sets the bit of its ordinal: elements 0 and 2 give 1 + 4 = 5. Naming an element
    // twice changes nothing, and an empty set gives 0. Ordinals from 32 up are refused.
    for (const std::string& E : V.Set) {
      const int I = P.Enum->Find(E);
      if (I < 0 || I >= 32) Invalid(P, V, APath, E + " is not an element of " + ExpectedType(P));
      Mask |= int64_t{1} << I;
    }
    Guard(APrefix, [&] { P.SetOrd(Obj, Mask); });
  }

  // A component reference or an event: nil at once, a name once the whole file is read.
  void Deferrable(TObject* Obj, const TPropInfo& P, const TFormValue& V, const std::string& APath,
                  const std::string& APrefix) {
    // The form of the name is checked at once, even when the lookup has to wait for the rest of
    // the file.
    if (V.Kind != TFormValue::fvIdent || !IsValidIdent(V.Str)) Invalid(P, V, APath);
    if (SameText(V.Str, "nil")) {
      if (P.Kind == tkClass) return Guard(APrefix, [&] { P.SetObj(Obj, nullptr); });
      return Guard(APrefix, [&] { P.SetMethod(Obj, TMethodValue{}); });
    }
    // FWithin is copied as it stands now; the stack will have changed by the time the fixup is
    // resolved.
    TFixup F{Obj, &P, V, APath, FWithin};
    // Without a file to finish, the name must be known already, so it is looked up at once.
    if (!FDeferred) return Resolve(F);
    FFixups.push_back(std::move(F));
  }

  // Shared by both modes: ResolveFixups calls it after the file is read, Deferrable directly for a
  // single assignment.
  void Resolve(const TFixup& F) {
    const std::string Prefix = ErrorPrefix(F.Value.Line, F.Value.Col, "reading", F.Path);
    const std::string& Name = F.Value.Str;
    if (F.Prop->Kind == tkMethod) return Bind(F, Prefix);
    TComponent* Target = FindReference(Name);
    if (!Target) Fail("Unresolved reference to " + Name + " in " + F.Path, F.Value.Line, F.Value.Col);
    // The name was found but the component is of the wrong class, so the message says which type
    // the property expects.
    if (!Target->InheritsFrom(*F.Prop->ObjClass)) Invalid(*F.Prop, F.Value, F.Path);
    Guard(Prefix, [&] { F.Prop->SetObj(F.Instance, Target); });
  }

  // A component of the root, or the root itself, by name.
  TComponent* FindReference(const std::string& AName) const {
    // The components of the root come first; the root's own name counts when none of them matches.
    if (TComponent* C = FRoot->FindComponent(AName)) return C;
    if (SameText(AName, FRoot->Name()) || (!FFileRootName.empty() && SameText(AName, FFileRootName))) return FRoot;
    return nullptr;
  }

  // Finds the handler in the class of the root, whichever object holds the event. When found, the
  // published spelling replaces the file's, and the handler captures the root and the code by
  // value, so it does not depend on the fixup. With a RootClass override a missing method leaves
  // Code unset and keeps the name.
  void Bind(const TFixup& F, const std::string& APrefix) {
    const std::string& Name = F.Value.Str;
    TMethodValue M;
    M.Data = FRoot;
    M.Name = Name;
    if (const TMethodInfo* Info = FRoot->ClassType().FindMethod(Name)) {
      M.Name = Info->Name;
      M.Code = [Root = FRoot, Code = Info->Code](TObject* Sender) { Code(Root, Sender); };
    } else if (!FOptions.RootClass) {
      Fail("Method " + Name + " does not exist in " + FRoot->ClassName() + " (" + F.Path + ")", F.Value.Line,
           F.Value.Col);
    }
    Guard(APrefix, [&] { F.Prop->SetMethod(F.Instance, M); });
  }

  // < item ... end >: the collection is emptied and filled with the file's items.
  void AssignCollection(TObject* Obj, const TPropInfo& P, const TFormValue& V, const std::string& APath,
                        const std::string& APrefix) {
    auto* Coll = dynamic_cast<TCollection*>(P.GetObj ? P.GetObj(Obj) : nullptr);
    if (!Coll || V.Kind != TFormValue::fvCollection) Invalid(P, V, APath);
    // Must come before Clear: fixups are matched by the addresses of the current items, and Clear
    // destroys those items.
    DropFixupsWithin(*Coll);
    // An exception inside an item skips its pop_back; the saved depth lets the handler drop what
    // this call pushed and leave the outer items in place.
    const size_t Depth = FWithin.size();
    Coll->BeginUpdate();
    try {
      Guard(APrefix, [&] { Coll->Clear(); });
      for (size_t I = 0; I < V.Items.size(); ++I) {
        TCollectionItem* Item = nullptr;
        Guard(APrefix, [&] { Item = Coll->Add(); });
        // Items are numbered from 0 in messages, so the second item of a collection at
        // Form1.Bar.Panels is Form1.Bar.Panels[1].
        const std::string ItemPath = APath + "[" + IntToStr(static_cast<int64_t>(I)) + "]";
        FWithin.push_back(Item);
        // Not wrapped in Guard, because AssignPath adds the place itself; a second prefix would
        // name the collection in front of the real property.
        for (const TFormProp& IP : V.Items[I]) AssignPath(Item, ItemPath, IP.Name, IP.Value, IP.Line, IP.Col);
        FWithin.pop_back();
      }
    } catch (...) {
      FWithin.resize(Depth);
      // Balances BeginUpdate on the failing path before the first exception goes on.
      Coll->EndUpdate();
      throw;
    }
    Guard(APrefix, [&] { Coll->EndUpdate(); });
  }

  // NOTE: items that a second assignment of the same collection destroys take their pending
  // references with them.
  void DropFixupsWithin(const TCollection& Coll) {
    for (int I = 0; I < Coll.Count(); ++I) {
      const TObject* Item = Coll.Items(I);
      std::erase_if(FFixups, [&](const TFixup& F) {
        return std::find(F.Within.begin(), F.Within.end(), Item) != F.Within.end();
      });
    }
  }

  // Left and Top of a component that has no such properties: where the designer shows it.
  bool DesignPosition(TObject* Obj, std::string_view APath, const TFormValue& V, const std::string& AObjPath) {
    auto* C = dynamic_cast<TComponent*>(Obj);
    const bool Left = SameText(APath, "Left");
    if (!C || (!Left && !SameText(APath, "Top"))) return false;
    // The range takes in both signed and unsigned 16-bit spellings of a half, from -32768 to
    // 65535.
    if (V.Kind != TFormValue::fvInteger || V.Int < INT16_MIN || V.Int > UINT16_MAX) {
      // Serves just to put "Integer" into the message; Invalid throws before anything could keep a
      // pointer to it.
      TPropInfo P;
      P.TypeName = "Integer";
      Invalid(P, V, AObjPath + "." + std::string(APath));
    }
    // Left goes into the low 16 bits and Top into the high 16, each leaving the other half alone.
    // Left = 40 and Top = 16 give 0x00100028, and Left = -8 is stored as 0xFFF8.
    const auto Half = static_cast<uint32_t>(V.Int) & 0xFFFF;
    const auto Info = static_cast<uint32_t>(C->DesignInfo());
    C->SetDesignInfo(static_cast<int32_t>(Left ? (Info & 0xFFFF0000u) | Half : (Info & 0xFFFF) | (Half << 16)));
    return true;
  }

  bool FDeferred;
  std::vector<TFixup> FFixups;
  // A stack of the collection items being filled, outermost first; empty outside collections.
  std::vector<TObject*> FWithin;
};

// Reads a whole tree into a root: creates, names, assigns, resolves, then Loaded.
class TFormReader : public TApplier {
public:
  TFormReader(TComponent* ARoot, const std::string& AFileName, const TReadOptions& AOptions)
      : TApplier(ARoot, AFileName, AOptions, true) {}

  // The root is marked before it is named or assigned, so its setters can tell that a form is
  // being read. Fixups run when the whole tree has been walked and its objects are no longer
  // reading but still loading, so Loaded finds the references in place.
  void ReadRoot(const TFormObject& Tree) {
    FRoot->SetLoading(true);
    FRoot->SetReading(true);
    FLoaded.push_back({FRoot, &Tree});
    FFileRootName = Tree.Name;
    if (!Tree.Name.empty())
      Guard(ErrorPrefix(Tree.Line, Tree.Col, "reading", Tree.Name), [&] { FRoot->SetName(UniqueRootName(Tree.Name)); });
    ReadBody(FRoot, Tree);
    ResolveFixups();
    LoadAll();
  }

  // Reads one object into the root as it stands.
  TComponent* ReadChild(const TFormObject& Node, TComponent* Enclosing) {
    ReadObject(Node, Enclosing);
    ResolveFixups();
    LoadAll();
    // ReadObject records an object before it descends into the children, so the first entry is the
    // object asked for.
    return FLoaded.front().first;
  }

  // Takes back what a failed read made in a root that stays.
  void Undo() noexcept {
    for (const TFieldInfo* F : FFields) F->Set(FRoot, nullptr);
    // Deleting one component may take others with it, so each pointer is first looked up among the
    // root's components, by address and without touching the object.
    for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It)
      if (OwnedByRoot(*It)) delete *It;
    // Goes through the components still there instead of FLoaded, whose entries may have been
    // deleted just above.
    for (int I = 0; I < FRoot->ComponentCount(); ++I) Unmark(FRoot->Components(I));
    Unmark(FRoot);
  }

private:
  // Properties come before children, so a child is made inside a parent that is already set up.
  // The reading mark is lifted after the last child; the loading mark stays until LoadAll.
  void ReadBody(TComponent* C, const TFormObject& Node) {
    const std::string Path = NodeName(Node);
    for (const TFormProp& P : Node.Props) AssignPath(C, Path, P.Name, P.Value, P.Line, P.Col);
    for (const TFormObject& Child : Node.Children) ReadObject(Child, C);
    C->SetReading(false);
  }

  void ReadObject(const TFormObject& Node, TComponent* Enclosing) {
    const bool Inherited = Node.Kind == okInherited;
    bool Unknown = false;
    // An inherited object exists already under the root, so it is looked up and then assigned like
    // a new one, but is neither renamed nor bound to a field again.
    TComponent* C = Inherited ? FindInherited(Node) : Make(Node, Enclosing, Unknown);
    C->SetLoading(true);
    C->SetReading(true);
    // Recorded before the steps that can throw, so Undo can unmark it, and ahead of its children,
    // which gives LoadAll its order.
    FLoaded.push_back({C, &Node});
    const std::string Prefix = ErrorPrefix(Node.Line, Node.Col, "reading", NodeName(Node));
    if (!Inherited && !Node.Name.empty()) {
      Guard(Prefix, [&] { C->SetName(Node.Name); });
      if (!Unknown) BindField(Node, C);
    }
    // Placed before ReadBody, so the property setters run with the parent known.
    Guard(Prefix, [&] { C->SetParentComponent(Enclosing); });
    // NOTE: what stands for an unknown class keeps the object's text; nothing of it is read.
    if (Unknown) return C->SetReading(false);
    ReadBody(C, Node);
  }

  // The root becomes the owner however deep the object is nested, which is why FindComponent on
  // the root can resolve references to it. Enclosing is passed on just to MakeUnknown; for other
  // classes the parent is set by ReadObject.
  TComponent* Make(const TFormObject& Node, TComponent* Enclosing, bool& AUnknown) {
    const TMetaClass* Cls = GetClass(Node.ClassName);
    if (!Cls && FOptions.MakeUnknown) {
      TComponent* C = nullptr;
      Guard(ErrorPrefix(Node.Line, Node.Col, "creating", NodeName(Node)),
            [&] { C = FOptions.MakeUnknown(Node, Enclosing, FRoot); });
      // When MakeUnknown gives nullptr, control falls through to the class-not-found error below.
      if (C) {
        FCreated.push_back(C);
        AUnknown = true;
        return C;
      }
    }
    if (!Cls)
      throw EClassNotFound(PlacePrefix(FFileName, Node.ClassLine, Node.ClassCol) + "Class " + Node.ClassName +
                           " not found");
    if (!Cls->IsComponentClass()) Fail("Class " + Node.ClassName + " is not a component class", Node.ClassLine, Node.ClassCol);
    if (!Cls->CanCreate()) Fail("Class " + Node.ClassName + " cannot be created", Node.ClassLine, Node.ClassCol);
    TComponent* C = nullptr;
    Guard(ErrorPrefix(Node.Line, Node.Col, "creating", NodeName(Node)), [&] { C = Cls->Create(FRoot); });
    // Recorded at once, so that Undo deletes the component even if naming or placing it fails.
    FCreated.push_back(C);
    return C;
  }

  TComponent* FindInherited(const TFormObject& Node) const {
    TComponent* C = FRoot->FindComponent(Node.Name);
    if (!C) Fail("Inherited component " + NodeName(Node) + " not found in " + FRoot->ClassName(), Node.Line, Node.Col);
    return C;
  }

  // The root's published field of the object's name points at it.
  void BindField(const TFormObject& Node, TComponent* C) {
    const TFieldInfo* F = FRoot->ClassType().FindField(Node.Name);
    if (!F) return;
    // Setting the field to a component of another class would let the root's code use it as the
    // wrong type, so the mismatch stops the read at the class name in the file.
    if (F->FieldClass && !C->InheritsFrom(*F->FieldClass))
      Fail("Field " + F->Name + " of " + FRoot->ClassName() + " expects " + F->FieldClass->ClassName() + ", not " +
               C->ClassName(),
           Node.ClassLine, Node.ClassCol);
    F->Set(FRoot, C);
    // Remembered so that Undo can clear it and leave no field pointing at a deleted component.
    FFields.push_back(F);
  }

  // NOTE: a root whose name its owner already gives another component takes Name_1, Name_2...,
  // so that a window class can be made many times from one layout.
  std::string UniqueRootName(const std::string& AName) const {
    TComponent* Owner = FRoot->Owner();
    if (!Owner || FRoot->HasState(csDesigning)) return AName;
    std::string R = AName;
    for (int I = 1;; ++I) {
      TComponent* Other = Owner->FindComponent(R);
      if (!Other || Other == FRoot) return R;
      R = AName + "_" + IntToStr(I);
    }
  }

  void LoadAll() {
    for (const auto& [Component, Node] : FLoaded) {
      TComponent* C = Component;
      Guard(ErrorPrefix(Node->Line, Node->Col, "loading", NodeName(*Node)), [&] { C->Loaded(); });
      // Lifted after Loaded returns, so the component still counts as loading while its own Loaded
      // runs.
      C->SetLoading(false);
    }
  }

  bool OwnedByRoot(const TComponent* C) const {
    for (int I = 0; I < FRoot->ComponentCount(); ++I)
      if (FRoot->Components(I) == C) return true;
    return false;
  }

  void Unmark(TComponent* C) const {
    // Components this read did not visit keep their marks; the root is unmarked in any case.
    if (C != FRoot && std::none_of(FLoaded.begin(), FLoaded.end(), [&](const auto& L) { return L.first == C; })) return;
    C->SetLoading(false);
    C->SetReading(false);
  }

  std::vector<std::pair<TComponent*, const TFormObject*>> FLoaded;  // in the order read
  std::vector<TComponent*> FCreated;
  std::vector<const TFieldInfo*> FFields;
};

const TMetaClass& RootClassOf(const TFormObject& Tree, const std::string& FileName, const TReadOptions& AOptions) {
  // An override wins without a lookup, so the class the file names need not be registered.
  const TMetaClass* C = AOptions.RootClass ? AOptions.RootClass : GetClass(Tree.ClassName);
  const std::string Where = PlacePrefix(FileName, Tree.ClassLine, Tree.ClassCol);
  if (!C) throw EClassNotFound(Where + "Class " + Tree.ClassName + " not found");
  if (!C->IsComponentClass() || !C->CanCreate()) throw EFilerError(Where + "Class " + C->ClassName() + " cannot be created");
  return *C;
}

}  // namespace
}  // namespace ZorForms

using namespace ZorForms;

std::string ReadFormFileText(const std::string& FileName) {
  std::error_code Ignored;
  // NOTE: a folder opens as a stream on some systems and fails only when read, with the C++
  // library's own words.
  if (std::filesystem::is_directory(FileName, Ignored))
    throw EFOpenError("Cannot open file \"" + FileName + "\": it is a folder, not a form file");
  // Opened as binary so that the text holds the file's bytes as they are, without translated line
  // ends.
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::string Text;
  try {
    Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    throw EReadError("Stream read error");
  }
  if (In.bad()) throw EReadError("Stream read error");
  return Text;
}

TComponent* ReadForm(const std::string& FileName, TComponent* AOwner, const TReadOptions& AOptions) {
  return ReadFormText(ReadFormFileText(FileName), FileName, AOwner, AOptions);
}

TComponent* ReadFormText(std::string_view Text, const std::string& FileName, TComponent* AOwner,
                         const TReadOptions& AOptions) {
  return CreateForm(ParseFormText(Text, FileName), FileName, AOwner, AOptions);
}

TComponent* CreateForm(const TFormObject& ATree, const std::string& FileName, TComponent* AOwner,
                       const TReadOptions& AOptions) {
  const TMetaClass& Cls = RootClassOf(ATree, FileName, AOptions);
  TComponent* Root = nullptr;
  // Creation stands outside the try below: if it throws, there is no root to delete. No reader
  // exists yet either, so the prefix is built by hand.
  Guard(PlacePrefix(FileName, ATree.Line, ATree.Col) + "Error creating " + NodeName(ATree) + ": ",
        [&] { Root = Cls.Create(AOwner); });
  try {
    TFormReader(Root, FileName, AOptions).ReadRoot(ATree);
  } catch (...) {
    // Deleting the root takes the components it owns with it, so Undo is not needed here.
    delete Root;
    throw;
  }
  return Root;
}

void ReadFormInto(TComponent* Root, std::string_view Text, const std::string& FileName, const TReadOptions& AOptions) {
  // The text is parsed before the other overload touches Root, so a syntax error leaves the root
  // unchanged.
  ReadFormInto(Root, ParseFormText(Text, FileName), FileName, AOptions);
}

void ReadFormInto(TComponent* Root, const TFormObject& ATree, const std::string& FileName,
                  const TReadOptions& AOptions) {
  TFormReader Reader(Root, FileName, AOptions);
  try {
    Reader.ReadRoot(ATree);
  } catch (...) {
    Reader.Undo();
    throw;
  }
}

TComponent* ReadFormObject(TComponent* Root, TComponent* AEnclosing, const TFormObject& ANode,
                           const std::string& FileName, const TReadOptions& AOptions) {
  TFormReader Reader(Root, FileName, AOptions);
  try {
    return Reader.ReadChild(ANode, AEnclosing);
  } catch (...) {
    Reader.Undo();
    throw;
  }
}

// Design positions are not considered here: Left of a component without such a property raises an
// error, while SetPropertyPath accepts it.
TPropertyTarget FindPropertyPath(TObject* Instance, std::string_view APath) {
  const TPathResult R = ResolvePath(Instance, APath, ObjectName(Instance));
  if (!R.Fault.empty()) throw EFilerError(R.Fault);
  return R.Target;
}

void SetPropertyPath(TComponent* Root, TComponent* Instance, std::string_view APath, const TFormValue& AValue,
                     const TReadOptions& AOptions) {
  const std::string NoFile;
  // Not deferred, so references must already resolve in Root. Place 0,0 goes unseen because the
  // empty file name leaves the place out of messages.
  TApplier(Root, NoFile, AOptions, false).AssignPath(Instance, ObjectName(Instance), APath, AValue, 0, 0);
}
