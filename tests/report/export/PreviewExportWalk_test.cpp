// The preview window with the real PDF export: Find, export to PDF, print with Ctrl+P and a
// click on the page, one after the other and with the click or the print arriving while the
// export runs. The test build's sanitizers stop the test on a page used after the page cache let
// it go; every PDF holds the document's pages (pdftotext), every print run prints them all, and
// the window ends idle and unlocked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPrintDialog.h"
#include "report/export/frxExportPDF.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"
#include "tests/report/engine/RecordingPrinter.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

class PreviewExportWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every click is a single click, however soon it follows the one before.
    OldTickCount = TfrxPreview::TickCount;
    TfrxPreview::TickCount = [] {
      static Cardinal now = 0;
      return now += 100000;
    };
    Report = previewfix::NewQuietReport(Pages);
    Printer = new printrec::TRecordingPrinter(u"Office laser", u"Room 2");
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
    Report->PrintOptions()->FPrinter = u"Office laser";
    Report->OnClickObject = [this](TfrxView* V, TMouseButton, TShiftState, bool&) { Clicked.push_back(U8(V->Name())); };
    printfix::BuildNumberedPages(Report.get(), Pages, std::vector<printfix::TPaper>(3, printfix::A4));
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
    // The print dialog is confirmed as it comes up.
    Answer.SetInterval(5);
    Answer.SetOnTimer([](TObject*) {
      if (auto* p = ObjectAs<TfrxPrintDialog>(Screen->ActiveForm()))
        if (p->Visible() && p->ModalResult() == mrNone) p->OkB->Click();
    });
    Answer.SetEnabled(true);
  }
  void TearDown() override {
    Answer.SetEnabled(false);
    Form.reset();
    Report.reset();
    ReplacePrinterList(std::move(OldList));
    TfrxPreview::TickCount = OldTickCount;
  }

  TfrxPreview* Preview() const { return Form->PreviewControl(); }

  bool Find() { return Preview()->FindText(u"Page 2", true, false); }
  // The PDF export of the window's document; its pages' texts as pdftotext reads them.
  std::string ExportPdf(const std::string& Name) {
    TfrxPDFExport pdf(nullptr);
    pdf.SetShowDialog(false);
    pdf.SetFileName(Dir.File(Name));
    Preview()->Export(&pdf);
    return RunReader("pdftotext", "-enc UTF-8 '" + Dir.Str(Name) + "' -", "poppler-utils").Output;
  }
  void Print() {
    Preview()->Workspace()->SetFocus();
    SimulateKey(Preview()->Workspace(), Word('P'), {ssCtrl});
  }
  // A left click in the upper part of the current page.
  void ClickOnPage() {
    TfrxPreviewWorkspace* w = Preview()->Workspace();
    const Integer page = std::max<Integer>(0, Preview()->PageNo() - 1);
    const TRect r = w->PageList()->GetPageBounds(page, w->ClientWidth(), w->Zoom(), false);
    const Integer x = r.Left + 60 - w->Offset().X, y = std::max<Integer>(r.Top - w->Offset().Y, 0) + 60;
    w->MouseMove({}, x, y);
    w->MouseDown(mbLeft, {}, x, y);
    w->MouseUp(mbLeft, {}, x, y);
  }
  void ExpectIdle() {
    ProcessPendingEvents();
    EXPECT_FALSE(Preview()->Busy());
    EXPECT_FALSE(Preview()->Locked());
    EXPECT_EQ(Preview()->PageCount(), 3);
  }

  std::function<Cardinal()> OldTickCount;
  TempDir Dir;
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  printrec::TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxPreviewForm> Form;
  TTimer Answer{nullptr};
  std::vector<std::string> Clicked;
  TTestDialogResponder Dialogs;
};

TEST_F(PreviewExportWalk, FindExportPrintThenAClick) {
  EXPECT_TRUE(Find());
  ProcessPendingEvents();
  EXPECT_EQ(Preview()->Workspace()->LastFoundPage(), 1);
  const std::string text = ExportPdf("walk.pdf");
  for (const char* page : {"Page 1", "Page 2", "Page 3"}) EXPECT_NE(text.find(page), std::string::npos) << text;
  ProcessPendingEvents();
  Print();
  ProcessPendingEvents();
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 3");
  ClickOnPage();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Page1Memo"}));
  ExpectIdle();
}

// What a user does while the export runs (a click, Ctrl+P, Find) comes in when the export lets
// the window handle its events; the preview takes it or passes it by while it is busy. The
// export writes every page all the same, and afterwards a print prints every page and a click
// on the page is reported.
TEST_F(PreviewExportWalk, AClickOrAPrintWhileTheExportRuns) {
  const struct {
    const char* Name;
    std::function<void()> Run;
  } during[] = {
      {"click", [this] { ClickOnPage(); }},
      {"print", [this] { Print(); }},
      {"find, then a click", [this] { Find(), ClickOnPage(); }},
  };
  int n = 0;
  for (const auto& d : during) {
    SCOPED_TRACE(d.Name);
    bool ran = false;
    Application->QueueCall([&] {
      ran = true;
      d.Run();
    });
    const std::string text = ExportPdf("during-" + std::to_string(++n) + ".pdf");
    ProcessPendingEvents();
    EXPECT_TRUE(ran);
    for (const char* page : {"Page 1", "Page 2", "Page 3"}) EXPECT_NE(text.find(page), std::string::npos) << text;
    Printer->Reset();
    Print();
    ProcessPendingEvents();
    EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 3");
    Clicked.clear();
    ClickOnPage();
    EXPECT_EQ(Clicked.size(), 1u);
    ExpectIdle();
  }
}

}  // namespace
