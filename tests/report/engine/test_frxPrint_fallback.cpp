// Printing text whose characters the memo's font lacks (Chinese in an Arial memo): the PDF
// handed to the printing service, the PDF of printing to a file and the PDF the CUPS test
// queue writes all carry every character, as pdftotext reads it, with the standing-in face
// embedded, as pdffonts lists it.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "tests/platform/print/PrintTestUtil.h"
#include "tests/report/engine/PrintServiceFixture.h"

namespace {

using namespace printtest;

// The texts of the page, one memo each: Latin with numbers, Cyrillic and Chinese in a face
// that has no Chinese, a bold one whose standing-in face has no bold of its own, and one
// that is Chinese only.
struct TLine {
  const char16_t* Text;
  bool Bold;
};
const TLine kLines[] = {
    {u"Q3 total: 8.40 \u0418\u0442\u043E\u0433\u043E \u5408\u8BA1\u91D1\u989D", false},
    {u"Sum: 799.10 \u6C47\u603B\u8868", true},
    {u"\u4E2D\u6587\u62A5\u8868", false},
};

// One A4 page with the lines as Arial memos, one under the other.
void BuildPage(TfrxReport* Report) {
  auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  Report->Engine()->SetFinalPass(true);
  pages->Clear();
  pages->Initialize();
  auto* page = new TfrxReportPage(Report);
  page->SetName(u"Page1");
  page->SetSizeAndDimensions(9, 210, 297);
  auto* band = new TfrxMasterData(page);
  band->SetName(u"Band");
  band->SetBounds(0, 0, page->Width(), 200);
  Integer n = 0;
  for (const TLine& l : kLines) {
    auto* memo = new TfrxMemoView(band);
    memo->SetName(u"Memo" + IntToStr(++n));
    memo->SetBounds(20, 40 * n, 600, 30);
    memo->Font()->SetName(u"Arial");
    memo->Font()->SetSize(14);
    if (l.Bold) memo->Font()->SetStyle(TFontStyles{fsBold});
    memo->SetText(l.Text);
  }
  pages->AddSourcePage(page);
  pages->BeginPass();
  pages->AddPage(page);
  pages->AddObject(band);
  pages->Finish();
}

// Every line's text (without its blanks) is in the text of Pdf, and its fonts are embedded;
// with Names, the face standing in for the Chinese is among them by name (a queue that
// renders the job again names its fonts its own way).
void ExpectEveryCharacter(const std::string& Pdf, bool Names = true) {
  const std::string text = PdfTextWithoutSpace(Pdf);
  for (const TLine& l : kLines) {
    std::string want;
    for (char c : StringToUtf8(l.Text))
      if (c != ' ') want += c;
    EXPECT_NE(text.find(want), std::string::npos) << "missing: " << want << "\nread: " << text;
  }
  const std::string fonts = Shell("pdffonts '" + Pdf + "' 2>&1");
  if (Names) {
    EXPECT_NE(fonts.find("WenQuanYi"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Liberation"), std::string::npos) << fonts;
  }
  EXPECT_GE(ExpectFontsEmbedded(Pdf), 2) << fonts;
}

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("fenwic-fallback-" + std::to_string(getpid()) + "-" + Name))
      .string();
}

class PrintFallback : public printfix::TPrintServiceTest {
 protected:
  void SetUp() override {
    TPrintServiceTest::SetUp();
    BuildPage(Report.get());
  }
};

TEST_F(PrintFallback, TheJobsPdfCarriesTheCharactersTheMemosFontLacks) {
  ASSERT_TRUE(Report->Print());
  ASSERT_EQ(State->Jobs.size(), 1u);
  const std::string pdf = TempPath("job.pdf");
  std::ofstream(pdf, std::ios::binary) << State->Jobs[0].Data;
  ExpectEveryCharacter(pdf);
  std::filesystem::remove(pdf);
}

TEST_F(PrintFallback, PrintingToAFileCarriesThemToo) {
  const std::string pdf = TempPath("to-file.pdf");
  Report->PrintOptions()->FPrnOutFileName = Utf8ToString(pdf);
  ASSERT_TRUE(Report->Print());
  EXPECT_TRUE(State->Jobs.empty() || State->Jobs[0].Data.empty());
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ExpectEveryCharacter(pdf);
  std::filesystem::remove(pdf);
}

// The same page printed by report-run on the CUPS test queue: the PDF cups-pdf writes.
TEST(CupsPrintFallback, TheQueuesPdfCarriesTheCharactersTheMemosFontLacks) {
  REQUIRE_CUPS();
  frxClassStartup();
  frxEngineStartup();
  const std::string fp3 = TempPath("page.fp3");
  {
    TfrxReport report(nullptr);
    BuildPage(&report);
    ObjectAs<TfrxPreviewPages>(report.PreviewPages())->SaveToFile(Utf8ToString(fp3));
  }
  const std::string out = Shell("'" REPORT_RUN "' --prepared '" + fp3 + "' --print fenwic-pdf 2>&1");
  std::filesystem::remove(fp3);
  const size_t at = out.find("job\t");
  ASSERT_NE(at, std::string::npos) << out;
  const int job = std::stoi(out.substr(at + 4));
  EXPECT_EQ(WaitForJob(job), "completed");
  const std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty());
  ExpectEveryCharacter(pdf, false);
  std::remove(pdf.c_str());
}

}  // namespace
