#pragma once
// Helpers shared by the formula engine's source files.
#include <cstring>

#include "formula/formula.h"

namespace formula_detail {

// Token and instruction codes.
enum : Char {
  tkError = 0,
  tkEnd = 255,
  tkNumber = 254,
  tkString = 246,
  tkBuiltin = 245,
  tkUserFunc = 248,
  tkVar = 253,
  tkGlobalVar = 222,
  tkSub = 220,
  tkExtern = 231,
  tkIdent = 235,
  tkConst = 221,
  tkReturn = 224,
  tkSeries = 238,
  tkTill = 239,
  tkLoop = 243,
  tkCondition = 244,
  tkXor = 247,
  tkBXor = 228,
  tkLike = 223,
  tkAssign = 240,
  tkInc = 237,
  tkDec = 236,
  tkBOr = 227,
  tkBAnd = 226,
  tkBNot = 225,
  tkShr = 229,
  tkShl = 230,
  tkLE = 249,
  tkGE = 250,
  tkNE = 252,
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

}  // namespace formula_detail
