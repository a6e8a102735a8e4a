// A form written as a form file and read back, for the list controls' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"

// A form that owns and parents what a test puts on it.
struct TFormRoundTrip : ::testing::Test {
  std::unique_ptr<TForm> Form{MakeForm()};

  static TForm* MakeForm() {
    auto* F = new TForm(nullptr);
    F->SetName("Form1");
    return F;
  }
  // A control of class T named AName on the form.
  template <class T>
  T* Add(const std::string& AName) {
    auto* C = new T(Form.get());
    C->SetName(AName);
    C->SetParent(Form.get());
    return C;
  }
  // Writes the form and reads the text back into a new form, whose text must be the same.
  std::unique_ptr<TComponent> ReadBack(std::string& AText) {
    AText = WriteFormText(Form.get());
    std::unique_ptr<TComponent> Copy(ReadFormText(AText, "lists.dfm", nullptr));
    EXPECT_EQ(WriteFormText(Copy.get()), AText);
    return Copy;
  }
};
