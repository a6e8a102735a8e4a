// FormFilesPrivate: what the stages of the form file reader and the writer share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/FormFiles.h"

namespace ZorForms {

enum TTokenKind {
  ttEof,
  ttIdent,   // letters, digits, '_' and dots: Form1, HorzScrollBar.Position
  ttInt,     // 12, -3, $1F
  ttFloat,   // 1.5, -2e10
  ttString,  // one run of 'quoted' and #nn pieces; '+' joins runs in the parser
  ttBinary,  // { hex }: the bytes
  ttSymbol   // one of = : ( ) [ ] < > , +
};

struct TToken {
  TTokenKind Kind = ttEof;
  std::string Text;  // identifier, string or binary bytes, the number as written, the symbol
  int64_t Int = 0;
  double Float = 0;
  int Line = 1, Col = 1;
};

// Splits form file text into tokens, one ahead. Errors raise EParserError at their place.
class TFormLexer {
public:
  TFormLexer(std::string_view AText, const std::string& AFileName);
  const TToken& Token() const { return FToken; }
  // Moves to the next token.
  void Next();
  [[noreturn]] void Error(const std::string& AMessage, int ALine, int ACol) const;
  const std::string& FileName() const { return FFileName; }

private:
  char Peek(size_t AOffset = 0) const;
  bool AtEnd() const { return FPos >= FText.size(); }
  void Advance();
  void SkipBlanks();
  void ReadIdent();
  void ReadNumber();
  void ReadString();
  void ReadQuoted(int ALine, int ACol);
  void ReadCharCode();
  void ReadBinary();

  std::string_view FText;
  const std::string& FFileName;
  size_t FPos = 0;
  int FLine = 1, FCol = 1;
  TToken FToken;
};

// "FileName(line,col): ", or nothing without a file name.
std::string PlacePrefix(const std::string& AFileName, int ALine, int ACol);

// A value as an error message shows it: as written, shortened when long.
std::string DescribeValue(const TFormValue& AValue);

// True for the bytes the writer puts inside quotes as they are.
inline bool IsPlainChar(char C) { return C >= ' ' && C <= '~'; }

}  // namespace ZorForms
