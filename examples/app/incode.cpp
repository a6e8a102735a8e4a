// incode: a form built in code, without a form file, keeping an edit's text in an INI file.
//   incode INIFILE TEXT   saves TEXT, then shows what a fresh form restores from INIFILE
#include <iostream>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

namespace {

// The form, its edit and its TZorRegComp, named so that the stored values find them again.
struct TNotesForm {
  TForm* Form = new TForm(Application);
  TEdit* Edit = new TEdit(Form);
  TZorRegComp* State = new TZorRegComp(Form);

  explicit TNotesForm(const std::string& AIniFile) {
    try {
      Form->SetName("NotesForm");
      Edit->SetName("Note");
      Edit->SetParent(Form);
      State->SetName("State");
      State->SetRegType(rtIniFile);
      State->SetFilename(AIniFile);
      State->SetSection("Notes");
      State->Components()->Add("Note");
    } catch (...) {
      Form->Free();
      throw;
    }
  }
  ~TNotesForm() { Form->Free(); }
  TNotesForm(const TNotesForm&) = delete;
  TNotesForm& operator=(const TNotesForm&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: incode INIFILE TEXT\n";
    return 2;
  }
  try {
    {
      TNotesForm Writer(argv[1]);
      Writer.Edit->SetText(argv[2]);
      Writer.State->Save();
    }
    TNotesForm Reader(argv[1]);
    Reader.State->Load();
    std::cout << "Restored: Note='" << Reader.Edit->Text() << "'\n";
    return 0;
  } catch (const Exception& E) {
    std::cerr << "incode: " << E.Message() << "\n";
    return 1;
  }
}
