// ComCtrlsViews: list view items and columns, tree nodes, selection, and item data.
#include "platform/vcl/ComCtrlsViews.h"

#include <algorithm>

#include "platform/vcl/ControlsPublish.h"
#include "platform/vcl/ListsPublish.h"
#include "platform/vcl/ListsStreaming.h"
#include "platform/ws/WSComCtrlsViews.h"

// Keeps the items of a list view and the nodes of a tree view, and carries them to and from the
// window. Deleting an item or node takes it out of its owner's list, so plain delete is the way to
// remove one. Changes go up through the owner's ToPeer, which stays quiet between BeginUpdate and
// EndUpdate, and queue a push; PushState then sends whole rows or nodes, matched by position.
// PullPeer brings captions, selection and similar user changes back, after sending what is still
// queued. Form file data is parsed completely before the present contents are cleared.
ZOR_IMPLEMENT_ENUM(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport")

namespace {

// Does not return, so a caller can go on after its range test without another branch.
[[noreturn]] void IndexError(int AIndex) {
  throw EListError("List index out of bounds (" + IntToStr(AIndex) + ")");
}

// Takes AItem out of AList, looking from the back, where removals usually happen.
template <class T>
void EraseFromBack(std::vector<T*>& AList, const T* AItem) {
  auto It = std::find(AList.rbegin(), AList.rend(), AItem);
  // A reverse iterator's base() lies one place behind the element it refers to, hence the step
  // before converting: for the last of three items base() is the end and std::next(It).base() is
  // index 2. An item that isn't in the list changes nothing.
  if (It != AList.rend()) AList.erase(std::next(It).base());
}

// The form-file face of binary item data: Items.Data = { ... }.
template <class C, class FromData, class ToData>
void PublishItemData(TClassBuilder<C>& b, FromData AFrom, ToData ATo) {
  b.Defined(
      "Data",
      [AFrom](C& Items, const TFormValue& V, const TReadContext&) {
        // Only the binary form is accepted; text or a number under this name is an error in the
        // form file.
        if (V.Kind != TFormValue::fvBinary) throw EFilerError("Invalid property value");
        AFrom(Items, V.Str);
      },
      [ATo](C& Items) -> std::optional<TFormValue> {
        // An empty list yields no value, so there is nothing to write for it.
        if (Items.Count() == 0) return std::nullopt;
        return TFormValue::Binary(ATo(Items));
      });
}

}  // namespace

// ============================================================ TListItem

ZOR_IMPLEMENT_CLASS(TListItem, TPersistent) {}

TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(std::make_unique<TStringList>()) {
  // An item without an owner stands alone, in no list. TListItems::Insert starts from such an item
  // to choose the place itself.
  if (!AOwner) return;
  AOwner->FItems.push_back(this);
  AOwner->ToPeer();
}

TListItem::~TListItem() {
  // TListItems::Clear sets the owner to null before deleting, which skips the search and the
  // notice for each item.
  if (!FOwner) return;
  EraseFromBack(FOwner->FItems, this);
  FOwner->ToPeer();
}

void TListItem::SetCaption(const std::string& AValue) {
  FCaption = AValue;
  if (FOwner) FOwner->ToPeer();
}

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }

int TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

bool TListItem::GetState(int AIndex) const {
  // The state number is used as a bit position in FStates, so it is checked before the shift.
  if (AIndex < lsCut || AIndex > lsActivating) IndexError(AIndex);
  return (FStates >> AIndex) & 1u;
}

void TListItem::SetState(int AIndex, bool AValue) {
  if (AIndex < lsCut || AIndex > lsActivating) IndexError(AIndex);
  // Focus belongs to one item at a time, and so does the selection unless the list view allows
  // several. Without a list view the selection counts as single.
  const bool Exclusive = AIndex == lsFocused || (AIndex == lsSelected && !(ListView() && ListView()->MultiSelect()));
  // Only switching a state on clears it in the others; switching it off concerns this item alone.
  if (AValue && Exclusive && FOwner)
    for (TListItem* Other : FOwner->FItems)
      if (Other != this) Other->FStates &= ~(1u << AIndex);
  if (AValue) FStates |= 1u << AIndex;
  else FStates &= ~(1u << AIndex);
  // Of the states, the window is told about selection and focus. During an update nothing is sent
  // here, because EndUpdate sends the rows and their selection follows. A list view implies an
  // owner, so FOwner needs no test of its own.
  if ((AIndex == lsSelected || AIndex == lsFocused) && ListView() && FOwner->FUpdateCount == 0)
    ListView()->SelectionToPeer();
}

void TListItem::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TListItem*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  // FStates is left out, so a copy takes over neither selection nor focus. The fields are written
  // directly and reported once at the end.
  FCaption = Src->FCaption;
  FSubItems->Assign(Src->FSubItems.get());
  FImageIndex = Src->FImageIndex;
  FData = Src->FData;
  if (FOwner) FOwner->ToPeer();
}

// ============================================================ TListItems

ZOR_IMPLEMENT_CLASS(TListItems, TPersistent) { PublishItemData(b, ListItemsFromData, ListItemsToData); }

TListItems::TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Item(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) IndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// The new item enters itself in the list, which deletes it later; the caller gets a pointer it
// doesn't own.
TListItem* TListItems::Add() { return new TListItem(this); }

TListItem* TListItems::Insert(int AIndex) {
  // An index equal to Count is allowed and appends.
  if (AIndex < 0 || AIndex > Count()) IndexError(AIndex);
  // Built without an owner, because the constructor would otherwise append it at the end; the
  // owner is set by hand and the item put at AIndex.
  auto* Item = new TListItem(nullptr);
  Item->FOwner = this;
  FItems.insert(FItems.begin() + AIndex, Item);
  ToPeer();
  return Item;
}

void TListItems::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, so the counter can't go below zero. With
  // nested updates the outermost one sends.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) ToPeer();
}

void TListItems::ToPeer() const {
  if (FOwner && FUpdateCount == 0) FOwner->ItemsToPeer();
}

// Item throws on a bad index before anything is deleted; the destructor takes the item out of the
// list.
void TListItems::Delete(int AIndex) { delete Item(AIndex); }

void TListItems::Clear() {
  std::vector<TListItem*> Items;
  // The list is emptied before the first item goes, and each item is cut off from its owner. The
  // destructors thus find nothing to search or report, and the window hears of it once at the end.
  Items.swap(FItems);
  for (TListItem* Item : Items) {
    Item->FOwner = nullptr;
    delete Item;
  }
  ToPeer();
}

int TListItems::IndexOf(const TListItem* AItem) const {
  auto It = std::find(FItems.begin(), FItems.end(), AItem);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TListItems::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TListItems*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  // Clearing the target would empty the source as well if both were the same list.
  if (Src == this) return;
  BeginUpdate();
  Clear();
  // Add creates the item in place and the item's own Assign fills it; the surrounding update turns
  // all of this into one notice.
  for (TListItem* Item : Src->FItems) Add()->Assign(Item);
  EndUpdate();
}

TPersistent* TListItems::GetOwner() { return FOwner; }

namespace {
constexpr char ListItemsSignature[] = "ZLVI";
constexpr uint16_t ListItemsVersion = 1;
// The least an item can take: three numbers of 4 bytes each, with empty caption and no sub-items.
constexpr size_t MinListItemSize = 12;  // image index, caption length, sub-item count

struct TListItemRec {
  int32_t ImageIndex = -1;
  std::string Caption;
  std::vector<std::string> SubItems;
};
}  // namespace

// The order of writing is the format: header, item count, then image index, caption, sub-item
// count and sub-items for each item. ListItemsFromData reads in the same order, so a change here
// needs one there. States and the data pointer aren't written.
std::string ListItemsToData(const TListItems& AItems) {
  ZorLists::TByteWriter W;
  W.Raw(ListItemsSignature);
  W.U16(ListItemsVersion);
  W.U32(static_cast<uint32_t>(AItems.Count()));
  for (int I = 0; I < AItems.Count(); ++I) {
    const TListItem* Item = AItems.Item(I);
    W.I32(Item->ImageIndex());
    W.Str(Item->Caption());
    const TStrings& Sub = *Item->SubItems();
    W.U32(static_cast<uint32_t>(Sub.Count()));
    for (int J = 0; J < Sub.Count(); ++J) W.Str(Sub.Strings(J));
  }
  return W.Data();
}

void ListItemsFromData(TListItems& AItems, std::string_view AData) {
  ZorLists::TByteReader R(AData, "list item data");
  R.Header(ListItemsSignature, ListItemsVersion);
  // The items are first read into plain records. If the reader throws on damaged data, the list
  // still holds what it had before.
  std::vector<TListItemRec> Recs(R.Count(MinListItemSize, "item"));
  for (TListItemRec& Rec : Recs) {
    Rec.ImageIndex = R.I32();
    Rec.Caption = R.Str();
    Rec.SubItems.resize(R.Count(4, "sub-item"));
    for (std::string& S : Rec.SubItems) S = R.Str();
  }
  // Reading must be finished and accepted before this point is passed, since the next step deletes
  // the present items.
  R.End();
  AItems.Clear();
  for (TListItemRec& Rec : Recs) {
    TListItem* Item = AItems.Add();
    Item->SetImageIndex(Rec.ImageIndex);
    Item->SetCaption(Rec.Caption);
    for (const std::string& S : Rec.SubItems) Item->SubItems()->Add(S);
  }
}

// ============================================================ TListColumn, TListColumns

ZOR_IMPLEMENT_CLASS(TListColumn, TCollectionItem) {
  b.Enum<TAlignment>("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment, taLeftJustify);
  b.Str("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  b.Int("Width", &TListColumn::Width, &TListColumn::SetWidth, 50);
}

TListColumn::TListColumn(TCollection* ACollection) : TCollectionItem(ACollection) {}

void TListColumn::SetAlignment(TAlignment AValue) {
  FAlignment = AValue;
  // Reports this one column to the collection, whose Update leads to ColumnsToPeer.
  Changed(false);
}

void TListColumn::SetCaption(const std::string& AValue) {
  FCaption = AValue;
  Changed(false);
}

void TListColumn::SetWidth(int AValue) {
  FWidth = AValue;
  Changed(false);
}

void TListColumn::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TListColumn*>(ASource);
  if (!Src) {
    TCollectionItem::Assign(ASource);
    return;
  }
  // Writing the fields directly gives one report for the three values where the setters would give
  // three.
  FAlignment = Src->FAlignment;
  FCaption = Src->FCaption;
  FWidth = Src->FWidth;
  Changed(false);
}

std::string TListColumn::DisplayName() const { return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption; }

ZOR_IMPLEMENT_CLASS(TListColumns, TCollection) {}

TListColumns::TListColumns(TCustomListView* AOwner)
    : TCollection([](TCollection* C) { return new TListColumn(C); }, TListColumn::StaticClass()), FOwner(AOwner) {}

TPersistent* TListColumns::GetOwner() { return FOwner; }

void TListColumns::Update(TCollectionItem* AItem) {
  TCollection::Update(AItem);
  // Whichever column changed, the list view resends the whole set.
  if (FOwner) FOwner->ColumnsToPeer();
}

// ============================================================ TCustomListView

ZOR_IMPLEMENT_CLASS(TCustomListView, TWinControl) {}

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListItems>(this)), FColumns(std::make_unique<TListColumns>(this)) {
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
}

// NOTE: the window goes first, so that the items leaving afterwards find none to update.
TCustomListView::~TCustomListView() { DestroyWnd(); }

void TCustomListView::SetReadOnly(bool AValue) {
  FReadOnly = AValue;
  QueuePush(pdKind);
}

void TCustomListView::SetViewStyle(TViewStyle AValue) {
  FViewStyle = AValue;
  QueuePush(pdKind);
}

// NOTE: the settings, the columns and the selection go under pdKind, the rows under pdItems:
// selecting sends no rows, and rows sent are followed by their selection.
void TCustomListView::ColumnsToPeer() { QueuePush(pdKind); }
void TCustomListView::ItemsToPeer() { QueuePush(pdItems); }
void TCustomListView::SelectionToPeer() { QueuePush(pdKind); }

void TCustomListView::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomListView>();
  // Without a window there is nothing to send; the state stays in the control.
  if (!P) return;
  // Rows are known to the window by position only, so the rows, the selection flags and the
  // focused index below must all follow this one order.
  const std::vector<TListItem*>& Items = FItems->FItems;
  if (AWhat & pdKind) {
    P->SetReadOnly(FReadOnly);
    P->SetMultiSelect(FMultiSelect);
    P->SetViewStyle(FViewStyle);
    std::vector<ZorWS::TWSListColumn> Cols;
    for (int I = 0; I < FColumns->Count(); ++I) {
      const TListColumn* C = FColumns->Items(I);
      Cols.push_back({C->Caption(), C->Width(), C->Alignment()});
    }
    P->SetColumns(Cols);
  }
  if (AWhat & pdItems) {
    std::vector<std::vector<std::string>> Rows;
    Rows.reserve(Items.size());
    for (const TListItem* Item : Items) {
      // Each row starts as a single cell with the caption, and the sub-items follow: caption "a"
      // with sub-items "b" and "c" gives three cells.
      std::vector<std::string>& Row = Rows.emplace_back(1, Item->Caption());
      for (int J = 0; J < Item->SubItems()->Count(); ++J) Row.push_back(Item->SubItems()->Strings(J));
    }
    P->SetItems(Rows);
  }
  // Other kinds of state don't touch the selection. For these two it goes last, so that it refers
  // to the rows just sent.
  if (!(AWhat & (pdKind | pdItems))) return;
  std::vector<bool> Sel;
  Sel.reserve(Items.size());
  for (const TListItem* Item : Items) Sel.push_back(Item->Selected());
  const TListItem* F = ItemFocused();
  // -1 stands for no focused item.
  P->SetSelection(Sel, F ? F->Index() : -1);
}

void TCustomListView::PullPeer() {
  // What is marked goes first: what the window shows must be the items' own rows.
  PushNow();
  auto* P = PeerAs<ZorWS::TWSCustomListView>();
  if (!P) return;
  // The peer's answers are copied before the first item is changed, so the update below works on
  // one consistent picture.
  const std::vector<bool> Sel = P->Selection();
  const std::vector<std::string> Captions = P->Captions();
  const std::vector<int> Widths = P->ColumnWidths();
  const int Focused = P->ItemFocused();
  PullFromPeer([&] {
    auto& Items = FItems->FItems;
    for (size_t I = 0; I < Items.size(); ++I) {
      // Written to the field and not through SetCaption, which would queue the rows for the window
      // again. A row without an answer keeps its caption.
      if (I < Captions.size()) Items[I]->FCaption = Captions[I];
      // A row beyond the end of the answered selection counts as not selected.
      const uint32_t Bits = (I < Sel.size() && Sel[I] ? 1u << lsSelected : 0) |
                            (static_cast<int>(I) == Focused ? 1u << lsFocused : 0);
      // Just these two bits are replaced; the item's other states, such as lsCut, survive.
      Items[I]->FStates = (Items[I]->FStates & ~((1u << lsSelected) | (1u << lsFocused))) | Bits;
    }
    // Stops at the shorter of the two counts, so a width is never read past the peer's answer.
    for (int I = 0; I < FColumns->Count() && I < static_cast<int>(Widths.size()); ++I)
      FColumns->Items(I)->SetWidth(Widths[static_cast<size_t>(I)]);
  });
}

void TCustomListView::WSChanged() { PullPeer(); }

void TCustomListView::DestroyWnd() {
  // Edits and selection made in the window would be lost with it, so they are fetched first.
  PullPeer();
  TWinControl::DestroyWnd();
}

void TCustomListView::SetMultiSelect(bool AValue) {
  FMultiSelect = AValue;
  QueuePush(pdKind);
  if (AValue) return;
  // When several items were selected, the first one stays. Selecting it again clears the others,
  // which works only because FMultiSelect is already false here: with items 1, 3 and 4 selected,
  // item 1 remains.
  if (TListItem* First = Selected()) First->SetSelected(true);
}

TListItem* TCustomListView::Selected() const {
  for (TListItem* Item : FItems->FItems)
    if (Item->Selected()) return Item;
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* AItem) {
  // The former selection goes even when several may be selected. Passing null, or an item of
  // another list, therefore just clears it.
  for (TListItem* Item : FItems->FItems) Item->SetSelected(false);
  if (AItem && AItem->Owner() == FItems.get()) AItem->SetSelected(true);
}

int TCustomListView::SelCount() const {
  return static_cast<int>(
      std::count_if(FItems->FItems.begin(), FItems->FItems.end(), [](TListItem* I) { return I->Selected(); }));
}

TListItem* TCustomListView::ItemFocused() const {
  for (TListItem* Item : FItems->FItems)
    if (Item->Focused()) return Item;
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* AItem) {
  for (TListItem* Item : FItems->FItems) Item->SetFocused(false);
  // As with the selection, null or a foreign item leaves nothing focused.
  if (AItem && AItem->Owner() == FItems.get()) AItem->SetFocused(true);
}

ZOR_IMPLEMENT_CLASS(TListView, TCustomListView) {
  ZorControls::PublishAlign(b);
  ZorLists::PublishBorderStyle(b);
  ZorControls::PublishColor(b, clWindow);
  // The columns are stored only when there are some, which a plain default value can't express for
  // an object.
  b.Object<TListColumns>("Columns", &TListView::Columns, &TListView::SetColumns).Stored = [](TObject* O) {
    return static_cast<TListView*>(O)->Columns()->Count() > 0;
  };
  b.Bool("ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick, true);
  ZorControls::PublishEnabled(b);
  ZorControls::PublishFont(b);
  b.Bool("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection, true);
  b.Object<TListItems>("Items", &TListView::Items, &TListView::SetItems);
  b.Bool("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect, false);
  b.Bool("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly, false);
  ZorControls::PublishParentFont(b);
  ZorControls::PublishPopupMenu(b);
  ZorControls::PublishTabs(b);
  b.Enum<TViewStyle>("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle, vsIcon);
  ZorControls::PublishVisible(b);
  ZorControls::PublishWinEvents(b);
}

// ============================================================ TTreeNode

ZOR_IMPLEMENT_CLASS(TTreeNode, TPersistent) {}

namespace {
// The nodes of ANode's subtree (ANode first), depth-first, parent before children; no
// recursion, so a deep tree cannot exhaust the stack.
std::vector<TTreeNode*> Subtree(TTreeNode* ANode) {
  std::vector<TTreeNode*> Out, Stack{ANode};
  while (!Stack.empty()) {
    TTreeNode* N = Stack.back();
    Stack.pop_back();
    Out.push_back(N);
    // Children are pushed last to first, so the first one is taken from the stack next. For A with
    // children B and C, and D under B, the result is A, B, D, C.
    for (int I = N->Count() - 1; I >= 0; --I) Stack.push_back(N->Item(I));
  }
  return Out;
}
}  // namespace

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

TTreeNode::~TTreeNode() {
  // The children go while this node's owner and parent links still hold, because each child uses
  // them to leave its list.
  DeleteChildren();
  if (!FOwner) return;
  EraseFromBack(FParent ? FParent->FChildren : FOwner->FRoots, this);
  if (FOwner->FSelected == this) FOwner->FSelected = nullptr;
  --FOwner->FCount;
  // The owner is told last, when its lists, selection and count agree again.
  FOwner->Changed();
}

void TTreeNode::DeleteChildren() {
  if (FChildren.empty()) return;
  // Collecting the subtree first avoids deep recursion: each node is a leaf by the time it is
  // deleted, so its own destructor finds no children and returns here at once. Nodes[0] is this
  // node, which is why the loop stops above it.
  std::vector<TTreeNode*> Nodes = Subtree(this);
  // Last first: every node goes after its descendants, and from the back of its siblings.
  for (size_t I = Nodes.size() - 1; I > 0; --I) delete Nodes[I];
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

bool TTreeNode::Selected() const { return FOwner && FOwner->FSelected == this; }

void TTreeNode::SetText(const std::string& AValue) {
  FText = AValue;
  if (FOwner) FOwner->ToPeer();
}

void TTreeNode::SetExpanded(bool AValue) {
  FExpanded = AValue;
  if (FOwner) FOwner->ToPeer();
}

void TTreeNode::SetSelected(bool AValue) {
  if (!FOwner) return;
  if (AValue) FOwner->SetSelected(this);
  else if (Selected()) FOwner->SetSelected(nullptr);
}

TTreeNode* TTreeNode::Item(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) IndexError(AIndex);
  return FChildren[static_cast<size_t>(AIndex)];
}

int TTreeNode::IndexOf(const TTreeNode* AChild) const {
  auto It = std::find(FChildren.begin(), FChildren.end(), AChild);
  return It == FChildren.end() ? -1 : static_cast<int>(It - FChildren.begin());
}

// A root has no parent, so its siblings come from the owner; callers must have made sure that
// FOwner is set.
const std::vector<TTreeNode*>& TTreeNode::Siblings() const { return FParent ? FParent->FChildren : FOwner->FRoots; }

// The place among the siblings, found by a linear search; -1 for a node without an owner.
int TTreeNode::Index() const {
  if (!FOwner) return -1;
  const auto& Sibs = Siblings();
  auto It = std::find(Sibs.begin(), Sibs.end(), this);
  return It == Sibs.end() ? -1 : static_cast<int>(It - Sibs.begin());
}

// The place in the whole tree, counted depth-first. With roots A and C, and B under A, C has Index
// 1 but AbsoluteIndex 2.
int TTreeNode::AbsoluteIndex() const {
  if (!FOwner) return -1;
  const auto& Order = FOwner->Order();
  auto It = std::find(Order.begin(), Order.end(), this);
  return It == Order.end() ? -1 : static_cast<int>(It - Order.begin());
}

int TTreeNode::Level() const {
  int L = 0;
  // Counts the ancestors, so a root is at level 0.
  for (const TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

TTreeNode* TTreeNode::GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
TTreeNode* TTreeNode::GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }

TTreeNode* TTreeNode::GetNextSibling() const {
  if (!FOwner) return nullptr;
  const auto& Sibs = Siblings();
  const int I = Index();
  return I + 1 < static_cast<int>(Sibs.size()) ? Sibs[static_cast<size_t>(I + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  if (!FOwner) return nullptr;
  const auto& Sibs = Siblings();
  const int I = Index();
  return I > 0 ? Sibs[static_cast<size_t>(I - 1)] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  // Without children the walk goes on at the nearest node upward, this one included, that has a
  // next sibling. With D under B under A, and C the next root after A, D leads to C.
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->GetNextSibling()) return S;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* P = GetPrevSibling();
  // A first child is preceded by its parent, and the first root by nothing. Otherwise the previous
  // node is the last descendant of the sibling before, reached by following last children down.
  if (!P) return FParent;
  while (P->HasChildren()) P = P->GetLastChild();
  return P;
}

TTreeNode* TTreeNode::GetNextChild(const TTreeNode* AChild) const {
  // A node that isn't a direct child of this one gives null.
  return AChild && AChild->FParent == this ? AChild->GetNextSibling() : nullptr;
}

TTreeNode* TTreeNode::GetPrevChild(const TTreeNode* AChild) const {
  return AChild && AChild->FParent == this ? AChild->GetPrevSibling() : nullptr;
}

void TTreeNode::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TTreeNode*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  // Copies the node's own values only. Its children, its place in the tree and the selection stay
  // as they are; TTreeNodes::Assign copies the structure.
  FText = Src->FText;
  FData = Src->FData;
  FImageIndex = Src->FImageIndex;
  FSelectedIndex = Src->FSelectedIndex;
  FStateIndex = Src->FStateIndex;
  FExpanded = Src->FExpanded;
}

// ============================================================ TTreeNodes

ZOR_IMPLEMENT_CLASS(TTreeNodes, TPersistent) { PublishItemData(b, TreeNodesFromData, TreeNodesToData); }

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}

TTreeNodes::~TTreeNodes() { Clear(); }

const std::vector<TTreeNode*>& TTreeNodes::Order() const {
  // The flattened order is kept until the tree changes, so a loop over GetNodeFromIndex doesn't
  // rebuild it at each step. Don't add or delete nodes while holding the returned reference,
  // because a rebuild refills the same vector.
  if (FOrderValid) return FOrder;
  FOrder.clear();
  FOrder.reserve(static_cast<size_t>(FCount));
  for (TTreeNode* Root : FRoots) {
    std::vector<TTreeNode*> Nodes = Subtree(Root);
    FOrder.insert(FOrder.end(), Nodes.begin(), Nodes.end());
  }
  FOrderValid = true;
  return FOrder;
}

TTreeNode* TTreeNodes::GetNodeFromIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= FCount) IndexError(AIndex);
  return Order()[static_cast<size_t>(AIndex)];
}

TTreeNode* TTreeNodes::GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }

TTreeNode* TTreeNodes::InsertNode(TTreeNode* AParent, int AIndex, const std::string& S) {
  // A parent from another tree would put the node in that tree's lists while this one counted it.
  if (AParent && AParent->FOwner != this) throw EInvalidOperation("Tree node belongs to another tree");
  auto* Node = new TTreeNode(this);
  // The constructor stores only the owner; the links and the count are set here and undone in the
  // destructor. AIndex isn't checked, so callers pass a place between 0 and the number of
  // siblings.
  Node->FParent = AParent;
  Node->FText = S;
  auto& Sibs = AParent ? AParent->FChildren : FRoots;
  Sibs.insert(Sibs.begin() + AIndex, Node);
  ++FCount;
  Changed();
  return Node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* ASibling, const std::string& S) {
  // Without a sibling the node becomes a root. It goes behind the last of the siblings, not
  // directly behind ASibling.
  TTreeNode* Parent = ASibling ? ASibling->FParent : nullptr;
  return InsertNode(Parent, static_cast<int>((Parent ? Parent->FChildren : FRoots).size()), S);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* ASibling, const std::string& S) {
  return InsertNode(ASibling ? ASibling->FParent : nullptr, 0, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* AParent, const std::string& S) {
  return InsertNode(AParent, static_cast<int>((AParent ? AParent->FChildren : FRoots).size()), S);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* AParent, const std::string& S) { return InsertNode(AParent, 0, S); }

TTreeNode* TTreeNodes::Insert(TTreeNode* ASibling, const std::string& S) {
  if (!ASibling) return Add(nullptr, S);
  // InsertNode checks only the parent. A root of another tree has none and would pass there, and
  // its index would be applied to this tree's roots.
  if (ASibling->FOwner != this) throw EInvalidOperation("Tree node belongs to another tree");
  // Takes the sibling's own index, so the new node lands just before it.
  return InsertNode(ASibling->FParent, ASibling->Index(), S);
}

void TTreeNodes::Delete(TTreeNode* ANode) {
  // Null and nodes of another tree are ignored.
  if (ANode && ANode->FOwner == this) delete ANode;
}

// Each root's destructor removes it from FRoots, which is what ends the loop; going from the back
// avoids shifting the others.
void TTreeNodes::Clear() {
  while (!FRoots.empty()) delete FRoots.back();
}

void TTreeNodes::SetSelected(TTreeNode* ANode) {
  // A node of another tree leaves the selection unchanged, while null clears it.
  if (ANode && ANode->FOwner != this) return;
  FSelected = ANode;
  ToPeer();
}

void TTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) ToPeer();
}

void TTreeNodes::ToPeer() const {
  if (FOwner && FUpdateCount == 0) FOwner->NodesToPeer();
}

void TTreeNodes::Assign(TPersistent* ASource) {
  auto* Src = dynamic_cast<TTreeNodes*>(ASource);
  if (!Src) {
    TPersistent::Assign(ASource);
    return;
  }
  if (Src == this) return;
  BeginUpdate();
  Clear();
  // Depth-first, parents come first: the path of copies down to the current node is enough
  // to find each node's new parent.
  std::vector<std::pair<const TTreeNode*, TTreeNode*>> Path;
  for (TTreeNode* From : Src->Order()) {
    while (!Path.empty() && Path.back().first != From->Parent()) Path.pop_back();
    // With A holding B and C, and D under B, the path at C is A, B, D; D and B are dropped, and C
    // goes under the copy of A. An empty path makes a root.
    TTreeNode* To = AddChild(Path.empty() ? nullptr : Path.back().second, From->Text());
    To->Assign(From);
    Path.emplace_back(From, To);
  }
  EndUpdate();
}

TPersistent* TTreeNodes::GetOwner() { return FOwner; }

namespace {
constexpr char TreeNodesSignature[] = "ZTVN";
constexpr uint16_t TreeNodesVersion = 1;
// Five numbers of 4 bytes each, with an empty text.
constexpr size_t MinTreeNodeSize = 20;  // three indexes, text length, child count

struct TTreeNodeRec {
  int32_t ImageIndex = -1, SelectedIndex = -1, StateIndex = -1;
  std::string Text;
  uint32_t Children = 0;
};
}  // namespace

// Nodes are written depth-first, each with its number of children. Together with the root count
// this is enough to rebuild the tree, so no parent or level is stored. The expanded state and the
// data pointer aren't written.
std::string TreeNodesToData(const TTreeNodes& ANodes) {
  ZorLists::TByteWriter W;
  W.Raw(TreeNodesSignature);
  W.U16(TreeNodesVersion);
  W.U32(static_cast<uint32_t>(ANodes.RootCount()));
  for (int I = 0; I < ANodes.Count(); ++I) {
    const TTreeNode* N = ANodes.GetNodeFromIndex(I);
    W.I32(N->ImageIndex());
    W.I32(N->SelectedIndex());
    W.I32(N->StateIndex());
    W.Str(N->Text());
    W.U32(static_cast<uint32_t>(N->Count()));
  }
  return W.Data();
}

void TreeNodesFromData(TTreeNodes& ANodes, std::string_view AData) {
  ZorLists::TByteReader R(AData, "tree node data");
  R.Header(TreeNodesSignature, TreeNodesVersion);
  const uint32_t Roots = R.Count(MinTreeNodeSize, "root node");
  // Depth-first, each level's nodes still to come on a stack: no recursion on deep trees.
  std::vector<TTreeNodeRec> Recs;
  // Each entry counts the nodes still to read on one level. One root with two children runs {1},
  // {0,2}, {0,1,0}, then drops the 0 and reads the second child.
  std::vector<uint32_t> Pending{Roots};
  while (!Pending.empty()) {
    if (Pending.back() == 0) {
      Pending.pop_back();
      continue;
    }
    --Pending.back();
    // The reference holds until the next record is added, which may move the vector; it isn't used
    // beyond this round.
    TTreeNodeRec& Rec = Recs.emplace_back();
    Rec.ImageIndex = R.I32();
    Rec.SelectedIndex = R.I32();
    Rec.StateIndex = R.I32();
    Rec.Text = R.Str();
    Rec.Children = R.Count(MinTreeNodeSize, "child node");
    Pending.push_back(Rec.Children);
  }
  R.End();
  // Reached only after the whole data has been read, so data the reader rejects leaves the present
  // nodes alone.
  ANodes.Clear();
  struct TLevel {
    TTreeNode* Parent;
    uint32_t Left;
  };
  // Replays the counts from the first pass, this time with the node each level belongs to; a null
  // parent stands for the roots. The counts match the records, so the bottom level isn't used up
  // before the last record.
  std::vector<TLevel> Levels{{nullptr, Roots}};
  for (const TTreeNodeRec& Rec : Recs) {
    while (Levels.back().Left == 0) Levels.pop_back();
    --Levels.back().Left;
    TTreeNode* N = ANodes.AddChild(Levels.back().Parent, Rec.Text);
    N->SetImageIndex(Rec.ImageIndex);
    N->SetSelectedIndex(Rec.SelectedIndex);
    N->SetStateIndex(Rec.StateIndex);
    Levels.push_back({N, Rec.Children});
  }
}

// ============================================================ TCustomTreeView

ZOR_IMPLEMENT_CLASS(TCustomTreeView, TWinControl) {}

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

// NOTE: the window goes first, so that the nodes leaving afterwards find none to update.
TCustomTreeView::~TCustomTreeView() { DestroyWnd(); }

void TCustomTreeView::SetReadOnly(bool AValue) {
  FReadOnly = AValue;
  QueuePush(pdKind);
}

// Text, expansion and selection of nodes share this one mark, so a change to one of them resends
// the nodes.
void TCustomTreeView::NodesToPeer() { QueuePush(pdItems); }

void TCustomTreeView::PushState(uint8_t AWhat) {
  TWinControl::PushState(AWhat);
  auto* P = PeerAs<ZorWS::TWSCustomTreeView>();
  if (!P) return;
  if (AWhat & pdKind) P->SetReadOnly(FReadOnly);
  if (!(AWhat & pdItems)) return;
  const std::vector<TTreeNode*>& Order = FItems->Order();
  std::vector<ZorWS::TWSTreeNode> Nodes;
  Nodes.reserve(Order.size());
  int Selected = -1;
  for (const TTreeNode* N : Order) {
    // The size before adding is this node's index in the list being sent; -1 remains when nothing
    // is selected.
    if (N->Selected()) Selected = static_cast<int>(Nodes.size());
    // The level lets a flat list express the tree, since parents come before their children.
    Nodes.push_back({N->Text(), N->Level(), N->Expanded()});
  }
  P->SetNodes(Nodes);
  P->SetSelected(Selected);
}

void TCustomTreeView::PullPeer() {
  // What is queued goes out first, because the answers are matched to the nodes by position and
  // must describe the same tree.
  PushNow();
  auto* P = PeerAs<ZorWS::TWSCustomTreeView>();
  if (!P) return;
  const std::vector<std::string> Texts = P->Texts();
  const std::vector<bool> Expanded = P->Expanded();
  const int Selected = P->Selected();
  PullFromPeer([&] {
    const std::vector<TTreeNode*>& Order = FItems->Order();
    // Stops at the shortest of the three lists; nodes beyond it keep their text and expansion. The
    // fields are set directly, since the setters would queue the nodes again.
    for (size_t I = 0; I < Order.size() && I < Texts.size() && I < Expanded.size(); ++I) {
      Order[I]->FText = Texts[I];
      Order[I]->FExpanded = Expanded[I];
    }
    // An index outside the order, such as -1, means that nothing is selected.
    FItems->FSelected = Selected >= 0 && Selected < static_cast<int>(Order.size()) ? Order[static_cast<size_t>(Selected)] : nullptr;
  });
}

void TCustomTreeView::WSChanged() { PullPeer(); }

void TCustomTreeView::DestroyWnd() {
  // Fetches edited texts, expansion and selection before the window that holds them is gone.
  PullPeer();
  TWinControl::DestroyWnd();
}

ZOR_IMPLEMENT_CLASS(TTreeView, TCustomTreeView) {
  ZorControls::PublishAlign(b);
  b.Bool("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand, false);
  ZorLists::PublishBorderStyle(b);
  ZorControls::PublishColor(b, clWindow);
  ZorControls::PublishEnabled(b);
  ZorControls::PublishFont(b);
  b.Bool("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection, true);
  b.Int("Indent", &TTreeView::Indent, &TTreeView::SetIndent, 19);
  b.Object<TTreeNodes>("Items", &TTreeView::Items, &TTreeView::SetItems);
  ZorControls::PublishParentFont(b);
  ZorControls::PublishPopupMenu(b);
  b.Bool("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly, false);
  b.Bool("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons, true);
  b.Bool("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines, true);
  b.Bool("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot, true);
  ZorControls::PublishTabs(b);
  ZorControls::PublishVisible(b);
  ZorControls::PublishWinEvents(b);
}
