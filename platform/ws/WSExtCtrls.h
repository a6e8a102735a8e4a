// WSExtCtrls: the peer interfaces of the ExtCtrls unit's kinds — panels and radio groups.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// A panel: its text is the caption, drawn inside the bevels.
class TWSCustomPanel : public TWSControl {
public:
  // TAlignment's order: 0 left, 1 right, 2 centre.
  virtual void SetAlignment(int AAlignment) = 0;
  // TBevelCut's order: 0 none, 1 lowered, 2 raised, 3 space.
  virtual void SetBevel(int AOuter, int AInner, int AWidth) = 0;
};

// A radio group: a group box with one radio button per item; a click by the user on one
// reports WSChanged.
class TWSCustomRadioGroup : public TWSControl {
public:
  virtual void SetItems(const std::vector<std::string>& AItems, int AColumns) = 0;
  // -1: none.
  virtual void SetItemIndex(int AIndex) = 0;
  virtual int ItemIndex() const = 0;
};

}  // namespace ZorWS
