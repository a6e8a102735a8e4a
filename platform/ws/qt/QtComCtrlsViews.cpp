// QtComCtrlsViews: the Qt peers of the ComCtrlsViews unit's kinds, both on a tree widget (a
// list view is a tree of one level).
#include <QHeaderView>
#include <QTreeWidget>

#include "platform/ws/WSComCtrlsViews.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {
namespace {

// Carries columns, rows, nodes, selection and read-only state from the control into a tree widget,
// and answers queries from the live widget so that the user's changes can be read back. Signals
// for those changes all lead to UserChanged, while the setters that rebuild or reselect items hold
// a TQuiet on FQuiet to mark the change as the program's own. Order matters in the list:
// SetColumns comes before SetItems, which takes cell alignment from the stored columns, and
// SetSelection comes last, because new rows start unselected. List rows are addressed by top-level
// index, tree nodes by their position in FNodes.
Qt::Alignment AlignmentOf(int AAlignment) {
  return Qt::AlignVCenter | (AAlignment == 1 ? Qt::AlignRight : AAlignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

// What the two views share: user changes of selection, current item and texts.
template <class I>
class TQtTreeBase : public TPeer<QTreeWidget, I> {
public:
  explicit TQtTreeBase(const ZorWS::TWSCreateParams& P) : TPeer<QTreeWidget, I>(P) {
    // These triggers only offer an edit; the editable flag that Flag puts on each item decides
    // whether it opens.
    this->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    const auto Changed = [this] { this->UserChanged(); };
    QObject::connect(this, &QTreeWidget::itemSelectionChanged, Changed);
    QObject::connect(this, &QTreeWidget::currentItemChanged, Changed);
    QObject::connect(this, &QTreeWidget::itemChanged, Changed);
  }
  void SetReadOnly(bool AValue) override {
    // Changing an item's flags emits itemChanged, so without this a switch of read-only would look
    // like an edit by the user.
    TQuiet Q(this->FQuiet);
    FReadOnly = AValue;
    // The iterator visits items at every depth, so child nodes are switched too. Items made later
    // get the flag from Flag when they are built.
    for (QTreeWidgetItemIterator It(this); *It; ++It) Flag(*It);
  }

protected:
  void Flag(QTreeWidgetItem* AItem) const {
    // Only the editable bit changes; the item stays selectable and enabled as before.
    const Qt::ItemFlags F = AItem->flags();
    AItem->setFlags(FReadOnly ? F & ~Qt::ItemIsEditable : F | Qt::ItemIsEditable);
  }
  bool FReadOnly = false;
};

class TQtListView final : public TQtTreeBase<ZorWS::TWSCustomListView> {
public:
  explicit TQtListView(const ZorWS::TWSCreateParams& P) : TQtTreeBase(P) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // A stretched last section would take a width of its own, and ColumnWidths would report that
    // instead of the width the control set.
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionResized, [this] { UserChanged(); });
  }
  void SetColumns(const std::vector<ZorWS::TWSListColumn>& AColumns) override {
    TQuiet Q(FQuiet);
    FColumns = AColumns;
    // The tree keeps one column even when the control has none, so that the rows' first texts
    // still have a place. ColumnWidths counts FColumns and leaves this extra column out.
    setColumnCount(std::max<int>(1, static_cast<int>(AColumns.size())));
    QStringList Labels;
    for (const auto& C : AColumns) Labels << ToQ(C.Caption);
    setHeaderLabels(Labels);
    for (size_t I = 0; I < AColumns.size(); ++I) {
      setColumnWidth(static_cast<int>(I), AColumns[I].Width);
      headerItem()->setTextAlignment(static_cast<int>(I), AlignmentOf(AColumns[I].Alignment));
    }
    ShowHeader();
  }
  void SetViewStyle(int AStyle) override {
    // Style 3 is the report style. The other styles change nothing but the headings: rows and
    // columns stay as they are.
    FReport = AStyle == 3;
    ShowHeader();
  }
  void SetMultiSelect(bool AValue) override {
    setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }
  void SetItems(const std::vector<std::vector<std::string>>& ARows) override {
    TQuiet Q(FQuiet);
    // Deletes the old items, and the selection and the current item go with them.
    clear();
    QList<QTreeWidgetItem*> Items;
    for (const auto& Row : ARows) {
      auto* Item = new QTreeWidgetItem;
      for (size_t C = 0; C < Row.size(); ++C) {
        Item->setText(static_cast<int>(C), ToQ(Row[C]));
        // A row may hold more texts than there are columns; the surplus cells keep the default
        // alignment. Rows already built don't follow a later change of column alignment until they
        // are set again.
        if (C < FColumns.size()) Item->setTextAlignment(static_cast<int>(C), AlignmentOf(FColumns[C].Alignment));
      }
      Flag(Item);
      Items << Item;
    }
    // The tree takes ownership of the items here. Adding them in one call spares it an update for
    // each row.
    addTopLevelItems(Items);
  }
  void SetSelection(const std::vector<bool>& ASelected, int AFocused) override {
    TQuiet Q(FQuiet);
    // NoUpdate moves the focus without touching the selection, so a focused row can stay
    // unselected. With several rows allowed, {true, false, true} and a focus of 1 select rows 0
    // and 2 and focus row 1. An index outside the rows, such as -1, yields no item and clears the
    // focus.
    if (QTreeWidgetItem* F = topLevelItem(AFocused)) setCurrentItem(F, 0, QItemSelectionModel::NoUpdate);
    else setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    for (int I = 0; I < topLevelItemCount(); ++I)
      topLevelItem(I)->setSelected(static_cast<size_t>(I) < ASelected.size() && ASelected[static_cast<size_t>(I)]);
  }
  std::vector<bool> Selection() const override {
    std::vector<bool> R(static_cast<size_t>(topLevelItemCount()));
    for (int I = 0; I < topLevelItemCount(); ++I) R[static_cast<size_t>(I)] = topLevelItem(I)->isSelected();
    return R;
  }
  int ItemFocused() const override { return currentItem() ? indexOfTopLevelItem(currentItem()) : -1; }
  std::vector<std::string> Captions() const override {
    std::vector<std::string> R;
    for (int I = 0; I < topLevelItemCount(); ++I) R.push_back(FromQ(topLevelItem(I)->text(0)));
    return R;
  }
  std::vector<int> ColumnWidths() const override {
    std::vector<int> R;
    for (size_t I = 0; I < FColumns.size(); ++I) R.push_back(columnWidth(static_cast<int>(I)));
    return R;
  }

private:
  // Headings only in report style, and only over columns the view has.
  void ShowHeader() { setHeaderHidden(!FReport || FColumns.empty()); }
  std::vector<ZorWS::TWSListColumn> FColumns;
  bool FReport = false;
};

class TQtTreeView final : public TQtTreeBase<ZorWS::TWSCustomTreeView> {
public:
  explicit TQtTreeView(const ZorWS::TWSCreateParams& P) : TQtTreeBase(P) {
    setHeaderHidden(true);
    const auto Changed = [this] { UserChanged(); };
    connect(this, &QTreeWidget::itemExpanded, Changed);
    connect(this, &QTreeWidget::itemCollapsed, Changed);
  }
  // Builds the tree from a flat depth-first list in which each node gives only its level. Path
  // holds the chain of items from the root down to the node added last.
  void SetNodes(const std::vector<ZorWS::TWSTreeNode>& ANodes) override {
    TQuiet Q(FQuiet);
    clear();
    // These pointers refer to items that clear() has just deleted, so both must be emptied
    // together.
    FNodes.clear();
    std::vector<QTreeWidgetItem*> Path;
    for (const auto& N : ANodes) {
      // Cuts the path back to the node's ancestors. For levels 0, 1, 2, 1 the path holds three
      // items before the fourth node and is cut to one, so that node goes under the first. A level
      // that is too deep is clamped: 5 straight after a level 0 node counts as 1, and a negative
      // level counts as 0.
      Path.resize(static_cast<size_t>(std::clamp<int>(N.Level, 0, static_cast<int>(Path.size()))));
      auto* Item = Path.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(Path.back());
      Item->setText(0, ToQ(N.Text));
      Flag(Item);
      Path.push_back(Item);
      FNodes.push_back(Item);
    }
    // NOTE: an item expands only once it sits in the tree.
    for (size_t I = 0; I < ANodes.size(); ++I) FNodes[I]->setExpanded(ANodes[I].Expanded);
  }
  void SetSelected(int AIndex) override {
    TQuiet Q(FQuiet);
    QTreeWidgetItem* Item = AIndex >= 0 && AIndex < static_cast<int>(FNodes.size()) ? FNodes[static_cast<size_t>(AIndex)] : nullptr;
    setCurrentItem(Item);
    // Selected reads the selection and not the current item, so the selection has to be empty for
    // it to answer -1.
    if (!Item) clearSelection();
  }
  int Selected() const override {
    const QList<QTreeWidgetItem*> S = selectedItems();
    if (S.isEmpty()) return -1;
    // A linear search turns the item back into the control's index, since the item itself doesn't
    // store it.
    const auto It = std::find(FNodes.begin(), FNodes.end(), S.front());
    return It == FNodes.end() ? -1 : static_cast<int>(It - FNodes.begin());
  }
  std::vector<bool> Expanded() const override {
    std::vector<bool> R;
    for (const QTreeWidgetItem* N : FNodes) R.push_back(N->isExpanded());
    return R;
  }
  std::vector<std::string> Texts() const override {
    std::vector<std::string> R;
    for (const QTreeWidgetItem* N : FNodes) R.push_back(FromQ(N->text(0)));
    return R;
  }

private:
  std::vector<QTreeWidgetItem*> FNodes;  // depth-first, as the control counts them
};

}  // namespace

ZOR_QT_PEER("TCustomListView", TQtListView);
ZOR_QT_PEER("TCustomTreeView", TQtTreeView);

}  // namespace ZorQt
