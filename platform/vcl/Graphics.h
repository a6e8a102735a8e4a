// Graphics: colours and fonts, held as state (nothing is drawn).
#pragma once

#include "platform/vcl/Classes.h"

// A colour: an RGB value, or a system colour (negative, by its index).
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

// The colour's name in form files ("clBtnFace"), or "" for a colour that has none.
std::string ColorToIdent(TColor AColor);
// The colour of a name; false when the name is none.
bool IdentToColor(std::string_view AIdent, TColor& AColor);

// Makes an integer property a colour: form files name it (clBtnFace) where it has a name.
void ColorProperty(TPropInfo& AProp);

using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
std::string CharsetToIdent(TFontCharset ACharset);
bool IdentToCharset(std::string_view AIdent, TFontCharset& ACharset);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ZOR_DECLARE_ENUM(TFontStyle);
using TFontStyles = uint32_t;  // bit n for TFontStyle n

// A font description.
class TFont : public TPersistent {
  ZOR_CLASS(TFont)
  TFont() = default;
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset AValue) { FCharset = AValue; Changed(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue) { FColor = AValue; Changed(); }
  int Height() const { return FHeight; }
  void SetHeight(int AValue) { FHeight = AValue; Changed(); }
  // The size in points at 96 pixels per inch.
  int Size() const;
  void SetSize(int AValue);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& AValue) { FName = AValue; Changed(); }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles AValue) { FStyle = AValue; Changed(); }
  void Assign(TPersistent* ASource) override;
  // Fired after every change.
  TNotifyEvent OnChange;

private:
  void Changed() { if (OnChange) OnChange(this); }
  TFontCharset FCharset = DEFAULT_CHARSET;
  TColor FColor = clWindowText;
  int FHeight = -11;
  std::string FName = "MS Sans Serif";
  TFontStyles FStyle = 0;
};
