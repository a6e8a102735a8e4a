// ZorRegCo: which classes TZorRegComp keeps, and the values that hold each one's state.
#include <cstring>
#include <optional>
#include <vector>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsViews.h"
#include "platform/vcl/DBGrids.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"
#include "runtime/ZorRegCoImpl.h"

// Access classes: they widen access to members their classes may keep protected, and add
// nothing. NOTE: the members are reached through pointers to members taken in them, which
// apply to the real object; casting the object to an access class would be undefined.
class TMyCustomGrid : public TCustomGrid {
public:
  using TCustomGrid::ColWidths;
  using TCustomGrid::RowHeights;
  using TCustomGrid::SetColWidths;
  using TCustomGrid::SetRowHeights;
};
class TMyCustomListView : public TCustomListView {
public:
  using TCustomListView::Items;
  using TCustomListView::ReadOnly;
};
class TMyCustomTreeView : public TCustomTreeView {
public:
  using TCustomTreeView::Items;
  using TCustomTreeView::ReadOnly;
};
class TMyCustomDBGrid : public TCustomDBGrid {
public:
  using TCustomDBGrid::Columns;
};
#ifdef ZOR_GEN4
class TMyCommonCalendar : public TCommonCalendar {
public:
  using TCommonCalendar::Date;
  using TCommonCalendar::DateTime;
  using TCommonCalendar::SetDateTime;
};
#endif

namespace {

template <class T>
T* Access(TComponent* AComponent) {
  return static_cast<T*>(AComponent);
}

std::string ValueName(const TComponent* AComponent, const char* ASuffix) {
  return AComponent->Name() + ASuffix;
}

// ------------------------------------------------------------------ list values

// Writes one list: AItem(i) for each index, texts or integers, under AName.
template <class F>
void SaveTexts(TZorRegComp& R, const std::string& AName, int ACount, F AItem) {
  TZorListText List;
  for (int I = 0; I < ACount; ++I) List.AppendListText(AItem(I), I == 0);
  R.WriteString(AName, std::string(List.Text()));
}

template <class F>
void SaveIntegers(TZorRegComp& R, const std::string& AName, int ACount, F AItem) {
  TZorListText List;
  for (int I = 0; I < ACount; ++I) List.AppendListInteger(AItem(I));
  R.WriteString(AName, std::string(List.Text()));
}

// Takes the fields of one stored list apart before any item changes, so that a malformed
// value leaves the component as it was: at most ACount fields (those beyond are never read),
// fewer when the stored list is shorter.
template <class T, class F>
std::vector<T> ReadFields(TZorRegComp& R, const std::string& AName, int ACount, F ANext) {
  TZorListText List(TZorValues::Text(R, AName).value_or(""));
  std::vector<T> Fields;
  while (static_cast<int>(Fields.size()) < ACount && !List.Empty()) Fields.push_back(ANext(List));
  return Fields;
}

std::vector<std::string> ReadTexts(TZorRegComp& R, const std::string& AName, int ACount) {
  return ReadFields<std::string>(R, AName, ACount, [](TZorListText& L) { return L.NextListField(""); });
}

std::vector<int32_t> ReadIntegers(TZorRegComp& R, const std::string& AName, int ACount) {
  return ReadFields<int32_t>(R, AName, ACount, [](TZorListText& L) { return L.NextListInteger(0); });
}

// Hands each item its stored field, and the items the stored list lacks their present value
// (their setters are still called).
template <class T, class G, class S>
void ApplyFields(const std::vector<T>& AFields, int ACount, G AGet, S ASet) {
  for (int I = 0; I < ACount; ++I) ASet(I, I < static_cast<int>(AFields.size()) ? AFields[static_cast<size_t>(I)] : AGet(I));
}

// ------------------------------------------------------------------ scroll positions

void SaveScrollPositions(TZorRegComp& R, TScrollingWinControl* C) {
  R.WriteInteger(ValueName(C, ".VertPosition"), C->VertScrollBar()->Position());
  R.WriteInteger(ValueName(C, ".HorzPosition"), C->HorzScrollBar()->Position());
}

// The two stored scroll positions, read before anything is set; nothing for a missing one.
struct TScrollPositions {
  std::optional<int32_t> Vert, Horz;
};

TScrollPositions ReadScrollPositions(TZorRegComp& R, TScrollingWinControl* C) {
  return {TZorValues::StoredInteger(R, ValueName(C, ".VertPosition")), TZorValues::StoredInteger(R, ValueName(C, ".HorzPosition"))};
}

// NOTE: a missing position is the bar's position at this moment, after the bounds were set.
void ApplyScrollPositions(TScrollingWinControl* C, const TScrollPositions& P) {
  TControlScrollBar* V = C->VertScrollBar();
  V->SetPosition(P.Vert.value_or(V->Position()));
  TControlScrollBar* H = C->HorzScrollBar();
  H->SetPosition(P.Horz.value_or(H->Position()));
}

void LoadScrollPositions(TZorRegComp& R, TScrollingWinControl* C) { ApplyScrollPositions(C, ReadScrollPositions(R, C)); }

// ------------------------------------------------------------------ the classes

void SaveForm(TZorRegComp& R, TComponent* A) {
  auto* F = Access<TCustomForm>(A);
  R.WriteInteger(ValueName(F, ".Left"), F->Left());
  R.WriteInteger(ValueName(F, ".Top"), F->Top());
  R.WriteInteger(ValueName(F, ".Width"), F->Width());
  R.WriteInteger(ValueName(F, ".Height"), F->Height());
  SaveScrollPositions(R, F);
}

void LoadForm(TZorRegComp& R, TComponent* A) {
  auto* F = Access<TCustomForm>(A);
  const int W = TZorValues::Integer(R, ValueName(F, ".Width"), F->Width());
  const int H = TZorValues::Integer(R, ValueName(F, ".Height"), F->Height());
  const int T = TZorValues::Integer(R, ValueName(F, ".Top"), F->Top());
  const int L = TZorValues::Integer(R, ValueName(F, ".Left"), F->Left());
  const TScrollPositions P = ReadScrollPositions(R, F);
  // NOTE: one SetBounds, so the form moves and resizes once.
  F->SetBounds(L, T, W, H);
  ApplyScrollPositions(F, P);
}

void SaveChecked(TZorRegComp& R, TComponent* A) {
  auto* B = Access<TButtonControl>(A);
  R.WriteBool(B->Name(), B->GetChecked());
}

void LoadChecked(TZorRegComp& R, TComponent* A) {
  auto* B = Access<TButtonControl>(A);
  B->SetChecked(TZorValues::Bool(R, B->Name(), B->GetChecked()));
}

void SaveRadioGroup(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TRadioGroup>(A);
  R.WriteInteger(G->Name(), G->ItemIndex());
}

void LoadRadioGroup(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TRadioGroup>(A);
  G->SetItemIndex(TZorValues::Integer(R, G->Name(), G->ItemIndex()));
}

// A panel keeps the one size its alignment leaves to the user, or none.
const char* PanelSuffix(const TCustomPanel* P) {
  switch (P->Align()) {
    case alNone:
    case alLeft:
      return ".Width";
    case alTop:
      return ".Height";
    default:
      return nullptr;
  }
}

void SavePanel(TZorRegComp& R, TComponent* A) {
  auto* P = Access<TCustomPanel>(A);
  const char* Suffix = PanelSuffix(P);
  if (!Suffix) return;
  const bool Wide = std::strcmp(Suffix, ".Width") == 0;
  R.WriteInteger(ValueName(P, Suffix), Wide ? P->Width() : P->Height());
}

void LoadPanel(TZorRegComp& R, TComponent* A) {
  auto* P = Access<TCustomPanel>(A);
  const char* Suffix = PanelSuffix(P);
  if (!Suffix) return;
  if (std::strcmp(Suffix, ".Width") == 0) P->SetWidth(TZorValues::Integer(R, ValueName(P, Suffix), P->Width()));
  else P->SetHeight(TZorValues::Integer(R, ValueName(P, Suffix), P->Height()));
}

void SaveText(TZorRegComp& R, TComponent* A) {
  auto* C = Access<TControl>(A);
  R.WriteString(C->Name(), C->GetText());
}

void FetchText(const TComponent* A) { __builtin_prefetch(static_cast<const TControl*>(A)->TextBytes()); }

// NOTE: a missing text is the control's own, as the store gives a default back.
void LoadText(TZorRegComp& R, TComponent* A) {
  auto* C = Access<TControl>(A);
  std::string_view Stored;
  if (!TZorValues::View(R, C->Name(), Stored)) return C->SetText(R.ReadString(C->Name(), C->GetText()));
  TZorValues::AsString(R, Stored, [C](const std::string& S) { C->SetText(S); });
}

void SaveScrollBar(TZorRegComp& R, TComponent* A) {
  auto* S = Access<TScrollBar>(A);
  R.WriteInteger(ValueName(S, ".Position"), S->Position());
}

void LoadScrollBar(TZorRegComp& R, TComponent* A) {
  auto* S = Access<TScrollBar>(A);
  S->SetPosition(TZorValues::Integer(R, ValueName(S, ".Position"), S->Position()));
}

void SaveDBGrid(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TCustomDBGrid>(A);
  TMemoryStream Stream;
  (G->*&TMyCustomDBGrid::Columns)()->SaveToStream(Stream);
  const int64_t Size = Stream.Size();
  // NOTE: more than the transfer buffer could not be read back by Load: refuse it whole.
  if (Size > TZorRegComp::MaxColumnData)
    throw Exception("TZorRegComp: The columns of " + G->Name() + " take more than " +
                    IntToStr(TZorRegComp::MaxColumnData) + " bytes");
  std::vector<uint8_t> Buffer(TZorRegComp::MaxColumnData);
  Stream.SetPosition(0);
  Stream.ReadBuffer(Buffer.data(), Size);
  R.WriteBinaryData(G->Name(), Buffer.data(), static_cast<int32_t>(Size));
}

void LoadDBGrid(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TCustomDBGrid>(A);
  std::vector<uint8_t> Buffer(TZorRegComp::MaxColumnData);
  const int32_t Count = R.ReadBinaryData(G->Name(), Buffer.data(), TZorRegComp::MaxColumnData);
  if (Count <= 0) return;
  TMemoryStream Stream;
  Stream.WriteBuffer(Buffer.data(), std::min(Count, int32_t{TZorRegComp::MaxColumnData}));
  Stream.SetPosition(0);
  (G->*&TMyCustomDBGrid::Columns)()->LoadFromStream(Stream);
}

void SaveMemo(TZorRegComp& R, TComponent* A) {
  TStrings* Lines = Access<TCustomMemo>(A)->Lines();
  SaveTexts(R, A->Name(), Lines->Count(), [Lines](int I) { return Lines->Strings(I); });
}

// NOTE: a stored list replaces the memo's lines rather than adding to them, so that loading
// twice, or loading a memo that starts with lines of its own, gives back what was saved; a
// stored empty list is a memo the user emptied. The whole value is read before the memo
// changes: a malformed one leaves it as it was, and so does a missing one.
void LoadMemo(TZorRegComp& R, TComponent* A) {
  TStrings* Lines = Access<TCustomMemo>(A)->Lines();
  const std::optional<std::string> Stored = TZorValues::Text(R, A->Name());
  if (!Stored) return;
  TZorListText List(*Stored);
  std::vector<std::string> Read;
  while (!List.Empty()) Read.push_back(List.NextListField(""));
  Lines->BeginUpdate();
  try {
    Lines->Clear();
    for (const std::string& S : Read) Lines->Add(S);
  } catch (...) {
    Lines->EndUpdate();
    throw;
  }
  Lines->EndUpdate();
}

void SaveCheckListBox(TZorRegComp& R, TComponent* A) {
  auto* B = Access<TCheckListBox>(A);
  SaveIntegers(R, B->Name(), B->Items()->Count(), [B](int I) { return B->Checked(I) ? 1 : 0; });
}

void LoadCheckListBox(TZorRegComp& R, TComponent* A) {
  auto* B = Access<TCheckListBox>(A);
  const int N = B->Items()->Count();
  ApplyFields(
      ReadIntegers(R, B->Name(), N), N, [B](int I) { return B->Checked(I) ? 1 : 0; },
      [B](int I, int V) { B->SetChecked(I, V != 0); });
}

void SaveGrid(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TCustomGrid>(A);
  SaveIntegers(R, ValueName(G, ".Widths"), G->ColCount(), [G](int I) { return (G->*&TMyCustomGrid::ColWidths)(I); });
  SaveIntegers(R, ValueName(G, ".Heights"), G->RowCount(), [G](int I) { return (G->*&TMyCustomGrid::RowHeights)(I); });
}

void LoadGrid(TZorRegComp& R, TComponent* A) {
  auto* G = Access<TCustomGrid>(A);
  const int Cols = G->ColCount(), Rows = G->RowCount();
  const std::vector<int32_t> Widths = ReadIntegers(R, ValueName(G, ".Widths"), Cols);
  const std::vector<int32_t> Heights = ReadIntegers(R, ValueName(G, ".Heights"), Rows);
  ApplyFields(
      Widths, Cols, [G](int I) { return (G->*&TMyCustomGrid::ColWidths)(I); },
      [G](int I, int V) { (G->*&TMyCustomGrid::SetColWidths)(I, V); });
  ApplyFields(
      Heights, Rows, [G](int I) { return (G->*&TMyCustomGrid::RowHeights)(I); },
      [G](int I, int V) { (G->*&TMyCustomGrid::SetRowHeights)(I, V); });
}

void SaveUpDown(TZorRegComp& R, TComponent* A) {
  auto* U = Access<TCustomUpDown>(A);
  R.WriteInteger(U->Name(), U->GetPosition());
}

void LoadUpDown(TZorRegComp& R, TComponent* A) {
  auto* U = Access<TCustomUpDown>(A);
  const int32_t V = TZorValues::Integer(R, U->Name(), U->GetPosition());
  // NOTE: the position is 16 bits wide: a larger stored value keeps its low 16 bits.
  U->SetPosition(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(V) & 0xFFFFu)));
}

void SaveDateTimePicker(TZorRegComp& R, TComponent* A) {
  auto* P = Access<TDateTimePicker>(A);
  R.WriteString(ValueName(P, ".Date"), DateToStr(P->Date()));
  R.WriteString(ValueName(P, ".Time"), TimeToStr(P->Time()));
}

// NOTE: both texts are converted before the picker changes; a missing time is the picker's
// time once the date is set.
void LoadDateTimePicker(TZorRegComp& R, TComponent* A) {
  auto* P = Access<TDateTimePicker>(A);
  const TDateTime Date = StrToDate(R.ReadString(ValueName(P, ".Date"), DateToStr(P->Date())));
  const std::optional<std::string> TimeText = TZorValues::Text(R, ValueName(P, ".Time"));
  const std::optional<TDateTime> Time = TimeText ? std::optional<TDateTime>(StrToTime(*TimeText)) : std::nullopt;
  P->SetDate(Date);
  P->SetTime(Time ? *Time : StrToTime(TimeToStr(P->Time())));
}

#ifdef ZOR_GEN4
void SaveCalendar(TZorRegComp& R, TComponent* A) {
  auto* C = Access<TCommonCalendar>(A);
  R.WriteString(ValueName(C, ".DateTime"), DateTimeToStr((C->*&TMyCommonCalendar::DateTime)()));
}

// NOTE: the default is the calendar's date alone, without its time of day.
void LoadCalendar(TZorRegComp& R, TComponent* A) {
  auto* C = Access<TCommonCalendar>(A);
  const std::string Default = DateTimeToStr((C->*&TMyCommonCalendar::Date)());
  (C->*&TMyCommonCalendar::SetDateTime)(StrToDateTime(R.ReadString(ValueName(C, ".DateTime"), Default)));
}
#endif

// A list view's items and a tree view's nodes, seen alike: their count, selection and text.
struct TListViewItems {
  TListItems* Items;
  int Count() const { return Items->Count(); }
  int Selected(int I) const { return Items->Item(I)->GetState(lsSelected) ? 1 : 0; }
  void SetSelected(int I, int V) const { Items->Item(I)->SetState(lsSelected, V != 0); }
  std::string Text(int I) const { return Items->Item(I)->Caption(); }
  void SetText(int I, const std::string& S) const { Items->Item(I)->SetCaption(S); }
};

struct TTreeViewItems {
  TTreeNodes* Items;
  int Count() const { return Items->Count(); }
  int Selected(int I) const { return Items->GetNodeFromIndex(I)->Selected() ? 1 : 0; }
  void SetSelected(int I, int V) const { Items->GetNodeFromIndex(I)->SetSelected(V != 0); }
  std::string Text(int I) const { return Items->GetNodeFromIndex(I)->Text(); }
  void SetText(int I, const std::string& S) const { Items->GetNodeFromIndex(I)->SetText(S); }
};

// NOTE: a read-only view neither writes nor reads its texts; one written earlier stays.
template <class V>
void SaveView(TZorRegComp& R, TComponent* A, V Items, bool AReadOnly) {
  SaveIntegers(R, ValueName(A, ".Selected"), Items.Count(), [&](int I) { return Items.Selected(I); });
  if (AReadOnly) return;
  SaveTexts(R, ValueName(A, ".Text"), Items.Count(), [&](int I) { return Items.Text(I); });
}

template <class V>
void LoadView(TZorRegComp& R, TComponent* A, V Items, bool AReadOnly) {
  const int N = Items.Count();
  const std::vector<int32_t> Selected = ReadIntegers(R, ValueName(A, ".Selected"), N);
  const std::vector<std::string> Texts = AReadOnly ? std::vector<std::string>() : ReadTexts(R, ValueName(A, ".Text"), N);
  ApplyFields(
      Selected, N, [&](int I) { return Items.Selected(I); }, [&](int I, int S) { Items.SetSelected(I, S); });
  if (AReadOnly) return;
  ApplyFields(
      Texts, N, [&](int I) { return Items.Text(I); }, [&](int I, const std::string& S) { Items.SetText(I, S); });
}

void SaveListView(TZorRegComp& R, TComponent* A) {
  auto* L = Access<TCustomListView>(A);
  SaveView(R, A, TListViewItems{(L->*&TMyCustomListView::Items)()}, (L->*&TMyCustomListView::ReadOnly)());
}

void LoadListView(TZorRegComp& R, TComponent* A) {
  auto* L = Access<TCustomListView>(A);
  LoadView(R, A, TListViewItems{(L->*&TMyCustomListView::Items)()}, (L->*&TMyCustomListView::ReadOnly)());
}

void SaveTreeView(TZorRegComp& R, TComponent* A) {
  auto* T = Access<TCustomTreeView>(A);
  SaveView(R, A, TTreeViewItems{(T->*&TMyCustomTreeView::Items)()}, (T->*&TMyCustomTreeView::ReadOnly)());
}

void LoadTreeView(TZorRegComp& R, TComponent* A) {
  auto* T = Access<TCustomTreeView>(A);
  LoadView(R, A, TTreeViewItems{(T->*&TMyCustomTreeView::Items)()}, (T->*&TMyCustomTreeView::ReadOnly)());
}

// The classes in the order they are tested: the first that matches alone decides, so a
// class comes before the classes it derives from (a memo before edits, a form before
// scrolling controls, a database grid before grids, a date-time picker before calendars).
const TZorClassEntry ClassTable[] = {
    {&TCustomForm::StaticClass, SaveForm, LoadForm},
    {&TCheckBox::StaticClass, SaveChecked, LoadChecked},
    {&TRadioGroup::StaticClass, SaveRadioGroup, LoadRadioGroup},
    {&TCustomPanel::StaticClass, SavePanel, LoadPanel},
    {&TLabel::StaticClass, SaveText, LoadText, FetchText},
    {&TRadioButton::StaticClass, SaveChecked, LoadChecked},
    {&TScrollBar::StaticClass, SaveScrollBar, LoadScrollBar},
    {&TCustomDBGrid::StaticClass, SaveDBGrid, LoadDBGrid},
    {&TCustomMemo::StaticClass, SaveMemo, LoadMemo},
    {&TCustomEdit::StaticClass, SaveText, LoadText, FetchText},
    {&TCheckListBox::StaticClass, SaveCheckListBox, LoadCheckListBox},
    {&TCustomGrid::StaticClass, SaveGrid, LoadGrid},
    {&TUpDown::StaticClass, SaveUpDown, LoadUpDown},
    {&TDateTimePicker::StaticClass, SaveDateTimePicker, LoadDateTimePicker},
#ifdef ZOR_GEN4
    {&TCommonCalendar::StaticClass, SaveCalendar, LoadCalendar},
#endif
    {&TCustomListView::StaticClass, SaveListView, LoadListView},
    {&TCustomTreeView::StaticClass, SaveTreeView, LoadTreeView},
    {&TScrollingWinControl::StaticClass, [](TZorRegComp& R, TComponent* A) { SaveScrollPositions(R, Access<TScrollingWinControl>(A)); },
     [](TZorRegComp& R, TComponent* A) { LoadScrollPositions(R, Access<TScrollingWinControl>(A)); }},
};

}  // namespace

const TZorClassEntry* FindClassEntry(const TMetaClass& AClass) {
  for (const TZorClassEntry& E : ClassTable)
    if (AClass.InheritsFrom(E.ClassOf())) return &E;
  return nullptr;
}

const TZorClassEntry* TZorRegComp::ClassEntry(const TComponent* AComponent) {
  if (!AComponent) return nullptr;
  // NOTE: the component the walk visits has the entry the walk found for its class while the
  // list is as noted: had a visit destroyed it, its entries would have gone from the list.
  if (AComponent == FVisited && FComponents->Changes() == FWalkChanges) return FVisitedClass;
  const TMetaClass& Class = AComponent->ClassType();
  const auto It = FClassEntries.find(&Class);
  // NOTE: the entry found is checked against the class, in case a class of a package that
  // was unloaded left its place to another one.
  if (It != FClassEntries.end() && (!It->second || Class.InheritsFrom(It->second->ClassOf()))) return It->second;
  const TZorClassEntry* E = FindClassEntry(Class);
  FClassEntries[&Class] = E;
  return E;
}

// NOTE: the set of classes answered here is exactly the dispatch table's, so whatever the
// editor offers has values.
bool TZorRegComp::AllowComponent(TComponent* AComponent) { return ClassEntry(AComponent) != nullptr; }

void TZorRegComp::LoadComponent(TComponent* AComponent) {
  if (const TZorClassEntry* E = ClassEntry(AComponent)) E->Load(*this, AComponent);
}

void TZorRegComp::SaveComponent(TComponent* AComponent) {
  if (const TZorClassEntry* E = ClassEntry(AComponent)) E->Save(*this, AComponent);
}
