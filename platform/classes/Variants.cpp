/*
 * Implements the Variant value type: its life cycle, conversions, arrays, operators, comparison
 * and late-bound calls. A Variant is a type code plus either a scalar or a pointer to a
 * reference-counted block, so copies share strings and arrays, and array writes first go through
 * VariantAccess::Unique to get a private block. Arithmetic and comparison read through references,
 * try a fast path for common number types, then use one table to find the class at which both
 * operands are evaluated. The As* conversions do the actual reading at that class and raise typed
 * exceptions when a value does not fit.
 */
#include "platform/classes/Variants.h"
#include "platform/classes/VariantAccess.h"
#include "platform/classes/VariantAppend.h"
#include "platform/classes/VariantElements.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/SysUtils.h"

// VarToStr reads this on each call for a Null value, so a change takes effect at once for the
// whole program.
String NullAsStringValue;

// ---------------------------------------------------------------------------------------
// Shared payloads.

// A UTF-16 string held by Variants: the count and the characters in one block, so that a
// string Variant costs one allocation. Cap is the room for characters the block has (more
// than Len only for a string that AppendString grew).
struct StrRep {
  // The count starts at 1 for the Variant that will hold the block, so code that stores a fresh
  // block must not add a reference.
  std::atomic<int> Refs{1};
  size_t Len;
  size_t Cap;
  StrRep(size_t n, size_t cap) : Len(n), Cap(cap) {}
  // The characters start right behind the header. No room is set aside for a terminating zero, so
  // readers must go by Len.
  char16_t* Chars() { return reinterpret_cast<char16_t*>(this + 1); }
  const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(this + 1); }
  StringView View() const { return StringView(Chars(), Len); }
  // Allocates the header and room for cap characters together and leaves the characters unset. The
  // caller fills the first n before anyone reads them, and n must not exceed cap.
  static StrRep* Make(size_t n, size_t cap) {
    // Without this test the byte count below could wrap around to a small number, and filling the
    // characters would then run past the block.
    if (cap > (std::numeric_limits<size_t>::max() - sizeof(StrRep)) / sizeof(char16_t)) throw std::bad_alloc();
    return new (::operator new(sizeof(StrRep) + cap * sizeof(char16_t))) StrRep(n, cap);
  }
  static StrRep* Make(size_t n) { return Make(n, n); }
  static StrRep* Make(StringView s) {
    StrRep* r = Make(s.size());
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!s.empty()) std::memcpy(r->Chars(), s.data(), s.size() * sizeof(char16_t));
    return r;
  }
  // The block came from raw operator new with extra room and was constructed in place, so it is
  // destroyed by hand and returned as raw storage; a plain delete does not match that allocation.
  static void Free(StrRep* r) {
    r->~StrRep();
    ::operator delete(r);
  }
};
static_assert(alignof(StrRep) >= alignof(char16_t) && sizeof(StrRep) % alignof(char16_t) == 0);

// Payload of a varString: 8-bit text under its own reference count. It is a separate type from
// StrRep, so the type code must be checked before the payload pointer is cast to either one.
struct AnsiRep {
  std::atomic<int> Refs{1};
  AnsiString Value;
  explicit AnsiRep(AnsiString s) : Value(std::move(s)) {}
};

// Takes over the reference the creator of rep holds, without adding one. ElemType must be set
// beforehand, because it becomes part of the type code: an array of Integer is stored as varArray
// | varInteger.
Variant VariantAccess::MakeArray(ArrRep* rep) {
  Variant v;
  v.FType = static_cast<TVarType>(varArray | rep->ElemType);
  v.FData.P = rep;
  return v;
}

// This variant's own copy of its array (copy on write).
ArrRep* VariantAccess::Unique(Variant& v) {
  Variant& d = v.Deref();
  ArrRep* rep = Arr(d);
  // A count of 1 means that this variant is the sole owner and may write in place. A higher count
  // means a write would show through in other variants, so the block is duplicated first.
  if (rep->Refs.load(std::memory_order_acquire) > 1) {
    auto* copy = new ArrRep;
    copy->ElemType = rep->ElemType;
    copy->Dims = rep->Dims;
    for (int i = 0; i < 3; ++i) {
      copy->Low[i] = rep->Low[i];
      copy->Count[i] = rep->Count[i];
    }
    // Copies the elements one by one through Variant's copy constructor. Strings and nested arrays
    // inside them stay shared, with their counts raised, so the copy costs no character data.
    copy->Data = rep->Data;
    // Another owner may have let go since the count was read, which leaves this reference as the
    // last one; the old block must then be deleted here.
    if (rep->Refs.fetch_sub(1) == 1) delete rep;
    d.FData.P = copy;
    rep = copy;
  }
  return rep;
}

namespace {

// Whether a type code stands for counted storage. A reference does not own its target, so code
// that lets a value go has to test varByRef as well, as Clear does.
inline bool HasPayload(TVarType t) {
  return t == varOleStr || t == varDispatch || t == varString || t == varUString || (t & varArray);
}

// These helpers are marked noreturn so that the default branches of the conversion switches can
// end in them without returning a value.
[[noreturn]] void RaiseCast(TVarType from, TVarType to) {
  throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                     {VarTypeAsText(from), VarTypeAsText(to)}));
}
[[noreturn]] void RaiseOverflow(TVarType from, TVarType to) {
  throw EVariantOverflowError(Format(u"Overflow while converting variant of type (%s) into type (%s)",
                                     {VarTypeAsText(from), VarTypeAsText(to)}));
}
[[noreturn]] void RaiseInvalidOp() { throw EVariantInvalidOpError(u"Invalid variant operation"); }
[[noreturn]] void RaiseNotArray() { throw EVariantNotAnArrayError(u"Variant is not an array"); }
[[noreturn]] void RaiseBadIndex() {
  throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
}
[[noreturn]] void RaiseArrayCreate() {
  throw EVariantArrayCreateError(u"Error creating variant or safe array");
}

// Currency is kept as a double rounded to four decimals, with ties going to the even digit under
// the default rounding mode: 1.23456 becomes 12345.6, then 12346, then 1.2346.
double RoundCurrency(double d) { return std::nearbyint(d * 10000.0) / 10000.0; }

// Number parsing of strings: the locale's decimal separator, and a point as well.
bool StrToDouble(const String& s, double& d) {
  if (TryStrToFloat(StringView(s), d)) return true;
  // Tried second, so where both readings would accept a text, the locale's reading wins.
  TFormatSettings fs = TFormatSettings::Invariant();
  if (TryStrToFloat(StringView(s), d, fs)) return true;
  Int64 i;
  if (TryStrToInt64(StringView(s), i)) {  // "$1F" hexadecimal
    d = static_cast<double>(i);
    return true;
  }
  return false;
}

bool DoubleToInt64(double d, Int64& out) {
  double r = std::nearbyint(d);  // banker's rounding under the default rounding mode
  // The upper bound is exclusive because 2^63 is exact as a double while the largest Int64 is not.
  // The test is written as a negation so that NaN, which fails both comparisons, is refused too.
  // Before it, 2.5 has become 2 and 3.5 has become 4.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  out = static_cast<Int64>(r);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle.

Variant::Variant(const Variant& v) {
  // Copying a reference copies the value it refers to, so the new variant does not depend on the
  // lifetime of the target.
  const Variant& s = v.Deref();
  FType = s.FType;
  FData = s.FData;
  // The type code and payload must already be in place, since AddRefData reads them to find the
  // counter to raise.
  if (HasPayload(FType)) AddRefData();
}

Variant& Variant::operator=(const Variant& v) {
  if (this == &v) return *this;
  // The new value gets its own reference before the old one is given up. Thus v may be an element
  // of the very array this variant holds, which could otherwise be freed before it was read.
  Variant tmp(v);
  Swap(tmp);
  return *this;
}

void Variant::AddRefData() noexcept {
  // Arrays are tested by flag first: their code also carries the element type, so it would match
  // none of the plain codes in the switch.
  if (FType & varArray) {
    // Relaxed order is enough for adding a reference, because the variant being copied already
    // keeps the block alive.
    VariantAccess::Arr(*this)->Refs.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  switch (FType) {
    case varOleStr:
    case varUString:
      VariantAccess::Str(*this)->Refs.fetch_add(1, std::memory_order_relaxed);
      break;
    case varString:
      VariantAccess::Ansi(*this)->Refs.fetch_add(1, std::memory_order_relaxed);
      break;
    case varDispatch:
      if (FData.P) static_cast<IDispatchObject*>(FData.P)->AddRef();
      break;
    default:
      break;
  }
}

void Variant::Release() noexcept {
  // A reference owns nothing, so it is simply forgotten and its target stays untouched. This test
  // comes first so that the payload is not taken for a counted block.
  if (FType & varByRef) {
    FType = varEmpty;
    return;
  }
  if (FType & varArray) {
    ArrRep* r = VariantAccess::Arr(*this);
    // The thread that drops the last reference deletes the block. Acquire-release order makes the
    // writes of the other former owners visible to it before the deletion.
    if (r->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete r;
  } else {
    switch (FType) {
      case varOleStr:
      case varUString: {
        StrRep* r = VariantAccess::Str(*this);
        if (r->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) StrRep::Free(r);
        break;
      }
      case varString: {
        AnsiRep* r = VariantAccess::Ansi(*this);
        if (r->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete r;
        break;
      }
      case varDispatch:
        if (FData.P) static_cast<IDispatchObject*>(FData.P)->Release();
        break;
      default:
        break;
    }
  }
  // Leaving the variant Empty means that a second Release finds nothing to let go, so the count is
  // not lowered twice.
  FType = varEmpty;
  FData.I = 0;
}

void Variant::Clear() noexcept {
  if (HasPayload(FType) || (FType & varByRef)) Release();
  FType = varEmpty;
  FData.I = 0;
}

// An empty string gets a block as well, so code that finds a Unicode string type can use the
// payload without testing for null.
Variant::Variant(const String& s) : FType(varUString) { FData.P = StrRep::Make(StringView(s)); }
// The characters have to lie in the same block as the count, so even a temporary String is copied
// and its buffer cannot be taken over.
Variant::Variant(String&& s) : FType(varUString) { FData.P = StrRep::Make(StringView(s)); }
Variant::Variant(StringView s) : FType(varUString) { FData.P = StrRep::Make(s); }
Variant::Variant(const char16_t* s) : FType(varUString) { FData.P = StrRep::Make(StringView(s ? s : u"")); }
Variant::Variant(char16_t c) : FType(varUString) { FData.P = StrRep::Make(StringView(&c, 1)); }

// Hands out a string whose characters are not yet set, which saves a second copy when the text is
// pieced together. The caller must write all Length characters through Chars before the variant is
// read or shared.
Variant Variant::NewString(size_t Length, char16_t*& Chars) {
  StrRep* r = StrRep::Make(Length);
  Chars = r->Chars();
  Variant v;
  v.FType = varUString;
  v.FData.P = r;
  return v;
}
// A null pointer is accepted and gives a varDispatch that holds no object; AddRefData and Release
// test for that case.
Variant::Variant(IDispatchObject* disp) : FType(varDispatch) {
  FData.P = disp;
  if (disp) disp->AddRef();
}

Variant Variant::FromAnsi(AnsiString s) {
  Variant v;
  v.FType = varString;
  v.FData.P = new AnsiRep(std::move(s));
  return v;
}

// An OleStr and a Unicode string have the same payload, so only the type code is changed.
Variant Variant::FromOleStr(String s) {
  Variant v(std::move(s));
  v.FType = varOleStr;
  return v;
}

Variant Variant::FromCurrency(Currency c) noexcept {
  Variant v;
  v.FType = varCurrency;
  v.FData.D = RoundCurrency(c);
  return v;
}

// Stores the bare address of target, so target must outlive the reference. Reads go through Deref;
// copying the result into another variant gives a copy of target's value instead.
Variant Variant::ByRef(Variant* target) {
  Variant v;
  v.FType = varByRef | varVariant;
  v.FData.Ref = target;
  return v;
}

TVarType Variant::VarType() const noexcept { return FType; }

bool Variant::IsString() const noexcept {
  TVarType t = Deref().FType;
  return t == varOleStr || t == varUString || t == varString;
}

bool Variant::IsOrdinal() const noexcept {
  switch (Deref().FType) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool Variant::IsFloat() const noexcept {
  switch (Deref().FType) {
    case varSingle: case varDouble: case varCurrency: case varDate:
      return true;
    default:
      return false;
  }
}

// Gives a view into the shared block without converting anything, so it is valid only while that
// block lives and is not grown. An 8-bit string raises here although IsString accepts it; AsString
// is the way to read that.
StringView Variant::RawString() const {
  const Variant& d = Deref();
  if (d.FType != varUString && d.FType != varOleStr) RaiseCast(d.FType, varUString);
  return VariantAccess::Str(d)->View();
}

// ---------------------------------------------------------------------------------------
// Type names.

String VarTypeAsText(TVarType vt) {
  // Flags become words in front of the base name, so varArray | varInteger reads "Array Integer".
  // An unknown base code is shown in hexadecimal.
  String prefix;
  if (vt & varByRef) prefix += u"ByRef ";
  if (vt & varArray) prefix += u"Array ";
  switch (vt & varTypeMask) {
    case varEmpty: return prefix + u"Empty";
    case varNull: return prefix + u"Null";
    case varSmallint: return prefix + u"Smallint";
    case varInteger: return prefix + u"Integer";
    case varSingle: return prefix + u"Single";
    case varDouble: return prefix + u"Double";
    case varCurrency: return prefix + u"Currency";
    case varDate: return prefix + u"Date";
    case varOleStr: return prefix + u"OleStr";
    case varDispatch: return prefix + u"Dispatch";
    case varError: return prefix + u"Error";
    case varBoolean: return prefix + u"Boolean";
    case varVariant: return prefix + u"Variant";
    case varUnknown: return prefix + u"Unknown";
    case varShortInt: return prefix + u"ShortInt";
    case varByte: return prefix + u"Byte";
    case varWord: return prefix + u"Word";
    case varLongWord: return prefix + u"LongWord";
    case varInt64: return prefix + u"Int64";
    case varString: return prefix + u"String";
    case varUString: return prefix + u"UnicodeString";
    default: return prefix + u"$" + IntToHex(vt & varTypeMask, 4);
  }
}

// ---------------------------------------------------------------------------------------
// Conversions.

Int64 Variant::AsInt64() const {
  const Variant& v = Deref();
  switch (v.FType) {
    case varEmpty: return 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varError:
      return v.FData.I;
    // True is held as 1 but counts as -1 when read as a number, which makes all bits set; so 6 and
    // True gives 6.
    case varBoolean: return v.FData.I ? -1 : 0;
    case varSingle: case varDouble: case varCurrency: case varDate: {
      Int64 r;
      if (!DoubleToInt64(v.FData.D, r)) RaiseOverflow(v.FType, varInt64);
      return r;
    }
    case varOleStr: case varUString: case varString: {
      String s = v.AsString();
      Int64 r;
      // The integer reading comes first because a double cannot hold every Int64: the text
      // 9007199254740993 would lose its last digit. Other numeric texts go through double and are
      // rounded, so "2.5" gives 2.
      if (TryStrToInt64(StringView(s), r)) return r;
      double d;
      if (!StrToDouble(s, d)) RaiseCast(v.FType, varInt64);
      if (!DoubleToInt64(d, r)) RaiseOverflow(v.FType, varInt64);
      return r;
    }
    default:
      RaiseCast(v.FType, varInt64);
  }
}

Integer Variant::AsInteger() const {
  const Variant& v = Deref();
  // Skips the general conversion for the common case; a varInteger payload fits by definition.
  if (v.FType == varInteger) return static_cast<Integer>(v.FData.I);
  Int64 r = v.AsInt64();
  if (r < std::numeric_limits<Integer>::min() || r > std::numeric_limits<Integer>::max()) {
    // LongWord values above 2^31 keep their bits, as a 32-bit integer cast does.
    if (v.FType == varLongWord) return static_cast<Integer>(static_cast<LongWord>(r));
    // An Int64 of 4294967295 ends up here and raises, while a LongWord with the same value has
    // returned -1 above.
    RaiseOverflow(v.FType, varInteger);
  }
  return static_cast<Integer>(r);
}

double Variant::AsDouble() const {
  const Variant& v = Deref();
  switch (v.FType) {
    case varEmpty: return 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varError:
      return static_cast<double>(v.FData.I);
    case varBoolean: return v.FData.I ? -1 : 0;
    case varSingle: case varDouble: case varCurrency: case varDate:
      return v.FData.D;
    case varOleStr: case varUString: case varString: {
      double d;
      if (!StrToDouble(v.AsString(), d)) RaiseCast(v.FType, varDouble);
      return d;
    }
    default:
      RaiseCast(v.FType, varDouble);
  }
}

Currency Variant::AsCurrency() const {
  try {
    return RoundCurrency(AsDouble());
  } catch (const EVariantTypeCastError&) {
    // AsDouble would name Double as the target type, so its error is replaced by one that names
    // Currency. An overflow or other kind of exception passes through unchanged.
    RaiseCast(Deref().FType, varCurrency);
  }
}

TDateTime Variant::AsDate() const {
  const Variant& v = Deref();
  if (v.IsString()) {
    String s = v.AsString();
    TDateTime dt;
    // Date text is tried before a plain number, so a text that could be read as either is taken as
    // a date. A number counts as the day value itself.
    if (TryStrToDateTime(StringView(s), dt)) return dt;
    double d;
    if (StrToDouble(s, d)) return d;
    RaiseCast(v.FType, varDate);
  }
  try {
    return v.AsDouble();
  } catch (const EVariantTypeCastError&) {
    RaiseCast(v.FType, varDate);
  }
}

bool Variant::AsBoolean() const {
  const Variant& v = Deref();
  switch (v.FType) {
    case varEmpty: return false;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varBoolean: case varError:
      return v.FData.I != 0;
    case varSingle: case varDouble: case varCurrency: case varDate:
      return v.FData.D != 0;
    case varOleStr: case varUString: case varString: {
      // Strings are trimmed and compared without regard to case, so " true " is True. Other texts
      // must be numbers, and whatever is not zero is True: "2" gives True, "0" gives False, and
      // "yes" raises.
      String s = Trim(v.AsString());
      if (SameText(s, u"True")) return true;
      if (SameText(s, u"False")) return false;
      double d;
      if (StrToDouble(s, d)) return d != 0;
      RaiseCast(v.FType, varBoolean);
    }
    default:
      RaiseCast(v.FType, varBoolean);
  }
}

// Null, arrays and objects have no text and raise; VarToStr is the variant of this that accepts
// Null. The words given for a Boolean are the ones AsBoolean reads back.
String Variant::AsString() const {
  const Variant& v = Deref();
  switch (v.FType) {
    case varEmpty: return String();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varError:
      return IntToStr(v.FData.I);
    case varBoolean: return v.FData.I ? u"True" : u"False";
    case varSingle: case varDouble:
      return FloatToStr(v.FData.D);
    case varCurrency: return CurrToStr(v.FData.D);
    case varDate: return DateTimeToStr(v.FData.D);
    case varOleStr: case varUString: return String(VariantAccess::Str(v)->View());
    case varString: return AnsiToString(VariantAccess::Ansi(v)->Value);
    default:
      RaiseCast(v.FType, varUString);
  }
}

AnsiString Variant::AsAnsiString() const {
  const Variant& v = Deref();
  // The stored 8-bit text is returned as it is, because a detour through UTF-16 could change
  // characters that its code page does not map both ways.
  if (v.FType == varString) return VariantAccess::Ansi(v)->Value;
  return StringToAnsi(v.AsString());
}

// The pointer is lent without an added reference, so the caller must keep the variant alive or add
// its own. Empty, Null and an ordinal zero stand for no object; other values raise.
IDispatchObject* Variant::AsDispatch() const {
  const Variant& v = Deref();
  if (v.FType == varDispatch) return static_cast<IDispatchObject*>(v.FData.P);
  if (v.FType == varEmpty || v.FType == varNull) return nullptr;
  if (v.IsOrdinal() && v.FData.I == 0) return nullptr;
  RaiseCast(v.FType, varDispatch);
}

String VarToStr(const Variant& v) { return v.IsNull() ? NullAsStringValue : v.AsString(); }

String VarToStrDef(const Variant& v, const String& def) {
  return VarIsClear(v) ? def : v.AsString();
}

bool VarIsType(const Variant& v, TVarType vt) { return v.BaseType() == vt; }

void VarClear(Variant& v) { v.Clear(); }

Variant VarAsType(const Variant& src, TVarType vt) {
  const Variant& v = VariantAccess::Deref(src);
  TVarType from = v.BaseType();
  // This comes before the checks below, so asking for the array type the value already has
  // succeeds and returns a sharing copy. A different array type, or a reference type, is an
  // invalid argument.
  if (from == vt) return v;
  if (vt & (varArray | varByRef)) throw EVariantInvalidArgError(u"Invalid argument");
  if (from & varArray) RaiseCast(from, vt);
  if (from == varNull) {
    if (vt == varNull) return v;
    RaiseCast(from, vt);
  }
  // The value has been rounded to an integer before it is checked. For varByte, 255.4 becomes 255
  // and fits, while 255.5 becomes 256 and raises an overflow.
  auto checkRange = [&](Int64 i, Int64 lo, Int64 hi) {
    if (i < lo || i > hi) RaiseOverflow(from, vt);
    return i;
  };
  Variant r;
  switch (vt) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varSmallint: r = Variant(static_cast<SmallInt>(checkRange(v.AsInt64(), -32768, 32767))); break;
    // AsInteger does its own range check, and with it a large LongWord keeps its bits instead of
    // raising.
    case varInteger: r = Variant(v.AsInteger()); break;
    case varShortInt: r = Variant(static_cast<ShortInt>(checkRange(v.AsInt64(), -128, 127))); break;
    case varByte: r = Variant(static_cast<Byte>(checkRange(v.AsInt64(), 0, 255))); break;
    case varWord: r = Variant(static_cast<Word>(checkRange(v.AsInt64(), 0, 65535))); break;
    case varLongWord: r = Variant(static_cast<LongWord>(checkRange(v.AsInt64(), 0, 4294967295LL))); break;
    case varInt64: r = Variant(v.AsInt64()); break;
    case varSingle: {
      double d = v.AsDouble();
      // Infinities and NaN exist as Single too and pass through; only a finite value beyond the
      // Single range is an overflow.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) RaiseOverflow(from, vt);
      r = Variant(static_cast<float>(d));
      break;
    }
    case varDouble: r = Variant(v.AsDouble()); break;
    case varCurrency: r = Variant::FromCurrency(v.AsCurrency()); break;
    case varDate: r = Variant::FromDate(v.AsDate()); break;
    case varBoolean: r = Variant(v.AsBoolean()); break;
    case varOleStr: r = Variant::FromOleStr(v.AsString()); break;
    case varUString: r = Variant(v.AsString()); break;
    case varString: r = Variant::FromAnsi(v.AsAnsiString()); break;
    case varVariant: return v;
    case varDispatch: {
      IDispatchObject* d = v.AsDispatch();
      return d ? Variant(d) : Variant(static_cast<IDispatchObject*>(nullptr));
    }
    default:
      RaiseCast(from, vt);
  }
  return r;
}

void VarCast(Variant& dest, const Variant& source, TVarType vt) { dest = VarAsType(source, vt); }

// ---------------------------------------------------------------------------------------
// Arrays.

namespace {

// The value that new array elements start with. String types need a real, empty block of their own
// kind, since the type code alone would leave the payload unusable; number types start at zero,
// converted to the element type.
Variant DefaultElement(TVarType t) {
  switch (t) {
    case varVariant: return Variant();
    case varOleStr: return Variant::FromOleStr(String());
    case varUString: return Variant(String());
    case varString: return Variant::FromAnsi(AnsiString());
    case varDispatch: return Variant(static_cast<IDispatchObject*>(nullptr));
    default: return VarAsType(Variant(Integer(0)), t);
  }
}

bool ValidElementType(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varDate: case varOleStr: case varDispatch: case varError: case varBoolean:
    case varVariant: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varString: case varUString:
      return true;
    default:
      return false;
  }
}

// The pointer is lent and belongs to the variant. Code that goes on to write must use the one that
// Unique returns, because Unique may have moved the variant to another block.
const ArrRep* ArrOf(const Variant& v) {
  if (!v.IsArray()) RaiseNotArray();
  return VariantAccess::Arr(VariantAccess::Deref(v));
}

// Checks the indices and turns them into a place in Data, with the first index varying fastest.
// With bounds 0..2 and 1..4, element (2, 3) has relative indices 2 and 2, so its place is 2 + 2 *
// 3 = 8.
size_t Offset(const ArrRep* r, std::initializer_list<Integer> indices) {
  if (static_cast<Integer>(indices.size()) != r->Dims) RaiseBadIndex();
  size_t off = 0, mul = 1;
  int d = 0;
  for (Integer idx : indices) {
    // The subtraction is done in 64 bits, since an index and a low bound far apart would overflow
    // 32.
    Int64 rel = static_cast<Int64>(idx) - r->Low[d];
    if (rel < 0 || rel >= r->Count[d]) RaiseBadIndex();
    off += static_cast<size_t>(rel) * mul;
    mul *= static_cast<size_t>(r->Count[d]);
    ++d;
  }
  return off;
}

}  // namespace

Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType) {
  // Bounds come as pairs of low and high, one pair per dimension. Six numbers is the limit because
  // ArrRep has room for three dimensions.
  if (bounds.empty() || bounds.size() % 2 != 0 || bounds.size() > 6 || !ValidElementType(elementType))
    RaiseArrayCreate();
  auto* rep = new ArrRep;
  rep->ElemType = elementType;
  rep->Dims = static_cast<Integer>(bounds.size() / 2);
  size_t total = 1;
  for (Integer d = 0; d < rep->Dims; ++d) {
    Int64 lo = bounds[d * 2], hi = bounds[d * 2 + 1];
    // A high bound one below the low bound gives a count of 0, a valid empty dimension; VarArrayOf
    // relies on this for an empty list, which it creates as 0..-1.
    Int64 count = hi - lo + 1;
    if (count < 0 || count > 0x7FFFFFF) {
      delete rep;
      RaiseArrayCreate();
    }
    rep->Low[d] = static_cast<Integer>(lo);
    rep->Count[d] = static_cast<Integer>(count);
    total *= static_cast<size_t>(count);
    // Testing after each multiplication keeps the product small: both factors are below 2^27, so
    // total cannot wrap before it is checked.
    if (total > 0x7FFFFFF) {
      delete rep;
      RaiseArrayCreate();
    }
  }
  // The variant takes ownership before the elements are made, so the block is freed if filling it
  // throws.
  Variant v = VariantAccess::MakeArray(rep);
  rep->Data.assign(total, DefaultElement(elementType));
  return v;
}

Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType) {
  return VarArrayCreate(std::vector<Integer>(bounds), elementType);
}

Variant VarArrayOf(const std::vector<Variant>& values) {
  Variant a = VarArrayCreate({0, static_cast<Integer>(values.size()) - 1}, varVariant);
  // The array is new and unshared, so this returns its block without copying and the elements can
  // be set directly.
  ArrRep* rep = VariantAccess::Unique(a);
  for (size_t i = 0; i < values.size(); ++i) rep->Data[i] = values[i];
  return a;
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  return VarArrayOf(std::vector<Variant>(values));
}

Integer Variant::ArrayDimCount() const { return ArrOf(*this)->Dims; }

// Dimensions are counted from 1 here, while Low and Count are indexed from 0. ArrayHighBound
// follows the same rule, and for an empty dimension it returns one less than the low bound.
Integer Variant::ArrayLowBound(Integer dim) const {
  const ArrRep* r = ArrOf(*this);
  if (dim < 1 || dim > r->Dims) RaiseBadIndex();
  return r->Low[dim - 1];
}

Integer Variant::ArrayHighBound(Integer dim) const {
  const ArrRep* r = ArrOf(*this);
  if (dim < 1 || dim > r->Dims) RaiseBadIndex();
  return r->Low[dim - 1] + r->Count[dim - 1] - 1;
}

Variant Variant::GetElement(std::initializer_list<Integer> indices) const {
  const ArrRep* r = ArrOf(*this);
  return r->Data[Offset(r, indices)];
}

void Variant::PutElement(std::initializer_list<Integer> indices, const Variant& value) {
  const ArrRep* check = ArrOf(*this);
  size_t off = Offset(check, indices);
  // Conversion comes before Unique, so a value that cannot be converted raises without a copy of
  // the array being made or an element being changed.
  Variant converted = check->ElemType == varVariant ? value : VarAsType(value, check->ElemType);
  // When the array is stored into one of its own elements, converted already holds a reference to
  // the block. Unique therefore makes a copy, and the block does not end up containing itself. The
  // place stays right because a copy has the same bounds.
  ArrRep* r = VariantAccess::Unique(*this);
  r->Data[off] = std::move(converted);
}

// The reference points into this variant's own block and ends when the array is resized or let go.
// Copying the variant shares that block again, so fetch a new reference before writing after a
// copy. Writes through it are not converted to the element type, which PutElement would do.
Variant& Variant::ElementRef(std::initializer_list<Integer> indices) {
  size_t off = Offset(ArrOf(*this), indices);
  ArrRep* r = VariantAccess::Unique(*this);
  return r->Data[off];
}

const Variant* Variant::ArrayData() const { return ArrOf(*this)->Data.data(); }

Integer Variant::ArrayElementCount() const { return static_cast<Integer>(ArrOf(*this)->Data.size()); }

void VarArrayRedim(Variant& a, Integer highBound) {
  const ArrRep* check = ArrOf(a);
  Integer last = check->Dims - 1;
  Int64 count = static_cast<Int64>(highBound) - check->Low[last] + 1;
  if (count < 0 || count > 0x7FFFFFF) RaiseArrayCreate();
  ArrRep* r = VariantAccess::Unique(a);
  // The number of elements in one step of the last dimension. An array of 3 by 4 resized to 3 by 6
  // has inner 3 and grows from 12 to 18 elements, the first 12 staying where they are. With one
  // dimension, inner is 1.
  size_t inner = 1;
  for (Integer d = 0; d < last; ++d) inner *= static_cast<size_t>(r->Count[d]);
  r->Count[last] = static_cast<Integer>(count);
  // The last dimension varies slowest, so its elements are whole blocks at the end.
  r->Data.resize(inner * static_cast<size_t>(count), DefaultElement(r->ElemType));
}

Variant VarArrayGet(const Variant& a, std::initializer_list<Integer> indices) {
  return a.GetElement(indices);
}

void VarArrayPut(Variant& a, const Variant& value, std::initializer_list<Integer> indices) {
  a.PutElement(indices, value);
}

// ---------------------------------------------------------------------------------------
// Objects.

TObject* VarToObject(const Variant& v, TClass cls) {
  if (v.IsEmpty()) return nullptr;
  // Null, automation objects and texts that are no number fail like any integer conversion.
  Int64 h = v.BaseType() == varInteger ? v.RawInt() : v.AsInt64();
  if (h == 0) return nullptr;
  // The range is tested before the value is cut to 32 bits; otherwise 4294967297 would turn into
  // handle 1 and could find an unrelated object.
  if (h < 0 || h > 0xFFFFFFFFLL)
    throw EInvalidCast(u"Object reference " + IntToStr(h) + u" is no longer valid");
  TObject* o = TObject::FromHandle(static_cast<THandle32>(h));
  if (!o) throw EInvalidCast(u"Object reference " + IntToStr(h) + u" is no longer valid");
  if (cls && !o->InheritsFrom(cls))
    throw EInvalidCast(u"Invalid class typecast: " + o->ClassName() + u" is not " + String(cls->Name));
  return o;
}

// ---------------------------------------------------------------------------------------
// The coercion table. Every binary operator first classifies both operands and looks up
// the class at which the operation is evaluated; the operators differ only in what they do
// at that class (Evaluate* below).

namespace {

// The values are the row and column numbers of kCommon, so the order here and in the table must
// change together.
enum Cls : unsigned char { cEmp, cNul, cBoo, cInt, cI64, cDbl, cCur, cDat, cStr, cErr };

// LongWord goes with Int64 because its upper half does not fit an Integer. Arrays, objects and
// error codes fall to cErr, which the arithmetic operators refuse.
Cls Classify(TVarType t) {
  switch (t) {
    case varEmpty: return cEmp;
    case varNull: return cNul;
    case varBoolean: return cBoo;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      return cInt;
    case varLongWord: case varInt64: return cI64;
    case varSingle: case varDouble: return cDbl;
    case varCurrency: return cCur;
    case varDate: return cDat;
    case varOleStr: case varUString: case varString: return cStr;
    default: return cErr;
  }
}

// kCommon[left][right]: the class both operands are converted to. Null wins over everything
// but operands that no operator accepts (arrays, automation objects, errors).
constexpr Cls kCommon[10][10] = {
    //            Empty  Null  Bool  Int   Int64 Double Curr  Date  String Other
    /* Empty  */ {cInt, cNul, cBoo, cInt, cI64, cDbl, cCur, cDat, cStr, cErr},
    /* Null   */ {cNul, cNul, cNul, cNul, cNul, cNul, cNul, cNul, cNul, cErr},
    /* Bool   */ {cBoo, cNul, cBoo, cInt, cI64, cDbl, cCur, cDat, cBoo, cErr},
    /* Int    */ {cInt, cNul, cInt, cInt, cI64, cDbl, cCur, cDat, cDbl, cErr},
    /* Int64  */ {cI64, cNul, cI64, cI64, cI64, cDbl, cCur, cDat, cDbl, cErr},
    /* Double */ {cDbl, cNul, cDbl, cDbl, cDbl, cDbl, cDbl, cDat, cDbl, cErr},
    /* Curr   */ {cCur, cNul, cCur, cCur, cCur, cDbl, cCur, cDat, cCur, cErr},
    /* Date   */ {cDat, cNul, cDat, cDat, cDat, cDat, cDat, cDat, cDat, cErr},
    /* String */ {cStr, cNul, cBoo, cDbl, cDbl, cDbl, cCur, cDat, cStr, cErr},
    /* Other  */ {cErr, cErr, cErr, cErr, cErr, cErr, cErr, cErr, cErr, cErr},
};

// The order matters: BinaryOp tests op <= opMul and op <= opDiv to pick out the operators its fast
// paths can handle.
enum Op { opAdd, opSub, opMul, opDiv, opIntDiv, opMod, opShl, opShr, opAnd, opOr, opXor };

// Narrows a result to Integer when it fits, unless an operand was already 64 bits wide. So
// 2147483647 + 1 comes out as an Int64 of 2147483648, and an Int64 1 + 1 stays an Int64.
Variant IntResult(Int64 r, bool wide) {
  if (!wide && r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max())
    return Variant(static_cast<Integer>(r));
  return Variant(r);
}

// Integer arithmetic: Int32 results that overflow become Int64, Int64 overflow gives Double.
Variant IntArith(Op op, Int64 a, Int64 b, bool wide) {
  Int64 r;
  switch (op) {
    case opAdd:
      if (__builtin_add_overflow(a, b, &r)) return Variant(static_cast<double>(a) + static_cast<double>(b));
      return IntResult(r, wide);
    case opSub:
      if (__builtin_sub_overflow(a, b, &r)) return Variant(static_cast<double>(a) - static_cast<double>(b));
      return IntResult(r, wide);
    case opMul:
      if (__builtin_mul_overflow(a, b, &r)) return Variant(static_cast<double>(a) * static_cast<double>(b));
      return IntResult(r, wide);
    case opIntDiv:
    case opMod:
      if (b == 0) throw EDivByZero(SDivByZero);
      // The one quotient that does not fit: dividing the smallest Int64 by -1 overflows and is
      // undefined in C++. The quotient is given as a Double and the remainder as 0.
      if (a == std::numeric_limits<Int64>::min() && b == -1)
        return op == opMod ? IntResult(0, wide) : Variant(-static_cast<double>(a));
      // Division cuts toward zero and the remainder takes the sign of the left operand: -7 div 2
      // is -3 and -7 mod 2 is -1.
      return IntResult(op == opIntDiv ? a / b : a % b, wide);
    case opShl:
      if (wide) return Variant(static_cast<Int64>(static_cast<UInt64>(a) << (b & 63)));
      // The shift count is cut to the operand width, since a larger shift is undefined in C++: 1
      // shl 33 shifts by 1 and gives 2. Unsigned types keep the sign out of it, so -1 shr 28 gives
      // 15.
      return Variant(static_cast<Integer>(static_cast<LongWord>(a) << (b & 31)));
    case opShr:
      if (wide) return Variant(static_cast<Int64>(static_cast<UInt64>(a) >> (b & 63)));
      return Variant(static_cast<Integer>(static_cast<LongWord>(a) >> (b & 31)));
    case opAnd: return IntResult(a & b, wide);
    case opOr: return IntResult(a | b, wide);
    case opXor: return IntResult(a ^ b, wide);
    default: RaiseInvalidOp();
  }
}

double CheckedDiv(double a, double b) {
  if (b == 0) {
    // Zero or NaN divided by zero has no meaningful result and raises EInvalidOp; any other value
    // divided by zero raises EZeroDivide.
    if (a == 0 || std::isnan(a)) throw EInvalidOp(SInvalidOp);
    throw EZeroDivide(SZeroDivide);
  }
  return a / b;
}

Variant FloatArith(Op op, double a, double b) {
  switch (op) {
    case opAdd: return Variant(a + b);
    case opSub: return Variant(a - b);
    case opMul: return Variant(a * b);
    case opDiv: return Variant(CheckedDiv(a, b));
    default: RaiseInvalidOp();
  }
}

bool IsWide(TVarType t) { return t == varInt64 || t == varLongWord; }
bool IsUnicode(TVarType t) { return t == varUString || t == varOleStr; }

Variant BinaryOp(Op op, const Variant& av, const Variant& bv) {
  const Variant& a = VariantAccess::Deref(av);
  const Variant& b = VariantAccess::Deref(bv);
  TVarType ta = a.BaseType(), tb = b.BaseType();
  // Fast path: two 32-bit integers.
  if (ta == varInteger && tb == varInteger && op <= opMul)
    return IntArith(op, a.RawInt(), b.RawInt(), false);
  // Fast path: doubles, or a double with a 32-bit integer.
  if (op <= opDiv && (ta == varDouble || tb == varDouble) && (ta == varDouble || ta == varInteger) &&
      (tb == varDouble || tb == varInteger)) {
    // The raw payloads can be read because the test above let in only Double and Integer, and a
    // 32-bit integer converts to double exactly.
    double x = ta == varDouble ? a.RawDouble() : static_cast<double>(a.RawInt());
    double y = tb == varDouble ? b.RawDouble() : static_cast<double>(b.RawInt());
    return FloatArith(op, x, y);
  }
  Cls c = kCommon[Classify(ta)][Classify(tb)];
  if (c == cErr) RaiseInvalidOp();
  // Null spreads through every operator, but the table gives cErr for Null with an array or
  // object, so those have already raised.
  if (c == cNul) return Variant::Null();
  const bool logical = op == opAnd || op == opOr || op == opXor;
  const bool integral = logical || op == opIntDiv || op == opMod || op == opShl || op == opShr;
  if (integral) {
    // Two Booleans, or a Boolean with Empty or a string, give a Boolean. A Boolean with a number
    // goes on to bitwise arithmetic, with True as -1.
    if (logical && c == cBoo) {
      bool x = a.AsBoolean(), y = b.AsBoolean();
      return Variant(op == opAnd ? (x && y) : op == opOr ? (x || y) : (x != y));
    }
    // Width follows the operand types and not the common class: an Int64 with a string has class
    // cDbl but must still be computed in 64 bits.
    bool wide = IsWide(ta) || IsWide(tb);
    // Fractions are rounded before the operation, not after: 7.5 div 2 becomes 8 div 2 and gives
    // 4.
    return IntArith(op, a.AsInt64(), b.AsInt64(), wide);
  }
  switch (c) {
    case cBoo:
      // Booleans in arithmetic count as -1 and 0; with a string, as numbers.
      if (Classify(ta) == cStr || Classify(tb) == cStr) return FloatArith(op, a.AsDouble(), b.AsDouble());
      if (op == opDiv) return FloatArith(op, a.AsDouble(), b.AsDouble());
      return IntArith(op, a.AsInt64(), b.AsInt64(), false);
    case cInt:
    case cI64:
      // Division gives a Double even for two integers: 7 / 2 is 3.5, while VarIntDiv gives 3.
      if (op == opDiv) return FloatArith(op, a.AsDouble(), b.AsDouble());
      return IntArith(op, a.AsInt64(), b.AsInt64(), c == cI64);
    case cDbl:
      return FloatArith(op, a.AsDouble(), b.AsDouble());
    case cCur: {
      if (op == opDiv) return FloatArith(op, a.AsDouble(), b.AsDouble());
      Variant r = FloatArith(op, a.AsDouble(), b.AsDouble());
      // The result is rounded back to four decimals, so 1.1111 * 1.11 = 1.233321 is stored as
      // 1.2333. A quotient is returned above as a plain Double.
      return Variant::FromCurrency(r.RawDouble());
    }
    case cDat: {
      double x = a.AsDate(), y = b.AsDate();
      if (op == opAdd) return Variant::FromDate(x + y);
      if (op == opSub) {
        // Date minus Date is a number of days; Date minus a number stays a Date.
        if (ta == varDate && tb == varDate) return Variant(x - y);
        return Variant::FromDate(x - y);
      }
      // A product or quotient involving a date has no meaning as a date, so it is returned as a
      // plain Double.
      return FloatArith(op, x, y);
    }
    case cStr:
      if (op == opAdd) {
        // Both texts are at hand as views, so the result is built with a single allocation and no
        // temporary strings.
        if (IsUnicode(ta) && IsUnicode(tb)) {
          const StringView x = a.RawString();
          const StringView y = b.RawString();
          char16_t* p;
          Variant r = Variant::NewString(x.size() + y.size(), p);
          if (!x.empty()) std::memcpy(p, x.data(), x.size() * sizeof(char16_t));
          if (!y.empty()) std::memcpy(p + x.size(), y.data(), y.size() * sizeof(char16_t));
          return r;
        }
        // Two 8-bit strings stay 8-bit (their code page is the reader's business).
        if (ta == varString && tb == varString) return Variant::FromAnsi(a.AsAnsiString() + b.AsAnsiString());
        return Variant(a.AsString() + b.AsString());
      }
      // Strings are joined by plus alone; the other operators read them as numbers, so "5" - "2"
      // gives 3 while "5" + "2" gives "52".
      return FloatArith(op, a.AsDouble(), b.AsDouble());
    default:
      RaiseInvalidOp();
  }
}

}  // namespace

Variant VarAdd(const Variant& a, const Variant& b) { return BinaryOp(opAdd, a, b); }
Variant VarSub(const Variant& a, const Variant& b) { return BinaryOp(opSub, a, b); }
Variant VarMul(const Variant& a, const Variant& b) { return BinaryOp(opMul, a, b); }
Variant VarDiv(const Variant& a, const Variant& b) { return BinaryOp(opDiv, a, b); }
Variant VarIntDiv(const Variant& a, const Variant& b) { return BinaryOp(opIntDiv, a, b); }
Variant VarMod(const Variant& a, const Variant& b) { return BinaryOp(opMod, a, b); }
Variant VarShl(const Variant& a, const Variant& b) { return BinaryOp(opShl, a, b); }
Variant VarShr(const Variant& a, const Variant& b) { return BinaryOp(opShr, a, b); }
Variant VarAnd(const Variant& a, const Variant& b) { return BinaryOp(opAnd, a, b); }
Variant VarOr(const Variant& a, const Variant& b) { return BinaryOp(opOr, a, b); }
Variant VarXor(const Variant& a, const Variant& b) { return BinaryOp(opXor, a, b); }
Variant operator+(const Variant& a, const Variant& b) { return BinaryOp(opAdd, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return BinaryOp(opSub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return BinaryOp(opMul, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return BinaryOp(opDiv, a, b); }
Variant operator%(const Variant& a, const Variant& b) { return BinaryOp(opMod, a, b); }
Variant operator-(const Variant& a) { return VarNeg(a); }

// Flips a Boolean, or the bits of a number after rounding it: 2.5 becomes 2 and gives -3. A string
// holding True or False counts as a Boolean, other strings as numbers, so "5" gives -6.
Variant VarNot(const Variant& av) {
  const Variant& a = VariantAccess::Deref(av);
  switch (Classify(a.BaseType())) {
    case cNul: return Variant::Null();
    case cBoo: return Variant(!a.AsBoolean());
    case cStr: {
      String s = Trim(a.AsString());
      if (SameText(s, u"True") || SameText(s, u"False")) return Variant(!a.AsBoolean());
      return IntResult(~a.AsInt64(), false);
    }
    case cErr: RaiseInvalidOp();
    default:
      return IntResult(~a.AsInt64(), IsWide(a.BaseType()));
  }
}

Variant VarNeg(const Variant& av) {
  const Variant& a = VariantAccess::Deref(av);
  TVarType t = a.BaseType();
  switch (Classify(t)) {
    case cNul: return Variant::Null();
    case cEmp: case cBoo: case cInt: case cI64: {
      Int64 i = a.AsInt64();
      // The smallest Int64 has no positive counterpart in 64 bits, so it becomes a Double. The
      // smallest Integer needs no such case: IntResult returns 2147483648 as an Int64.
      if (i == std::numeric_limits<Int64>::min()) return Variant(-static_cast<double>(i));
      return IntResult(-i, t == varInt64 || t == varLongWord);
    }
    case cDbl: return Variant(-a.AsDouble());
    case cCur: return Variant::FromCurrency(-a.AsDouble());
    case cDat: return Variant::FromDate(-a.AsDouble());
    case cStr: return Variant(-a.AsDouble());
    default: RaiseInvalidOp();
  }
}

// ---------------------------------------------------------------------------------------
// Comparison, through the same table.

namespace {

template <class T>
TVariantRelationship Rel(T x, T y) {
  // NaN is neither less, greater nor equal, so it yields vrNotEqual, and then ==, <, >, <= and >=
  // all give False.
  return x < y ? vrLessThan : y < x ? vrGreaterThan : x == y ? vrEqual : vrNotEqual;
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& av, const Variant& bv) {
  const Variant& a = VariantAccess::Deref(av);
  const Variant& b = VariantAccess::Deref(bv);
  TVarType ta = a.BaseType(), tb = b.BaseType();
  if (ta == varInteger && tb == varInteger) return Rel(a.RawInt(), b.RawInt());
  if ((ta == varDouble || tb == varDouble) && (ta == varDouble || ta == varInteger) &&
      (tb == varDouble || tb == varInteger)) {
    double x = ta == varDouble ? a.RawDouble() : static_cast<double>(a.RawInt());
    double y = tb == varDouble ? b.RawDouble() : static_cast<double>(b.RawInt());
    return Rel(x, y);
  }
  Cls ca = Classify(ta), cb = Classify(tb);
  // Null is handled before the table, which would only answer cNul. Two Nulls are equal, and Null
  // orders below every other value that can be compared.
  if (ca == cNul || cb == cNul) {
    if (ca == cErr || cb == cErr) RaiseInvalidOp();
    if (ca == cb) return vrEqual;
    return ca == cNul ? vrLessThan : vrGreaterThan;
  }
  Cls c = kCommon[ca][cb];
  switch (c) {
    case cBoo: {
      // True is -1, so it orders below False.
      Int64 x = a.AsBoolean() ? -1 : 0, y = b.AsBoolean() ? -1 : 0;
      return Rel(x, y);
    }
    // A Boolean against a number is compared as -1 or 0, so True is less than 1 and not equal to
    // it.
    case cInt: case cI64: return Rel(a.AsInt64(), b.AsInt64());
    // A string against a number is compared by its numeric value, so "10" is greater than 9; a
    // text that is no number raises.
    case cDbl: case cCur: return Rel(a.AsDouble(), b.AsDouble());
    case cDat: return Rel(a.AsDate(), b.AsDate());
    case cStr: {
      if (ta == varString && tb == varString) {
        int r = a.AsAnsiString().compare(b.AsAnsiString());
        return r < 0 ? vrLessThan : r > 0 ? vrGreaterThan : vrEqual;
      }
      // Two Unicode strings are compared through views without copying. A mixed pair is converted
      // to Unicode first, and Empty counts as an empty text.
      int r = IsUnicode(ta) && IsUnicode(tb) ? a.RawString().compare(b.RawString())
                                             : a.AsString().compare(b.AsString());
      return r < 0 ? vrLessThan : r > 0 ? vrGreaterThan : vrEqual;
    }
    default:
      // Two objects can only be the same or different, by address. The answer is vrNotEqual and
      // not an order, so the four ordering operators do not rank them.
      if (ta == varDispatch && tb == varDispatch)
        return a.AsDispatch() == b.AsDispatch() ? vrEqual : vrNotEqual;
      RaiseInvalidOp();
  }
}

bool VarSameValue(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
bool operator<(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrLessThan; }
bool operator>(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrGreaterThan; }
bool operator<=(const Variant& a, const Variant& b) {
  TVariantRelationship r = VarCompareValue(a, b);
  // Not written as the opposite of greater, because vrNotEqual has to give False here as well.
  return r == vrLessThan || r == vrEqual;
}
bool operator>=(const Variant& a, const Variant& b) {
  TVariantRelationship r = VarCompareValue(a, b);
  return r == vrGreaterThan || r == vrEqual;
}

// ---------------------------------------------------------------------------------------
// Late binding.

namespace {
IDispatchObject* DispOf(const Variant& v) {
  // A varDispatch may hold a null pointer, which would crash the call that follows, so it raises
  // like a value that is no object. The pointer returned is lent by v.
  if (v.BaseType() != varDispatch || !v.AsDispatch()) RaiseInvalidOp();
  return v.AsDispatch();
}
}  // namespace

Variant VarDispGet(const Variant& obj, const String& name, const TVariantArgs& args) {
  return DispOf(obj)->GetProperty(name, args);
}

void VarDispPut(const Variant& obj, const String& name, const TVariantArgs& args, const Variant& value) {
  DispOf(obj)->SetProperty(name, args, value);
}

Variant VarDispInvoke(const Variant& obj, const String& name, const TVariantArgs& args) {
  return DispOf(obj)->Invoke(name, args);
}

// ---------------------------------------------------------------------------------------
// Appending in place.

bool VarAppendString(Variant& Dest, const Variant& Tail) {
  // The raw type is tested, so a reference is turned down even when its target is a string; only a
  // string held directly is changed in place.
  if (VariantAccess::RawType(Dest) != varUString) return false;
  const Variant& t = VariantAccess::Deref(Tail);
  const TVarType tt = VariantAccess::Type(t);
  if (tt != varUString && tt != varOleStr) return false;
  StrRep* r = VariantAccess::Str(Dest);
  const StrRep* y = VariantAccess::Str(t);
  // A shared block must not change under its other owners. Appending a string to itself is turned
  // down too, since growing would free the characters of Tail before they were copied.
  if (r->Refs.load(std::memory_order_acquire) != 1 || y == r) return false;
  const size_t len = r->Len + y->Len;
  if (len > r->Cap) {
    // Allocates before anything is changed, so a failure leaves Dest intact. With Len and Cap at
    // 10, appending one character makes room for max(11, 15) = 15, and the next four single
    // characters need no allocation.
    StrRep* grown = StrRep::Make(r->Len, std::max(len, r->Len + r->Len / 2));
    if (r->Len) std::memcpy(grown->Chars(), r->Chars(), r->Len * sizeof(char16_t));
    // The count was found to be 1 above, so the old block has no other owner and can be freed
    // without touching the counter.
    StrRep::Free(r);
    VariantAccess::SetPayload(Dest, grown);
    r = grown;
  }
  // Len still has its old value here and marks where the new characters go, so it must be updated
  // after the copy.
  if (y->Len) std::memcpy(r->Chars() + r->Len, y->Chars(), y->Len * sizeof(char16_t));
  r->Len = len;
  return true;
}
