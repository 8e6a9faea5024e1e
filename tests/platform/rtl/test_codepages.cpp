// 8-bit code pages: round trips, unmappable characters and the process-wide code pages.
#include <gtest/gtest.h>

#include "platform/rtl/CodePages.h"

namespace {

// Restores the process-wide code pages after a test changes them.
class CodePageTest : public ::testing::Test {
 protected:
  // Remember the pages in force before the test body runs. Tests such as ProcessWideCodePages call
  // SetACP and SetOEMCP, which change state shared by the whole process.
  void SetUp() override {
    FAcp = GetACP();
    FOem = GetOEMCP();
  }
  // Put both pages back after each test, so that the 932 or 1252 one test leaves behind does not
  // decide how the next one converts text without an explicit page.
  void TearDown() override {
    SetACP(FAcp);
    SetOEMCP(FOem);
  }
  Word FAcp = 0, FOem = 0;
};

// Builds all 256 byte values in ascending order, the low half as well as the high one, so the byte
// at index i has the value i. Index 0 holds a NUL, so the result has to travel as a std::string
// with its length.
std::string AllHighBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace

TEST_F(CodePageTest, EveryByteSurvivesARoundTrip) {
  const std::string bytes = AllHighBytes();
  for (Word cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 866, 28591}) {
    String s = AnsiToString(bytes, cp);
    // 256 units out of 256 bytes means one UTF-16 unit per byte. Bytes without an assigned
    // character need a distinct unit too, or the way back on the next line could not restore them.
    ASSERT_EQ(s.size(), 256u) << cp;
    EXPECT_EQ(StringToAnsi(s, cp), bytes) << cp;
  }
}

TEST_F(CodePageTest, KnownCharacters) {
  struct Case {
    Word cp;
    unsigned char byte;
    char16_t ch;
  } cases[] = {
      {1251, 0xC0, u'А'}, {1251, 0xFF, u'я'}, {1251, 0xA8, u'Ё'}, {1251, 0xB8, u'ё'},
      {1251, 0x88, u'€'}, {1251, 0xB9, u'№'}, {1251, 0xA5, u'Ґ'}, {1251, 0xAF, u'Ї'},
      {1252, 0x80, u'€'}, {1252, 0xE4, u'ä'}, {1252, 0x9C, u'œ'}, {1252, 0x81, u'\u0081'},
      {866, 0x80, u'А'},  {866, 0xA0, u'а'},  {866, 0xE0, u'р'},  {866, 0xF0, u'Ё'},
      {866, 0xC4, u'─'},  {1250, 0x8A, u'Š'}, {1250, 0xB3, u'ł'}, {1253, 0xC1, u'Α'},
      {1254, 0xF0, u'ğ'}, {1255, 0xE0, u'א'}, {1256, 0xC7, u'ا'}, {1257, 0xE0, u'ą'},
      {1258, 0xFE, u'₫'},
  };
  // Each pair is checked both ways: the byte must decode to the character and the character must
  // encode to the same byte.
  for (const Case& c : cases) {
    std::string b(1, static_cast<char>(c.byte));
    EXPECT_EQ(AnsiToString(b, c.cp), String(1, c.ch)) << c.cp << " byte " << int(c.byte);
    EXPECT_EQ(StringToAnsi(String(1, c.ch), c.cp), b) << c.cp << " byte " << int(c.byte);
  }
  EXPECT_EQ(StringToAnsi(u"Привет, мир!", 1251), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!");
  EXPECT_EQ(AnsiToString("\x8F\xE0\xA8\xA2\xA5\xE2", 866), u"Привет");
}

TEST_F(CodePageTest, UnmappableCharactersBecomeQuestionMarks) {
  // Windows-1252 lacks ж and 中, which turn into '?', while € has its own byte there, 0x80.
  EXPECT_EQ(StringToAnsi(u"Aж€中", 1252), "A?\x80?");
  EXPECT_EQ(StringToAnsi(u"Aä", 1251), "A?");
  EXPECT_EQ(StringToAnsi(u"x\U0001F600y", 1251), "x?y");  // a surrogate pair is one character
  EXPECT_EQ(StringToAnsi(u"\xD800z", 1252), "?z");         // a lone surrogate too
  EXPECT_EQ(StringToAnsi(u"ä€", CP_LATIN1), "\xE4?");
  EXPECT_EQ(StringToAnsi(u"aä", CP_ASCII), "a?");
  EXPECT_EQ(AnsiToString("a\xE4", CP_ASCII), u"a?");
  // The length 3 is given on both sides because a plain literal would end at the embedded NUL.
  EXPECT_EQ(StringToAnsi(String(u"a\0b", 3), 1251), std::string("a\0b", 3));  // NUL is kept
  EXPECT_FALSE(CanEncode(u"Привет", 1252));
  EXPECT_TRUE(CanEncode(u"Привет", 1251));
  // In 1251 the capitals run from А at 0xC0, and Ж is six places on, hence 0xC6.
  EXPECT_EQ(CharToAnsiChar(u'Ж', 1251), '\xC6');
  EXPECT_EQ(CharToAnsiChar(u'Ж', 1252), '?');
  EXPECT_EQ(AnsiCharToChar('\xC6', 1251), u'Ж');
}

TEST_F(CodePageTest, Utf8AndUnsupportedCodePages) {
  EXPECT_EQ(AnsiToString("\xD0\x96", CP_UTF8), u"Ж");
  EXPECT_EQ(StringToAnsi(u"Ж", CP_UTF8), "\xD0\x96");
  EXPECT_EQ(AnsiToString("a\xFF", CP_UTF8), u"a\uFFFD");  // malformed UTF-8
  EXPECT_FALSE(IsSupportedCodePage(12345));
  // The message matters here as well as the type, so the exception is caught by hand. FAIL() ends
  // the test if nothing is thrown.
  try {
    AnsiToString("x", 12345);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Code page 12345 is not supported");
  }
  EXPECT_THROW(StringToAnsi(u"x", 12345), EConvertError);
  EXPECT_THROW(SetACP(12345), EConvertError);
  // CP_ACP stands for the current process page, so it cannot itself be the page that is set.
  EXPECT_THROW(SetACP(CP_ACP), EConvertError);
}

TEST_F(CodePageTest, MultiByteAndOtherCodePagesThroughTheCLibrary) {
  // Whether these pages exist depends on the C library's converters. Only 932 is probed, and
  // without it the whole test is skipped.
  if (!IsSupportedCodePage(932)) GTEST_SKIP() << "the C library has no CP932 converter";
  struct Case {
    Word cp;
    const char* bytes;
    const char16_t* text;
  } cases[] = {
      {932, "\x93\xfa\x96\x7b\x8c\xea", u"日本語"},
      {936, "\xd6\xd0\xce\xc4", u"中文"},
      {949, "\xc7\xd1\xb1\xdb", u"한글"},
      {950, "\xa4\xa4\xa4\xe5", u"中文"},
      {20866, "\xf0\xd2\xc9\xd7\xc5\xd4", u"Привет"},
      {10000, "\x8a", u"ä"},
      {28595, "\xbf", u"П"},
      {437, "\x84\xc4", u"ä─"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToString(c.bytes, c.cp), String(c.text)) << c.cp;
    EXPECT_EQ(StringToAnsi(c.text, c.cp), std::string(c.bytes)) << c.cp;
  }
  // Characters the code page lacks become '?', one per character.
  EXPECT_EQ(StringToAnsi(u"a\u0416\U0001F600b", 932), "a\x84\x47?b");
  // The emoji is two UTF-16 units but one character, so three characters give three bytes.
  EXPECT_EQ(StringToAnsi(u"aä😀", 20866), "a??");
  // A truncated double-byte sequence decodes to U+FFFD instead of reading past the end.
  EXPECT_EQ(AnsiToString("a\x93", 932), u"a\uFFFD");
  // From here on, calls without a page argument use 932. TearDown undoes it.
  SetACP(932);
  EXPECT_EQ(AnsiToString("\x93\xfa"), u"日");
}

TEST_F(CodePageTest, ProcessWideCodePages) {
  SetACP(1251);
  SetOEMCP(866);
  EXPECT_EQ(GetACP(), 1251);
  EXPECT_EQ(StringToAnsi(u"Ж"), "\xC6");
  EXPECT_EQ(AnsiToString("\xC6"), u"Ж");
  // In 866 the capitals start at 0x80, so the same Ж is 0x86 here and 0xC6 in 1251.
  EXPECT_EQ(StringToOem(u"Ж"), "\x86");
  EXPECT_EQ(OemToString("\x86"), u"Ж");
  SetACP(1252);
  // The same byte now reads differently, which shows that the default page is looked up at the
  // time of the call.
  EXPECT_EQ(AnsiToString("\xC6"), u"Æ");
  EXPECT_EQ(ResolveCodePage(CP_ACP), 1252);
  // SetACP leaves the OEM page alone, so this is still the 866 set above.
  EXPECT_EQ(ResolveCodePage(CP_OEMCP), 866);

  EXPECT_EQ(CodePageFromLocale("ru_RU.UTF-8"), 1251);
  EXPECT_EQ(CodePageFromLocale("uk_UA"), 1251);
  EXPECT_EQ(CodePageFromLocale("be_BY.UTF-8"), 1251);
  // The @latin modifier overrides what the language alone would suggest: Serbian in Latin script
  // needs the Central European page.
  EXPECT_EQ(CodePageFromLocale("sr_RS@latin"), 1250);
  EXPECT_EQ(CodePageFromLocale("pl_PL.UTF-8"), 1250);
  EXPECT_EQ(CodePageFromLocale("el_GR"), 1253);
  EXPECT_EQ(CodePageFromLocale("en_US.UTF-8"), 1252);
  EXPECT_EQ(CodePageFromLocale("C"), 1252);
  EXPECT_EQ(CodePageFromLocale(""), 1252);

  EXPECT_EQ(CharsetToCodePage(204), 1251);
  EXPECT_EQ(CharsetToCodePage(0), 1252);
  // Charsets 1 and 255 follow the process pages, 1252 and 866 at this point, instead of a fixed
  // number.
  EXPECT_EQ(CharsetToCodePage(1), GetACP());
  EXPECT_EQ(CharsetToCodePage(255), GetOEMCP());
  EXPECT_EQ(CharsetToCodePage(238), 1250);
  // An unknown charset is reported as 0, not by an exception.
  EXPECT_EQ(CharsetToCodePage(999), 0);
}
