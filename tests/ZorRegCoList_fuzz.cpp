// Fuzz target of the list value readers: any stored text gives fields or a clear error, and
// the fields read, written again, read back as the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/ZorRegCo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool Integers = Data[0] & 1;
  const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TZorListText List(Text);
  std::vector<std::string> Fields;
  try {
    while (!List.Empty()) {
      if (Integers) Fields.push_back(IntToStr(List.NextListInteger(0)));
      else Fields.push_back(List.NextListField("<default>"));
    }
  } catch (const EConvertError&) {
    return 0;
  } catch (const Exception& E) {
    if (E.Message() != "Badly formatted ZorRegIni string") std::abort();
    return 0;
  }
  // An empty last field cannot be told from the end of the list; leave such lists out.
  if (Fields.empty() || Fields.back().empty()) return 0;
  TZorListText Again;
  for (size_t I = 0; I < Fields.size(); ++I) Again.AppendListText(Fields[I], I == 0);
  TZorListText Back(std::string(Again.Text()));
  for (const std::string& F : Fields)
    if (Back.NextListField("<default>") != F) std::abort();
  if (!Back.Empty()) std::abort();
  return 0;
}
