// The RTF export: the text conversions, the tables, rich text taken apart, the document of
// hand-made pages (cells, borders, fills, merged rows, row heights, page breaks, pictures,
// tags), the options and the dialog, failures, and the sample report read by LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxGML.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "tests/report/TableDataSet.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

// A rich-text view: the export takes a view of this class name as RTF. In a namespace of its
// own: the export matrix's tests have a rich-text view of the same class name.
namespace rtfviews {
class TfrxRichView : public TfrxView {
  FENWIC_CLASS(TfrxRichView, TfrxView)
 public:
  explicit TfrxRichView(TComponent* AOwner) : TfrxView(AOwner) {}
  String GetComponentText() override { return Rtf; }
  String Rtf;
};
FENWIC_IMPLEMENT_CLASS(TfrxRichView, TfrxView)
}  // namespace rtfviews

namespace {

size_t CountOf(const std::string& Text, const std::string& What) {
  size_t n = 0;
  for (size_t p = Text.find(What); p != std::string::npos; p = Text.find(What, p + 1)) ++n;
  return n;
}

// ---- conversions

TEST(RTFText, EscapingAndUnicode) {
  const struct {
    const char16_t* In;
    const char* Out;
  } cases[] = {
      {u"\\ { }", "\\\\ \\{ \\}"},
      {u"a\r\nb", "a\\line\r\nb"},
      {u"a\r\n", "a\r\n"},
      {u"\x00E9", "\\u233\\'3f"},
      {u"\x20AC", "\\u8364\\'3f"},
      {u"\xAC00", "\\u-21504\\'3f"},
      {u"\x7F\x0080", "\x7F\\u128\\'3f"},
      {u"\xD83D\xDE00", "\\u-10179\\'3f\\u-8704\\'3f"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TfrxRTFExport::TextToRTF(c.In)), c.Out) << U8(c.In);
  EXPECT_EQ(U8(TfrxRTFExport::StripTrailingLineBreak(u"x\r\n\r\n")), "x\r\n");
  EXPECT_EQ(U8(TfrxRTFExport::StripTrailingLineBreak(u"x\n")), "x\n");
  EXPECT_EQ(U8(TfrxRTFExport::FontStyleToRTF(TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut})), "\\i\\b\\ul");
  EXPECT_EQ(U8(TfrxRTFExport::ColorToRTF(0x0080FF)), "\\red255\\green128\\blue0;");
  EXPECT_EQ(U8(TfrxRTFExport::HAlignToRTF(haBlock) + TfrxRTFExport::VAlignToRTF(vaCenter)), "\\qj\\clvertalc");

  // Font names: the ANSI code page's characters as they are, the others as \uN\'3f.
  const Word acp = GetACP();
  SetACP(1252);
  EXPECT_EQ(U8(TfrxRTFExport::FontNameToRTF(u"Caf\x00E9 \x0428{x}")), "Caf\xC3\xA9 \\u1064\\'3f\\{x\\}");
  SetACP(1251);
  EXPECT_EQ(U8(TfrxRTFExport::FontNameToRTF(u"\x0428\x4E2D")), "\xD0\xA8\\u20013\\'3f");
  SetACP(acp);

  // A line in the ANSI code page and CR LF; an empty one writes nothing.
  TMemoryStream ms;
  TfrxRTFExport::WriteRTFLine(&ms, u"");
  SetACP(1252);
  TfrxRTFExport::WriteRTFLine(&ms, u"\x00E9");
  SetACP(acp);
  EXPECT_EQ(ms.Bytes(), "\xE9\r\n");
}

TEST(RTFText, TablesAndBorders) {
  TfrxRTFExport f(nullptr);
  f.ResetTables();
  EXPECT_EQ(f.ColorIndex(u"\\red1\\green2\\blue3;"), 1);
  EXPECT_EQ(f.ColorIndex(u"\\red0\\green0\\blue0;"), 2);
  EXPECT_EQ(f.ColorIndex(u"\\red1\\green2\\blue3;"), 1);
  EXPECT_EQ(f.FontIndex(u"Arial", 204), 0);
  EXPECT_EQ(f.FontIndex(u"Tahoma", 0), 1);
  EXPECT_EQ(f.FontIndex(u"Arial", 0), 0);
  EXPECT_EQ(U8(f.CharsetTable()->Strings(0)), "204");

  TfrxIEMStyle s;
  s.FrameTyp = TfrxFrameTypes{ftBottom, ftLeft};
  s.FrameWidth = 1;
  s.FrameColor = clBlack;
  EXPECT_EQ(U8(f.FrameToRTF(&s)), "\\clbrdrl\\brdrs\\brdrw20\\brdrcf2\\clbrdrb\\brdrs\\brdrw20\\brdrcf2");
  s.FrameTyp = TfrxFrameTypes{ftRight, ftTop, ftBottom, ftLeft};
  s.FrameStyle = fsDouble;
  s.FrameWidth = 1.5f;
  s.FrameColor = clRed;
  EXPECT_EQ(U8(f.FrameToRTF(&s)),
            "\\clbrdrt\\brdrs\\brdrw30\\brdrcf3\\brdrdb\\clbrdrl\\brdrs\\brdrw30\\brdrcf3\\brdrdb"
            "\\clbrdrb\\brdrs\\brdrw30\\brdrcf3\\brdrdb\\clbrdrr\\brdrs\\brdrw30\\brdrcf3\\brdrdb");
  s.FrameTyp = TfrxFrameTypes{ftTop};
  s.FrameStyle = fsDot;
  EXPECT_EQ(U8(f.FrameToRTF(&s)), "\\clbrdrt\\brdrs\\brdrw30\\brdrcf3\\brdrdashsm");
}

TEST(RTFText, RichTextTakenApart) {
  TfrxRTFExport f(nullptr);
  f.ResetTables();
  f.FontIndex(u"Arial", 0);
  f.ColorIndex(u"\\red255\\green255\\blue255;");
  const AnsiString rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Tahoma;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\viewkind4\\pard\\f1\\fs20\\cf2 Hello \\cf1\\f0 world\\cf0\\par\r\n\\pard\\'e9\\par\r\n}";
  EXPECT_EQ(f.ConvertRichText(rtf), "{\\f1\\fs20\\cf3 Hello \\cf2\\f0 world\\cf0\\par \\'e9\\par }");
  EXPECT_EQ(U8(f.FontTable()->Strings(1)), "Tahoma");
  EXPECT_EQ(U8(f.CharsetTable()->Strings(1)), "204");
  EXPECT_EQ(U8(f.ColorTable()->Strings(1)), "\\red255\\green0\\blue0;");
  EXPECT_EQ(U8(f.ColorTable()->Strings(2)), "\\red0\\green0\\blue255;");

  // Failures become the cell text, escaped so that the group stays closed.
  const struct {
    AnsiString In;
    std::string Out;
  } bad[] = {
      {"", ""},
      {"{\\rtf1 no paragraph}", "{RTF text in a memo does not contain \\\\pard tags}"},
      {"x", "{Range for parsing [0, 1) is out of bounds [0, 1)}"},
      {"{\\colortbl;\\red1\\green2;}\\pard x", "{Invalid RTF color table}"},
      {"{\\fonttbl{\\f Arial;}}\\pard\\f0 x", "{RTF control word doesn't have a value}"},
  };
  for (const auto& c : bad) EXPECT_EQ(f.ConvertRichText(c.In), c.Out) << c.In;
  const AnsiString overflow = f.ConvertRichText("{\\pard\\f9999999999 x}");
  EXPECT_EQ(overflow.front(), '{');
  EXPECT_EQ(overflow.back(), '}');
  EXPECT_NE(overflow.find("9999999999"), std::string::npos) << overflow;
  // A converted text parses as one closed group.
  TGmlRtf check(f.ConvertRichText(rtf));
  ASSERT_EQ(check.Root()->NodesCount(), 1);
}

// ---- documents of hand-made pages

class RTFExportTest : public ::testing::Test {
 protected:
  void SetUp() override { Report = NewSilentReport(); }

  // A page of 210 x 297 mm, margins Margin mm, with one band at the top of the printable area.
  TfrxBand* AddPage(Extended Margin = 0) {
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page" + IntToStr(Integer(Pages.size()) + 1));
    page->SetLeftMargin(Margin);
    page->SetTopMargin(Margin);
    page->SetRightMargin(Margin);
    page->SetBottomMargin(Margin);
    page->SetLeft(Margin * kUnitsPerMM);
    page->SetTop(Margin * kUnitsPerMM);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band" + IntToStr(Integer(Pages.size()) + 1));
    band->SetBounds(0, 0, 700, 400);
    Pages.push_back(page);
    return band;
  }

  // Runs the filter over the pages as the export driver does, into a memory stream.
  std::string Export(TfrxRTFExport& F) {
    TMemoryStream ms;
    F.SetShowProgress(false);
    F.SetShowDialog(false);
    F.SetStream(&ms);
    F.SetReport(Report.get());
    EXPECT_TRUE(F.Start());
    for (size_t i = 0; i < Pages.size(); ++i) {
      F.StartPage(Pages[i], Integer(i));
      for (Integer k = 0; k < Pages[i]->Objects()->Count(); ++k) {
        auto* c = ObjectAs<TfrxComponent>(static_cast<TObject*>(Pages[i]->Objects()->Items(k)));
        F.ExportObject(c);
        for (Integer j = 0; j < c->Objects()->Count(); ++j)
          F.ExportObject(ObjectAs<TfrxComponent>(static_cast<TObject*>(c->Objects()->Items(j))));
      }
      F.FinishPage(Pages[i], Integer(i));
    }
    F.Finish();
    F.SetStream(nullptr);
    EXPECT_EQ(Report->Errors()->Count(), 0) << U8(Report->Errors()->Text());
    return ms.Bytes();
  }

  // The rows of the document, each from "\trowd" to its "\row}".
  static std::vector<std::string> Rows(const std::string& Doc) {
    std::vector<std::string> rows;
    for (size_t p = Doc.find("\\trowd"); p != std::string::npos;) {
      const size_t e = Doc.find("\\row}", p);
      if (e == std::string::npos) break;
      rows.push_back(Doc.substr(p, e + 5 - p));
      p = Doc.find("\\trowd", e);
    }
    return rows;
  }

  std::unique_ptr<TfrxReport> Report;
  std::vector<TfrxReportPage*> Pages;
};

TEST_F(RTFExportTest, DocumentFrameTablesAndTextCells) {
  Report->ReportOptions()->FName = u"Orders {2024}";
  TfrxBand* b = AddPage();
  TfrxMemoView* m = AddMemo(b, u"M1", 0, 0, 200, 20, u"Caf\x00E9 \\ {x}\r\nnext\r\n");
  m->Font()->SetStyle(TFontStyles{fsBold, fsItalic, fsUnderline});
  m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftBottom});
  AddMemo(b, u"M2", 200, 0, 100, 20, u"\xAC00\x20AC")->SetColor(clYellow);
  AddMemo(b, u"M3", 300, 0, 100, 20, u"white")->SetColor(clWhite);
  TfrxRTFExport f(nullptr);
  f.SetCreator(u"Me");
  f.SetCreationTime(EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 0, 0));
  const std::string doc = Export(f);

  EXPECT_EQ(doc.substr(0, 13), "{\\rtf1\\ansi\r\n");
  EXPECT_EQ(doc.substr(doc.size() - 3), "}\r\n");
  // The area fill's white comes first, then its frame colour black.
  EXPECT_NE(doc.find("{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"), std::string::npos);
  EXPECT_NE(doc.find("{\\fonttbl{\\f0\\fcharset0 MS Sans Serif}{\\f1\\fcharset0 Arial}}\r\n"), std::string::npos) << doc.substr(0, 300);
  EXPECT_NE(doc.find("{\\info{\\title Orders \\{2024\\}}{\\author Me}{\\creatim\\yr2024\\mo03\\dy07\\hr09\\min05}}"),
            std::string::npos);
  EXPECT_NE(doc.find("\\pgwsxn11926\\pghsxn16867\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\r\n"), std::string::npos);
  EXPECT_EQ(doc.find("\\lndscpsxn"), std::string::npos);

  const std::vector<std::string> rows = Rows(doc);
  ASSERT_EQ(rows.size(), 1u) << doc;
  const std::string& r = rows[0];
  // One page: row factor 14.5.
  EXPECT_EQ(r.substr(0, 24), "\\trowd\\trrh-290\\trgaph15");
  EXPECT_NE(r.find("\\clvertalt\\clbrdrl\\brdrs\\brdrw20\\brdrcf2\\clbrdrb\\brdrs\\brdrw20\\brdrcf2\\cltxlrtb\\cellx3010"),
            std::string::npos)
      << r;
  // Only the yellow fill is written.
  EXPECT_EQ(CountOf(r, "\\clcbpat"), 2u) << r;  // once in the row head, once in its repeat
  EXPECT_NE(r.find("\\clcbpat" + std::to_string(3)), std::string::npos) << r;
  EXPECT_NE(r.find("{\\f1\\fs20\\i\\b\\ul\\cf2\\sb29\\li15\\fi0\\expnd0\\expndtw0\\sl-218\\slmult0 "
                   "Caf\\u233\\'3f \\\\ \\{x\\}\\line\r\nnext\\cell}"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find(" \\u-21504\\'3f\\u8364\\'3f\\cell}"), std::string::npos) << r;
  EXPECT_NE(r.find("\\ql{\\f1\\fs20\\cf2"), std::string::npos);
  EXPECT_EQ(doc.find("\\sect"), std::string::npos);
}

TEST_F(RTFExportTest, RowHeightsMergedRowsAndPageBreaks) {
  for (int p = 0; p < 2; ++p) {
    TfrxBand* b = AddPage(p == 0 ? 0 : 10);
    AddMemo(b, u"Tall" + IntToStr(p), 0, 0, 100, 60, p == 0 ? u"first" : u"second");
    for (int i = 0; i < 3; ++i)
      AddMemo(b, u"Row" + IntToStr(p) + IntToStr(i), 100, i * 20, 100, 20, u"r" + IntToStr(p) + IntToStr(i));
  }
  Pages[1]->SetOrientation(poLandscape);
  TfrxRTFExport f(nullptr);
  const std::string doc = Export(f);
  const std::vector<std::string> rows = Rows(doc);
  ASSERT_EQ(rows.size(), 6u) << doc;
  EXPECT_EQ(rows[0].substr(0, 15), "\\trowd\\trrh-300");
  EXPECT_EQ(rows[5].substr(0, 15), "\\trowd\\trrh-290");
  // The tall object: "\clvmgf" first, then merged cells sized by the row height (300 twips on
  // the first page, 290 on the last).
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_NE(rows[size_t(p) * 3].find("\\clvmgf"), std::string::npos);
    for (int i = 1; i < 3; ++i) {
      const std::string& r = rows[size_t(p) * 3 + size_t(i)];
      EXPECT_NE(r.find("\\clvmrg"), std::string::npos) << r;
      EXPECT_NE(r.find(p == 0 ? "\r\n{\\fs20\\cell}" : "\r\n{\\fs19\\cell}"), std::string::npos) << r;
    }
  }
  // The break: the section, the next page's setup, then its first row with its text (the
  // margin gap above it holds nothing and is not written).
  const size_t sect = doc.find("\\pard\\sect\\sectd\r\n");
  ASSERT_NE(sect, std::string::npos);
  EXPECT_EQ(doc.find("\\pgwsxn16867\\pghsxn11926\\marglsxn565\\margrsxn565\\margtsxn565\\margbsxn565\r\n\\lndscpsxn\r\n"
                     "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\r\n\\trowd",
                     sect),
            sect + 18);
  EXPECT_GT(doc.find("second"), sect);
  EXPECT_NE(doc.find("r10"), std::string::npos);
  EXPECT_EQ(CountOf(doc, "\\pard\\sect"), 1u);
  // Both sections begin with the one-point paragraph before their first row.
  EXPECT_EQ(CountOf(doc, "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\r\n\\trowd"), 2u);
  EXPECT_LT(doc.find("\\pard\\plain\\fs2\\sl-20\\slmult0\\par"), doc.find("\\trowd"));

  // Without page breaks: no section; every row on one run.
  TfrxRTFExport nb(nullptr);
  nb.SetExportPageBreaks(false);
  nb.SetAutoSize(true);
  const std::string flat = Export(nb);
  EXPECT_EQ(flat.find("\\sect"), std::string::npos);
  EXPECT_EQ(Rows(flat).size(), 7u);  // the margin gap is a row of its own
  EXPECT_EQ(flat.find("\\trrh-"), std::string::npos);
  EXPECT_NE(flat.find("\\trowd\\trrh300\\trgaph15"), std::string::npos);
}

TEST_F(RTFExportTest, RowAtThePageBreakIsWrittenAfterTheSection) {
  // Margins 0: the second page's first object starts exactly at the break.
  for (int p = 0; p < 2; ++p) AddMemo(AddPage(), u"Top" + IntToStr(p), 0, 0, 200, 20, p ? u"Second" : u"First");
  TfrxRTFExport f(nullptr);
  const std::string doc = Export(f);
  const size_t sect = doc.find("\\pard\\sect");
  ASSERT_NE(sect, std::string::npos);
  EXPECT_LT(doc.find("First"), sect);
  EXPECT_GT(doc.find("Second"), sect) << doc;
}

TEST_F(RTFExportTest, TagsRichTextAndHeaderFooterModes) {
  TfrxBand* b = AddPage();
  auto* header = new TfrxPageHeader(Pages[0]);
  header->SetName(u"Header");
  header->SetBounds(0, 0, 700, 20);
  AddMemo(header, u"HeaderText", 0, 0, 300, 20, u"Head line");
  b->SetTop(20);
  auto* footer = new TfrxPageFooter(Pages[0]);
  footer->SetName(u"Footer");
  footer->SetBounds(0, 400, 700, 20);
  AddMemo(footer, u"FooterText", 0, 0, 300, 20, u"Foot line");
  TfrxMemoView* tags = AddMemo(b, u"Tags", 0, 0, 300, 20, u"<b>bo{</b> <font color=\"#FF0000\">x</font>");
  tags->SetAllowHTMLTags(true);
  auto* rich = new rtfviews::TfrxRichView(b);
  rich->SetName(u"Rich");
  rich->SetBounds(0, 40, 300, 40);
  rich->Rtf = u"{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}{\\colortbl ;\\red0\\green128\\blue0;}"
              u"\\pard\\f0\\fs24\\cf1 Rich \\b text\\b0\\par\r\n}";
  auto* bad = new rtfviews::TfrxRichView(b);
  bad->SetName(u"Bad");
  bad->SetBounds(0, 80, 300, 20);
  bad->Rtf = u"{\\rtf1 no paragraph}";

  TfrxRTFExport f(nullptr);
  const std::string doc = Export(f);
  EXPECT_NE(doc.find("\\b \\cf2 bo\\{\\b0  \\cf3 x\\plain\\cell}"), std::string::npos) << doc;
  EXPECT_NE(doc.find("Courier New"), std::string::npos);
  const std::regex richCell(R"(\{\\f\d+\\fs20\\cf\d+ \{\\f\d+\\fs24\\cf\d+ Rich \\b text\\b0\\par \}\\cell\})");
  EXPECT_TRUE(std::regex_search(doc, richCell)) << doc;
  EXPECT_EQ(CountOf(doc, "\\pard\\intbl"), 2 * Rows(doc).size());  // the rich text's own \pard is gone
  EXPECT_NE(doc.find(" {RTF text in a memo does not contain \\\\pard tags}\\cell}"), std::string::npos);
  // hfText: header and footer are body rows.
  EXPECT_EQ(doc.find("{\\header"), std::string::npos);
  EXPECT_LT(doc.find("Head line"), doc.find("Rich"));

  TfrxRTFExport hf(nullptr);
  hf.SetHeaderFooterMode(hfPrint);
  const std::string withGroups = Export(hf);
  const size_t h = withGroups.find("{\\header \r\n"), ft = withGroups.find("{\\footer \r\n");
  ASSERT_NE(h, std::string::npos);
  ASSERT_NE(ft, std::string::npos);
  EXPECT_LT(h, withGroups.find("Head line"));
  EXPECT_LT(withGroups.find("Head line"), ft);
  EXPECT_LT(ft, withGroups.find("Foot line"));
  EXPECT_LT(withGroups.find("Foot line"), withGroups.find("Rich"));
  EXPECT_EQ(CountOf(withGroups, "Head line"), 1u);
  TGmlRtf parsed(withGroups);
  EXPECT_EQ(parsed.Root()->Node(0)->Body().size(), withGroups.size() - 4);

  TfrxRTFExport none(nullptr);
  none.SetHeaderFooterMode(hfNone);
  const std::string without = Export(none);
  EXPECT_EQ(without.find("Head line"), std::string::npos);
  EXPECT_EQ(without.find("Foot line"), std::string::npos);
  EXPECT_NE(without.find("Rich"), std::string::npos);
}

TEST_F(RTFExportTest, PicturesAsBlipsAndAsABitmapMetafile) {
  TfrxBand* b = AddPage();
  std::unique_ptr<TBitmap> pic = SamplePicture();
  AddPicture(b, u"Pic", 0, 0, 48, 32, pic.get());
  AddMemo(b, u"Text", 60, 0, 100, 20, u"beside");

  for (auto [type, blip] : {std::pair{gpPNG, "\\pngblip\r\n89504E47"}, std::pair{gpJPG, "\\jpegblip\r\nFFD8"},
                            std::pair{gpEMF, "\\emfblip\r\n01000000"}, std::pair{gpGIF, "\\pngblip\r\n"}}) {
    SCOPED_TRACE(blip);
    TfrxRTFExport f(nullptr);
    f.SetPictureType(type);
    const std::string doc = Export(f);
    EXPECT_NE(doc.find("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\picw1214\\pich810\\picscalex98\\picscaley98"
                       "\\piccropl0\\piccropr0\\piccropt0\\piccropb0" +
                       std::string(blip)),
              std::string::npos)
        << doc.substr(0, 1200);
    const size_t start = doc.find("blip\r\n") + 6, end = doc.find("}\\cell}\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string hex = doc.substr(start, end - start);
    for (size_t p = 0; p < hex.size();) {
      const size_t eol = hex.find("\r\n", p);
      ASSERT_NE(eol, std::string::npos);
      EXPECT_LE(eol - p, 128u);
      EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF", p), eol);
      p = eol + 2;
    }
  }

  TfrxRTFExport none(nullptr);
  none.SetExportPictures(false);
  const std::string text = Export(none);
  EXPECT_EQ(text.find("\\pict"), std::string::npos);
  EXPECT_NE(text.find("beside"), std::string::npos);

  TfrxRTFExport bmp(nullptr);
  bmp.SetPictureType(gpBMP);
  const std::string doc = Export(bmp);
  const size_t head = doc.find("{\\pict\\wmetafile8\\picw1214\\pich810\\picbmp\\picbpp4\r\n010009000003");
  ASSERT_NE(head, std::string::npos) << doc.substr(0, 800);
  const size_t line = doc.find("010009000003", head);
  auto l32 = [&](size_t At) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v * 256 + uint32_t(std::stoul(doc.substr(At + size_t(i) * 2, 2), nullptr, 16));
    return v;
  };
  const uint32_t size = l32(line + 12), largest = l32(line + 24);
  const size_t dibStart = doc.find("\r\n", line) + 2, dibEnd = doc.find("030000000000}\\cell}", dibStart);
  ASSERT_NE(dibEnd, std::string::npos);
  std::string dibHex = doc.substr(dibStart, dibEnd - dibStart);
  dibHex.erase(std::remove(dibHex.begin(), dibHex.end(), '\r'), dibHex.end());
  dibHex.erase(std::remove(dibHex.begin(), dibHex.end(), '\n'), dibHex.end());
  const uint32_t bmpSize = uint32_t(dibHex.size() / 2 + 14);
  EXPECT_EQ(largest, bmpSize / 2 + 7);
  EXPECT_EQ(size, largest + 36);
  EXPECT_EQ(doc.substr(line + 32, 36), "0000050000000b0200000000050000000c02");
  // The window extent and the StretchDIB record carry the bitmap's height and width, as its
  // info header has them.
  auto hex16 = [](uint32_t V) {
    char b[5];
    std::snprintf(b, sizeof b, "%02X%02X", V & 0xFF, (V >> 8) & 0xFF);
    return std::string(b);
  };
  auto dib32 = [&](size_t Byte) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v * 256 + uint32_t(std::stoul(dibHex.substr((Byte + size_t(i)) * 2, 2), nullptr, 16));
    return v;
  };
  const std::string hw = hex16(dib32(8)) + hex16(dib32(4));
  EXPECT_EQ(dib32(0), 40u);
  EXPECT_GE(dib32(4), 48u);
  EXPECT_EQ(doc.substr(line + 68, 8), hw);
  EXPECT_NE(doc.find("430f2000cc000000" + hw + "00000000" + hw + "00000000\r\n", line), std::string::npos);
}

// ---- the filter

TEST(RTFExportFilter, ValuesDescriptionDialogAndMainFormInstance) {
  TfrxRTFExport f(nullptr);
  EXPECT_EQ(f.PictureType(), gpPNG);
  EXPECT_TRUE(f.ExportPageBreaks() && f.ExportPictures() && f.Wysiwyg() && f.ShowDialog());
  EXPECT_FALSE(f.OpenAfterExport() || f.AutoSize() || f.SuppressPageHeadersFooters() || f.OverwritePrompt());
  EXPECT_EQ(U8(f.Creator()), "DiraZezari");
  EXPECT_EQ(f.HeaderFooterMode(), hfText);
  EXPECT_EQ(U8(f.FilterDesc()), "RTF file (*.rtf)|*.rtf");
  EXPECT_EQ(U8(f.DefaultExt()), ".rtf");
  EXPECT_EQ(U8(f.GetDescription()), "RTF file");
  for (const char* n : {"PictureType", "ExportPageBreaks", "ExportPictures", "OpenAfterExport", "Wysiwyg", "Creator",
                        "SuppressPageHeadersFooters", "HeaderFooterMode", "AutoSize", "OverwritePrompt"})
    EXPECT_NE(GetPropInfo(f.ClassType(), Utf8ToString(n)), nullptr) << n;
  EXPECT_GE(GetExportFilterRegistry()->IndexOf(&f), 0);
  // No file name and no stream: the export does not start.
  EXPECT_FALSE(f.Start());

  // The main form's frxRTFExport1.
  f.SetOpenAfterExport(true);
  f.SetUseFileCache(true);
  f.SetShowProgress(true);
  f.SetDataOnly(false);
  f.SetPageNumbers(u"1,3-4");
  f.SetHeaderFooterMode(hfPrint);
  TfrxRTFExportDialog d(nullptr);
  d.SetFilter(&f);
  EXPECT_EQ(U8(d.Caption()), "Export to RTF");
  EXPECT_EQ(d.ClientWidth(), 277);
  EXPECT_EQ(d.ClientHeight(), 282);
  EXPECT_EQ(d.BorderStyle(), bsDialog);
  EXPECT_EQ(U8(d.PicturesCB->Caption()), "Pictures");
  EXPECT_EQ(U8(d.WCB->Caption()), "WYSIWYG");
  EXPECT_EQ(U8(d.PageBreaksCB->Caption()), "Page breaks");
  EXPECT_EQ(U8(d.ContinuousCB->Caption()), "Continuous");
  EXPECT_EQ(U8(d.OpenCB->Caption()), "Open after export");
  EXPECT_EQ(U8(d.HeadFootL->Caption()), "Page Header/Footer");
  EXPECT_EQ(U8(d.GroupQuality->Caption()), "Export settings");
  EXPECT_EQ(U8(d.OkB->Caption()), "OK");
  ASSERT_EQ(d.PColontitulCB->Items()->Count(), 3);
  EXPECT_EQ(U8(d.PColontitulCB->Items()->Text()), "Text\r\nHeader/Footer\r\nNone\r\n");
  EXPECT_EQ(d.PColontitulCB->Style(), csDropDownList);
  EXPECT_EQ(d.PColontitulCB->ItemIndex(), 1);
  EXPECT_TRUE(d.OpenCB->Checked());
  EXPECT_TRUE(d.Range.PageNumbersRB->Checked());
  EXPECT_EQ(U8(d.SaveDialog1->Filter()), "RTF file (*.rtf)|*.rtf");
  // OK: hfPrint forces the suppressed page headers and footers; None leaves it as checked.
  d.ContinuousCB->SetChecked(false);
  d.PicturesCB->SetChecked(false);
  d.Store();
  EXPECT_EQ(f.HeaderFooterMode(), hfPrint);
  EXPECT_TRUE(f.SuppressPageHeadersFooters());
  EXPECT_FALSE(f.ExportPictures());
  EXPECT_EQ(U8(f.PageNumbers()), "1,3-4");
  d.PColontitulCB->SetItemIndex(2);
  d.Store();
  EXPECT_EQ(f.HeaderFooterMode(), hfNone);
  EXPECT_FALSE(f.SuppressPageHeadersFooters());

  // A slave export has no "Open after export".
  TfrxRTFExport slave(nullptr);
  slave.SetSlaveExport(true);
  slave.SetOpenAfterExport(true);
  TfrxRTFExportDialog s(nullptr);
  s.SetFilter(&slave);
  EXPECT_FALSE(s.OpenCB->Visible());
  EXPECT_FALSE(slave.OpenAfterExport());
}

TEST(RTFExportFilter, AFailedWriteIsReportedAndLeavesNoFile) {
  auto report = NewSampleReport();
  TempDir dir;
  // A missing folder: the error goes to the report's list, nothing is created.
  TfrxRTFExport g(nullptr);
  g.SetShowDialog(false);
  g.SetShowProgress(false);
  g.SetFileName(Utf8ToString(dir.Str("missing/out.rtf")));
  EXPECT_FALSE(report->PreviewPages()->Export(&g));
  ASSERT_EQ(report->Errors()->Count(), 1);
  EXPECT_EQ(U8(report->Errors()->Strings(0)),
            "Cannot write \"" + dir.Str("missing/out.rtf") + "\": the folder does not exist.");
  EXPECT_FALSE(std::filesystem::exists(dir.Str("missing")));

  // The written document cannot take the place of what is there (a folder): the error is
  // reported, the folder stays as it was and no half-written file is left beside it.
  const std::string target = dir.Str("out.rtf");
  std::filesystem::create_directories(target);
  { std::ofstream(target + "/keep") << "old"; }
  TfrxRTFExport f(nullptr);
  f.SetShowDialog(false);
  f.SetShowProgress(false);
  f.SetFileName(Utf8ToString(target));
  report->Errors()->Clear();
  EXPECT_FALSE(report->PreviewPages()->Export(&f));
  ASSERT_EQ(report->Errors()->Count(), 1);
  EXPECT_EQ(U8(report->Errors()->Strings(0)), "Cannot write \"" + target + "\": a folder of that name is in the way.");
  EXPECT_EQ(ReadFile(target + "/keep"), "old");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path)) entries += 1 + 0 * e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

// ---- the sample report read by LibreOffice

TEST(SampleExports, RTF) {
  auto report = NewSilentReport();
  FormatSettings.DecimalSeparator = u'.';
  FormatSettings.ThousandSeparator = u',';
  BuildSampleReport(report.get());
  TempDir temp;
  const std::filesystem::path dir = SampleOutputDir(temp);
  auto file = [&](const std::string& Name) { return (dir / Name).string(); };
  TfrxRTFExport rtf(nullptr);
  rtf.SetShowDialog(false);
  rtf.SetShowProgress(false);
  rtf.SetFileName(Utf8ToString(file("sample.rtf")));
  ASSERT_TRUE(report->PreviewPages()->Export(&rtf));
  TfrxRTFExport hf(nullptr);
  hf.SetShowDialog(false);
  hf.SetShowProgress(false);
  hf.SetHeaderFooterMode(hfPrint);
  hf.SetSuppressPageHeadersFooters(true);
  hf.SetFileName(Utf8ToString(file("sample-hf.rtf")));
  ASSERT_TRUE(report->PreviewPages()->Export(&hf));
  ASSERT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());

  const std::string doc = ReadFile(file("sample.rtf"));
  // The parse tree takes the whole document: one group up to the last brace.
  TGmlRtf parsed(doc);
  ASSERT_GE(parsed.Root()->NodesCount(), 1);
  EXPECT_EQ(parsed.Root()->Node(0)->Body().size(), doc.size() - 4);
  EXPECT_EQ(CountOf(doc, "\\pard\\sect"), 3u);

  // LibreOffice reads both files as text, as a flat document and printed, side by side.
  TempDir out;
  const std::vector<ReaderResult> read = RunReadersSideBySide(
      {{"soffice",
        "--headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + out.Str("") + "' '" + file("sample.rtf") + "'",
        "libreoffice-writer-nogui", 180},
       {"soffice",
        "--headless --convert-to fodt --outdir '" + out.Str("") + "' '" + file("sample.rtf") + "' '" +
            file("sample-hf.rtf") + "'",
        "libreoffice-writer-nogui", 180},
       {"soffice", "--headless --convert-to pdf --outdir '" + out.Str("") + "' '" + file("sample.rtf") + "'",
        "libreoffice-writer-nogui", 180}});
  const ReaderResult &txt = read[0], &fodt = read[1], &pdf = read[2];
  ASSERT_EQ(txt.ExitCode, 0) << txt.Output;
  const std::string text = ReadFile(out.Str("sample.txt"));
  const char* inOrder[] = {"Sample report",   "Latin: The quick brown fox", "Кириллица: Съешь же ещё",
                           "עברית: שלום עולם", "العربية: مرحبا بالعالم",      "中文：你好，世界",
                           "Highlighted: -42", "Frame style 1",               "Frame style 8",
                           "1,234.49",         "Page footer"};
  size_t at = 0;
  for (const char* s : inOrder) {
    const size_t p = text.find(s, at);
    EXPECT_NE(p, std::string::npos) << s << "\n" << text.substr(0, 3000);
    if (p != std::string::npos) at = p;
  }
  EXPECT_NE(text.find("bold italic under"), std::string::npos);

  ASSERT_EQ(fodt.ExitCode, 0) << fodt.Output;
  const std::string flat = ReadFile(out.Str("sample.fodt"));
  // One table row per written row, the merged cells covered, the pictures, a break per page.
  EXPECT_EQ(CountOf(flat, "<table:table-row "), CountOf(doc, "\\row}")) << CountOf(flat, "<table:table-row ");
  EXPECT_GT(CountOf(flat, "table:number-rows-spanned"), 0u);
  EXPECT_GT(CountOf(flat, "<table:covered-table-cell"), 0u);
  EXPECT_GE(CountOf(flat, "<draw:image"), 3u);
  // Each section has its own page style; the third page is landscape.
  EXPECT_EQ(CountOf(flat, "style:master-page-name=\"Converted"), 3u);
  EXPECT_EQ(CountOf(flat, "style:print-orientation=\"landscape\""), 1u);
  // Printed: four pages, each beginning with its page header.
  ASSERT_EQ(pdf.ExitCode, 0) << pdf.Output;
  const ReaderResult pages = RunReader("pdftotext", "'" + out.Str("sample.pdf") + "' -", "poppler-utils");
  ASSERT_EQ(pages.ExitCode, 0) << pages.Output;
  size_t from = 0;
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pages.Output.compare(from, 13, "Sample report"), 0) << pages.Output.substr(from, 80);
    from = pages.Output.find('\f', from);
    ASSERT_NE(from, std::string::npos);
    ++from;
  }
  EXPECT_EQ(pages.Output.find_first_not_of("\f\n", from), std::string::npos);

  const std::string hfFlat = ReadFile(out.Str("sample-hf.fodt"));
  const size_t header = hfFlat.find("<style:header>"), footer = hfFlat.find("<style:footer>");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(footer, std::string::npos);
  EXPECT_NE(hfFlat.find("Sample report", header), std::string::npos);
  EXPECT_NE(hfFlat.find("Page footer", footer), std::string::npos);
}

// ---- a wide table read by LibreOffice

// A 13-column table on an A4 landscape page at 8 pt: an account column and twelve months of
// amounts, framed, twenty records. LibreOffice shows every record of the RTF on one line, as
// the report does (and as the report's own PDF shows it): with the padding the rows give,
// the report's cells of 78 pixels hold their texts, and so do cells that are only a pixel
// wider than their widest text (no gap), whose RTF cells are widened to hold it.
TEST(RTFWideTable, LibreOfficeShowsEveryRecordOnOneLine) {
  TPointSeparators separators;
  constexpr int kRecords = 20, kMonths = 12;
  std::vector<std::vector<Variant>> rows;
  std::vector<std::string> lines;  // each record as the report shows it, blanks left out
  std::vector<String> columns = {u"account"};
  for (int m = 1; m <= kMonths; ++m) columns.push_back(u"m" + IntToStr(m));
  for (int r = 0; r < kRecords; ++r) {
    std::vector<Variant> row = {Variant(u"Account " + IntToStr(4010 + 10 * r))};
    std::string line = "Account" + std::to_string(4010 + 10 * r);
    for (int m = 1; m <= kMonths; ++m) {
      const double v = 1000 + ((r * 7919 + m * 104729) % 9000000) / 100.0;
      row.push_back(Variant(v));
      line += U8(FormatFloat(u"#,##0.00", v));
    }
    rows.push_back(std::move(row));
    lines.push_back(line);
  }
  struct TCase {
    std::string Name;
    Extended GapX;
    bool Tight;  // each column one pixel wider than its widest text, else 78 pixels
  };
  const TCase cases[] = {{"wide78", 2, false}, {"tight", 0, true}};
  TempDir dir;
  std::vector<std::string> rtfs;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto report = NewSilentReport();
    TTableDataSet data(u"Accounts", columns, rows);
    report->DataSets()->Add(&data);
    auto* page = new TfrxReportPage(report.get());
    page->SetName(u"Page1");
    page->SetOrientation(poLandscape);
    page->SetPaperWidth(297);
    page->SetPaperHeight(210);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Records");
    band->SetBounds(0, 0, 1046, 16);
    band->SetDataSet(&data);
    Extended left = 0;
    for (int k = 0; k <= kMonths; ++k) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"C" + IntToStr(k));
      m->Font()->SetName(u"Arial");
      m->Font()->SetSize(8);
      m->SetGapX(c.GapX);
      m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
      Extended width = 78;
      if (c.Tight) {
        width = 0;
        for (const auto& row : rows) {
          m->SetText(k == 0 ? VarToStr(row[0]) : FormatFloat(u"#,##0.00", row[size_t(k)].AsDouble()));
          width = std::max(width, m->CalcWidth() + 1);
        }
      }
      m->SetBounds(left, 0, width, 16);
      left += width;
      if (k == 0) {
        m->SetText(u"[Accounts.\"account\"]");
      } else {
        m->SetText(u"[Accounts.\"m" + IntToStr(k) + u"\"]");
        m->SetHAlign(haRight);
        m->DisplayFormat()->SetKind(fkNumeric);
        m->DisplayFormat()->SetFormatStr(u"%2.2n");
      }
    }
    ASSERT_TRUE(report->PrepareReport()) << U8(report->Errors()->Text());
    TfrxRTFExport rtf(nullptr);
    rtf.SetShowDialog(false);
    rtf.SetShowProgress(false);
    rtf.SetFileName(dir.File(c.Name + ".rtf"));
    ASSERT_TRUE(report->PreviewPages()->Export(&rtf));
    TfrxPDFExport pdf(nullptr);
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetFileName(dir.File(c.Name + "-report.pdf"));
    ASSERT_TRUE(report->PreviewPages()->Export(&pdf));
    report->DataSets()->Clear();
    rtfs.push_back(dir.Str(c.Name + ".rtf"));
    KeepOutput(rtfs.back());
    // Every row gives its cells the gap as padding on both sides.
    const std::string doc = ReadFile(rtfs.back());
    EXPECT_EQ(CountOf(doc, "\\trgaph15\\trpaddl15\\trpaddr15\\trpaddfl3\\trpaddfr3"), CountOf(doc, "\\trowd"));
  }
  TempDir out;
  const ReaderResult converted = ConvertByLibreOffice(out, "pdf", rtfs);
  ASSERT_EQ(converted.ExitCode, 0) << converted.Output;
  for (const TCase& c : cases) {
    for (const std::string& pdf : {dir.Str(c.Name + "-report.pdf"), out.Str(c.Name + ".pdf")}) {
      SCOPED_TRACE(pdf);
      KeepOutput(pdf);
      const std::string text = RunReader("pdftotext", "-layout -enc UTF-8 '" + pdf + "' -", "poppler-utils").Output;
      std::set<std::string> shown;
      std::string line;
      for (char ch : text + "\n") {
        if (ch == '\n' || ch == '\f') {
          shown.insert(line);
          line.clear();
        } else if (ch != ' ') {
          line += ch;
        }
      }
      for (const std::string& want : lines) EXPECT_TRUE(shown.count(want)) << want << "\n" << text.substr(0, 2000);
    }
  }
}

}  // namespace
