/*
 * Checks the Variant type: which result type each operator picks, how values convert and compare,
 * and how strings, arrays, object handles and dispatch objects are held and copied. Operators and
 * comparisons are driven by tables whose rows run through one loop, and the row's name is attached
 * to any failure. The fixture replaces the global format settings around each test, because the
 * expected texts are written in the invariant format. Result type and value are checked
 * separately, since values of different types can compare equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/classes/Classes.h"
#include "platform/classes/Variants.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The format settings are global, so they are saved before each test and put back afterwards;
// otherwise the change would leak into other tests in the same program.
class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = FormatSettings;
    FormatSettings = TFormatSettings::Invariant();
  }
  void TearDown() override { FormatSettings = saved; }
  TFormatSettings saved;
};

Variant Str(const char16_t* s) { return Variant(s); }
// The number counts days, so Date(100.5) is half a day after Date(100).
Variant Date(double d) { return Variant::FromDate(d); }

using BinOp = std::function<Variant(const Variant&, const Variant&)>;

struct OpCase {
  const char* name;
  BinOp op;
  Variant a, b;
  // Needed beside the value because a value comparison can hide a wrong type: an Integer 3 and an
  // Int64 3 compare as equal.
  TVarType type;   // expected VarType of the result
  Variant value;   // expected value (compared with VarSameValue)
};

// The coercion table, one row per rule that matters to scripts and report expressions.
TEST_F(VariantTest, OperatorCoercionTable) {
  // Held as BinOp objects so that table rows can carry the operator along with its operands.
  BinOp add = VarAdd, sub = VarSub, mul = VarMul, div = VarDiv, idiv = VarIntDiv, mod = VarMod,
        shl = VarShl, shr = VarShr, band = VarAnd, bor = VarOr, bxor = VarXor;
  // The less obvious results: 65536 * 65536 is 2^32, too wide for 32 bits, so it becomes an Int64,
  // while one past INT64_MAX falls back to a Double. True counts as -1, so true + 1 is 0. 7.5 is
  // rounded to 8 before the integer division, giving 4. Shifting -1 right by 28 treats it as 32
  // one bits and leaves the top four, 15. Two strings join under plus, but one string beside a
  // number is converted and the result is a Double, even for "10" + 5.
  const OpCase cases[] = {
      {"int+int", add, 2, 3, varInteger, 5},
      {"int32 overflow promotes", add, Integer(2147483647), Integer(1), varInt64, Int64(2147483648LL)},
      {"int32 mul overflow", mul, Integer(65536), Integer(65536), varInt64, Int64(4294967296LL)},
      {"int64 overflow gives double", add, Int64(INT64_MAX), Int64(1), varDouble, 9223372036854775808.0},
      {"int+double", add, 2, 0.5, varDouble, 2.5},
      {"smallint+byte is integer", add, SmallInt(2), Byte(3), varInteger, 5},
      {"int+int64", add, 1, Int64(2), varInt64, Int64(3)},
      {"str+str concatenates", add, Str(u"ab"), Str(u"cd"), varUString, Str(u"abcd")},
      {"numeric str+int", add, Str(u"10"), 5, varDouble, 15.0},
      {"int+numeric str", add, 5, Str(u"2.5"), varDouble, 7.5},
      {"str-str is numeric", sub, Str(u"7"), Str(u"2"), varDouble, 5.0},
      {"empty+int", add, Variant(), 4, varInteger, 4},
      {"empty+str", add, Variant(), Str(u"x"), varUString, Str(u"x")},
      {"empty+empty", add, Variant(), Variant(), varInteger, 0},
      {"null+int", add, NullVariant, 1, varNull, NullVariant},
      {"str*null", mul, Str(u"a"), NullVariant, varNull, NullVariant},
      {"null and true", band, NullVariant, true, varNull, NullVariant},
      {"date+int stays date", add, Date(100), 2, varDate, Date(102)},
      {"int+date stays date", add, 2, Date(100), varDate, Date(102)},
      {"date-int stays date", sub, Date(100.5), 0.5, varDate, Date(100)},
      {"date-date is days", sub, Date(100), Date(90), varDouble, 10.0},
      {"bool+int counts true as -1", add, true, 1, varInteger, 0},
      {"7/2 is float", div, 7, 2, varDouble, 3.5},
      {"7 div 2", idiv, 7, 2, varInteger, 3},
      {"-7 div 2 truncates", idiv, -7, 2, varInteger, -3},
      {"7 mod 2", mod, 7, 2, varInteger, 1},
      {"-7 mod 2 keeps sign", mod, -7, 2, varInteger, -1},
      {"7.5 div 2 rounds first", idiv, 7.5, 2, varInteger, 4},
      {"1 shl 4", shl, 1, 4, varInteger, 16},
      {"-1 shr 28 is logical", shr, -1, 28, varInteger, 15},
      {"bool and bool", band, true, false, varBoolean, false},
      {"bool or bool", bor, false, true, varBoolean, true},
      {"bool xor bool", bxor, true, true, varBoolean, false},
      {"int and int is bitwise", band, 12, 10, varInteger, 8},
      {"int or int", bor, 12, 3, varInteger, 15},
      {"str bool and bool", band, Str(u"True"), true, varBoolean, true},
      {"currency+int", add, Variant::FromCurrency(1.25), 1, varCurrency, Variant::FromCurrency(2.25)},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Variant r = c.op(c.a, c.b);
    // The streamed text shows the type actually produced, which the bare code in the failure would
    // not make clear.
    EXPECT_EQ(r.VarType(), c.type) << StringToUtf8(VarTypeAsText(r.VarType()));
    EXPECT_TRUE(VarSameValue(r, c.value)) << StringToUtf8(VarToStr(r));
  }
}

// Null is tried on both sides, because operators that pick the result type from one operand could
// miss it on the other. Empty is among the partners: it acts as zero beside a number but gives way
// to Null.
TEST_F(VariantTest, NullPropagatesThroughEveryBinaryOperator) {
  const BinOp ops[] = {VarAdd, VarSub, VarMul, VarDiv, VarIntDiv, VarMod,
                       VarShl, VarShr, VarAnd, VarOr,  VarXor};
  const Variant others[] = {Variant(), Variant(1), Variant(2.5), Variant(u"3"), Variant(true),
                            Variant::FromDate(1), Variant(Int64(4))};
  for (const BinOp& op : ops) {
    for (const Variant& o : others) {
      EXPECT_TRUE(op(NullVariant, o).IsNull());
      EXPECT_TRUE(op(o, NullVariant).IsNull());
    }
  }
}

TEST_F(VariantTest, OperatorErrors) {
  EXPECT_THROW(Str(u"abc") - Variant(1), EVariantTypeCastError);
  // Plus with a number on one side needs the whole text to be numeric; a leading digit is not
  // enough.
  EXPECT_THROW(Variant(1) + Str(u"1x"), EVariantTypeCastError);
  // Integer division by zero has its own exception. The floating-point operator tells a nonzero
  // number over zero, EZeroDivide, from zero over zero, EInvalidOp.
  EXPECT_THROW(VarIntDiv(1, 0), EDivByZero);
  EXPECT_THROW(VarMod(Int64(5), Int64(0)), EDivByZero);
  EXPECT_THROW(VarDiv(1, 0), EZeroDivide);
  EXPECT_THROW(VarDiv(0.0, 0), EInvalidOp);
  EXPECT_THROW(VarArrayOf({1, 2}) + Variant(1), EVariantInvalidOpError);
  try {
    (void)(Str(u"abc") * Variant(2));
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    // The target is Double although the other operand is an integer, since text takes part in
    // arithmetic as a Double.
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (UnicodeString) into type (Double)");
  }
}

TEST_F(VariantTest, UnaryOperators) {
  EXPECT_EQ(VarNeg(5).AsInteger(), -5);
  // The negated value, 2147483648, is one more than a 32-bit integer can hold, so the result
  // widens to Int64.
  EXPECT_EQ(VarNeg(Integer(INT32_MIN)).VarType(), varInt64);
  EXPECT_EQ(VarNeg(Str(u"2.5")).AsDouble(), -2.5);
  EXPECT_TRUE(VarNeg(NullVariant).IsNull());
  EXPECT_EQ(VarNot(true).AsBoolean(), false);
  // Not is logical on a Boolean but bitwise on an integer, so 0 becomes all ones, which is -1.
  EXPECT_EQ(VarNot(0).AsInteger(), -1);
  EXPECT_TRUE(VarNot(NullVariant).IsNull());
  EXPECT_EQ(VarNeg(Date(3)).VarType(), varDate);
}

struct CmpCase {
  const char* name;
  Variant a, b;
  TVariantRelationship rel;
};

// Two strings compare by code unit, so "B" (66) comes before "a" (97). Beside a number, text is
// converted first: "10" is greater than 9, though as text it would be less. Null equals itself and
// sorts below numbers and strings, while Empty takes the neutral value of the other side, zero or
// an empty string.
TEST_F(VariantTest, ComparisonTable) {
  const CmpCase cases[] = {
      {"ints", 1, 2, vrLessThan},
      {"int vs double", 2, 1.5, vrGreaterThan},
      {"int vs int64", 3, Int64(3), vrEqual},
      {"strings by code unit", Str(u"B"), Str(u"a"), vrLessThan},
      {"equal strings", Str(u"abc"), Str(u"abc"), vrEqual},
      {"numeric string vs number", Str(u"10"), 9, vrGreaterThan},
      {"null equals null", NullVariant, NullVariant, vrEqual},
      {"null below number", NullVariant, 0, vrLessThan},
      {"string above null", Str(u""), NullVariant, vrGreaterThan},
      {"empty as zero", Variant(), 0, vrEqual},
      {"empty as empty string", Variant(), Str(u""), vrEqual},
      {"bool vs string", true, Str(u"True"), vrEqual},
      {"true is -1", true, -1, vrEqual},
      {"dates", Date(2), Date(1), vrGreaterThan},
      {"date vs number", Date(2), 2, vrEqual},
  };
  for (const CmpCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.rel);
  }
  EXPECT_TRUE(Variant(1) < Variant(2));
  EXPECT_TRUE(Variant(2) >= Variant(2));
  EXPECT_FALSE(NullVariant == Variant(0));
  EXPECT_TRUE(Variant(u"a") != Variant(u"b"));
  // The comparison operators convert like the arithmetic ones, so text that is not a number raises
  // instead of giving false.
  EXPECT_THROW((void)(Str(u"x") < Variant(1)), EVariantTypeCastError);
}

TEST_F(VariantTest, TypeCodesAndConversions) {
  EXPECT_EQ(Variant().VarType(), varEmpty);
  EXPECT_EQ(NullVariant.VarType(), varNull);
  // The codes are written as literal numbers so that renumbering a constant makes the test fail.
  EXPECT_EQ(Variant(SmallInt(1)).VarType(), 2);
  EXPECT_EQ(Variant(1).VarType(), 3);
  EXPECT_EQ(Variant(1.0f).VarType(), 4);
  EXPECT_EQ(Variant(1.0).VarType(), 5);
  EXPECT_EQ(Variant::FromCurrency(1).VarType(), 6);
  EXPECT_EQ(Date(1).VarType(), 7);
  EXPECT_EQ(Variant::FromOleStr(u"a").VarType(), 8);
  EXPECT_EQ(Variant(true).VarType(), 11);
  EXPECT_EQ(Variant(ShortInt(1)).VarType(), 16);
  EXPECT_EQ(Variant(Byte(1)).VarType(), 17);
  EXPECT_EQ(Variant(Word(1)).VarType(), 18);
  EXPECT_EQ(Variant(LongWord(1)).VarType(), 19);
  EXPECT_EQ(Variant(Int64(1)).VarType(), 20);
  EXPECT_EQ(Variant::FromAnsi("a").VarType(), 256);
  EXPECT_EQ(Variant(u"a").VarType(), 258);
  EXPECT_EQ(VarArrayOf({1}).VarType(), varArray | varVariant);
  Variant target = 5;
  // A by-reference value reads its target at each use, so the later assignment of 7 is seen; the
  // target must outlive it.
  Variant ref = Variant::ByRef(&target);
  EXPECT_EQ(ref.VarType(), varByRef | varVariant);
  target = 7;
  EXPECT_EQ(ref.AsInteger(), 7);

  EXPECT_EQ(Str(u"12").AsInteger(), 12);
  // The dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(Str(u"$1F").AsInteger(), 31);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding
  // A half goes to the even neighbour, so 3.5 goes up while 2.5 above goes down.
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(true).AsString(), u"True");
  EXPECT_EQ(Variant(1.5).AsString(), u"1.5");
  EXPECT_TRUE(Str(u"true").AsBoolean());
  // Text that is not a Boolean word may still be a number, and a nonzero one counts as true.
  EXPECT_TRUE(Str(u"2").AsBoolean());
  EXPECT_EQ(Variant().AsInteger(), 0);
  // VarToStr accepts Null and gives empty text, whereas AsInteger below raises on it.
  EXPECT_EQ(VarToStr(NullVariant), u"");
  EXPECT_EQ(VarToStr(Variant(42)), u"42");
  EXPECT_THROW(NullVariant.AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Str(u"abc").AsBoolean(), EVariantTypeCastError);
  // 2^40 does not fit in 32 bits, and the conversion raises rather than dropping the high bits.
  EXPECT_THROW(Variant(Int64(1) << 40).AsInteger(), EVariantOverflowError);
  EXPECT_EQ(VarAsType(Str(u"12"), varInteger).VarType(), varInteger);
}

TEST_F(VariantTest, VarAsTypeRangeAndNull) {
  // A byte ends at 255, so 300 raises and is not wrapped; the next line checks the limit itself.
  EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantOverflowError);
  EXPECT_EQ(VarAsType(Variant(255), varByte).AsInteger(), 255);
  EXPECT_THROW(VarAsType(NullVariant, varInteger), EVariantTypeCastError);
  // Null may be converted to its own type, even though turning it into a number raises.
  EXPECT_TRUE(VarAsType(NullVariant, varNull).IsNull());
  EXPECT_EQ(VarAsType(Variant(1), varUString).AsString(), u"1");
  EXPECT_EQ(VarAsType(Variant(u"1.25"), varCurrency).VarType(), varCurrency);
  try {
    VarAsType(NullVariant, varInteger);
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (Integer)");
  }
}

// A string value holds its characters in one block with its length: texts of every size,
// with embedded zero characters and surrogate pairs, survive each way of making the value, a
// copy, a concatenation and a comparison.
TEST_F(VariantTest, StringValuesKeepTheirCharacters) {
  // The text with an embedded zero needs its explicit length of 3, since a plain literal would end
  // at the zero. The emoji takes two UTF-16 code units, so that text has a length of 3 as well.
  const String texts[] = {String(), u"a", u"1234567", u"12345678", String(u"a\0b", 3), u"\U0001F600x",
                          String(1000, u'z')};
  for (const String& a : texts) {
    SCOPED_TRACE(a.size());
    // A separate copy to move from, so that the original stays intact for the comparisons that
    // follow.
    String moved = a;
    const Variant made[] = {Variant(a), Variant(std::move(moved)), Variant(StringView(a)), Variant::FromOleStr(a)};
    for (const Variant& v : made) {
      EXPECT_EQ(v.AsString(), a);
      const Variant copy = v;
      EXPECT_EQ(copy.AsString(), a);
    }
    EXPECT_EQ(VarType(made[3]), varOleStr);
    char16_t* chars;
    // NewString hands out the character block through its second argument; it has to be filled
    // before the value is used.
    Variant built = Variant::NewString(a.size(), chars);
    std::copy(a.begin(), a.end(), chars);
    EXPECT_EQ(VarType(built), varUString);
    EXPECT_TRUE(built == made[0]);
    // Every text meets every other, itself included, and the String operators serve as the
    // reference.
    for (const String& b : texts) {
      EXPECT_EQ((made[0] + Variant(b)).AsString(), a + b);
      EXPECT_EQ(made[0] < Variant(b), a < b);
      EXPECT_EQ(made[0] == Variant(b), a == b);
    }
  }
}

TEST_F(VariantTest, AnsiStringsUseTheCodePage) {
  Variant a = Variant::FromAnsi("abc");
  EXPECT_TRUE(a.IsString());
  EXPECT_EQ(a.AsString(), u"abc");
  EXPECT_EQ((a + Variant(u"d")).AsString(), u"abcd");
  // Two ANSI strings join as bytes and stay ANSI, so the byte above 127 comes through unchanged.
  Variant both = a + Variant::FromAnsi("\xE0");
  EXPECT_EQ(both.VarType(), varString);
  EXPECT_EQ(both.AsAnsiString(), "abc\xE0");
  EXPECT_EQ(Variant(u"xyz").AsAnsiString(), "xyz");
}

TEST_F(VariantTest, ArraysOfOneToThreeDimensions) {
  // The bounds come in pairs, low then high: 1..3, -1..0 and 5..6, which makes 3 * 2 * 2 = 12
  // elements.
  Variant a = VarArrayCreate({1, 3, -1, 0, 5, 6}, varInteger);
  EXPECT_EQ(VarArrayDimCount(a), 3);
  // Dimensions are counted from 1, so 2 means the pair -1..0.
  EXPECT_EQ(VarArrayLowBound(a, 2), -1);
  EXPECT_EQ(VarArrayHighBound(a, 3), 6);
  EXPECT_EQ(a.GetElement({2, 0, 5}).VarType(), varInteger);
  VarArrayPut(a, Str(u"7"), {3, -1, 6});
  EXPECT_EQ(VarArrayGet(a, {3, -1, 6}).VarType(), varInteger);  // converted to the element type
  EXPECT_EQ(VarArrayGet(a, {3, -1, 6}).AsInteger(), 7);
  // The first index is one past its high bound of 3; the next line gives too few indexes for three
  // dimensions.
  EXPECT_THROW(a.GetElement({4, 0, 5}), EVariantBadIndexError);
  EXPECT_THROW(a.GetElement({1, 0}), EVariantBadIndexError);
  // Creation refuses four dimensions, a bound without its partner, and Null as an element type.
  EXPECT_THROW(VarArrayCreate({0, 1, 0, 1, 0, 1, 0, 1}, varVariant), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0}, varVariant), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantArrayCreateError);
  EXPECT_THROW(Variant(1).ArrayDimCount(), EVariantNotAnArrayError);
  // The free function reports 0 for a plain value, where the method above raises.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  // A high bound one below the low bound makes a valid array with no elements.
  Variant empty = VarArrayCreate({0, -1}, varVariant);
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
}

TEST_F(VariantTest, ElementReferencesAndValueSemantics) {
  Variant a = VarArrayOf({1, u"two", 3.0});
  Variant copy = a;
  a[1] = Variant(u"changed");  // in place
  // Reads the element, 3.0, and writes 4.0 back into the same slot.
  a.ElementRef({2}) = a.ElementRef({2}) + Variant(1);
  EXPECT_EQ(a[1].AsString(), u"changed");
  EXPECT_EQ(a[2].AsDouble(), 4.0);
  EXPECT_EQ(copy[1].AsString(), u"two");  // the earlier copy kept its values
  EXPECT_EQ(copy[2].AsDouble(), 3.0);

  // Nested arrays are values too.
  Variant outer = VarArrayOf({VarArrayOf({1, 2})});
  Variant inner = outer[0];
  // Both index steps refer to the stored elements, so the write reaches the nested array inside
  // outer, while the copy taken before keeps its 1.
  outer[0][0] = Variant(9);
  EXPECT_EQ(outer[0][0].AsInteger(), 9);
  EXPECT_EQ(inner[0].AsInteger(), 1);
}

// A value moved into a variant: out of an element of the array the variant holds (the array
// may go only once the element is taken), into itself, and over every kind of old value.
TEST_F(VariantTest, MoveAssignmentTakesTheNewValueBeforeReleasingTheOld) {
  Variant a = VarArrayOf({VarArrayOf({1, u"inner text, long enough for the heap"}), 2});
  // The source lives inside the array that this assignment releases; letting go of the old value
  // first would destroy it before it was taken.
  a = std::move(a.ElementRef({0}));
  ASSERT_TRUE(a.IsArray());
  EXPECT_EQ(a[1].AsString(), u"inner text, long enough for the heap");

  Variant s(u"a string long enough to sit on the heap");
  // A second name for the same object, so the move below is from s into itself.
  Variant& same = s;
  s = std::move(same);
  EXPECT_EQ(s.AsString(), u"a string long enough to sit on the heap");

  const Variant values[] = {Variant(), Variant::Null(), Variant(7), Variant(2.5), Variant(u"text"),
                            Variant::FromAnsi(AnsiString("bytes")), VarArrayOf({1, u"x"})};
  for (const Variant& from : values)
    for (const Variant& to : values) {
      // Fresh copies for each pair, since the move empties its source and the table values are
      // used again.
      Variant target = to, source = from;
      target = std::move(source);
      // A moved-from Variant is expected to be Empty, not merely in some valid state.
      EXPECT_TRUE(source.IsEmpty());
      EXPECT_EQ(target.VarType(), from.VarType());
      // Arrays are left out of the text comparison; for them only the type is checked.
      if (!from.IsArray()) EXPECT_EQ(VarToStr(target), VarToStr(from));
    }
}

TEST_F(VariantTest, RedimKeepsElementsOfTheLastDimension) {
  Variant a = VarArrayCreate({0, 1, 0, 1}, varVariant);
  a.PutElement({0, 0}, 1);
  a.PutElement({1, 0}, 2);
  a.PutElement({0, 1}, 3);
  a.PutElement({1, 1}, 4);
  Variant before = a;
  // The argument is the new high bound of the last dimension, not a size: 0..1 becomes 0..2, and
  // the added elements start out Empty.
  VarArrayRedim(a, 2);
  EXPECT_EQ(VarArrayHighBound(a, 2), 2);
  EXPECT_EQ(a.GetElement({1, 1}).AsInteger(), 4);
  EXPECT_EQ(a.GetElement({0, 1}).AsInteger(), 3);
  EXPECT_TRUE(a.GetElement({1, 2}).IsEmpty());
  // Shrinking to 0..0 drops the elements with a last index of 1 and above, while those at 0 stay.
  VarArrayRedim(a, 0);
  EXPECT_EQ(a.GetElement({1, 0}).AsInteger(), 2);
  EXPECT_THROW(a.GetElement({0, 1}), EVariantBadIndexError);
  // The copy made before resizing keeps its own bounds.
  EXPECT_EQ(VarArrayHighBound(before, 2), 1);
  EXPECT_THROW(VarArrayRedim(a, -5), EVariantArrayCreateError);
}

TEST_F(VariantTest, ObjectHandles) {
  auto* list = new TStringList;
  // The Variant carries only the object's handle as an integer and does not own the object, so the
  // test deletes the list itself.
  Variant v = ObjectToVar(list);
  EXPECT_EQ(v.VarType(), varInteger);
  EXPECT_EQ(VarToObject(v), list);
  EXPECT_EQ(VarToObjectAs<TStrings>(v), list);
  // The handle is valid, but the object is not of the requested class, and that raises too.
  EXPECT_THROW(VarToObjectAs<TComponent>(v), EInvalidCast);
  // Zero and Empty both stand for no object and give null, while Null and text that is not a
  // number raise.
  EXPECT_EQ(VarToObject(Variant(0)), nullptr);
  EXPECT_EQ(VarToObject(Variant()), nullptr);
  EXPECT_THROW(VarToObject(NullVariant), EVariantTypeCastError);
  EXPECT_THROW(VarToObject(Variant(u"hello")), EVariantTypeCastError);
  delete list;
  try {
    // The Variant still holds the old number after the delete; the handle look-up notices that its
    // object is gone.
    VarToObject(v);
    FAIL() << "a freed object's handle must raise";
  } catch (const EInvalidCast& e) {
    EXPECT_NE(e.Message().find(u"no longer valid"), String::npos);
  }
  EXPECT_THROW(VarToObject(Variant(-5)), EInvalidCast);
  EXPECT_THROW(TObject::FromHandleAs<TStrings>(static_cast<THandle32>(v.AsInteger())), EInvalidCast);
  // FromHandle answers a dead handle with null, whereas VarToObject and FromHandleAs raise.
  EXPECT_EQ(TObject::FromHandle(static_cast<THandle32>(v.AsInteger())), nullptr);
}

// A small dispatch object with one readable and writable property, Value, and a call that adds up
// its arguments whatever name is used. It reports its own destruction through a counter that the
// test owns, which must therefore outlive the object.
class FakeDispatch : public IDispatchObject {
 public:
  explicit FakeDispatch(int* destroyed) : FDestroyed(destroyed) {}
  ~FakeDispatch() override { ++*FDestroyed; }
  Variant GetProperty(const String& Name, const TVariantArgs& Args) override {
    return Name == u"Value" ? FValue : Variant();
  }
  void SetProperty(const String& Name, const TVariantArgs& Args, const Variant& Value) override {
    if (Name == u"Value") FValue = Value;
  }
  Variant Invoke(const String& Name, const TVariantArgs& Args) override {
    Variant sum = 0;
    for (const Variant& a : Args) sum = sum + a;
    return sum;
  }
  Variant FValue;
  // Points into the test and is not owned here.
  int* FDestroyed;
};

TEST_F(VariantTest, DispatchHoldsAReferenceCountedObject) {
  int destroyed = 0;
  {
    Variant v(new FakeDispatch(&destroyed));
    EXPECT_EQ(v.VarType(), varDispatch);
    // Copying shares the object instead of cloning it, so the value put through the copy is read
    // back through the original.
    Variant copy = v;
    VarDispPut(copy, u"Value", {}, 12);
    EXPECT_EQ(VarDispGet(v, u"Value").AsInteger(), 12);
    EXPECT_EQ(VarDispInvoke(v, u"Sum", {1, 2, 3}).AsInteger(), 6);
    v.Clear();
    // The copy still holds a reference, so clearing the first Variant must not destroy the object;
    // that happens when the block ends.
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_THROW(VarDispGet(Variant(1), u"X"), EVariantInvalidOpError);
  // The temporary object is destroyed despite the exception and still updates the counter, which
  // is why the counter sits outside the block above.
  EXPECT_THROW(Variant(1) + Variant(new FakeDispatch(&destroyed)), EVariantInvalidOpError);
}

}  // namespace
