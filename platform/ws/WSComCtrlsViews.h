// WSComCtrlsViews: the peer interfaces of the ComCtrlsViews unit's kinds — list views and
// tree views. The user's selecting, editing of captions, resizing of columns and expanding of
// nodes each report WSChanged; the control then reads back what it keeps.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// A report column of a list view.
struct TWSListColumn {
  std::string Caption;
  int Width = 50;
  // TAlignment's order: 0 left, 1 right, 2 centre.
  int Alignment = 0;
};

// A list view: rows of a caption and sub-items, in report style under column headings.
class TWSCustomListView : public TWSControl {
public:
  virtual void SetColumns(const std::vector<TWSListColumn>& AColumns) = 0;
  // TViewStyle's order: 0 icons, 1 small icons, 2 list, 3 report.
  virtual void SetViewStyle(int AStyle) = 0;
  // A read-only view lets the user select, but not edit captions.
  virtual void SetReadOnly(bool AValue) = 0;
  virtual void SetMultiSelect(bool AValue) = 0;
  // Each row: the caption, then the sub-items.
  virtual void SetItems(const std::vector<std::vector<std::string>>& ARows) = 0;
  // Which rows are selected, and the focused row (-1: none).
  virtual void SetSelection(const std::vector<bool>& ASelected, int AFocused) = 0;
  virtual std::vector<bool> Selection() const = 0;
  virtual int ItemFocused() const = 0;
  virtual std::vector<std::string> Captions() const = 0;
  virtual std::vector<int> ColumnWidths() const = 0;
};

// A node of a tree view, as the tree lists them: depth-first, parent before children.
struct TWSTreeNode {
  std::string Text;
  // 0 for a root; a node's children follow it one level deeper.
  int Level = 0;
  bool Expanded = false;
};

// A tree view. Nodes are counted depth-first, as listed.
class TWSCustomTreeView : public TWSControl {
public:
  virtual void SetNodes(const std::vector<TWSTreeNode>& ANodes) = 0;
  virtual void SetReadOnly(bool AValue) = 0;
  // -1: none.
  virtual void SetSelected(int AIndex) = 0;
  virtual int Selected() const = 0;
  virtual std::vector<bool> Expanded() const = 0;
  virtual std::vector<std::string> Texts() const = 0;
};

}  // namespace ZorWS
