// The preview window's commands in any order: Find, export, print (Ctrl+P), page setup, adding
// and deleting pages, a click that edits its page and a plain click on a page, each pair run one
// after the other and each command run from inside another (the events a command handles while
// it works run the next one, as a click or a key that arrives meanwhile does). A command that
// used a page another one let go stops the test under the sanitizers of the test build; every
// run then ends with a preview that is unlocked, idle and shows every page of its document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPreviewPageSettings.h"
#include "report/engine/frxPrintDialog.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"
#include "tests/report/engine/RecordingFilter.h"
#include "tests/report/engine/RecordingPrinter.h"
#include "tests/TestText.h"

using namespace printfix;
using printrec::TRecordingPrinter;

namespace {

class PreviewCommandOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = previewfix::NewQuietReport(Pages);
    Printer = new TRecordingPrinter(u"Office laser", u"Room 2");
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
    Report->PrintOptions()->FPrinter = u"Office laser";
    // A click edits its page only while the edit command runs.
    Report->OnClickObject = [this](TfrxView* V, TMouseButton, TShiftState, bool& Modified) {
      if (!Editing) return;
      if (auto* m = ObjectAs<TfrxMemoView>(V)) m->SetText(u"Edited");
      Modified = true;
    };
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(3, A4));
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
    // The dialogs the commands open are confirmed as they come up (their modal loops handle
    // events too): the print dialog as it is, the page settings turned to landscape.
    Answer.SetInterval(5);
    Answer.SetOnTimer([](TObject*) {
      TCustomForm* f = Screen->ActiveForm();
      if (!f || !f->Visible() || f->ModalResult() != mrNone) return;
      if (auto* p = ObjectAs<TfrxPrintDialog>(f)) p->OkB->Click();
      if (auto* s = ObjectAs<TfrxPageSettingsForm>(f)) {
        s->LandscapeRB->SetChecked(!s->LandscapeRB->Checked());
        s->OKB->Click();
      }
    });
    Answer.SetEnabled(true);
  }
  void TearDown() override {
    Answer.SetEnabled(false);
    Form.reset();
    Report.reset();
    ReplacePrinterList(std::move(OldList));
  }

  TfrxPreview* Preview() const { return Form->PreviewControl(); }

  // A fresh document of three pages ("Page 1" ...) in the window, on its first page.
  void Fresh() {
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(3, A4));
    Preview()->Init();
    ProcessPendingEvents();
  }

  // A left click in the middle of the current page's upper part.
  void ClickOnPage() {
    TfrxPreviewWorkspace* w = Preview()->Workspace();
    const Integer page = std::max<Integer>(0, Preview()->PageNo() - 1);
    const TRect r = w->PageList()->GetPageBounds(page, w->ClientWidth(), w->Zoom(), false);
    const Integer x = r.Left + 60 - w->Offset().X, y = std::max<Integer>(r.Top - w->Offset().Y, 0) + 60;
    w->MouseMove({}, x, y);
    w->MouseDown(mbLeft, {}, x, y);
    w->MouseUp(mbLeft, {}, x, y);
  }

  struct TCommand {
    const char* Name;
    std::function<void()> Run;
  };
  std::vector<TCommand> Commands() {
    return {
        {"find", [this] { Preview()->FindText(u"Page 2", true, false); }},
        {"export",
         [this] {
           TRecordingFilter filter;
           filter.SetShowDialog(false);
           Preview()->Export(&filter);
         }},
        {"print",
         [this] {
           Preview()->Workspace()->SetFocus();
           SimulateKey(Preview()->Workspace(), Word('P'), {ssCtrl});
         }},
        {"page setup", [this] { Preview()->PageSetupDlg(); }},
        {"add page", [this] { Preview()->AddPage(); }},
        {"delete page", [this] { Preview()->DeletePage(); }},
        {"edit by a click",
         [this] {
           Editing = true;
           struct TEnd {
             bool& Flag;
             ~TEnd() { Flag = false; }
           } end{Editing};
           ClickOnPage();
         }},
        {"click", [this] { ClickOnPage(); }},
    };
  }

  // The window after a run: idle, unlocked, its page list and status bar telling the
  // document's pages, each of which draws.
  void ExpectSound() {
    for (int i = 0; i < 3; ++i) ProcessPendingEvents();
    // No command failed: no error box (a search that finds nothing says so, which is no error).
    for (const TDialogRequest& r : Dialogs.Shown())
      EXPECT_NE(r.DlgType, mtError) << U8(r.Text);
    Dialogs.ClearShown();
    EXPECT_FALSE(Preview()->Busy());
    EXPECT_FALSE(Preview()->Locked());
    EXPECT_TRUE(Form->Enabled());
    EXPECT_EQ(Preview()->PageCount(), Pages->Count());
    EXPECT_EQ(Preview()->Workspace()->PageList()->Count(), Pages->Count());
    EXPECT_EQ(Form->StatusBar->Panels(0)->Text(),
              u"Page " + IntToStr(Preview()->PageNo()) + u" of " + IntToStr(Pages->Count()));
    TBitmap bmp(100, 140);
    for (Integer i = 0; i < Pages->Count(); ++i) Pages->DrawPage(i, bmp.Canvas(), 0.1, 0.1, 0, 0);
    ClickOnPage();
    Preview()->Workspace()->Repaint();
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxPreviewForm> Form;
  TTimer Answer{nullptr};
  bool Editing = false;
  // Message boxes are answered and kept.
  TTestDialogResponder Dialogs;
};

TEST_F(PreviewCommandOrder, EveryPairOneAfterTheOther) {
  const std::vector<TCommand> commands = Commands();
  for (const TCommand& first : commands)
    for (const TCommand& second : commands) {
      SCOPED_TRACE(std::string(first.Name) + ", then " + second.Name);
      Fresh();
      first.Run();
      ProcessPendingEvents();
      second.Run();
      ExpectSound();
    }
}

TEST_F(PreviewCommandOrder, EveryCommandRunFromInsideEveryOther) {
  const std::vector<TCommand> commands = Commands();
  for (const TCommand& outer : commands)
    for (const TCommand& inner : commands) {
      SCOPED_TRACE(std::string(inner.Name) + " inside " + outer.Name);
      Fresh();
      // Runs where the outer command first lets the window handle its events.
      bool ran = false;
      Application->QueueCall([&] {
        ran = true;
        inner.Run();
      });
      outer.Run();
      ProcessPendingEvents();
      EXPECT_TRUE(ran);
      ExpectSound();
    }
}

// The walk of the report: Find, export, print with Ctrl+P, then a click on the page, with a
// print run while the click is handled as well.
TEST_F(PreviewCommandOrder, FindExportPrintThenAClickPrintsEveryPageAndKeepsTheClick) {
  std::vector<std::string> clicked;
  Report->OnClickObject = [&](TfrxView* V, TMouseButton, TShiftState, bool&) { clicked.push_back(U8(V->Name())); };
  const std::vector<TCommand> commands = Commands();
  auto run = [&](const char* Name) {
    for (const TCommand& c : commands)
      if (std::string(c.Name) == Name) c.Run();
    ProcessPendingEvents();
  };
  run("find");
  run("export");
  Printer->Reset();
  run("print");
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 3");
  Printer->Reset();
  Application->QueueCall([&] { run("print"); });
  ClickOnPage();
  ProcessPendingEvents();
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 3");
  EXPECT_EQ(clicked, (std::vector<std::string>{"Page1Memo"}));
  ExpectSound();
}

// A click's edit is stored on its page; when a page was added before it while the click was
// handled, the edit is dropped rather than written over the page that now has its number.
TEST_F(PreviewCommandOrder, AClicksEditGoesToItsPageOrNowhere) {
  auto memoText = [&](Integer Index) {
    TfrxReportPage* page = Pages->GetPage(Index);
    TList* all = page->AllObjects();
    for (Integer i = 0; i < all->Count(); ++i)
      if (auto* m = ObjectAs<TfrxMemoView>(static_cast<TObject*>(all->Items(i)))) return U8(m->Text());
    return std::string("(none)");
  };
  const std::vector<TCommand> commands = Commands();
  auto command = [&](const char* Name) {
    for (const TCommand& c : commands)
      if (std::string(c.Name) == Name) return c.Run;
    return std::function<void()>();
  };
  Preview()->SetPageNo(2);
  command("edit by a click")();
  ProcessPendingEvents();
  EXPECT_EQ(memoText(1), "Edited\r\n");
  EXPECT_EQ(memoText(0), "Page 1\r\n");

  Fresh();
  Preview()->SetPageNo(2);
  Application->QueueCall(command("add page"));
  command("edit by a click")();
  ProcessPendingEvents();
  ASSERT_EQ(Pages->Count(), 4);
  EXPECT_EQ(memoText(1), "(none)");
  EXPECT_EQ(memoText(2), "Page 2\r\n");
}

}  // namespace
