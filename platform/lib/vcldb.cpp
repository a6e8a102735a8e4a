// The vcldb library package of the stand-in: what it is, for the host that loads it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("VCLDB40", "Visual Component Library database components", RunOnly, "vcl40", "DB,DBGrids")
#else
ZOR_PACKAGE("VCLDB30", "Visual Component Library database components", RunOnly, "vcl30", "DB,DBGrids")
#endif
