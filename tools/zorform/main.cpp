// zorform: runs a form file as a program runs its main form, then performs actions on it.
#include <iostream>

#include "tools/zorform/ZorForm.h"

int main(int argc, char** argv) {
  const std::vector<std::string> Args(argv + 1, argv + argc);
  return ZorFormMain(Args, std::cout, std::cerr);
}
