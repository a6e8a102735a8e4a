// DB: the data source component.
#include "platform/vcl/DB.h"

ZOR_IMPLEMENT_CLASS(TDataSource, TComponent) {
  b.Bool("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true);
  b.Bool("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true);
}
