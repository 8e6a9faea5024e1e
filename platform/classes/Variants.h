#pragma once
// Variant: the dynamically typed value of scripts, report expressions, datasets and
// automation. It reports the OLE type codes through VarType, converts between kinds with the
// platform's conversion errors, and implements the operators by one coercion table
// (Variants.cpp). Scalars live inside the 16-byte value; strings are shared, immutable and
// reference-counted; arrays (1 to 3 dimensions) are copied on write, so copies behave as
// values while element references allow changes in place.
//
// Objects travel as integer handles (varInteger holding TObject::Handle(); nil is 0), never as
// addresses: VarToObject converts back only while the object lives and only to a
// compatible class.
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/rtl/System.h"

using TVarType = Word;

enum : TVarType {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,   // 8-bit string (AnsiString, in the system code page)
  varUString = 0x0102,  // UTF-16 string
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

FENWIC_EXCEPTION(EVariantTypeCastError, EVariantError);
FENWIC_EXCEPTION(EVariantOverflowError, EVariantError);
FENWIC_EXCEPTION(EVariantInvalidOpError, EVariantError);
FENWIC_EXCEPTION(EVariantInvalidArgError, EVariantError);
FENWIC_EXCEPTION(EVariantBadVarTypeError, EVariantError);
FENWIC_EXCEPTION(EVariantBadIndexError, EVariantError);
FENWIC_EXCEPTION(EVariantNotAnArrayError, EVariantError);
FENWIC_EXCEPTION(EVariantArrayCreateError, EVariantError);

class Variant;
using TVariantArgs = std::vector<Variant>;

// A late-bound automation object held by a varDispatch Variant: members are reached by name.
// Reference-counted: the Variant keeps it alive; platform/automation implements it.
class IDispatchObject {
 public:
  virtual ~IDispatchObject() = default;
  // Reads a property (with index arguments when it has them).
  virtual Variant GetProperty(const String& Name, const TVariantArgs& Args) = 0;
  // Writes a property (index arguments first, then the value).
  virtual void SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) = 0;
  // Calls a method, or reads a property when the member is one; the result may be Empty.
  virtual Variant Invoke(const String& Name, const TVariantArgs& Args) = 0;
  // The object's type name, for messages.
  virtual String TypeName() const { return u"IDispatch"; }

  void AddRef() { ++FRefCount; }
  void Release() {
    if (--FRefCount == 0) delete this;
  }
  Integer RefCount() const { return FRefCount; }

 private:
  Integer FRefCount = 0;
};

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

struct TVarArrayBound {
  Integer LowBound;
  Integer ElementCount;
};

class Variant {
 public:
  Variant() noexcept : FType(varEmpty) { FData.I = 0; }
  Variant(const Variant& v);
  Variant(Variant&& v) noexcept : FType(v.FType), FData(v.FData) {
    v.FType = varEmpty;
    v.FData.I = 0;
  }
  ~Variant() {
    if (FType >= varOleStr) Release();
  }
  Variant& operator=(const Variant& v);
  // The new value is in place before the old one is released (v may live inside the old).
  Variant& operator=(Variant&& v) noexcept {
    if (this != &v) {
      Variant old(std::move(*this));
      FType = v.FType;
      FData = v.FData;
      v.FType = varEmpty;
      v.FData.I = 0;
    }
    return *this;
  }

  Variant(bool b) noexcept : FType(varBoolean) { FData.I = b ? 1 : 0; }
  Variant(ShortInt i) noexcept : FType(varShortInt) { FData.I = i; }
  Variant(Byte i) noexcept : FType(varByte) { FData.I = i; }
  Variant(SmallInt i) noexcept : FType(varSmallint) { FData.I = i; }
  Variant(Word i) noexcept : FType(varWord) { FData.I = i; }
  Variant(Integer i) noexcept : FType(varInteger) { FData.I = i; }
  Variant(LongWord i) noexcept : FType(varLongWord) { FData.I = i; }
  Variant(Int64 i) noexcept : FType(varInt64) { FData.I = i; }
  Variant(long long i) noexcept : FType(varInt64) { FData.I = static_cast<Int64>(i); }
  // Sizes and counts: Int64, or Double beyond its range.
  Variant(unsigned long i) noexcept : Variant(static_cast<unsigned long long>(i)) {}
  Variant(unsigned long long i) noexcept : FType(varInt64) {
    if (i > static_cast<unsigned long long>(INT64_MAX)) {
      FType = varDouble;
      FData.D = static_cast<double>(i);
    } else {
      FData.I = static_cast<Int64>(i);
    }
  }
  Variant(float d) noexcept : FType(varSingle) { FData.D = d; }
  Variant(double d) noexcept : FType(varDouble) { FData.D = d; }
  Variant(long double d) noexcept : FType(varDouble) { FData.D = static_cast<double>(d); }
  Variant(const String& s);
  Variant(String&& s);
  Variant(StringView s);
  Variant(const char16_t* s);
  Variant(char16_t c);
  Variant(IDispatchObject* disp);
  Variant(const char*) = delete;  // use u"..." or Variant::FromAnsi
  // No silent pointer-to-Boolean conversions: objects travel as handles (FromObject).
  template <class T>
    requires(!std::is_base_of_v<IDispatchObject, T> && !std::is_same_v<T, const char16_t> &&
             !std::is_same_v<T, char16_t>)
  Variant(T*) = delete;

  static Variant Null() noexcept {
    Variant v;
    v.FType = varNull;
    return v;
  }
  // A varUString value of Length characters, made in one allocation, whose characters the
  // caller writes through Chars before the value is read or copied.
  static Variant NewString(size_t Length, char16_t*& Chars);
  static Variant FromAnsi(AnsiString s);
  static Variant FromOleStr(String s);
  static Variant FromDate(TDateTime d) noexcept {
    Variant v(static_cast<double>(d));
    v.FType = varDate;
    return v;
  }
  static Variant FromCurrency(Currency c) noexcept;
  static Variant FromError(Integer code) noexcept {
    Variant v;
    v.FType = varError;
    v.FData.I = code;
    return v;
  }
  // An object reference: varInteger holding the object's handle (0 for nil).
  static Variant FromObject(const TObject* obj) noexcept {
    return Variant(static_cast<Integer>(obj ? obj->Handle() : 0));
  }
  // A reference to another Variant (VarType gains varByRef); reads and writes go through.
  static Variant ByRef(Variant* target);

  TVarType VarType() const noexcept;
  // The type of the value itself (through a by-reference variant).
  TVarType BaseType() const noexcept { return Deref().FType; }
  bool IsEmpty() const noexcept { return Deref().FType == varEmpty; }
  bool IsNull() const noexcept { return Deref().FType == varNull; }
  bool IsArray() const noexcept { return (Deref().FType & varArray) != 0; }
  bool IsString() const noexcept;
  bool IsOrdinal() const noexcept;
  bool IsFloat() const noexcept;
  bool IsNumeric() const noexcept { return IsOrdinal() || IsFloat(); }
  bool IsBoolean() const noexcept { return Deref().FType == varBoolean; }

  // Conversions with the platform's errors (EVariantTypeCastError, EVariantOverflowError).
  Integer AsInteger() const;
  Int64 AsInt64() const;
  double AsDouble() const;
  Extended AsExtended() const { return AsDouble(); }
  Currency AsCurrency() const;
  TDateTime AsDate() const;
  bool AsBoolean() const;
  String AsString() const;
  AnsiString AsAnsiString() const;
  // The automation object of a varDispatch value (nullptr for Empty/Null/0).
  IDispatchObject* AsDispatch() const;

  // Direct reads of the stored scalar without conversion (the caller checked VarType).
  Int64 RawInt() const noexcept { return Deref().FData.I; }
  double RawDouble() const noexcept { return Deref().FData.D; }
  StringView RawString() const;  // varOleStr / varUString

  // Arrays. Indices are given per dimension; an index outside the bounds raises
  // EVariantBadIndexError, an operation on a non-array EVariantNotAnArrayError.
  Integer ArrayDimCount() const;
  Integer ArrayLowBound(Integer dim) const;
  Integer ArrayHighBound(Integer dim) const;
  Variant GetElement(std::initializer_list<Integer> indices) const;
  // Stores the value converted to the array's element type.
  void PutElement(std::initializer_list<Integer> indices, const Variant& value);
  // A reference to an element, in place: this variant gets its own copy of the array first,
  // so copies taken earlier keep their values.
  Variant& ElementRef(std::initializer_list<Integer> indices);
  Variant& operator[](Integer index) { return ElementRef({index}); }
  Variant operator[](Integer index) const { return GetElement({index}); }
  // The element storage and bounds (for loops that visit every element in order).
  const Variant* ArrayData() const;
  Integer ArrayElementCount() const;

  void Clear() noexcept;
  void Swap(Variant& other) noexcept {
    std::swap(FType, other.FType);
    std::swap(FData, other.FData);
  }

 private:
  friend struct VariantAccess;
  const Variant& Deref() const noexcept { return FType & varByRef ? *FData.Ref : *this; }
  Variant& Deref() noexcept { return FType & varByRef ? *FData.Ref : *this; }
  void Release() noexcept;
  void AddRefData() noexcept;

  TVarType FType;
  union {
    Int64 I;
    double D;
    void* P;
    Variant* Ref;
  } FData;
};

static_assert(sizeof(Variant) == 16, "Variant must stay small");

inline const Variant Unassigned{};
inline const Variant NullVariant = Variant::Null();

// The name of a type code as messages show it ("Integer", "String", "Array Variant", ...).
String VarTypeAsText(TVarType vt);

inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
// Empty or Null.
inline bool VarIsClear(const Variant& v) { return v.IsEmpty() || v.IsNull(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline bool VarIsStr(const Variant& v) { return v.IsString(); }
inline bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
inline bool VarIsOrdinal(const Variant& v) { return v.IsOrdinal(); }
inline bool VarIsFloat(const Variant& v) { return v.IsFloat(); }
bool VarIsType(const Variant& v, TVarType vt);
// The string form; Null gives NullStrValue ("" by default), Empty "".
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& def);
extern String NullAsStringValue;
// Converts to the given type code (varArray not allowed); raises as the conversions do.
Variant VarAsType(const Variant& v, TVarType vt);
// In place.
void VarCast(Variant& dest, const Variant& source, TVarType vt);
void VarClear(Variant& v);

// Arrays: Bounds holds low/high pairs, one per dimension (1 to 3 dimensions).
Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType);
Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType);
// A one-dimensional Variant array 0..n-1 holding the values.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const std::vector<Variant>& values);
inline Integer VarArrayDimCount(const Variant& a) { return a.IsArray() ? a.ArrayDimCount() : 0; }
inline Integer VarArrayLowBound(const Variant& a, Integer dim) { return a.ArrayLowBound(dim); }
inline Integer VarArrayHighBound(const Variant& a, Integer dim) { return a.ArrayHighBound(dim); }
// Changes the high bound of the last dimension, keeping the elements that remain.
void VarArrayRedim(Variant& a, Integer highBound);
Variant VarArrayGet(const Variant& a, std::initializer_list<Integer> indices);
void VarArrayPut(Variant& a, const Variant& value, std::initializer_list<Integer> indices);

// Objects as handles. VarToObject: nil for Empty and 0; the live object of the handle, which
// must inherit from cls (nullptr = any); a stale handle or an object of another class raises
// EInvalidCast; Null or a value that is no integer raises EVariantTypeCastError, as the
// conversion to an integer does.
TObject* VarToObject(const Variant& v, TClass cls = nullptr);
template <class T>
T* VarToObjectAs(const Variant& v) {
  return static_cast<T*>(VarToObject(v, T::StaticClass()));
}
inline Variant ObjectToVar(const TObject* obj) { return Variant::FromObject(obj); }

// The operators. Null propagates through arithmetic and logic; Empty acts as 0 or '';
// a string meeting a number converts to a number or raises; Int32 overflow promotes to Int64
// and Int64 overflow to Double; Date plus or minus a number stays a Date.
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator%(const Variant& a, const Variant& b);  // mod
Variant operator-(const Variant& a);
Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
Variant VarDiv(const Variant& a, const Variant& b);  // '/': floating point
Variant VarIntDiv(const Variant& a, const Variant& b);
Variant VarMod(const Variant& a, const Variant& b);
Variant VarShl(const Variant& a, const Variant& b);
Variant VarShr(const Variant& a, const Variant& b);
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);
Variant VarNeg(const Variant& a);

// Comparison. Null equals only Null and orders below every other value; Empty acts as 0 or
// ''; strings compare by code unit; a string meeting a number is converted to a number.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);
bool operator==(const Variant& a, const Variant& b);
inline bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
bool operator<(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Late-bound calls on a varDispatch value (EVariantInvalidOpError when it holds none).
Variant VarDispGet(const Variant& obj, const String& name, const TVariantArgs& args = {});
void VarDispPut(const Variant& obj, const String& name, const TVariantArgs& args, const Variant& value);
Variant VarDispInvoke(const Variant& obj, const String& name, const TVariantArgs& args = {});

inline TDateTime VarToDateTime(const Variant& v) { return v.AsDate(); }
inline Variant VarFromDateTime(TDateTime d) { return Variant::FromDate(d); }
