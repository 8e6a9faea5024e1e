// The paper of the workbook's sheet: the first report page's, by its number or by its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/SpreadsheetApp.h"
#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportXLS.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// The PaperSize calls of exporting one page of the given paper (then of a second page of
// another paper, which the sheet does not follow).
std::vector<std::string> PaperCalls(Integer PaperSize, Extended WidthMM, Extended HeightMM) {
  frxEngineStartup();
  auto report = NewSilentReport();
  auto* pages = ObjectAs<TfrxPreviewPages>(report->PreviewPages());
  report->Engine()->SetFinalPass(true);
  auto* page = new TfrxReportPage(report.get());
  page->SetName(u"P");
  page->SetPaperSize(PaperSize);
  if (PaperSize == 256) {
    page->SetPaperWidth(WidthMM);
    page->SetPaperHeight(HeightMM);
  }
  auto* other = new TfrxReportPage(report.get());
  other->SetName(u"Q");
  other->SetPaperSize(8);  // A3
  for (TfrxReportPage* p : {page, other}) {
    auto* band = new TfrxMasterData(p);
    band->SetName(p->Name() + u"B");
    band->SetBounds(0, 0, 300, 40);
    AddMemo(band, p->Name() + u"M", 0, 0, 100, 20, u"text");
  }
  pages->Initialize();
  pages->AddSourcePage(page);
  pages->AddSourcePage(other);
  pages->BeginPass();
  for (TfrxReportPage* p : {page, other}) {
    pages->AddPage(p);
    auto* band = ObjectAs<TfrxBand>(static_cast<TObject*>(p->Objects()->Items(0)));
    band->SetTop(0);
    pages->AddObject(band);
  }
  pages->Finish();

  std::shared_ptr<TSpreadsheetSession> session;
  const TSpreadsheetObserver previous = SetSpreadsheetObserver([&](const std::shared_ptr<TSpreadsheetSession>& S) {
    S->LogCalls = true;
    session = S;
  });
  TempDir dir;
  TfrxXLSExport f(nullptr);
  f.SetShowProgress(false);
  f.SetFileName(dir.File("paper.xls"));
  EXPECT_TRUE(ExportByHand(report.get(), &f));
  SetSpreadsheetObserver(previous);
  std::vector<std::string> calls;
  if (session)
    for (const String& l : session->Log)
      if (U8(l).find("PaperSize") != std::string::npos) calls.push_back(U8(l));
  return calls;
}

TEST(XLSPaper, TheFirstPagesPaperByNumberOrSize) {
  using V = std::vector<std::string>;
  EXPECT_EQ(PaperCalls(9, 0, 0), V{"put PageSetup.PaperSize := 9"});
  EXPECT_EQ(PaperCalls(1, 0, 0), V{"put PageSetup.PaperSize := 1"});
  // A custom page of A4's or Letter's size, either way round.
  EXPECT_EQ(PaperCalls(256, 210, 297), V{"put PageSetup.PaperSize := 9"});
  EXPECT_EQ(PaperCalls(256, 279.4, 215.9), V{"put PageSetup.PaperSize := 1"});
  // A size the program has no paper for leaves its default.
  EXPECT_EQ(PaperCalls(256, 100, 100), V{});
}

}  // namespace
