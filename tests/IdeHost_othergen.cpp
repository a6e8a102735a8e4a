// A design package built on the library packages of the other generation.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("ZorTestOtherGen", "Other generation test package", DesignOnly, "vcl30,VCLX30,VCLDB30", "ZorTestOtherGen")
#else
ZOR_PACKAGE("ZorTestOtherGen", "Other generation test package", DesignOnly, "vcl40,VCLX40,VCLDB40", "ZorTestOtherGen")
#endif

extern "C" ZOR_EXPORT void Register() {}
