// The runtime package ZorRegCompWS: what it is, for the host that loads it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("ZorRegCompWS", "ZOR Registry Component with window state (Runtime version)", RunOnly,
            "vcl40,ZorRegComp", "ZorRegWS")
#else
ZOR_PACKAGE("ZorRegCompWS", "ZOR Registry Component with window state (Runtime version)", RunOnly,
            "vcl30,ZorRegComp", "ZorRegWS")
#endif
