// A design package with a menu class that other components of a form can refer to.
#include "platform/ide/DsgnIntf.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Packages.h"

class TFancyMenu : public TPopupMenu {
  ZOR_CLASS(TFancyMenu)
  using TPopupMenu::TPopupMenu;
};
ZOR_IMPLEMENT_CLASS(TFancyMenu, TPopupMenu) {}

#ifdef ZOR_GEN4
ZOR_PACKAGE("ZorTestMenus", "Menu test package", DesignOnly, "vcl40", "ZorTestMenus")
#else
ZOR_PACKAGE("ZorTestMenus", "Menu test package", DesignOnly, "vcl30", "ZorTestMenus")
#endif

extern "C" ZOR_EXPORT void Register() { RegisterComponents("Test", {&TFancyMenu::StaticClass()}); }
