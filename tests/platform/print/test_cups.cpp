// Printing through the CUPS scheduler to the test queue "fenwic-pdf" (cups-pdf), whose
// output is read back with pdftotext and pdfinfo, and whose jobs are read back through IPP.
#include <gtest/gtest.h>

#include "platform/print/Printers.h"
#include "tests/platform/print/PrintTestUtil.h"

namespace {

using namespace printtest;

void TextPage(TPrintDevice& d, const String& text) {
  d.BeginPage();
  TPrinterCanvas* c = d.Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(14);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(200, 200, text);
  d.EndPage();
}

TEST(CupsQueue, TheTestQueueIsListedAndBecomesTheDefault) {
  REQUIRE_CUPS();
  std::string before = Shell("lpstat -d 2>&1");
  Shell("lpoptions -d fenwic-pdf >/dev/null 2>&1");
  bool found = false;
  for (const TSystemPrinter& p : SystemPrinters())
    if (p.Name == u"fenwic-pdf") {
      found = true;
      EXPECT_EQ(p.Port, u"Test queue");  // the location, never the device URI
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(SystemDefaultPrinterName(), u"fenwic-pdf");
  // Put back another default the machine had.
  size_t colon = before.find("destination: ");
  if (colon != std::string::npos) {
    std::string prev = before.substr(colon + 13);
    while (!prev.empty() && (prev.back() == '\n' || prev.back() == ' ')) prev.pop_back();
    if (!prev.empty() && prev != TestQueue) Shell("lpoptions -d '" + prev + "' >/dev/null 2>&1");
  }

  TPrintDevice d(u"fenwic-pdf");
  EXPECT_GT(d.DpiX(), 0);
  bool a4 = false;
  for (const TPrinterPaper& p : d.Papers())
    if (p.Media == "iso_a4_210x297mm") {
      a4 = true;
      EXPECT_EQ(p.Number, DMPAPER_A4);
      EXPECT_NEAR(p.Width, 210, 0.5);
      EXPECT_FALSE(p.Name.empty());
    }
  std::string listed;
  for (const TPrinterPaper& p : d.Papers()) listed += p.Media + "=" + std::to_string(p.Number) + " ";
  EXPECT_TRUE(a4) << listed;
  EXPECT_EQ(d.DefaultPaper(), DMPAPER_A4) << listed;  // the queue's default medium is A4
}

TEST(CupsQueue, TwoPagesComeOutAsOnePdfWithTheAskedSettings) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  d.SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d.SetDuplex(DMDUP_VERTICAL);
  d.SetCopies(2);
  d.BeginDoc(u"Two pages");
  TextPage(d, u"Alpha page text");
  TextPage(d, u"Omega page text");
  d.EndDoc();
  ASSERT_EQ(d.JobIds().size(), 1u);
  int job = d.JobIds()[0];
  EXPECT_EQ(WaitForJob(job), "completed");
  auto attrs = JobAttributes(job);
  EXPECT_EQ(attrs["job-name"], "Two pages");
  EXPECT_EQ(attrs["copies"], "2");
  EXPECT_EQ(attrs["sides"], "two-sided-long-edge");
  EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
  std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty()) << "no output of job " << job << " in " << CupsPdfOut();
  std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
  size_t alpha = text.find("Alpha page text"), omega = text.find("Omega page text");
  ASSERT_NE(alpha, std::string::npos) << text;
  ASSERT_NE(omega, std::string::npos) << text;
  EXPECT_LT(alpha, omega);
  std::string info = Shell("pdfinfo -f 1 -l 99 '" + pdf + "' 2>&1");
  EXPECT_NE(info.find("Page    1 size:  595"), std::string::npos) << info;
  EXPECT_NE(info.find("x 842"), std::string::npos) << info;
  std::remove(pdf.c_str());
}

TEST(CupsQueue, ASettingsChangeBetweenPagesMakesTwoJobs) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  d.SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d.BeginDoc(u"Mixed sheets");
  TextPage(d, u"Portrait sheet");
  d.SetPaper(DMPAPER_USER, 100, 150, poLandscape);
  TextPage(d, u"Card sheet");
  d.EndDoc();
  ASSERT_EQ(d.JobIds().size(), 2u);
  std::string media[2] = {"iso_a4_210x297mm", "custom_100x150mm_100x150mm"};
  std::string orientation[2] = {"portrait", "landscape"};
  std::string texts[2] = {"Portrait sheet", "Card sheet"};
  for (int i = 0; i < 2; ++i) {
    int job = d.JobIds()[i];
    EXPECT_EQ(WaitForJob(job), "completed");
    auto attrs = JobAttributes(job);
    EXPECT_EQ(attrs["job-name"], "Mixed sheets");
    EXPECT_EQ(attrs["media"], media[i]);
    EXPECT_EQ(attrs["orientation-requested"], orientation[i]);
    std::string pdf = CupsPdfFile(job);
    ASSERT_FALSE(pdf.empty()) << "no output of job " << job;
    std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find(texts[i]), std::string::npos) << text;
    EXPECT_EQ(text.find(texts[1 - i]), std::string::npos) << text;
    if (i == 1) {
      // The card (100 x 150 mm, 283 x 425 points) is fed portrait, the landscape page
      // turned onto it.
      std::string info = Shell("pdfinfo '" + pdf + "' 2>&1");
      EXPECT_NE(info.find("Page size:       283 x 425"), std::string::npos) << info;
    }
    std::remove(pdf.c_str());
  }
}

TEST(CupsQueue, RawJobsCompleteAndAbortCancels) {
  REQUIRE_CUPS();
  EnsureApp();
  TPrintDevice d(u"fenwic-pdf");
  // Raw bytes reach the queue unchanged: cups-pdf turns this PostScript into a PDF.
  d.BeginRawDoc(u"Raw job");
  d.WriteRaw("%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n");
  d.WriteRaw("72 700 moveto (Raw bytes arrived) show showpage\n");
  d.EndRawDoc();
  ASSERT_EQ(d.JobIds().size(), 1u);
  int raw = d.JobIds()[0];
  EXPECT_EQ(WaitForJob(raw), "completed");
  EXPECT_EQ(JobAttributes(raw)["document-format-supplied"], "application/vnd.cups-raw");
  std::string pdf = CupsPdfFile(raw);
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(Shell("pdftotext '" + pdf + "' - 2>&1").find("Raw bytes arrived"), std::string::npos);
  std::remove(pdf.c_str());

  d.BeginDoc(u"Aborted job");
  TextPage(d, u"Never printed");
  d.Abort();
  ASSERT_EQ(d.JobIds().size(), 1u);
  EXPECT_EQ(WaitForJob(d.JobIds()[0]), "canceled");
  EXPECT_FALSE(d.Printing());
}

}  // namespace
