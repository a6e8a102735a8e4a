// A design package that requires a package the loader cannot find.
#include "platform/vcl/Packages.h"

extern "C" int ZorTestGone();

#ifdef ZOR_GEN4
ZOR_PACKAGE("ZorTestOrphan", "Orphan test package", DesignOnly, "vcl40,ZorTestGone", "ZorTestOrphan")
#else
ZOR_PACKAGE("ZorTestOrphan", "Orphan test package", DesignOnly, "vcl30,ZorTestGone", "ZorTestOrphan")
#endif

extern "C" ZOR_EXPORT void Register() { ZorTestGone(); }
