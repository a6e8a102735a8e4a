// The vclx library package of the stand-in: what it is, for the host that loads it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("VCLX40", "Visual Component Library extensions", RunOnly, "vcl40", "CheckLst")
#else
ZOR_PACKAGE("VCLX30", "Visual Component Library extensions", RunOnly, "vcl30", "CheckLst")
#endif
