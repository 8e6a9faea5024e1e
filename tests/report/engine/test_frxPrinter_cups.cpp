// The report library's printers over the CUPS test queue "fenwic-pdf": the list, its papers,
// a job with the report's duplex, and report-run's listing.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "report/engine/frxPrinter.h"
#include "tests/platform/print/PrintTestUtil.h"

namespace {

using namespace printtest;

// Prints through a real CUPS queue, from the printer list down to the finished PDF, and then
// checks that report-run describes the same queue. The first test selects the queue by name, sends
// one page, waits for the scheduler and compares the job's attributes and the text of the file
// with what was asked for. Both tests need the scheduler and the queue "fenwic-pdf".
TEST(CupsPrinters, TheTestQueueIsAPrinterOfTheList) {
  REQUIRE_CUPS();
  Application->Initialize();
  TfrxPrinters list;
  EXPECT_TRUE(list.HasPhysicalPrinters());
  Integer i = list.IndexOf(u"fenwic-pdf");
  ASSERT_NE(i, -1);
  list.SetPrinterIndex(i);
  // The cast gives null for the virtual printer, so it also proves that the queue became a
  // physical printer.
  auto* p = dynamic_cast<TfrxPrinter*>(list.Printer());
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->Initialized());
  EXPECT_EQ(p->Port(), u"Test queue");
  EXPECT_NE(p->PaperIndex(9), -1);
  EXPECT_EQ(p->DefPaper(), 9);
  EXPECT_EQ(p->DefPaperWidth(), 210);
  EXPECT_EQ(p->DefPaperHeight(), 297);
  EXPECT_EQ(ObjectToNumber(p->Bins()->Objects(0)), 7);

  p->SetTitle(u"Report printers");
  p->BeginDoc();
  p->SetPrintParams(9, 210, 297, poPortrait, 7, 1 /* dmVertical */, 1);
  p->BeginPage();
  p->Canvas()->Font()->SetName(u"Arial");
  p->Canvas()->Font()->SetSize(16);
  p->Canvas()->TextOut(100, 100, u"Printed through the list");
  p->EndPage();
  p->EndDoc();
  ASSERT_EQ(p->Handle()->JobIds().size(), 1u);
  int job = p->Handle()->JobIds()[0];
  // CUPS works on the job after EndDoc has returned, so the test waits for its end before it looks
  // for the file.
  EXPECT_EQ(WaitForJob(job), "completed");
  auto attrs = JobAttributes(job);
  EXPECT_EQ(attrs["job-name"], "Report printers");
  EXPECT_EQ(attrs["sides"], "two-sided-long-edge");
  EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
  std::string pdf = CupsPdfFile(job);
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(Shell("pdftotext '" + pdf + "' - 2>&1").find("Printed through the list"), std::string::npos);
  std::remove(pdf.c_str());
}

TEST(CupsPrinters, ReportRunListsTheTestQueue) {
  REQUIRE_CUPS();
  std::string out = Shell("'" REPORT_RUN "' --printers 2>&1");
  size_t at = out.find("printer\tfenwic-pdf\n  port\tTest queue\n");
  ASSERT_NE(at, std::string::npos) << out;
  // Cuts out this printer's lines up to the next printer. For the last printer find returns npos,
  // and the count is still large enough for substr to take the rest.
  std::string block = out.substr(at, out.find("\nprinter\t", at + 1) - at);
  EXPECT_NE(block.find("  kind\tphysical\n"), std::string::npos) << block;
  EXPECT_NE(block.find("  default paper\t9\t210 x 297 mm\tportrait\n"), std::string::npos) << block;
  EXPECT_NE(block.find("  paper\t9\t"), std::string::npos) << block;
  EXPECT_NE(block.find("  bin\t7\tDefault\n"), std::string::npos) << block;
  EXPECT_EQ(block.find("cups-pdf:/"), std::string::npos);  // never the device URI
}

}  // namespace
