// Win32FormTest: the base of the Win32 widget set's test fixtures — a form of that widget set
// with controls put on it, and the windows behind them.
#pragma once

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/ws/WSControls.h"
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The window behind a control.
inline HWND Hwnd(TWinControl* AControl) { return reinterpret_cast<HWND>(AControl->Handle()); }

class Win32FormTest : public ::testing::Test {
protected:
  // The form's bounds on the screen.
  Win32FormTest(int ALeft = 100, int ATop = 80, int AWidth = 400, int AHeight = 300)
      : FBounds{ALeft, ATop, AWidth, AHeight} {}
  void SetUp() override {
    ZorWS::UseWidgetSet("win32");
    Form = new TForm(Application);
    Form->SetBounds(FBounds.Left, FBounds.Top, FBounds.Width, FBounds.Height);
  }
  void TearDown() override { Application->DestroyForms(); }
  // A control of class C on the form at those bounds (200 by 24 at the left edge, ATop down,
  // when only ATop is given).
  template <class C>
  C* Add(int ATop) {
    return Add<C>(8, ATop, 200, 24);
  }
  template <class C>
  C* Add(int ALeft, int ATop, int AWidth, int AHeight) {
    auto* Control = new C(Form);
    Control->SetParent(Form);
    Control->SetBounds(ALeft, ATop, AWidth, AHeight);
    return Control;
  }

  TForm* Form = nullptr;

private:
  ZorWS::TWSRect FBounds;
};
