// The child of the crash test: saves a large form to the registry and to an INI file again
// and again, each Save with new values, until it is killed; prints each round it finished.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/ZorRegCo.h"

// zorregco_crash_saver INIFILE COUNT: COUNT edits; every Save gives each the text of its round.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorregco_crash_saver INIFILE COUNT\n");
    return 2;
  }
  const int Count = std::atoi(argv[2]);
  std::unique_ptr<TForm> Form(new TForm(nullptr));
  Form->SetName("Form1");
  auto* Reg = new TZorRegComp(Form.get());
  Reg->SetRegName("Software\\ZOR\\Crash");
  auto* Ini = new TZorRegComp(Form.get());
  Ini->SetFilename(argv[1]);
  Ini->SetRegType(rtIniFile);
  std::vector<TEdit*> Edits;
  for (TZorRegComp* R : {Reg, Ini}) {
    R->Components()->BeginUpdate();
    R->Components()->Clear();
  }
  for (int I = 0; I < Count; ++I) {
    auto* E = new TEdit(Form.get());
    E->SetName("Edit" + std::to_string(I));
    Edits.push_back(E);
    for (TZorRegComp* R : {Reg, Ini}) R->Components()->Add(E->Name());
  }
  for (TZorRegComp* R : {Reg, Ini}) R->Components()->EndUpdate();
  for (long Round = 1;; ++Round) {
    for (TEdit* E : Edits) E->SetText("round " + std::to_string(Round));
    Reg->Save();
    Ini->Save();
    // Tells the test that a whole round is stored, so that it kills during later ones.
    std::printf("%ld\n", Round);
    std::fflush(stdout);
  }
}
