// FormParser: form file tokens into the tree of objects, properties and values.
#include "platform/vcl/FormFilesPrivate.h"

namespace ZorForms {
namespace {

// NOTE: values and objects nest by recursion; a bound keeps hostile text from exhausting the
// stack. Real forms nest a few levels deep.
constexpr int MaxDepth = 200;

// Recursive descent over one token of look-ahead. Each parsing method starts with T() on its first
// token and leaves T() on the token after its last, so callers can go on without skipping
// anything.
class TFormParser {
public:
  TFormParser(std::string_view AText, const std::string& AFileName) : L(AText, AFileName) {}

  TFormObject Root() {
    TFormObject R = Object();
    ExpectEof();
    return R;
  }
  TFormValue SingleValue() {
    TFormValue V = Value();
    ExpectEof();
    return V;
  }

private:
  const TToken& T() const { return L.Token(); }

  bool IsSymbol(char C) const { return T().Kind == ttSymbol && T().Text[0] == C; }
  bool IsKeyword(std::string_view K) const { return T().Kind == ttIdent && SameText(T().Text, K); }
  bool IsObjectKeyword() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

  std::string Found() const {
    switch (T().Kind) {
      case ttEof: return "end of file";
      case ttIdent: return "'" + T().Text + "'";
      case ttInt:
      case ttFloat: return "number " + T().Text;
      case ttString: return "string";
      case ttBinary: return "binary value";
      case ttSymbol: return "'" + T().Text + "'";
    }
    return {};
  }
  [[noreturn]] void Expected(const std::string& What) const {
    L.Error(What + " expected but " + Found() + " found", T().Line, T().Col);
  }
  void ExpectSymbol(char C) {
    if (!IsSymbol(C)) Expected(std::string("'") + C + "'");
    L.Next();
  }
  void ExpectKeyword(std::string_view K) {
    if (!IsKeyword(K)) Expected("'" + std::string(K) + "'");
    L.Next();
  }
  void ExpectEof() {
    if (T().Kind != ttEof) Expected("End of file");
  }
  // A plain identifier (no dots), taken.
  std::string Ident(const char* What) {
    // The lexer puts dotted names into one ttIdent token, so the kind alone is not enough here;
    // IsValidIdent has to accept the text too.
    if (T().Kind != ttIdent || !IsValidIdent(T().Text)) Expected(What);
    std::string S = T().Text;
    L.Next();
    return S;
  }

  // Object and Value both count here and take their level back before they return. An error leaves
  // the count raised, which does no harm because it ends the parse. Level 200 passes, level 201
  // raises.
  void Enter() {
    if (++Depth > MaxDepth) L.Error("Nesting too deep", T().Line, T().Col);
  }

  TFormObject Object() {
    Enter();
    if (!IsObjectKeyword()) Expected("'object'");
    TFormObject O;
    O.Kind = IsKeyword("object") ? okObject : IsKeyword("inherited") ? okInherited : okInline;
    O.Line = T().Line;
    O.Col = T().Col;
    L.Next();
    O.ClassLine = T().Line;
    O.ClassCol = T().Col;
    O.ClassName = Ident("Identifier");
    if (IsSymbol(':')) {
      L.Next();
      // The first identifier is taken for the class until a ':' shows that it was the name.
      // "object Button1: TButton" fills both, while "object TButton" leaves Name empty.
      O.Name = std::move(O.ClassName);
      O.ClassLine = T().Line;
      O.ClassCol = T().Col;
      O.ClassName = Ident("Class name");
    }
    while (T().Kind == ttIdent && !IsObjectKeyword() && !IsKeyword("end")) O.Props.push_back(Prop());
    while (IsObjectKeyword()) O.Children.push_back(Object());
    // Properties are read before child objects, so a property that follows a child ends up here
    // and is reported as a missing 'end'.
    ExpectKeyword("end");
    --Depth;
    return O;
  }

  TFormProp Prop() {
    TFormProp P;
    // Callers have already seen an identifier token. Its text is taken whole, so a dotted name
    // such as Font.Size stays one property name.
    P.Name = T().Text;
    P.Line = T().Line;
    P.Col = T().Col;
    L.Next();
    // The place of '=' is kept before moving past it, because a missing value is reported at the
    // column right after the sign.
    const int EqLine = T().Line, EqCol = T().Col;
    ExpectSymbol('=');
    // NOTE: a keyword is never a value; "Top =" before "end" lacks its value on its own line,
    // not at the end of the file where the object's "end" turns out to be missing.
    if (IsKeyword("end") || IsObjectKeyword())
      L.Error("Value of " + P.Name + " expected but " + Found() + " found", EqLine, EqCol + 1);
    P.Value = Value();
    return P;
  }

  TFormValue Value() {
    Enter();
    TFormValue V;
    V.Line = T().Line;
    V.Col = T().Col;
    switch (T().Kind) {
      case ttInt:
        V.Kind = TFormValue::fvInteger;
        V.Int = T().Int;
        L.Next();
        break;
      case ttFloat:
        V.Kind = TFormValue::fvFloat;
        V.Float = T().Float;
        L.Next();
        break;
      case ttString: StringValue(V); break;
      case ttIdent:
        V.Kind = TFormValue::fvIdent;
        V.Str = T().Text;
        L.Next();
        break;
      case ttBinary:
        V.Kind = TFormValue::fvBinary;
        V.Str = T().Text;
        L.Next();
        break;
      case ttSymbol:
        if (IsSymbol('[')) SetValue(V);
        else if (IsSymbol('(')) ListValue(V);
        else if (IsSymbol('<')) CollectionValue(V);
        else Expected("Value");
        break;
      case ttEof: Expected("Value");
    }
    --Depth;
    return V;
  }

  // 'a' #13 'b' + 'c': runs joined by '+' across lines.
  void StringValue(TFormValue& V) {
    V.Kind = TFormValue::fvString;
    V.Str = T().Text;
    L.Next();
    // Each '+' must be followed by another string run: 'a' + 'b' becomes ab, while 'a' + 5 raises
    // at the 5.
    while (IsSymbol('+')) {
      L.Next();
      if (T().Kind != ttString) Expected("String");
      V.Str += T().Text;
      L.Next();
    }
  }

  void SetValue(TFormValue& V) {
    V.Kind = TFormValue::fvSet;
    L.Next();
    if (IsSymbol(']')) {
      L.Next();
      return;
    }
    // A comma always leads to another identifier, so "[akLeft,]" is refused. The empty set was
    // dealt with above.
    for (;;) {
      V.Set.push_back(Ident("Identifier"));
      if (IsSymbol(']')) break;
      ExpectSymbol(',');
    }
    L.Next();
  }

  void ListValue(TFormValue& V) {
    V.Kind = TFormValue::fvList;
    // Elements follow each other without separators, so (1 2 'x') has three. A missing ')' cannot
    // loop forever, since Value raises at the end of the text.
    L.Next();
    while (!IsSymbol(')')) V.List.push_back(Value());
    L.Next();
  }

  void CollectionValue(TFormValue& V) {
    V.Kind = TFormValue::fvCollection;
    L.Next();
    // Every item has its own property list, which may be empty: "<item A = 1 end item end>" gives
    // one item with a single property and one with none.
    while (!IsSymbol('>')) {
      ExpectKeyword("item");
      std::vector<TFormProp> Item;
      while (T().Kind == ttIdent && !IsKeyword("end")) Item.push_back(Prop());
      ExpectKeyword("end");
      V.Items.push_back(std::move(Item));
    }
    L.Next();
  }

  TFormLexer L;
  int Depth = 0;
};

}  // namespace
}  // namespace ZorForms

// The parser lives only for this call, so the text and file name it refers to need to last no
// longer. Text left over after the root object is an error.
TFormObject ParseFormText(std::string_view Text, const std::string& FileName) {
  return ZorForms::TFormParser(Text, FileName).Root();
}

TFormValue ParseFormValue(std::string_view Text, const std::string& FileName) {
  return ZorForms::TFormParser(Text, FileName).SingleValue();
}
