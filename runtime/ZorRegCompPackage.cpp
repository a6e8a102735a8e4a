// The runtime package ZorRegComp: what it is, for the host that loads it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("ZorRegComp", "ZOR Registry Component (Runtime version)", RunOnly,
            "vcl40,VCLX40,VCLDB40", "ZorRegCo")
#else
ZOR_PACKAGE("ZorRegComp", "ZOR Registry Component (Runtime version)", RunOnly,
            "vcl30,VCLX30,VCLDB30", "ZorRegCo")
#endif
