// Classes: the component model — objects, published-property tables, the class registry,
// method references, lists, string lists, collections, streams and components.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"

class TObject;
class TPersistent;
class TComponent;
class TMetaClass;

// ============================================================ form file values

// One value of a form file, as parsed: what a property is assigned.
struct TFormProp;
struct TFormValue {
  enum TKind {
    fvInteger,     // 12, -3, $1F
    fvFloat,       // 1.5, 45000.25
    fvString,      // 'text' #13 + 'more'
    fvIdent,       // True, alClient, Button1, Form1.Edit1
    fvSet,         // [fsBold, fsItalic]
    fvList,        // ( value value ... )
    fvCollection,  // < item ... end item ... end >
    fvBinary       // { 0A1B... }
  };
  TKind Kind = fvInteger;
  int64_t Int = 0;
  double Float = 0;
  std::string Str;                           // string, identifier, binary bytes
  std::vector<std::string> Set;              // set elements
  std::vector<TFormValue> List;              // list elements
  std::vector<std::vector<TFormProp>> Items; // collection items, each its properties
  int Line = 0, Col = 0;                     // where the value starts in its file

  // NOTE: defined after TFormProp: making a value needs the item type complete.
  static TFormValue Integer(int64_t V);
  static TFormValue String(std::string V);
  static TFormValue Ident(std::string V);
  static TFormValue Binary(std::string V);
};

// One "Name = value" line of a form file; Name may be dotted (HorzScrollBar.Position).
struct TFormProp {
  std::string Name;
  TFormValue Value;
  int Line = 0, Col = 0;
};

inline TFormValue TFormValue::Integer(int64_t V) { TFormValue R; R.Kind = fvInteger; R.Int = V; return R; }
inline TFormValue TFormValue::String(std::string V) { TFormValue R; R.Kind = fvString; R.Str = std::move(V); return R; }
inline TFormValue TFormValue::Ident(std::string V) { TFormValue R; R.Kind = fvIdent; R.Str = std::move(V); return R; }
inline TFormValue TFormValue::Binary(std::string V) { TFormValue R; R.Kind = fvBinary; R.Str = std::move(V); return R; }

// ============================================================ method references

// A method reference: the object it belongs to, the published name it was bound by (empty
// when bound in code), and the code. An empty reference does nothing when called.
template <class Sig>
class TEvent;

template <class... A>
class TEvent<void(A...)> {
public:
  TEvent() = default;
  TEvent(TObject* AData, std::string AName, std::function<void(A...)> ACode)
      : FData(AData), FName(std::move(AName)), FCode(std::move(ACode)) {}
  // Binds a member function of an object.
  template <class C>
  TEvent(C* AObject, void (C::*AMethod)(A...), std::string AName = {})
      : FData(AObject), FName(std::move(AName)),
        FCode([AObject, AMethod](A... a) { (AObject->*AMethod)(a...); }) {}

  // True when the reference has code or was bound to a named method.
  bool Assigned() const { return static_cast<bool>(FCode) || !FName.empty(); }
  explicit operator bool() const { return Assigned(); }
  void operator()(A... a) const {
    if (FCode) FCode(a...);
  }
  TObject* Data() const { return FData; }
  const std::string& MethodName() const { return FName; }

private:
  TObject* FData = nullptr;
  std::string FName;
  std::function<void(A...)> FCode;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

// ============================================================ type information

enum TTypeKind {
  tkInteger,      // 32-bit (or narrower) signed integer
  tkEnumeration,  // an enumeration with a name table (Boolean included)
  tkFloat,        // a double (TDateTime included)
  tkString,       // an 8-bit string
  tkSet,          // a set of enumeration values, as a bit mask
  tkClass,        // an object: a persistent sub-object, or a reference to a component
  tkMethod,       // a TNotifyEvent
  tkDefined       // a value the class reads and writes itself (string lists, item data)
};

// The names of an enumeration's values, ordinal 0 first.
struct TEnumInfo {
  std::string TypeName;
  std::vector<std::string> Names;
  // The ordinal of a name, compared without regard to case; -1 when it is none.
  int Find(std::string_view AName) const;
  // The name of an ordinal; "" when out of range.
  std::string Name(int64_t AOrdinal) const;
};

// The type information of an enumeration declared with ZOR_DECLARE_ENUM.
template <class E>
const TEnumInfo& EnumInfo();

const TEnumInfo& BooleanInfo();

// Declares the name table of an enumeration (in a header, at namespace scope).
#define ZOR_DECLARE_ENUM(E) \
  template <>               \
  const TEnumInfo& EnumInfo<E>()
// Defines it (in one source file): ZOR_IMPLEMENT_ENUM(TAlign, "alNone", "alTop", ...).
#define ZOR_IMPLEMENT_ENUM(E, ...)                   \
  template <>                                        \
  const TEnumInfo& EnumInfo<E>() {                   \
    static const TEnumInfo Info{#E, {__VA_ARGS__}};  \
    return Info;                                     \
  }

// Read and write access to a published method value.
struct TMethodValue {
  TObject* Data = nullptr;
  std::string Name;
  std::function<void(TObject*)> Code;
};

// The context a defined property's reader gets: where the value came from.
struct TReadContext {
  std::string FileName;
  TComponent* Root = nullptr;
};

// One published property. Only the accessors of its kind are set.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = tkInteger;
  std::string TypeName;               // "Integer", "TAlign", "TStrings", ...
  const TEnumInfo* Enum = nullptr;    // enumerations and sets: the element names
  const TMetaClass* ObjClass = nullptr;  // tkClass: the declared class
  std::function<int64_t(TObject*)> GetOrd;  // integer, enumeration, set
  std::function<void(TObject*, int64_t)> SetOrd;
  std::function<double(TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<std::string(TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<TObject*(TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethodValue(TObject*)> GetMethod;
  std::function<void(TObject*, const TMethodValue&)> SetMethod;
  std::function<void(TObject*, const TFormValue&, const TReadContext&)> ReadDefined;
  std::function<std::optional<TFormValue>(TObject*)> WriteDefined;  // nullopt: not stored
  // tkInteger: names that form files may write for values (clBtnFace, DEFAULT_CHARSET).
  std::function<bool(std::string_view, int64_t&)> IdentToInt;
  std::function<std::string(int64_t)> IntToIdent;  // "" when the value has no name
  std::optional<int64_t> Default;     // ordinal and set defaults; none: always stored
  std::function<bool(TObject*)> Stored;  // empty: stored

  bool Writable() const;
  // True when a tkClass property refers to a component rather than owning a sub-object.
  bool IsComponentRef() const;
  // True when the writer stores the property's present value of Instance.
  bool IsStored(TObject* Instance) const;
};

// A published method of a form class: a handler that a form file binds by name.
struct TMethodInfo {
  std::string Name;
  std::function<void(TObject* Self, TObject* Sender)> Code;
};

// A published field of a form class: set to the component of the same name when it is read.
struct TFieldInfo {
  std::string Name;
  const TMetaClass* FieldClass = nullptr;
  std::function<void(TObject* Self, TComponent* Value)> Set;
};

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;

// The class of an object: its name, its parent, how to make one and what it publishes.
class TMetaClass {
public:
  // AType is the C++ type the class describes; AIgnoresInserts tells that the Notification of
  // exactly that type acts on removals only (ZOR_IMPLEMENT_CLASS works both out).
  TMetaClass(std::string AName, const TMetaClass* AParent, TComponentFactory AFactory,
             const std::function<void(TMetaClass&)>& ADescribe, const std::type_info* AType = nullptr,
             bool AIgnoresInserts = false);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const std::string& ClassName() const { return FName; }
  const TMetaClass* ClassParent() const { return FParent; }
  bool InheritsFrom(const TMetaClass& AClass) const;
  // True for classes derived from TComponent.
  bool IsComponentClass() const;
  // Creates a component of this class with AOwner; nullptr for classes that cannot be made.
  TComponent* Create(TComponent* AOwner) const;
  bool CanCreate() const { return static_cast<bool>(FFactory); }
  // True when an object of the dynamic type AType is of exactly this class and its
  // Notification ignores insertions, so that owners may leave it out of their insertion notices.
  bool IgnoresInsertNotices(const std::type_info& AType) const {
    return FIgnoresInserts && FType && *FType == AType;
  }

  // The properties this class declares itself, in declaration order.
  const std::vector<TPropInfo>& OwnProps() const { return FProps; }
  // Every published property, the root class's first, each class's in declaration order.
  std::vector<const TPropInfo*> Props() const;
  // The property of that name (without regard to case), searched from this class upwards.
  const TPropInfo* FindProp(std::string_view AName) const;
  const TMethodInfo* FindMethod(std::string_view AName) const;
  const TFieldInfo* FindField(std::string_view AName) const;
  const std::vector<TMethodInfo>& OwnMethods() const { return FMethods; }

  // Used while the class describes itself.
  TPropInfo& AddProp(TPropInfo AInfo);
  void AddMethod(TMethodInfo AInfo) { FMethods.push_back(std::move(AInfo)); }
  void AddField(TFieldInfo AInfo) { FFields.push_back(std::move(AInfo)); }

private:
  std::string FName;
  const TMetaClass* FParent;
  TComponentFactory FFactory;
  const std::type_info* FType;
  bool FIgnoresInserts;
  std::vector<TPropInfo> FProps;
  std::vector<TMethodInfo> FMethods;
  std::vector<TFieldInfo> FFields;
};

// The typed face of TMetaClass used by ZOR_IMPLEMENT_CLASS: each call publishes one property
// of class C. Getters and setters are member functions (of C or a base) or callables taking C&.
template <class C>
class TClassBuilder {
public:
  explicit TClassBuilder(TMetaClass& AMeta) : M(AMeta) {}

  template <class G, class S = std::nullptr_t>
  TPropInfo& Int(std::string AName, G AGet, S ASet = nullptr,
                 std::optional<int64_t> ADefault = std::nullopt) {
    TPropInfo P = Base(std::move(AName), tkInteger, "Integer");
    P.GetOrd = [AGet](TObject* O) { return static_cast<int64_t>(std::invoke(AGet, Self(O))); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetOrd = [ASet](TObject* O, int64_t V) { Call(ASet, Self(O), V); };
    P.Default = ADefault;
    return M.AddProp(std::move(P));
  }

  template <class G, class S = std::nullptr_t>
  TPropInfo& Bool(std::string AName, G AGet, S ASet = nullptr,
                  std::optional<bool> ADefault = std::nullopt) {
    TPropInfo P = Base(std::move(AName), tkEnumeration, "Boolean");
    P.Enum = &BooleanInfo();
    P.GetOrd = [AGet](TObject* O) { return std::invoke(AGet, Self(O)) ? int64_t{1} : int64_t{0}; };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetOrd = [ASet](TObject* O, int64_t V) { std::invoke(ASet, Self(O), V != 0); };
    if (ADefault) P.Default = *ADefault ? 1 : 0;
    return M.AddProp(std::move(P));
  }

  template <class E, class G, class S = std::nullptr_t>
  TPropInfo& Enum(std::string AName, G AGet, S ASet = nullptr,
                  std::optional<E> ADefault = std::nullopt) {
    const TEnumInfo& Info = EnumInfo<E>();
    TPropInfo P = Base(std::move(AName), tkEnumeration, Info.TypeName);
    P.Enum = &Info;
    P.GetOrd = [AGet](TObject* O) { return static_cast<int64_t>(std::invoke(AGet, Self(O))); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetOrd = [ASet](TObject* O, int64_t V) { std::invoke(ASet, Self(O), static_cast<E>(V)); };
    if (ADefault) P.Default = static_cast<int64_t>(*ADefault);
    return M.AddProp(std::move(P));
  }

  // A set of enumeration E held as a bit mask (bit n for ordinal n).
  template <class E, class G, class S = std::nullptr_t>
  TPropInfo& Set(std::string AName, std::string ATypeName, G AGet, S ASet = nullptr,
                 std::optional<uint32_t> ADefault = std::nullopt) {
    TPropInfo P = Base(std::move(AName), tkSet, std::move(ATypeName));
    P.Enum = &EnumInfo<E>();
    P.GetOrd = [AGet](TObject* O) { return static_cast<int64_t>(std::invoke(AGet, Self(O))); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetOrd = [ASet](TObject* O, int64_t V) { std::invoke(ASet, Self(O), static_cast<uint32_t>(V)); };
    if (ADefault) P.Default = *ADefault;
    return M.AddProp(std::move(P));
  }

  // A float property; stored unless it is 0.
  template <class G, class S = std::nullptr_t>
  TPropInfo& Float(std::string AName, G AGet, S ASet = nullptr, std::string ATypeName = "Double") {
    TPropInfo P = Base(std::move(AName), tkFloat, std::move(ATypeName));
    P.GetFloat = [AGet](TObject* O) { return static_cast<double>(std::invoke(AGet, Self(O))); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetFloat = [ASet](TObject* O, double V) { std::invoke(ASet, Self(O), V); };
    return M.AddProp(std::move(P));
  }

  // A string property; stored unless it is empty.
  template <class G, class S = std::nullptr_t>
  TPropInfo& Str(std::string AName, G AGet, S ASet = nullptr, std::string ATypeName = "string") {
    TPropInfo P = Base(std::move(AName), tkString, std::move(ATypeName));
    P.GetStr = [AGet](TObject* O) { return std::string(std::invoke(AGet, Self(O))); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetStr = [ASet](TObject* O, const std::string& V) { std::invoke(ASet, Self(O), V); };
    return M.AddProp(std::move(P));
  }

  // An object property of class T: a persistent sub-object (its setter, if any, assigns into
  // it) or, for a component class, a reference resolved by name.
  template <class T, class G, class S = std::nullptr_t>
  TPropInfo& Object(std::string AName, G AGet, S ASet = nullptr) {
    TPropInfo P = Base(std::move(AName), tkClass, T::StaticClass().ClassName());
    P.ObjClass = &T::StaticClass();
    P.GetObj = [AGet](TObject* O) -> TObject* { return std::invoke(AGet, Self(O)); };
    if constexpr (!std::is_null_pointer_v<S>)
      P.SetObj = [ASet](TObject* O, TObject* V) { std::invoke(ASet, Self(O), Cast<T>(V)); };
    return M.AddProp(std::move(P));
  }

  // An event held in a TNotifyEvent member.
  TPropInfo& Event(std::string AName, TNotifyEvent C::*AField) {
    TPropInfo P = Base(std::move(AName), tkMethod, "TNotifyEvent");
    P.GetMethod = [AField](TObject* O) {
      const TNotifyEvent& E = Self(O).*AField;
      return TMethodValue{E.Data(), E.MethodName(), [E](TObject* Sender) { E(Sender); }};
    };
    P.SetMethod = [AField](TObject* O, const TMethodValue& V) {
      Self(O).*AField = TNotifyEvent(V.Data, V.Name, V.Code);
    };
    return M.AddProp(std::move(P));
  }
  // An event reached through accessors taking and giving a TNotifyEvent.
  template <class G, class S>
  TPropInfo& Event(std::string AName, G AGet, S ASet) {
    TPropInfo P = Base(std::move(AName), tkMethod, "TNotifyEvent");
    P.GetMethod = [AGet](TObject* O) {
      TNotifyEvent E = std::invoke(AGet, Self(O));
      return TMethodValue{E.Data(), E.MethodName(), [E](TObject* Sender) { E(Sender); }};
    };
    P.SetMethod = [ASet](TObject* O, const TMethodValue& V) {
      std::invoke(ASet, Self(O), TNotifyEvent(V.Data, V.Name, V.Code));
    };
    return M.AddProp(std::move(P));
  }

  // A value the class reads from and writes to the form file itself.
  TPropInfo& Defined(std::string AName,
                     std::function<void(C&, const TFormValue&, const TReadContext&)> ARead,
                     std::function<std::optional<TFormValue>(C&)> AWrite) {
    TPropInfo P = Base(std::move(AName), tkDefined, "");
    P.ReadDefined = [ARead](TObject* O, const TFormValue& V, const TReadContext& Ctx) {
      ARead(Self(O), V, Ctx);
    };
    P.WriteDefined = [AWrite](TObject* O) { return AWrite(Self(O)); };
    return M.AddProp(std::move(P));
  }

  // A published handler, bound by name from form files.
  void Method(std::string AName, void (C::*AMethod)(TObject*)) {
    M.AddMethod({std::move(AName), [AMethod](TObject* O, TObject* Sender) { (Self(O).*AMethod)(Sender); }});
  }
  // A published field, set to the component of its name when the form is read.
  template <class T>
  void Field(std::string AName, T* C::*AField) {
    M.AddField({std::move(AName), &T::StaticClass(),
                [AField](TObject* O, TComponent* V) { Self(O).*AField = Cast<T>(V); }});
  }

private:
  TMetaClass& M;

  static C& Self(TObject* O) { return *static_cast<C*>(O); }
  template <class T>
  static T* Cast(TObject* V);
  template <class S>
  static void Call(S ASet, C& Obj, int64_t V) {
    if constexpr (std::is_invocable_v<S, C&, int>) std::invoke(ASet, Obj, static_cast<int>(V));
    else std::invoke(ASet, Obj, V);
  }
  static TPropInfo Base(std::string AName, TTypeKind AKind, std::string ATypeName) {
    TPropInfo P;
    P.Name = std::move(AName);
    P.Kind = AKind;
    P.TypeName = std::move(ATypeName);
    return P;
  }
};

// Declares the class's type information; put it first in the class body (it leaves the
// access at public).
#define ZOR_CLASS(Cls)                                             \
public:                                                            \
  static const TMetaClass& StaticClass();                          \
  const TMetaClass& ClassType() const override { return StaticClass(); }

namespace ZorDetail {
template <class C>
TComponentFactory FactoryFor() {
  if constexpr (!std::is_abstract_v<C> && std::is_constructible_v<C, TComponent*>)
    return [](TComponent* AOwner) -> TComponent* { return new C(AOwner); };
  else
    return {};
}
template <class M>
struct TMemberOf {};
template <class R, class D, class... A>
struct TMemberOf<R (D::*)(A...)> {
  using Class = D;
};
// True when the Notification that objects of exactly class C run acts on removals only: it
// is TComponent's own, or its class declares ZOR_REMOVAL_NOTICES_ONLY. Anything it cannot
// see (an overload, an inaccessible member) counts as acting on insertions too.
template <class C>
constexpr bool IgnoresInsertNotices() {
  if constexpr (requires { &C::Notification; }) {
    using D = typename TMemberOf<decltype(&C::Notification)>::Class;
    if constexpr (std::is_same_v<D, TComponent>) return true;
    else if constexpr (requires { typename C::ZorRemovalNoticesOnly; })
      return std::is_same_v<typename C::ZorRemovalNoticesOnly, D>;
    else
      return false;
  } else {
    return false;
  }
}
// Registers a class for form files while the module that defines it is loaded.
struct TClassRegistrar {
  explicit TClassRegistrar(const TMetaClass& AClass);
  ~TClassRegistrar();
  TClassRegistrar(const TClassRegistrar&) = delete;
  TClassRegistrar& operator=(const TClassRegistrar&) = delete;
  const TMetaClass& Class;
};
}  // namespace ZorDetail

// Declares, in the body of a class that overrides Notification, that its override acts on
// removals only. An owner then leaves objects of exactly that class (or of a registered
// subclass that does not override Notification again) out of its insertion notices while
// they own nothing.
#define ZOR_REMOVAL_NOTICES_ONLY(Cls) using ZorRemovalNoticesOnly = Cls

// Defines the type information of Cls (derived from Parent) and registers the class; the
// braces that follow describe its published members through the builder `b`:
//   ZOR_IMPLEMENT_CLASS(TEdit, TCustomEdit) { b.Str("Text", &TEdit::Text, &TEdit::SetText); }
#define ZOR_IMPLEMENT_CLASS(Cls, Parent)                                                     \
  static void ZorDescribe_##Cls(TClassBuilder<Cls>& b);                                      \
  const TMetaClass& Cls::StaticClass() {                                                     \
    static const TMetaClass Meta(#Cls, &Parent::StaticClass(), ZorDetail::FactoryFor<Cls>(), \
                                 [](TMetaClass& M) {                                         \
                                   TClassBuilder<Cls> B(M);                                  \
                                   ZorDescribe_##Cls(B);                                     \
                                 },                                                          \
                                 &typeid(Cls), ZorDetail::IgnoresInsertNotices<Cls>());      \
    return Meta;                                                                             \
  }                                                                                          \
  static const ZorDetail::TClassRegistrar ZorRegistrar_##Cls(Cls::StaticClass());            \
  static void ZorDescribe_##Cls([[maybe_unused]] TClassBuilder<Cls>& b)

// The class registry: classes that form files may name.
void RegisterClass(const TMetaClass& AClass);
void UnRegisterClass(const TMetaClass& AClass);
// The registered class of that name (without regard to case), or nullptr.
const TMetaClass* GetClass(std::string_view AClassName);
// As GetClass; raises EClassNotFound "Class X not found" when there is none.
const TMetaClass& FindClass(std::string_view AClassName);

// How a control places its text within its width.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
ZOR_DECLARE_ENUM(TAlignment);

// ============================================================ TObject, TPersistent

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static const TMetaClass& StaticClass();
  virtual const TMetaClass& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TMetaClass& AClass) const { return ClassType().InheritsFrom(AClass); }
};

// Takes an object as class T: nullptr stays nullptr, another class raises EInvalidCast
// "Invalid class typecast" (the `as` operator).
template <class T>
T* As(TObject* AObject) {
  if (!AObject) return nullptr;
  if (T* R = dynamic_cast<T*>(AObject)) return R;
  throw EInvalidCast("Invalid class typecast");
}

template <class C>
template <class T>
T* TClassBuilder<C>::Cast(TObject* V) {
  return As<T>(V);
}

// An object that can copy itself from another and be stored in form files.
class TPersistent : public TObject {
  ZOR_CLASS(TPersistent)
  // Copies ASource into this object; raises EConvertError "Cannot assign a X to a Y" when the
  // classes do not fit.
  virtual void Assign(TPersistent* ASource);
  // The object that holds this one, for naming sub-objects; nullptr at the top.
  virtual TPersistent* GetOwner() { return nullptr; }

protected:
  virtual void AssignTo(TPersistent* ADest);
};

// ============================================================ TList

// A list of untyped pointers.
class TList : public TObject {
  ZOR_CLASS(TList)
  int Add(void* AItem);
  void Insert(int AIndex, void* AItem);
  void Delete(int AIndex);
  // Removes the first occurrence of AItem; gives its former index, or -1.
  int Remove(void* AItem);
  int IndexOf(const void* AItem) const;
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int AIndex) const;
  void SetItems(int AIndex, void* AItem);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

private:
  void Check(int AIndex) const;
  std::vector<void*> FItems;
};

// ============================================================ TStrings, TStringList

// An ordered list of strings, each with an object slot.
class TStrings : public TPersistent {
  ZOR_CLASS(TStrings)
  virtual int Count() const = 0;
  virtual std::string Strings(int AIndex) const = 0;
  virtual void SetStrings(int AIndex, const std::string& S) = 0;
  virtual TObject* Objects(int AIndex) const = 0;
  virtual void SetObjects(int AIndex, TObject* AObject) = 0;
  virtual void Insert(int AIndex, const std::string& S) = 0;
  virtual void InsertObject(int AIndex, const std::string& S, TObject* AObject);
  virtual void Delete(int AIndex) = 0;
  virtual void Clear() = 0;
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& AStrings);
  void Append(const std::string& S) { Add(S); }
  // Swap (move) whole entries; a list whose entries carry more than a text and an object
  // overrides them so that the rest goes along.
  virtual void Exchange(int AIndex1, int AIndex2);
  virtual void Move(int ACurIndex, int ANewIndex);
  // The first entry equal to S without regard to case; -1 when there is none.
  virtual int IndexOf(std::string_view S) const;
  int IndexOfObject(const TObject* AObject) const;
  // name=value entries
  int IndexOfName(std::string_view AName) const;
  std::string Names(int AIndex) const;
  std::string Values(std::string_view AName) const;
  void SetValues(std::string_view AName, const std::string& AValue);
  std::string ValueFromIndex(int AIndex) const;
  // The entries joined by line breaks (each followed by one), and split back.
  std::string Text() const;
  void SetText(std::string_view AText);
  std::string CommaText() const;
  void SetCommaText(std::string_view AText);
  // Replaces every entry by ASource's texts and object slots, inside one update block.
  void Assign(TPersistent* ASource) override;
  bool Equals(const TStrings& AStrings) const;
  // Update blocks: changes inside one fire no change notice; closing the outermost fires one.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  void LoadFromFile(const std::string& AFileName);
  void SaveToFile(const std::string& AFileName) const;

protected:
  virtual void SetUpdateState(bool AUpdating) { (void)AUpdating; }
  [[noreturn]] void Error(int AIndex) const;

private:
  int FUpdateCount = 0;
};

// The string list: entries in the order added (unless Sorted), with change notices.
class TStringList : public TStrings {
  ZOR_CLASS(TStringList)
  TStringList() = default;
  int Count() const override { return static_cast<int>(FList.size()); }
  std::string Strings(int AIndex) const override;
  void SetStrings(int AIndex, const std::string& S) override;
  TObject* Objects(int AIndex) const override;
  void SetObjects(int AIndex, TObject* AObject) override;
  void Insert(int AIndex, const std::string& S) override;
  void InsertObject(int AIndex, const std::string& S, TObject* AObject) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Delete(int AIndex) override;
  void Clear() override;
  int IndexOf(std::string_view S) const override;
  // Keeps the entries sorted without regard to case; Add then inserts at the sorted place.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  void Sort();
  // Binary search of a sorted list: true when found; AIndex is where S is or would go.
  bool Find(std::string_view S, int& AIndex) const;

  // Fired once after each change outside an update block, and by the closing EndUpdate.
  TNotifyEvent OnChange;
  // Fired before each change outside an update block.
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool AUpdating) override;
  virtual void Changed();
  virtual void Changing();

private:
  struct TItem {
    std::string S;
    TObject* O = nullptr;
  };
  void CheckIndex(int AIndex) const;
  void InsertItem(int AIndex, const std::string& S, TObject* AObject);
  std::vector<TItem> FList;
  bool FSorted = false;
};

// ============================================================ streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes that can be read, written and positioned.
class TStream : public TObject {
  ZOR_CLASS(TStream)
  // Reads up to Count bytes; gives how many were read.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, int64_t Count);
  // Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, int64_t Count);
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t APos) { Seek(APos, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t ASize) = 0;
  // Copies Count bytes (all that remain when 0) from ASource; gives the count.
  int64_t CopyFrom(TStream& ASource, int64_t Count);
};

// A stream held in memory.
class TMemoryStream : public TStream {
  ZOR_CLASS(TMemoryStream)
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t ASize) override;
  void Clear();
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;
  void LoadFromFile(const std::string& AFileName);
  void SaveToFile(const std::string& AFileName) const;

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// ============================================================ collections

class TCollection;

// One item of a collection; it belongs to its collection.
class TCollectionItem : public TPersistent {
  ZOR_CLASS(TCollectionItem)
  explicit TCollectionItem(TCollection* ACollection);
  ~TCollectionItem() override;
  TCollection* Collection() const { return FCollection; }
  int Index() const;
  void SetIndex(int AValue);
  virtual std::string DisplayName() const;
  TPersistent* GetOwner() override;

protected:
  // Tells the collection that this item changed (AllItems: more than this item).
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

using TCollectionItemFactory = std::function<TCollectionItem*(TCollection*)>;

// An owned, ordered list of items of one class.
class TCollection : public TPersistent {
  ZOR_CLASS(TCollection)
  explicit TCollection(TCollectionItemFactory AItemFactory, const TMetaClass& AItemClass);
  ~TCollection() override;
  // A new item at the end.
  TCollectionItem* Add();
  TCollectionItem* Insert(int AIndex);
  void Delete(int AIndex);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int AIndex) const;
  const TMetaClass& ItemClass() const { return FItemClass; }
  void Assign(TPersistent* ASource) override;
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

protected:
  // Called after an item (nullptr: the whole collection) changed, outside update blocks.
  virtual void Update(TCollectionItem* AItem) { (void)AItem; }
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* AItem);
  void RemoveItem(TCollectionItem* AItem);
  TCollectionItemFactory FItemFactory;
  const TMetaClass& FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
};

// ============================================================ components

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csAncestor = 1u << 5,
  csUpdating = 1u << 6,
  csFixups = 1u << 7,
  csFreeNotification = 1u << 8,
};
using TComponentState = uint32_t;

using TGetChildProc = std::function<void(TComponent* AChild)>;

// A named object that owns others: destroying it destroys what it owns, last first.
class TComponent : public TPersistent {
  ZOR_CLASS(TComponent)
  // Joins AOwner's components (a nullptr owner: none).
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // A valid identifier, unique among the owner's components without regard to case, or empty.
  virtual void SetName(const std::string& NewName);
  int Tag() const { return FTag; }
  void SetTag(int AValue) { FTag = AValue; }
  // Where the form designer shows a component that has no place of its own: the low 16 bits
  // are its left, the high 16 bits its top. Form files store them as Left and Top.
  int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(int32_t AValue) { FDesignInfo = AValue; }
  TComponentState ComponentState() const { return FComponentState; }
  bool HasState(TComponentStateFlag AFlag) const { return (FComponentState & AFlag) != 0; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int AIndex) const;
  // This component's index among its owner's components; -1 without an owner.
  int ComponentIndex() const;
  // The directly owned component of that name (without regard to case); nullptr for an
  // empty name or no match.
  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

  // Asks to be told (Notification with opRemove) when AComponent is destroyed; two-way.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Called once after the whole form this component was read with has been read.
  virtual void Loaded();
  // Called by an owner just before it destroys this component, while the whole object still
  // exists (a derived class's handlers may still run); must not throw.
  virtual void BeforeDestruction() {}
  // Told of components inserted into and removed from the owner (and of free notifications).
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  // Form files: which component encloses this one in the file, and which it encloses.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* AParent) { (void)AParent; }
  // Calls AProc for each child the form file stores inside this object, in order.
  virtual void GetChildren(const TGetChildProc& AProc, TComponent* ARoot);

  // State changes made by the form reader, the designer and destruction.
  void SetLoading(bool AValue);
  void SetDesigning(bool AValue, bool ASetChildren = true);
  void SetReading(bool AValue);
  void Destroying();

private:
  // Whether insertion notices must reach this component, as its owner last found out.
  enum TInsertNotices : uint8_t {
    inUnknown,  // not yet looked at: told
    inWanted,   // its Notification may act on insertions: told
    inIgnored,  // its Notification ignores them: told while it owns components of its own
    inPassed    // ignored and owning nothing: left out of the owner's list
  };

  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void ValidateRename(TComponent* AComponent, std::string_view CurName, std::string_view NewName) const;
  void ReserveName();
  void IndexName(TComponent* AComponent) noexcept;
  void UnindexName(TComponent* AComponent) noexcept;
  void NotifyInsertion(TComponent* AComponent);
  static bool PassesInsertion(TComponent* AComponent);
  void ReadmitToNotices(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  int FTag = 0;
  int32_t FDesignInfo = 0;
  TComponentState FComponentState = 0;
  TInsertNotices FInsertNotices = inUnknown;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  // The name index of the owned components: chains linked through FNextNamed, in buckets by
  // the hash of the name without regard to case. NOTE: names are unique among the owned
  // components, so each named one is in it exactly once; the unnamed ones are not in it.
  std::vector<TComponent*> FNameBuckets;
  size_t FNamedCount = 0;
  size_t FNameHash = 0;              // of this component's name, while its owner indexes it
  TComponent* FNextNamed = nullptr;  // the next in its bucket of the owner's index
  // The owned components that insertion notices still reach, in owner order.
  std::vector<TComponent*> FInsertNoticed;
};
