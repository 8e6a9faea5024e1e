// Text layout and HTML-like tags, with the synthetic font service: at 12 points a character
// of the 600-dpi layout is 50 units wide (51 bold) and 100 high, so one character is 8
// report units and a line 16; on a 96-dpi canvas at scale 1 a character is 8 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxGraphicUtils.h"

namespace {

struct TOpts {
  bool WordWrap = true, Tags = true, RTL = false, WordBreak = false, Clipped = false, Wysiwyg = true;
  Integer Rotation = 0;
  Extended Gap = 0, CharSpacing = 0, LineSpacing = 0;
  Extended ScaleX = 1, ScaleY = 1, PrintScale = 1;
  Integer FontSize = 12;
  TFontStyles Style;
};

std::vector<String> LinesOf(const TfrxDrawText& dt) {
  std::vector<String> r;
  for (Integer i = 0; i < dt.Lines()->Count(); ++i) r.push_back(dt.Lines()->Strings(i));
  return r;
}

std::string Show(const std::vector<String>& lines) {
  std::string s;
  for (auto& l : lines) s += "[" + StringToUtf8(l) + "]";
  return s;
}

// A canvas that records like a metafile and reports itself as a printer.
class TRecordingPrinterCanvas : public TMetafileCanvas {
 public:
  TRecordingPrinterCanvas(TMetafile* mf, Integer dpi) : TMetafileCanvas(mf), FDpi(dpi) {}
  Integer GetDeviceCaps(int index) const override {
    if (index == TECHNOLOGY) return DT_RASPRINTER;
    if (index == LOGPIXELSX || index == LOGPIXELSY) return FDpi;
    return TMetafileCanvas::GetDeviceCaps(index);
  }

 private:
  Integer FDpi;
};

class DrawTextTest : public ::testing::Test {
 protected:
  TSyntheticFontScope FFonts;
  TfrxDrawText FDt;

  // Lays out the lines in a box of W x H report units at (0, 0).
  void Lay(const std::vector<String>& lines, Integer w, Integer h, const TOpts& o = {}) {
    LayRect(lines, Rect(0, 0, w, h), Rect(0, 0, Integer(w * o.ScaleX), Integer(h * o.ScaleY)), o);
  }
  void LayRect(const std::vector<String>& lines, TRect original, TRect scaled, const TOpts& o = {}) {
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(o.FontSize);
    font.SetStyle(o.Style);
    FDt.SetFont(&font);
    FDt.SetOptions(o.WordWrap, o.Tags, o.RTL, o.WordBreak, o.Clipped, o.Wysiwyg, o.Rotation);
    FDt.SetGaps(o.Gap, o.CharSpacing, o.LineSpacing);
    FDt.SetDimensions(o.ScaleX, o.ScaleY, o.PrintScale, original, scaled);
    TStringList text;
    for (auto& l : lines) text.Add(l);
    FDt.SetText(&text);
  }
  std::vector<TMetafileTextRun> Draw(TfrxHAlign h, TfrxVAlign v = vaTop) {
    TMetafile mf;
    {
      TMetafileCanvas c(&mf);
      FDt.DrawText(&c, h, v);
    }
    return mf.TextRuns();
  }
};

// ---- HTML tags ---------------------------------------------------------------------------

struct TExpanded {
  String Text;
  std::unique_ptr<TfrxHTMLTagsList> List;
  TfrxHTMLTag* Tag(Integer i) { return List->GetItems(List->Count() - 1)->GetItems(i); }
};

TExpanded Expand(const String& s, bool allow = true, TColor defColor = clBlack, Integer defSize = 12) {
  TExpanded e{s, std::make_unique<TfrxHTMLTagsList>()};
  e.List->SetDefaults(defColor, defSize, {});
  e.List->SetAllowTags(allow);
  e.List->ExpandHTMLTags(e.Text);
  return e;
}

TEST(HtmlTags, TagTableKeepsTextAndCountsPositions) {
  struct Case {
    const char16_t* in;
    bool allow;
    const char16_t* text;
    Integer lastPosition;  // Position of the last character's tag
  } cases[] = {
      {u"a<b>b</b>c", true, u"abc", 10},
      {u"H<sub>2</sub>O", true, u"H2O", 14},
      {u"<I>x</I><U>y</U>", true, u"xy", 12},              // upper-case tag names
      {u"<abc>x", true, u"<abc>x", 6},                     // unknown tags stay text
      {u"<q>x<zz>", true, u"<q>x<zz>", 8},
      {u"</b>>x", true, u"</b>>x", 6},                     // judged as a five-character tag only
      {u"<strike>s</strike><nowrap>n</nowrap>", true, u"sn", 27},
      {u"<font color=red>r</font>", true, u"r", 17},
      {u"<font color=  navy>r", true, u"r", 20},
      {u"<font color=\"#00ff00\">g", true, u"g", 23},
      {u"<font color=\"#GG0000\">x", true, u"<font color=\"#GG0000\">x", 23},  // malformed: text
      {u"<font color=nocolour>x", true, u"<font color=nocolour>x", 22},
      {u"<font color=>x", true, u"<font color=>x", 14},
      {u"<font color=red", true, u"<font color=red", 15},  // no ">"
      {u"<b></b>", true, u" ", 8},                         // only tags: one blank, one tag
      {u"", true, u" ", 1},
      {u"<b>x</b>", false, u"<b>x</b>", 8},                // tags off
  };
  for (const auto& c : cases) {
    TExpanded e = Expand(c.in, c.allow);
    SCOPED_TRACE(StringToUtf8(c.in));
    EXPECT_EQ(e.Text, c.text);
    TfrxHTMLTags* line = e.List->GetItems(0);
    ASSERT_EQ(line->Count(), Integer(String(c.text).size()));
    EXPECT_EQ(line->GetItems(line->Count() - 1)->Position, c.lastPosition);
    if (!c.allow)
      for (Integer i = 0; i < line->Count(); ++i) EXPECT_TRUE(line->GetItems(i)->Default);
  }
}

TEST(HtmlTags, FormattingAndChangeMarks) {
  {
    TExpanded e = Expand(u"a<b>b</b>c");
    EXPECT_TRUE(e.Tag(0)->Default);
    EXPECT_FALSE(e.Tag(1)->Default);
    EXPECT_TRUE(e.Tag(1)->Style.Contains(fsBold));
    EXPECT_FALSE(e.Tag(2)->Default);  // differs from the bold one
    EXPECT_FALSE(e.Tag(2)->Style.Contains(fsBold));
  }
  {
    TExpanded e = Expand(u"H<sub>2</sub>O");
    EXPECT_EQ(e.Tag(1)->AddY, 1);
    EXPECT_TRUE(e.Tag(1)->Small);
    EXPECT_EQ(e.Tag(1)->Size, 8);  // round(12 / 1.5)
    EXPECT_EQ(e.Tag(2)->Size, 12);
    EXPECT_FALSE(e.Tag(2)->Small);
    EXPECT_EQ(e.Tag(2)->Position, 14);
  }
  {
    TExpanded e = Expand(u"<sup>x</sub>y<b><b>z</b>w<strike>s");
    EXPECT_EQ(e.Tag(0)->AddY, 0);
    EXPECT_EQ(e.Tag(0)->Size, 8);
    EXPECT_EQ(e.Tag(1)->Size, 12);  // closers are interchangeable
    EXPECT_TRUE(e.Tag(2)->Style.Contains(fsBold));
    EXPECT_FALSE(e.Tag(3)->Style.Contains(fsBold));  // closers do not nest
    EXPECT_TRUE(e.Tag(4)->Style.Contains(fsStrikeOut));
  }
  // Colours: a name gets "cl" in front; hexadecimal digits are red-green-blue.
  EXPECT_EQ(Expand(u"<font color=red>x").Tag(0)->Color, clRed);
  EXPECT_EQ(Expand(u"<font color=\"#FF0000\">x").Tag(0)->Color, 255);
  EXPECT_EQ(Expand(u"<FONT COLOR=\"#0000ff\">x").Tag(0)->Color, clBlue);
  EXPECT_EQ(Expand(u"<font color=\"#FF0000\">x</font>y").Tag(1)->Color, clBlack);
  // The very first tag is compared with the defaults.
  EXPECT_FALSE(Expand(u"<b>x").Tag(0)->Default);
  EXPECT_TRUE(Expand(u"x").Tag(0)->Default);
}

TEST(HtmlTags, NoWrapBlanksAreNotBreaks) {
  TExpanded e = Expand(u"a <nowrap>b c</nowrap> d");
  EXPECT_EQ(e.Text, u"a b c d");
  EXPECT_FALSE(e.Tag(1)->DontWRAP);
  EXPECT_TRUE(e.Tag(3)->DontWRAP);
  EXPECT_FALSE(e.Tag(5)->DontWRAP);

  TSyntheticFontScope fonts;
  TfrxDrawText dt;
  TFont font;
  font.SetSize(12);
  dt.SetFont(&font);
  dt.SetOptions(true, true, false, false, false, true, 0);
  dt.SetDimensions(1, 1, 1, Rect(0, 0, 48, 100), Rect(0, 0, 48, 100));
  TStringList text;
  text.Add(u"aa <nowrap>bb cc</nowrap>");
  dt.SetText(&text);
  // Six characters fit; the blank inside the no-wrap region is not used.
  EXPECT_EQ(Show(LinesOf(dt)), "[aa][bb cc]");
}

TEST(HtmlTags, ListStateAfterCreateAndLineOperations) {
  TfrxHTMLTagsList list;
  EXPECT_EQ(list.Position(), 0);
  EXPECT_TRUE(list.AllowTags());
  String s = u"ab";
  list.ExpandHTMLTags(s);
  EXPECT_EQ(list.GetItems(0)->GetItems(0)->Position, 0);  // counted from 0 without defaults
  EXPECT_EQ(list.GetItems(0)->GetItems(0)->Color, 0);
  EXPECT_EQ(list.PreviousTag(), list.GetItems(0)->GetItems(0));

  list.SetDefaults(clBlack, 10, {});
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PreviousTag(), nullptr);
  list.StartLine();  // no line yet: nothing happens
  EXPECT_EQ(list.Count(), 0);
  s = u"abcdef";
  list.ExpandHTMLTags(s);
  list.SplitLine(4, true);  // a hyphen was added after "abcd"
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItems(0)->Count(), 5);
  EXPECT_EQ(list.GetItems(0)->GetItems(4)->Position, 4);
  EXPECT_EQ(list.GetItems(1)->Count(), 2);
  EXPECT_EQ(list.GetItems(1)->GetItems(0)->Position, 5);
  list.SplitLine(1, false);  // the new first tag takes the old line's last values
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetItems(2)->GetItems(0)->Position, 5);
  list.SplitLine(5, false);  // not more tags than that: no new line
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW(list.GetItems(3), EListError);
  EXPECT_THROW(list.GetItems(0)->GetItems(9), EListError);
}

TEST(HtmlTags, FillCharWidths) {
  TSyntheticFontScope fonts;
  TBitmap bmp(1, 1);
  TCanvas* c = bmp.Canvas();
  c->Font()->SetHeight(-100);  // 50 per character, 51 bold
  TfrxHTMLTagsList list;
  list.SetDefaults(clBlack, 12, {});
  String s = u"a<b>bc</b>d<sub>e</sub>";
  list.ExpandHTMLTags(s);
  std::vector<Int64> w;
  EXPECT_EQ(list.FillCharWidths(w, s, false, false, 2, 0, c), 52 + 53 + 53 + 52 + 35);
  EXPECT_EQ(w, (std::vector<Int64>{52, 53, 53, 52, 35}));  // round(52 / 1.5) = 35
  EXPECT_EQ(list.FillCharWidths(w, s, false, true, 0, 0, c), 50 + 51 + 51 + 50 + 33);
  EXPECT_EQ(w, (std::vector<Int64>{50, 101, 152, 202, 235}));
  // Marks are read, never consumed; the canvas keeps the last run's style.
  EXPECT_FALSE(list.GetItems(0)->GetItems(1)->Default);
  EXPECT_TRUE(c->Font()->Style().Empty());

  // Extents of exactly 32767 are taken as capped and measured again: the widths stay.
  c->Font()->SetHeight(-14);  // 7 per character: entry 4680 is 32767
  TfrxHTMLTagsList plain;
  plain.SetDefaults(clBlack, 12, {});
  String longLine(6000, u'x');
  plain.ExpandHTMLTags(longLine);
  EXPECT_EQ(plain.FillCharWidths(w, longLine, false, true, 0, 0, c), 7 * 6000);
  EXPECT_EQ(w[4680], 32767);
  EXPECT_EQ(w[5999], 42000);
}

// Lines measured with the real font service are kept per font and line: every repeated
// measurement must equal a fresh one, whatever fonts were measured in between, and another
// installed service must not be answered from what the real one measured.
TEST(HtmlTags, RepeatedMeasurementsMatchFreshOnes) {
  TBitmap bmp(1, 1);
  TCanvas* c = bmp.Canvas();
  auto fresh = [&](const String& line) {
    TFontDesc d = FontDescOf(*c->Font());
    std::vector<double> adv(line.size());
    SystemFontService().GetAdvances(d, line, adv.data());
    std::vector<Int64> r;
    double sum = 0, prev = 0;
    for (double a : adv) {
      sum += a;
      r.push_back(static_cast<Int64>(std::llround(sum)) - static_cast<Int64>(std::llround(prev)));
      prev = sum;
    }
    return r;
  };
  struct TCase {
    const char16_t* Family;
    Integer Height;
    TFontStyles Style;
  };
  const TCase cases[] = {{u"Arial", -100, {}}, {u"Arial", -101, {}}, {u"Arial", -100, {fsBold}},
                         {u"Courier New", -100, {}}, {u"Times New Roman", -37, {fsItalic}}};
  const String lines[] = {u"Field 12", u"Wide WWW and narrow iii", u"x"};
  TfrxHTMLTagsList list;
  std::vector<Int64> w;
  for (int round = 0; round < 2; ++round) {
    for (const TCase& k : cases) {
      c->Font()->SetName(k.Family);
      c->Font()->SetHeight(k.Height);
      c->Font()->SetStyle(k.Style);
      for (String line : lines) {
        list.SetDefaults(clBlack, 12, k.Style);
        list.ExpandHTMLTags(line);
        list.FillCharWidths(w, line, false, false, 0, list.Count() - 1, c);
        EXPECT_EQ(w, fresh(line)) << StringToUtf8(k.Family) << " " << k.Height << " " << StringToUtf8(line)
                                  << " pass " << round;
      }
    }
  }
  // The same line and font with the synthetic service: its own widths (50 per character).
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-100);
  c->Font()->SetStyle({});
  TSyntheticFontScope fonts;
  String line = u"Field 12";
  list.SetDefaults(clBlack, 12, {});
  list.ExpandHTMLTags(line);
  EXPECT_EQ(list.FillCharWidths(w, line, false, false, 0, list.Count() - 1, c), 8 * 50);
}

// ---- wrapping ------------------------------------------------------------------------------

TEST_F(DrawTextTest, WrapLineCases) {
  struct Case {
    const char16_t* text;
    Integer width;
    bool wordBreak;
    const char* lines;
  } cases[] = {
      {u"aaaa bbbb", 48, false, "[aaaa][bbbb]"},          // a: the breaking blank stands nowhere
      {u"aa   bbbb", 48, false, "[aa  ][bbbb]"},          // a: only the last blank is dropped
      {u"abcdefghij", 48, false, "[abcdef][ghij]"},       // d: cut where it overflows
      {u"abcdefghij", 48, true, "[abcdef][ghij]"},        // c: Latin words have no syllables
      {u"abc", 4, false, "[a][b][c]"},                    // b: one character per line
      {u"a", 1, false, "[a]"},                            // one character is never wrapped
      {u"abcdef", 48, false, "[abcdef]"},                 // exactly as wide as the box
      {u"программирование", 48, true, "[прог-][рамми-][рова-][ние]"},  // c with syllables
      {u"мы программирование", 64, true, "[мы прог-][раммиро-][вание]"},  // a with a syllable
      {u"мы программирование", 64, false, "[мы][программ][ирование]"},
  };
  for (const auto& c : cases) {
    TOpts o;
    o.WordBreak = c.wordBreak;
    Lay({c.text}, c.width, 1000, o);
    EXPECT_EQ(Show(LinesOf(FDt)), c.lines) << StringToUtf8(c.text);
  }
  TOpts off;
  off.WordWrap = false;
  Lay({u"aaaa bbbb"}, 8, 1000, off);
  EXPECT_EQ(Show(LinesOf(FDt)), "[aaaa bbbb]");
}

TEST(DrawTextHyphenation, SyllableBreaks) {
  EXPECT_TRUE(ContainsVowel(u"ПО"));
  EXPECT_FALSE(ContainsVowel(u"О"));
  EXPECT_FALSE(ContainsVowel(u"ПРСТ"));
  EXPECT_EQ(FindSyllableBreaks(u"ДОМ"), std::vector<Integer>{});
  EXPECT_EQ(FindSyllableBreaks(u"ПРОГРАММА"), (std::vector<Integer>{3, 4, 7, 7}));
  EXPECT_EQ(FindSyllableBreaks(u"ВОЙНА"), (std::vector<Integer>{3}));  // no break before "Й"
  EXPECT_EQ(FindSyllableBreaks(u"ПОДЪЕЗД"), (std::vector<Integer>{2}));  // none before a sign
  EXPECT_EQ(FindSyllableBreaks(u"WINDOW"), std::vector<Integer>{});
  EXPECT_EQ(HyphenPrefix(u"программа.", 1, 6, 10), u"прог");
  EXPECT_EQ(HyphenPrefix(u"программа.", 1, 4, 10), u"");
  EXPECT_EQ(HyphenPrefix(u"abc", 5, 6, 3), u"");  // outside the line
}

TEST_F(DrawTextTest, ParagraphFlagsGapAndParaBreaks) {
  TOpts o;
  o.Gap = 16;  // the first line of a paragraph has room for 4 characters instead of 6
  Lay({u"aaaa bbbb cccc", u"", u"dd"}, 48, 1000, o);
  EXPECT_EQ(Show(LinesOf(FDt)), "[aaaa][bbbb][cccc][ ][dd]");
  std::vector<Integer> flags;
  for (Integer i = 0; i < 5; ++i) flags.push_back(FDt.LineFlags(i));
  EXPECT_EQ(flags, (std::vector<Integer>{1, 0, 2, 3, 3}));
  EXPECT_EQ(FDt.WrappedText(), u"aaaa\r\nbbbb\r\ncccc\r\n \r\ndd\r\n");
  EXPECT_EQ(FDt.GetInBoundsText(), u"aaaa bbbb cccc\r\n \r\ndd\r\n");
  FDt.SetParaBreaks(true, true);
  EXPECT_EQ(FDt.LineFlags(0), 0);
  EXPECT_EQ(FDt.LineFlags(4), 1);

  Lay({}, 48, 1000);
  EXPECT_EQ(FDt.Lines()->Count(), 0);
  EXPECT_EQ(FDt.CalcHeight(), 0);
  EXPECT_EQ(FDt.CalcWidth(), 0);
  EXPECT_TRUE(Draw(haLeft).empty());
}

TEST_F(DrawTextTest, Measures) {
  struct Case {
    Extended lineSpacing;
    Extended height;
  } heights[] = {{0, 5 * 16}, {2, 5 * 18}, {-4, 5 * 12 + 4}};
  for (const auto& c : heights) {
    TOpts o;
    o.LineSpacing = c.lineSpacing;
    Lay({u"aaaa bbbb cccc", u"", u"dd"}, 48, 1000, o);
    EXPECT_EQ(FDt.TextHeight(), 16);
    EXPECT_EQ(FDt.LineHeight(), 16 + c.lineSpacing);
    EXPECT_EQ(FDt.CalcHeight(), c.height);
  }
  // Widths run by run: bold characters are one unit wider.
  Lay({u"<b>ab</b>cd", u"abc"}, 1000, 1000);
  EXPECT_DOUBLE_EQ(double(FDt.CalcWidth()), 202 / 6.25);
  TOpts o;
  o.CharSpacing = 1;
  o.Gap = 4;
  Lay({u"abcd"}, 1000, 1000, o);
  // 200 + round(6.25 * 4 * 1) + round(6.25 * 4) on the paragraph's first line.
  EXPECT_DOUBLE_EQ(double(FDt.CalcWidth()), (200 + 25 + 25) / 6.25);
}

TEST_F(DrawTextTest, UnusedSpace) {
  struct Case {
    Integer height;
    Extended unused;
  } cases[] = {{47, 0.0001L}, {14, 0}, {50, 3}};
  for (const auto& c : cases) {
    Lay({u"a"}, 100, c.height);
    EXPECT_EQ(FDt.UnusedSpace(), c.unused) << c.height;
  }
}

TEST_F(DrawTextTest, GetOutBoundsText) {
  bool pb = true;
  // Everything fits: nothing changes.
  Lay({u"aaaa bbbb"}, 48, 100);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"");
  EXPECT_FALSE(pb);
  EXPECT_EQ(FDt.Lines()->Count(), 2);
  // Nothing fits: the whole text, with the style of its first character.
  Lay({u"aaaa bbbb"}, 48, 5);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\">aaaa bbbb\r\n");
  EXPECT_FALSE(pb);
  EXPECT_EQ(FDt.GetInBoundsText(), u"");
  TOpts off;
  off.Tags = false;
  Lay({u"aaaa bbbb"}, 48, 5, off);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"aaaa bbbb\r\n");
  // A cut inside a bold red run starts the rest in that run's colour and style.
  Lay({u"aaaa <font color=\"#FF0000\"><b>bbbb cccc</b></font>", u"dd"}, 48, 15);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#FF0000\"><b>bbbb cccc</b></font>\r\ndd\r\n");
  EXPECT_TRUE(pb);
  EXPECT_EQ(FDt.GetInBoundsText(), u"aaaa <font color=\"#FF0000\"><b>");
  EXPECT_EQ(Show(LinesOf(FDt)), "[aaaa]");
  // Italic and underline come in front of bold; system colours are resolved.
  Lay({u"a <b><i><u>b"}, 8, 15);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\"><u><i><b>b\r\n");
  // A cut at a blank inside a paragraph drops the blank.
  Lay({u"aaaa bbbb cccc"}, 48, 15);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\">bbbb cccc\r\n");
  EXPECT_EQ(FDt.GetInBoundsText(), u"aaaa");
  // A cut inside a word goes on at the first character not shown.
  Lay({u"abcdefghij"}, 48, 15);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\">ghij\r\n");
  EXPECT_EQ(FDt.GetInBoundsText(), u"abcdef");
  // A hyphen added by word breaking stays with the part that fits.
  TOpts wb;
  wb.WordBreak = true;
  Lay({u"мы программирование"}, 64, 15, wb);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\">раммирование\r\n");
  EXPECT_EQ(FDt.GetInBoundsText(), u"мы прог-");
  EXPECT_TRUE(pb);
  // The end of a paragraph: no paragraph break.
  Lay({u"aaaa", u"bbbb"}, 48, 15);
  EXPECT_EQ(FDt.GetOutBoundsText(pb), u"<font color=\"#000000\">bbbb\r\n");
  EXPECT_FALSE(pb);
}

TEST_F(DrawTextTest, DeleteTags) {
  Lay({u"x"}, 100, 100);
  EXPECT_EQ(FDt.DeleteTags(u"a<b>b</b><font color=red>c</font>"), u"abc");
  TOpts off;
  off.Tags = false;
  Lay({u"x"}, 100, 100, off);
  EXPECT_EQ(FDt.DeleteTags(u"a<b>b"), u"a<b>b");
}

// ---- drawing -------------------------------------------------------------------------------

TEST_F(DrawTextTest, Alignments) {
  Lay({u"aaaa bbbb"}, 48, 100);
  auto runs = Draw(haLeft);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Text, u"aaaa");
  EXPECT_EQ(runs[0].Origin, Point(0, 0));
  EXPECT_EQ(runs[0].Dx, (std::vector<Integer>{8, 8, 8, 8}));
  EXPECT_EQ(runs[0].FontHeight, -16);
  EXPECT_EQ(runs[1].Origin, Point(0, 16));
  EXPECT_EQ(runs[1].Options, 0u);

  Lay({u"aaaa bbbb"}, 48, 100);
  runs = Draw(haRight);
  EXPECT_EQ(runs[0].Origin, Point(16, 0));  // the line ends at the right edge, 48
  TOpts bold;
  bold.Style = {fsBold};
  Lay({u"aaaa bbbb"}, 48, 100, bold);
  // Target round(204 / 6.25) = 33: 48 - 33 + 1 - 1, and one pixel more for bold.
  EXPECT_EQ(Draw(haRight)[0].Origin.X, 14);
  Lay({u"aaaa bbbb"}, 48, 100);
  EXPECT_EQ(Draw(haCenter)[0].Origin, Point(8, 0));
  Lay({u"aaaa bbbb"}, 48, 100);
  runs = Draw(haLeft, vaBottom);
  EXPECT_EQ(runs[0].Origin, Point(0, 100 - 32));
  Lay({u"aaaa bbbb"}, 48, 100);
  EXPECT_EQ(Draw(haLeft, vaCenter)[0].Origin, Point(0, 34));

  // Justified: every line but the paragraph's last fills the line exactly through its blanks.
  Lay({u"aa bb cc dd"}, 72, 100);
  runs = Draw(haBlock);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Dx, (std::vector<Integer>{8, 8, 12, 8, 8, 12, 8, 8}));
  EXPECT_EQ(runs[1].Dx, (std::vector<Integer>{8, 8}));
  TOpts rtl;
  rtl.RTL = true;
  Lay({u"aa bb cc dd"}, 72, 100, rtl);
  runs = Draw(haBlock);
  EXPECT_EQ(runs[1].Origin.X, 72 - 16);  // the last line goes right with right-to-left reading
  EXPECT_EQ(runs[1].Options, Cardinal(ETO_RTLREADING));
  TOpts plain;
  plain.Wysiwyg = false;
  Lay({u"aa bb cc dd"}, 72, 100, plain);
  EXPECT_TRUE(Draw(haBlock)[0].Dx.empty());  // no advances: no justification

  // The paragraph gap indents the first line.
  TOpts gap;
  gap.Gap = 8;
  Lay({u"aaaa bbbb"}, 48, 100, gap);
  runs = Draw(haLeft);
  EXPECT_EQ(runs[0].Origin, Point(8, 0));
  EXPECT_EQ(runs[1].Origin, Point(0, 16));
}

TEST_F(DrawTextTest, ScreenAndPrinterFontHeights) {
  TOpts o;
  o.ScaleX = o.ScaleY = 2;
  Lay({u"ab"}, 100, 100, o);
  auto runs = Draw(haLeft);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].FontHeight, -32);
  EXPECT_EQ(runs[0].Dx, (std::vector<Integer>{16, 16}));

  // A 600-dpi printer at print scale 1: the height from the printer's resolution.
  Lay({u"ab", u"cd"}, 100, 100);
  TMetafile mf;
  {
    TRecordingPrinterCanvas c(&mf, 600);
    FDt.DrawText(&c, haLeft, vaTop);
  }
  runs = mf.TextRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].FontHeight, -100);
  EXPECT_EQ(runs[0].Dx, (std::vector<Integer>{50, 50}));
  EXPECT_EQ(runs[1].Origin, Point(0, 100));
}

TEST_F(DrawTextTest, RotationStartPoints) {
  struct Case {
    Integer rotation;
    TPoint start;
  } cases[] = {
      {0, {100, 100}},  {45, {100, 289}},  {90, {100, 300}},  {135, {289, 300}},
      {180, {300, 300}}, {225, {300, 111}}, {270, {300, 100}}, {315, {111, 100}},
      {-90, {300, 100}}, {-720, {100, 100}}, {1000, {116, 100}},  // 1000 = 280 + 2 * 360
  };
  for (const auto& c : cases) {
    TOpts o;
    o.Rotation = c.rotation;
    LayRect({u"ab"}, Rect(100, 100, 300, 300), Rect(100, 100, 300, 300), o);
    auto runs = Draw(haLeft);
    ASSERT_EQ(runs.size(), 1u) << c.rotation;
    EXPECT_EQ(runs[0].Origin, c.start) << c.rotation;
    EXPECT_EQ(runs[0].Orientation, FDt.Rotation() * 10) << c.rotation;
  }
}

TEST_F(DrawTextTest, SubAndSuperscriptOffsets) {
  Lay({u"H<sub>2</sub>O"}, 100, 100);
  auto runs = Draw(haLeft);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Origin, Point(0, 0));
  EXPECT_EQ(runs[1].Text, u"2");
  EXPECT_EQ(runs[1].Origin, Point(8, 8));  // down by its own size
  EXPECT_EQ(runs[1].FontHeight, -11);       // 8 points
  EXPECT_EQ(runs[2].Origin, Point(13, 0));  // after 8 + round(8 / 1.5)
  EXPECT_EQ(runs[2].FontHeight, -16);
  Lay({u"x<sup>2</sup>"}, 100, 100);
  runs = Draw(haLeft);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].Origin, Point(8, 0));  // keeps the line's top
}

TEST_F(DrawTextTest, TaggedRunsKeepTheirFormatting) {
  // A bold run that continues past a line break starts the next line bold; a colour that
  // begins a source line is drawn in that colour.
  Lay({u"aa <b>bbbb cc</b> dd", u"<font color=red>ee</font>"}, 48, 200);
  EXPECT_EQ(Show(LinesOf(FDt)), "[aa][bbbb][cc dd][ee]");
  auto runs = Draw(haLeft);
  ASSERT_EQ(runs.size(), 5u);
  std::vector<std::pair<String, bool>> texts;
  for (auto& r : runs) texts.push_back({r.Text, r.FontStyle.Contains(fsBold)});
  EXPECT_EQ(texts, (std::vector<std::pair<String, bool>>{
                       {u"aa", false}, {u"bbbb", true}, {u"cc", true}, {u" dd", false}, {u"ee", false}}));
  // Drawn bold at the width the layout gives: round(4 * 51 / 6.25) = 33 pixels.
  Integer sum = 0;
  for (Integer a : runs[1].Dx) sum += a;
  EXPECT_EQ(sum, 33);
  EXPECT_EQ(runs[4].Color, clRed);
}

// ---- bad input -----------------------------------------------------------------------------

TEST_F(DrawTextTest, BadInputEndsInALayout) {
  String million(1000000, u'a');
  for (size_t i = 7; i < million.size(); i += 8) million[i] = u' ';
  struct Case {
    String text;
    TOpts opts;
    TRect rect;
  };
  std::vector<Case> cases;
  cases.push_back({million, {}, Rect(0, 0, 200, 100)});
  TOpts size0;
  size0.FontSize = 0;
  cases.push_back({u"abc def", size0, Rect(0, 0, 20, 20)});
  TOpts negative;
  negative.FontSize = -12;
  negative.LineSpacing = -100;
  cases.push_back({u"abc def ghi", negative, Rect(0, 0, 20, 20)});
  TOpts huge;
  huge.FontSize = 10000;
  huge.Rotation = 1000;
  cases.push_back({u"abc <b>def</b> <font color=\"#12", huge, Rect(0, 0, 20, 20)});
  TOpts gap;
  gap.Gap = 500;
  gap.WordBreak = true;
  gap.Rotation = -720;
  cases.push_back({u"разнообразные слова", gap, Rect(50, 50, 0, 0)});  // inverted
  TOpts zero;
  zero.ScaleX = zero.ScaleY = zero.PrintScale = 0;
  cases.push_back({u"<b><i>x", zero, Rect(0, 0, 0, 0)});
  TOpts wide;
  wide.Rotation = 30;
  cases.push_back({u"far left and right", wide, Rect(-2147483000, -2147483000, 2147483000, 2147483000)});
  for (auto& c : cases) {
    LayRect({c.text, u"<sub>x"}, c.rect, c.rect, c.opts);
    EXPECT_GT(FDt.Lines()->Count(), 0);
    (void)FDt.CalcHeight();
    (void)FDt.UnusedSpace();
    Draw(haBlock, vaCenter);
    LayRect({c.text}, c.rect, c.rect, c.opts);
    (void)FDt.CalcWidth();
    bool pb = false;
    (void)FDt.GetOutBoundsText(pb);
  }
  // The one-megabyte line wraps at its blanks, eight characters a line... of which 6 fit.
  LayRect({million}, Rect(0, 0, 56, 100), Rect(0, 0, 56, 100));
  EXPECT_EQ(FDt.Lines()->Count(), 125000);
  EXPECT_EQ(FDt.Lines()->Strings(124999), u"aaaaaaa");
}

// ---- shared state ------------------------------------------------------------------------

TEST(DrawTextShared, SharedInstanceAndLock) {
  TfrxDrawText* a = frxSharedDrawText();
  EXPECT_EQ(a, frxSharedDrawText());
  EXPECT_EQ(a->DefPPI(), 600);
  EXPECT_EQ(a->ScrPPI(), 96);
  TfrxDrawText own;
  a->Lock();
  own.Lock();  // one lock for every instance, re-entrant on one thread
  EXPECT_FALSE(std::async(std::launch::async, [] { return frxDrawTextLock().try_lock(); }).get());
  own.Unlock();
  a->Unlock();
  EXPECT_TRUE(std::async(std::launch::async, [] {
    bool ok = frxDrawTextLock().try_lock();
    if (ok) frxDrawTextLock().unlock();
    return ok;
  }).get());
}

TEST(DrawTextShared, SetFontAndOptions) {
  TSyntheticFontScope fonts;
  TfrxDrawText dt;
  TFont f;
  f.SetName(u"Times New Roman");
  f.SetSize(10);
  f.SetStyle({fsItalic});
  f.SetColor(clNavy);
  dt.SetFont(&f);
  EXPECT_EQ(dt.Canvas()->Font()->Height(), -83);  // -round(10 * 600 / 72)
  EXPECT_EQ(dt.Canvas()->Font()->Name(), u"Times New Roman");
  EXPECT_TRUE(dt.Canvas()->Font()->Style().Contains(fsItalic));
  EXPECT_EQ(dt.Canvas()->Font()->Color(), clNavy);
  for (auto [in, out] : std::vector<std::pair<Integer, Integer>>{{-90, 270}, {360, 0}, {-720, 0}, {1000, 280}, {45, 45}}) {
    dt.SetOptions(true, true, false, false, false, true, in);
    EXPECT_EQ(dt.Rotation(), out) << in;
  }
}

}  // namespace

// ---- real fonts ------------------------------------------------------------------------------

namespace {

// The box of dark pixels inside R (frames are drawn light and do not count).
TRect InkBox(TBitmap& bmp, const TRect& r) {
  TRect ink{r.Right, r.Bottom, r.Left, r.Top};
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) {
      TColorRef c = ColorToRGB(bmp.Canvas()->Pixel(x, y));
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
    }
  return ink;
}

void DrawBox(TfrxDrawText& dt, TCanvas* c, const TRect& r, const std::vector<String>& lines, TfrxHAlign h,
             TfrxVAlign v, Integer rotation = 0, bool wordBreak = false, Integer size = 10,
             bool clipped = true) {
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(TColor(0xD8D8D8));
  c->Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(size);
  dt.Lock();
  dt.SetFont(&font);
  dt.SetOptions(true, true, false, wordBreak, clipped, true, rotation);
  dt.SetGaps(0, 0, 0);
  dt.SetDimensions(1, 1, 1, r, r);
  TStringList text;
  for (auto& l : lines) text.Add(l);
  dt.SetText(&text);
  dt.DrawText(c, h, v);
  dt.Unlock();
}

}  // namespace

// Four alignments, rotated blocks, tags and a hyphenated Russian paragraph with the real
// font service; with FENWIC_SCREENSHOT_DIR set the picture is saved as
// report-text-layout.png.
TEST(DrawTextScreenshot, RealFonts) {
  TBitmap bmp(920, 600, pf24bit);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 920, 600));
  TfrxDrawText dt;
  const String para = u"Every wrapped, measured or drawn report text goes through one layout at 600 dots "
                      u"per inch, so that line breaks agree on screen, printer and PDF.";
  const TRect boxes[4] = {Rect(10, 10, 220, 130), Rect(240, 10, 450, 130), Rect(470, 10, 680, 130),
                          Rect(700, 10, 910, 130)};
  const TfrxHAlign aligns[4] = {haLeft, haRight, haCenter, haBlock};
  for (int i = 0; i < 4; ++i) DrawBox(dt, c, boxes[i], {para}, aligns[i], vaTop);

  const Integer rotations[4] = {90, 45, 180, 270};
  for (int i = 0; i < 4; ++i)
    DrawBox(dt, c, Rect(10 + i * 230, 150, 220 + i * 230, 380), {u"Rotated " + IntToStr(rotations[i]) + u"°", u"second line"},
            haLeft, vaCenter, rotations[i], false, 12, false);

  DrawBox(dt, c, Rect(10, 400, 450, 590),
          {u"<b>Bold</b>, <i>italic</i>, <u>underlined</u> and <strike>struck</strike> text;",
           u"<font color=\"#C00000\">red <b>bold red</b></font>, <font color=navy>navy</font>, "
           u"<font color=green>green</font>;",
           u"H<sub>2</sub>SO<sub>4</sub> and E = mc<sup>2</sup>;", u"<nowrap>a no-wrap region keeps its blanks together</nowrap> here."},
          haLeft, vaTop, 0, false, 14);
  DrawBox(dt, c, Rect(470, 400, 910, 590),
          {u"Разнообразные и многочисленные переносы русских слов: программирование, "
           u"электрификация, достопримечательности, взаимоотношения и самостоятельность "
           u"выравниваются по ширине строки."},
          haBlock, vaTop, 0, true, 14);

  // Left text starts at the box's left edge, right text ends at its right edge, centred
  // text has equal margins, and justified lines reach both edges.
  TRect ink[4];
  for (int i = 0; i < 4; ++i) ink[i] = InkBox(bmp, boxes[i]);
  EXPECT_LE(ink[0].Left - boxes[0].Left, 3);
  EXPECT_GE(ink[0].Right, boxes[0].Left + 150);
  EXPECT_LE(boxes[1].Right - ink[1].Right, 4);
  EXPECT_NEAR(ink[2].Left - boxes[2].Left, boxes[2].Right - ink[2].Right, 5);
  EXPECT_LE(ink[3].Left - boxes[3].Left, 3);
  EXPECT_LE(boxes[3].Right - InkBox(bmp, Rect(700, 10, 910, 24)).Right, 4);
  // A 90-degree block stands upright: taller than wide.
  TRect r90 = InkBox(bmp, Rect(10, 150, 220, 380));
  EXPECT_GT(r90.Height(), r90.Width());
  // Some red ink in the tag box.
  bool red = false;
  for (Integer y = 400; y < 590 && !red; ++y)
    for (Integer x = 10; x < 450 && !red; ++x) {
      TColorRef px = ColorToRGB(c->Pixel(x, y));
      red = GetRValue(px) > 150 && GetGValue(px) < 80 && GetBValue(px) < 80;
    }
  EXPECT_TRUE(red);
  // The Russian paragraph is hyphenated.
  dt.Lock();
  EXPECT_NE(dt.WrappedText().find(u"-\r\n"), String::npos);
  dt.Unlock();

  if (const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR")) {
    TPngImage png;
    png.Assign(&bmp);
    png.SaveToFile(Utf8ToString(dir) + u"/report-text-layout.png");
  }
}
