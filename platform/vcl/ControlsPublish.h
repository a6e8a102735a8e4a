// ControlsPublish (private to the controls): the control properties that many controls
// publish, each placed by the caller where the control's declaration order has it.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

namespace ZorControls {

template <class C>
void PublishAlign(TClassBuilder<C>& b) {
  b.template Enum<TAlign>("Align", &TControl::Align, &TControl::SetAlign, alNone);
}

template <class C>
void PublishCaption(TClassBuilder<C>& b) {
  b.Str("Caption", &TControl::Caption, &TControl::SetCaption, "TCaption");
}

template <class C>
void PublishColor(TClassBuilder<C>& b, TColor ADefault) {
  ColorProperty(b.Int("Color", &TControl::Color, &TControl::SetColor, ADefault));
}

template <class C>
void PublishEnabled(TClassBuilder<C>& b) {
  b.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
}

// NOTE: a control's font is stored only when it does not take its parent's.
template <class C>
void PublishFont(TClassBuilder<C>& b) {
  b.template Object<TFont>("Font", &TControl::Font, &TControl::SetFont).Stored = [](TObject* O) {
    return !static_cast<C*>(O)->ParentFont();
  };
}

template <class C>
void PublishParentFont(TClassBuilder<C>& b, bool ADefault = true) {
  b.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, ADefault);
}

template <class C>
void PublishPopupMenu(TClassBuilder<C>& b) {
  b.template Object<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
}

template <class C>
void PublishTabs(TClassBuilder<C>& b, bool ATabStopDefault = true) {
  b.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1).TypeName = "TTabOrder";
  b.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, ATabStopDefault);
}

template <class C>
void PublishVisible(TClassBuilder<C>& b) {
  b.Bool("Visible", &TControl::Visible, &TControl::SetVisible, true);
}

// The events of a window control that every one of them publishes.
template <class C>
void PublishWinEvents(TClassBuilder<C>& b) {
  b.Event("OnClick", &TControl::OnClick);
  b.Event("OnEnter", &TWinControl::OnEnter);
  b.Event("OnExit", &TWinControl::OnExit);
}

}  // namespace ZorControls
