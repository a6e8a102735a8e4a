// DB: the data access side that data-aware controls name — a data source component.
#pragma once

#include "platform/vcl/Classes.h"

// The link between data-aware controls and a data set. It holds no data of its own: a grid
// names its fields by text.
class TDataSource : public TComponent {
  ZOR_CLASS(TDataSource)
  explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool AValue) { FAutoEdit = AValue; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { FEnabled = AValue; }

private:
  bool FAutoEdit = true;
  bool FEnabled = true;
};
