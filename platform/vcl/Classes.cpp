// Classes: the component model — type information, lists, string lists, streams,
// collections and components.
#include "platform/vcl/Classes.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

// ============================================================ type information

int TEnumInfo::Find(std::string_view AName) const {
  // Names match without regard to case, and the position found is the ordinal; -1 means no such
  // name.
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], AName)) return static_cast<int>(I);
  return -1;
}

std::string TEnumInfo::Name(int64_t AOrdinal) const {
  // An ordinal outside the table gives an empty name rather than an error.
  if (AOrdinal < 0 || AOrdinal >= static_cast<int64_t>(Names.size())) return {};
  return Names[static_cast<size_t>(AOrdinal)];
}

const TEnumInfo& BooleanInfo() {
  static const TEnumInfo Info{"Boolean", {"False", "True"}};
  return Info;
}

// Tells whether a value can be put into the property when it is read. For most kinds that takes a
// setter; the two exceptions are objects and defined properties.
bool TPropInfo::Writable() const {
  switch (Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet: return static_cast<bool>(SetOrd);
    case tkFloat: return static_cast<bool>(SetFloat);
    case tkString: return static_cast<bool>(SetStr);
    // An object that is not a component, such as a string list, can be filled in place and needs
    // no setter. A reference to a component can only be replaced, so it does.
    case tkClass: return static_cast<bool>(SetObj) || !IsComponentRef();
    case tkMethod: return static_cast<bool>(SetMethod);
    case tkDefined: return static_cast<bool>(ReadDefined);
  }
  return false;
}

bool TPropInfo::IsComponentRef() const {
  return Kind == tkClass && ObjClass && ObjClass->IsComponentClass();
}

// Decides whether the property is worth writing. The Stored test can only veto: when it says yes,
// the value must still differ from its default or from empty.
bool TPropInfo::IsStored(TObject* Instance) const {
  if (Stored && !Stored(Instance)) return false;
  switch (Kind) {
    case tkInteger:
    case tkEnumeration:
    // Without a declared default the value is written even when it is 0; with a default of 16, a
    // value of 16 is left out.
    case tkSet: return !Default || GetOrd(Instance) != *Default;
    case tkFloat: return GetFloat(Instance) != 0.0;
    case tkString: return !GetStr(Instance).empty();
    case tkClass: return GetObj(Instance) != nullptr;
    case tkMethod: return !GetMethod(Instance).Name.empty();
    case tkDefined: return static_cast<bool>(WriteDefined);
  }
  return true;
}

TMetaClass::TMetaClass(std::string AName, const TMetaClass* AParent, TComponentFactory AFactory,
                       const std::function<void(TMetaClass&)>& ADescribe, const std::type_info* AType,
                       bool AIgnoresInserts)
    : FName(std::move(AName)), FParent(AParent), FFactory(std::move(AFactory)), FType(AType),
      FIgnoresInserts(AIgnoresInserts) {
  // The description runs inside the constructor, after the other members are set, so the tables
  // are filled before anyone can use the class.
  if (ADescribe) ADescribe(*this);
}

// Walks up the parents and compares addresses, so a class counts as inheriting from itself, and
// two classes of the same name remain distinct.
bool TMetaClass::InheritsFrom(const TMetaClass& AClass) const {
  for (const TMetaClass* C = this; C; C = C->FParent)
    if (C == &AClass) return true;
  return false;
}

bool TMetaClass::IsComponentClass() const { return InheritsFrom(TComponent::StaticClass()); }

TComponent* TMetaClass::Create(TComponent* AOwner) const {
  // A class without a factory, TObject for one, cannot be made by name and gives null.
  return FFactory ? FFactory(AOwner) : nullptr;
}

// Lists properties from the root class down, so inherited ones come before a class's own. The
// pointers lead into the class tables and are not the caller's to free.
std::vector<const TPropInfo*> TMetaClass::Props() const {
  std::vector<const TMetaClass*> Chain;
  for (const TMetaClass* C = this; C; C = C->FParent) Chain.push_back(C);
  std::vector<const TPropInfo*> R;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    for (const TPropInfo& P : (*It)->FProps) {
      // NOTE: a class may republish an inherited property; the latest declaration wins but
      // keeps the place of the first.
      auto Same = std::find_if(R.begin(), R.end(), [&](const TPropInfo* Q) { return SameText(Q->Name, P.Name); });
      if (Same != R.end()) *Same = &P;
      else R.push_back(&P);
    }
  return R;
}

// Searches the most derived class first, so a republished property hides the inherited one, in
// agreement with Props.
const TPropInfo* TMetaClass::FindProp(std::string_view AName) const {
  for (const TMetaClass* C = this; C; C = C->FParent)
    for (const TPropInfo& P : C->FProps)
      if (SameText(P.Name, AName)) return &P;
  return nullptr;
}

const TMethodInfo* TMetaClass::FindMethod(std::string_view AName) const {
  for (const TMetaClass* C = this; C; C = C->FParent)
    for (const TMethodInfo& M : C->FMethods)
      if (SameText(M.Name, AName)) return &M;
  return nullptr;
}

const TFieldInfo* TMetaClass::FindField(std::string_view AName) const {
  for (const TMetaClass* C = this; C; C = C->FParent)
    for (const TFieldInfo& F : C->FFields)
      if (SameText(F.Name, AName)) return &F;
  return nullptr;
}

TPropInfo& TMetaClass::AddProp(TPropInfo AInfo) {
  FProps.push_back(std::move(AInfo));
  return FProps.back();
}

namespace {
std::vector<const TMetaClass*>& ClassList() {
  // Made on first use, so classes can register while other static objects are still being built. A
  // static registrar finishes its construction after this list exists, so the list also outlives
  // it.
  static std::vector<const TMetaClass*> List;
  return List;
}
}  // namespace

void RegisterClass(const TMetaClass& AClass) {
  auto& L = ClassList();
  // Registering the same class again keeps its old place in the list and does not make it the
  // latest.
  if (std::find(L.begin(), L.end(), &AClass) == L.end()) L.push_back(&AClass);
}

void UnRegisterClass(const TMetaClass& AClass) {
  auto& L = ClassList();
  L.erase(std::remove(L.begin(), L.end(), &AClass), L.end());
}

const TMetaClass* GetClass(std::string_view AClassName) {
  // The latest registration wins, so that a loaded module can replace a class of the same name.
  const auto& L = ClassList();
  for (auto It = L.rbegin(); It != L.rend(); ++It)
    if (SameText((*It)->ClassName(), AClassName)) return *It;
  return nullptr;
}

const TMetaClass& FindClass(std::string_view AClassName) {
  if (const TMetaClass* C = GetClass(AClassName)) return *C;
  throw EClassNotFound("Class " + std::string(AClassName) + " not found");
}

namespace ZorDetail {
TClassRegistrar::TClassRegistrar(const TMetaClass& AClass) : Class(AClass) { RegisterClass(AClass); }
// Takes the class out again when its registrar goes, so that lookups no longer find it.
TClassRegistrar::~TClassRegistrar() { UnRegisterClass(Class); }
}  // namespace ZorDetail

ZOR_IMPLEMENT_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")

// ============================================================ TObject, TPersistent

const TMetaClass& TObject::StaticClass() {
  static const TMetaClass Meta("TObject", nullptr, {}, {});
  return Meta;
}

ZOR_IMPLEMENT_CLASS(TPersistent, TObject) {}

// The source is asked to copy itself into this object. A class that overrides Assign for sources
// it knows passes the others here, and if the source does not know the target either, AssignTo
// raises the error.
void TPersistent::Assign(TPersistent* ASource) {
  if (ASource) {
    ASource->AssignTo(this);
    return;
  }
  // With no source this object's own AssignTo is called with null, so the base version reports
  // "Cannot assign a X to a nil", X being this object's class.
  AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* ADest) {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + (ADest ? ADest->ClassName() : std::string("nil")));
}

// ============================================================ TList

ZOR_IMPLEMENT_CLASS(TList, TObject) {}

void TList::Check(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
}

int TList::Add(void* AItem) {
  FItems.push_back(AItem);
  return Count() - 1;
}

void TList::Insert(int AIndex, void* AItem) {
  // An index equal to Count is allowed here and appends, unlike in Check, which the other indexed
  // calls use.
  if (AIndex < 0 || AIndex > Count()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
  FItems.insert(FItems.begin() + AIndex, AItem);
}

void TList::Delete(int AIndex) {
  Check(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

// Takes out the first match only and returns the index it had, or -1. The list holds plain
// pointers, so the item itself is not freed.
int TList::Remove(void* AItem) {
  const int I = IndexOf(AItem);
  if (I >= 0) Delete(I);
  return I;
}

int TList::IndexOf(const void* AItem) const {
  auto It = std::find(FItems.begin(), FItems.end(), AItem);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void* TList::Items(int AIndex) const {
  Check(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

void TList::SetItems(int AIndex, void* AItem) {
  Check(AIndex);
  FItems[static_cast<size_t>(AIndex)] = AItem;
}

namespace {
// Holds an update block open for its lifetime, so that it closes also when an exception passes.
// NOTE: closing fires the change notice; what that raises passes on, unless another exception
// is already on its way out (then the first one wins).
template <class T>
class TUpdateBlock {
public:
  // The number of exceptions in flight is noted at the start, so a block opened during unwinding
  // still ends normally if no new exception has come up.
  explicit TUpdateBlock(T& AList) : FList(AList), FUnwinding(std::uncaught_exceptions()) { FList.BeginUpdate(); }
  // Destructors are noexcept by default; without noexcept(false) an exception from the change
  // notice would end the program.
  ~TUpdateBlock() noexcept(false) {
    if (std::uncaught_exceptions() == FUnwinding) {
      FList.EndUpdate();
      return;
    }
    // An exception is already passing here, and letting a second one out of the destructor would
    // call std::terminate.
    try {
      FList.EndUpdate();
    } catch (...) {
    }
  }
  TUpdateBlock(const TUpdateBlock&) = delete;
  TUpdateBlock& operator=(const TUpdateBlock&) = delete;

private:
  T& FList;
  int FUnwinding;
};
}  // namespace

// ============================================================ TStrings

namespace {
// The form-file face of a string list: Strings = ( 'a' 'b' ).
void ReadStringsValue(TStrings& S, const TFormValue& V, const TReadContext&) {
  if (V.Kind != TFormValue::fvList) throw EFilerError("Invalid property value");
  // One block covers clearing and adding, so the whole reading gives a single change notice, also
  // when a bad item throws halfway.
  TUpdateBlock Block(S);
  S.Clear();
  for (const TFormValue& Item : V.List) {
    if (Item.Kind != TFormValue::fvString && Item.Kind != TFormValue::fvIdent)
      throw EFilerError("Invalid property value");
    S.Add(Item.Str);
  }
}

std::optional<TFormValue> WriteStringsValue(TStrings& S) {
  // An empty list returns no value at all, which is different from a value holding an empty list.
  if (S.Count() == 0) return std::nullopt;
  TFormValue V;
  V.Kind = TFormValue::fvList;
  for (int I = 0; I < S.Count(); ++I) V.List.push_back(TFormValue::String(S.Strings(I)));
  return V;
}
}  // namespace

ZOR_IMPLEMENT_CLASS(TStrings, TPersistent) { b.Defined("Strings", ReadStringsValue, WriteStringsValue); }

void TStrings::Error(int AIndex) const {
  throw EStringListError("List index out of bounds (" + IntToStr(AIndex) + ")");
}

void TStrings::InsertObject(int AIndex, const std::string& S, TObject* AObject) {
  // Joins the insertion of the text and the setting of its object into one change notice.
  TUpdateBlock Block(*this);
  Insert(AIndex, S);
  SetObjects(AIndex, AObject);
}

// Returns the position asked for, which holds as long as Insert puts the text exactly there.
int TStrings::Add(const std::string& S) {
  const int R = Count();
  Insert(R, S);
  return R;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  const int R = Count();
  InsertObject(R, S, AObject);
  return R;
}

void TStrings::AddStrings(const TStrings& AStrings) {
  TUpdateBlock Block(*this);
  for (int I = 0; I < AStrings.Count(); ++I) AddObject(AStrings.Strings(I), AStrings.Objects(I));
}

void TStrings::Exchange(int AIndex1, int AIndex2) {
  TUpdateBlock Block(*this);
  // The first row is copied before it is overwritten, as its text and object are needed for the
  // second half of the swap.
  std::string S = Strings(AIndex1);
  TObject* O = Objects(AIndex1);
  SetStrings(AIndex1, Strings(AIndex2));
  SetObjects(AIndex1, Objects(AIndex2));
  SetStrings(AIndex2, S);
  SetObjects(AIndex2, O);
}

void TStrings::Move(int ACurIndex, int ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  TUpdateBlock Block(*this);
  std::string S = Strings(ACurIndex);
  TObject* O = Objects(ACurIndex);
  Delete(ACurIndex);
  // ANewIndex counts positions after the removal: moving 0 to 2 in a, b, c first leaves b, c and
  // then gives b, c, a.
  InsertObject(ANewIndex, S, O);
}

int TStrings::IndexOf(std::string_view S) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(Strings(I), S)) return I;
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int I = 0; I < Count(); ++I)
    if (Objects(I) == AObject) return I;
  return -1;
}

int TStrings::IndexOfName(std::string_view AName) const {
  // Names returns an empty string for a line without "=", so the second test keeps a search for an
  // empty name from matching such a line.
  for (int I = 0; I < Count(); ++I)
    if (SameText(Names(I), AName) && Strings(I).find('=') != std::string::npos) return I;
  return -1;
}

std::string TStrings::Names(int AIndex) const {
  const std::string S = Strings(AIndex);
  const size_t P = S.find('=');
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

std::string TStrings::ValueFromIndex(int AIndex) const {
  const std::string S = Strings(AIndex);
  const size_t P = S.find('=');
  // Only the first "=" divides the line: "a=b=c" has the name "a" and the value "b=c".
  return P == std::string::npos ? std::string() : S.substr(P + 1);
}

std::string TStrings::Values(std::string_view AName) const {
  const int I = IndexOfName(AName);
  return I < 0 ? std::string() : ValueFromIndex(I);
}

// Setting an empty value removes the line, so a "name=" line cannot be made this way. If a name
// occurs more than once, only its first line is changed.
void TStrings::SetValues(std::string_view AName, const std::string& AValue) {
  const int I = IndexOfName(AName);
  if (AValue.empty()) {
    if (I >= 0) Delete(I);
    return;
  }
  const std::string Line = std::string(AName) + "=" + AValue;
  if (I < 0) Add(Line);
  else SetStrings(I, Line);
}

// The last line gets a line end too. SetText adds no extra item for it, so items without line
// breaks survive the round trip.
std::string TStrings::Text() const {
  std::string R;
  for (int I = 0; I < Count(); ++I) {
    R += Strings(I);
#ifdef _WIN32
    R += "\r\n";
#else
    R += "\n";
#endif
  }
  return R;
}

// Accepts CR LF, LF or CR alone as a line end: "a\r\nb\n\nc" gives a, b, an empty item and c,
// while "a\n" gives just a.
void TStrings::SetText(std::string_view AText) {
  TUpdateBlock Block(*this);
  Clear();
  size_t P = 0;
  while (P < AText.size()) {
    size_t E = P;
    while (E < AText.size() && AText[E] != '\n' && AText[E] != '\r') ++E;
    Add(std::string(AText.substr(P, E - P)));
    // The CR is taken before the LF, so the pair counts as one line end and not as two.
    if (E < AText.size() && AText[E] == '\r') ++E;
    if (E < AText.size() && AText[E] == '\n') ++E;
    P = E;
  }
}

std::string TStrings::CommaText() const {
  std::string R;
  for (int I = 0; I < Count(); ++I) {
    if (I) R += ',';
    const std::string S = Strings(I);
    // Blanks, commas and quotes would be read as syntax by SetCommaText. An empty item is quoted
    // as well, so that a list of one empty item differs from an empty list.
    const bool NeedsQuotes = S.empty() || S.find_first_of(" ,\"\t") != std::string::npos;
    R += NeedsQuotes ? QuotedStr(S, '"') : S;
  }
  return R;
}

// Items are divided by a comma or by blanks alone, so "a b" gives a and b. Two commas in a row
// give an empty item between them.
void TStrings::SetCommaText(std::string_view AText) {
  TUpdateBlock Block(*this);
  Clear();
  size_t P = 0;
  auto SkipBlanks = [&] {
    while (P < AText.size() && static_cast<unsigned char>(AText[P]) <= ' ') ++P;
  };
  SkipBlanks();
  while (P < AText.size()) {
    std::string Item;
    if (AText[P] == '"') {
      ++P;
      while (P < AText.size()) {
        if (AText[P] == '"') {
          // A doubled quote inside quotes stands for one quote character: "b ""c""" between its
          // outer quotes reads as b "c".
          if (P + 1 < AText.size() && AText[P + 1] == '"') {
            Item += '"';
            P += 2;
            continue;
          }
          ++P;
          // Ends a quoted item at its closing quote; if that quote is missing, the item runs to
          // the end of the text.
          break;
        }
        Item += AText[P++];
      }
    } else {
      while (P < AText.size() && AText[P] != ',' && static_cast<unsigned char>(AText[P]) > ' ') Item += AText[P++];
    }
    Add(Item);
    SkipBlanks();
    if (P < AText.size() && AText[P] == ',') {
      ++P;
      SkipBlanks();
      // A comma at the very end is followed by one more, empty item, so "a," gives two items.
      if (P >= AText.size()) Add("");
    }
  }
}

void TStrings::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TStrings*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  // Assigning a list to itself must stop here, because Clear would empty the source before it is
  // copied.
  if (Src == this) return;
  TUpdateBlock Block(*this);
  Clear();
  AddStrings(*Src);
}

bool TStrings::Equals(const TStrings& AStrings) const {
  if (Count() != AStrings.Count()) return false;
  for (int I = 0; I < Count(); ++I)
    if (Strings(I) != AStrings.Strings(I)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // Called while the count is still 0, since TStringList sends its notices only at 0. EndUpdate
  // mirrors this by lowering the count first; nested blocks thus give one notice at the outermost
  // start and one at the outermost end.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go below zero.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const std::string& AFileName) {
  // Opened as binary so that line ends arrive unchanged; SetText sorts out their forms.
  std::ifstream In(AFileName, std::ios::binary);
  if (!In) throw EFOpenError("Cannot open file \"" + AFileName + "\"");
  std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  SetText(Data);
}

void TStrings::SaveToFile(const std::string& AFileName) const {
  // Text has put in the platform's line ends already; text mode on Windows would turn each LF into
  // CR LF once more.
  std::ofstream Out(AFileName, std::ios::binary | std::ios::trunc);
  if (!Out) throw EFCreateError("Cannot create file \"" + AFileName + "\"");
  Out << Text();
  if (!Out) throw EWriteError("Stream write error");
}

// ============================================================ TStringList

ZOR_IMPLEMENT_CLASS(TStringList, TStrings) {}

void TStringList::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) Error(AIndex);
}

std::string TStringList::Strings(int AIndex) const {
  CheckIndex(AIndex);
  return FList[static_cast<size_t>(AIndex)].S;
}

void TStringList::SetStrings(int AIndex, const std::string& S) {
  // A new text could break the order that Find relies on. SetObjects has no such check, as objects
  // play no part in the order.
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(AIndex);
  Changing();
  FList[static_cast<size_t>(AIndex)].S = S;
  Changed();
}

TObject* TStringList::Objects(int AIndex) const {
  CheckIndex(AIndex);
  return FList[static_cast<size_t>(AIndex)].O;
}

void TStringList::SetObjects(int AIndex, TObject* AObject) {
  CheckIndex(AIndex);
  Changing();
  FList[static_cast<size_t>(AIndex)].O = AObject;
  Changed();
}

// Does not check the index or the order; its callers settle both first. Changing goes out before
// the list is touched and Changed after it.
void TStringList::InsertItem(int AIndex, const std::string& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + AIndex, TItem{S, AObject});
  Changed();
}

// Leads to this class's own InsertObject. The inherited one calls Insert, so the two would
// otherwise call each other without end.
void TStringList::Insert(int AIndex, const std::string& S) { InsertObject(AIndex, S, nullptr); }

void TStringList::InsertObject(int AIndex, const std::string& S, TObject* AObject) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  if (AIndex < 0 || AIndex > Count()) Error(AIndex);
  InsertItem(AIndex, S, AObject);
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int I = Count();
  // In a sorted list the text decides the place and the result of Find is not used, so a duplicate
  // is accepted and goes before its equals. The returned index need not be the last one.
  if (FSorted) Find(S, I);
  InsertItem(I, S, AObject);
  return I;
}

void TStringList::Delete(int AIndex) {
  CheckIndex(AIndex);
  Changing();
  FList.erase(FList.begin() + AIndex);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list sends no notices.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

int TStringList::IndexOf(std::string_view S) const {
  // The binary search is right only for sorted items, so an unsorted list is searched from the
  // start.
  if (!FSorted) return TStrings::IndexOf(S);
  int I = 0;
  return Find(S, I) ? I : -1;
}

void TStringList::SetSorted(bool AValue) {
  if (FSorted == AValue) return;
  // Sorted before the flag is set, so the flag is true only once the order holds. Switching it off
  // leaves the items where they are.
  if (AValue) Sort();
  FSorted = AValue;
}

void TStringList::Sort() {
  Changing();
  // A stable sort keeps texts that differ only in case in their previous order.
  std::stable_sort(FList.begin(), FList.end(),
                   [](const TItem& A, const TItem& B) { return CompareText(A.S, B.S) < 0; });
  Changed();
}

// Binary search for the first item not less than S, which needs a sorted list. AIndex is set in
// either case: to the first match, or to the place where S belongs.
bool TStringList::Find(std::string_view S, int& AIndex) const {
  int L = 0, H = Count() - 1;
  bool Found = false;
  while (L <= H) {
    const int I = (L + H) / 2;
    const int C = CompareText(FList[static_cast<size_t>(I)].S, S);
    if (C < 0) {
      L = I + 1;
    } else {
      // The search goes on to the left after a match to reach the first equal item. In a, b, b, c
      // a search for b hits index 1, then looks at 0, and ends with L = 1.
      H = I - 1;
      if (C == 0) Found = true;
    }
  }
  AIndex = L;
  return Found;
}

void TStringList::SetUpdateState(bool AUpdating) {
  // Both notices check the update count themselves and pass here because it is 0 at either end of
  // a block.
  if (AUpdating) Changing();
  else Changed();
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// ============================================================ streams

ZOR_IMPLEMENT_CLASS(TStream, TObject) {}

// Asks for everything or throws: a short read is an error, and by then the stream may have moved
// on.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0 || Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0 || Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

// Finds the size by seeking to the end and then restores the position, so it needs a stream that
// can seek.
int64_t TStream::Size() {
  const int64_t Pos = Seek(0, soCurrent);
  const int64_t R = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return R;
}

int64_t TStream::CopyFrom(TStream& ASource, int64_t Count) {
  // Zero does not mean nothing: it copies the whole source from its beginning, wherever its
  // position was. Any other count is copied from the current position.
  if (Count == 0) {
    ASource.SetPosition(0);
    Count = ASource.Size();
  }
  // At most 64 KiB is held at a time, and less if the whole copy is smaller.
  std::vector<uint8_t> Buf(static_cast<size_t>(std::min<int64_t>(Count, 65536)));
  int64_t Left = Count;
  while (Left > 0) {
    const int64_t N = std::min<int64_t>(Left, static_cast<int64_t>(Buf.size()));
    ASource.ReadBuffer(Buf.data(), N);
    WriteBuffer(Buf.data(), N);
    Left -= N;
  }
  return Count;
}

ZOR_IMPLEMENT_CLASS(TMemoryStream, TStream) {}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  // The position may lie past the end after a Seek; this test keeps the length computed below from
  // turning negative.
  if (Count <= 0 || FPosition >= Size()) return 0;
  const int64_t N = std::min(Count, Size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // Grows only as far as needed, so writing in the middle overwrites. A position past the end
  // leaves a gap, which resize fills with zeros.
  if (FPosition + Count > Size()) FData.resize(static_cast<size_t>(FPosition + Count));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = 0;
  if (Origin == soCurrent) Base = FPosition;
  else if (Origin == soEnd) Base = Size();
  const int64_t P = Base + Offset;
  // A position before the start becomes 0, but one past the end is kept: Read then gives nothing
  // and Write extends the data.
  FPosition = P < 0 ? 0 : P;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t ASize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(ASize, 0)));
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  if (FPosition > Size()) FPosition = Size();
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

// Takes the whole source from its start, whatever its position, replaces the present content, and
// leaves this stream at the beginning for reading.
void TMemoryStream::LoadFromStream(TStream& AStream) {
  AStream.SetPosition(0);
  const int64_t N = AStream.Size();
  SetSize(N);
  if (N) AStream.ReadBuffer(FData.data(), N);
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& AStream) const {
  // Writes the content from its first byte, regardless of FPosition, at the target's current
  // position.
  if (!FData.empty()) AStream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& AFileName) {
  std::ifstream In(AFileName, std::ios::binary);
  if (!In) throw EFOpenError("Cannot open file \"" + AFileName + "\"");
  FData.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& AFileName) const {
  std::ofstream Out(AFileName, std::ios::binary | std::ios::trunc);
  if (!Out) throw EFCreateError("Cannot create file \"" + AFileName + "\"");
  Out.write(reinterpret_cast<const char*>(FData.data()), static_cast<std::streamsize>(FData.size()));
  if (!Out) throw EWriteError("Stream write error");
}

// ============================================================ collections

ZOR_IMPLEMENT_CLASS(TCollectionItem, TPersistent) {}

TCollectionItem::TCollectionItem(TCollection* ACollection) {
  // The item joins from within its base constructor, so the collection's Update can run before the
  // parts of a derived item exist.
  if (ACollection) ACollection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  // Deleting an item is enough to take it out of its collection. The loops that delete
  // FItems.back() rely on this to come to an end.
  if (FCollection) FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& L = FCollection->FItems;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TCollectionItem::SetIndex(int AValue) {
  const int Cur = Index();
  // An item without a collection has index -1 and is left alone, as is one that stands in its
  // place already.
  if (Cur < 0 || Cur == AValue) return;
  auto& L = FCollection->FItems;
  if (AValue < 0) AValue = 0;
  if (AValue >= static_cast<int>(L.size())) AValue = static_cast<int>(L.size()) - 1;
  L.erase(L.begin() + Cur);
  // AValue is the place after the move: with a, b, c, d, moving a to 2 first leaves b, c, d and
  // then gives b, c, a, d. Values outside the list were brought to its nearest end.
  L.insert(L.begin() + AValue, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  // Null tells Update that the whole collection changed, and an item that only this one did.
  // Inside an update block nothing is sent, and the closing notice covers the whole.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

ZOR_IMPLEMENT_CLASS(TCollection, TPersistent) {}

TCollection::TCollection(TCollectionItemFactory AItemFactory, const TMetaClass& AItemClass)
    : FItemFactory(std::move(AItemFactory)), FItemClass(AItemClass) {}

TCollection::~TCollection() {
  // The count is not lowered again, so Update, a virtual call, is not reached from the removals
  // below.
  FUpdateCount = 1;  // no change notices while the items go
  while (!FItems.empty()) delete FItems.back();
}

// The factory's item is expected to enter the list through its constructor, which is why nothing
// is added here.
TCollectionItem* TCollection::Add() { return FItemFactory(this); }

TCollectionItem* TCollection::Insert(int AIndex) {
  TCollectionItem* Item = Add();
  // The new item stands last at first and is then moved, so an index past the end leaves it last.
  // Outside an update block the move sends a notice of its own.
  Item->SetIndex(AIndex);
  return Item;
}

void TCollection::Delete(int AIndex) { delete Items(AIndex); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
  return FItems[static_cast<size_t>(AIndex)];
}

void TCollection::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TCollection*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  if (Src == this) return;
  TUpdateBlock Block(*this);
  Clear();
  // Each source item is copied into a fresh item of this collection's own kind, so the two
  // collections share no items.
  for (int I = 0; I < Src->Count(); ++I) Add()->Assign(Src->Items(I));
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* AItem) {
  FItems.push_back(AItem);
  AItem->FCollection = this;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* AItem) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), AItem), FItems.end());
  // The link is cut before the notice, so the item no longer counts as a member when Update runs.
  AItem->FCollection = nullptr;
  Changed();
}

// ============================================================ TComponent

namespace {
// The hash of a component name without regard to ASCII case, as SameText compares (FNV-1a,
// with its high bits folded in, since buckets are chosen by the low ones).
size_t NameHash(std::string_view S) {
  // Upper-casing makes "Button1" and "BUTTON1" hash alike, which FindComponent needs, since it
  // compares hashes before names.
  uint64_t H = 14695981039346656037ull;
  for (const char C : S) {
    const char U = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
    H = (H ^ static_cast<unsigned char>(U)) * 1099511628211ull;
  }
  return static_cast<size_t>(H ^ (H >> 32));
}
}  // namespace

ZOR_IMPLEMENT_CLASS(TComponent, TPersistent) {
  // The Stored test says no, so the name is not written as an ordinary property.
  b.Str("Name", &TComponent::Name, &TComponent::SetName, "TComponentName").Stored = [](TObject*) { return false; };
  b.Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

TComponent::TComponent(TComponent* AOwner) {
  // The owner learns of the component before any derived constructor has run, so it may keep the
  // pointer but not rely on the final class.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Everyone who asked is told first, while this component still belongs to its owner.
  while (!FFreeNotifies.empty()) {
    TComponent* C = FFreeNotifies.back();
    // Each link is taken off both sides before the call, so the loop makes progress and the other
    // component holds no pointer back once it has been told.
    FFreeNotifies.pop_back();
    auto& Theirs = C->FFreeNotifies;
    Theirs.erase(std::remove(Theirs.begin(), Theirs.end(), this), Theirs.end());
    C->Notification(this, opRemove);
  }
  DestroyComponents();
  // The owner is null here when the owner itself is deleting this component, as DestroyComponents
  // removes it first.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int AIndex) const {
  if (AIndex < 0 || AIndex >= ComponentCount()) throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
  return FComponents[static_cast<size_t>(AIndex)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  const auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

// Looks among directly owned components only. The low bits of the hash pick a bucket, which works
// because the number of buckets is a power of two; an empty name finds nothing.
TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty() || FNameBuckets.empty()) return nullptr;
  const size_t H = NameHash(AName);
  for (TComponent* C = FNameBuckets[H & (FNameBuckets.size() - 1)]; C; C = C->FNextNamed)
    if (C->FNameHash == H && SameText(C->FName, AName)) return C;
  return nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, std::string_view CurName, std::string_view NewName) const {
  // Unnamed components are not checked, so an owner may have several of them. A change of case
  // alone cannot cause a new clash.
  if (!AComponent || NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* Other = FindComponent(NewName);
  if (Other && Other != AComponent)
    throw EComponentError("A component named " + std::string(NewName) + " already exists");
}

// Makes room in the name index for one more name (a power of two buckets, at most one name a
// bucket on average); the only step of indexing that can fail.
void TComponent::ReserveName() {
  // With 8 buckets and 8 names, the next name doubles the table to 16, and the first one makes it
  // 8.
  if (FNamedCount < FNameBuckets.size()) return;
  std::vector<TComponent*> Buckets(std::max<size_t>(8, FNameBuckets.size() * 2), nullptr);
  for (TComponent* Head : FNameBuckets)
    while (TComponent* C = Head) {
      // Head moves on before the component is relinked, because its next pointer is about to join
      // another chain.
      Head = C->FNextNamed;
      TComponent*& Slot = Buckets[C->FNameHash & (Buckets.size() - 1)];
      C->FNextNamed = Slot;
      Slot = C;
    }
  FNameBuckets.swap(Buckets);
}

// Indexes AComponent under its present name; room was reserved.
void TComponent::IndexName(TComponent* AComponent) noexcept {
  // An unnamed component has no entry, so it does not count towards FNamedCount either.
  if (AComponent->FName.empty()) return;
  AComponent->FNameHash = NameHash(AComponent->FName);
  TComponent*& Slot = FNameBuckets[AComponent->FNameHash & (FNameBuckets.size() - 1)];
  AComponent->FNextNamed = Slot;
  Slot = AComponent;
  ++FNamedCount;
}

void TComponent::UnindexName(TComponent* AComponent) noexcept {
  if (AComponent->FName.empty() || FNameBuckets.empty()) return;
  // Uses the stored hash, so the right bucket is found as long as FNameHash has not changed since
  // the name was indexed.
  TComponent** Link = &FNameBuckets[AComponent->FNameHash & (FNameBuckets.size() - 1)];
  while (*Link && *Link != AComponent) Link = &(*Link)->FNextNamed;
  if (!*Link) return;
  *Link = AComponent->FNextNamed;
  AComponent->FNextNamed = nullptr;
  --FNamedCount;
}

void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("''" + NewName + "'' is not a valid component name");
  // The copy is made first and swapped in later, so running out of memory here leaves the name and
  // the index as they were.
  std::string Name = NewName;
  // NOTE: a change of case alone keeps the index entry, whose hash ignores case.
  TComponent* Owner = (FOwner && !SameText(FName, Name)) ? FOwner : nullptr;
  if (FOwner) FOwner->ValidateRename(this, FName, Name);
  if (Owner) {
    // Room is made before the old entry goes; after this, taking out, swapping and indexing cannot
    // throw, so the component does not drop out of the index.
    Owner->ReserveName();
    Owner->UnindexName(this);
  }
  FName.swap(Name);
  if (Owner) Owner->IndexName(this);
}

void TComponent::Insert(TComponent* AComponent) {
  // The steps that can throw in adding to the lists come before the name is indexed and the owner
  // set.
  ReserveName();
  FComponents.push_back(AComponent);
  try {
    FInsertNoticed.push_back(AComponent);
  } catch (...) {
    // Both lists must agree, so a failure on the second takes the component off the first again.
    FComponents.pop_back();
    throw;
  }
  IndexName(AComponent);
  AComponent->FOwner = this;
  // The component has just entered this owner's notice list, so a mark saying it was left out no
  // longer fits. It may be looked at and left out once more.
  if (AComponent->FInsertNotices == inPassed) AComponent->FInsertNotices = inIgnored;
  // An owner that was left out of its own owner's notices needs them again for what it owns now.
  if (FOwner && FInsertNotices == inPassed) FOwner->ReadmitToNotices(this);
}

void TComponent::Remove(TComponent* AComponent) {
  // Owned components mostly go last first, so the search starts at the end.
  const auto EraseLast = [](std::vector<TComponent*>& L, TComponent* C) {
    const auto It = std::find(L.rbegin(), L.rend(), C);
    // The base of a reverse iterator points one item further on, hence the next: for b in a, b, c
    // the base of It is c and that of the next is b.
    if (It != L.rend()) L.erase(std::next(It).base());
  };
  EraseLast(FComponents, AComponent);
  // A component marked inPassed has been taken off the notice list already, so a search would go
  // through the whole list for nothing.
  if (AComponent->FInsertNotices != inPassed) EraseLast(FInsertNoticed, AComponent);
  UnindexName(AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // The clash is checked before the old owner lets go, so a refused name leaves the component
  // where it was.
  ValidateRename(AComponent, "", AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  // A component made for a form in the designer is designed too, from before it is read.
  if (FComponentState & csDesigning) AComponent->SetDesigning(true);
  // Sent last, when the component is listed, indexed and owned.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // NOTE: the notice goes out while AComponent still belongs to this owner.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    // Called while the component still has its owner.
    C->BeforeDestruction();
    // Removed before it is deleted, so its destructor finds no owner and does not call back here.
    // The owner therefore sends no opRemove for it, but components linked by FreeNotification are
    // still told.
    Remove(C);
    delete C;
  }
}

// The link goes both ways, so whichever of the two is destroyed first tells the other and takes
// itself off its list. Asking twice adds no second entry.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  auto Link = [](TComponent* A, TComponent* B) {
    if (std::find(A->FFreeNotifies.begin(), A->FFreeNotifies.end(), B) == A->FFreeNotifies.end())
      A->FFreeNotifies.push_back(B);
  };
  Link(this, AComponent);
  Link(AComponent, this);
  FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  auto Unlink = [](TComponent* A, TComponent* B) {
    A->FFreeNotifies.erase(std::remove(A->FFreeNotifies.begin(), A->FFreeNotifies.end(), B), A->FFreeNotifies.end());
  };
  Unlink(this, AComponent);
  Unlink(AComponent, this);
}

void TComponent::Loaded() { FComponentState &= ~csLoading; }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opInsert) {
    NotifyInsertion(AComponent);
    return;
  }
  // The component is going away, so a link to it must not stay behind on this side.
  if (AComponent) RemoveFreeNotification(AComponent);
  // Passed on to every owned component, last first; the list may shrink meanwhile.
  int I = ComponentCount() - 1;
  while (I >= 0) {
    FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
    --I;
    // A callback may remove several components; if I = 5 and only 3 remain, the walk goes on at 2.
    if (I >= ComponentCount()) I = ComponentCount() - 1;
  }
}

// Passes an insertion on to the owned components it may concern, last first; the list may
// change meanwhile. The others would only pass it on to nothing: each is looked at once and
// then left out until it owns components itself.
void TComponent::NotifyInsertion(TComponent* AComponent) {
  int I = static_cast<int>(FInsertNoticed.size()) - 1;
  while (I >= 0) {
    TComponent* C = FInsertNoticed[static_cast<size_t>(I)];
    if (C != AComponent && PassesInsertion(C)) {
      C->FInsertNotices = inPassed;
      // Taking C off the list moves only later entries, which have been visited, so going down by
      // one still reaches the next.
      FInsertNoticed.erase(FInsertNoticed.begin() + I);
    } else {
      C->Notification(AComponent, opInsert);
    }
    --I;
    const int Count = static_cast<int>(FInsertNoticed.size());
    if (I >= Count) I = Count - 1;
  }
}

// NOTE: the component being inserted is never looked at, as it may still be under
// construction and not yet of its final class. The others are whole by then, as long as no
// constructor makes components for its own owner (none here does).
bool TComponent::PassesInsertion(TComponent* AComponent) {
  TComponent& C = *AComponent;
  if (C.FInsertNotices == inUnknown)
    C.FInsertNotices = C.ClassType().IgnoresInsertNotices(typeid(C)) ? inIgnored : inWanted;
  // A component that owns others is kept on the list even if it ignores the notice itself, because
  // they may want it.
  return C.FInsertNotices == inIgnored && C.FComponents.empty();
}

void TComponent::ReadmitToNotices(TComponent* AComponent) {
  AComponent->FInsertNotices = inIgnored;
  std::vector<TComponent*> Noticed;
  // Rebuilt from FComponents so that the component returns to its proper place in the order of
  // owning and not to the end. The new list is swapped in when complete.
  for (TComponent* C : FComponents)
    if (C->FInsertNotices != inPassed) Noticed.push_back(C);
  FInsertNoticed.swap(Noticed);
}

// The base version reports no children; a class that has some must override it.
void TComponent::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
  (void)AProc;
  (void)ARoot;
}

void TComponent::SetLoading(bool AValue) {
  if (AValue) FComponentState |= csLoading;
  else FComponentState &= ~csLoading;
}

void TComponent::SetReading(bool AValue) {
  if (AValue) FComponentState |= csReading;
  else FComponentState &= ~csReading;
}

void TComponent::SetDesigning(bool AValue, bool ASetChildren) {
  if (AValue) FComponentState |= csDesigning;
  else FComponentState &= ~csDesigning;
  // Without ASetChildren only this component changes; with it, the state reaches the whole tree of
  // owned components.
  if (ASetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(AValue, true);
}

void TComponent::Destroying() {
  // A deletion may reach this component through its owner and again through its own destructor;
  // the flag keeps the tree from being walked twice.
  if (FComponentState & csDestroying) return;
  FComponentState |= csDestroying;
  for (TComponent* C : FComponents) C->Destroying();
}
