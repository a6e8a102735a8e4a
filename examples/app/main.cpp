// zornotes: reads its form, whose TZorRegComp restores the last run's state as the form loads,
// shows it, changes it and saves it for the next run.
//   zornotes [FORMFILE]   (default: notes.dfm beside the program)
#include <iostream>
#include <string>

#include "platform/vcl/FormFiles.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

namespace {

// The component of that name and class on the form; raises when the form has none.
template <class T>
T& Find(TComponent& AForm, const std::string& AName) {
  if (auto* C = dynamic_cast<T*>(AForm.FindComponent(AName))) return *C;
  throw Exception("The form has no " + T::StaticClass().ClassName() + " named " + AName);
}

// The state the program keeps, on one line.
std::string Describe(const TForm& AForm, const TEdit& ANote, const TCheckBox& APinned, int32_t ARuns) {
  return "Width=" + IntToStr(AForm.Width()) + " Note='" + ANote.Text() + "' Pinned=" +
         (APinned.Checked() ? "True" : "False") + " Runs=" + IntToStr(ARuns);
}

int Run(const std::string& AFormFile) {
  TReadOptions Options;
  // The file names the form class TNotesForm; a plain TForm serves, as no code of its own runs.
  Options.RootClass = &TForm::StaticClass();
  // Reading the form makes the TZorRegComp open its store and load (Autoload is on).
  auto* Form = static_cast<TForm*>(ReadForm(AFormFile, Application, Options));
  try {
    auto& State = Find<TZorRegComp>(*Form, "State");
    auto& Note = Find<TEdit>(*Form, "Note");
    auto& Pinned = Find<TCheckBox>(*Form, "Pinned");
    // A value of the program's own, beside the components' state.
    int32_t Runs = State.ReadInteger("Runs", 0);
    std::cout << "Restored: " << Describe(*Form, Note, Pinned, Runs) << "\n";

    ++Runs;
    Note.SetText("written by run " + IntToStr(Runs));
    Pinned.SetChecked(!Pinned.Checked());
    Form->SetWidth(Form->Width() + 20);
    State.WriteInteger("Runs", Runs);
    State.Save();
    std::cout << "Saved: " << Describe(*Form, Note, Pinned, Runs) << "\n";
  } catch (...) {
    Form->Free();
    throw;
  }
  Form->Free();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc > 1 ? argv[1] : ExtractFilePath(Application->ExeName()) + "notes.dfm");
  } catch (const Exception& E) {
    std::cerr << "zornotes: " << E.Message() << "\n";
    return 1;
  }
}
