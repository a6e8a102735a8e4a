// CheckLst: the check list box — a list box with a check box on every row.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "platform/ws/WSCheckLst.h"

// A list box whose rows each carry a check box state and an enabled flag; both follow their
// row when rows are inserted, deleted, exchanged, moved or sorted.
class TCheckListBox : public TCustomListBox {
  ZOR_CLASS(TCheckListBox)
  explicit TCheckListBox(TComponent* AOwner);

  // Whether row AIndex is checked (State cbChecked); EListError "List index out of bounds (n)"
  // outside 0..Count - 1, as for every per-row member below.
  bool Checked(int AIndex) const { return State(AIndex) == cbChecked; }
  // True checks the row, false unchecks it (a grayed row too).
  void SetChecked(int AIndex, bool AValue) { SetState(AIndex, AValue ? cbChecked : cbUnchecked); }
  // The check box state of row AIndex.
  TCheckBoxState State(int AIndex) const;
  // NOTE: any state may be set in code, cbGrayed too; AllowGrayed only decides what a click
  // does.
  void SetState(int AIndex, TCheckBoxState AValue);
  // A disabled row's check box does not change on a click.
  bool ItemEnabled(int AIndex) const;
  void SetItemEnabled(int AIndex, bool AValue);

  // With AllowGrayed a click also passes through the grayed state.
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool AValue);
  // Whether the check boxes are drawn flat (kept as a setting).
  bool Flat() const { return FFlat; }
  void SetFlat(bool AValue) { FFlat = AValue; }

  // What a click on row AIndex's check box does: an enabled row goes from unchecked to grayed
  // (with AllowGrayed) or checked, from checked to unchecked, from grayed to checked; then
  // OnClickCheck runs. A disabled row, or an index outside the rows, does nothing.
  void ToggleClickCheck(int AIndex);
  // Runs OnClickCheck.
  virtual void ClickCheck();

  // Fired after a click changed a row's check box.
  TNotifyEvent OnClickCheck;

protected:
  void PushState(uint8_t AWhat) override;
  // A row's box clicked in the window changes as ToggleClickCheck has it, whatever the
  // window did.
  void WSChanged() override;

private:
  void CheckIndex(int AIndex) const;
  bool FAllowGrayed = false;
  bool FFlat = true;
};
