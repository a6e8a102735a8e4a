// WSDBGrids: the peer interface of the DBGrids unit's kind — the database grid, whose columns
// the user resizes and moves by their headings; either reports WSChanged.
#pragma once

#include <string>
#include <vector>

#include "platform/ws/WSControls.h"

namespace ZorWS {

// A column of a database grid, by its place in the grid's column list.
struct TWSDBColumn {
  std::string Title;
  int Width = 64;
  // TAlignment's order: 0 left, 1 right, 2 centre.
  int Alignment = 0;
};

class TWSCustomDBGrid : public TWSControl {
public:
  // AIndicator: the narrow column before the others, AIndicatorWidth wide. ATitles: a row of
  // headings. AResize: the user may drag column borders. Columns are always movable by
  // their headings. Any order the user made is undone: the list given is the order shown.
  virtual void SetColumns(const std::vector<TWSDBColumn>& AColumns, bool AIndicator, int AIndicatorWidth,
                          bool ATitles, bool AResize) = 0;
  // The widths, by place in the list last given.
  virtual std::vector<int> ColumnWidths() const = 0;
  // For each place on the screen, left to right, the place in the list last given of the
  // column shown there.
  virtual std::vector<int> ColumnOrder() const = 0;
};

}  // namespace ZorWS
