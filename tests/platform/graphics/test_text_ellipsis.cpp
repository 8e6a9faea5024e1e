// DrawText's ellipses: a line too wide for its box is cut to the longest start that fits with
// "..." (one character, or one word, shorter each time; a path keeps its last part). The fast
// cut is checked against the plain loop on texts of many scripts, in several faces and
// sizes, at the box widths where the answer changes, and on random texts.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextEllipsis_p.h"

namespace {

const String kDots = u"...";

struct TFace {
  const char16_t* Name;
  Integer Height;  // pixels (negative: em size)
  TFontStyles Style;
  Integer CharExtra;
};

const TFace kFaces[] = {
    {u"Arial", -13, {}, 0},
    {u"DejaVu Sans", -17, {}, 0},
    {u"DejaVu Serif", -11, TFontStyles{fsItalic}, 0},
    {u"Times New Roman", -29, TFontStyles{fsBold}, 1},
};

// Latin with kerning pairs, words without blanks, runs of blanks, Arabic, Hebrew, Devanagari,
// combining marks, characters beyond the Basic Multilingual Plane (pairs, and halves of pairs
// alone), Chinese, tabs, paths.
const char16_t* kTexts[] = {
    u"AVAWAYAToTaTeVAWAyLTLVPAFAr. WAVE Tolyvery",
    u"Supercalifragilisticexpialidocious_and_more_without_any_blank",
    u"a  b   c    d     e      f       g        h",
    u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0648\u0631\u062D\u0645\u0629 "
    u"\u0627\u0644\u0644\u0647 \u0628\u0631\u0643\u0627\u062A\u0647",
    u"\u0644\u0627\u0644\u0627\u0628\u0628\u0628\u200D\u0628\u0640\u0640\u0645\u0645\u0645\u0647\u0647",
    u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05DE\u05D4 \u05E9\u05DC\u05D5\u05DE\u05DA abc 123",
    u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u0915\u094D\u0937\u093F",
    u"e\u0301e\u0301a\u0308\u0323o\u0302\u0303 \u0301x\u20DD\u20DDy\u0336\u0336\u0336z",
    u"\U0001D306\U0001D307\U0001D308 \U00010300\U00010301x\U0001F600\U0001F601\U0001D306",
    u"ab\xD834\U0001D306\xD834\xD834\U0001D307\xDF06c",
    u"\u4E2D\u6587\u6D4B\u8BD5\u6587\u672C\u4E2D\u6587\u6D4B\u8BD5\u3002\u6587\u672C",
    u"col1\tcol2\t\tcol3\tend of the tabbed line",
    u"/home/user/documents/reports/annual/summary-2026.txt",
    u"C:\\Program Files\\Application\\Data\\settings.ini",
    u"\\\\server\\share\\\U0001D306\U0001D306\U0001D306\\\u0627\u0644\u0633\u0644\u0627\u0645.doc",
};

class TextEllipsisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp = std::make_unique<TBitmap>(64, 16, pf32bit);
    c = bmp->Canvas();
  }
  void Use(const TFace& f) {
    c->Font()->SetName(f.Name);
    c->Font()->SetHeight(f.Height);
    c->Font()->SetStyle(f.Style);
    c->SetTextCharacterExtra(f.CharExtra);
    charExtra = f.CharExtra;
    widths.clear();
  }
  // The canvas's width of a text, remembered: the plain cut measures the same prefixes for
  // every box width.
  Integer Width(StringView s) {
    String key(s);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    return widths[key] = c->GetTextExtentPoint(s).cx;
  }
  TTextWidth Measure() {
    return [this](StringView s) { return Width(s); };
  }
  // The plain cut's length, after checking that the fast cut finds the same by itself.
  size_t Cut(StringView text, StringView suffix, Integer box, TEllipsisStep step) {
    const size_t plain = EllipsisCutPlain(text, suffix, box, step, Measure());
    const std::optional<size_t> fast =
        EllipsisCutFast(text, suffix, box, step, FontDescOf(*c->Font()), charExtra, Measure());
    EXPECT_TRUE(fast.has_value()) << "the fast cut gave up on \"" << StringToUtf8(String(text)) << "\"";
    if (fast) EXPECT_EQ(*fast, plain) << "\"" << StringToUtf8(String(text)) << "\" in " << box;
    return plain;
  }
  // What DrawText should make of a single line, by the plain cut.
  String Plain(const String& line, Integer box, Cardinal flag) {
    if (Width(line) <= box) return line;
    if (flag == DT_PATH_ELLIPSIS) {
      const size_t slash = line.find_last_of(u"\\/");
      if (slash != String::npos && slash > 0) {
        const String tail = line.substr(slash);
        const size_t keep = Cut(StringView(line).substr(0, slash), kDots + tail, box, TEllipsisStep::Characters);
        if (keep > 0 || Width(kDots + tail) <= box) return line.substr(0, keep) + kDots + tail;
      }
    }
    const TEllipsisStep step = flag == DT_WORD_ELLIPSIS ? TEllipsisStep::Words : TEllipsisStep::Characters;
    return line.substr(0, Cut(line, kDots, box, step)) + kDots;
  }
  // DrawText's line and its drawn width against the plain cut's; "" when they agree.
  std::string Compare(const String& line, Integer box, Cardinal flag, Cardinal more = 0) {
    String expanded = line;
    if (more & DT_EXPANDTABS) {
      expanded.clear();
      for (Char ch : line)
        if (ch == u'\t') expanded.append(8 - expanded.size() % 8, u' ');
        else expanded += ch;
    }
    const String want = Plain(expanded, box, flag);
    String got = line;
    TRect r = Rect(10, 0, 10 + box, 16);
    c->DrawText(got, r, DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING | DT_CALCRECT | flag | more);
    if (Width(expanded) > box && got != want)
      return "box " + std::to_string(box) + ": \"" + StringToUtf8(got) + "\" instead of \"" + StringToUtf8(want) + "\"";
    if (r.Right - r.Left != Width(want))
      return "box " + std::to_string(box) + ": drawn " + std::to_string(r.Right - r.Left) + " pixels wide instead of " +
             std::to_string(Width(want));
    return {};
  }
  // The box widths where the cut of Line changes: 0, 1, every prefix's width with the dots
  // (and with the path's tail) and one pixel either side, the whole line.
  std::vector<Integer> Boxes(const String& line) {
    std::vector<Integer> boxes{0, 1, Width(line) - 1, Width(line)};
    const size_t slash = line.find_last_of(u"\\/");
    const String tail = slash == String::npos ? String() : line.substr(slash);
    for (size_t k = 0; k <= line.size(); ++k) {
      for (const String& suffix : {kDots, kDots + tail}) {
        const Integer w = Width(line.substr(0, k) + suffix);
        for (Integer d : {-1, 0, 1}) boxes.push_back(w + d);
      }
    }
    std::sort(boxes.begin(), boxes.end());
    boxes.erase(std::unique(boxes.begin(), boxes.end()), boxes.end());
    return boxes;
  }

  std::unique_ptr<TBitmap> bmp;
  TCanvas* c = nullptr;
  std::unordered_map<String, Integer> widths;
  Integer charExtra = 0;
};

constexpr Cardinal kFlags[] = {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS};

TEST_F(TextEllipsisTest, CutsAsThePlainLoopAtEveryBoxWidthWhereTheAnswerChanges) {
  for (const TFace& face : kFaces) {
    Use(face);
    for (const char16_t* text : kTexts) {
      const String line = text;
      const std::vector<Integer> boxes = Boxes(line);
      for (Cardinal flag : kFlags)
        for (Cardinal more : {Cardinal(0), Cardinal(DT_EXPANDTABS)}) {
          if (more && line.find(u'\t') == String::npos) continue;
          for (Integer box : boxes) {
            const std::string fault = Compare(line, box, flag, more);
            ASSERT_EQ(fault, "") << StringToUtf8(face.Name) << " " << face.Height << ", flag " << std::hex << flag
                                 << std::dec << ", \"" << StringToUtf8(line) << "\"";
          }
        }
    }
  }
}

TEST_F(TextEllipsisTest, CutsAsThePlainLoopWithTheSyntheticFaces) {
  TSyntheticFontScope synthetic(60);
  Use(kFaces[0]);
  for (const char16_t* text : kTexts) {
    const String line = text;
    for (Cardinal flag : kFlags)
      for (Integer box : Boxes(line)) ASSERT_EQ(Compare(line, box, flag), "") << StringToUtf8(line);
  }
}

TEST_F(TextEllipsisTest, CutsRandomTextsAsThePlainLoop) {
  // Pieces of texts: letters of many scripts, marks, joiners, blanks, slashes, tabs, halves of
  // surrogate pairs.
  const char16_t* pieces[] = {u"A",      u"V",      u"W",      u"a",      u"y",      u".",      u"T",
                              u"o",      u" ",      u"  ",     u"/",      u"\\",     u"\t",     u"\u0301",
                              u"\u0308", u"\u0627", u"\u0644", u"\u0628", u"\u0645", u"\u0640", u"\u200D",
                              u"\u200C", u"\u05E9", u"\u05D5", u"\u0928", u"\u094D", u"\u0924", u"\u4E2D",
                              u"\u6587", u"\U0001D306", u"\U0001F600", u"\U00010300", u"\xD834", u"\xDF06",
                              u"\uFB50", u"\uFEFB"};
  std::mt19937 rng(1432);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (int round = 0; round < 1500; ++round) {
    if (round % 100 == 0) Use(kFaces[pick(std::size(kFaces))]);
    String line;
    const size_t n = pick(40);
    for (size_t i = 0; i < n; ++i) line += pieces[pick(std::size(pieces))];
    const Cardinal flag = kFlags[pick(3)];
    const Cardinal more = pick(2) ? DT_EXPANDTABS : 0;
    const Integer box = pick(4) == 0 ? Integer(pick(3)) : Integer(pick(size_t(std::max<Integer>(Width(line), 1)) + 40));
    ASSERT_EQ(Compare(line, box, flag, more), "") << "round " << round << ", flag " << std::hex << flag << std::dec
                                                  << ", \"" << StringToUtf8(line) << "\"";
  }
}

// A cut between the halves of a surrogate pair left half a character before the dots, drawn
// as the face's missing-glyph box and written back as a broken string.
TEST_F(TextEllipsisTest, NeverCutsBetweenTheHalvesOfAPair) {
  Use(kFaces[1]);  // a face with the tetragrams, wider than its missing-glyph box
  const String line = u"x\U0001D306\U0001D307\U0001D308\U0001D309/\U0001D30A\U0001D30B";
  ASSERT_LT(Width(u"x\xD834..."), Width(u"x\U0001D306..."));
  for (Cardinal flag : kFlags)
    for (Integer box = 0; box <= Width(line); ++box) {
      String got = line;
      TRect r = Rect(0, 0, box, 16);
      c->DrawText(got, r, DT_SINGLELINE | DT_MODIFYSTRING | DT_CALCRECT | flag);
      for (size_t i = 0; i < got.size(); ++i) {
        const bool high = got[i] >= 0xD800 && got[i] < 0xDC00, low = got[i] >= 0xDC00 && got[i] < 0xE000;
        const bool paired = high ? i + 1 < got.size() && got[i + 1] >= 0xDC00 && got[i + 1] < 0xE000
                                 : !low || (i > 0 && got[i - 1] >= 0xD800 && got[i - 1] < 0xDC00);
        ASSERT_TRUE(paired) << "box " << box << ", flag " << std::hex << flag << ": half a pair at " << std::dec << i;
      }
    }
  // The tried lengths skip the cut inside the pair: "x" and the first tetragram fit, half of
  // the second is not tried.
  const Integer box = Width(u"x\U0001D306\xD834...");
  ASSERT_LT(box, Width(u"x\U0001D306\U0001D307..."));
  EXPECT_EQ(EllipsisCutPlain(line, kDots, box, TEllipsisStep::Characters, Measure()), 3u);
}

// The word cut goes back blank by blank, then character by character in the first word.
TEST_F(TextEllipsisTest, WordCutStepsBackToBlanksThenCharacters) {
  TSyntheticFontScope synthetic(50);  // 5 pixels a character at 10 pixels
  c->Font()->SetHeight(-10);
  struct TCase {
    const char16_t* Line;
    Integer Box;
    const char16_t* End;
    const char16_t* Word;
  } cases[] = {
      {u"alpha beta gamma", 75, u"alpha beta g...", u"alpha beta..."},
      {u"alpha beta gamma", 60, u"alpha bet...", u"alpha..."},
      {u"alpha  beta gamma", 45, u"alpha ...", u"alpha ..."},
      {u"ab cdefghij", 40, u"ab cd...", u"ab..."},
      {u"alphabetagamma", 40, u"alpha...", u"alpha..."},
      {u"alpha beta", 20, u"a...", u"a..."},
      {u"alpha beta", 14, u"...", u"..."},
  };
  for (const TCase& t : cases) {
    String end = t.Line, word = t.Line;
    TRect r = Rect(0, 0, t.Box, 10);
    c->DrawText(end, r, DT_SINGLELINE | DT_MODIFYSTRING | DT_CALCRECT | DT_END_ELLIPSIS);
    r = Rect(0, 0, t.Box, 10);
    c->DrawText(word, r, DT_SINGLELINE | DT_MODIFYSTRING | DT_CALCRECT | DT_WORD_ELLIPSIS);
    EXPECT_EQ(end, t.End) << StringToUtf8(t.Line) << " in " << t.Box;
    EXPECT_EQ(word, t.Word) << StringToUtf8(t.Line) << " in " << t.Box;
  }
}

}  // namespace
