// ZorRegWS: TZorRegCompWS, a persistence component that keeps, beside everything TZorRegComp
// keeps, a form's window state (the runtime package ZorRegCompWS).
#pragma once

#include "runtime/ZorRegCo.h"

// TZorRegComp that also keeps whether a listed form was maximized. A form's bounds are its
// normal (restored) bounds while it is maximized, so the values TZorRegComp keeps for it stay
// what the form comes back to when the user restores it; this class adds the value
// "<Form>.WindowState" (0 normal, 2 maximized). A minimized form is kept as normal: a program
// should not start as an icon.
class TZorRegCompWS : public TZorRegComp {
  ZOR_CLASS(TZorRegCompWS)
  using TZorRegComp::TZorRegComp;

protected:
  void LoadComponent(TComponent* AComponent) override;
  void SaveComponent(TComponent* AComponent) override;
};
