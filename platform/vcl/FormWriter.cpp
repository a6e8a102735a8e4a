// FormWriter: components back into form file text, in a shape the reader reads back exactly.
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/vcl/FormFilesPrivate.h"

namespace ZorForms {
namespace {

// Strings and binary values longer than this many bytes continue on further lines.
constexpr size_t StringChunk = 64;
constexpr size_t BinaryChunk = 32;

std::string Spaces(int N) { return std::string(static_cast<size_t>(N), ' '); }

// Printable bytes in quotes (a quote doubled), every other byte as #nn.
std::string QuoteString(std::string_view S) {
  // An empty string needs its two quotes, since the loop below would produce no text at all and
  // the property would be left without a value.
  if (S.empty()) return "''";
  std::string R;
  bool InQuote = false;
  for (char C : S) {
    // A quote mark is written on each change between printable and other bytes, so a line feed
    // between a and b gives 'a'#10'b'. The pieces touch and need no '+', because the lexer reads
    // them as one run.
    if (IsPlainChar(C) != InQuote) {
      R += '\'';
      InQuote = !InQuote;
    }
    if (!InQuote) {
      // The cast keeps the code within 0 to 255; where char is signed, byte 0xE9 would otherwise
      // come out negative instead of as #233.
      R += '#' + IntToStr(static_cast<unsigned char>(C));
      continue;
    }
    R += C;
    if (C == '\'') R += '\'';
  }
  if (InQuote) R += '\'';
  return R;
}

std::string HexBytes(std::string_view S) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string R;
  for (char C : S) {
    const auto B = static_cast<unsigned char>(C);
    // The high half comes first, as ReadBinary expects: byte 0x1F becomes "1F".
    R += Digits[B >> 4];
    R += Digits[B & 15];
  }
  return R;
}

// The shortest text that reads back as V; it always shows that it is a float ("2.0").
std::string FloatText(double V) {
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  std::string S(Buf, R.ptr);
  // to_chars gives "2" for 2.0, which the lexer would read as an integer, so ".0" is added.
  // "1e+22" already shows an exponent and stays as it is. Infinities and NaN are left alone and
  // serve only for display.
  if (std::isfinite(V) && S.find_first_of(".e") == std::string::npos) S += ".0";
  return S;
}

std::string SetText(const std::vector<std::string>& Names) {
  std::string R = "[";
  for (size_t I = 0; I < Names.size(); ++I) R += (I ? ", " : "") + Names[I];
  return R + "]";
}

std::string PropText(const TFormProp& P, int Indent);

// A value as it stands after "Name =" at indentation Indent; further lines start with "\n".
// AtLineStart: the value opens its own line (a list element), so a long string needs no break.
std::string Render(const TFormValue& V, int Indent, bool AtLineStart) {
  const std::string Inner = "\n" + Spaces(Indent + 2);
  std::string R;
  switch (V.Kind) {
    case TFormValue::fvString: {
      if (V.Str.size() <= StringChunk) return QuoteString(V.Str);
      const std::string Break = AtLineStart ? "\n" + Spaces(Indent) : Inner;
      if (!AtLineStart) R = Break;
      // A string of 130 bytes becomes pieces of 64, 64 and 2 bytes, joined by " +" and a line
      // break; the parser's StringValue puts them together again. A cut inside a UTF-8 sequence
      // does no harm, as those bytes are written as separate #nn codes.
      for (size_t P = 0; P < V.Str.size(); P += StringChunk)
        R += (P ? " +" + Break : "") + QuoteString(std::string_view(V.Str).substr(P, StringChunk));
      return R;
    }
    case TFormValue::fvList:
      R = "(";
      // Elements already stand on their own line, hence true: the first piece of a long string
      // stays there and its further pieces align below it.
      for (const TFormValue& E : V.List) R += Inner + Render(E, Indent + 2, true);
      return R + ")";
    case TFormValue::fvCollection:
      R = "<";
      for (const auto& Item : V.Items) {
        R += Inner + "item";
        // "item" stands two columns in from the property and its own properties four. The same
        // indentation goes to PropText so that nested values continue from the right column.
        for (const TFormProp& P : Item) R += "\n" + Spaces(Indent + 4) + PropText(P, Indent + 4);
        R += Inner + "end";
      }
      return R + ">";
    case TFormValue::fvBinary:
      R = "{";
      // Each line holds up to 32 bytes, which is 64 hex digits. The reader skips the line breaks
      // between them, and an empty value comes out as "{}".
      for (size_t P = 0; P < V.Str.size(); P += BinaryChunk)
        R += Inner + HexBytes(std::string_view(V.Str).substr(P, BinaryChunk));
      return R + "}";
    default: return FormValueToText(V);
  }
}

std::string PropText(const TFormProp& P, int Indent) {
  const std::string V = Render(P.Value, Indent, false);
  // Render starts with a line break when it moves a long string to the next line; the space after
  // '=' is dropped then, so no line ends in a blank.
  return P.Name + (V[0] == '\n' ? " =" : " = ") + V;
}

// Gathers the stored properties of one object and its sub-objects.
class TPropCollector {
public:
  explicit TPropCollector(TComponent* ARoot) : FRoot(ARoot) {}

  // Appends to Out in the order the class lists its properties. Sub-objects come back here with a
  // longer Prefix, so Size inside Font is written as "Font.Size". ObjPath never reaches the
  // output; it only names the place in an error message.
  void Collect(TObject* Obj, const std::string& Prefix, const std::string& ObjPath, std::vector<TFormProp>& Out) {
    for (const TPropInfo* P : Obj->ClassType().Props()) {
      // NOTE: a property the reader could not assign again is not written.
      if (!P->Writable() || !P->IsStored(Obj)) continue;
      const std::string Name = Prefix + P->Name;
      // A component reference is tkClass as well, but must go on to Value and be written by name.
      // Descending into it would write the other component's properties into this one.
      if (P->Kind == tkClass && !P->IsComponentRef()) {
        SubObject(P->GetObj(Obj), Name, ObjPath, Out);
        continue;
      }
      if (std::optional<TFormValue> V = Value(Obj, *P, ObjPath + "." + Name)) Out.push_back({Name, std::move(*V)});
    }
  }

  // The place the form designer gave a component that has no Left and Top of its own.
  static void DesignPosition(TComponent* C, std::vector<TFormProp>& Out) {
    // The low 16 bits hold Left and the high 16 bits Top: 0x00200010 gives Left 16 and Top 32. The
    // cast to unsigned keeps the shift from carrying a sign into Top. A coordinate of zero is not
    // written.
    const auto Info = static_cast<uint32_t>(C->DesignInfo());
    const int64_t Left = Info & 0xFFFF, Top = Info >> 16;
    if (Left && !C->ClassType().FindProp("Left")) Out.push_back({"Left", TFormValue::Integer(Left)});
    if (Top && !C->ClassType().FindProp("Top")) Out.push_back({"Top", TFormValue::Integer(Top)});
  }

private:
  // A sub-object's properties as dotted ones; a collection as one value of its items.
  void SubObject(TObject* Sub, const std::string& Name, const std::string& ObjPath, std::vector<TFormProp>& Out) {
    if (!Sub) return;
    auto* Coll = dynamic_cast<TCollection*>(Sub);
    // Anything but a collection is flattened into dotted properties of the same list. A null
    // sub-object writes nothing.
    if (!Coll) return Collect(Sub, Name + ".", ObjPath, Out);
    TFormValue V;
    V.Kind = TFormValue::fvCollection;
    for (int I = 0; I < Coll->Count(); ++I) {
      V.Items.emplace_back();
      // Each item fills its own list, with an empty prefix because its names start afresh. The
      // index goes into the path, so an error can name the item, as in "List1.Columns[2].Width".
      Collect(Coll->Items(I), "", ObjPath + "." + Name + "[" + IntToStr(I) + "]", V.Items.back());
    }
    // Pushed even when there are no items, so a stored empty collection is written as "<>".
    Out.push_back({Name, std::move(V)});
  }

  // No value means that Collect leaves the property out altogether; an unresolvable component
  // reference is such a case.
  std::optional<TFormValue> Value(TObject* Obj, const TPropInfo& P, const std::string& Path) {
    switch (P.Kind) {
      case tkInteger: {
        const int64_t V = P.GetOrd(Obj);
        const std::string Ident = P.IntToIdent ? P.IntToIdent(V) : std::string();
        // A number without a name is written as the number, so no value is lost. Enumerations
        // below do the same.
        return Ident.empty() ? TFormValue::Integer(V) : TFormValue::Ident(Ident);
      }
      case tkEnumeration: {
        const int64_t V = P.GetOrd(Obj);
        const std::string Ident = P.Enum ? P.Enum->Name(V) : std::string();
        return Ident.empty() ? TFormValue::Integer(V) : TFormValue::Ident(Ident);
      }
      case tkSet: {
        TFormValue R;
        R.Kind = TFormValue::fvSet;
        const auto Mask = static_cast<uint64_t>(P.GetOrd(Obj));
        for (size_t I = 0; P.Enum && I < P.Enum->Names.size() && I < 64; ++I)
          if (Mask & (uint64_t{1} << I)) R.Set.push_back(P.Enum->Names[I]);
        return R;
      }
      case tkFloat: {
        TFormValue R;
        R.Kind = TFormValue::fvFloat;
        R.Float = P.GetFloat(Obj);
        // The lexer reads no infinity or NaN as a number, so writing one would give a file that
        // does not load as a float. Path tells which property holds it.
        if (!std::isfinite(R.Float))
          throw EFilerError("Invalid property value for " + Path + ": " + FloatText(R.Float) + " cannot be stored");
        return R;
      }
      case tkString: return TFormValue::String(P.GetStr(Obj));
      case tkClass: return Reference(dynamic_cast<TComponent*>(P.GetObj(Obj)));
      case tkMethod: return TFormValue::Ident(P.GetMethod(Obj).Name);
      case tkDefined: return P.WriteDefined(Obj);
    }
    return std::nullopt;
  }

  // A component by the name the reader finds it under; one of another form by Form.Name.
  std::optional<TFormValue> Reference(TComponent* C) const {
    // An unnamed component cannot be found again by name, so the reference is left out. Components
    // of this root, the root itself and those with no named owner get the bare name.
    if (!C || C->Name().empty()) return std::nullopt;
    TComponent* Owner = C->Owner();
    if (C == FRoot || Owner == FRoot || !Owner || Owner->Name().empty()) return TFormValue::Ident(C->Name());
    return TFormValue::Ident(Owner->Name() + "." + C->Name());
  }

  TComponent* FRoot;
};

// Builds the tree of objects that the writer writes: one object a component.
class TTreeBuilder {
public:
  // AOptions is kept by reference and must outlive the builder. The collector gets the same root,
  // so references are named relative to the tree being written.
  TTreeBuilder(TComponent* ARoot, const TWriteOptions& AOptions) : FRoot(ARoot), FOptions(AOptions), FProps(ARoot) {}

  TFormObject Object(TComponent* C) {
    // A stored description replaces the component's whole subtree: neither its properties nor its
    // children are gathered, and only the name is brought up to date. The root is exempt and is
    // always built from its live state.
    if (C != FRoot && FOptions.StoredObject)
      if (const TFormObject* Stored = FOptions.StoredObject(C)) {
        TFormObject O = *Stored;
        O.Name = C->Name();
        return O;
      }
    TFormObject O;
    O.Name = C->Name();
    O.ClassName = C->ClassName();
    if (C == FRoot && !FOptions.RootClassName.empty()) O.ClassName = FOptions.RootClassName;
    const std::string Path = C->Name().empty() ? C->ClassName() : C->Name();
    FProps.Collect(C, "", Path, O.Props);
    TPropCollector::DesignPosition(C, O.Props);
    // The root is passed down unchanged, so GetChildren judges each level against the form being
    // written. Each child is built completely before it is appended.
    C->GetChildren([&](TComponent* Child) { O.Children.push_back(Object(Child)); }, FRoot);
    return O;
  }

private:
  TComponent* FRoot;
  const TWriteOptions& FOptions;
  TPropCollector FProps;
};

void WriteObject(const TFormObject& O, int Indent, std::string& Out) {
  auto Line = [&](int AIndent, const std::string& S) { Out += Spaces(AIndent) + S + "\n"; };
  const char* Keyword = O.Kind == okInherited ? "inherited " : O.Kind == okInline ? "inline " : "object ";
  Line(Indent, Keyword + (O.Name.empty() ? O.ClassName : O.Name + ": " + O.ClassName));
  // Properties go before children because the parser accepts them only in that order.
  for (const TFormProp& P : O.Props) Line(Indent + 2, PropText(P, Indent + 2));
  for (const TFormObject& Child : O.Children) WriteObject(Child, Indent + 2, Out);
  Line(Indent, "end");
}

}  // namespace

std::string DescribeValue(const TFormValue& AValue) {
  constexpr size_t Max = 60;
  std::string S = FormValueToText(AValue);
  // The cut counts bytes of the finished text: 60 are kept and "..." follows, so the result never
  // exceeds 63.
  if (S.size() > Max) S = S.substr(0, Max) + "...";
  return S;
}

}  // namespace ZorForms

// Everything goes on one line, whatever its length, unlike Render, which breaks long values.
// Render still relies on this for the kinds it does not lay out itself.
std::string FormValueToText(const TFormValue& AValue) {
  using namespace ZorForms;
  std::string R;
  switch (AValue.Kind) {
    case TFormValue::fvInteger: return IntToStr(AValue.Int);
    case TFormValue::fvFloat: return FloatText(AValue.Float);
    case TFormValue::fvString: return QuoteString(AValue.Str);
    case TFormValue::fvIdent: return AValue.Str;
    case TFormValue::fvSet: return SetText(AValue.Set);
    case TFormValue::fvList:
      for (const TFormValue& E : AValue.List) R += (R.empty() ? "" : " ") + FormValueToText(E);
      return "(" + R + ")";
    case TFormValue::fvCollection:
      for (const auto& Item : AValue.Items) {
        R += "item ";
        for (const TFormProp& P : Item) R += P.Name + " = " + FormValueToText(P.Value) + " ";
        R += "end ";
      }
      // Every item leaves a blank behind it; the last one is removed, giving "<item A = 1 end>".
      // With no items R is empty and must not be popped.
      if (!R.empty()) R.pop_back();
      return "<" + R + ">";
    case TFormValue::fvBinary: return "{" + HexBytes(AValue.Str) + "}";
  }
  return R;
}

std::string WriteFormText(TComponent* Root, const TWriteOptions& AOptions) {
  return FormObjectText(ZorForms::TTreeBuilder(Root, AOptions).Object(Root));
}

// Root decides how references are named and where RootClassName applies; AComponent is the place
// where the tree starts and may lie below Root.
TFormObject FormObjectOf(TComponent* Root, TComponent* AComponent, const TWriteOptions& AOptions) {
  return ZorForms::TTreeBuilder(Root, AOptions).Object(AComponent);
}

// AIndent counts nesting levels of two spaces each, so 3 starts the object at column 7.
std::string FormObjectText(const TFormObject& ATree, int AIndent) {
  std::string Out;
  ZorForms::WriteObject(ATree, 2 * AIndent, Out);
  return Out;
}

void WriteForm(const std::string& FileName, TComponent* Root, const TWriteOptions& AOptions) {
  // The whole text is built before the file is opened. Opening truncates, so a property that
  // cannot be stored raises while an existing file is still intact.
  const std::string Text = WriteFormText(Root, AOptions);
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  if (!Out) throw EFCreateError("Cannot create file \"" + FileName + "\"");
  Out << Text;
  if (!Out) throw EWriteError("Stream write error");
}
