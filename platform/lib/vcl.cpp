// The vcl library package of the stand-in: what it is, for the host that loads it.
#include "platform/vcl/Packages.h"

#ifdef ZOR_GEN4
ZOR_PACKAGE("vcl40", "Visual Component Library", RunOnly, "",
            "ZorOS,SysUtils,Classes,Graphics,Controls,Forms,StdCtrls,ExtCtrls,ComCtrls,Menus,Dialogs,Grids,"
            "FormFiles,Registry,IniFiles,Resources,Packages,DsgnIntf,IdeHost")
#else
ZOR_PACKAGE("vcl30", "Visual Component Library", RunOnly, "",
            "ZorOS,SysUtils,Classes,Graphics,Controls,Forms,StdCtrls,ExtCtrls,ComCtrls,Menus,Dialogs,Grids,"
            "FormFiles,Registry,IniFiles,Resources,Packages,DsgnIntf,IdeHost")
#endif
