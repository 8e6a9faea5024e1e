// The PDF export's text: shaped lines in embedded TrueType subsets, checked the way users
// open the files (qpdf, pdftotext, pdffonts, pdftoppm, FreeType on the embedded subsets) and
// in the raw uncompressed file for what only the bytes show.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "platform/graphics/FontService.h"
#include "report/export/frxExportPDF.h"
#include "tests/report/export/PdfTestKit.h"

using namespace exporttest;

namespace {


// A one-page document (margins 10 mm) whose views are put on one band.
struct TextPage {
  std::unique_ptr<TfrxReport> Report = NewSilentReport();
  TfrxReportPage* Page;
  TfrxMasterData* Band;
  TextPage() {
    Report->Engine()->SetFinalPass(true);
    Page = new TfrxReportPage(Report.get());
    Page->SetName(u"Page1");
    Band = new TfrxMasterData(Page);
    Band->SetName(u"Band");
    Band->SetBounds(0, 20, 700, 900);
  }
  TfrxMemoView* Memo(const String& Name, Extended L, Extended T, Extended W, Extended H, const String& Text,
                     const String& Face = u"DejaVu Sans", Integer Size = 10, TFontStyles Style = TFontStyles()) {
    TfrxMemoView* m = AddMemo(Band, Name, L, T, W, H, Text);
    m->Font()->SetName(Face);
    m->Font()->SetSize(Size);
    m->Font()->SetStyle(Style);
    return m;
  }
  void Prepare() {
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    pages->Initialize();
    pages->AddSourcePage(Page);
    pages->BeginPass();
    pages->AddPage(Page);
    Band->SetTop(20);
    pages->AddObject(Band);
    pages->Finish();
  }
};



std::string Text(const std::string& Path, const std::string& Extra = std::string()) {
  ReaderResult r = RunReader("pdftotext", "-layout " + Extra + " '" + Path + "' -", "poppler-utils");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// Every font of pdffonts' table (after its two heading lines).
std::vector<std::string> Fonts(const std::string& Path, const std::string& Extra = std::string()) {
  ReaderResult r = RunReader("pdffonts", Extra + " '" + Path + "'", "poppler-utils");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> rows;
  size_t at = 0;
  int line = 0;
  while (at < r.Output.size()) {
    size_t end = r.Output.find('\n', at);
    if (end == std::string::npos) end = r.Output.size();
    if (line++ >= 2 && end > at) rows.push_back(r.Output.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

void ExpectEmbeddedSubsets(const std::vector<std::string>& Rows, size_t Expected) {
  EXPECT_EQ(Rows.size(), Expected);
  for (const std::string& row : Rows) {
    // name type encoding emb sub uni object id
    EXPECT_TRUE(std::regex_search(row, std::regex("^[A-Z]{6}\\+.* +CID TrueType +Identity-H +yes +yes +yes ")))
        << row;
  }
}

// The body of object N (from "N 0 obj" to its "endobj").
std::string Object(const std::string& S, Integer N) {
  const std::string head = "\r\n" + std::to_string(N) + " 0 obj\r\n";
  const size_t at = S.find(head);
  if (at == std::string::npos) return std::string();
  const size_t end = S.find("endobj", at + head.size());
  return S.substr(at + head.size(), end - at - head.size());
}

// The data of an uncompressed stream object.
std::string StreamData(const std::string& S, Integer N) {
  const std::string o = Object(S, N);
  std::smatch m;
  if (!std::regex_search(o, m, std::regex("/Length (\\d+)"))) return std::string();
  const size_t len = std::stoull(m[1]);
  const size_t at = o.find("stream\r\n");
  if (at == std::string::npos || at + 8 + len > o.size()) return std::string();
  return o.substr(at + 8, len);
}

// One font of an uncompressed file: its resource name, base font, widths, glyph-to-text map and
// embedded file.
struct TFontSeen {
  std::string Resource, BaseFont;
  std::vector<std::pair<int, int>> Widths;  // glyph, width in order
  std::map<int, std::u16string> ToUnicode;
  std::string File;
  std::string Descriptor;
};

std::vector<TFontSeen> FontsOf(const std::string& S) {
  std::vector<TFontSeen> r;
  std::smatch pm;
  // The last page's resources name every font of the document.
  std::string res;
  const std::regex fontRes("/Font << ([^>]*)>>"), fontRef("(/F\\d+) (\\d+) 0 R");
  for (auto it = std::sregex_iterator(S.begin(), S.end(), fontRes); it != std::sregex_iterator(); ++it)
    res = (*it)[1];
  for (auto it = std::sregex_iterator(res.begin(), res.end(), fontRef); it != std::sregex_iterator(); ++it) {
    TFontSeen f;
    f.Resource = (*it)[1];
    const std::string type0 = Object(S, std::stoi((*it)[2]));
    std::smatch m;
    if (std::regex_search(type0, m, std::regex("/BaseFont /(\\S+)"))) f.BaseFont = m[1];
    if (std::regex_search(type0, m, std::regex("/ToUnicode (\\d+) 0 R"))) {
      const std::string cmap = StreamData(S, std::stoi(m[1]));
      const std::regex bf("<([0-9A-F]{4})> <([0-9A-F]+)>");
      for (auto b = std::sregex_iterator(cmap.begin(), cmap.end(), bf); b != std::sregex_iterator(); ++b) {
        std::u16string t;
        const std::string hex = (*b)[2];
        for (size_t k = 0; k + 4 <= hex.size(); k += 4) t += char16_t(std::stoi(hex.substr(k, 4), nullptr, 16));
        f.ToUnicode[std::stoi((*b)[1], nullptr, 16)] = t;
      }
    }
    if (std::regex_search(type0, m, std::regex("/DescendantFonts \\[(\\d+) 0 R"))) {
      const std::string cid = Object(S, std::stoi(m[1]));
      std::smatch w;
      if (std::regex_search(cid, w, std::regex("/W \\[ ([^\\r]*)\\]"))) {
        const std::string ws = w[1];
        const std::regex entry("(\\d+) \\[(\\d+)\\]");
        for (auto g = std::sregex_iterator(ws.begin(), ws.end(), entry); g != std::sregex_iterator(); ++g)
          f.Widths.push_back(std::make_pair(std::stoi((*g)[1]), std::stoi((*g)[2])));
      }
      if (std::regex_search(cid, w, std::regex("/FontDescriptor (\\d+) 0 R"))) {
        f.Descriptor = Object(S, std::stoi(w[1]));
        std::smatch ff;
        if (std::regex_search(f.Descriptor, ff, std::regex("/FontFile2 (\\d+) 0 R"))) f.File = StreamData(S, std::stoi(ff[1]));
      }
    }
    r.push_back(std::move(f));
  }
  return r;
}

const TFontSeen* FontNamed(const std::vector<TFontSeen>& Fonts, const std::string& Resource) {
  for (const TFontSeen& f : Fonts)
    if (f.Resource == Resource) return &f;
  return nullptr;
}

// The text a content stream shows, glyph by glyph through the fonts' ToUnicode maps, in the
// order the glyphs are drawn (visual order); one line per BT ... ET.
std::vector<std::u16string> ShownLines(const std::string& Content, const std::vector<TFontSeen>& Fonts) {
  std::vector<std::u16string> lines;
  const TFontSeen* font = nullptr;
  std::u16string cur;
  std::regex token("(/F\\d+) \\d+ Tf|<([0-9A-F]*)>|\\bET\\b");
  for (auto it = std::sregex_iterator(Content.begin(), Content.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      font = FontNamed(Fonts, m[1]);
    } else if (m[2].matched) {
      const std::string hex = m[2];
      for (size_t k = 0; k + 4 <= hex.size(); k += 4) {
        const int g = std::stoi(hex.substr(k, 4), nullptr, 16);
        if (font && font->ToUnicode.count(g)) cur += font->ToUnicode.at(g);
      }
    } else {
      lines.push_back(cur);
      cur.clear();
    }
  }
  return lines;
}

// The (uncompressed) content stream of the first page.
std::string PageContent(const std::string& S) {
  std::smatch m;
  if (!std::regex_search(S, m, std::regex("/Contents (\\d+) 0 R"))) return std::string();
  return StreamData(S, std::stoi(m[1]));
}

std::string Flat(const std::string& S) {
  std::string r;
  for (char c : S)
    if (c != '\n' && c != '\f') r += c;
    else r += ' ';
  return std::regex_replace(r, std::regex(" +"), " ");
}

}  // namespace

TEST(PdfFont, SampleReportTextExtractsAndItsFontsAreEmbeddedSubsets) {
  TempDir dir;
  auto report = NewSampleReport();
  TfrxPDFExport pdf(nullptr);
  ExportPdf(report.get(), pdf, dir, "sample.pdf");
  ExpectQpdfAccepts(dir.Str("sample.pdf"));
  TfrxPDFExport prot(nullptr);
  prot.SetUserPassword("user");
  prot.SetOwnerPassword("owner");
  prot.SetEmbedFontsIfProtected(false);  // kept as a stored value; fonts are embedded anyway
  ExportPdf(report.get(), prot, dir, "protected.pdf");
  ExpectQpdfAccepts(dir.Str("protected.pdf"), "user");

  for (const auto& [file, extra] : {std::pair<std::string, std::string>{"sample.pdf", ""}, {"protected.pdf", "-upw user"}}) {
    SCOPED_TRACE(file);
    const std::string text = Text(dir.Str(file), extra);
    // Each script's line, in logical order, as it stands in the report.
    // (Right-to-left words each in logical order: pdftotext orders the stretches of a line by
    // the page's main direction.)
    for (const char* line : {"Latin: The quick brown fox", "Кириллица: Съешь же ещё", "עברית", "שלום עולם",
                             "العربية", "مرحبا بالعالم", "中文：你好，世界", "Align text", "Rotated 90", "Highlighted: -42",
                             "1 234 567.89", "Go to the anchor", "Frame style 8", "Drop shadow", "24,689.99"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // DejaVu Sans, its bold, WenQuanYi Zen Hei, and the report's default face.
    ExpectEmbeddedSubsets(Fonts(dir.Str(file), extra), 4);
  }
}

TEST(PdfFont, EmbeddedSubsetsHoldExactlyTheUsedGlyphs) {
  TempDir dir;
  TextPage doc;
  doc.Memo(u"Sans", 10, 10, 400, 22, u"Subset of plain letters: Hello, world!");
  doc.Memo(u"Serif", 10, 40, 400, 22, u"Serif ÀÉÎõü and more", u"Times New Roman");
  doc.Memo(u"Cjk", 10, 70, 400, 22, u"你好世界", u"WenQuanYi Zen Hei");
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "subset.pdf");
  ExpectQpdfAccepts(dir.Str("subset.pdf"));
  const std::vector<TFontSeen> fonts = FontsOf(s);
  ASSERT_EQ(fonts.size(), 3u);
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const char16_t* faces[] = {u"DejaVu Sans", u"Times New Roman", u"WenQuanYi Zen Hei"};
  for (size_t i = 0; i < fonts.size(); ++i) {
    const TFontSeen& f = fonts[i];
    SCOPED_TRACE(f.BaseFont);
    ASSERT_FALSE(f.File.empty());
    FT_Face sub;
    ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(f.File.data()), FT_Long(f.File.size()), 0, &sub), 0);
    TFontDesc d;
    d.Family = faces[i];
    const TFontFace source = SystemFontService().ResolveFace(d);
    FT_Face src;
    ASSERT_EQ(FT_New_Face(lib, source.Path.c_str(), source.FaceIndex, &src), 0);
    EXPECT_EQ(sub->num_glyphs, src->num_glyphs);  // ids are kept
    auto outline = [](FT_Face Face, int G, std::set<int>* Components) {
      if (FT_Load_Glyph(Face, FT_UInt(G), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE)) return false;
      FT_GlyphSlot slot = Face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_COMPOSITE) {
        for (FT_UInt k = 0; k < slot->num_subglyphs; ++k) {
          FT_Int index;
          FT_UInt flags;
          FT_Int a1, a2;
          FT_Matrix m;
          if (Components && !FT_Get_SubGlyph_Info(slot, k, &index, &flags, &a1, &a2, &m)) Components->insert(index);
        }
        return true;
      }
      return slot->outline.n_points > 0;
    };
    std::set<int> expected{0}, components;
    for (auto [g, w] : f.Widths) expected.insert(g);
    for (int g : std::set<int>(expected)) outline(src, g, &components);
    std::set<int> keep = expected;
    keep.insert(components.begin(), components.end());
    for (int g = 0; g < src->num_glyphs; ++g) {
      const bool had = outline(src, g, nullptr);
      const bool has = outline(sub, g, nullptr);
      if (keep.count(g)) EXPECT_EQ(has, had) << "glyph " << g;
      else EXPECT_FALSE(has) << "glyph " << g << " should have been dropped";
    }
    // /W holds the face's own advances in 1/1000 em, each glyph once.
    std::set<int> listed;
    for (auto [g, w] : f.Widths) {
      EXPECT_TRUE(listed.insert(g).second) << "glyph " << g << " listed twice";
      ASSERT_EQ(FT_Load_Glyph(src, FT_UInt(g), FT_LOAD_NO_SCALE), 0);
      EXPECT_EQ(w, std::lround(double(src->glyph->metrics.horiAdvance) * 1000.0 / src->units_per_EM)) << "glyph " << g;
    }
    FT_Done_Face(src);
    FT_Done_Face(sub);
  }
  FT_Done_FreeType(lib);
}

TEST(PdfFont, FontsNamesAndSimulatedStylesInTheRawFile) {
  TempDir dir;
  TextPage doc;
  doc.Memo(u"Small", 10, 10, 300, 20, u"Hello hello", u"Arial", 8);
  doc.Memo(u"Large", 10, 40, 300, 40, u"Hello", u"Arial", 20);
  doc.Memo(u"Bold", 10, 90, 300, 20, u"Bold", u"Arial", 10, TFontStyles{fsBold});
  doc.Memo(u"Times", 10, 120, 300, 20, u"Times", u"Times New Roman", 12, TFontStyles{fsBold, fsItalic});
  doc.Memo(u"Gothic", 10, 150, 300, 20, u"Gothic", u"MS UI Gothic", 10, TFontStyles{fsBold});
  doc.Memo(u"GothicPlain", 10, 180, 300, 20, u"Plain", u"MS UI Gothic", 10);
  doc.Memo(u"GothicItalic", 10, 210, 300, 20, u"Slanted", u"MS UI Gothic", 10, TFontStyles{fsItalic});
  doc.Memo(u"NoBoldFace", 10, 240, 300, 20, u"你好", u"WenQuanYi Zen Hei", 10, TFontStyles{fsBold});
  doc.Memo(u"Lined", 10, 270, 300, 20, u"Lined", u"Arial", 10, TFontStyles{fsUnderline, fsStrikeOut});
  TfrxMemoView* up = doc.Memo(u"Up", 400, 100, 40, 160, u"Up", u"Arial", 10);
  up->SetRotation(90);
  up->SetHAlign(haCenter);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "names.pdf");
  ExpectQpdfAccepts(dir.Str("names.pdf"));
  const std::vector<TFontSeen> fonts = FontsOf(s);
  std::vector<std::string> names;
  for (const TFontSeen& f : fonts) names.push_back(f.BaseFont.substr(7));
  // 8 and 20 points share a font; bold Arial is another; the simulated face is one font
  // whatever its style; each base font has its six-letter subset tag.
  // The underlined and struck-out style is a font of its own under the same name.
  EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Arial,Bold", "Times#20New#20Roman,BoldItalic",
                                              "MS#20UI#20Gothic", "WenQuanYi#20Zen#20Hei,Bold", "Arial"}));
  for (const TFontSeen& f : fonts) EXPECT_TRUE(std::regex_match(f.BaseFont.substr(0, 7), std::regex("[A-Z]{6}\\+")));
  const std::string content = PageContent(s);
  EXPECT_NE(content.find("/F0 8 Tf"), std::string::npos);
  EXPECT_NE(content.find("/F0 20 Tf"), std::string::npos);
  // The bold simulated face: fill and stroke, then back to fill.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(content, m, std::regex("/F3 10 Tf\\r\\n[^B]*BT\\r\\n[^\\r]* Td\\r\\n2 Tr 0.29 w 0 0 0 RG\\r\\n<[0-9A-F]+> Tj\\r\\nET\\r\\n0 Tr")))
      << content;
  // Bold for a face that has no bold is simulated the same way; italic of a simulated face
  // slants the text matrix.
  EXPECT_EQ(Occurrences(content, "2 Tr "), 2);
  EXPECT_EQ(Occurrences(content, "0 Tr\r\n"), 2);
  EXPECT_TRUE(std::regex_search(content, std::regex("BT\\r\\n([0-9.]+ [0-9.]+) Td\\r\\n1 0 0.3333 1 \\1 Tm\\r\\n<"))) << content;
  // Underline 1.2 points below the baseline, strike-out 2.8 above, 0.8 points wide.
  ASSERT_TRUE(std::regex_search(content, m, std::regex("/F5 10 Tf\\r\\n[^B]*BT\\r\\n([0-9.]+) ([0-9.]+) Td")));
  const double lx = std::stod(m[1]), ly = std::stod(m[2]);
  EXPECT_NE(content.find("0.8 w\r\n" + frxPDFFloat(lx) + " " + frxPDFFloat(ly - 1.2) + " m\r\n"), std::string::npos);
  EXPECT_NE(content.find(frxPDFFloat(lx) + " " + frxPDFFloat(ly + 2.8) + " m\r\n"), std::string::npos);
  // "l" of "Hello hello" twice and "Hello" again: every glyph once in /W and in the map,
  // mapped to its own letter.
  const TFontSeen& arial = fonts[0];
  std::set<int> seen;
  std::u16string letters;
  for (auto [g, w] : arial.Widths) {
    EXPECT_TRUE(seen.insert(g).second);
    letters += arial.ToUnicode.at(g);
  }
  EXPECT_EQ(letters, u"Helo hUp");  // the rotated view is Arial too
  EXPECT_EQ(Occurrences(s, "beginbfchar"), 6);
  EXPECT_EQ(Occurrences(s, "/Ordering (UCS)"), 6);
  EXPECT_EQ(Occurrences(s, "/Ordering (Identity)"), 6);
  // Italic angle in degrees (Liberation Serif Bold Italic leans about 12 degrees).
  const std::string times = fonts[2].Descriptor;
  ASSERT_TRUE(std::regex_search(times, m, std::regex("/ItalicAngle (-?\\d+)")));
  EXPECT_LE(std::stoi(m[1]), -5);
  EXPECT_GE(std::stoi(m[1]), -30);
  EXPECT_NE(times.find("/Flags 32"), std::string::npos);
  EXPECT_TRUE(std::regex_search(times, std::regex("/StemV \\d+\\r\\n")));
  // The rotated, centred line: the view's centre is the origin, the line's middle on it.
  const std::regex turned("0 1 -1 0 [0-9.]+ [0-9.]+ cm\\r\\n[^B]*BT\\r\\n(-?[0-9.]+) (-?[0-9.]+) Td");
  ASSERT_TRUE(std::regex_search(content, m, turned)) << content;
  double up2 = 0;
  for (auto [g, w] : arial.Widths)
    if (arial.ToUnicode.at(g) == u"U" || arial.ToUnicode.at(g) == u"p") up2 += w * 10 / 1000.0;
  EXPECT_NEAR(std::stod(m[1]), -up2 / 2, 0.8);
}

TEST(PdfFont, BidiLigaturesJoiningAndFallbackFaces) {
  TempDir dir;
  TextPage doc;
  doc.Memo(u"Mixed", 10, 10, 400, 20, u"abc שלום 123 def");
  doc.Memo(u"Rtl", 10, 40, 400, 20, u"שלום 123", u"DejaVu Sans", 10)->SetRTLReading(true);
  doc.Memo(u"Liga", 10, 70, 400, 20, u"office fine flow", u"DejaVu Serif");
  doc.Memo(u"Arabic", 10, 100, 400, 20, u"مرحبا لا");
  doc.Memo(u"Fallback", 10, 130, 400, 20, u"Hello 你好 world", u"Arial");
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  pdf.SetCompressed(false);
  const std::string s = ExportPdf(doc.Report.get(), pdf, dir, "shaping.pdf");
  ExpectQpdfAccepts(dir.Str("shaping.pdf"));
  const std::vector<TFontSeen> fonts = FontsOf(s);
  const std::vector<std::u16string> shown = ShownLines(PageContent(s), fonts);
  ASSERT_EQ(shown.size(), 5u);
  // Visual order by the bidirectional algorithm: the number after the Hebrew word belongs to
  // its right-to-left stretch but reads left to right.
  EXPECT_EQ(shown[0], u"abc 123 םולש def");
  EXPECT_EQ(shown[1], u"123 םולש");
  // The ligatures map to the letters they join, so the text reads back.
  EXPECT_EQ(shown[2], u"office fine flow");
  const std::string content = PageContent(s);
  // The fallback face: the ideographs in a font object of their own.
  EXPECT_EQ(shown[4], u"Hello 你好 world");
  ASSERT_EQ(fonts.size(), 4u);
  EXPECT_NE(fonts[3].BaseFont.find("WenQuanYi#20Zen#20Hei"), std::string::npos) << fonts[3].BaseFont;
  EXPECT_TRUE(std::regex_search(content, std::regex("/F2 10 Tf\\r\\n0 0 0 rg\\r\\nBT\\r\\n[0-9. ]+Td\\r\\n<[0-9A-F]+> Tj\\r\\n/F3 10 Tf\\r\\n<[0-9A-F]{8}> Tj\\r\\n/F2 10 Tf\\r\\n<[0-9A-F]+> Tj\\r\\nET")))
      << content;
  // The lam-alef ligature maps to both its letters.
  EXPECT_EQ(shown[3], u"لا ابحرم");
  // pdftotext reads the words back in logical order (it orders right-to-left stretches of a
  // line by its own rules).
  const std::string text = Flat(Text(dir.Str("shaping.pdf")));
  for (const char* word : {"abc", "שלום", "123", "def", "office fine flow", "مرحبا", "Hello 你好 world"})
    EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  // A ligature is one glyph: fewer glyphs than letters in the serif line.
  const TFontSeen* serif = nullptr;
  for (const TFontSeen& f : fonts)
    if (f.BaseFont.find("DejaVu#20Serif") != std::string::npos) serif = &f;
  ASSERT_NE(serif, nullptr);
  bool multi = false;
  for (const auto& [g, t] : serif->ToUnicode) multi = multi || t.size() > 1;
  EXPECT_TRUE(multi) << "no ligature glyph";
  ExpectEmbeddedSubsets(Fonts(dir.Str("shaping.pdf")), 4);
}

TEST(PdfFont, AwkwardTextNeverBreaksTheFile) {
  TempDir dir;
  TextPage doc;
  String lone = u"lone ";
  lone += char16_t(0xD800);
  lone += u" and ";
  lone += char16_t(0xDC00);
  lone += u" end";
  doc.Memo(u"Lone", 10, 10, 400, 20, lone);
  doc.Memo(u"Controls", 10, 40, 400, 20, String(u"a\u0001b\u0007c\u200Dd\u200Ce\uFEFFf\u202Eg"));
  String longLine;
  for (int i = 0; i < 40000; ++i) longLine += char16_t(u'a' + i % 26);
  doc.Memo(u"Long", 10, 70, 400, 20, longLine);
  String cjk;
  for (int i = 0; i < 10000; ++i) cjk += char16_t(0x4E00 + i);
  TfrxMemoView* many = doc.Memo(u"Many", 10, 100, 600, 700, cjk, u"WenQuanYi Zen Hei", 6);
  many->SetWordWrap(true);
  many->SetWordBreak(true);
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  ExportPdf(doc.Report.get(), pdf, dir, "awkward.pdf");
  ExpectQpdfAccepts(dir.Str("awkward.pdf"));
  ExpectEmbeddedSubsets(Fonts(dir.Str("awkward.pdf")), 2);
  const std::string text = Text(dir.Str("awkward.pdf"));
  EXPECT_NE(text.find("lone \uFFFD and \uFFFD end"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("abcdefg"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("abcdefghijklmnopqrstuvwxyzabc"), std::string::npos);
  // Thousands of distinct ideographs in one subset.
  EXPECT_NE(text.find("\u4E00\u4E01\u4E02"), std::string::npos);
}

namespace {

// The system's fonts, with a damaged file for one face.
class TDamagedFileService : public IFontService {
 public:
  TFontFace ResolveFace(const TFontDesc& f) override { return S().ResolveFace(f); }
  TFontMetrics GetMetrics(const TFontDesc& f) override { return S().GetMetrics(f); }
  TOutlineMetrics GetOutlineMetrics(const TFontDesc& f) override { return S().GetOutlineMetrics(f); }
  double EmSizeForCellHeight(const TFontDesc& f, Integer h) override { return S().EmSizeForCellHeight(f, h); }
  void GetAdvances(const TFontDesc& f, StringView t, double* a) override { S().GetAdvances(f, t, a); }
  void GetGlyphs(const TFontDesc& f, StringView t, std::uint32_t* g) override { S().GetGlyphs(f, t, g); }
  TBytes GetFontFile(const TFontDesc& f, Integer& index) override {
    TBytes b = S().GetFontFile(f, index);
    if (f.Family == u"DejaVu Serif") {
      // The directory says 'OTTO': not a TrueType file.
      if (b.size() > 4) b[0] = 'O', b[1] = 'T', b[2] = 'T', b[3] = 'O';
    }
    return b;
  }
  std::vector<TShapedRun> Shape(const TFontDesc& f, StringView t, bool rtl) override { return S().Shape(f, t, rtl); }
  bool HasOutlines() const override { return true; }

 private:
  static IFontService& S() { return SystemFontService(); }
};

}  // namespace

TEST(PdfFont, AFontFileThatCannotBePackedIsReportedAndTheFileStaysValid) {
  TempDir dir;
  TextPage doc;
  doc.Memo(u"Good", 10, 10, 300, 20, u"Good face");
  doc.Memo(u"Bad", 10, 40, 300, 20, u"Damaged face", u"DejaVu Serif");
  doc.Prepare();
  std::unique_ptr<IFontService> previous = SetFontService(std::make_unique<TDamagedFileService>());
  TfrxPDFExport pdf(nullptr);
  ExportPdf(doc.Report.get(), pdf, dir, "damaged.pdf", false);
  SetFontService(std::move(previous));
  ASSERT_EQ(doc.Report->Errors()->Count(), 1);
  EXPECT_NE(U8(doc.Report->Errors()->Strings(0)).find("The font \"DejaVu Serif\" could not be embedded"),
            std::string::npos)
      << U8(doc.Report->Errors()->Text());
  ExpectQpdfAccepts(dir.Str("damaged.pdf"));
  const std::vector<std::string> rows = Fonts(dir.Str("damaged.pdf"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(std::regex_search(rows[0], std::regex(" yes +yes +yes ")));
  EXPECT_TRUE(std::regex_search(rows[1], std::regex("^DejaVu Serif .* no +no +yes "))) << rows[1];
}

TEST(PdfFont, TextRendersLikeThePreview) {
  TempDir dir;
  TextPage doc;
  const TfrxHAlign ha[] = {haLeft, haCenter, haRight};
  const TfrxVAlign va[] = {vaTop, vaCenter, vaBottom};
  std::vector<TfrxMemoView*> views;
  for (int i = 0; i < 9; ++i) {
    TfrxMemoView* m = doc.Memo(u"Cell" + IntToStr(i), 10 + (i % 3) * 230, 10 + (i / 3) * 70, 220, 60,
                               i % 2 ? u"Кириллица и Latin" : u"Wrapped text in a box, two lines", u"Arial", 11);
    m->SetHAlign(ha[i % 3]);
    m->SetVAlign(va[i / 3]);
    m->SetWordWrap(true);
    views.push_back(m);
  }
  views.push_back(doc.Memo(u"Serif", 10, 230, 300, 30, u"Serif 12 points", u"Times New Roman", 12));
  views.push_back(doc.Memo(u"Hebrew", 330, 230, 300, 30, u"עברית: שלום עולם"));
  doc.Prepare();
  TfrxPDFExport pdf(nullptr);
  ExportPdf(doc.Report.get(), pdf, dir, "render.pdf");
  const std::string base = dir.Str("render");
  ReaderResult r = RunReader("pdftoppm", "-r 96 -png -singlefile '" + dir.Str("render.pdf") + "' '" + base + "'",
                             "poppler-utils");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  TPicture png;
  png.LoadFromFile(Utf8ToString(base + ".png"));
  TBitmap rendered;
  rendered.Assign(png.Graphic());
  rendered.SetPixelFormat(pf24bit);
  TfrxReportPage* page = doc.Report->PreviewPages()->GetPage(0);
  TBitmap drawn(Integer(Round(page->Width())), Integer(Round(page->Height())), pf24bit);
  drawn.Canvas()->Brush()->SetColor(clWhite);
  drawn.Canvas()->FillRect(Rect(0, 0, drawn.Width(), drawn.Height()));
  doc.Report->PreviewPages()->DrawPage(0, drawn.Canvas(), 1, 1, 0, 0);
  // The box of the dark pixels inside a rectangle.
  auto ink = [](TBitmap& B, TRect R) {
    TRect box = Rect(INT32_MAX, INT32_MAX, -1, -1);
    for (int y = std::max(0, R.Top); y < std::min(B.Height(), R.Bottom); ++y) {
      const Byte* row = B.ScanLine(y);
      for (int x = std::max(0, R.Left); x < std::min(B.Width(), R.Right); ++x)
        if (row[3 * x] < 140 && row[3 * x + 1] < 140 && row[3 * x + 2] < 140) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x);
          box.Bottom = std::max(box.Bottom, y);
        }
    }
    return box;
  };
  const Extended left = page->LeftMargin() * kUnitsPerMM, top = page->TopMargin() * kUnitsPerMM;
  bool bad = false;
  for (TfrxMemoView* v : views) {
    SCOPED_TRACE(U8(v->Name()));
    const TRect area = Rect(Integer(left + v->Left()) - 2, Integer(top + 20 + v->Top()) - 2,
                            Integer(left + v->Left() + v->Width()) + 3, Integer(top + 20 + v->Top() + v->Height()) + 3);
    const TRect a = ink(rendered, area), b = ink(drawn, area);
    ASSERT_GE(b.Right, 0) << "the preview drew no text";
    for (auto [p, q] : {std::pair{a.Left, b.Left}, {a.Top, b.Top}, {a.Right, b.Right}, {a.Bottom, b.Bottom}}) {
      EXPECT_NEAR(p, q, 1) << "pdf " << a.Left << "," << a.Top << "-" << a.Right << "," << a.Bottom << " preview "
                           << b.Left << "," << b.Top << "-" << b.Right << "," << b.Bottom;
      bad = bad || std::abs(p - q) > 1;
    }
  }
  if (bad) {
    rendered.SaveToFile(Utf8ToString(dir.Str("rendered.bmp")));
    drawn.SaveToFile(Utf8ToString(dir.Str("drawn.bmp")));
    KeepOutput(dir.Str("rendered.bmp"));
    KeepOutput(dir.Str("drawn.bmp"));
  }
}
