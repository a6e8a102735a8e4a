// FormFiles under libFuzzer: any text parses or raises EParserError, and every value that
// parses reads back from the writer's text as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/vcl/FormFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  try {
    ParseFormText(Text, "fuzz.dfm");
  } catch (const EParserError&) {
  }
  std::string Shown;
  try {
    Shown = FormValueToText(ParseFormValue(Text, "fuzz.dfm"));
  } catch (const EParserError&) {
    return 0;
  }
  // Unlike the input, the writer's text must parse: an exception here ends the run as a crash.
  if (FormValueToText(ParseFormValue(Shown)) != Shown) std::abort();
  return 0;
}
