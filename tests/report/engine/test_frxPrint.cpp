// Printing the prepared document on a recording printer: the page selection (ranges,
// odd/even, reverse), copies and collation with the empty sheet for duplex parity, bins,
// the four print modes, the events, cancelling, the faults of bad input and of failing
// drawing, and the options put back afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "tests/report/engine/PrintFixture.h"
#include "tests/report/engine/RecordingPrinter.h"

using printrec::TRecordingPrinter;
using namespace printfix;

namespace {

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    Printer = new TRecordingPrinter(u"Office laser", u"Room 2, first floor");
    std::vector<TfrxCustomPrinter*> printers{Printer};
    AddPrinters(printers);
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>(printers));
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetShowProgress(false);
    Report->PrintOptions()->FShowDialog = false;
    Report->PrintOptions()->FPrinter = u"Office laser";
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
  }
  void TearDown() override {
    Report.reset();
    ReplacePrinterList(std::move(OldList));
  }
  // Further printers of the list, after the recording one.
  virtual void AddPrinters(std::vector<TfrxCustomPrinter*>& List) {}

  // The prepared document: one page per entry, numbered "Page 1", "Page 2" ...
  void Build(const std::vector<TPaper>& Papers) { BuildNumberedPages(Report.get(), Pages, Papers); }
  void BuildA4(Integer Count) { Build(std::vector<TPaper>(size_t(Count), A4)); }

  TfrxPrintOptions* Options() { return Report->PrintOptions(); }

  TRecordingPrinter* Printer = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  TTestDialogResponder Dialogs;
};

TEST_F(PrintTest, TheSelectionDecidesWhichPagesComeOutInWhichOrder) {
  struct {
    const char16_t* Numbers;
    TfrxPrintPages Which;
    bool Reverse;
    const char* Sheets;
  } cases[] = {
      {u"", ppAll, false, "Page 1 Page 2 Page 3 Page 4 Page 5"},
      {u"2-3", ppAll, false, "Page 2 Page 3"},
      {u"4,1", ppAll, false, "Page 4 Page 1"},
      {u"", ppEven, false, "Page 2 Page 4"},
      {u"", ppOdd, true, "Page 5 Page 3 Page 1"},
      {u"2-4", ppAll, true, "Page 4 Page 3 Page 2"},
      {u"1-999999999", ppAll, false, "Page 1 Page 2 Page 3 Page 4 Page 5"},
      {u"4-", ppAll, false, "Page 4 Page 5"},
      {u"0,5,6", ppAll, false, "Page 5"},
  };
  BuildA4(5);
  for (const auto& c : cases) {
    Printer->Reset();
    Options()->FPageNumbers = c.Numbers;
    Options()->FPrintPages = c.Which;
    Options()->FReverse = c.Reverse;
    EXPECT_TRUE(Report->Print());
    EXPECT_EQ(Printer->SheetTexts(), c.Sheets) << StringToUtf8(c.Numbers);
    EXPECT_EQ(Printer->Calls("BeginDoc").size(), 1u);
    EXPECT_EQ(Printer->Log.back(), "EndDoc");
  }
}

// A range that names none of the report's pages says so and prints nothing; one that names
// some prints those.
TEST_F(PrintTest, ARangeOfNoPageOfTheReportSaysSoAndPrintsNothing) {
  BuildA4(5);
  bool events = false;
  Report->OnPrintReport = [&](TObject*) { events = true; };
  for (const char16_t* numbers : {u"7", u"3-1", u"9-12", u" 6 "}) {
    Printer->Reset();
    Options()->FPageNumbers = numbers;
    const size_t shown = Dialogs.Shown().size();
    EXPECT_FALSE(Report->Print()) << StringToUtf8(numbers);
    EXPECT_TRUE(Printer->Calls("BeginDoc").empty()) << StringToUtf8(numbers);
    EXPECT_TRUE(Printer->Sheets.empty());
    ASSERT_EQ(Dialogs.Shown().size(), shown + 1);
    EXPECT_EQ(Dialogs.LastShown().Text,
              u"The range " + Trim(String(numbers)) + u" names no page of this report (1-5)");
    EXPECT_EQ(Options()->FPageNumbers, numbers);
  }
  EXPECT_FALSE(events);
  Printer->Reset();
  Options()->FPageNumbers = u"4-9";
  EXPECT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 4 Page 5");
  // Text that is no page range raises the conversion error; no job is left open and the
  // options are as they were.
  for (const char16_t* numbers : {u"a", u",,", u"2-x"}) {
    Printer->Reset();
    Options()->FPageNumbers = numbers;
    Options()->FCopies = 0;
    EXPECT_THROW(Report->Print(), EConvertError) << StringToUtf8(numbers);
    EXPECT_TRUE(Printer->Calls("BeginDoc").empty());
    EXPECT_EQ(Options()->FPageNumbers, numbers);
    EXPECT_EQ(Options()->FCopies, 0);
  }
}

TEST_F(PrintTest, CollatedCopiesOfADuplexReportStartEachCopyOnANewSheet) {
  TPaper vertical = A4;
  vertical.Duplex = dmVertical;
  Build({vertical, vertical, vertical});
  Options()->FCopies = 3;
  Options()->FCollate = true;
  std::vector<Integer> copyNumbers;
  Report->OnPrintPage = [&](TfrxReportPage*, Integer CopyNo) { copyNumbers.push_back(CopyNo); };
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 3 - Page 1 Page 2 Page 3 - Page 1 Page 2 Page 3 -");
  EXPECT_EQ(copyNumbers, (std::vector<Integer>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
  // One job, its pages one copy each, two-sided along the long edge.
  EXPECT_EQ(Printer->Calls("SetPrintParams"),
            (std::vector<std::string>{"SetPrintParams 9 210x297 portrait bin 7 duplex 1 copies 1"}));
  EXPECT_EQ(Printer->Calls("BeginDoc").size(), 1u);

  // An even number of two-sided pages needs no empty sheet; uncollated copies go to the job.
  Printer->Reset();
  Options()->FPageNumbers = u"1-2";
  EXPECT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2 Page 1 Page 2 Page 1 Page 2");
  Printer->Reset();
  Options()->FCollate = false;
  copyNumbers.clear();
  EXPECT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2");
  EXPECT_EQ(Printer->Sheets[0].Copies, 3);
  EXPECT_EQ(copyNumbers, (std::vector<Integer>{1, 1}));
}

TEST_F(PrintTest, ABinValueIsUsedOnceThenTheOtherPagesBinAlsoInLaterCopies) {
  TPaper binned = A4;
  binned.Bin = 2;
  binned.BinOtherPages = 1;
  Build({binned, binned, A4});
  Options()->FCopies = 2;
  ASSERT_TRUE(Report->Print());
  std::vector<Integer> bins;
  for (const auto& s : Printer->Sheets) bins.push_back(s.Bin);
  EXPECT_EQ(bins, (std::vector<Integer>{2, 1, 7, 1, 1, 7}));
  // Settings change only when something differs.
  EXPECT_EQ(Printer->Calls("SetPrintParams").size(), 5u);
}

TEST_F(PrintTest, PagesOfAnotherPaperChangeThePrinterSettings) {
  TPaper landscape = A4;
  landscape.Orientation = poLandscape;
  Build({A4, A4, A3, landscape, A4});
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->Calls("SetPrintParams"),
            (std::vector<std::string>{"SetPrintParams 9 210x297 portrait bin 7 duplex 0 copies 1",
                                      "SetPrintParams 8 297x420 portrait bin 7 duplex 0 copies 1",
                                      "SetPrintParams 9 297x210 landscape bin 7 duplex 0 copies 1",
                                      "SetPrintParams 9 210x297 portrait bin 7 duplex 0 copies 1"}));
  EXPECT_EQ(Printer->Sheets.size(), 5u);
}

// The union of what was drawn on a sheet, in device pixels.
TRect Drawn(const printrec::TSheet& S) { return S.Picture->Bounds(); }

// Scaled, a page keeps its proportions (one factor, the smaller of the two that fit it) and
// stands in the middle of the sheet.
TEST_F(PrintTest, ScaleModeKeepsThePagesProportionsAndCentresIt) {
  const TPaper letter{1, 215.9, 279.4}, thin{256, 100, 297}, none{256, 0, 297};
  Build({A3, none, thin, letter, A5});  // a page of no size cannot be scaled: passed over
  Options()->FPrintMode = pmScale;
  Options()->FPrintOnSheet = 9;
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->Calls("SetViewParams"), (std::vector<std::string>{"SetViewParams 9"}));
  ASSERT_EQ(Printer->Sheets.size(), 4u);
  // Where each page lands on the A4 sheet (millimetres: left, top, right, bottom) and its scale.
  struct {
    double Left, Top, Right, Bottom, Scale;
  } want[] = {
      {0, 0, 210, 297, 210.0 / 297},           // A3: the same shape
      {55, 0, 155, 297, 1},                    // thin: full height
      {0, 12.63, 210, 284.37, 210 / 215.9},    // letter: full width
      {0.34, 0, 209.66, 297, 297.0 / 210},     // A5 enlarged: full height
  };
  const double px = 96 / 25.4;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Printer->Sheets[i].Paper, 9);
    const TRect r = Drawn(Printer->Sheets[i]);
    EXPECT_NEAR(r.Left, want[i].Left * px, 1.5);
    EXPECT_NEAR(r.Top, want[i].Top * px, 1.5);
    EXPECT_NEAR(r.Right, want[i].Right * px, 1.5);
    EXPECT_NEAR(r.Bottom, want[i].Bottom * px, 1.5);
  }
  // The text scale is that factor.
  for (size_t i : {0u, 2u, 3u, 4u}) {
    Options()->FPageNumbers = IntToStr(Integer(i + 1));
    Printer->Reset();
    ASSERT_TRUE(Report->Print());
    ASSERT_EQ(Printer->Sheets.size(), 1u);
    EXPECT_NEAR(double(Pages->FPrintScale), want[i == 0 ? 0 : i - 1].Scale, 1e-4) << i;
  }
}

TEST_F(PrintTest, ASheetPaperThePrinterDoesNotListIsItsCurrentSize) {
  BuildA4(1);
  Options()->FPrintMode = pmScale;
  Options()->FPrintOnSheet = 70;  // no such paper
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->Calls("SetViewParams"), (std::vector<std::string>{"SetViewParams 256"}));
  ASSERT_EQ(Printer->Sheets.size(), 1u);
  EXPECT_EQ(Printer->Sheets[0].Width, 210);
  EXPECT_EQ(Printer->Sheets[0].Height, 297);
}

TEST_F(PrintTest, SplitModePrintsALargePageOnTurnedSheetsWithTheirClips) {
  Build({A3});
  Options()->FPrintMode = pmSplit;
  Options()->FPrintOnSheet = 9;
  Options()->FSplicingLine = 0;
  ASSERT_TRUE(Report->Print());
  // 2 x 2 upright sheets or 1 x 2 turned ones: two landscape sheets.
  EXPECT_EQ(Printer->Calls("SetPrintParams"),
            (std::vector<std::string>{"SetPrintParams 9 297x210 landscape bin 7 duplex 0 copies 1"}));
  ASSERT_EQ(Printer->Sheets.size(), 2u);
  EXPECT_EQ(Printer->Calls("Clip"), (std::vector<std::string>{"Clip 0 0 1122 1586", "Clip 0 0 1122 1586"}));
  // The second sheet shows the lower half: the page drawn one sheet height (210 mm) up.
  EXPECT_EQ(Drawn(Printer->Sheets[0]).Top, 0);
  EXPECT_NEAR(Drawn(Printer->Sheets[1]).Top, -794, 2);
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 1");
}

TEST_F(PrintTest, SplitModeCountsSheetsWithTheElevenMillimetreRule) {
  struct {
    TPaper Page;
    size_t Sheets;
    const char* Orientation;
  } cases[] = {
      {{256, 215, 297}, 1, "portrait"},   // 5 mm too wide: still one sheet across
      {{256, 225, 297}, 2, "portrait"},   // 15 mm too wide: a second sheet across
      {{256, 5, 5}, 1, "portrait"},       // smaller than 11 mm: still a sheet
      {{256, 0, 297}, 0, ""},             // no size: passed over
  };
  for (const auto& c : cases) {
    Printer->Reset();
    Build({c.Page});
    Options()->FPrintMode = pmSplit;
    Options()->FPrintOnSheet = 9;
    Options()->FSplicingLine = 0;
    ASSERT_TRUE(Report->Print());
    EXPECT_EQ(Printer->Sheets.size(), c.Sheets) << c.Page.Width;
    if (c.Sheets)
      EXPECT_EQ(Printer->Sheets[0].Orientation == poLandscape ? "landscape" : "portrait", std::string(c.Orientation));
  }
}

TEST_F(PrintTest, SplitSheetsOverlapByTheSplicingLineAndTheMargins) {
  Printer->Margin = 5;
  Build({A3});
  Options()->FPrintMode = pmSplit;
  Options()->FPrintOnSheet = 9;
  Options()->FSplicingLine = 3;
  ASSERT_TRUE(Report->Print());
  // A turned sheet shows 210 - 10 - 3 mm of the page's 420: three sheets.
  ASSERT_EQ(Printer->Sheets.size(), 3u);
  // Each row starts below the one before by the sheet less its margins and the splice.
  const Integer first = Drawn(Printer->Sheets[0]).Top, second = Drawn(Printer->Sheets[1]).Top;
  EXPECT_NEAR(first, -19, 1);  // the top margin: 5 mm
  EXPECT_NEAR(first - second, (210 - 10 - 3) * 96 / 25.4, 2);
  EXPECT_EQ(Printer->Calls("Clip"),
            (std::vector<std::string>{"Clip 19 19 1103 1567", "Clip 19 30 1103 1567", "Clip 19 30 1103 1567"}));
}

TEST_F(PrintTest, JoinModePutsWholeSmallPagesSideBySide) {
  Build({A5, A5, A5});
  Options()->FPrintMode = pmJoin;
  Options()->FPrintOnSheet = 9;
  ASSERT_TRUE(Report->Print());
  // A5 on A4: one upright cell, or two on the turned sheet.
  EXPECT_EQ(Printer->Calls("SetPrintParams"),
            (std::vector<std::string>{"SetPrintParams 9 297x210 landscape bin 7 duplex 0 copies 1"}));
  EXPECT_EQ(Printer->SheetTexts(), "Page 1+Page 2 Page 3");
  EXPECT_NEAR(Drawn(Printer->Sheets[0]).Right, 2 * 148 * 96 / 25.4, 2);

  // Each page fills Copies cells, counting its copies.
  Printer->Reset();
  Options()->FCopies = 2;
  std::vector<Integer> copyNumbers;
  Report->OnPrintPage = [&](TfrxReportPage*, Integer CopyNo) { copyNumbers.push_back(CopyNo); };
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 1+Page 1 Page 2+Page 2 Page 3+Page 3");
  EXPECT_TRUE(copyNumbers.empty());  // not raised when joining
}

TEST_F(PrintTest, JoinModeCountsWholeCellsSoLargerPagesDoNotOverflow) {
  TPaper square{256, 150, 150};
  Build({square, square});
  Options()->FPrintMode = pmJoin;
  Options()->FPrintOnSheet = 9;
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->SheetTexts(), "Page 1 Page 2");
  EXPECT_EQ(Printer->Sheets[0].Orientation, poPortrait);
  // A page of no size is not joined at all.
  Printer->Reset();
  Build({{256, 0, 0}, A5});
  ASSERT_TRUE(Report->Print());
  EXPECT_TRUE(Printer->Sheets.empty());
}

TEST_F(PrintTest, EventsComeAroundTheJobAndOptionsArePutBack) {
  BuildA4(2);
  std::vector<std::string> order;
  Report->OnPrintReport = [&](TObject*) { order.push_back(Printer->Log.empty() ? "print report" : "late"); };
  Report->OnAfterPrintReport = [&](TObject*) { order.push_back("after " + Printer->Log.back()); };
  Report->OnPrintPage = [&](TfrxReportPage* Page, Integer) {
    order.push_back("page " + std::to_string(Page != nullptr));
  };
  Options()->FCopies = -4;
  Options()->FPrnOutFileName = u"/tmp/out.pdf";
  Report->ReportOptions()->FName = u"Monthly";
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(order, (std::vector<std::string>{"print report", "page 1", "page 1", "after EndDoc"}));
  EXPECT_EQ(Printer->Calls("BeginDoc"), (std::vector<std::string>{"BeginDoc Monthly to /tmp/out.pdf"}));
  EXPECT_EQ(Printer->Sheets.size(), 2u);  // copies below 1 print once
  EXPECT_EQ(Options()->FCopies, -4);
  EXPECT_EQ(Pages->FCopyNo, 0);
}

TEST_F(PrintTest, TheScriptsPrintHandlerRunsOutsideARunOnlyWithoutDestroyForms) {
  BuildA4(1);
  Report->ScriptText()->SetText(u"procedure Printing(Sender: TfrxComponent);\r\nbegin\r\n  ShowMessage('printing');\r\nend;\r\n\r\nbegin\r\nend.");
  ASSERT_TRUE(Report->PrepareScript()) << StringToUtf8(Report->Errors()->Text());
  Report->SetOnReportPrint(u"Printing");
  for (bool destroyForms : {true, false}) {
    Dialogs.ClearShown();
    Report->EngineOptions()->SetDestroyForms(destroyForms);
    ASSERT_TRUE(Report->Print());
    EXPECT_EQ(Dialogs.Shown().size(), destroyForms ? 0u : 1u);
    if (!destroyForms) EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Text), "printing");
  }
}

TEST_F(PrintTest, AnErrorWhileDrawingAbortsTheJobAndPassesOn) {
  BuildA4(3);
  bool after = false;
  Report->OnAfterPrintReport = [&](TObject*) { after = true; };
  Report->OnPrintPage = [&](TfrxReportPage*, Integer) {
    if (Printer->Sheets.size() == 1) throw EInvalidOperation(u"out of toner");
  };
  Options()->FCopies = 2;
  EXPECT_THROW(Report->Print(), EInvalidOperation);
  EXPECT_EQ(Printer->Log.back(), "Abort");
  EXPECT_TRUE(Printer->Calls("EndDoc").empty());
  EXPECT_TRUE(after);
  EXPECT_EQ(Pages->FCopyNo, 0);
  EXPECT_EQ(Options()->FCopies, 2);
}

TEST_F(PrintTest, CancellingStopsTheJobEvenWithManyCopies) {
  BuildA4(1);
  Options()->FCopies = 100000;
  Report->OnPrintPage = [&](TfrxReportPage*, Integer CopyNo) {
    if (CopyNo == 3) Report->SetTerminated(true);
  };
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->Sheets.size(), 3u);
  EXPECT_EQ(Printer->Log.back(), "EndDoc");
  // Cancelled between pages: the job is aborted.
  Printer->Reset();
  BuildA4(3);
  Options()->FCopies = 1;
  Report->OnPrintPage = [&](TfrxReportPage*, Integer) {
    if (Printer->Sheets.size() == 1) Report->SetTerminated(true);
  };
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(Printer->Sheets.size(), 2u);
  EXPECT_EQ(Printer->Log.back(), "Abort");
}

TEST_F(PrintTest, WithoutAUsablePrinterNothingIsPrintedAndTheAnswerIsFalse) {
  BuildA4(1);
  auto* broken = new TRecordingPrinter(u"Broken");
  broken->Valid = false;
  auto list = std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{broken});
  std::unique_ptr<TfrxPrinters> mine = ReplacePrinterList(std::move(list));
  Options()->FPrinter = u"Broken";
  EXPECT_FALSE(Report->Print());
  EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Text), "Printer selected is not valid");
  EXPECT_TRUE(broken->Log.empty());

  ReplacePrinterList(std::make_unique<TfrxPrinters>(std::vector<TfrxCustomPrinter*>{}));
  EXPECT_FALSE(Report->Print());
  EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Text), "No printers installed on your system");
  ReplacePrinterList(std::move(mine));
}

}  // namespace

// ---- the print dialog, shown offscreen and worked as a user would

#include "report/engine/frxPrintDialog.h"

namespace {

class PrintDialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    BuildA4(5);
  }
  // A second printer that has only A5 paper.
  void AddPrinters(std::vector<TfrxCustomPrinter*>& List) override {
    Small = new TRecordingPrinter(u"Small", u"Hall", {11});
    List.push_back(Small);
  }
  // Shows the dialog for the report; Work runs while it is open and closes it.
  TModalResult Show(TfrxPrintDialog& D, const std::function<void(TfrxPrintDialog&)>& Work) {
    D.AReport = Report.get();
    D.ADuplexMode = Options()->FDuplex;
    Application->QueueCall([&] { Work(D); });
    return D.ShowModal();
  }
  TRecordingPrinter* Small = nullptr;
};

TEST_F(PrintDialogTest, ThePageChoiceIsShownAndWrittenBack) {
  struct {
    const char16_t* Stored;
    int Choice;  // 0 all, 1 current page, 2 as shown
    const char16_t* Written;
  } cases[] = {
      {u"3-5", 2, u"3-5"},
      {u"3-5", 0, u""},
      {u"", 1, u"4"},
      {u"", 2, u""},
  };
  Pages->SetCurPreviewPage(4);
  for (const auto& c : cases) {
    Options()->FPageNumbers = c.Stored;
    TfrxPrintDialog d(nullptr);
    bool shownChecked = false;
    String shownText;
    EXPECT_EQ(Show(d,
                   [&](TfrxPrintDialog& D) {
                     shownChecked = D.PageNumbersRB->Checked();
                     shownText = D.PageNumbersE->Text();
                     if (c.Choice == 0) D.AllRB->SetChecked(true);
                     if (c.Choice == 1) D.CurPageRB->SetChecked(true);
                     D.OkB->Click();
                   }),
              mrOk);
    EXPECT_EQ(shownChecked, String(c.Stored) != u"");
    EXPECT_EQ(shownText, c.Stored);
    EXPECT_EQ(Options()->FPageNumbers, c.Written) << StringToUtf8(c.Stored) << " " << c.Choice;
  }
}

TEST_F(PrintDialogTest, TheListsShowAndStoreTheOptions) {
  Options()->FCopies = 3;
  Options()->FCollate = false;
  Options()->FPrintPages = ppEven;
  Options()->FReverse = true;
  Options()->FPrintMode = pmJoin;
  Options()->FPrintOnSheet = 11;
  Options()->FDuplex = dmHorizontal;
  TfrxPrintDialog d(nullptr);
  EXPECT_EQ(Show(d,
                 [&](TfrxPrintDialog& D) {
                   EXPECT_EQ(D.CopiesE->Text(), u"3");
                   EXPECT_FALSE(D.CollateCB->Checked());
                   EXPECT_EQ(D.PrintPagesCB->ItemIndex(), 2);
                   EXPECT_EQ(D.OrderCB->ItemIndex(), 1);
                   EXPECT_EQ(D.PrintModeCB->ItemIndex(), 2);
                   EXPECT_EQ(D.DuplexCB->ItemIndex(), 2);
                   EXPECT_EQ(D.PagPageSizeCB->Text(), u"Paper 11 (148 x 210 mm)");
                   EXPECT_TRUE(D.PagPageSizeCB->Enabled());
                   EXPECT_EQ(D.WhereL1->Caption(), u"Room 2, first floor");
                   D.CopiesE->SetText(u"2");
                   D.CollateCB->SetChecked(true);
                   D.PrintPagesCB->SetItemIndex(1);
                   D.OrderCB->SetItemIndex(0);
                   D.DuplexCB->SetItemIndex(3);
                   D.PrintModeCB->SetItemIndex(0);
                   D.PrintModeCBClick(nullptr);
                   EXPECT_FALSE(D.PagPageSizeCB->Enabled());
                   D.OkB->Click();
                 }),
            mrOk);
  EXPECT_EQ(Options()->FCopies, 2);
  EXPECT_TRUE(Options()->FCollate);
  EXPECT_EQ(Options()->FPrintPages, ppOdd);
  EXPECT_FALSE(Options()->FReverse);
  EXPECT_EQ(d.ADuplexMode, dmSimplex);
  EXPECT_EQ(Options()->FPrintMode, pmDefault);
  EXPECT_EQ(Options()->FPrintOnSheet, 256);  // the "Default" entry: the printer's first paper
  // The captions come from the string table.
  EXPECT_EQ(d.Caption(), u"Print");
  EXPECT_EQ(d.PrintModeCB->Items()->Strings(1), u"Split big pages");
  EXPECT_EQ(d.OrderCB->Items()->Strings(0), u"Direct (1-9)");
  EXPECT_EQ(d.PagPageSizeCB->Items()->Strings(0), u"Default");
}

TEST_F(PrintDialogTest, ANonDefaultModeTakesA4AndAPrinterSwitchKeepsOrResetsTheSheet) {
  TfrxPrintDialog d(nullptr);
  EXPECT_EQ(Show(d,
                 [&](TfrxPrintDialog& D) {
                   EXPECT_EQ(D.PagPageSizeCB->ItemIndex(), 0);
                   D.PrintModeCB->SetItemIndex(3);
                   D.PrintModeCBClick(nullptr);
                   EXPECT_EQ(D.PagPageSizeCB->Text(), u"Paper 9 (210 x 297 mm)");
                   // A5 is on both printers; A3 only on the first.
                   D.PagPageSizeCB->SetItemIndex(D.PagPageSizeCB->Items()->IndexOf(u"Paper 11 (148 x 210 mm)"));
                   D.PrintersCB->SetItemIndex(1);
                   D.PrintersCBClick(nullptr);
                   EXPECT_EQ(D.PagPageSizeCB->Text(), u"Paper 11 (148 x 210 mm)");
                   EXPECT_EQ(D.WhereL1->Caption(), u"Hall");
                   D.PrintersCB->SetItemIndex(0);
                   D.PrintersCBClick(nullptr);
                   D.PagPageSizeCB->SetItemIndex(D.PagPageSizeCB->Items()->IndexOf(u"Paper 8 (297 x 420 mm)"));
                   D.PrintersCB->SetItemIndex(1);
                   D.PrintersCBClick(nullptr);
                   EXPECT_EQ(D.PagPageSizeCB->ItemIndex(), 0);
                   EXPECT_EQ(D.PagPageSizeCB->Items()->Count(), 2);  // Default, Paper 11
                   D.OkB->Click();
                 }),
            mrOk);
  EXPECT_EQ(GetPrinterList()->Printer(), Small);
  EXPECT_EQ(Options()->FPrintMode, pmScale);
}

TEST_F(PrintDialogTest, CancelPutsThePrinterBackAndWritesNothing) {
  Options()->FCopies = 4;
  TfrxPrintDialog d(nullptr);
  EXPECT_EQ(Show(d,
                 [&](TfrxPrintDialog& D) {
                   D.PrintersCB->SetItemIndex(1);
                   D.PrintersCBClick(nullptr);
                   D.CopiesE->SetText(u"9");
                   D.CancelB->Click();
                 }),
            mrCancel);
  EXPECT_EQ(GetPrinterList()->Printer(), Printer);
  EXPECT_EQ(Options()->FCopies, 4);
}

TEST_F(PrintDialogTest, PrintToFileAsksForTheFileAndStoresItAsPrn) {
  struct {
    const char16_t* Chosen;  // nullptr: the file dialog is cancelled
    const char16_t* Stored;
    TModalResult Result;
  } cases[] = {
      {u"/tmp/jobs/out.pdf", u"/tmp/jobs/out.prn", mrOk},
      {u"/tmp/jobs/out", u"/tmp/jobs/out.prn", mrOk},
      {nullptr, u"", mrCancel},
  };
  for (const auto& c : cases) {
    if (c.Chosen)
      Dialogs.AnswerFile(c.Chosen);
    else
      Dialogs.AnswerCancel();
    Options()->FCopies = 1;
    TfrxPrintDialog d(nullptr);
    EXPECT_EQ(Show(d,
                   [&](TfrxPrintDialog& D) {
                     D.PrintersCB->SetItemIndex(1);
                     D.PrintersCBClick(nullptr);
                     D.FileCB->SetChecked(true);
                     D.CopiesE->SetText(u"5");
                     D.OkB->Click();
                   }),
              c.Result);
    EXPECT_EQ(Dialogs.LastShown().Kind, TDialogKind::SaveFile);
    EXPECT_EQ(StringToUtf8(Dialogs.LastShown().Title), "Print to file");
    if (c.Result == mrOk) {
      EXPECT_EQ(GetPrinterList()->Printer(), Small);
      EXPECT_EQ(Small->FileName(), c.Stored);
      EXPECT_EQ(Options()->FCopies, 5);
    } else {
      EXPECT_EQ(GetPrinterList()->Printer(), Printer);
      EXPECT_EQ(Options()->FCopies, 1);
    }
    GetPrinterList()->SetPrinterIndex(0);
  }
}

TEST_F(PrintDialogTest, AnEmptyCopiesBoxKeepsTheDialogOpen) {
  TfrxPrintDialog d(nullptr);
  Dialogs.Answer(mrOk);
  int step = 0;
  std::function<void()> drive = [&] {
    if (step++ == 0) {
      d.CopiesE->SetText(u"");
      d.OkB->Click();
      Application->QueueCall(drive);
    } else {
      EXPECT_TRUE(d.Visible());
      EXPECT_EQ(d.ModalResult(), mrNone);
      d.CopiesE->SetText(u"2");
      d.OkB->Click();
    }
  };
  d.AReport = Report.get();
  Application->QueueCall(drive);
  EXPECT_EQ(d.ShowModal(), mrOk);
  EXPECT_NE(StringToUtf8(Dialogs.Shown().at(0).Text).find("is not a valid integer value"), std::string::npos);
  EXPECT_EQ(Options()->FCopies, 2);
}

TEST_F(PrintDialogTest, ThePrintersPropertiesGiveTheDuplexChoice) {
  struct {
    Integer PrinterDuplex;
    TfrxDuplexMode Mode;
  } cases[] = {{1, dmSimplex}, {2, dmVertical}, {3, dmHorizontal}, {-1, dmNone}};
  for (const auto& c : cases) {
    Printer->PropertiesDuplex = c.PrinterDuplex;
    TfrxPrintDialog d(nullptr);
    Show(d, [&](TfrxPrintDialog& D) {
      D.PropButton->Click();
      D.OkB->Click();
    });
    EXPECT_EQ(d.ADuplexMode, c.Mode) << c.PrinterDuplex;
    EXPECT_EQ(Printer->Calls("PropertiesDlg").size(), 1u);
    Printer->Reset();
  }
}

// The copies picture shows the collated or the uncollated stacks; FENWIC_PRINT_DIALOG_SHOT
// names a PNG file the dialog's picture is saved to (docs/print-dialog.png).
TEST_F(PrintDialogTest, TheCopiesPictureFollowsTheCollateBox) {
  TfrxPrintDialog d(nullptr);
  auto grab = [&](TfrxPrintDialog& D) {
    ProcessPendingEvents();
    TBitmap shot;
    GrabControl(&D, &shot);
    // The picture's area: where the copies group holds the paint box.
    const TPoint at = D.CopiesPB->ClientToScreen(Point(0, 0));
    const TPoint origin = D.ClientToScreen(Point(0, 0));
    std::string sig;
    for (Integer y = 0; y < D.CopiesPB->Height(); y += 3)
      for (Integer x = 0; x < D.CopiesPB->Width(); x += 3)
        sig += shot.Canvas()->Pixel(at.X - origin.X + x, at.Y - origin.Y + y) == clWhite ? 'w' : '.';
    return sig;
  };
  std::string collated, uncollated;
  Show(d, [&](TfrxPrintDialog& D) {
    collated = grab(D);
    if (const char* file = std::getenv("FENWIC_PRINT_DIALOG_SHOT")) SaveControlScreenshot(&D, Utf8ToString(file));
    D.CollateCB->SetChecked(false);
    uncollated = grab(D);
    D.CancelB->Click();
  });
  EXPECT_NE(collated.find('w'), std::string::npos);  // white sheets drawn
  EXPECT_NE(uncollated.find('w'), std::string::npos);
  EXPECT_NE(collated, uncollated);
  EXPECT_EQ(d.PrintModeIL->Count(), 4);
  EXPECT_EQ(d.PrintersCB->ItemHeight(), Screen->PixelsPerInch() > 96 ? 19 : 16);
}

TEST_F(PrintDialogTest, PrintingThroughTheDialogUsesItsChoicesForThisJobOnly) {
  Options()->FShowDialog = true;
  Application->QueueCall([&] {
    auto* d = ObjectAs<TfrxPrintDialog>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    d->PageNumbersRB->SetChecked(true);
    d->PageNumbersE->SetText(u"2-4");
    d->OrderCB->SetItemIndex(1);
    d->DuplexCB->SetItemIndex(1);
    d->OkB->Click();
  });
  ASSERT_TRUE(Report->Print());
  // Three two-sided pages and the empty back of the last sheet.
  EXPECT_EQ(Printer->SheetTexts(), "Page 4 Page 3 Page 2 -");
  EXPECT_EQ(Printer->Sheets[0].Duplex, dmVertical);
  EXPECT_EQ(Options()->FPageNumbers, u"");
  EXPECT_FALSE(Options()->FReverse);
  EXPECT_EQ(Options()->FDuplex, dmNone);

  // Cancelled: nothing printed, the answer is false.
  Printer->Reset();
  Application->QueueCall([&] {
    if (auto* d = ObjectAs<TfrxPrintDialog>(Screen->ActiveForm())) d->CancelB->Click();
  });
  EXPECT_FALSE(Report->Print());
  EXPECT_TRUE(Printer->Log.empty());
}

}  // namespace

// ---- through a printer of the printing service (a recording service): what reaches the jobs

#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "report/engine/frxPrintDialog.h"
#include "tests/report/engine/PrintServiceFixture.h"

namespace {

using PrintServiceTest = TPrintServiceTest;

TEST_F(PrintServiceTest, CopiesDuplexBinsAndPaperChangesReachTheJobs) {
  TPaper first = A4;
  first.Bin = 257;  // the printer's "Tray 1"
  first.BinOtherPages = DMBIN_AUTO;
  Report->PrintOptions()->FCopies = 2;
  Report->PrintOptions()->FCollate = false;
  Report->PrintOptions()->FDuplex = dmVertical;
  BuildNumberedPages(Report.get(), Pages, {first, first, A5});
  ASSERT_TRUE(Report->Print());
  // A change of bin, then of paper, starts the next job.
  ASSERT_EQ(State->Jobs.size(), 3u);
  EXPECT_EQ(State->Jobs[0].Option("media-source"), "tray-1");
  EXPECT_EQ(State->Jobs[1].Option("media-source"), "auto");
  EXPECT_EQ(State->Jobs[2].Option("media"), "iso_a5_148x210mm");
  for (const TRecordedJob& j : State->Jobs) {
    EXPECT_EQ(j.Option("copies"), "2");
    EXPECT_EQ(j.Option("sides"), "two-sided-long-edge");
    EXPECT_EQ(j.State, TRecordedJob::Completed);
    EXPECT_EQ(j.Data.rfind("%PDF", 0), 0u);
  }
  EXPECT_EQ(Report->PrintOptions()->FDuplex, dmVertical);
}

// A queue that holds its jobs takes the job, and the user is told why nothing comes out; a
// queue the service no longer has is reported before anything is sent.
TEST_F(PrintServiceTest, AStoppedQueueTakesTheJobAndAMissingOneIsReportedFirst) {
  BuildNumberedPages(Report.get(), Pages, {A4, A4});
  State->Stopped[u"Office"] = u"Out of paper in tray 2";
  ASSERT_TRUE(Report->Print());
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_EQ(State->Jobs[0].State, TRecordedJob::Completed);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.LastShown().Text,
            u"Printer \"Office\" is stopped (Out of paper in tray 2); the job waits in its queue");
  EXPECT_EQ(Dialogs.LastShown().DlgType, mtInformation);

  // Taken off the service since the printer list was read.
  State->Printers.clear();
  EXPECT_FALSE(Report->Print());
  EXPECT_EQ(State->Jobs.size(), 1u);
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  EXPECT_EQ(Dialogs.LastShown().Text, u"Printer \"Office\" does not exist");
  EXPECT_EQ(Dialogs.LastShown().DlgType, mtError);
  // Printing to a file needs no queue.
  const String file = Utf8ToString((std::filesystem::temp_directory_path() / "fenwic-missing-queue.pdf").string());
  Report->PrintOptions()->FPrnOutFileName = file;
  EXPECT_TRUE(Report->Print());
  EXPECT_TRUE(FileExists(file));
  DeleteFile(file);
}

// The print dialog over the printers of the printing service: the sheets by their names with
// their sizes in a list as wide as they are, and the duplex modes each printer has.
TEST_F(PrintServiceTest, TheDialogNamesTheSheetsAndOffersTheDuplexThePrinterHas) {
  TPrintServiceCaps simplex = OfficePrinterCaps();
  simplex.Sides = {"one-sided"};
  State->Printers.push_back({{u"Desk", u"Hall"}, simplex});
  ReplacePrinterList(std::make_unique<TfrxPrinters>());
  BuildNumberedPages(Report.get(), Pages, {A4});
  Report->PrintOptions()->FDuplex = dmVertical;
  auto* d = new TfrxPrintDialog(nullptr);
  std::unique_ptr<TfrxPrintDialog> owned(d);
  d->AReport = Report.get();
  d->ADuplexMode = dmVertical;
  auto entries = [](TComboBox* B) {
    std::vector<std::string> out;
    for (Integer i = 0; i < B->Items()->Count(); ++i) out.push_back(StringToUtf8(B->Items()->Strings(i)));
    return out;
  };
  Application->QueueCall([&] {
    const std::vector<std::string> sheets{"Default", "A4 (210 x 297 mm)", "US Letter (216 x 279 mm)",
                                          "A5 (148 x 210 mm)", "Card (100 x 150 mm)"};
    EXPECT_EQ(entries(d->PagPageSizeCB), sheets);
    Integer widest = 0;
    for (const std::string& e : sheets) widest = std::max(widest, d->PagPageSizeCB->Canvas()->TextWidth(Utf8ToString(e)));
    EXPECT_GE(d->PagPageSizeCB->DropDownWidth(), widest);
    EXPECT_EQ(entries(d->DuplexCB), (std::vector<std::string>{"Default", "Vertical", "Horizontal", "Simplex"}));
    EXPECT_EQ(d->DuplexCB->Text(), u"Vertical");
    d->PrintModeCB->SetItemIndex(3);
    d->PrintModeCBClick(nullptr);
    d->PagPageSizeCB->SetItemIndex(2);
    d->PrintersCB->SetItemIndex(d->PrintersCB->Items()->IndexOf(u"Desk"));
    d->PrintersCBClick(nullptr);
    // One-sided only: no two-sided choice, and the vertical one is the printer's default now.
    EXPECT_EQ(entries(d->DuplexCB), (std::vector<std::string>{"Default", "Simplex"}));
    EXPECT_EQ(d->DuplexCB->Text(), u"Default");
    EXPECT_EQ(d->PagPageSizeCB->Text(), u"US Letter (216 x 279 mm)");
    d->OkB->Click();
  });
  EXPECT_EQ(d->ShowModal(), mrOk);
  EXPECT_EQ(d->ADuplexMode, dmNone);
  EXPECT_EQ(Report->PrintOptions()->FPrintOnSheet, DMPAPER_LETTER);
  GetPrinterList()->SetPrinterIndex(0);
}

TEST_F(PrintServiceTest, AJobTheServiceRefusesRaisesItsMessageWithTheOptionsBack) {
  BuildNumberedPages(Report.get(), Pages, {A4, A4});
  State->RefuseWith = u"The printer is gone";
  Report->PrintOptions()->FPageNumbers = u"2";
  try {
    Report->Print();
    FAIL() << "no error";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"The printer is gone");
  }
  EXPECT_EQ(Report->PrintOptions()->FPageNumbers, u"2");
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_NE(State->Jobs[0].State, TRecordedJob::Completed);
  // The printer is ready for the next job.
  State->RefuseWith.clear();
  ASSERT_TRUE(Report->Print());
  EXPECT_EQ(State->Jobs.back().State, TRecordedJob::Completed);
}

}  // namespace
