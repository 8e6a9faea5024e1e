// Edit masks: parsing of the notation, FormatMaskText and the masked-edit helpers.
#include <gtest/gtest.h>

#include "platform/rtl/MaskUtils.h"
#include "tests/TestText.h"

namespace {
}  // namespace

TEST(EditMask, FieldsOfTheMask) {
  // A mask is its body, then the save-literals flag, then the blank character, separated by ';'.
  // Fields left out take defaults: literals are saved and the blank is '_'.
  EXPECT_TRUE(MaskGetMaskSave(u"000;1;_"));
  EXPECT_FALSE(MaskGetMaskSave(u"000;0;_"));
  EXPECT_FALSE(MaskGetMaskSave(u"000;0"));
  EXPECT_TRUE(MaskGetMaskSave(u"000"));
  EXPECT_EQ(MaskGetMaskBlank(u"000;1;*"), u'*');
  EXPECT_EQ(MaskGetMaskBlank(u"000;1; "), u' ');
  EXPECT_EQ(MaskGetMaskBlank(u"000"), u'_');
  EXPECT_EQ(MaskGetFldSeparator(u"000;1;_"), 4);
  EXPECT_EQ(MaskGetFldSeparator(u"00"), 0);
  // An escaped ';' is a literal of the body.
  EXPECT_EQ(MaskGetCharType(u"0\\;0", 3), mcLiteral);
  // '/' is not a plain literal: it stands for the date separator of FormatSettings, as the
  // FormatMaskText cases show.
  EXPECT_EQ(MaskGetCharType(u"00/00", 3), mcIntlLiteral);
  EXPECT_EQ(MaskGetCharType(u">L", 1), mcDirective);
  EXPECT_EQ(MaskGetCharType(u"Ll", 2), mcMaskOpt);
  EXPECT_EQ(MaskGetCharType(u"Ll", 3), mcNone);
  // A directive holds until the next one: in ">ll<l" the l at 2 is upper case and the l at 5
  // lower. "<>" together ends the conversion.
  EXPECT_EQ(MaskGetCurrentDirectives(u">ll<l", 2), mdUpperCase);
  EXPECT_EQ(MaskGetCurrentDirectives(u">ll<l", 5), mdLowerCase);
  EXPECT_EQ(MaskGetCurrentDirectives(u"<>l", 3), 0);
}

TEST(EditMask, PositionsCaseAndValidation) {
  // TEditMask counts positions from 0, unlike the MaskGet functions, and directives take no
  // position: ">LL-0000" has 8 characters but 7 positions.
  TEditMask m(u">LL-0000;1;_");
  ASSERT_EQ(m.Length(), 7);
  EXPECT_EQ(m.EmptyText(), u"__-____");
  EXPECT_TRUE(m.IsLiteral(2));
  EXPECT_TRUE(m.IsValidChar(0, u'ж'));
  EXPECT_FALSE(m.IsValidChar(0, u'1'));
  EXPECT_FALSE(m.IsValidChar(2, u'-'));
  EXPECT_TRUE(m.IsValidChar(3, u'7'));
  EXPECT_FALSE(m.IsValidChar(3, u'x'));
  EXPECT_EQ(m.ConvertCase(0, u'ж'), u'Ж');
  EXPECT_EQ(m.NextEditable(2), 3);
  EXPECT_EQ(m.PrevEditable(2), 1);
  // With no editable position left, the search gives Length() going forward and -1 going back, so
  // callers must check before using the result as an index.
  EXPECT_EQ(m.NextEditable(7), 7);
  EXPECT_EQ(TEditMask(u"(0)").PrevEditable(0), -1);
  EXPECT_EQ(m.FormatValue(u"ab-12", u'_'), u"AB-12__");
  EXPECT_FALSE(m.IsComplete(u"AB-12__"));
  EXPECT_TRUE(m.IsComplete(u"AB-1234"));
  // Unfilled positions become spaces, which keeps the width at 7; only a mask that does not save
  // literals also drops them, as noSave does below.
  EXPECT_EQ(m.ExtractValue(u"AB-12__"), u"AB-12  ");
  try {
    m.Validate(u"AB-12__");
    FAIL();
  } catch (const EDBEditError& e) {
    EXPECT_EQ(e.Message(), u"Invalid input value.  Use escape key to abandon changes");
  }

  TEditMask noSave(u"(999)000-0000;0;*");
  EXPECT_FALSE(noSave.SaveLiterals());
  EXPECT_EQ(noSave.EmptyText(), u"(***)***-****");
  EXPECT_EQ(noSave.ExtractValue(u"(555)123-4567"), u"5551234567");
  EXPECT_TRUE(noSave.IsComplete(u"(***)123-4567"));  // the area code is optional
  EXPECT_TRUE(noSave.IsValidChar(1, u' '));          // optional positions take blanks
  EXPECT_FALSE(noSave.IsValidChar(5, u' '));

  TEditMask reverse(u"!999;0;_");
  EXPECT_TRUE(reverse.Reverse());
  // With '!' a short value fills from the right, so 7 lands in the last of the three positions.
  EXPECT_EQ(reverse.FormatValue(u"7", u'_'), u"__7");
}

TEST(FormatMaskText, LaysOutValues) {
  // FormatSettings is global, so it is put back at the end for the tests that follow. The loop
  // uses EXPECT_EQ, which does not leave the test on a failure, so the restore is still reached.
  TFormatSettings saved = FormatSettings;
  FormatSettings.DateSeparator = u'.';
  FormatSettings.TimeSeparator = u':';
  // Unfilled positions come out as spaces even when the mask names '_' as its blank. With literals
  // saved, "123456" and "123-456" give the same text: a literal present in the value is not
  // written twice.
  struct Case {
    const char16_t* mask;
    const char16_t* value;
    const char16_t* expected;
  } cases[] = {
      {u"!\\(999\\)000-0000;0;_", u"5551234567", u"(555)123-4567"},
      {u"(999)000-0000;0;_", u"5551234567", u"(555)123-4567"},
      {u"(999)000-0000;0;_", u"555", u"(555)   -    "},
      {u"000-000;1;_", u"123456", u"123-456"},
      {u"000-000;1;_", u"123-456", u"123-456"},
      {u"000-000;1;_", u"12", u"12 -   "},
      {u"00/00/0000;1;_", u"17042014", u"17.04.2014"},
      {u"00:00;0;_", u"0930", u"09:30"},
      {u">LL;0;_", u"ab", u"ab"},  // no case conversion when formatting
      {u"", u"abc", u"abc"},
      {u"000;0;_", u"12345", u"12345"},  // characters beyond the mask are kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(FormatMaskText(c.mask, c.value)), U8(c.expected)) << U8(c.mask) << " / " << U8(c.value);
  FormatSettings = saved;
}
