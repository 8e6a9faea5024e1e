// Printing prepared reports through report-run on the CUPS test queue "fenwic-pdf": the
// pages, copies, collation, order and odd/even selection come out in the PDF cups-pdf
// writes; uncollated copies and duplex show in the job's attributes; highlighted objects are
// printed in the highlight's font and colour.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/Graphics.h"
#include "report/engine/frxEngineStartup.h"
#include "tests/platform/print/PrintTestUtil.h"
#include "tests/report/HighlightSample.h"
#include "tests/report/engine/PrintFixture.h"

namespace {

using namespace printtest;

class CupsPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    frxClassStartup();
    frxEngineStartup();
    // A prepared report of five A4 pages, "Page 1" to "Page 5".
    TfrxReport report(nullptr);
    auto* pages = ObjectAs<TfrxPreviewPages>(report.PreviewPages());
    printfix::BuildNumberedPages(&report, pages, std::vector<printfix::TPaper>(5, printfix::A4));
    File = (std::filesystem::temp_directory_path() / ("fenwic-print-" + std::to_string(getpid()) + ".fp3")).string();
    pages->SaveToFile(Utf8ToString(File));
  }
  static void TearDownTestSuite() { std::filesystem::remove(File); }

  // Runs report-run on the prepared report with Options; its output and exit code.
  static std::string Run(const std::string& Options, int* Code = nullptr) {
    std::string out = Shell("'" REPORT_RUN "' --prepared '" + File + "' " + Options + " 2>&1; echo \"rc=$?\"");
    if (Code) *Code = std::stoi(out.substr(out.rfind("rc=") + 3));
    return out;
  }
  // The one job id report-run printed (0 when none or more).
  static int OneJob(const std::string& Out) {
    size_t at = Out.find("job\t");
    if (at == std::string::npos || Out.find("job\t", at + 1) != std::string::npos) return 0;
    return std::stoi(Out.substr(at + 4));
  }
  // The text of each page of a PDF.
  static std::vector<std::string> PageTexts(const std::string& Pdf) {
    std::vector<std::string> texts;
    int n = std::atoi(Shell("qpdf --show-npages '" + Pdf + "' 2>/dev/null").c_str());
    for (int i = 1; i <= n; ++i) {
      std::string t = Shell("pdftotext -f " + std::to_string(i) + " -l " + std::to_string(i) + " '" + Pdf + "' - 2>/dev/null");
      std::string clean;
      for (char c : t)
        if (c != '\f' && c != '\n' && c != '\r') clean += c;
      while (!clean.empty() && clean.back() == ' ') clean.pop_back();
      texts.push_back(clean.empty() ? "-" : clean);
    }
    return texts;
  }
  // Prints with Options, waits for the job and gives the pages' texts of its PDF.
  static std::vector<std::string> PrintedPages(const std::string& Options) {
    std::string out = Run("--print fenwic-pdf " + Options);
    int job = OneJob(out);
    EXPECT_GT(job, 0) << out;
    if (job <= 0) return {};
    EXPECT_EQ(WaitForJob(job), "completed");
    std::string pdf = CupsPdfFile(job);
    EXPECT_FALSE(pdf.empty());
    if (pdf.empty()) return {};
    auto texts = PageTexts(pdf);
    std::remove(pdf.c_str());
    return texts;
  }

  static std::string File;
};
std::string CupsPrint::File;

using Texts = std::vector<std::string>;

TEST_F(CupsPrint, PageRangesCopiesOrderAndParityReachThePaper) {
  REQUIRE_CUPS();
  EXPECT_EQ(PrintedPages("--pages 2-3"), (Texts{"Page 2", "Page 3"}));
  EXPECT_EQ(PrintedPages("--pages 1-3 --copies 2 --collate"),
            (Texts{"Page 1", "Page 2", "Page 3", "Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(PrintedPages("--even --reverse"), (Texts{"Page 4", "Page 2"}));
  EXPECT_EQ(PrintedPages("--pages 4- --odd"), (Texts{"Page 5"}));
}

TEST_F(CupsPrint, UncollatedCopiesAndDuplexAreTheJobsAttributes) {
  REQUIRE_CUPS();
  std::string out = Run("--print fenwic-pdf --pages 1-2 --copies 3 --no-collate --duplex long");
  int job = OneJob(out);
  ASSERT_GT(job, 0) << out;
  EXPECT_EQ(WaitForJob(job), "completed");
  auto attrs = JobAttributes(job);
  EXPECT_EQ(attrs["copies"], "3");
  EXPECT_EQ(attrs["sides"], "two-sided-long-edge");
  std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty());
  std::remove(pdf.c_str());

  out = Run("--print fenwic-pdf --pages 1 --duplex simplex");
  job = OneJob(out);
  ASSERT_GT(job, 0) << out;
  WaitForJob(job);
  EXPECT_EQ(JobAttributes(job)["sides"], "one-sided");
  pdf = CupsPdfFile(job);
  if (!pdf.empty()) std::remove(pdf.c_str());
}

TEST_F(CupsPrint, TheModesPrintOnTheSheetAskedFor) {
  REQUIRE_CUPS();
  // Scaled onto A5 sheets; joined: A4 pages on A3 sheets, two side by side.
  EXPECT_EQ(PrintedPages("--pages 1-2 --mode scale --sheet 11"), (Texts{"Page 1", "Page 2"}));
  Texts joined = PrintedPages("--pages 1-3 --mode join --sheet 8");
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_NE(joined[0].find("Page 1"), std::string::npos);
  EXPECT_NE(joined[0].find("Page 2"), std::string::npos);
  EXPECT_EQ(joined[1], "Page 3");
}

TEST_F(CupsPrint, PrintingToAFileWritesTheJobsPdfAndBadRequestsExitThree) {
  REQUIRE_CUPS();
  std::string target = File + ".prn";
  int code = -1;
  std::string out = Run("--print fenwic-pdf --pages 2 --to-file '" + target + "'", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(PageTexts(target), (Texts{"Page 2"}));
  std::filesystem::remove(target);

  for (const char* options : {"--print nowhere", "--print fenwic-pdf --pages 9", "--print fenwic-pdf --pages a"}) {
    out = Run(options, &code);
    EXPECT_EQ(code, 3) << options << "\n" << out;
    EXPECT_EQ(out.find("job\t"), std::string::npos) << out;
  }
}

// The highlight sample, prepared, saved and printed from the file: the page that cups-pdf
// writes, drawn by pdftoppm, shows the highlighted amounts bold red on yellow.
TEST(CupsPrintHighlights, ThePrintedPageShowsThem) {
  REQUIRE_CUPS();
  frxClassStartup();
  frxEngineStartup();
  const std::string base =
      (std::filesystem::temp_directory_path() / ("fenwic-print-highlights-" + std::to_string(getpid()))).string();
  {
    TfrxReport report(nullptr);
    report.EngineOptions()->SetSilentMode(true);
    highlighttest::THighlightSample sample;
    ASSERT_TRUE(sample.Prepare(&report)) << U8(report.Errors()->Text());
    report.PreviewPages()->SaveToFile(Utf8ToString(base + ".fp3"));
  }
  const std::string out = Shell("'" REPORT_RUN "' --prepared '" + base + ".fp3' --print fenwic-pdf 2>&1");
  std::filesystem::remove(base + ".fp3");
  const size_t at = out.find("job\t");
  ASSERT_NE(at, std::string::npos) << out;
  const int job = std::stoi(out.substr(at + 4));
  EXPECT_EQ(WaitForJob(job), "completed");
  const std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty());
  Shell("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + pdf + "' '" + base + "' 2>&1");
  std::remove(pdf.c_str());
  TPicture png;
  png.LoadFromFile(Utf8ToString(base + ".png"));
  std::filesystem::remove(base + ".png");
  TBitmap page;
  page.Assign(png.Graphic());
  page.SetPixelFormat(pf24bit);
  ASSERT_GT(page.Height(), 500);
  EXPECT_EQ(highlighttest::CheckHighlightPicture(
                page.Width(), page.Height(),
                [&](int X, int Y) { return highlighttest::RgbOf(page.Canvas()->Pixel(X, Y)); }, 2),
            "");
}

}  // namespace
