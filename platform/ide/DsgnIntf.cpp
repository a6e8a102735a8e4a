// DsgnIntf: the registries of the palette and the editors, and the editors the IDE falls back on.
#include "platform/ide/DsgnIntf.h"

#include <algorithm>

namespace {

// Design packages' registrations are appended to one shared set of lists, each entry tagged with
// the group current at that moment, and the lookups scan those lists whenever the IDE asks. Entry
// order matters: among equally good component or property editors the later one wins, while
// palette pages keep the order in which they first appear. Where no entry fits, the component gets
// a default editor and the property one chosen by its kind. The inspector's editors are then bound
// to the selected objects, reach their values through the TPropInfo accessors, and report a change
// to the designer after writing it.
struct TPaletteEntry {
  std::string Page;
  const TMetaClass* Class;
  std::string Group;
};

struct TComponentEditorEntry {
  const TMetaClass* Class;
  TComponentEditorClass Editor;
  std::string Group;
};

// A null ComponentClass or an empty PropertyName places no limit on the match;
// GetPropertyEditorClass ranks an entry by which of the two are given.
struct TPropertyEditorEntry {
  TPropertyType Type;
  const TMetaClass* ComponentClass;
  std::string PropertyName;
  TPropertyEditorClass Editor;
  std::string Group;
};

// Group is the tag copied into new entries. Changing it leaves the entries already made under
// their old group.
struct TRegistry {
  std::string Group;
  std::vector<TPaletteEntry> Palette;
  std::vector<TComponentEditorEntry> ComponentEditors;
  std::vector<TPropertyEditorEntry> PropertyEditors;
};

// Built on the first call, so a registration made during another unit's static initialization
// still finds the lists constructed.
TRegistry& Reg() {
  static TRegistry R;
  return R;
}

// The surviving entries keep their relative order, which the lookups rely on to settle ties.
template <class T>
void EraseGroup(std::vector<T>& AList, const std::string& AGroup) {
  AList.erase(std::remove_if(AList.begin(), AList.end(), [&](const T& E) { return E.Group == AGroup; }), AList.end());
}

// How many generations AClass lies below AAncestor.
int Depth(const TMetaClass* AClass, const TMetaClass* AAncestor) {
  // A class is at depth 0 from itself and 1 from its parent. A class that is no ancestor would
  // give the distance past the root, so callers test InheritsFrom first.
  int D = 0;
  for (const TMetaClass* C = AClass; C && C != AAncestor; C = C->ClassParent()) ++D;
  return D;
}

// The fallback when no registered editor fits. Class properties split in two: a reference to
// another component is shown by name, an owned object as a summary of its type.
TPropertyEditorClass KindEditorClass(const TPropInfo& AProp) {
  switch (AProp.Kind) {
    case tkInteger: return PropertyEditorClass<TIntegerProperty>();
    case tkEnumeration: return PropertyEditorClass<TEnumProperty>();
    case tkFloat: return PropertyEditorClass<TFloatProperty>();
    case tkString:
      if (AProp.TypeName == "TComponentName") return PropertyEditorClass<TComponentNameProperty>();
      return PropertyEditorClass<TStringProperty>();
    case tkSet: return PropertyEditorClass<TSetProperty>();
    case tkClass:
      if (AProp.IsComponentRef()) return PropertyEditorClass<TComponentProperty>();
      return PropertyEditorClass<TClassProperty>();
    case tkMethod: return PropertyEditorClass<TMethodProperty>();
    case tkDefined: return PropertyEditorClass<TClassProperty>();
  }
  return PropertyEditorClass<TPropertyEditor>();
}

// The property of that name of AObject, if it is of the same kind and type as AProp.
const TPropInfo* SameProp(TPersistent* AObject, const TPropInfo& AProp) {
  // The name alone is not enough, because one editor writes the same value to all the selected
  // objects and interprets it by the first one's declaration.
  const TPropInfo* P = AObject->ClassType().FindProp(AProp.Name);
  if (!P || P->Kind != AProp.Kind || P->TypeName != AProp.TypeName) return nullptr;
  return P;
}

// Properties without a setter are hidden, except class and defined ones: TClassProperty, for
// instance, shows a summary and assigns nothing.
bool Shown(const TPropInfo& AProp) { return AProp.Writable() || AProp.Kind == tkClass || AProp.Kind == tkDefined; }

}  // namespace

// ============================================================ component editors

TComponentEditor::TComponentEditor(TComponent* AComponent, TDesignerPtr ADesigner)
    : FComponent(AComponent), FDesigner(ADesigner) {}

TComponentEditor::~TComponentEditor() = default;

// Both calls are virtual, so a descendant that offers verbs gets the double-click without
// overriding Edit.
void TComponentEditor::Edit() {
  if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int Index) { (void)Index; }

std::string TComponentEditor::GetVerb(int Index) {
  (void)Index;
  return {};
}

int TComponentEditor::GetVerbCount() { return 0; }

// The pointer returned carries no reference of its own, even where the designer is counted; a
// caller that keeps it must hold it in a TDesignerRef.
TDesignerPtr TComponentEditor::GetDesigner() const {
#ifdef ZOR_GEN4
  return FDesigner.Get();
#else
  return FDesigner;
#endif
}

void TDefaultEditor::Edit() {
  TComponent* C = Component();
  if (!C) return;
  const TPropInfo* Event = nullptr;
  for (const char* Name : {"OnCreate", "OnChange", "OnClick"})
    if (const TPropInfo* P = C->ClassType().FindProp(Name); P && P->Kind == tkMethod) {
      Event = P;
      break;
    }
  // There is no break here; the test of Event keeps the preferred event found above, or else the
  // first method property met.
  for (const TPropInfo* P : C->ClassType().Props())
    if (!Event && P->Kind == tkMethod) Event = P;
  // An event that already names a handler is left alone, so a double-click does not replace the
  // developer's choice.
  if (!Event || !Event->SetMethod || !Event->GetMethod(C).Name.empty()) return;
  TDesignerPtr D = GetDesigner();
  // Without a designer the owner stands in for the designed form as the object that the handler
  // belongs to.
  TComponent* Root = D ? D->GetRoot() : C->Owner();
  // A handler is named after its component and its event; the form's own after "Form".
  const std::string Prefix = (C == Root || !C->Owner()) ? "Form" : C->Name();
  // substr(2) drops the leading "On": OnClick of Button1 becomes "Button1Click", and OnCreate of
  // the form itself becomes "FormCreate". The event's name must have at least two characters.
  Event->SetMethod(C, TMethodValue{Root, Prefix + Event->Name.substr(2), {}});
  if (D) D->Modified();
}

// ============================================================ property editors

TPropertyEditor::TPropertyEditor(TDesignerPtr ADesigner, int APropCount)
    : FDesigner(ADesigner), FPropList(static_cast<size_t>(std::max(APropCount, 0))) {}

TPropertyEditor::~TPropertyEditor() = default;

TPropertyAttributes TPropertyEditor::GetAttributes() { return paMultiSelect | paRevertable; }

std::string TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::SetValue(const std::string& Value) { (void)Value; }

void TPropertyEditor::GetValues(const TGetStrProc& Proc) { (void)Proc; }

void TPropertyEditor::Edit() {}

// The base class does not know how to compare values, so several objects count as different until
// a descendant overrides this.
bool TPropertyEditor::AllEqual() { return PropCount() == 1; }

std::string TPropertyEditor::GetName() const {
  const TPropInfo* P = GetPropInfo();
  return P ? P->Name : std::string();
}

TPersistent* TPropertyEditor::GetComponent(int Index) const {
  if (Index < 0 || Index >= PropCount()) return nullptr;
  return FPropList[static_cast<size_t>(Index)].Instance;
}

const TPropInfo* TPropertyEditor::GetPropInfo() const { return FPropList.empty() ? nullptr : FPropList[0].PropInfo; }

TDesignerPtr TPropertyEditor::GetDesigner() const {
#ifdef ZOR_GEN4
  return FDesigner.Get();
#else
  return FDesigner;
#endif
}

// The constructor has already sized the list, so this fills a slot and cannot add one. Slots must
// be filled before values are read or set, since those methods use PropInfo unchecked.
void TPropertyEditor::SetPropEntry(int Index, TPersistent* AInstance, const TPropInfo* APropInfo) {
  if (Index < 0 || Index >= PropCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  FPropList[static_cast<size_t>(Index)] = {AInstance, APropInfo};
}

int64_t TPropertyEditor::GetOrdValueAt(int Index) const {
  const TInstProp& E = FPropList.at(static_cast<size_t>(Index));
  return E.PropInfo->GetOrd(E.Instance);
}

// Each object is written through its own PropInfo, because the selected objects may be of
// different classes. The designer is told once, after the last write.
void TPropertyEditor::SetOrdValue(int64_t Value) {
  for (const TInstProp& E : FPropList) E.PropInfo->SetOrd(E.Instance, Value);
  Modified();
}

std::string TPropertyEditor::GetStrValueAt(int Index) const {
  const TInstProp& E = FPropList.at(static_cast<size_t>(Index));
  return E.PropInfo->GetStr(E.Instance);
}

void TPropertyEditor::SetStrValue(const std::string& Value) {
  for (const TInstProp& E : FPropList) E.PropInfo->SetStr(E.Instance, Value);
  Modified();
}

double TPropertyEditor::GetFloatValueAt(int Index) const {
  const TInstProp& E = FPropList.at(static_cast<size_t>(Index));
  return E.PropInfo->GetFloat(E.Instance);
}

void TPropertyEditor::SetFloatValue(double Value) {
  for (const TInstProp& E : FPropList) E.PropInfo->SetFloat(E.Instance, Value);
  Modified();
}

// A property without an object getter reads as nullptr, the same as an unset reference.
TObject* TPropertyEditor::GetObjValueAt(int Index) const {
  const TInstProp& E = FPropList.at(static_cast<size_t>(Index));
  return E.PropInfo->GetObj ? E.PropInfo->GetObj(E.Instance) : nullptr;
}

TMethodValue TPropertyEditor::GetMethodValueAt(int Index) const {
  const TInstProp& E = FPropList.at(static_cast<size_t>(Index));
  return E.PropInfo->GetMethod(E.Instance);
}

void TPropertyEditor::Modified() {
  if (TDesignerPtr D = GetDesigner()) D->Modified();
}

bool TOrdinalProperty::AllEqual() {
  for (int I = 1; I < PropCount(); ++I)
    if (GetOrdValueAt(I) != GetOrdValue()) return false;
  return true;
}

// An empty identifier means that the value has no name, and the number is shown instead.
std::string TIntegerProperty::GetValue() {
  const TPropInfo* P = GetPropInfo();
  if (P->IntToIdent)
    if (std::string Ident = P->IntToIdent(GetOrdValue()); !Ident.empty()) return Ident;
  return IntToStr(GetOrdValue());
}

// Names are tried before numbers; V counts only when IdentToInt reports success.
void TIntegerProperty::SetValue(const std::string& Value) {
  const TPropInfo* P = GetPropInfo();
  int64_t V = 0;
  if (P->IdentToInt && P->IdentToInt(Value, V)) return SetOrdValue(V);
  SetOrdValue(StrToInt64(Value));
}

TPropertyAttributes TEnumProperty::GetAttributes() { return paMultiSelect | paValueList | paSortList | paRevertable; }

std::string TEnumProperty::GetValue() { return GetPropInfo()->Enum->Name(GetOrdValue()); }

void TEnumProperty::SetValue(const std::string& Value) {
  const int V = GetPropInfo()->Enum->Find(Value);
  // Raised before SetOrdValue, so an unknown name changes none of the objects.
  if (V < 0) throw EPropertyError("Invalid property value");
  SetOrdValue(V);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const std::string& Name : GetPropInfo()->Enum->Names) Proc(Name);
}

TPropertyAttributes TSetProperty::GetAttributes() { return paMultiSelect | paSubProperties | paReadOnly | paRevertable; }

std::string TSetProperty::GetValue() {
  const TEnumInfo& E = *GetPropInfo()->Enum;
  const auto Bits = static_cast<uint64_t>(GetOrdValue());
  std::string R;
  for (size_t I = 0; I < E.Names.size() && I < 64; ++I)
    if (Bits & (uint64_t{1} << I)) R += (R.empty() ? "" : ",") + E.Names[I];
  return "[" + R + "]";
}

bool TFloatProperty::AllEqual() {
  for (int I = 1; I < PropCount(); ++I)
    if (GetFloatValueAt(I) != GetFloatValue()) return false;
  return true;
}

std::string TFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }

void TFloatProperty::SetValue(const std::string& Value) { SetFloatValue(StrToFloat(Value)); }

bool TStringProperty::AllEqual() {
  for (int I = 1; I < PropCount(); ++I)
    if (GetStrValueAt(I) != GetStrValue()) return false;
  return true;
}

std::string TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

// Without paMultiSelect, GetComponentProperties drops the property when several components are
// selected, so one name cannot be written to all of them.
TPropertyAttributes TComponentNameProperty::GetAttributes() {
  return TStringProperty::GetAttributes() & ~paMultiSelect;
}

TPropertyAttributes TClassProperty::GetAttributes() { return paMultiSelect | paSubProperties | paReadOnly; }

// A declaration without a type name shows as "(data)".
std::string TClassProperty::GetValue() {
  const std::string& Type = GetPropInfo()->TypeName;
  return "(" + (Type.empty() ? std::string("data") : Type) + ")";
}

TPropertyAttributes TComponentProperty::GetAttributes() { return paMultiSelect | paValueList | paSortList | paRevertable; }

// Compares the references themselves, so two different components that share a name still count as
// different.
bool TComponentProperty::AllEqual() {
  for (int I = 1; I < PropCount(); ++I)
    if (GetObjValueAt(I) != GetObjValueAt(0)) return false;
  return true;
}

std::string TComponentProperty::GetValue() {
  auto* C = dynamic_cast<TComponent*>(GetObjValueAt(0));
  return C ? C->Name() : std::string();
}

// Only the handler names are compared, not the objects the handlers belong to.
bool TMethodProperty::AllEqual() {
  for (int I = 1; I < PropCount(); ++I)
    if (GetMethodValueAt(I).Name != GetMethodValueAt(0).Name) return false;
  return true;
}

std::string TMethodProperty::GetValue() { return GetMethodValueAt(0).Name; }

// Derived classes match only when both sides carry class information. A type given as text matches
// just its own name, without regard to case, even if the property is a class.
bool TPropertyType::Fits(const TPropInfo& AProp) const {
  if (Class && AProp.ObjClass) return AProp.ObjClass->InheritsFrom(*Class);
  return SameText(AProp.TypeName, Name);
}

// ============================================================ registration

void RegisterComponents(const std::string& APage, std::initializer_list<const TMetaClass*> AClasses) {
  for (const TMetaClass* C : AClasses) {
    if (!C) continue;
    RegisterClass(*C);
    Reg().Palette.push_back({APage, C, Reg().Group});
  }
}

// An earlier editor for the same class stays in the list and takes effect again once the later
// one's group is unregistered.
void RegisterComponentEditor(const TMetaClass& AComponentClass, TComponentEditorClass AEditorClass) {
  Reg().ComponentEditors.push_back({&AComponentClass, AEditorClass, Reg().Group});
}

void RegisterPropertyEditor(const TPropertyType& APropertyType, const TMetaClass* AComponentClass,
                            const std::string& APropertyName, TPropertyEditorClass AEditorClass) {
  Reg().PropertyEditors.push_back({APropertyType, AComponentClass, APropertyName, AEditorClass, Reg().Group});
}

void SetRegistrationGroup(const std::string& AGroup) { Reg().Group = AGroup; }

const std::string& RegistrationGroup() { return Reg().Group; }

// Entries hold pointers to a package's classes and editor factories, so this must run before the
// package's code is unloaded.
void UnregisterGroup(const std::string& AGroup) {
  EraseGroup(Reg().Palette, AGroup);
  EraseGroup(Reg().ComponentEditors, AGroup);
  EraseGroup(Reg().PropertyEditors, AGroup);
}

std::vector<TPalettePage> PalettePages() {
  std::vector<TPalettePage> Pages;
  for (const TPaletteEntry& E : Reg().Palette) {
    // Pages are matched without regard to case and keep the spelling of their first entry. A class
    // registered twice for one page is listed there once.
    auto It = std::find_if(Pages.begin(), Pages.end(), [&](const TPalettePage& P) { return SameText(P.Name, E.Page); });
    if (It == Pages.end()) It = Pages.insert(Pages.end(), TPalettePage{E.Page, {}});
    if (std::find(It->Classes.begin(), It->Classes.end(), E.Class) == It->Classes.end()) It->Classes.push_back(E.Class);
  }
  return Pages;
}

const TMetaClass* FindPaletteClass(std::string_view AClassName) {
  const auto& L = Reg().Palette;
  // Searched from the end, so of several classes with the same name the latest registered is
  // found.
  for (auto It = L.rbegin(); It != L.rend(); ++It)
    if (SameText(It->Class->ClassName(), AClassName)) return It->Class;
  return nullptr;
}

std::string PaletteGroupOf(const TMetaClass& AClass) {
  for (const TPaletteEntry& E : Reg().Palette)
    if (E.Class == &AClass) return E.Group;
  return {};
}

std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* AComponent, TDesignerPtr ADesigner) {
  const TComponentEditorEntry* Best = nullptr;
  const TMetaClass& Cls = AComponent->ClassType();
  // A smaller depth is a nearer ancestor: for a class whose parent and grandparent both have
  // editors, depth 1 beats depth 2. The <= lets a later entry win at equal depth.
  for (const TComponentEditorEntry& E : Reg().ComponentEditors)
    if (Cls.InheritsFrom(*E.Class) && (!Best || Depth(&Cls, E.Class) <= Depth(&Cls, Best->Class))) Best = &E;
  if (!Best) return std::make_unique<TDefaultEditor>(AComponent, ADesigner);
  return std::unique_ptr<TComponentEditor>(Best->Editor(AComponent, ADesigner));
}

TPropertyEditorClass GetPropertyEditorClass(const TPropInfo& AProp, const TMetaClass& AInstanceClass) {
  TPropertyEditorClass Best = nullptr;
  int BestScore = -1;
  for (const TPropertyEditorEntry& E : Reg().PropertyEditors) {
    if (!E.Type.Fits(AProp)) continue;
    if (E.ComponentClass && !AInstanceClass.InheritsFrom(*E.ComponentClass)) continue;
    if (!E.PropertyName.empty() && !SameText(E.PropertyName, AProp.Name)) continue;
    // A name counts 2 and a class 1, so a name alone (2) beats a class alone (1), and both
    // together (3) beat either. BestScore starts at -1 so that an entry with neither, scoring 0,
    // is still accepted.
    const int Score = (E.PropertyName.empty() ? 0 : 2) + (E.ComponentClass ? 1 : 0);
    if (Score >= BestScore) {
      Best = E.Editor;
      BestScore = Score;
    }
  }
  return Best ? Best : KindEditorClass(AProp);
}

// Only the first object is checked for null; the others must be valid.
std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(const std::vector<TPersistent*>& ASelection,
                                                                     TDesignerPtr ADesigner) {
  std::vector<std::unique_ptr<TPropertyEditor>> R;
  if (ASelection.empty() || !ASelection[0]) return R;
  const int N = static_cast<int>(ASelection.size());
  for (const TPropInfo* P : ASelection[0]->ClassType().Props()) {
    if (!Shown(*P)) continue;
    std::vector<const TPropInfo*> Props{P};
    for (int I = 1; I < N && Props.size() == static_cast<size_t>(I); ++I)
      if (const TPropInfo* Q = SameProp(ASelection[static_cast<size_t>(I)], *P)) Props.push_back(Q);
    if (Props.size() != ASelection.size()) continue;
    std::unique_ptr<TPropertyEditor> E(GetPropertyEditorClass(*P, ASelection[0]->ClassType())(ADesigner, N));
    // Bound before GetAttributes is called, since an editor may look at its property or objects to
    // decide its attributes.
    for (int I = 0; I < N; ++I) E->SetPropEntry(I, ASelection[static_cast<size_t>(I)], Props[static_cast<size_t>(I)]);
    if (N > 1 && !(E->GetAttributes() & paMultiSelect)) continue;
    R.push_back(std::move(E));
  }
  return R;
}
