// ListsPublish (private to the list controls): the plain border style, as the list controls
// publish it.
#pragma once

#include "platform/vcl/Forms.h"

namespace ZorLists {

// A BorderStyle of bsNone or bsSingle, named TBorderStyle in form files.
template <class C>
void PublishBorderStyle(TClassBuilder<C>& b) {
  TPropInfo& P = b.template Enum<TFormBorderStyle>("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, bsSingle);
  P.Enum = &BorderStyleInfo();
  P.TypeName = "TBorderStyle";
}

}  // namespace ZorLists
