// ZorRegCompReg: the design package — what it is, for the IDE host that installs it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
// NOTE: this generation carries unit ZorRegCo itself, so it needs no runtime package.
ZOR_PACKAGE("ZorRegCompReg", "ZOR Registry Component (Design version)", DesignOnly, "vcl40,VCLX40,VCLDB40",
            "ZorRCReg,ZorRegCo")
#else
ZOR_PACKAGE("ZorRegCompReg", "ZOR Registry Component (Design version)", DesignOnly, "ZorRegComp,vcl30", "ZorRCReg")
#endif
