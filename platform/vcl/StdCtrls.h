// StdCtrls: the standard controls — labels, edits, memos, buttons, check boxes, radio
// buttons, list boxes, scroll bars and group boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/ws/WSStdCtrls.h"

// ============================================================ labels

// A line of static text.
class TCustomLabel : public TGraphicControl {
  ZOR_CLASS(TCustomLabel)
  explicit TCustomLabel(TComponent* AOwner);
  // How the caption sits in the label's width.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue);
  // Kept as a setting: nothing is measured, so the size does not follow the caption.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool AValue) { FAutoSize = AValue; }
  // Appearance settings, kept as state: breaking long captions, showing '&' as an underline,
  // letting the parent show through.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool AValue);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool AValue) { FShowAccelChar = AValue; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool AValue) { FTransparent = AValue; }
  // The control that its accelerator focuses.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* AValue);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  ZOR_REMOVAL_NOTICES_ONLY(TCustomLabel);
  void PushState(uint8_t AWhat) override;

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  ZOR_CLASS(TLabel)
  using TCustomLabel::TCustomLabel;
};

// ============================================================ edits and memos

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
ZOR_DECLARE_ENUM(TEditCharCase);

// A one-line text box.
class TCustomEdit : public TWinControl {
  ZOR_CLASS(TCustomEdit)
  explicit TCustomEdit(TComponent* AOwner);
  void SetText(const std::string& AValue) override;
  // NOTE: limits what the user types only; text set in code is kept whole. 0: no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int AValue);
  // Whether the user may change the text (code always may).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  // The character shown for each typed one; '\0': the text itself.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char AValue);
  // Input and appearance settings, kept as state: selecting all on entry, fitting the
  // height to the font, the border.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool AValue) { FAutoSelect = AValue; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool AValue) { FAutoSize = AValue; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }
  // Converts the text, the present one included.
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase AValue);
  // Whether the user changed the text (typing sets it); text set in code clears it, as in
  // the system's edit.
  bool Modified() const { return FModified; }
  void SetModified(bool AValue) { FModified = AValue; }
  void Clear() { SetText(""); }

  // Fired after every change of the text, by code or by the user.
  TNotifyEvent OnChange;

  void PushState(uint8_t AWhat) override;

protected:
  void TextChanged() override;
  virtual void Change();
  // The user typed: the window's text becomes the edit's (CharCase applied to both).
  void WSChanged() override;

private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  char FPasswordChar = '\0';
  bool FAutoSelect = true;
  bool FAutoSize = true;
  bool FModified = false;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
};

class TEdit : public TCustomEdit {
  ZOR_CLASS(TEdit)
  using TCustomEdit::TCustomEdit;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
ZOR_DECLARE_ENUM(TScrollStyle);

// A text box of several lines.
// NOTE: the text is the lines joined by line breaks, without one after the last line;
// setting the text splits it into lines.
class TCustomMemo : public TCustomEdit {
  ZOR_CLASS(TCustomMemo)
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  std::string GetText() const override;
  void SetText(const std::string& AValue) override;
  // The lines; a change of them is a change of the text (OnChange).
  TStrings* Lines() const;
  void SetLines(TStrings* AValue);
  // Settings kept as state: text alignment, scroll bars, wrapping, and whether Enter and Tab
  // go into the text.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment AValue) { FAlignment = AValue; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle AValue);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool AValue);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool AValue) { FWantReturns = AValue; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool AValue) { FWantTabs = AValue; }

  void PushState(uint8_t AWhat) override;

protected:
  void WSChanged() override;

private:
  void LinesChanged(TObject* Sender);
  // The lines joined by line feeds, as the window holds them.
  std::string WindowText() const;
  std::unique_ptr<TStringList> FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
  ZOR_CLASS(TMemo)
  using TCustomMemo::TCustomMemo;
};

// ============================================================ buttons

// A control that is pressed, and may be checked.
class TButtonControl : public TWinControl {
  ZOR_CLASS(TButtonControl)
  explicit TButtonControl(TComponent* AOwner);
  // Whether the control is checked; a plain button never is.
  bool Checked() const { return GetChecked(); }
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool AValue) { (void)AValue; }
};

// A push button.
class TButton : public TButtonControl {
  ZOR_CLASS(TButton)
  explicit TButton(TComponent* AOwner);
  // The button that Enter presses.
  bool Default() const { return FDefault; }
  void SetDefault(bool AValue);
  // The button that Esc presses.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool AValue) { FCancel = AValue; }
  // Given to its form as the form's ModalResult when the button is clicked.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
  // Sets the form's ModalResult, then runs OnClick.
  void Click() override;
  void PushState(uint8_t AWhat) override;

private:
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
ZOR_DECLARE_ENUM(TCheckBoxState);
// The side of a check box or radio button its caption is on (taLeftJustify: left).
using TLeftRight = TAlignment;

// A check box: unchecked, checked or (with AllowGrayed) grayed.
class TCustomCheckBox : public TButtonControl {
  ZOR_CLASS(TCustomCheckBox)
  explicit TCustomCheckBox(TComponent* AOwner);
  // Checked is State == cbChecked; setting it gives cbChecked or cbUnchecked.
  bool GetChecked() const override { return FState == cbChecked; }
  void SetChecked(bool AValue) override;
  TCheckBoxState State() const { return FState; }
  // NOTE: a change of state runs OnClick, as a click by the user does.
  void SetState(TCheckBoxState AValue);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool AValue);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight AValue) { FAlignment = AValue; }
  // What a click by the user does: unchecked -> checked (-> grayed first with AllowGrayed),
  // checked -> unchecked, grayed -> checked.
  virtual void Toggle();
  void PushState(uint8_t AWhat) override;

protected:
  // A click in the window toggles the box as Toggle does, whatever the window did.
  void WSClicked() override { Toggle(); }

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TLeftRight FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  ZOR_CLASS(TCheckBox)
  using TCustomCheckBox::TCustomCheckBox;
};

// A radio button: one of the radio buttons of the same parent is checked.
class TRadioButton : public TButtonControl {
  ZOR_CLASS(TRadioButton)
  explicit TRadioButton(TComponent* AOwner);
  bool GetChecked() const override { return FChecked; }
  // NOTE: checking it unchecks the other radio buttons of the same parent, and runs OnClick.
  void SetChecked(bool AValue) override;
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight AValue) { FAlignment = AValue; }
  void PushState(uint8_t AWhat) override;

protected:
  // A click in the window checks the button.
  void WSClicked() override { SetChecked(true); }

private:
  bool FChecked = false;
  TLeftRight FAlignment = taRightJustify;
};

// ============================================================ list boxes

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
ZOR_DECLARE_ENUM(TListBoxStyle);

class TCustomListBox;

// The rows of a list box: a string list whose rows carry the box's selection flags (and a
// value a derived box keeps per row), so that those follow inserts, deletes and sorting.
class TListBoxStrings : public TStrings {
  ZOR_CLASS(TListBoxStrings)
  explicit TListBoxStrings(TCustomListBox* AListBox) : FListBox(AListBox) {}
  int Count() const override { return static_cast<int>(FRows.size()); }
  std::string Strings(int AIndex) const override;
  void SetStrings(int AIndex, const std::string& S) override;
  TObject* Objects(int AIndex) const override;
  void SetObjects(int AIndex, TObject* AObject) override;
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Insert(int AIndex, const std::string& S) override;
  void InsertObject(int AIndex, const std::string& S, TObject* AObject) override;
  void Delete(int AIndex) override;
  void Clear() override;
  // Whole rows change places: text, object, selection and the derived box's value.
  void Exchange(int AIndex1, int AIndex2) override;
  void Move(int ACurIndex, int ANewIndex) override;
  TCustomListBox* ListBox() const { return FListBox; }

private:
  friend class TCustomListBox;
  struct TRow {
    std::string S;
    TObject* O = nullptr;
    bool Selected = false;
    int64_t Data = 0;
  };
  void CheckIndex(int AIndex) const;
  // Where S goes in a sorted box.
  int SortedIndex(const std::string& S) const;
  void Sort();
  TCustomListBox* FListBox;
  std::vector<TRow> FRows;
};

// A list of rows of which one (or, with MultiSelect, several) can be selected.
class TCustomListBox : public TWinControl {
  ZOR_CLASS(TCustomListBox)
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  // The rows.
  TStrings* Items() const;
  void SetItems(TStrings* AValue);
  // NOTE: the selected row without MultiSelect; with MultiSelect the row with the focus
  // rectangle, which need not be selected, and setting it selects nothing. -1 when the box
  // is empty or (without MultiSelect) nothing is selected. A value outside 0..Count - 1 sets
  // -1 without MultiSelect and is ignored with it.
  int ItemIndex() const;
  void SetItemIndex(int AValue);
  // Whether row AIndex is selected; EListError "List index out of bounds (n)" outside
  // 0..Count - 1. Without MultiSelect, selecting a row makes it the ItemIndex.
  bool Selected(int AIndex) const;
  void SetSelected(int AIndex, bool AValue);
  // NOTE: the number of selected rows with MultiSelect; -1 without it, as the system's list
  // box answers.
  int SelCount() const;
  // Removes every row.
  void Clear();
  // Deselects every row (MultiSelect) or sets ItemIndex -1.
  void ClearSelection();
  // Selects every row (MultiSelect only).
  void SelectAll();
  // What a click on row AIndex does: without MultiSelect it selects the row; with
  // MultiSelect, no shift key selects it alone, ssCtrl toggles it, ssShift selects the range
  // from the last row clicked. The row gets the focus rectangle; then OnClick runs.
  void ClickItem(int AIndex, TShiftState Shift = 0);

  // NOTE: changing it keeps ItemIndex (as the selection or the focus rectangle) and drops
  // every other selection, as when the system's list box is remade.
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool AValue);
  // With MultiSelect: whether Shift and Ctrl extend the selection (else a click toggles).
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool AValue) { FExtendedSelect = AValue; }
  // Keeps the rows sorted without regard to case; turning it on sorts them, flags with them.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  // The height of a row in pixels; values below 1 are ignored.
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int AValue);
  // The first row in view; kept within 0..Count - 1 (0 for an empty box).
  int TopIndex() const;
  void SetTopIndex(int AValue);
  // Layout settings kept as state: columns, whole rows only, owner drawing, border, tabs.
  int Columns() const { return FColumns; }
  void SetColumns(int AValue) { FColumns = AValue; }
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool AValue) { FIntegralHeight = AValue; }
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle AValue) { FStyle = AValue; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue) { FBorderStyle = AValue; }
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int AValue) { FTabWidth = AValue; }

  // Fired by a double click (in code: whoever simulates one).
  TNotifyEvent OnDblClick;

protected:
  // A value a derived list box keeps per row; it follows the row and starts at 0.
  int64_t RowData(int AIndex) const;
  void SetRowData(int AIndex, int64_t AValue);
  // Called after the rows changed (an insert, delete, sort, clear or text change).
  virtual void RowsChanged() {}
  void PushState(uint8_t AWhat) override;
  // The user selected rows or scrolled: OnClick runs when the selection changed.
  void WSChanged() override;

private:
  friend class TListBoxStrings;
  // The rows changed: the window gets them, then RowsChanged runs.
  void ItemsChanged();
  void RowInserted(int AIndex);
  void RowDeleted(int AIndex);
  // Row ACur went to ANew (the rows between shifted by one): the single selection follows.
  void RowMoved(int ACur, int ANew);
  std::unique_ptr<TListBoxStrings> FItems;
  int FItemIndex = -1;   // without MultiSelect: the selected row
  int FCaret = 0;        // with MultiSelect: the row with the focus rectangle
  int FAnchor = -1;      // with MultiSelect: where a shift-click range starts
  int FTopIndex = 0;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  bool FIntegralHeight = false;
  int FItemHeight = 16;
  int FColumns = 0;
  int FTabWidth = 0;
  TListBoxStyle FStyle = lbStandard;
  TBorderStyle FBorderStyle = bsSingle;
};

class TListBox : public TCustomListBox {
  ZOR_CLASS(TListBox)
  using TCustomListBox::TCustomListBox;
};

// ============================================================ scroll bars and group boxes

// A stand-alone scroll bar.
class TScrollBar : public TWinControl {
  ZOR_CLASS(TScrollBar)
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind Kind() const { return FKind; }
  // Turning the bar swaps its width and height (outside form file reading).
  void SetKind(TScrollBarKind AValue);
  int Min() const { return FMin; }
  void SetMin(int AValue) { SetParams(FPosition, AValue, FMax); }
  int Max() const { return FMax; }
  void SetMax(int AValue) { SetParams(FPosition, FMin, AValue); }
  int Position() const { return FPosition; }
  // Clamped into Min..Max; a change runs OnChange.
  void SetPosition(int AValue) { SetParams(AValue, FMin, FMax); }
  // Sets the three at once: EInvalidOperation "Scrollbar property out of range" when AMax
  // is below AMin; APosition is clamped into AMin..AMax. NOTE: while the bar is being read
  // from a form file the values are kept as they come and checked when reading ends.
  void SetParams(int APosition, int AMin, int AMax);
  // The steps of an arrow click and of a click beside the thumb.
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int AValue);
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int AValue);
  // The size of the thumb, in position units; 0: a square thumb.
  int PageSize() const { return FPageSize; }
  void SetPageSize(int AValue);
  void Loaded() override;
  void PushState(uint8_t AWhat) override;

  // Fired after every change of Position, by code or by the user.
  TNotifyEvent OnChange;

protected:
  void WSChanged() override;

private:
  TScrollBarKind FKind = sbHorizontal;
  int FMin = 0, FMax = 100, FPosition = 0;
  int FSmallChange = 1, FLargeChange = 1, FPageSize = 0;
};

// A framed box with a caption that groups controls.
class TCustomGroupBox : public TCustomControl {
  ZOR_CLASS(TCustomGroupBox)
  explicit TCustomGroupBox(TComponent* AOwner);
};

class TGroupBox : public TCustomGroupBox {
  ZOR_CLASS(TGroupBox)
  using TCustomGroupBox::TCustomGroupBox;
};
