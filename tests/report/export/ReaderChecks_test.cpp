// What the readers of the PDF, JPEG and HTML exports show: pdftotext reads every text of
// every page of a multi-page list (numbers inside texts, Cyrillic, Chinese in an Arial memo)
// and pdffonts finds every font embedded, with nothing said about the fonts' own checksums;
// libjpeg reads the export's resolution back from a JPEG; a memo that does not allow tags
// shows its markup as text in the HTML page.
#include <gtest/gtest.h>

#include <sstream>

#include "report/export/TTFHelpers.h"
#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportPDF.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/export/HTMLExportCheck.h"
#include "tests/report/export/JpegRead.h"

using namespace exporttest;

namespace {

constexpr int kPages = 3, kRowsPerPage = 12;

// The text of row R (0-based over the whole list): a number inside a text, then a text in
// Cyrillic or Chinese, by turns.
String RowText(int R) {
  static const char16_t* const words[] = {u"\u0418\u0442\u043E\u0433\u043E", u"\u5408\u8BA1\u91D1\u989D",
                                          u"\u0421\u0447\u0451\u0442", u"\u4E2D\u6587\u62A5\u8868"};
  return u"Q" + IntToStr(R % 4 + 1) + u" total: " + IntToStr(R * 7) + u"." + IntToStr(10 + R) + u" " +
         String(words[R % 4]);
}

// A prepared list of kPages pages, kRowsPerPage Arial rows each (margins 10 mm).
struct TList {
  std::unique_ptr<TfrxReport> Report = NewSilentReport();
  TList() {
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Row");
    band->SetBounds(0, 0, 700, 30);
    auto* memo = AddMemo(band, u"Text", 0, 0, 600, 26, String());
    memo->Font()->SetName(u"Arial");
    memo->Font()->SetSize(12);
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < kPages; ++p) {
      pages->AddPage(page);
      for (int r = 0; r < kRowsPerPage; ++r) {
        memo->SetText(RowText(p * kRowsPerPage + r));
        band->SetTop(r * 40);
        pages->AddObject(band);
      }
    }
    pages->Finish();
  }
};

std::string NoBlanks(const std::string& S) {
  std::string r;
  for (char c : S)
    if (!std::isspace(static_cast<unsigned char>(c))) r += c;
  return r;
}

TEST(ReaderChecks, PdftotextReadsEveryTextOfEveryPageAndEveryFontIsEmbedded) {
  TList list;
  TempDir dir;
  std::vector<String> log;
  auto old = TTF_SetLogSink([&](const String& s) { log.push_back(s); });
  TfrxPDFExport pdf(nullptr);
  pdf.SetShowDialog(false);
  pdf.SetShowProgress(false);
  pdf.SetEmbeddedFonts(true);
  pdf.SetFileName(dir.File("list.pdf"));
  const bool done = list.Report->PreviewPages()->Export(&pdf);
  TTF_SetLogSink(old);
  ASSERT_TRUE(done);
  EXPECT_EQ(list.Report->Errors()->Count(), 0) << U8(list.Report->Errors()->Text());
  // The Chinese face's own 'head' checksum is not the standard one: nothing is said of it.
  EXPECT_TRUE(log.empty()) << U8(log[0]);
  const std::string path = dir.Str("list.pdf");
  KeepOutput(path);

  EXPECT_EQ(RunReader("qpdf", "--show-npages '" + path + "'", "qpdf").Output, std::to_string(kPages) + "\n");
  for (int p = 0; p < kPages; ++p) {
    const std::string n = std::to_string(p + 1);
    const std::string args = "-enc UTF-8 -f " + n + " -l " + n + " '" + path + "' -";
    const std::string text = NoBlanks(RunReader("pdftotext", args, "poppler-utils").Output);
    std::string want;
    for (int r = 0; r < kRowsPerPage; ++r) want += NoBlanks(U8(RowText(p * kRowsPerPage + r)));
    EXPECT_EQ(text, want) << "page " << n;
  }
  const std::string fonts = RunReader("pdffonts", "'" + path + "'", "poppler-utils").Output;
  EXPECT_NE(fonts.find("+Arial "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("+WenQuanYi Zen Hei "), std::string::npos) << fonts;
  std::istringstream in(fonts);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i >= 2 && !line.empty()) {
      EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    }
  }
}

// ---- JPEG

TEST(ReaderChecks, AJpegCarriesTheExportsResolution) {
  TList list;
  TempDir dir;
  for (int dpi : {96, 300}) {
    TfrxJPEGExport jpeg(nullptr);
    jpeg.SetShowDialog(false);
    jpeg.SetShowProgress(false);
    jpeg.SetResolution(dpi);
    jpeg.SetPageNumbers(u"2");
    const std::string name = "page" + std::to_string(dpi) + ".jpg";
    jpeg.SetFileName(dir.File(name));
    ASSERT_TRUE(list.Report->PreviewPages()->Export(&jpeg));
    std::string file;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path))
      if (e.path().filename().string().rfind("page" + std::to_string(dpi), 0) == 0) file = e.path().string();
    ASSERT_FALSE(file.empty());
    JpegImage img;
    ASSERT_TRUE(DecodeJpeg(ReadFile(file), img, true)) << file;
    ASSERT_TRUE(img.Jfif) << file;
    EXPECT_EQ(img.DensityUnit, 1) << dpi;
    EXPECT_EQ(img.XDensity, dpi);
    EXPECT_EQ(img.YDensity, dpi);
  }
}

// ---- HTML

TEST(ReaderChecks, MarkupInATextWithoutTagsShowsAsText) {
  auto report = NewSilentReport();
  TfrxMasterData* band = AddBandPage(report.get(), 100);
  AddMemo(band, u"Plain", 0, 0, 300, 20, u"<b>bold?</b> & <i>more</i>");
  AddMemo(band, u"Tagged", 0, 40, 300, 20, u"<b>bold</b> text")->SetAllowHTMLTags(true);
  ShowBandOnPages(report.get(), band);

  TempDir dir;
  TfrxHTMLExport html(nullptr);
  html.SetShowDialog(false);
  html.SetShowProgress(false);
  html.SetFileName(dir.File("tags.html"));
  ASSERT_TRUE(report->PreviewPages()->Export(&html));
  const std::string s = ReadFile(dir.Str("tags.html"));
  EXPECT_NE(s.find(">&lt;b&gt;bold?&lt;/b&gt; &amp; &lt;i&gt;more&lt;/i&gt;</td>"), std::string::npos) << s;
  EXPECT_NE(s.find("><b>bold</b> text</td>"), std::string::npos) << s;
  // As a browser's parser reads the page: the markup is the cell's text.
  HTMLCheck check = CheckHTMLFiles({dir.Str("tags.html")});
  ASSERT_TRUE(check.Ran);
  bool literal = false;
  for (const std::string& t : check.Texts)
    if (t.find("<b>bold?</b> & <i>more</i>") != std::string::npos) literal = true;
  EXPECT_TRUE(literal);
}

}  // namespace
