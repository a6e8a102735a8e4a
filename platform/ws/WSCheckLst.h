// WSCheckLst: the peer interface of the CheckLst unit's kind — a list box with a check box
// on every row.
#pragma once

#include <vector>

#include "platform/ws/WSStdCtrls.h"

namespace ZorWS {

// A check list box; a click by the user on a row's box reports WSChanged.
class TWSCheckListBox : public TWSCustomListBox {
public:
  // Per row: TCheckBoxState's order (0 unchecked, 1 checked, 2 grayed), and whether the
  // user may change it; as many as there are rows.
  virtual void SetChecks(const std::vector<int>& AStates, const std::vector<bool>& AEnabled, bool AAllowGrayed) = 0;
  virtual int ItemState(int AIndex) const = 0;
};

}  // namespace ZorWS
