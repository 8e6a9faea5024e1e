// Printing from the preview window with the keyboard and the mouse, as a user does: the view
// and the page box keep the page through zooms and side panels, "Current page" prints the page
// shown, Ctrl+P and the Print button open exactly one print dialog and give the keys back to the
// preview afterwards, a range of no page says so, and Find across a long report shows its
// progress and stops on Esc; under a window manager the keys also come back after a message box.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxPreview.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/UITestScreen.h"
#include "platform/ui/Windows.h"
#include "report/engine/frxPrintDialog.h"
#include "report/engine/frxSearchDialog.h"
#include "tests/UnderWindowManager.h"
#include "tests/XServer.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"
#include "tests/report/engine/RecordingPrinter.h"

using namespace printfix;
using printrec::TRecordingPrinter;

namespace previewprint {

class PreviewPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    Report = previewfix::NewQuietReport(Pages);
    Printer = new TRecordingPrinter(u"Office laser", u"Room 2");
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{Printer}));
    Report->PrintOptions()->FPrinter = u"Office laser";
  }
  void TearDown() override {
    Form.reset();
    Report.reset();
    ReplacePrinterList(std::move(OldList));
  }
  // The preview window over Count A4 pages ("Page 1" ...), shown; with Lines, each page also
  // has that many lines of text ("Line 3 of page 1").
  void Open(Integer Count, Integer Lines = 0) {
    BuildNumberedPages(Report.get(), Pages, std::vector<TPaper>(size_t(Count), A4));
    if (Lines > 0) AddLines(Lines);
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
  }
  // Adds Lines text objects to every prepared page.
  void AddLines(Integer Lines) {
    for (Integer p = 0; p < Pages->Count(); ++p) {
      TfrxReportPage* page = Pages->GetPage(p);
      auto* band = ObjectAs<TfrxBand>(static_cast<TObject*>(page->Objects()->Items(0)));
      for (Integer i = 1; i <= Lines; ++i) {
        auto* m = new TfrxMemoView(band);
        m->SetBounds(20, 100 + i * 20, 600, 18);
        m->SetText(u"Line " + IntToStr(i) + u" of page " + IntToStr(p + 1));
      }
      Pages->ModifyPage(p, page);
    }
  }
  TfrxPreview* Preview() const { return Form->PreviewControl(); }
  TfrxPreviewWorkspace* Workspace() const { return Preview()->Workspace(); }
  void Type(Word Key, TShiftState Shift = {}) { previewfix::TypeWhereFocused(Key, Shift); }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxPreviewForm> Form;
  TTestDialogResponder Dialogs;
};

// The page shown at the top of the view (1-based).
Integer PageAtTop(TfrxPreviewWorkspace* W) { return W->PageList()->FindPage(W->VertPosition(), 0) + 1; }

// Answers every dialog of class D that comes up with Work (a timer fires in the dialog's modal
// loop); counts them.
template <class D>
class TAnswer {
 public:
  explicit TAnswer(std::function<void(D&)> Work) : FWork(std::move(Work)), FTimer(nullptr) {
    FTimer.SetInterval(10);
    FTimer.SetOnTimer([this](TObject*) {
      auto* d = ObjectAs<D>(Screen->ActiveForm());
      if (!d || !d->Visible() || d->ModalResult() != mrNone || d->Handle() == FLast) return;
      FLast = d->Handle();
      ++Count;
      FWork(*d);
    });
    FTimer.SetEnabled(true);
  }
  int Count = 0;

 private:
  std::function<void(D&)> FWork;
  TTimer FTimer;
  THandle32 FLast = 0;
};

// "Current page" in the print dialog.
void PrintCurrentPage(TfrxPrintDialog& D) {
  D.CurPageRB->SetChecked(true);
  D.OkB->Click();
}

TEST_F(PreviewPrint, TheViewKeepsThePageThroughEveryZoomAndCurrentPagePrintsIt) {
  Open(8);
  SimulateClick(Workspace(), Workspace()->ClientWidth() / 2, 40);
  ProcessPendingEvents();
  Type(VK_NEXT, {ssCtrl});
  Type(VK_NEXT, {ssCtrl});
  ASSERT_EQ(Preview()->PageNo(), 3);
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TStep steps[] = {
      {"Zoom In", [&] { SimulateClick(Form->ZoomPlusB, 5, 5); }},
      {"Zoom In again", [&] { SimulateClick(Form->ZoomPlusB, 5, 5); }},
      {"Zoom Out", [&] { SimulateClick(Form->ZoomMinusB, 5, 5); }},
      {"Ctrl + wheel", [&] { SimulateWheel(Workspace(), 120, 50, 50, {ssCtrl}); }},
      {"page width", [&] { Form->ZoomCB->SetItemIndex(6); Form->ApplyZoomBox(); }},
      {"thumbnails", [&] { SimulateClick(Form->ThumbB, 5, 5); }},
      {"outline", [&] { SimulateClick(Form->OutlineB, 5, 5); }},
      {"whole page", [&] { Form->ZoomCB->SetItemIndex(7); Form->ApplyZoomBox(); }},
      {"50%", [&] { Form->ZoomCB->SetItemIndex(1); Form->ApplyZoomBox(); }},
      {"window narrower", [&] { SimulateWindowResize(Form.get(), 600, 500); }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Do();
    ProcessPendingEvents();
    EXPECT_EQ(Preview()->PageNo(), 3);
    EXPECT_EQ(Form->PageE->Text(), u"3");
    EXPECT_EQ(PageAtTop(Workspace()), 3);
  }
  Printer->Reset();
  TAnswer<TfrxPrintDialog> answer(PrintCurrentPage);
  Type(Word('P'), {ssCtrl});
  EXPECT_EQ(answer.Count, 1);
  EXPECT_EQ(Printer->SheetTexts(), "Page 3");
}

// In page-width zoom, showing the thumbnails narrows the view: it stays on the page the user
// went to, and that page is the one printed as the current page.
TEST_F(PreviewPrint, ThumbnailsInPageWidthKeepTheFarPage) {
  Open(200);
  Form->ZoomCB->SetItemIndex(6);
  Form->ApplyZoomBox();
  ProcessPendingEvents();
  Form->PageE->SetFocus();
  Form->PageE->SetText(u"125");
  Type(VK_RETURN);
  ASSERT_EQ(Preview()->PageNo(), 125);
  ASSERT_EQ(PageAtTop(Workspace()), 125);
  for (int i = 0; i < 2; ++i) {
    SimulateClick(Form->ThumbB, 5, 5);
    ProcessPendingEvents();
    EXPECT_EQ(Preview()->PageNo(), 125);
    EXPECT_EQ(PageAtTop(Workspace()), 125);
    EXPECT_EQ(Form->PageE->Text(), u"125");
  }
  TAnswer<TfrxPrintDialog> answer(PrintCurrentPage);
  SimulateClick(Form->PrintB, 5, 5);
  ProcessPendingEvents();
  EXPECT_EQ(answer.Count, 1);
  EXPECT_EQ(Printer->SheetTexts(), "Page 125");
}

// Ctrl+P and the Print button open one print dialog each, from any control of the window; keys
// that arrive while the job prints do not open another; afterwards the keys are where they
// were (the window was disabled while the progress window showed).
TEST_F(PreviewPrint, EachCtrlPOrClickOpensOneDialogAndTheFocusComesBack) {
  Open(5);
  Report->SetShowProgress(true);
  // While a page prints, the user presses Ctrl+P again (the printing handles events).
  bool again = false;
  Report->OnPrintPage = [&](TfrxReportPage*, Integer) {
    if (!again) return;
    again = false;
    if (TWinControl* f = FindControlWithFocus()) SimulateKey(f, Word('P'), {ssCtrl});
  };
  struct TCase {
    const char* Name;
    TWinControl* Focus;
    bool Click, Ok;
  } cases[] = {
      {"workspace, Ctrl+P, Cancel", Workspace(), false, false}, {"workspace, Ctrl+P, OK", Workspace(), false, true},
      {"page box, Ctrl+P, OK", Form->PageE, false, true},       {"zoom box, Ctrl+P, Cancel", Form->ZoomCB, false, false},
      {"workspace, button, OK", Workspace(), true, true},        {"page box, button, Cancel", Form->PageE, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Focus->SetFocus();
    ProcessPendingEvents();
    Printer->Reset();
    again = c.Ok;
    TAnswer<TfrxPrintDialog> answer([&](TfrxPrintDialog& D) { (c.Ok ? D.OkB : D.CancelB)->Click(); });
    if (c.Click)
      SimulateClick(Form->PrintB, 5, 5);
    else
      Type(Word('P'), {ssCtrl});
    for (int i = 0; i < 10; ++i) ProcessPendingEvents();
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(Printer->Sheets.size(), c.Ok ? 5u : 0u);
    EXPECT_TRUE(Form->Enabled());
    EXPECT_EQ(FindControlWithFocus(), c.Focus) << (FindControlWithFocus() ? StringToUtf8(FindControlWithFocus()->Name()) : "");
  }
}

// Find across a report of 1,000 pages: the busy cursor and "Searching page n of 1000" in the
// status bar while it runs, renewed at least every 250 ms of its work; Esc stops it and leaves
// the view on the last match, without a message.
TEST_F(PreviewPrint, FindShowsItsProgressAndEscStopsIt) {
  Open(1000, 30);
  auto find = [&](const String& Text, bool FromTop) {
    TAnswer<TfrxSearchDialog> answer([&, Text, FromTop](TfrxSearchDialog& D) {
      D.TextE->SetText(Text);
      D.TopCB->SetChecked(FromTop);
      D.OkB->Click();
    });
    SimulateClick(Workspace(), Workspace()->ClientWidth() / 2, 40);
    Type(Word('F'), {ssCtrl});
    EXPECT_EQ(answer.Count, 1);
  };
  // What the window shows while the search runs. The search reads the clock once per page: a
  // clock that moves 40 ms per reading makes every page take 40 ms, and records what the
  // window shows at each reading.
  struct TSeen {
    Cardinal At;
    String Status;
    TCursor Cursor;
  };
  std::vector<TSeen> seen;
  Cardinal now = 0;
  const auto clock = TfrxPreview::TickCount;
  TfrxPreview::TickCount = [&] {
    now += 40;
    if (Preview()->Searching()) seen.push_back({now, Form->StatusBar->Panels(1)->Text(), Screen->Cursor()});
    return now;
  };
  struct TPutBack {
    std::function<Cardinal()> Clock;
    ~TPutBack() { TfrxPreview::TickCount = Clock; }
  } putBack{clock};
  // With StopAt, Esc is pressed once the status bar shows that page (a timer fires whenever the
  // search lets events through).
  Integer stopAt = 0;
  bool stopped = false;
  auto pageOf = [](const String& Status) { return StrToInt(Status.substr(15, Status.find(u' ', 15) - 15)); };
  TTimer watch(nullptr);
  watch.SetInterval(5);
  watch.SetOnTimer([&](TObject*) {
    const String status = Form->StatusBar->Panels(1)->Text();
    if (stopAt && !stopped && Preview()->Searching() && status.rfind(u"Searching page ", 0) == 0 &&
        pageOf(status) >= stopAt) {
      stopped = true;
      Type(VK_ESCAPE);
    }
  });
  watch.SetEnabled(true);

  // A search through the whole report finds the text on page 999; the status bar names the
  // page being searched, renewed at least every 250 ms.
  find(u"Page 999", true);
  EXPECT_EQ(Workspace()->LastFoundPage(), 998);  // in view: the page at the top may be 998
  EXPECT_TRUE(Preview()->FindTextFound());
  // The first readings come before the first page's status.
  while (!seen.empty() && seen.front().Status.empty()) seen.erase(seen.begin());
  ASSERT_GE(seen.size(), 990u);
  Integer last = 0;
  Cardinal lastChange = seen.front().At;
  String shown = seen.front().Status;
  std::set<String> statuses;
  for (const TSeen& t : seen) {
    ASSERT_EQ(t.Status.rfind(u"Searching page ", 0), 0u) << StringToUtf8(t.Status);
    EXPECT_NE(t.Status.find(u" of 1000"), String::npos);
    EXPECT_GE(pageOf(t.Status), last);
    last = pageOf(t.Status);
    EXPECT_EQ(t.Cursor, crHourGlass);
    statuses.insert(t.Status);
    if (t.Status != shown) {
      lastChange = t.At;
      shown = t.Status;
    }
    EXPECT_LE(t.At - lastChange, 250u) << StringToUtf8(t.Status);
  }
  EXPECT_GE(statuses.size(), 100u);
  EXPECT_GE(last, 990);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(Form->StatusBar->Panels(1)->Text(), u"");
  EXPECT_TRUE(Dialogs.Shown().empty());

  // A match on page 5, then a search that is stopped on its way.
  find(u"Page 5", true);
  ASSERT_EQ(Workspace()->LastFoundPage(), 4);
  const Integer page = Preview()->PageNo();
  const TRect match = frxPreviewSearch().FoundRect;
  const Integer top = Workspace()->VertPosition();
  seen.clear();
  stopAt = 300;
  find(u"Nowhere", false);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(Preview()->Searching());
  EXPECT_EQ(Preview()->PageNo(), page);
  EXPECT_EQ(Workspace()->VertPosition(), top);
  EXPECT_EQ(Workspace()->LastFoundPage(), 4);
  EXPECT_TRUE(Preview()->FindTextFound());
  EXPECT_EQ(frxPreviewSearch().FoundRect, match);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(Form->StatusBar->Panels(1)->Text(), u"");
  EXPECT_TRUE(Form->Visible());            // Esc stopped the search, not the window
  EXPECT_TRUE(Dialogs.Shown().empty());    // no "Text not found"
}

// ---- under a window manager, with keys pressed on the X server's keyboard

constexpr uint32_t kReturn = 0xff0d, kEscape = 0xff1b;

class PreviewUnderWindowManager : public PreviewPrint {
 protected:
  void SetUp() override {
    PreviewPrint::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartUnderWindowManager(WM, X));
    if (IsSkipped()) return;
  }
  void TearDown() override {
    PreviewPrint::TearDown();
    X.reset();
    WM.reset();
  }
  bool FocusOn(TWinControl* Control) { return FocusAndWaitForKeys(Control, *X); }
  // The print dialogs that come up within the next seconds, each closed with the key Close
  // once it has the keyboard; the watch ends when none has been up for QuietMs after the first
  // one came (a busy machine may take seconds to bring it up after the key), or after 30 seconds.
  int PrintDialogsUntilQuiet(uint32_t Close, int QuietMs = 2000) {
    int count = 0;
    THandle32 current = 0;
    bool sent = false;
    Integer quietSince = Integer(GetTickCount());
    const Integer start = quietSince;
    TTimer poll(nullptr);
    poll.SetInterval(20);
    poll.SetOnTimer([&](TObject*) {
      auto* d = ObjectAs<TfrxPrintDialog>(FormWithKeyboardFocus());
      if (!d || !d->Visible()) return;
      quietSince = Integer(GetTickCount());
      if (d->Handle() != current) {
        current = d->Handle();
        sent = false;
        ++count;
      }
      if (!sent && KeysReachFocusWindow(*X)) sent = X->PressKey(Close);
    });
    poll.SetEnabled(true);
    WaitForWindowSystem(
        [&] {
          const Integer now = Integer(GetTickCount());
          return (count > 0 && now - quietSince > QuietMs) || now - start > 30000;
        },
        40000);
    poll.SetEnabled(false);
    return count;
  }
  // Where the keyboard is, for a failure's message: the X server's focus window, the window
  // manager's active window, the window the toolkit sees focused and its form.
  std::string WhereTheKeysAre() {
    TCustomForm* f = FormWithKeyboardFocus();
    std::ostringstream s;
    s << "X focus " << X->InputFocus() << ", active " << X->ActiveWindow() << ", toolkit focus "
      << KeyboardFocusWindowId() << " (" << (f ? StringToUtf8(f->ClassName()) : std::string("no form"))
      << "), preview " << FormWindowId(Form.get()) << ", screen's active form "
      << (Screen && Screen->ActiveForm() ? StringToUtf8(Screen->ActiveForm()->ClassName()) : std::string("none"));
    return s.str();
  }
  bool KeysBackInThePreview() {
    return WaitForWindowSystem([&] { return FormWithKeyboardFocus() == Form.get(); }, 15000);
  }
  std::unique_ptr<TTestWindowManager> WM;
  std::unique_ptr<TXServer> X;
};

TEST_F(PreviewUnderWindowManager, CtrlPOpensOnePrintDialogAndTheKeysComeBack) {
  Open(5);
  Report->SetShowProgress(true);
  for (TWinControl* start : std::vector<TWinControl*>{Workspace(), Form->PageE, Workspace()}) {
    for (uint32_t close : {kEscape, kReturn}) {
      SCOPED_TRACE(StringToUtf8(start->ClassName()) + (close == kEscape ? " Escape" : " Return"));
      ASSERT_TRUE(FocusOn(start));
      Printer->Reset();
      ASSERT_TRUE(X->PressKey('p', false, true));
      EXPECT_EQ(PrintDialogsUntilQuiet(close), 1);
      EXPECT_EQ(Printer->Sheets.size(), close == kReturn ? 5u : 0u);
      // The keyboard is back in the preview window.
      EXPECT_TRUE(KeysBackInThePreview()) << WhereTheKeysAre();
    }
  }
  for (uint32_t close : {kEscape, kReturn}) {
    SCOPED_TRACE(close == kEscape ? "click, Escape" : "click, Return");
    ASSERT_TRUE(FocusOn(Workspace()));
    Printer->Reset();
    const TPoint at = Form->PrintB->ClientToScreen(Point(Form->PrintB->Width() / 2, Form->PrintB->Height() / 2));
    X->ClickAt(at.X, at.Y);
    EXPECT_EQ(PrintDialogsUntilQuiet(close), 1);
    EXPECT_EQ(Printer->Sheets.size(), close == kReturn ? 5u : 0u);
    EXPECT_TRUE(KeysBackInThePreview()) << WhereTheKeysAre();
    EXPECT_TRUE(WaitForWindowSystem([&] { return FindControlWithFocus() == Workspace(); }, 15000));
  }
}

// The message of a range that names no page comes up as the window system's message box after
// the print dialog closed; once it is closed, the keys are back in the page area.
TEST_F(PreviewUnderWindowManager, AfterTheMessageOfARangeOfNoPageTheKeysComeBack) {
  Open(4);
  // Real message boxes, not the tests' answers.
  struct TPutBack {
    TDialogService* Service;
    ~TPutBack() { SetDialogService(Service); }
  } putBack{SetDialogService(nullptr)};
  ASSERT_TRUE(FocusOn(Workspace()));
  int dialogs = 0, boxes = 0;
  THandle32 dialog = 0;
  unsigned long box = 0;
  String message;
  TTimer poll(nullptr);
  poll.SetInterval(20);
  poll.SetOnTimer([&](TObject*) {
    if (!KeysReachFocusWindow(*X)) return;
    const unsigned long focus = KeyboardFocusWindowId();
    String text;
    unsigned long id = 0;
    if (auto* d = ObjectAs<TfrxPrintDialog>(FormWithKeyboardFocus())) {
      if (d->Handle() == dialog) return;
      dialog = d->Handle();
      ++dialogs;
      d->PageNumbersRB->SetChecked(true);
      d->PageNumbersE->SetText(u"9");
      X->PressKey(kReturn);
    } else if (ActiveMessageBox(text, id) && id == focus && id != box) {
      box = id;
      ++boxes;
      message = text;
      X->PressKey(kReturn);
    }
  });
  poll.SetEnabled(true);
  ASSERT_TRUE(X->PressKey('p', false, true));
  EXPECT_TRUE(WaitForWindowSystem(
      [&] { return boxes == 1 && FormWithKeyboardFocus() == Form.get() && FindControlWithFocus() == Workspace(); },
      20000));
  poll.SetEnabled(false);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(message, u"The range 9 names no page of this report (1-4)");
  EXPECT_TRUE(Printer->Sheets.empty());
  EXPECT_EQ(FindControlWithFocus(), Workspace());
}

}  // namespace previewprint
