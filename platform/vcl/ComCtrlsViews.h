// ComCtrlsViews: the list view and the tree view of the common controls — items, nodes,
// selection, and their item data in form files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Forms.h"

class TCustomListView;
class TCustomTreeView;
class TListItems;
class TTreeNodes;

// ============================================================ list view

// The state flags of a list item, by their state index.
enum TListItemStateIndex { lsCut = 0, lsDropHilited = 1, lsFocused = 2, lsSelected = 3, lsActivating = 4 };

// One item of a list view: a caption, sub-items for the report columns and state flags.
class TListItem : public TPersistent {
  ZOR_CLASS(TListItem)
  // Joins AOwner at its end (a nullptr owner: none).
  explicit TListItem(TListItems* AOwner);
  // Leaves its owner.
  ~TListItem() override;

  // The list the item belongs to (nullptr: none) and that list's view.
  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  // The position in the owner; -1 without an owner.
  int Index() const;
  // The text shown for the item (its first column in report style).
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue);
  // The texts of the further report columns; setting copies the lines given.
  TStrings* SubItems() const { return FSubItems.get(); }
  void SetSubItems(TStrings* AValue) { FSubItems->Assign(AValue); }
  // The image shown beside the caption; -1: none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue) { FImageIndex = AValue; }
  // A pointer the application keeps with the item; form files do not store it.
  void* Data() const { return FData; }
  void SetData(void* AValue) { FData = AValue; }

  // A state flag by index (TListItemStateIndex); EListError for an index outside 0..4.
  bool GetState(int AIndex) const;
  // NOTE: selecting an item of a view without MultiSelect deselects the others, and only one
  // item of a view is focused at a time.
  void SetState(int AIndex, bool AValue);
  // The state flags by name: cut, drop target, focused, selected.
  bool Cut() const { return GetState(lsCut); }
  void SetCut(bool AValue) { SetState(lsCut, AValue); }
  bool DropTarget() const { return GetState(lsDropHilited); }
  void SetDropTarget(bool AValue) { SetState(lsDropHilited, AValue); }
  bool Focused() const { return GetState(lsFocused); }
  void SetFocused(bool AValue) { SetState(lsFocused, AValue); }
  bool Selected() const { return GetState(lsSelected); }
  void SetSelected(bool AValue) { SetState(lsSelected, AValue); }

  // Copies caption, sub-items, image index and data from another item.
  void Assign(TPersistent* ASource) override;
  // Destroys the item (it leaves its owner).
  void Delete() { delete this; }

private:
  friend class TListItems;
  friend class TCustomListView;
  TListItems* FOwner = nullptr;
  std::string FCaption;
  std::unique_ptr<TStringList> FSubItems;
  int FImageIndex = -1;
  void* FData = nullptr;
  uint32_t FStates = 0;  // bit n for state index n
};

// The items of a list view, in order; they belong to this list.
// Form files hold them as the defined binary property "Data" (ListItemsToData).
class TListItems : public TPersistent {
  ZOR_CLASS(TListItems)
  // AOwner may be nullptr (a list outside a view: single selection).
  explicit TListItems(TCustomListView* AOwner);
  ~TListItems() override;

  // The view the items belong to, or nullptr.
  TCustomListView* Owner() const { return FOwner; }
  // How many items there are.
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at AIndex; EListError "List index out of bounds (n)" outside 0..Count - 1.
  TListItem* Item(int AIndex) const;
  // A new item at the end.
  TListItem* Add();
  // A new item at AIndex (0 to Count).
  TListItem* Insert(int AIndex);
  // Destroys the item at AIndex; EListError outside 0..Count - 1.
  void Delete(int AIndex);
  // Destroys every item.
  void Clear();
  // The position of AItem, or -1 when it is not in this list.
  int IndexOf(const TListItem* AItem) const;
  // Replaces the items by copies of another list's.
  void Assign(TPersistent* ASource) override;
  TPersistent* GetOwner() override;
  // Bracket a batch of changes: the view's window shows them when the outermost block ends.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

private:
  friend class TListItem;
  friend class TCustomListView;
  // Shows the items in the view's window, outside update blocks.
  void ToPeer() const;
  TCustomListView* FOwner;
  std::vector<TListItem*> FItems;
  int FUpdateCount = 0;
};

// The item data of a list, as form files store it. Layout, all integers little-endian:
//   "ZLVI", u16 version (1), u32 item count, then per item: i32 image index, string caption,
//   u32 sub-item count, that many strings; a string is a u32 byte count and the bytes.
std::string ListItemsToData(const TListItems& AItems);
// Replaces AItems by the items of AData; EReadError naming the fault for data that is
// damaged, of another kind or of a later version, and then AItems stay as they were.
void ListItemsFromData(TListItems& AItems, std::string_view AData);

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
ZOR_DECLARE_ENUM(TViewStyle);

// One column of a list view in report style.
class TListColumn : public TCollectionItem {
  ZOR_CLASS(TListColumn)
  explicit TListColumn(TCollection* ACollection);
  // How the texts sit in the column; each setter tells the collection of the change.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue);
  // The column's heading.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& AValue);
  // The width in pixels.
  int Width() const { return FWidth; }
  void SetWidth(int AValue);
  void Assign(TPersistent* ASource) override;
  std::string DisplayName() const override;

private:
  TAlignment FAlignment = taLeftJustify;
  std::string FCaption;
  int FWidth = 50;
};

// The columns of a list view.
class TListColumns : public TCollection {
  ZOR_CLASS(TListColumns)
  explicit TListColumns(TCustomListView* AOwner);
  // The view the columns belong to, or nullptr.
  TCustomListView* Owner() const { return FOwner; }
  // A new column at the end.
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  // The column at AIndex.
  TListColumn* Items(int AIndex) const { return static_cast<TListColumn*>(TCollection::Items(AIndex)); }
  TPersistent* GetOwner() override;
  // Shows the columns in the view's window.
  void Update(TCollectionItem* AItem) override;

private:
  TCustomListView* FOwner;
};

// A list of items shown as icons, a list or a report.
class TCustomListView : public TWinControl {
  ZOR_CLASS(TCustomListView)
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  // The items; setting copies those of another list.
  TListItems* Items() const { return FItems.get(); }
  void SetItems(TListItems* AValue) { FItems->Assign(AValue); }
  // The report columns; setting copies those of another collection.
  TListColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TListColumns* AValue) { FColumns->Assign(AValue); }

  // A read-only view lets the user select but not edit captions.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  // Whether several items may be selected at once.
  bool MultiSelect() const { return FMultiSelect; }
  // Turning it off keeps the first selected item selected and deselects the rest.
  void SetMultiSelect(bool AValue);
  // How the items are shown: icons, small icons, a list or a report (kept as a setting).
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle AValue);
  // Whether the selection is hidden while the view lacks the focus (kept as a setting).
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool AValue) { FHideSelection = AValue; }
  // Whether the report's column headings act as buttons (kept as a setting).
  bool ColumnClick() const { return FColumnClick; }
  void SetColumnClick(bool AValue) { FColumnClick = AValue; }
  // The frame (bsNone or bsSingle).
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }

  // The first selected item, or nullptr.
  TListItem* Selected() const;
  // Makes AItem the only selected item (nullptr: none is).
  void SetSelected(TListItem* AItem);
  // How many items are selected.
  int SelCount() const;
  // The focused item, or nullptr.
  TListItem* ItemFocused() const;
  // Makes AItem the only focused item (nullptr: none is).
  void SetItemFocused(TListItem* AItem);

  // Takes back the captions the user edited, the selection and the column widths.
  void DestroyWnd() override;

protected:
  void PushState(uint8_t AWhat) override;
  void WSChanged() override;

private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumns;
  void ItemsToPeer();
  void SelectionToPeer();
  void ColumnsToPeer();
  void PullPeer();
  std::unique_ptr<TListItems> FItems;
  std::unique_ptr<TListColumns> FColumns;
  bool FReadOnly = false;
  bool FMultiSelect = false;
  bool FHideSelection = true;
  bool FColumnClick = true;
  TViewStyle FViewStyle = vsIcon;
  TBorderStyle FBorderStyle = bsSingle;
};

// The list view as placed on forms.
class TListView : public TCustomListView {
  ZOR_CLASS(TListView)
  using TCustomListView::TCustomListView;
};

// ============================================================ tree view

// One node of a tree view; it owns its child nodes.
class TTreeNode : public TPersistent {
  ZOR_CLASS(TTreeNode)
  // Destroys the children, then leaves the parent (or the roots of its owner).
  ~TTreeNode() override;

  // The nodes it belongs to, and their view (nullptr outside a view).
  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;
  // The parent node; nullptr for a root.
  TTreeNode* Parent() const { return FParent; }
  // The text shown for the node.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& AValue);
  // A pointer the application keeps with the node; form files do not store it.
  void* Data() const { return FData; }
  void SetData(void* AValue) { FData = AValue; }
  // The image shown beside the text; -1: none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue) { FImageIndex = AValue; }
  // The image shown while the node is selected; -1: none.
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int AValue) { FSelectedIndex = AValue; }
  // The state image shown before the node's image; -1: none.
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int AValue) { FStateIndex = AValue; }
  // Whether the children are shown (kept as state).
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool AValue);
  // NOTE: one node of a tree is selected at a time: selecting this one deselects the other.
  bool Selected() const;
  void SetSelected(bool AValue);

  // The direct children.
  int Count() const { return static_cast<int>(FChildren.size()); }
  bool HasChildren() const { return !FChildren.empty(); }
  // The child at AIndex; EListError "List index out of bounds (n)" outside 0..Count - 1.
  TTreeNode* Item(int AIndex) const;
  // The position of AChild among the direct children, or -1.
  int IndexOf(const TTreeNode* AChild) const;
  // The position among its siblings.
  int Index() const;
  // The position in the whole tree, counted depth-first, parent before children.
  int AbsoluteIndex() const;
  // 0 for a root node.
  int Level() const;

  // The first and the last direct child, or nullptr.
  TTreeNode* GetFirstChild() const;
  TTreeNode* GetLastChild() const;
  // The sibling after (before) this node, or nullptr.
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next (previous) node depth-first, parent before children; nullptr at the end.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The child that follows (precedes) AChild, or nullptr.
  TTreeNode* GetNextChild(const TTreeNode* AChild) const;
  TTreeNode* GetPrevChild(const TTreeNode* AChild) const;

  // Copies text, image indexes and data (not the children).
  void Assign(TPersistent* ASource) override;
  // Destroys the node and its children.
  void Delete() { delete this; }
  // Destroys the children and keeps the node.
  void DeleteChildren();

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  explicit TTreeNode(TTreeNodes* AOwner);
  // The node's parent's children, or the roots.
  const std::vector<TTreeNode*>& Siblings() const;
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  std::string FText;
  void* FData = nullptr;
  int FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
  bool FExpanded = false;
};

// The nodes of a tree view; they belong to it.
// Form files hold them as the defined binary property "Data" (TreeNodesToData).
class TTreeNodes : public TPersistent {
  ZOR_CLASS(TTreeNodes)
  // AOwner may be nullptr (nodes outside a view).
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;

  // The view the nodes belong to, or nullptr.
  TCustomTreeView* Owner() const { return FOwner; }
  // Every node of the tree, not only the roots.
  int Count() const { return FCount; }
  // The node at AIndex counted depth-first, parent before children, children in order;
  // EListError "List index out of bounds (n)" outside 0..Count - 1.
  TTreeNode* GetNodeFromIndex(int AIndex) const;
  // The same as GetNodeFromIndex.
  TTreeNode* Item(int AIndex) const { return GetNodeFromIndex(AIndex); }
  // The first root, or nullptr for an empty tree.
  TTreeNode* GetFirstNode() const;
  // How many root nodes there are.
  int RootCount() const { return static_cast<int>(FRoots.size()); }

  // A new node after the last sibling of ASibling (nullptr: a new last root).
  TTreeNode* Add(TTreeNode* ASibling, const std::string& S);
  // A new node before the first sibling of ASibling (nullptr: a new first root).
  TTreeNode* AddFirst(TTreeNode* ASibling, const std::string& S);
  // A new last (first) child of AParent (nullptr: a root).
  TTreeNode* AddChild(TTreeNode* AParent, const std::string& S);
  TTreeNode* AddChildFirst(TTreeNode* AParent, const std::string& S);
  // A new node just before ASibling (nullptr: a new last root).
  TTreeNode* Insert(TTreeNode* ASibling, const std::string& S);
  // Destroys ANode and its children; nullptr or a node of another tree is ignored.
  void Delete(TTreeNode* ANode);
  // Destroys every node.
  void Clear();
  // Replaces the nodes by copies of another tree's (selection not copied).
  void Assign(TPersistent* ASource) override;
  TPersistent* GetOwner() override;
  // Bracket a batch of changes: the view's window shows them when the outermost block ends.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  // The selected node, or nullptr.
  TTreeNode* Selected() const { return FSelected; }
  // Selects ANode alone (nullptr: none); a node of another tree is ignored.
  void SetSelected(TTreeNode* ANode);

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InsertNode(TTreeNode* AParent, int AIndex, const std::string& S);
  const std::vector<TTreeNode*>& Order() const;
  void Changed() {
    FOrderValid = false;
    ToPeer();
  }
  // Shows the nodes in the view's window, outside update blocks.
  void ToPeer() const;
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  int FCount = 0;
  TTreeNode* FSelected = nullptr;
  int FUpdateCount = 0;
  mutable std::vector<TTreeNode*> FOrder;  // depth-first order, rebuilt after changes
  mutable bool FOrderValid = true;
};

// The node data of a tree, as form files store it. Layout, all integers little-endian:
//   "ZTVN", u16 version (1), u32 root count, then each node depth-first, parent before
//   children: i32 image index, i32 selected index, i32 state index, string text, u32 child
//   count, then its children; a string is a u32 byte count and the bytes.
std::string TreeNodesToData(const TTreeNodes& ANodes);
// Replaces ANodes by the nodes of AData; EReadError naming the fault for data that is
// damaged, of another kind or of a later version, and then ANodes stay as they were.
void TreeNodesFromData(TTreeNodes& ANodes, std::string_view AData);

// A tree of nodes.
class TCustomTreeView : public TWinControl {
  ZOR_CLASS(TCustomTreeView)
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  // The nodes; setting copies those of another tree.
  TTreeNodes* Items() const { return FItems.get(); }
  void SetItems(TTreeNodes* AValue) { FItems->Assign(AValue); }
  // A read-only tree lets the user select but not edit node texts.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  // The selected node, or nullptr.
  TTreeNode* Selected() const { return FItems->Selected(); }
  void SetSelected(TTreeNode* ANode) { FItems->SetSelected(ANode); }

  // Whether selecting a node expands it (kept as a setting).
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool AValue) { FAutoExpand = AValue; }
  // Whether the selection is hidden while the tree lacks the focus (kept as a setting).
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool AValue) { FHideSelection = AValue; }
  // The indent of each level, in pixels (kept as a setting).
  int Indent() const { return FIndent; }
  void SetIndent(int AValue) { FIndent = AValue; }
  // Whether nodes with children show an expand button (kept as a setting).
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool AValue) { FShowButtons = AValue; }
  // Whether lines join the nodes (kept as a setting).
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool AValue) { FShowLines = AValue; }
  // Whether the root nodes too get lines and buttons (kept as a setting).
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool AValue) { FShowRoot = AValue; }
  // The frame (bsNone or bsSingle).
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }

  // Takes back the texts the user edited, the expanded nodes and the selection.
  void DestroyWnd() override;

protected:
  void PushState(uint8_t AWhat) override;
  void WSChanged() override;

private:
  friend class TTreeNodes;
  void NodesToPeer();
  void PullPeer();
  std::unique_ptr<TTreeNodes> FItems;
  bool FReadOnly = false;
  bool FAutoExpand = false;
  bool FHideSelection = true;
  int FIndent = 19;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  TBorderStyle FBorderStyle = bsSingle;
};

// The tree view as placed on forms.
class TTreeView : public TCustomTreeView {
  ZOR_CLASS(TTreeView)
  using TCustomTreeView::TCustomTreeView;
};
