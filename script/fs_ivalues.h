#pragma once
// Value helpers of the interpreter's hot paths: copies of scalar Variants and the arithmetic
// and comparisons of two integers or numbers written out inline. Each gives exactly what the
// general Variant operation gives for those types and hands every other case to it.
#include <limits>

#include "platform/classes/VariantAccess.h"
#include "platform/classes/Variants.h"

namespace fs_values {

// A copy of v (through a reference, as the copy constructor does).
[[gnu::always_inline]] inline Variant Copy(const Variant& v) {
  switch (v.BaseType()) {
    case varInteger: return Variant(static_cast<Integer>(v.RawInt()));
    case varDouble: return Variant(v.RawDouble());
    case varInt64: return Variant(static_cast<Int64>(v.RawInt()));
    case varEmpty: return Variant();
    default: return Variant(v);
  }
}

// Stores a copy of v in dst.
[[gnu::always_inline]] inline void Assign(Variant& dst, const Variant& v) {
  Variant t = Copy(v);
  dst.Swap(t);
}

// The same, a value that holds nothing copied as its type and its data.
[[gnu::always_inline]] inline void Store(Variant& dst, const Variant& v) {
  if (!VariantAccess::Holds(v))
    VariantAccess::SetPlain(dst, v);
  else
    Assign(dst, v);
}

// An integer result: Integer when it fits, else Int64 (the general rule for Int32 operands).
[[gnu::always_inline]] inline Variant IntValue(Int64 r) {
  if (r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max())
    return Variant(static_cast<Integer>(r));
  return Variant(r);
}

[[gnu::always_inline]] inline bool BothInt(const Variant& a, const Variant& b) {
  return a.BaseType() == varInteger && b.BaseType() == varInteger;
}
// Both Double, or a Double and an Integer.
[[gnu::always_inline]] inline bool Floats(const Variant& a, const Variant& b, double& x, double& y) {
  const TVarType ta = a.BaseType(), tb = b.BaseType();
  if (!((ta == varDouble || tb == varDouble) && (ta == varDouble || ta == varInteger) &&
        (tb == varDouble || tb == varInteger)))
    return false;
  x = ta == varDouble ? a.RawDouble() : static_cast<double>(a.RawInt());
  y = tb == varDouble ? b.RawDouble() : static_cast<double>(b.RawInt());
  return true;
}

// The value as a condition (a Boolean read directly).
[[gnu::always_inline]] inline bool Truth(const Variant& v) { return v.BaseType() == varBoolean ? v.RawInt() != 0 : v.AsBoolean(); }

// Two Int32 values never overflow Int64 in a sum, difference or product.
[[gnu::always_inline]] inline Variant Add(const Variant& a, const Variant& b) {
  double x, y;
  if (BothInt(a, b)) return IntValue(a.RawInt() + b.RawInt());
  if (Floats(a, b, x, y)) return Variant(x + y);
  return VarAdd(a, b);
}
[[gnu::always_inline]] inline Variant Sub(const Variant& a, const Variant& b) {
  double x, y;
  if (BothInt(a, b)) return IntValue(a.RawInt() - b.RawInt());
  if (Floats(a, b, x, y)) return Variant(x - y);
  return VarSub(a, b);
}
[[gnu::always_inline]] inline Variant Mul(const Variant& a, const Variant& b) {
  double x, y;
  if (BothInt(a, b)) return IntValue(a.RawInt() * b.RawInt());
  if (Floats(a, b, x, y)) return Variant(x * y);
  return VarMul(a, b);
}
// div and mod of two Int32 values (division by zero left to the general operation).
[[gnu::always_inline]] inline Variant IntDiv(const Variant& a, const Variant& b) {
  if (BothInt(a, b) && b.RawInt() != 0) return IntValue(a.RawInt() / b.RawInt());
  return VarIntDiv(a, b);
}
[[gnu::always_inline]] inline Variant Mod(const Variant& a, const Variant& b) {
  if (BothInt(a, b) && b.RawInt() != 0) return IntValue(a.RawInt() % b.RawInt());
  return VarMod(a, b);
}

// -1, 0 or 1 for two integers or numbers that compare; false when the general comparison
// must decide (other types, or a NaN).
[[gnu::always_inline]] inline bool QuickCompare(const Variant& a, const Variant& b, int& r) {
  double x, y;
  if (BothInt(a, b)) {
    const Int64 i = a.RawInt(), j = b.RawInt();
    r = i < j ? -1 : i > j ? 1 : 0;
    return true;
  }
  if (Floats(a, b, x, y) && x == x && y == y) {
    r = x < y ? -1 : x > y ? 1 : 0;
    return true;
  }
  return false;
}

}  // namespace fs_values
