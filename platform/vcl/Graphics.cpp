// Graphics: colour and charset names, fonts.
#include "platform/vcl/Graphics.h"

#include <cmath>

// Translates colours and font charsets between their numbers and the names form files use, and
// gives TFont its published properties, its point size and its copying. Two constant tables are
// searched from the top in either direction: a number without an entry gives an empty name, and an
// unknown name gives false with the output left untouched. The published properties reach these
// searches through their IdentToInt and IntToIdent hooks.
ZOR_IMPLEMENT_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")

namespace {
struct TNamed {
  int32_t Value;
  const char* Name;
};
// Red sits in the low byte and blue in the third: 0x0000FF is clRed and 0xFF0000 is clBlue.
const TNamed Colors[] = {
    {clBlack, "clBlack"},          {0x000080, "clMaroon"},  {0x008000, "clGreen"},
    {0x008080, "clOlive"},         {0x800000, "clNavy"},    {0x800080, "clPurple"},
    {0x808000, "clTeal"},          {0x808080, "clGray"},    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},           {0x00FF00, "clLime"},    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},          {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},
    {clWhite, "clWhite"},          {clWindow, "clWindow"},  {clWindowText, "clWindowText"},
    {clBtnFace, "clBtnFace"},
};
const TNamed Charsets[] = {{ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
                           {2, "SYMBOL_CHARSET"},         {255, "OEM_CHARSET"}};

template <size_t N>
std::string NameOf(const TNamed (&Table)[N], int32_t V) {
  for (const TNamed& E : Table)
    if (E.Value == V) return E.Name;
  return {};
}
template <size_t N>
bool ValueOf(const TNamed (&Table)[N], std::string_view Name, int32_t& V) {
  for (const TNamed& E : Table)
    if (SameText(E.Name, Name)) {
      V = E.Value;
      return true;
    }
  return false;
}
}  // namespace

void ColorProperty(TPropInfo& AProp) {
  AProp.TypeName = "TColor";
  AProp.IdentToInt = [](std::string_view S, int64_t& V) {
    TColor C = 0;
    if (!IdentToColor(S, C)) return false;
    V = C;
    return true;
  };
  // System colours are negative as TColor and keep their sign when widened to int64_t, so the cast
  // gives back the value the table holds.
  AProp.IntToIdent = [](int64_t V) { return ColorToIdent(static_cast<TColor>(V)); };
}

std::string ColorToIdent(TColor AColor) { return NameOf(Colors, AColor); }
bool IdentToColor(std::string_view AIdent, TColor& AColor) { return ValueOf(Colors, AIdent, AColor); }
std::string CharsetToIdent(TFontCharset ACharset) { return NameOf(Charsets, ACharset); }
bool IdentToCharset(std::string_view AIdent, TFontCharset& ACharset) {
  int32_t V = 0;
  if (!ValueOf(Charsets, AIdent, V)) return false;
  ACharset = static_cast<TFontCharset>(V);
  return true;
}

ZOR_IMPLEMENT_CLASS(TFont, TPersistent) {
  TPropInfo& Charset = b.Int("Charset", &TFont::Charset, &TFont::SetCharset);
  Charset.TypeName = "TFontCharset";
  Charset.IdentToInt = [](std::string_view S, int64_t& V) {
    TFontCharset C = 0;
    if (!IdentToCharset(S, C)) return false;
    V = C;
    return true;
  };
  Charset.IntToIdent = [](int64_t V) { return CharsetToIdent(static_cast<TFontCharset>(V)); };
  ColorProperty(b.Int("Color", &TFont::Color, &TFont::SetColor));
  b.Int("Height", &TFont::Height, &TFont::SetHeight);
  b.Str("Name", &TFont::Name, &TFont::SetName, "TFontName");
  b.Set<TFontStyle>("Style", "TFontStyles", &TFont::Style, &TFont::SetStyle);
}

// A negative FHeight gives a positive size: -11 becomes 11 * 72 / 96 = 8.25, so 8 points.
// SetSize(8) computes 10.67, rounds to 11 and stores -11 again.
int TFont::Size() const { return static_cast<int>(std::lround(-FHeight * 72.0 / 96.0)); }
void TFont::SetSize(int AValue) { SetHeight(-static_cast<int>(std::lround(AValue * 96.0 / 72.0))); }

void TFont::Assign(TPersistent* ASource) {
  // A null source or one that is not a TFont gives a null F and is left to the base class.
  if (auto* F = dynamic_cast<TFont*>(ASource)) {
    // The fields are copied directly, not through the setters, so that OnChange fires once, with
    // the whole font in place. The source's OnChange handler is not copied.
    FCharset = F->FCharset;
    FColor = F->FColor;
    FHeight = F->FHeight;
    FName = F->FName;
    FStyle = F->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(ASource);
}
