// QtStdCtrls (private to the Qt widget set): the list box peer that the check list box's
// builds on.
#pragma once

#include <QListWidget>
#include <QScrollBar>
#include <string>
#include <vector>

#include "platform/ws/WSStdCtrls.h"
#include "platform/ws/qt/QtWidgetSet.h"

namespace ZorQt {

// A list box on a QListWidget that scrolls by whole rows, so that its first row in view is the
// vertical scroll bar's value.
template <class I>
class TListBoxPeer : public TPeer<QListWidget, I> {
public:
  explicit TListBoxPeer(const ZorWS::TWSCreateParams& P) : TPeer<QListWidget, I>(P) {
    this->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Lets the view measure one row and use its size for the rest, which keeps long lists quick;
    // rows must therefore share one height.
    this->setUniformItemSizes(true);
    // One action of the user can fire several of these signals, so the same change may be reported
    // more than once. The report carries no details; ItemIndex, Selected and TopIndex give the
    // state.
    QObject::connect(this, &QListWidget::itemSelectionChanged, [this] { this->UserChanged(); });
    QObject::connect(this, &QListWidget::currentRowChanged, [this] { this->UserChanged(); });
    QObject::connect(this->verticalScrollBar(), &QScrollBar::valueChanged, [this] { this->UserChanged(); });
  }
  void SetItems(const std::vector<std::string>& AItems) override {
    // Clearing and refilling can move the selection, the current row and the scroll bar, each of
    // which would otherwise be reported.
    TQuiet Q(this->FQuiet);
    this->clear();
    QStringList L;
    L.reserve(static_cast<qsizetype>(AItems.size()));
    for (const std::string& S : AItems) L << ToQ(S);
    this->addItems(L);
  }
  void SetMultiSelect(bool AValue) override {
    TQuiet Q(this->FQuiet);
    this->setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }
  void SetItemIndex(int AIndex) override {
    TQuiet Q(this->FQuiet);
    if (this->selectionMode() == QAbstractItemView::SingleSelection) {
      this->setCurrentRow(AIndex);
      // ItemIndex reads the selection in this mode, so it must be emptied for -1 to be read back.
      if (AIndex < 0) this->clearSelection();
      return;
    }
    // In a multiple selection only the current row moves; without NoUpdate the selected rows would
    // change with it.
    this->setCurrentRow(AIndex, QItemSelectionModel::NoUpdate);
  }
  int ItemIndex() const override {
    // Qt can have a current row that is not selected, so in single selection the selected row is
    // the answer and -1 means none.
    if (this->selectionMode() == QAbstractItemView::SingleSelection) {
      const QList<QListWidgetItem*> S = this->selectedItems();
      return S.isEmpty() ? -1 : this->row(S.front());
    }
    return this->currentRow();
  }
  void SetSelected(int AIndex, bool AValue) override {
    TQuiet Q(this->FQuiet);
    // item() gives null for an index out of range, which makes such a call do nothing.
    if (QListWidgetItem* It = this->item(AIndex)) It->setSelected(AValue);
  }
  bool Selected(int AIndex) const override {
    const QListWidgetItem* It = this->item(AIndex);
    return It && It->isSelected();
  }
  void SetTopIndex(int AIndex) override {
    TQuiet Q(this->FQuiet);
    // The scroll bar clamps the value, so near the end of the list TopIndex may answer less than
    // AIndex.
    this->verticalScrollBar()->setValue(AIndex);
  }
  int TopIndex() const override { return this->verticalScrollBar()->value(); }
};

}  // namespace ZorQt
