// WSStdCtrls: the peer interfaces of the StdCtrls unit's kinds — labels, edits, memos,
// buttons, check boxes, radio buttons, list boxes, scroll bars and group boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// A label: its text is the caption.
class TWSCustomLabel : public TWSControl {
public:
  // TAlignment's order: 0 left, 1 right, 2 centre.
  virtual void SetAlignment(int AAlignment) = 0;
  virtual void SetWordWrap(bool AValue) = 0;
};

// A one-line edit: its text is what it shows.
class TWSCustomEdit : public TWSControl {
public:
  virtual void SetReadOnly(bool AValue) = 0;
  // 0: no limit.
  virtual void SetMaxLength(int AValue) = 0;
  // '\0': the text itself.
  virtual void SetPasswordChar(char AValue) = 0;
};

// A memo: its text is the lines joined by "\r\n".
class TWSCustomMemo : public TWSCustomEdit {
public:
  virtual void SetWordWrap(bool AValue) = 0;
  // TScrollStyle's order: 0 none, 1 horizontal, 2 vertical, 3 both.
  virtual void SetScrollBars(int AValue) = 0;
};

// A push button: its text is the caption; a press reports WSClicked.
class TWSButton : public TWSControl {
public:
  virtual void SetDefault(bool AValue) = 0;
};

// A check box: a click by the user reports WSClicked after the window changed its state.
class TWSCustomCheckBox : public TWSControl {
public:
  // TCheckBoxState's order: 0 unchecked, 1 checked, 2 grayed.
  virtual void SetState(int AState) = 0;
  virtual int State() const = 0;
  virtual void SetAllowGrayed(bool AValue) = 0;
};

// A radio button.
class TWSRadioButton : public TWSControl {
public:
  virtual void SetChecked(bool AValue) = 0;
  virtual bool Checked() const = 0;
};

// A list box: rows, the selection and the first row in view. A change of the selection or a
// scroll by the user reports WSChanged.
class TWSCustomListBox : public TWSControl {
public:
  virtual void SetItems(const std::vector<std::string>& AItems) = 0;
  virtual void SetMultiSelect(bool AValue) = 0;
  // Without MultiSelect the selected row (-1: none); with it the row with the focus
  // rectangle, leaving the selection as it is.
  virtual void SetItemIndex(int AIndex) = 0;
  virtual int ItemIndex() const = 0;
  virtual void SetSelected(int AIndex, bool AValue) = 0;
  virtual bool Selected(int AIndex) const = 0;
  virtual void SetTopIndex(int AIndex) = 0;
  virtual int TopIndex() const = 0;
};

// A stand-alone scroll bar.
class TWSScrollBar : public TWSControl {
public:
  // AKind: 0 horizontal, 1 vertical.
  virtual void SetParams(int AKind, int APosition, int AMin, int AMax, int ASmallChange, int ALargeChange,
                         int APageSize) = 0;
  virtual int Position() const = 0;
};

// A group box: its text is the caption.
class TWSCustomGroupBox : public TWSControl {};

}  // namespace ZorWS
