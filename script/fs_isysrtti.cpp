/*
 * Gives a script its basic types, constants and standard routines, and carries those routines out
 * when the script calls them. The constructor registers each routine by its declaration text,
 * together with one of seven CallMethod handlers. A call reaches that handler with the routine's
 * name, which is compared in upper case, and a helper that holds the parameters, counted from 0.
 * Results come back as a Variant, and var parameters are written back through SetVParam. A
 * declaration and its branch must therefore agree in name, parameter order and handler; a name
 * that a handler does not know gives 0 without an error.
 */
#include "script/fs_isysrtti.h"

#include <cfenv>
#include <cmath>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MaskUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "script/fs_ihost.h"
#include "script/fs_itools.h"

FENWIC_IMPLEMENT_CLASS(TfsSysFunctions, TfsRTTIModule)

namespace {

// These short readers fetch parameter i, counted from 0, and convert it to the type that the
// branch needs.
Variant P(TfsMethodHelper* c, Integer i) { return c->GetVParam(i); }
String S(TfsMethodHelper* c, Integer i) { return VarToStr(c->GetVParam(i)); }
Integer I(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsInteger(); }
double F(TfsMethodHelper* c, Integer i) { return c->GetVParam(i).AsDouble(); }

Word W(TfsMethodHelper* c, Integer i) {
  const Integer v = I(c, i);
  // Checked before the cast, which would wrap: 65536 would become 0 and pass for a valid part of a
  // date or time.
  if (v < 0 || v > 65535) throw EConvertError(Format(u"Invalid argument to date encode: %d", {v}));
  return static_cast<Word>(v);
}

// Round and Trunc give 32-bit integers; a value beyond that range raises instead of
// wrapping.
Integer CheckedInteger(double v, const char16_t* fn) {
  // NaN needs its own test because it compares false with both limits. The callers pass whole
  // numbers, so 2147483647.4 arrives as 2147483647 and is accepted.
  if (std::isnan(v) || v > 2147483647.0 || v < -2147483648.0)
    throw EIntOverflow(Format(u"%s: value out of the integer range", {String(fn)}));
  return static_cast<Integer>(v);
}

double RoundHalfEven(double v) {
  // nearbyint follows the thread's current rounding mode, so the mode is set to nearest for this
  // one call and then put back. Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(saved);
  return r;
}

String NameCaseOf(const String& s) {
  // Everything is lower-cased first, then the first character and, from the third on, those behind
  // a space are raised again: "john SMITH" gives "John Smith". Other separators do not start a
  // word, so "mary-ann" gives "Mary-ann".
  String r = AnsiLowerCase(s);
  for (size_t i = 0; i < r.size(); ++i) {
    if (i == 0 || (i >= 2 && s[i - 1] == u' ') || (i == 1 && false)) {
      r[i] = AnsiUpperCase(String(1, s[i]))[0];
    }
  }
  return r;
}

Integer DaysOfMonth(Integer y, Integer m) {
  static const Integer days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it is used as an index into the table.
  if (m < 1 || m > 12) throw EConvertError(Format(u"Invalid month: %d", {m}));
  Integer d = days[m - 1];
  // Century years count as leap years only when divisible by 400: February has 29 days in 2000 and
  // 28 in 1900.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ++d;
  return d;
}

}  // namespace

TfsSysFunctions::TfsSysFunctions(TfsScript* AScript) : TfsRTTIModule(AScript) {
  // The categories are set first because the AddMethod calls below pass them on.
  FCatConv = u"ctConv";
  FCatDate = u"ctDate";
  FCatFormat = u"ctFormat";
  FCatMath = u"ctMath";
  FCatOther = u"ctOther";
  FCatStr = u"ctString";
  TfsScript* s = AScript;
  // Several names share one type code. Byte and Word are registered just like Integer, so the code
  // itself carries no width or range.
  for (const char16_t* t : {u"Byte", u"Word", u"Integer"}) s->AddType(t, fvtInt);
  s->AddType(u"Int64", fvtInt64);
  for (const char16_t* t : {u"Longint", u"Cardinal", u"TColor", u"TAlphaColor"}) s->AddType(t, fvtInt);
  s->AddType(u"Boolean", fvtBool);
  // The date and time types use the same code as the floating-point ones; the handlers accordingly
  // read dates as doubles.
  for (const char16_t* t : {u"Real", u"Single", u"Double", u"Extended", u"Currency", u"TDate", u"TTime", u"TDateTime"})
    s->AddType(t, fvtFloat);
  s->AddType(u"Char", fvtChar);
  s->AddType(u"String", fvtString);
  s->AddType(u"Variant", fvtVariant);
  s->AddType(u"Pointer", fvtVariant);
  s->AddType(u"Array", fvtArray);
  s->AddType(u"Constructor", fvtConstructor);

  s->AddConst(u"True", u"Boolean", Variant(true));
  s->AddConst(u"False", u"Boolean", Variant(false));
  // nil is the number 0 in a Variant, while Null below is the separate null value.
  s->AddConst(u"nil", u"Variant", Variant(0));
  s->AddConst(u"Null", u"Variant", NullVariant);

  s->Add(u"__StringHelper", new TfsStringHelper);
  s->Add(u"__ArrayHelper", new TfsArrayHelper(u"__ArrayHelper", -1, fvtVariant, String()));

  s->AddVariable(u"ExceptionClassName", u"String", Variant(String()));
  s->AddVariable(u"ExceptionMessage", u"String", Variant(String()));

  // Wraps a member function as the event that AddMethod takes, dropping the object and class
  // arguments, which these global routines do not use. The event captures this, so the module must
  // live as long as the script can call its routines.
  auto h = [this](Variant (TfsSysFunctions::*fn)(const String&, TfsMethodHelper*)) -> TfsCallMethodNewEvent {
    return [this, fn](TObject*, TClass, const String& name, TfsMethodHelper* caller) { return (this->*fn)(name, caller); };
  };
  // The handler named in a declaration below decides where its branch has to stand. A branch in
  // another CallMethod function would not be reached.
  const auto g1 = h(&TfsSysFunctions::CallMethod1), g2 = h(&TfsSysFunctions::CallMethod2),
             g3 = h(&TfsSysFunctions::CallMethod3), g4 = h(&TfsSysFunctions::CallMethod4),
             g5 = h(&TfsSysFunctions::CallMethod5), g6 = h(&TfsSysFunctions::CallMethod6),
             g7 = h(&TfsSysFunctions::CallMethod7);

  s->AddMethod(u"function IntToStr(i: Integer): String", g1, FCatConv);
  s->AddMethod(u"function FloatToStr(e: Extended): String", g1, FCatConv);
  s->AddMethod(u"function DateToStr(e: Extended): String", g1, FCatConv);
  s->AddMethod(u"function TimeToStr(e: Extended): String", g1, FCatConv);
  s->AddMethod(u"function DateTimeToStr(e: Extended): String", g1, FCatConv);
  s->AddMethod(u"function BoolToStr(B: Boolean): string;", g1, FCatConv);
  // The category does not decide the handler: this conversion is carried out by CallMethod7.
  s->AddMethod(u"function VarToStr(v: Variant): String", g7, FCatConv);
  s->AddMethod(u"function StrToInt(s: String): Integer", g2, FCatConv);
  s->AddMethod(u"function StrToInt64(s: String): Int64", g2, FCatConv);
  s->AddMethod(u"function StrToFloat(s: String): Extended", g2, FCatConv);
  s->AddMethod(u"function StrToDate(s: String): Extended", g2, FCatConv);
  s->AddMethod(u"function StrToTime(s: String): Extended", g2, FCatConv);
  s->AddMethod(u"function StrToDateTime(s: String): Extended", g2, FCatConv);
  s->AddMethod(u"function StrToBool(const S: string): Boolean;", g2, FCatConv);

  s->AddMethod(u"function Format(Fmt: String; Args: array): String", g3, FCatFormat);
  s->AddMethod(u"function FormatFloat(Fmt: String; Value: Extended): String", g3, FCatFormat);
  s->AddMethod(u"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", g3, FCatFormat);
  s->AddMethod(u"function FormatMaskText(EditMask: string; Value: string): string", g3, FCatFormat);

  s->AddMethod(u"function EncodeDate(Year, Month, Day: Word): TDateTime", g4, FCatDate);
  // Var parameters are counted along with the others: Date is 0, and Year, Month and Day are 1 to
  // 3, the indexes that CallMethod4 writes.
  s->AddMethod(u"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", g4, FCatDate);
  s->AddMethod(u"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", g4, FCatDate);
  s->AddMethod(u"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", g4, FCatDate);
  s->AddMethod(u"function Date: TDateTime", g4, FCatDate);
  s->AddMethod(u"function Time: TDateTime", g4, FCatDate);
  s->AddMethod(u"function Now: TDateTime", g4, FCatDate);
  s->AddMethod(u"function DayOfWeek(aDate: TDateTime): Integer", g4, FCatDate);
  s->AddMethod(u"function IsLeapYear(Year: Word): Boolean", g4, FCatDate);
  s->AddMethod(u"function DaysInMonth(nYear, nMonth: Integer): Integer", g4, FCatDate);

  s->AddMethod(u"function Length(s: Variant): Integer", g5, FCatStr);
  s->AddMethod(u"function Copy(s: String; from, count: Integer): String", g5, FCatStr);
  s->AddMethod(u"function Pos(substr, s: String): Integer", g5, FCatStr);
  // Delete and DeleteStr are two names for one branch in CallMethod5.
  s->AddMethod(u"procedure Delete(var s: String; from, count: Integer)", g5, FCatStr);
  s->AddMethod(u"procedure DeleteStr(var s: String; from, count: Integer)", g5, FCatStr);
  s->AddMethod(u"procedure Insert(s: String; var s2: String; pos: Integer)", g5, FCatStr);
  s->AddMethod(u"function Uppercase(s: String): String", g5, FCatStr);
  s->AddMethod(u"function Lowercase(s: String): String", g5, FCatStr);
  s->AddMethod(u"function Trim(s: String): String", g5, FCatStr);
  s->AddMethod(u"function NameCase(s: String): String", g5, FCatStr);
  s->AddMethod(u"function CompareText(s, s1: String): Integer", g5, FCatStr);
  s->AddMethod(u"function Chr(i: Integer): Char", g5, FCatStr);
  s->AddMethod(u"function Ord(ch: Char): Integer", g5, FCatStr);
  s->AddMethod(u"procedure SetLength(var S: Variant; L: Integer)", g5, FCatStr);

  s->AddMethod(u"function Round(e: Extended): Integer", g6, FCatMath);
  s->AddMethod(u"function Trunc(e: Extended): Integer", g6, FCatMath);
  s->AddMethod(u"function Int(e: Extended): Integer", g6, FCatMath);
  s->AddMethod(u"function Frac(X: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Sqrt(e: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Abs(e: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Sin(e: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Cos(e: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function ArcTan(X: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Tan(X: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Exp(X: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Ln(X: Extended): Extended", g6, FCatMath);
  s->AddMethod(u"function Pi: Extended", g6, FCatMath);

  // The default matters to the handler, which reads parameter 1 without asking whether the call
  // gave one.
  s->AddMethod(u"procedure Inc(var i: Integer; incr: Integer = 1)", g7, FCatOther);
  s->AddMethod(u"procedure Dec(var i: Integer; decr: Integer = 1)", g7, FCatOther);
  s->AddMethod(u"procedure RaiseException(Param: String)", g7, FCatOther);
  s->AddMethod(u"procedure ShowMessage(Msg: Variant)", g7, FCatOther);
  s->AddMethod(u"procedure Randomize", g7, FCatOther);
  s->AddMethod(u"function Random: Extended", g7, FCatOther);
  s->AddMethod(u"function ValidInt(cInt: String): Boolean", g7, FCatOther);
  s->AddMethod(u"function ValidFloat(cFlt: String): Boolean", g7, FCatOther);
  s->AddMethod(u"function ValidDate(cDate: String): Boolean", g7, FCatOther);
  s->AddMethod(u"function ExtractFilePath(const FileName: string): string;", g7, FCatOther);
  s->AddMethod(u"function CreateOleObject(ClassName: String): Variant", g7, FCatOther);
  s->AddMethod(u"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", g7, FCatOther);
  s->AddMethod(u"function VarType(V: Variant): Integer", g7, FCatOther);

  // Base types and flags share one number: an array of variants is 8192 + 12 = 8204, and masking
  // that with varTypeMask (4095) leaves 12, varVariant.
  const std::pair<const char16_t*, Integer> consts[] = {
      {u"varEmpty", 0},        {u"varNull", 1},      {u"varSmallint", 2}, {u"varInteger", 3},    {u"varSingle", 4},
      {u"varDouble", 5},       {u"varCurrency", 6},  {u"varDate", 7},     {u"varOleStr", 8},     {u"varDispatch", 9},
      {u"varError", 10},       {u"varBoolean", 11},  {u"varVariant", 12}, {u"varUnknown", 13},   {u"varShortInt", 16},
      {u"varByte", 17},        {u"varWord", 18},     {u"varLongWord", 19}, {u"varInt64", 20},    {u"varStrArg", 72},
      {u"varString", 256},     {u"varAny", 257},     {u"varTypeMask", 4095}, {u"varArray", 8192}, {u"varByRef", 16384}};
  for (const auto& c : consts) s->AddConst(c.first, u"Integer", Variant(c.second));
}

Variant TfsSysFunctions::CallMethod1(const String& MethodName, TfsMethodHelper* Caller) {
  // Read as 64 bits although the declaration says Integer, so that an Int64 value keeps its upper
  // half.
  if (MethodName == u"INTTOSTR") return Variant(IntToStr(P(Caller, 0).AsInt64()));
  if (MethodName == u"FLOATTOSTR") return Variant(FloatToStr(F(Caller, 0)));
  if (MethodName == u"DATETOSTR") return Variant(DateToStr(F(Caller, 0)));
  if (MethodName == u"TIMETOSTR") return Variant(TimeToStr(F(Caller, 0)));
  if (MethodName == u"DATETIMETOSTR") return Variant(DateTimeToStr(F(Caller, 0)));
  // True is written as "-1" and False as "0", not as words.
  if (MethodName == u"BOOLTOSTR") return Variant(String(P(Caller, 0).AsBoolean() ? u"-1" : u"0"));
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod2(const String& MethodName, TfsMethodHelper* Caller) {
  if (MethodName == u"STRTOINT") return Variant(StrToInt(S(Caller, 0)));
  if (MethodName == u"STRTOINT64") return Variant(StrToInt64(S(Caller, 0)));
  if (MethodName == u"STRTOFLOAT") return Variant(static_cast<double>(StrToFloat(S(Caller, 0))));
  // FromDate marks the result as a date instead of a plain number; VALIDDATE in CallMethod7 looks
  // for that mark.
  if (MethodName == u"STRTODATE") return Variant::FromDate(StrToDate(S(Caller, 0)));
  if (MethodName == u"STRTOTIME") return Variant::FromDate(StrToTime(S(Caller, 0)));
  if (MethodName == u"STRTODATETIME") return Variant::FromDate(StrToDateTime(S(Caller, 0)));
  // Converts the parameter itself by the Variant's own rules, without going through its text as
  // the other branches do.
  if (MethodName == u"STRTOBOOL") return Variant(P(Caller, 0).AsBoolean());
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod3(const String& MethodName, TfsMethodHelper* Caller) {
  if (MethodName == u"FORMAT") {
    // The script's array is first unpacked into single arguments, then each is turned into the
    // kind of record that the library's Format expects.
    TfsConstArgs args;
    VariantArrayToConstArgs(P(Caller, 1), args);
    std::vector<String> strings;
    // Reserved for the full count, so that adding a string does not move the earlier ones, to
    // which records may refer.
    strings.reserve(args.size());
    std::vector<TVarRec> recs;
    recs.reserve(args.size());
    for (const TfsConstArg& a : args) {
      Variant v = a.Tag == TfsConstArg::vtVariant ? a.Value : a.Value;
      if (v.IsString()) {
        strings.push_back(v.AsString());
        recs.emplace_back(strings.back());
      } else if (v.IsBoolean()) {
        recs.emplace_back(v.AsBoolean());
      } else if ((v.VarType() & varTypeMask) == varInt64) {
        // Tested before the general ordinal case below, which reads 32 bits and would cut the
        // value.
        recs.emplace_back(v.AsInt64());
      } else if (v.IsFloat()) {
        recs.emplace_back(static_cast<long double>(v.AsDouble()));
      } else if (v.IsOrdinal()) {
        recs.emplace_back(v.AsInteger());
      } else {
        // A value of another kind, such as Null, still takes a place as 0, so that the following
        // arguments keep their positions in the format.
        recs.emplace_back(Integer(0));
      }
    }
    const String r = Format(S(Caller, 0), TVarRecs(recs.data(), recs.size()));
    FreeConstArgs(args);
    return Variant(r);
  }
  if (MethodName == u"FORMATFLOAT") return Variant(FormatFloat(S(Caller, 0), F(Caller, 1)));
  if (MethodName == u"FORMATDATETIME") return Variant(FormatDateTime(S(Caller, 0), F(Caller, 1)));
  if (MethodName == u"FORMATMASKTEXT") return Variant(FormatMaskText(S(Caller, 0), S(Caller, 1)));
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod4(const String& MethodName, TfsMethodHelper* Caller) {
  // W rejects parts outside 0 to 65535 before the library sees them.
  if (MethodName == u"ENCODEDATE") return Variant::FromDate(EncodeDate(W(Caller, 0), W(Caller, 1), W(Caller, 2)));
  if (MethodName == u"DECODEDATE") {
    Word y, m, d;
    DecodeDate(F(Caller, 0), y, m, d);
    // The parts go back into the script's variables as Integers, in the order of the declaration;
    // the function result itself carries nothing.
    Caller->SetVParam(1, Variant(Integer(y)));
    Caller->SetVParam(2, Variant(Integer(m)));
    Caller->SetVParam(3, Variant(Integer(d)));
    return Variant(0);
  }
  if (MethodName == u"ENCODETIME")
    return Variant::FromDate(EncodeTime(W(Caller, 0), W(Caller, 1), W(Caller, 2), W(Caller, 3)));
  if (MethodName == u"DECODETIME") {
    Word h, mi, se, ms;
    DecodeTime(F(Caller, 0), h, mi, se, ms);
    Caller->SetVParam(1, Variant(Integer(h)));
    Caller->SetVParam(2, Variant(Integer(mi)));
    Caller->SetVParam(3, Variant(Integer(se)));
    Caller->SetVParam(4, Variant(Integer(ms)));
    return Variant(0);
  }
  if (MethodName == u"DATE") return Variant::FromDate(Date());
  if (MethodName == u"TIME") return Variant::FromDate(Time());
  if (MethodName == u"NOW") return Variant::FromDate(Now());
  if (MethodName == u"DAYOFWEEK") return Variant(Integer(DayOfWeek(F(Caller, 0))));
  if (MethodName == u"ISLEAPYEAR") {
    const Integer y = I(Caller, 0);
    // The same rule as in DaysOfMonth: 2000 is a leap year, 1900 is not.
    return Variant((y % 4 == 0 && y % 100 != 0) || y % 400 == 0);
  }
  if (MethodName == u"DAYSINMONTH") return Variant(DaysOfMonth(I(Caller, 0), I(Caller, 1)));
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod5(const String& MethodName, TfsMethodHelper* Caller) {
  if (MethodName == u"LENGTH") {
    const Variant v = P(Caller, 0);
    // An array counts the elements of its first dimension: bounds 0 to 4 give 5. Another value is
    // measured by its text, so the number 123 has length 3.
    if (v.IsArray()) return Variant(v.ArrayHighBound(1) - v.ArrayLowBound(1) + 1);
    return Variant(static_cast<Integer>(VarToStr(v).size()));
  }
  if (MethodName == u"COPY") {
    const String s = S(Caller, 0);
    Integer from = I(Caller, 1);
    const Integer count = I(Caller, 2);
    // A start before the text is moved to 1 without shortening the count: Copy('hello', 0, 2)
    // gives 'he'.
    if (from < 1) from = 1;
    // Must come before substr, which throws when the start lies behind the end. A count that is
    // too large needs no check, because substr stops at the end.
    if (from > static_cast<Integer>(s.size()) || count <= 0) return Variant(String());
    return Variant(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
  }
  if (MethodName == u"POS") {
    // The text to search is parameter 1 and the part to find is parameter 0. The index found is
    // 0-based, so 1 is added and 0 is left to mean not found; an empty part is found at 1.
    const size_t p = S(Caller, 1).find(S(Caller, 0));
    return Variant(p == String::npos ? 0 : static_cast<Integer>(p) + 1);
  }
  if (MethodName == u"DELETE" || MethodName == u"DELETESTR") {
    String s = S(Caller, 0);
    const Integer from = I(Caller, 1);
    const Integer count = I(Caller, 2);
    // Unlike Copy, a start outside the text is not moved: the string then stays as it is. Within
    // the text, deleting 2 characters from position 2 of 'abcd' leaves 'ad'.
    if (from >= 1 && from <= static_cast<Integer>(s.size()) && count > 0)
      s.erase(static_cast<size_t>(from - 1), static_cast<size_t>(count));
    Caller->SetVParam(0, Variant(s));
    return Variant(0);
  }
  if (MethodName == u"INSERT") {
    const String ins = S(Caller, 0);
    String s2 = S(Caller, 1);
    Integer pos = I(Caller, 2);
    // The position is held between 1 and one behind the end, so inserting 'x' into 'ab' at 9 gives
    // 'abx', and insert cannot throw for a bad index.
    if (pos < 1) pos = 1;
    if (pos > static_cast<Integer>(s2.size()) + 1) pos = static_cast<Integer>(s2.size()) + 1;
    s2.insert(static_cast<size_t>(pos - 1), ins);
    Caller->SetVParam(1, Variant(s2));
    return Variant(0);
  }
  if (MethodName == u"UPPERCASE") return Variant(AnsiUpperCase(S(Caller, 0)));
  if (MethodName == u"LOWERCASE") return Variant(AnsiLowerCase(S(Caller, 0)));
  if (MethodName == u"TRIM") return Variant(Trim(S(Caller, 0)));
  if (MethodName == u"NAMECASE") return Variant(NameCaseOf(S(Caller, 0)));
  if (MethodName == u"COMPARETEXT") return Variant(AnsiCompareText(S(Caller, 0), S(Caller, 1)));
  // Only the low 16 bits count: 65 and 65601 both give 'A'.
  if (MethodName == u"CHR") return Variant(String(1, static_cast<Char>(I(Caller, 0) & 0xFFFF)));
  if (MethodName == u"ORD") {
    const String s = S(Caller, 0);
    // An empty string has no first character and gives 0.
    return Variant(s.empty() ? 0 : static_cast<Integer>(s[0]));
  }
  if (MethodName == u"SETLENGTH") {
    Variant v = P(Caller, 0);
    const Integer l = I(Caller, 1);
    // The flags are masked off to get the base type. A string is resized here, and everything else
    // is left to VarArrayRedim.
    const TVarType t = v.VarType() & varTypeMask;
    if (!v.IsArray() && (t == varOleStr || t == varString || t == varUString)) {
      String s = v.AsString();
      // Checked before the cast, which would turn a negative length into a huge one.
      if (l < 0) throw ERangeError(u"Invalid string length");
      // A longer string is filled up with spaces; a shorter one loses its tail.
      s.resize(static_cast<size_t>(l), u' ');
      Caller->SetVParam(0, Variant(s));
    } else {
      // The call takes the new upper bound, not the count: length 5 on a zero-based array means
      // upper bound 4.
      VarArrayRedim(v, l - 1);
      Caller->SetVParam(0, v);
    }
    return Variant(0);
  }
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod6(const String& MethodName, TfsMethodHelper* Caller) {
  // Answered before the parameter is read, because Pi is declared without any.
  if (MethodName == u"PI") return Variant(3.1415926535897932385);
  const double x = F(Caller, 0);
  // Rounding comes before the range check, so the check sees the value that will be returned.
  if (MethodName == u"ROUND") return Variant(CheckedInteger(RoundHalfEven(x), u"Round"));
  if (MethodName == u"TRUNC") return Variant(CheckedInteger(std::trunc(x), u"Trunc"));
  if (MethodName == u"INT") return Variant(std::trunc(x));
  // The fraction keeps the sign of the number, since trunc cuts towards zero: -1.25 gives -0.25.
  if (MethodName == u"FRAC") return Variant(x - std::trunc(x));
  if (MethodName == u"SQRT") return Variant(std::sqrt(x));
  if (MethodName == u"ABS") return Variant(std::fabs(x));
  if (MethodName == u"SIN") return Variant(std::sin(x));
  if (MethodName == u"COS") return Variant(std::cos(x));
  if (MethodName == u"ARCTAN") return Variant(std::atan(x));
  if (MethodName == u"TAN") return Variant(std::sin(x) / std::cos(x));
  if (MethodName == u"EXP") return Variant(std::exp(x));
  if (MethodName == u"LN") return Variant(std::log(x));
  return Variant(0);
}

Variant TfsSysFunctions::CallMethod7(const String& MethodName, TfsMethodHelper* Caller) {
  if (MethodName == u"VARTOSTR") return Variant(VarToStr(P(Caller, 0)));
  if (MethodName == u"INC") {
    // Added as Variants, not as Integers, so the operands are not forced to 32 bits here; the sum
    // replaces the variable in parameter 0.
    Caller->SetVParam(0, VarAdd(P(Caller, 0), P(Caller, 1)));
    return Variant(0);
  }
  if (MethodName == u"DEC") {
    Caller->SetVParam(0, VarSub(P(Caller, 0), P(Caller, 1)));
    return Variant(0);
  }
  // Leaves the handler as a C++ exception whose message is the script's text.
  if (MethodName == u"RAISEEXCEPTION") throw Exception(S(Caller, 0));
  if (MethodName == u"SHOWMESSAGE") {
    // The hook is empty until a host sets it. The call below relies on fsRaiseNeedsHost not
    // returning.
    if (!fsHostHooks().ShowMessage) fsRaiseNeedsHost(u"ShowMessage");
    fsHostHooks().ShowMessage(S(Caller, 0));
    return Variant(0);
  }
  if (MethodName == u"RANDOMIZE") {
    Randomize();
    return Variant(0);
  }
  if (MethodName == u"RANDOM") return Variant(static_cast<double>(Random()));
  if (MethodName == u"VALIDINT") {
    Integer v;
    // Only the success of the parse is returned; the number itself is dropped.
    return Variant(TryStrToInt(S(Caller, 0), v));
  }
  if (MethodName == u"VALIDFLOAT") {
    Extended v;
    return Variant(TryStrToFloat(S(Caller, 0), v));
  }
  if (MethodName == u"VALIDDATE") {
    // The question is whether the value is a date, so an exception during conversion is answered
    // with False instead of being passed on to the script.
    try {
      const Variant v = P(Caller, 0);
      // A value already marked as a date is written out as date text first, so that both kinds of
      // input go through the same parse.
      const String text = (v.VarType() & varTypeMask) == varDate ? DateToStr(v.AsDate()) : VarToStr(v);
      TDateTime d;
      return Variant(TryStrToDate(text, d));
    } catch (const Exception&) {
      return Variant(false);
    }
  }
  if (MethodName == u"EXTRACTFILEPATH") {
    const String s = S(Caller, 0);
    // Cuts behind the last backslash, colon or slash and keeps that character: "C:\dir\a.txt"
    // gives "C:\dir\" and "C:a.txt" gives "C:". A name without any of them has an empty path.
    const size_t p = s.find_last_of(u"\\:/");
    return Variant(p == String::npos ? String() : s.substr(0, p + 1));
  }
  if (MethodName == u"CREATEOLEOBJECT") {
    // The same condition as for ShowMessage: without a host hook the routine raises.
    if (!fsHostHooks().CreateOleObject) fsRaiseNeedsHost(u"CreateOleObject");
    return fsHostHooks().CreateOleObject(S(Caller, 0));
  }
  if (MethodName == u"VARARRAYCREATE") {
    const Variant b = P(Caller, 0);
    // A flat list of lower and upper bounds, one pair for each dimension: [0, 4] is one dimension
    // of five elements, and [0, 4, 1, 3] adds a second one of three.
    std::vector<Integer> bounds;
    if (b.IsArray())
      for (Integer i = b.ArrayLowBound(1); i <= b.ArrayHighBound(1); ++i) bounds.push_back(b.GetElement({i}).AsInteger());
    // Also catches a first parameter that is not an array, because the list is then still empty.
    // An odd count would leave a dimension without its upper bound.
    if (bounds.empty() || bounds.size() % 2 != 0) throw EVariantArrayCreateError(u"Error creating variant or safe array");
    return VarArrayCreate(bounds, static_cast<TVarType>(I(Caller, 1)));
  }
  // The code is returned unmasked, so flags such as varArray are still in it.
  if (MethodName == u"VARTYPE") return Variant(Integer(P(Caller, 0).VarType()));
  return Variant(0);
}
