#pragma once
// Published-property reflection. Each class declares its published properties once, in its
// .cpp, with FENWIC_PUBLISHED (the class body has FENWIC_CLASS, which lets the declaration
// name protected and private members):
//
//   FENWIC_PUBLISHED(TfrxShapeView, TfrxView) {
//     P.Field(u"Curve", &TfrxShapeView::FCurve).Default(0);
//     P.Prop(u"Shape", &TfrxShapeView::FShape, &TfrxShapeView::SetShape).Default(skRectangle);
//     P.Prop(u"Color", &TfrxView::FColor, &TfrxView::SetColor).Type(TypeInfo_TColor()).Default(clNone);
//     P.Prop(u"Frame", &TfrxView::FFrame, &TfrxView::SetFrame);  // the setter assigns
//     P.Field(u"OnBeforePrint", &TfrxView::FOnBeforePrint).Type(TypeInfo_TfrxNotifyEvent());
//     P.Republish(u"Width").Stored(&TfrxShapeView::IsWidthStored);
//   }
//
// Prop(name, getter, setter): a getter is a field or a const member function; a setter is a
// field or a member function taking the value; without a setter the property is read-only.
// Field(name, field) reads and writes a field; Computed<T>(name, get, set) takes functions
// (index specifiers, computed values). The type descriptor comes from the C++ type
// (TypeInfo<T>()) unless .Type(...) names another one (TColor, TDateTime, TFontName, the
// report's script-event types...). The per-class list is built on first use: inherited
// properties first, in declaration order; a property published again keeps its place and
// takes the new default and stored rule. The serializer, the object inspector and the script
// engine read these lists through the functions at the end of this header.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Variants.h"
#include "platform/rtl/Lists.h"

class TComponent;

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64,
  tkDynArray, tkUString
};
using TTypeKinds = TSet<TTypeKind>;
inline const TTypeKinds tkAny = TTypeKinds::FromBits(0x7FFFF);
inline const TTypeKinds tkProperties = tkAny - TTypeKinds{tkMethod};
inline const TTypeKinds tkStrings = {tkString, tkLString, tkWString, tkUString};
inline const TTypeKinds tkOrdinal = {tkInteger, tkChar, tkEnumeration, tkSet, tkWChar, tkInt64};

enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// A named type descriptor.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  TOrdType OrdType = otSLong;       // integer, char, enumeration
  Int64 MinValue = 0, MaxValue = 0;  // ordinal range
  std::vector<String> EnumNames;    // enumeration: the names of MinValue..MaxValue
  const TTypeInfo* CompType = nullptr;  // set: the element enumeration
  TFloatType FloatType = ftDouble;  // float
  TClass ClassType = nullptr;       // class: the metaclass of the property's type
  String MethodSignature;           // method: the parameter list, for display

  bool IsBoolean() const { return Kind == tkEnumeration && (Name == u"Boolean" || Name == u"bool"); }
};
using PTypeInfo = const TTypeInfo*;

// Descriptors: built-in ones through TypeInfo<T>(), new ones through these builders (each
// call makes a new descriptor; keep it in a function-local static). Every named descriptor is
// also found by FindTypeInfo (case-insensitive; the first registered wins).
PTypeInfo NewOrdinalType(TTypeKind kind, const String& name, TOrdType ordType, Int64 minValue, Int64 maxValue);
// names: comma-separated, blanks ignored ("baNone, baLeft, baRight").
PTypeInfo NewEnumType(const String& name, StringView names);
PTypeInfo NewSetType(const String& name, PTypeInfo elementEnum);
PTypeInfo NewFloatType(const String& name, TFloatType floatType);
PTypeInfo NewStringType(const String& name, TTypeKind kind = tkUString);
PTypeInfo NewMethodType(const String& name, const String& signature);
// A descriptor with only a kind and a name (Variant, interfaces).
PTypeInfo NewSimpleType(TTypeKind kind, const String& name);
// The same descriptor under another name (TColor as Integer, TDateTime as Double).
PTypeInfo NewAliasType(const String& name, PTypeInfo base);
// The descriptor of a class type (one per class, made on first use).
PTypeInfo ClassTypeInfo(TClass cls);
PTypeInfo FindTypeInfo(StringView name);

// Integer types whose values have names (colours: "clRed"): streams write such a value as its
// name when it has one and read a name back through the same pair of functions. Both return
// false when there is no such name or value.
using TIdentToInt = bool (*)(StringView ident, Integer& value);
using TIntToIdent = bool (*)(Integer value, String& ident);
void RegisterIntegerConsts(PTypeInfo type, TIdentToInt identToInt, TIntToIdent intToIdent);
// The functions registered for type (or for the type it aliases by name), or nullptr.
TIdentToInt FindIdentToInt(PTypeInfo type);
TIntToIdent FindIntToIdent(PTypeInfo type);

template <class T>
struct TTypeInfoOf;  // specialised per C++ type: static PTypeInfo Get();
template <class T>
PTypeInfo TypeInfo() {
  return TTypeInfoOf<std::remove_cv_t<T>>::Get();
}

#define FENWIC_TYPEINFO_OF(CppType, Expr)                 \
  template <>                                             \
  struct TTypeInfoOf<CppType> {                           \
    static PTypeInfo Get() {                              \
      static const PTypeInfo info = Expr;                 \
      return info;                                        \
    }                                                     \
  }

FENWIC_TYPEINFO_OF(Integer, NewOrdinalType(tkInteger, u"Integer", otSLong, -2147483648LL, 2147483647));
FENWIC_TYPEINFO_OF(LongWord, NewOrdinalType(tkInteger, u"Cardinal", otULong, 0, 4294967295LL));
FENWIC_TYPEINFO_OF(SmallInt, NewOrdinalType(tkInteger, u"SmallInt", otSWord, -32768, 32767));
FENWIC_TYPEINFO_OF(Word, NewOrdinalType(tkInteger, u"Word", otUWord, 0, 65535));
FENWIC_TYPEINFO_OF(ShortInt, NewOrdinalType(tkInteger, u"ShortInt", otSByte, -128, 127));
FENWIC_TYPEINFO_OF(Byte, NewOrdinalType(tkInteger, u"Byte", otUByte, 0, 255));
FENWIC_TYPEINFO_OF(Int64, NewOrdinalType(tkInt64, u"Int64", otSQWord, INT64_MIN, INT64_MAX));
FENWIC_TYPEINFO_OF(char, NewOrdinalType(tkChar, u"AnsiChar", otUByte, 0, 255));
FENWIC_TYPEINFO_OF(char16_t, NewOrdinalType(tkWChar, u"Char", otUWord, 0, 65535));
FENWIC_TYPEINFO_OF(bool, NewEnumType(u"Boolean", u"False,True"));
FENWIC_TYPEINFO_OF(float, NewFloatType(u"Single", ftSingle));
FENWIC_TYPEINFO_OF(double, NewFloatType(u"Double", ftDouble));
FENWIC_TYPEINFO_OF(long double, NewFloatType(u"Extended", ftExtended));
FENWIC_TYPEINFO_OF(String, NewStringType(u"string", tkUString));
FENWIC_TYPEINFO_OF(AnsiString, NewStringType(u"AnsiString", tkLString));
FENWIC_TYPEINFO_OF(Variant, NewSimpleType(tkVariant, u"Variant"));

// Named descriptors shared by many classes.
PTypeInfo TypeInfo_TDateTime();
PTypeInfo TypeInfo_TDate();
PTypeInfo TypeInfo_TTime();
PTypeInfo TypeInfo_Currency();
PTypeInfo TypeInfo_WideString();

// Classes: the descriptor of T* is the class descriptor of T.
template <class T>
struct TTypeInfoOf<T*> {
  static PTypeInfo Get() { return ClassTypeInfo(T::StaticClass()); }
};

// Declares an enumeration with its descriptor (names in declaration order):
//   FENWIC_ENUM(TfrxAlign, baNone, baLeft, baRight);
#define FENWIC_ENUM(Name, ...)                                             \
  enum Name : int { __VA_ARGS__ };                                         \
  FENWIC_TYPEINFO_OF(Name, NewEnumType(u"" #Name, u"" #__VA_ARGS__))
// The descriptor of an enumeration declared elsewhere (a plain enum from 0).
#define FENWIC_ENUM_INFO(Name, ...) \
  FENWIC_TYPEINFO_OF(Name, NewEnumType(u"" #Name, u"" #__VA_ARGS__))
// Declares a set type of an enumeration declared with FENWIC_ENUM:
//   FENWIC_SET(TfrxFrameTypes, TfrxFrameType);
#define FENWIC_SET(Name, Enum)       \
  using Name = TSet<Enum>;           \
  FENWIC_TYPEINFO_OF(Name, NewSetType(u"" #Name, TypeInfo<Enum>()))
// A named alias descriptor function for a type shared by many properties:
//   FENWIC_TYPE_ALIAS(TColor, Integer)  ->  PTypeInfo TypeInfo_TColor();
#define FENWIC_TYPE_ALIAS(Name, Base)                                               \
  inline PTypeInfo TypeInfo_##Name() {                                              \
    static const PTypeInfo info = NewAliasType(u"" #Name, TypeInfo<Base>());        \
    return info;                                                                    \
  }
// A named string type (the report's script-event properties hold procedure names):
//   FENWIC_STRING_TYPE(TfrxNotifyEvent)  ->  PTypeInfo TypeInfo_TfrxNotifyEvent();
#define FENWIC_STRING_TYPE(Name)                                                    \
  inline PTypeInfo TypeInfo_##Name() {                                              \
    static const PTypeInfo info = NewStringType(u"" #Name, tkUString);              \
    return info;                                                                    \
  }

// ---------------------------------------------------------------------------------------
// Events: std::function callables (TNotifyEvent of platform/rtl/Lists.h and the like).
// An unset event does nothing when raised through CallEvent. Any std::function<void(...)>
// property is a method property; its descriptor is the generic method type unless the
// event type has a named one (TNotifyEvent) or .Type(...) names it.

template <class... A>
struct TTypeInfoOf<std::function<void(A...)>> {
  static PTypeInfo Get() {
    static const PTypeInfo info = NewMethodType(u"TMethod", String());
    return info;
  }
};
FENWIC_TYPEINFO_OF(TNotifyEvent, NewMethodType(u"TNotifyEvent", u"Sender: TObject"));

// Raises an event: nothing happens when it is unset.
template <class F, class... A>
void CallEvent(const F& event, A&&... args) {
  if (event) event(std::forward<A>(args)...);
}

// Declares an event type and its named descriptor TypeInfo_<Name>() for .Type(...):
//   FENWIC_EVENT(TfrxGetAncestorEvent, const String& /*ComponentName*/, TPersistent*& /*Ancestor*/);
#define FENWIC_EVENT(Name, ...)                                                     \
  using Name = std::function<void(__VA_ARGS__)>;                                    \
  inline PTypeInfo TypeInfo_##Name() {                                              \
    static const PTypeInfo info = NewMethodType(u"" #Name, u"" #__VA_ARGS__);       \
    return info;                                                                    \
  }

// A method property's value, independent of its signature: the event object (for example a
// TNotifyEvent) or nothing.
struct TMethod {
  std::any Event;
  const void* Data = nullptr;
  bool Assigned() const { return Event.has_value(); }
};
// Data may name the object behind the handler (an event adapter, a form) for the caller's own
// bookkeeping; it is not used to call the event, and event fields (std::function) do not keep
// it, so GetMethodProp returns it as nullptr.
template <class E>
TMethod MakeMethod(E event, const void* data = nullptr) {
  TMethod m;
  if (event) {
    m.Data = data;
    m.Event = std::move(event);
  }
  return m;
}

// ---------------------------------------------------------------------------------------
// Property information.

enum TStoredKind { skStoredAlways, skStoredNever, skStoredProc };

struct TPropInfo {
  String Name;
  PTypeInfo PropType = nullptr;
  TClass DeclaringClass = nullptr;   // the class that published (or re-published) it
  TClass AccessClass = nullptr;      // the class whose accessors read it (instances inherit it)
  Integer NameIndex = 0;             // position in the class's declaration-order list
  bool HasDefault = false;           // ordinal default
  Int64 Default = 0;
  TStoredKind StoredKind = skStoredAlways;
  std::function<bool(const TObject*)> StoredProc;

  // Accessors by value family; only the family of PropType's kind is set.
  std::function<Int64(const TObject*)> GetOrd;   // integer, char, enum, set, Int64
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<Extended(const TObject*)> GetFloat;
  std::function<void(TObject*, Extended)> SetFloat;
  std::function<String(const TObject*)> GetStr;  // string kinds (8-bit ones converted)
  std::function<void(TObject*, const String&)> SetStr;
  std::function<Variant(const TObject*)> GetVar;
  std::function<void(TObject*, const Variant&)> SetVar;
  std::function<TObject*(const TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;

  TTypeKind Kind() const { return PropType->Kind; }
  bool IsWritable() const {
    return SetOrd || SetFloat || SetStr || SetVar || SetObj || SetMethod;
  }
};
using PPropInfo = const TPropInfo*;

// The builder of one class's declarations (used through FENWIC_PUBLISHED).
class TPublisher {
 public:
  TPropInfo& Add(std::unique_ptr<TPropInfo> info);
  // The inherited property of that name, published again at its place (raises when the
  // class has no such inherited property).
  TPropInfo& Republish(StringView name);
  TClass Class() const { return FClass; }

 private:
  friend struct TClassPropsBuilder;
  TClass FClass = nullptr;
  void* FTarget = nullptr;
};

template <class C>
class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& info) : FInfo(info) {}
  TPropBuilder& Type(PTypeInfo type) {
    FInfo.PropType = type;
    return *this;
  }
  // The ordinal default: an integer, Boolean, character, enumeration member or set.
  template <class V>
    requires(std::is_integral_v<V> || std::is_enum_v<V>)
  TPropBuilder& Default(V value) {
    FInfo.HasDefault = true;
    FInfo.Default = static_cast<Int64>(value);
    return *this;
  }
  template <class E>
  TPropBuilder& Default(TSet<E> value) {
    return Default(static_cast<Int64>(value.Bits()));
  }
  TPropBuilder& NoDefault() {
    FInfo.HasDefault = false;
    return *this;
  }
  TPropBuilder& Stored(bool stored) {
    FInfo.StoredKind = stored ? skStoredAlways : skStoredNever;
    FInfo.StoredProc = nullptr;
    return *this;
  }
  TPropBuilder& Stored(bool (C::*pred)() const) {
    FInfo.StoredKind = skStoredProc;
    FInfo.StoredProc = [pred](const TObject* o) { return (static_cast<const C*>(o)->*pred)(); };
    return *this;
  }
  TPropBuilder& Stored(std::function<bool(const C*)> pred) {
    FInfo.StoredKind = skStoredProc;
    FInfo.StoredProc = [pred = std::move(pred)](const TObject* o) { return pred(static_cast<const C*>(o)); };
    return *this;
  }
  TPropInfo& Info() { return FInfo; }

 private:
  TPropInfo& FInfo;
};

namespace fenwic_typinfo {

template <class T>
struct IsTSet : std::false_type {};
template <class E>
struct IsTSet<TSet<E>> : std::true_type {};
template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<std::function<void(A...)>> : std::true_type {};

template <class T>
Int64 ToOrd(const T& v) {
  if constexpr (IsTSet<T>::value) return static_cast<Int64>(v.Bits());
  else if constexpr (std::is_same_v<T, bool>) return v ? 1 : 0;
  else return static_cast<Int64>(v);
}
template <class T>
T FromOrd(Int64 v) {
  if constexpr (IsTSet<T>::value) return T::FromBits(static_cast<std::uint64_t>(v));
  else if constexpr (std::is_same_v<T, bool>) return v != 0;
  else return static_cast<T>(v);
}
String AnsiToStr(const AnsiString& s);
AnsiString StrToAnsi(const String& s);

template <class C, class G>
decltype(auto) Read(const TObject* o, const G& g) {
  return std::invoke(g, static_cast<const C*>(o));
}
template <class C, class S, class T>
void Write(TObject* o, const S& s, T&& v) {
  if constexpr (std::is_member_object_pointer_v<S>) std::invoke(s, static_cast<C*>(o)) = std::forward<T>(v);
  else std::invoke(s, static_cast<C*>(o), std::forward<T>(v));
}

// Fills the accessors of info for a property of C++ type T read by g and written by s
// (s may be std::nullptr_t: read-only).
template <class C, class T, class G, class S>
void Bind(TPropInfo& info, G g, S s) {
  constexpr bool writable = !std::is_same_v<S, std::nullptr_t>;
  if constexpr (std::is_same_v<T, Variant>) {
    info.GetVar = [g](const TObject* o) -> Variant { return Read<C>(o, g); };
    if constexpr (writable) info.SetVar = [s](TObject* o, const Variant& v) { Write<C>(o, s, v); };
  } else if constexpr (std::is_same_v<T, String>) {
    info.GetStr = [g](const TObject* o) -> String { return Read<C>(o, g); };
    if constexpr (writable) info.SetStr = [s](TObject* o, const String& v) { Write<C>(o, s, v); };
  } else if constexpr (std::is_same_v<T, AnsiString>) {
    info.GetStr = [g](const TObject* o) -> String { return AnsiToStr(Read<C>(o, g)); };
    if constexpr (writable) info.SetStr = [s](TObject* o, const String& v) { Write<C>(o, s, StrToAnsi(v)); };
  } else if constexpr (std::is_floating_point_v<T>) {
    info.GetFloat = [g](const TObject* o) -> Extended { return static_cast<Extended>(Read<C>(o, g)); };
    if constexpr (writable)
      info.SetFloat = [s](TObject* o, Extended v) { Write<C>(o, s, static_cast<T>(v)); };
  } else if constexpr (std::is_pointer_v<T>) {
    using Obj = std::remove_cv_t<std::remove_pointer_t<T>>;
    info.GetObj = [g](const TObject* o) -> TObject* {
      return const_cast<TObject*>(static_cast<const TObject*>(Read<C>(o, g)));
    };
    if constexpr (writable)
      info.SetObj = [s](TObject* o, TObject* v) { Write<C>(o, s, static_cast<Obj*>(v)); };
  } else if constexpr (IsEvent<T>::value) {
    info.GetMethod = [g](const TObject* o) -> TMethod { return MakeMethod<T>(Read<C>(o, g)); };
    if constexpr (writable)
      info.SetMethod = [s](TObject* o, const TMethod& m) {
        if (!m.Assigned()) {
          Write<C>(o, s, T());
          return;
        }
        const T* e = std::any_cast<T>(&m.Event);
        if (!e) throw EPropertyError(u"Invalid property value");
        Write<C>(o, s, *e);
      };
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T> || IsTSet<T>::value,
                  "unsupported published property type");
    info.GetOrd = [g](const TObject* o) -> Int64 { return ToOrd<T>(Read<C>(o, g)); };
    if constexpr (writable) info.SetOrd = [s](TObject* o, Int64 v) { Write<C>(o, s, FromOrd<T>(v)); };
  }
}

}  // namespace fenwic_typinfo

template <class C>
class TPublishedOf {
 public:
  explicit TPublishedOf(TPublisher& p) : FPublisher(p) {}

  // A property read through getter (a field or a const member function) and written through
  // setter (a field, a member function, or nullptr for read-only).
  template <class G, class S = std::nullptr_t>
  TPropBuilder<C> Prop(const char16_t* name, G getter, S setter = nullptr) {
    using T = std::remove_cvref_t<std::invoke_result_t<G, const C*>>;
    auto info = std::make_unique<TPropInfo>();
    info->Name = name;
    info->PropType = TypeInfo<T>();
    fenwic_typinfo::Bind<C, T>(*info, getter, setter);
    return TPropBuilder<C>(FPublisher.Add(std::move(info)));
  }
  // A property read and written through a field (of C or of an ancestor).
  template <class T, class B>
    requires std::is_base_of_v<B, C>
  TPropBuilder<C> Field(const char16_t* name, T B::*field) {
    return Prop(name, field, field);
  }
  // A property with arbitrary accessors (index specifiers, computed values).
  template <class T>
  TPropBuilder<C> Computed(const char16_t* name, std::function<T(const C*)> getter,
                           std::function<void(C*, T)> setter = nullptr) {
    auto info = std::make_unique<TPropInfo>();
    info->Name = name;
    info->PropType = TypeInfo<T>();
    auto g = [getter](const C* o) -> T { return getter(o); };
    if (setter) {
      auto s = [setter](C* o, T v) { setter(o, std::move(v)); };
      fenwic_typinfo::Bind<C, T>(*info, g, s);
    } else {
      fenwic_typinfo::Bind<C, T>(*info, g, nullptr);
    }
    return TPropBuilder<C>(FPublisher.Add(std::move(info)));
  }
  // Publishes an inherited published property again (new default or stored rule).
  TPropBuilder<C> Republish(const char16_t* name) { return TPropBuilder<C>(FPublisher.Republish(name)); }

 private:
  TPublisher& FPublisher;
};

// In a .cpp: defines the metaclass of Name (with its virtual constructor when Name can be
// constructed from an owner or by default) and declares its published properties in the
// block that follows, through the builder P.
#define FENWIC_PUBLISHED(Name, Parent)                                                     \
  template <>                                                                              \
  void TPublishDecl<Name>::Declare(TPublishedOf<Name>& P);                                 \
  static void FenwicPublishThunk_##Name(TPublisher& p) {                                  \
    TPublishedOf<Name> P(p);                                                               \
    TPublishDecl<Name>::Declare(P);                                                        \
  }                                                                                        \
  TClass Name::StaticClass() {                                                             \
    static const TClassInfo info{u"" #Name, Parent::StaticClass(), FenwicFactoryOf<Name>(), \
                                 &FenwicPublishThunk_##Name};                              \
    return &info;                                                                          \
  }                                                                                        \
  template <>                                                                              \
  void TPublishDecl<Name>::Declare([[maybe_unused]] TPublishedOf<Name>& P)

// ---------------------------------------------------------------------------------------
// Lookup.

// The published properties in declaration order (inherited first).
const std::vector<PPropInfo>& GetPropList(TClass cls);
inline const std::vector<PPropInfo>& GetPropList(const TObject* obj) { return GetPropList(obj->ClassType()); }
// The same sorted by name, ignoring case.
const std::vector<PPropInfo>& GetSortedPropList(TClass cls);
// Filtered by kind, in declaration order or sorted.
std::vector<PPropInfo> GetPropList(TClass cls, TTypeKinds kinds, bool sorted = false);
// By name, ignoring case; nullptr when there is none (or it is not of the given kinds).
PPropInfo GetPropInfo(TClass cls, StringView name);
PPropInfo GetPropInfo(const TObject* obj, StringView name);
PPropInfo GetPropInfo(const TObject* obj, StringView name, TTypeKinds kinds);
bool IsPublishedProp(TClass cls, StringView name);
bool IsPublishedProp(const TObject* obj, StringView name);
TTypeKind PropType(const TObject* obj, StringView name);  // raises when missing
bool PropIsType(const TObject* obj, StringView name, TTypeKind kind);
// The stored rule of the property for this instance.
bool IsStoredProp(const TObject* obj, PPropInfo prop);
// Whether the value equals the property's default: ordinal kinds with a declared default,
// strings when empty, class properties when nil. Floats, Variants and ordinals without a
// default are never default.
bool IsDefaultPropValue(const TObject* obj, PPropInfo prop);

// Generic access. Each raises EPropertyError for a kind that does not fit the accessor
// ("Invalid property type: %s") or a write to a read-only property ("Property %s is
// read-only"), and for an unknown name ("Property %s does not exist").
Int64 GetOrdProp(const TObject* obj, PPropInfo prop);  // class kind: the object's handle
void SetOrdProp(TObject* obj, PPropInfo prop, Int64 value);
inline Int64 GetInt64Prop(const TObject* obj, PPropInfo prop) { return GetOrdProp(obj, prop); }
inline void SetInt64Prop(TObject* obj, PPropInfo prop, Int64 value) { SetOrdProp(obj, prop, value); }
Extended GetFloatProp(const TObject* obj, PPropInfo prop);
void SetFloatProp(TObject* obj, PPropInfo prop, Extended value);
String GetStrProp(const TObject* obj, PPropInfo prop);
void SetStrProp(TObject* obj, PPropInfo prop, const String& value);
String GetWideStrProp(const TObject* obj, PPropInfo prop);
void SetWideStrProp(TObject* obj, PPropInfo prop, const String& value);
Variant GetVariantProp(const TObject* obj, PPropInfo prop);
void SetVariantProp(TObject* obj, PPropInfo prop, const Variant& value);
// Class properties. GetObjectProp returns nullptr when the object is not of minClass.
TObject* GetObjectProp(const TObject* obj, PPropInfo prop, TClass minClass = nullptr);
// The value must be nil or of the property's class (else EPropertyError).
void SetObjectProp(TObject* obj, PPropInfo prop, TObject* value);
TClass GetObjectPropClass(PPropInfo prop);
TMethod GetMethodProp(const TObject* obj, PPropInfo prop);
void SetMethodProp(TObject* obj, PPropInfo prop, const TMethod& value);
// Enumerations by member name; sets as "a,b" (with brackets: "[a,b]").
String GetEnumProp(const TObject* obj, PPropInfo prop);
void SetEnumProp(TObject* obj, PPropInfo prop, StringView value);
String GetSetProp(const TObject* obj, PPropInfo prop, bool brackets = false);
void SetSetProp(TObject* obj, PPropInfo prop, StringView value);
// Any kind as a Variant: ordinals as integers (Boolean as Boolean), enumerations and sets as
// names when preferStrings, floats as Double (date types as Date), strings, Variants, objects
// as handles. Method properties raise.
Variant GetPropValue(const TObject* obj, PPropInfo prop, bool preferStrings = true);
void SetPropValue(TObject* obj, PPropInfo prop, const Variant& value);

// By name (raise EPropertyError when the property does not exist).
PPropInfo FindPropInfo(const TObject* obj, StringView name);
Int64 GetOrdProp(const TObject* obj, StringView name);
void SetOrdProp(TObject* obj, StringView name, Int64 value);
Int64 GetInt64Prop(const TObject* obj, StringView name);
void SetInt64Prop(TObject* obj, StringView name, Int64 value);
Extended GetFloatProp(const TObject* obj, StringView name);
void SetFloatProp(TObject* obj, StringView name, Extended value);
String GetStrProp(const TObject* obj, StringView name);
void SetStrProp(TObject* obj, StringView name, const String& value);
Variant GetVariantProp(const TObject* obj, StringView name);
void SetVariantProp(TObject* obj, StringView name, const Variant& value);
TObject* GetObjectProp(const TObject* obj, StringView name, TClass minClass = nullptr);
void SetObjectProp(TObject* obj, StringView name, TObject* value);
TMethod GetMethodProp(const TObject* obj, StringView name);
void SetMethodProp(TObject* obj, StringView name, const TMethod& value);
String GetEnumProp(const TObject* obj, StringView name);
void SetEnumProp(TObject* obj, StringView name, StringView value);
String GetSetProp(const TObject* obj, StringView name, bool brackets = false);
void SetSetProp(TObject* obj, StringView name, StringView value);
Variant GetPropValue(const TObject* obj, StringView name, bool preferStrings = true);
void SetPropValue(TObject* obj, StringView name, const Variant& value);

// Enumeration names. GetEnumName of a value outside the range gives "" ; GetEnumValue of an
// unknown name gives -1 (names compare ignoring case).
String GetEnumName(PTypeInfo type, Integer value);
Integer GetEnumValue(PTypeInfo type, StringView name);
// Set text: element names of the set's element enumeration, separated by commas.
String SetToString(PTypeInfo setType, Int64 value, bool brackets = false);
// Raises EPropertyConvertError "Invalid property element: %s" for an unknown name.
Int64 StringToSet(PTypeInfo setType, StringView value);

FENWIC_EXCEPTION(EPropertyConvertError, EPropertyError);
