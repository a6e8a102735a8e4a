// ZorRegCo: the list value encoding — comma-separated fields with backslash escapes.
#include "runtime/ZorRegCo.h"

void TZorListText::Clear() {
  FText.clear();
  FPos = 0;
}

void TZorListText::Assign(std::string AText) {
  FText = std::move(AText);
  FPos = 0;
}

// Drops what reads have consumed, so that appends extend the unread rest.
void TZorListText::Compact() {
  if (FPos == 0) return;
  FText.erase(0, FPos);
  FPos = 0;
}

void TZorListText::AppendListText(std::string_view AItem, bool AFirst) {
  Compact();
  // NOTE: the caller's flag, not an empty text, decides the comma: a first item that is empty
  // still leaves its place, so a list that begins with an empty text begins with a comma.
  if (!AFirst) FText += ',';
  for (char C : AItem) {
    if (C == ',' || C == '\\') FText += '\\';
    FText += C;
  }
}

void TZorListText::AppendListInteger(int32_t AItem) {
  Compact();
  if (!FText.empty()) FText += ',';
  FText += IntToStr(AItem);
}

std::string TZorListText::NextListField(const std::string& ADefault) {
  if (Empty()) return ADefault;
  std::string Result;
  const size_t Size = FText.size();
  while (FPos < Size) {
    const char C = FText[FPos++];
    if (C == ',') break;
    if (C == '\\') {
      if (FPos >= Size) throw Exception("Badly formatted ZorRegIni string");
      Result += FText[FPos++];
      continue;
    }
    Result += C;
  }
  return Result;
}

int32_t TZorListText::NextListInteger(int32_t ADefault) {
  return StrToInt(NextListField(IntToStr(ADefault)));
}
