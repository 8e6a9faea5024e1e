/*
 * Runs the report helpers for numbers, page ranges, streams, colours, files, bracketed text,
 * areas, message boxes and pictures, each on small inputs with known results. The tests do not
 * depend on one another, but several touch state shared by the whole process: the format settings,
 * the TMPDIR variable and the temporary folder. Each of these puts back what it changed and
 * removes its files, so the order of the tests does not matter. Tables of cases reuse one output
 * list where a helper must clear old content first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/classes/DialogService.h"
#include "report/model/frxUtils.h"

namespace {
// Runs a test body with the given decimal separator and restores the settings.
struct DecimalSeparatorScope {
  // The member initialiser copies the settings before the body changes the separator; the reverse
  // order would save the changed value.
  explicit DecimalSeparatorScope(Char sep) : saved(FormatSettings) { FormatSettings.DecimalSeparator = sep; }
  // Restoring in the destructor also covers a body that leaves early through an exception or a
  // failed ASSERT.
  ~DecimalSeparatorScope() { FormatSettings = saved; }
  TFormatSettings saved;
};
}  // namespace

// Either separator is accepted whatever the locale says, so each text is tried under both
// settings. Blanks are dropped wherever they stand: " 1 234,5 " is read as 1234.5.
TEST(frxUtilsNumbers, TextToNumberAcceptsBothSeparators) {
  for (Char sep : {u'.', u','}) {
    DecimalSeparatorScope scope(sep);
    EXPECT_EQ(TextToNumber(u"12,5"), 12.5L);
    EXPECT_EQ(TextToNumber(u"12.5"), 12.5L);
    EXPECT_EQ(TextToNumber(u"1 000"), 1000.0L);
    EXPECT_EQ(TextToNumber(u" 1 234,5 "), 1234.5L);
    // A point before a comma is not taken for a thousands mark; two separators in one text are an
    // error.
    EXPECT_THROW(TextToNumber(u"1.234,5"), EConvertError);
    EXPECT_THROW(TextToNumber(u"abc"), EConvertError);
    EXPECT_TRUE(IsNumberText(u"-3.25"));
    EXPECT_FALSE(IsNumberText(u"3x"));
    EXPECT_FALSE(IsNumberText(u""));
  }
}

TEST(frxUtilsNumbers, NumberToTextAndFixedPoint) {
  {
    DecimalSeparatorScope scope(u',');
    // Whole values print without decimals, others with two and the locale's separator: 2 gives
    // "2", 2.5 gives "2,50".
    EXPECT_EQ(NumberToText(2), u"2");
    EXPECT_EQ(NumberToText(-12), u"-12");
    // 1e30 is whole but far above the 64-bit limit of about 9.2e18, so it must not pass through an
    // integer and is expected as FloatToStr prints it.
    EXPECT_EQ(NumberToText(1e30L), FloatToStr(1e30L));  // beyond 64-bit integers
    EXPECT_EQ(NumberToText(2.5), u"2,50");
    EXPECT_EQ(NumberToText(3.14159), u"3,14");
    EXPECT_EQ(FormatFixedPoint(2, u'.', 1234.5), u"1234.50");  // whatever the locale
  }
  EXPECT_EQ(FormatFixedPoint(0, u'.', 2.6), u"3");
  // The separator is the one passed in, and the value is rounded: -1.2346 with three places
  // becomes -1,235.
  EXPECT_EQ(FormatFixedPoint(3, u',', -1.2346), u"-1,235");
  EXPECT_EQ(FormatFixedPoint(2, u'.', 1234567.891), u"1234567.89");
}

// Order and duplicates are kept, and an open range runs to the last page. Clipping applies to the
// end of a range but not to a single number: with 6 pages, "12,5-12" gives 12, 5 and 6. A range
// starting past the end yields its first number, while a reversed range yields nothing.
TEST(frxUtilsPages, ExpandPageRanges) {
  struct Case {
    const char16_t* text;
    Integer total;
    std::vector<String> pages;
  } cases[] = {
      {u"1,3,5-7", 10, {u"1", u"3", u"5", u"6", u"7"}},
      {u"8-", 10, {u"8", u"9", u"10"}},
      {u" 2 - 4 ", 10, {u"2", u"3", u"4"}},
      {u"5-3", 10, {}},
      {u"", 10, {}},
      {u"3,1,3", 10, {u"3", u"1", u"3"}},
      {u"2-999999999", 4, {u"2", u"3", u"4"}},  // a range stops at the last page
      {u"12,5-12", 6, {u"12", u"5", u"6"}},
      {u"7-9", 5, {u"7"}},  // no page, but not the empty list that stands for all pages
  };
  TStringList list;
  for (const auto& c : cases) {
    // A leftover entry before each call shows that the list is cleared, even when the result is
    // empty.
    list.Add(u"stale");
    ExpandPageRanges(c.text, &list, c.total);
    EXPECT_EQ(list.ToVector(), c.pages) << StringToUtf8(c.text);
  }
  // A missing start, an empty item, letters or a second dash raise an error rather than being
  // skipped.
  for (const char16_t* bad : {u"-", u"1,,2", u"-3", u"a-b", u"1-2-x"})
    EXPECT_THROW(ExpandPageRanges(bad, &list, 3), EConvertError) << StringToUtf8(bad);
}

TEST(frxUtilsStreams, ChecksumHexAndSplit) {
  TStringStream abc(AnsiString("abc"));
  // The checksum covers the stream from its beginning wherever the position stands, and the
  // position is put back afterwards. The expected value is the CRC-32 of all three bytes.
  abc.SetPosition(2);
  EXPECT_EQ(ComputeStreamChecksum(&abc), 0x352441C2u);
  EXPECT_EQ(abc.Position(), 2);

  TMemoryStream ms;
  ms.WriteBuffer("\x00\x1F\xAB\xFF", 4);
  // Writing left the position at the end, so the encoder has to start from the beginning by
  // itself.
  EXPECT_EQ(EncodeStreamHex(&ms), u"001FABFF");
  TMemoryStream out;
  DecodeStreamHex(u"001fAbFF", &out);
  EXPECT_EQ(out.Bytes(), std::string("\x00\x1F\xAB\xFF", 4));
  TMemoryStream partial;
  DecodeStreamHex(u"41zz42", &partial);  // stops at the first pair that is not hexadecimal
  // Three pairs give three bytes. 41 becomes "A", decoding stops at zz, and the remaining bytes
  // stay zero; the valid 42 after it is not decoded.
  EXPECT_EQ(partial.Bytes(), std::string("A\0\0", 3));

  struct Case {
    const char16_t* text;
    std::vector<String> parts;
  } cases[] = {
      {u"a,,b,", {u"a", u"", u"b"}},
      {u"", {}},
      {u",", {u""}},
      {u"x", {u"x"}},
      {u",a", {u"", u"a"}},
  };
  // A delimiter ends a part, so "a,,b," has three parts with no empty one at the end, and "," has
  // one empty part. The list is reused without clearing, which the helper must do.
  TStringList list;
  for (const auto& c : cases) {
    SplitToStrings(c.text, &list, u',');
    EXPECT_EQ(list.ToVector(), c.parts) << StringToUtf8(c.text);
  }
}

TEST(frxUtilsColors, HtmlHex) {
  EXPECT_EQ(ColorToHtmlHex(clRed), u"#FF0000");
  // The colour value keeps red in its lowest byte while HTML puts red first, so 1, 2, 255 must
  // come out as 0102FF and not reversed.
  EXPECT_EQ(ColorToHtmlHex(RGB(1, 2, 255)), u"#0102FF");
  EXPECT_EQ(ColorToHtmlHex(clWhite), u"#FFFFFF");
  // The actual button colour depends on the system, so the expected text is built from the
  // resolved value.
  TColorRef face = ColorToRGB(clBtnFace);  // system colours resolved first
  EXPECT_EQ(ColorToHtmlHex(clBtnFace),
            Format(u"#%.2X%.2X%.2X", {Integer(GetRValue(face)), Integer(GetGValue(face)), Integer(GetBValue(face))}));
}

TEST(frxUtilsFiles, TempFilesAndPaths) {
  String name = CreateTempFileName();
  // The call creates the file as well as naming it, so the caller has to delete it.
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ExtractFilePath(name), QueryTempFolder());
  EXPECT_EQ(ExtractFileName(name).substr(0, 2), u"fr");
  DeleteFile(name);

  // The process id keeps test processes running at the same time out of each other's folder.
  String dir = QueryTempFolder() + u"frxutils_" + IntToStr(static_cast<Int64>(::getpid()));
  ForceDirectories(dir);
  String inDir = CreateTempFileInFolder(dir);  // delimiter added
  EXPECT_EQ(ExtractFilePath(inDir), dir + u"/");
  DeleteFile(inDir);
  RemoveDir(dir);
  try {
    // A missing folder is not created; the error has to name it.
    CreateTempFileInFolder(u"/no/such/folder");
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message().find(u"/no/such/folder"), String::npos);
  }
  EXPECT_FALSE(QueryExeFileName().empty());
  EXPECT_EQ(QueryExeFolder(), ExtractFilePath(QueryExeFileName()));
  EXPECT_EQ(ToBackslashPath(u"a/b/c"), u"a\\b\\c");
  EXPECT_EQ(QueryTempFolder().back(), u'/');

  // A temporary folder with a long path is used as it is.
  String deep = dir + u"/" + String(150, u'd') + u"/" + String(150, u'e');
  // The folder was removed above, so this builds three levels. The two long names alone add 300
  // characters, more than a fixed buffer of 260 could hold.
  ASSERT_TRUE(ForceDirectories(deep));
  const char* saved = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may no longer be valid after setenv.
  std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", StringToUtf8(deep).c_str(), 1);
  String inDeep = CreateTempFileName();
  // A variable that was unset has to be removed again, since an empty one is not the same. This
  // happens before the checks so that later tests see the old folder.
  if (saved) ::setenv("TMPDIR", savedValue.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(ExtractFilePath(inDeep), deep + u"/");
  EXPECT_TRUE(FileExists(inDeep));
  DeleteFile(inDeep);
  // Folders are removed from the innermost outwards, because a folder must be empty to be removed.
  RemoveDir(deep);
  RemoveDir(ExtractFileDir(deep));
  RemoveDir(dir);
}

// The new content goes to a temporary file beside the target and replaces it after the writer has
// returned, so a failed write leaves the old file whole.
TEST(frxUtilsFiles, SaveThroughTempFileKeepsTheOldFileWhenWritingFails) {
  const String name = QueryTempFolder() + u"frxutils_save_" + IntToStr(static_cast<Int64>(::getpid())) + u".txt";
  auto write = [](const char* text) {
    // The callback keeps just the pointer, which is enough because the texts passed in are
    // literals that live as long as the program.
    return [text](TStream* s) { s->WriteBuffer(text, static_cast<Integer>(std::strlen(text))); };
  };
  // Opens the file anew on each call and closes it on return, so no open handle stands in the way
  // of the next replacement.
  auto content = [&] {
    TFileStream f(name, fmOpenRead);
    std::string s(static_cast<std::size_t>(f.Size()), '\0');
    f.ReadBuffer(s.data(), static_cast<Integer>(s.size()));
    return s;
  };
  frxSaveThroughTempFile(name, write("first"));
  EXPECT_EQ(content(), "first");
  frxSaveThroughTempFile(name, write("second"));  // an existing file is replaced
  EXPECT_EQ(content(), "second");
  EXPECT_THROW(frxSaveThroughTempFile(name,
                                      [](TStream* s) {
                                        // Some bytes are written before the failure, so the test
                                        // would notice if they reached the target. The writer's
                                        // own exception must come through to the caller.
                                        s->WriteBuffer("half", 4);
                                        throw EInOutError(u"disk full");
                                      }),
               EInOutError);
  EXPECT_EQ(content(), "second");
  // No temporary file is left in the folder (they are hidden names beside the file).
  const auto leftovers = [&] {
    // The leading dot matches the temporary files and not the target itself, whose name lacks it;
    // the process id leaves out files of other runs.
    const std::string stem = ".frxutils_save_" + std::to_string(::getpid());
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(StringToUtf8(QueryTempFolder())))
      n += e.path().filename().string().rfind(stem, 0) == 0;
    return n;
  };
  EXPECT_EQ(leftovers(), 0);
  // A target that cannot be replaced (a folder) raises, saying why, and leaves nothing.
  const String dir = name + u".dir";
  ForceDirectories(dir);
  try {
    frxSaveThroughTempFile(dir, write("x"));
    ADD_FAILURE() << "a folder was written over";
  } catch (const EFileWriteError& e) {
    EXPECT_EQ(e.Message(), u"Cannot write \"" + dir + u"\": a folder of that name is in the way.");
  }
  EXPECT_EQ(leftovers(), 0);
  RemoveDir(dir);
  DeleteFile(name);
}

// Positions count from 1, and the end is the last character of the closing delimiter: in "x <%a%>
// y" the opening stands at 3 and the end is 7. Nested pairs are balanced, and delimiters inside
// single or double quotes do not count. Without an opening delimiter the result is empty and the
// end equals the start.
TEST(frxUtilsText, FindBracketedExpression) {
  struct Case {
    const char16_t* text;
    const char16_t* open;
    const char16_t* close;
    Integer start;
    const char16_t* result;
    Integer end;
  } cases[] = {
      {u"A [B [C]] D", u"[", u"]", 3, u"B [C]", 9},
      {u"[x ']' y]", u"[", u"]", 1, u"x ']' y", 9},
      {u"[a \"]\" b]", u"[", u"]", 1, u"a \"]\" b", 9},
      {u"x <%a%> y", u"<%", u"%>", 3, u"a", 7},
      {u"abc", u"[", u"]", 1, u"", 1},         // no opening delimiter at start
      {u"", u"[", u"]", 1, u"", 1},
      {u"[abc", u"[", u"]", 1, u"ab", 4},      // unterminated: up to the last character
  };
  for (const auto& c : cases) {
    // Neither starting value is an expected result, so a call that leaves result or end untouched
    // fails.
    String result = u"junk";
    Integer end = 0, start = c.start;
    FindBracketedExpression(c.text, c.open, c.close, result, end, start);
    EXPECT_EQ(result, c.result) << StringToUtf8(c.text);
    EXPECT_EQ(end, c.end) << StringToUtf8(c.text);
  }
}

TEST(frxUtilsGeometry, RectAreas) {
  TfrxRectArea a(0, 0, 10, 10), b(10, 0, 20, 10), c(9.99L, 5, 20, 20);
  EXPECT_FALSE(a.InterceptsX(&b));
  EXPECT_TRUE(a.InterceptsX(&c));
  EXPECT_TRUE(a.InterceptsY(&c));
  EXPECT_EQ(a.InterceptX(&b), nullptr);
  // The overlap is a new object that the caller must delete; null means there is none. Along X it
  // runs from 9.99, the larger start, to 10, the smaller end.
  std::unique_ptr<TfrxRectArea> x(a.InterceptX(&c));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->X, 9.99L);
  EXPECT_EQ(x->X1, 10.0L);
  std::unique_ptr<TfrxRectArea> y(a.InterceptY(&c));
  ASSERT_TRUE(y);
  EXPECT_EQ(y->Y, 5.0L);
  EXPECT_EQ(y->Y1, 10.0L);
  // A component's area is taken from its absolute position and its size.
  struct Placed {
    // The constructor takes any type with these four methods, so no real component is needed. The
    // right edge is left plus width, 30 + 100 = 130.
    Extended AbsLeft() const { return 30; }
    Extended AbsTop() const { return 40.5L; }
    Extended Width() const { return 100; }
    Extended Height() const { return 18.9L; }
  } placed;
  TfrxRectArea p(&placed);
  EXPECT_EQ(p.X, 30.0L);
  EXPECT_EQ(p.Y, 40.5L);
  EXPECT_EQ(p.X1, 130.0L);
  // The same sum is written out because 18.9 has no exact binary value and a rounded constant
  // might differ.
  EXPECT_EQ(p.Y1, 40.5L + 18.9L);
  TfrxRect r = MakeFloatRect(1, 2, 3, 4);
  EXPECT_EQ(r.Bottom, 4.0L);
  EXPECT_EQ(MakeFloatPoint(5, 6).Y, 6.0L);
}

// While the responder exists the boxes are recorded in Shown() instead of waiting for a user. The
// helpers take just the text; title and type come from the helper called.
TEST(frxUtilsMessages, BoxesTakeCaptionsFromTheStringTable) {
  TTestDialogResponder responder;
  ShowErrorBox(u"bad");
  ShowInfoBox(u"fyi");
  ASSERT_EQ(responder.Shown().size(), 2u);
  EXPECT_EQ(responder.Shown()[0].Title, u"Error");
  EXPECT_EQ(responder.Shown()[0].Text, u"bad");
  EXPECT_EQ(responder.Shown()[0].DlgType, mtError);
  EXPECT_EQ(responder.Shown()[1].Title, u"Information");
}

TEST(frxUtilsMessages, ErrorsReportedBySilentMode) {
  // Options and Report offer just the two calls the report overload needs to reach the mode, so
  // the test runs without a real report.
  struct Options {
    TfrxSilentMode Mode;
    TfrxSilentMode NewSilentMode() const { return Mode; }
  };
  struct Report {
    Options Engine;
    const Options* EngineOptions() const { return &Engine; }
  };
  TTestDialogResponder responder;
  ReportErrorBySilentMode(simSilent, u"quiet");
  // Silent mode drops the error altogether: no box and no exception.
  EXPECT_TRUE(responder.Shown().empty());
  ReportErrorBySilentMode(simMessageBoxes, u"shown");
  ASSERT_EQ(responder.Shown().size(), 1u);
  EXPECT_EQ(responder.Shown()[0].Text, u"shown");
  EXPECT_EQ(responder.Shown()[0].Title, u"Error");
  EXPECT_EQ(responder.Shown()[0].DlgType, mtError);
  try {
    ReportErrorBySilentMode(simReThrow, u"raised");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"raised");
  }
  Report report{{simMessageBoxes}};
  ReportErrorBySilentMode(&report, u"by the report");
  ASSERT_EQ(responder.Shown().size(), 2u);
  EXPECT_EQ(responder.Shown()[1].Text, u"by the report");
  // The mode is read at each call, so changing it on the same report takes effect at once: the
  // next error is raised and no third box appears.
  report.Engine.Mode = simReThrow;
  EXPECT_THROW(ReportErrorBySilentMode(&report, u"again"), Exception);
  EXPECT_EQ(responder.Shown().size(), 2u);
  EXPECT_EQ(GetEnumName(TypeInfo<TfrxSilentMode>(), simReThrow), u"simReThrow");
}

TEST(frxUtilsPictures, StripCuttingAndMaskedDrawing) {
  // 320 by 160 pixels cut into 16 by 16 cells gives 20 columns and 10 rows, 200 pictures. With a
  // second list they are shared evenly, 100 each; without one all 200 go to the single list.
  TBitmap strip(320, 160, pf24bit);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Bounds(0, 0, 320, 160));
  TImageList list(16, 16), disabled(16, 16);
  SplitStripToImageList(&strip, 16, 16, &disabled, &list);
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(disabled.Count(), 100);
  TImageList plain(16, 16);
  SplitStripToImageList(&strip, 16, 16, nullptr, &plain);
  EXPECT_EQ(plain.Count(), 200);

  // A 4x4 bitmap whose bottom-left pixel (transparent colour) is white, with a red centre.
  TBitmap bmp(4, 4, pf24bit);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(Bounds(0, 0, 4, 4));
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect(Bounds(1, 1, 2, 2));
  TBitmap dest(10, 10, pf24bit);
  dest.Canvas()->Brush()->SetColor(clBlue);
  dest.Canvas()->FillRect(Bounds(0, 0, 10, 10));
  // Drawn at (2, 2), so dest (2, 2) shows the white corner, which is transparent and leaves blue,
  // and dest (3, 3) shows the red pixel (1, 1).
  DrawBitmapMasked(dest.Canvas(), 2, 2, &bmp);
  // A null bitmap draws nothing.
  DrawBitmapMasked(dest.Canvas(), 0, 0, nullptr);
  EXPECT_EQ(ColorToRGB(dest.Canvas()->Pixel(2, 2)), ColorToRGB(clBlue));  // transparent
  EXPECT_EQ(ColorToRGB(dest.Canvas()->Pixel(3, 3)), ColorToRGB(clRed));

  TBitmap dest2(8, 8, pf24bit);
  dest2.Canvas()->Brush()->SetColor(clBlue);
  dest2.Canvas()->FillRect(Bounds(0, 0, 8, 8));
  // The 4x4 picture is doubled, so dest (3, 3) comes from source pixel (1, 1), which is red, and
  // the white corner is left out as transparent.
  DrawGraphicStretched(dest2.Canvas(), Bounds(0, 0, 8, 8), &bmp, clWhite, true, false, false);
  EXPECT_EQ(ColorToRGB(dest2.Canvas()->Pixel(0, 0)), ColorToRGB(clBlue));
  EXPECT_EQ(ColorToRGB(dest2.Canvas()->Pixel(3, 3)), ColorToRGB(clRed));
  // Without transparency the white corner now covers the blue that the call above left there.
  DrawGraphicStretched(dest2.Canvas(), Bounds(0, 0, 8, 8), &bmp, clWhite, false, true, false);
  EXPECT_EQ(ColorToRGB(dest2.Canvas()->Pixel(0, 0)), ColorToRGB(clWhite));

  // High quality smooths: a black and a white pixel stretched over eight give grey between
  // them; the canvas's own stretch mode is left as it was.
  TBitmap pair(2, 1, pf24bit);
  pair.Canvas()->SetPixel(0, 0, clBlack);
  pair.Canvas()->SetPixel(1, 0, clWhite);
  TBitmap wide(8, 1, pf24bit);
  DrawGraphicStretched(wide.Canvas(), Bounds(0, 0, 8, 1), &pair, clFuchsia, false, true, false);
  // Pixel 3 lies just left of the middle of eight, where black meets white. Plain pixel copying
  // would give exactly 0 or 255 there; smoothing gives something between.
  const Integer red = GetRValue(ColorToRGB(wide.Canvas()->Pixel(3, 0)));
  EXPECT_GT(red, 0);
  EXPECT_LT(red, 255);
  EXPECT_EQ(wide.Canvas()->GetStretchBltMode(), COLORONCOLOR);
}
