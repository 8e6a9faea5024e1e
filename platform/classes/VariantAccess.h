#pragma once
// Direct access to a Variant's type code and payload: for the Variants implementation, and
// for the hot loops (the script engine's compiled code) that test and write scalars in place.
#include <cstring>

#include "platform/classes/Variants.h"

struct StrRep;
struct AnsiRep;
struct ArrRep;

// Room for a Variant's bytes (see VariantAccess::GiveBits and TakeBits).
struct VariantBytes {
  alignas(Variant) unsigned char Bytes[sizeof(Variant)];
};

struct VariantAccess {
  static StrRep* Str(const Variant& v) { return static_cast<StrRep*>(v.FData.P); }
  static AnsiRep* Ansi(const Variant& v) { return static_cast<AnsiRep*>(v.FData.P); }
  static ArrRep* Arr(const Variant& v) { return static_cast<ArrRep*>(v.FData.P); }
  static Variant MakeArray(ArrRep* rep);
  static void SetType(Variant& v, TVarType t) { v.FType = t; }
  static void SetPayload(Variant& v, void* p) { v.FData.P = p; }
  // The stored type code itself (varByRef set for a reference).
  [[gnu::always_inline]] static TVarType RawType(const Variant& v) { return v.FType; }
  static TVarType Type(const Variant& v) { return v.Deref().FType; }
  static const Variant& Deref(const Variant& v) { return v.Deref(); }
  static Variant& Deref(Variant& v) { return v.Deref(); }
  // This variant's own copy of its array (copy on write).
  static ArrRep* Unique(Variant& v);

  // The payload of a scalar held directly (the caller checked RawType).
  [[gnu::always_inline]] static Int64 Int(const Variant& v) { return v.FData.I; }
  [[gnu::always_inline]] static double Double(const Variant& v) { return v.FData.D; }
  // Whether letting v's value go has work to do (a string, an array, an object, a reference).
  [[gnu::always_inline]] static bool Holds(const Variant& v) {
    const TVarType t = v.FType;
    return t >= varOleStr && (t == varOleStr || t == varDispatch || t == varString || t == varUString ||
                              (t & (varArray | varByRef)) != 0);
  }
  // v becomes an Integer, a Double or a Boolean; what it held before is let go.
  // A v of that type already gets only its new payload (its type code is not written again).
  [[gnu::always_inline]] static void SetInteger(Variant& v, Integer i) {
    if (v.FType != varInteger) {
      if (Holds(v)) v.Release();
      v.FType = varInteger;
    }
    v.FData.I = i;
  }
  // v, an Integer, gets another value.
  [[gnu::always_inline]] static void SetIntegerValue(Variant& v, Integer i) { v.FData.I = i; }
  [[gnu::always_inline]] static void SetDouble(Variant& v, double d) {
    if (v.FType != varDouble) {
      if (Holds(v)) v.Release();
      v.FType = varDouble;
    }
    v.FData.D = d;
  }
  // dst gets src's value, which shares nothing (Holds(src) is false); what dst held is let go.
  [[gnu::always_inline]] static void SetPlain(Variant& dst, const Variant& src) {
    if (Holds(dst)) dst.Release();
    dst.FType = src.FType;
    dst.FData = src.FData;
  }
  // A Variant owns nothing that points back at it, so its bytes can move to other storage and
  // back. Takes the bytes at Raw (a Variant moved there) as dst's value; what dst held is let go.
  [[gnu::always_inline]] static void TakeBits(Variant& dst, const void* Raw) {
    if (Holds(dst)) dst.Release();
    std::memcpy(static_cast<void*>(&dst), Raw, sizeof(Variant));
  }
  // Moves v's bytes to Raw, which owns its value from then on; v becomes Empty.
  [[gnu::always_inline]] static void GiveBits(Variant& v, void* Raw) {
    std::memcpy(Raw, static_cast<const void*>(&v), sizeof(Variant));
    v.FType = varEmpty;
    v.FData.I = 0;
  }
  [[gnu::always_inline]] static void SetBoolean(Variant& v, bool b) {
    if (Holds(v)) v.Release();
    v.FType = varBoolean;
    v.FData.I = b ? 1 : 0;
  }
};
