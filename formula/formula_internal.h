#pragma once
// Helpers shared by the formula engine's source files.
#include <cstring>

#include "formula/formula.h"

namespace formula_detail {

// Token and instruction codes.
enum : Char {
  fcError = 0,
  fcEnd = 255,
  fcNumber = 254,
  fcString = 246,
  fcBuiltin = 245,
  fcUserFunc = 248,
  fcVar = 253,
  fcGlobalVar = 222,
  fcSub = 220,
  fcExtern = 231,
  fcIdent = 235,
  fcConst = 221,
  fcReturn = 224,
  fcSeries = 238,
  fcTill = 239,
  fcLoop = 243,
  fcCondition = 244,
  fcXor = 247,
  fcBXor = 228,
  fcLike = 223,
  fcAssign = 240,
  fcInc = 237,
  fcDec = 236,
  fcBOr = 227,
  fcBAnd = 226,
  fcBNot = 225,
  fcShr = 229,
  fcShl = 230,
  fcLE = 249,
  fcGE = 250,
  fcNE = 252,
  // byte-code only
  opLine = 219,
  opModPath = 232,
  opModStart = 233,
  opMember = 234,
  opDrop = 241,
  opJump = 242,
  opJumpZero = 244,
  opNeg = 251,
};

// Upper-casing of ASCII letters only: names compared without case.
inline Char AsciiUpChar(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }
inline String AsciiUpper(StringView s) {
  String r(s);
  for (Char& c : r) c = AsciiUpChar(c);
  return r;
}
inline bool SameTextAscii(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpChar(a[i]) != AsciiUpChar(b[i])) return false;
  return true;
}

// The message texts (process-wide).
struct FormulaTexts {
  String cGetVarValueNotSet, cGetVarsCountorGetVarValuenotset, cReturnsZeroVars,
      cDoesNotExists, cVariable, cAlreadyExists, cFunction, cAlreadyDefined,
      cTooManyFunctionsDefined, cUserFunction, cTooManyUserFunctionsDefined, cConstant,
      cWrongbytecode;
  String errors[9];
};
FormulaTexts& Texts();

[[noreturn]] void RaiseFormula(const String& text);
[[noreturn]] void RaiseWrongByteCode();

// Truncation toward zero to a 64-bit integer; NaN, infinities and values outside the range
// raise EInvalidOp.
Int64 TruncInt64(Double x);

// Copies a value keeping only the part its type uses (a number drops its text).
inline void CopyCalcItem(TCalcItem& dst, const TCalcItem& src) {
  if (&dst == &src) return;
  dst.typ = src.typ;
  if (src.typ == fdtnumber) {
    dst.data = src.data;
    dst.str.clear();
  } else {
    dst.data = 0;
    dst.str = src.str;
  }
}

}  // namespace formula_detail
