// The export driver: which pages and objects reach a filter and in what order, the page
// background, the text objects' preparation, progress and the preview, cancelling, errors
// from filters and pages; the text listing filter and the report-run tool's listing.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/model/frxDsgnIntf.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "tests/report/engine/ExportFixture.h"
#include "tests/report/engine/RecordingFilter.h"
#include "tests/tools/report-run/frxTextListExport.h"

namespace {

using Strings = std::vector<std::string>;
// Factor from page margins to the units of object positions: a margin of 10 becomes 37.80, the
// left edge that the text listing test expects.
constexpr Extended c = 3.77953L;

class ExportTest : public ExportFixture {};

// The calls of one page: StartPage, the background, every band with its objects, FinishPage.
Strings PageCalls(Integer Index, bool Header = true, bool Footer = true) {
  // Index counts from 0, so the second page reads "StartPage 1", while the page numbers typed into
  // a filter count from 1. With header and footer the list has ten lines: StartPage, eight objects
  // including the background, FinishPage.
  const std::string i = std::to_string(Index);
  Strings r{"StartPage " + i, "ExportObject _pagebackground"};
  if (Header) r.insert(r.end(), {"ExportObject PageHeader1", "ExportObject PageHeader1Memo1"});
  r.insert(r.end(), {"ExportObject MasterData1", "ExportObject MasterData1Memo1", "ExportObject MasterData1Memo2"});
  if (Footer) r.insert(r.end(), {"ExportObject PageFooter1", "ExportObject PageFooter1Memo1"});
  r.push_back("FinishPage " + i);
  return r;
}

// Joins the parts in the given order, so a test can mix page blocks from PageCalls with literal
// lines such as {"Finish"}. An empty part adds nothing.
Strings Concat(std::initializer_list<Strings> Parts) {
  Strings r;
  for (const Strings& p : Parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// ---------------------------------------------------------------------------------------
// Pages and order

TEST_F(ExportTest, OnePageOfThreeGetsOnePairOfPageCallsBetweenStartAndFinish) {
  Build(3);
  TRecordingFilter f;
  // The clock is read here and again after the export, so the filter's creation time has to be set
  // between the two readings.
  const TDateTime before = Now();
  // Page "2" is index 1 in the recorded calls. The dialog is left on here, which is why ShowModal
  // comes before Start.
  f.SetPageNumbers(u"2");
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_EQ(f.Lines(), Concat({{"ShowModal", "Start"}, PageCalls(1), {"Finish"}}));
  EXPECT_EQ(f.Report(), Report.get());
  EXPECT_GE(f.CreationTime(), before);
  EXPECT_LE(f.CreationTime(), Now());
}

TEST_F(ExportTest, PageNumbersSelectWhatExpandPageRangesYields) {
  Build(3);
  // Text counts pages from 1, the expected indexes from 0. "3,1" gives 0 and 2: pages go out in
  // document order, not as typed. "2-" runs to the last page and a far too large end stops there.
  // "5" is a valid number without a page, so the export succeeds with Start and Finish and nothing
  // between them.
  struct {
    const char16_t* Text;
    std::vector<Integer> Pages;
  } cases[] = {
      {u"", {0, 1, 2}},         {u"3,1", {0, 2}},         {u"2-", {1, 2}},
      {u"1-999999999", {0, 1, 2}}, {u"3-1", {0, 1, 2}},   // a backwards range yields nothing: all pages
      {u"5", {}},               {u" 2 - 3 ", {1, 2}},
  };
  for (auto& k : cases) {
    TRecordingFilter f;
    f.SetShowDialog(false);
    f.SetPageNumbers(k.Text);
    EXPECT_TRUE(Pages->Export(&f)) << StringToUtf8(k.Text);
    std::vector<Integer> started;
    for (const TRecordedCall& call : f.Calls)
      if (call.Kind == "StartPage") started.push_back(call.Index);
    EXPECT_EQ(started, k.Pages) << StringToUtf8(k.Text);
    EXPECT_EQ(f.Count("Start"), 1u);
    EXPECT_EQ(f.Count("Finish"), 1u);
  }
}

TEST_F(ExportTest, PageNumbersThatAreNotNumbersFailBeforeStart) {
  Build(2);
  Report->EngineOptions()->SetNewSilentMode(simSilent);
  // None of these texts holds a number, unlike "5" in the test above, which selects no page but
  // still succeeds. The error comes before Start, so the filter gets no Finish either.
  for (const char16_t* text : {u"a", u",,", u"-"}) {
    // Cleared for each text, so that the single error expected below belongs to this pass.
    Report->Errors()->Clear();
    TRecordingFilter f;
    f.SetShowDialog(false);
    f.SetPageNumbers(text);
    EXPECT_FALSE(Pages->Export(&f)) << StringToUtf8(text);
    EXPECT_EQ(f.Count("Start"), 0u);
    EXPECT_EQ(f.Count("Finish"), 0u);
    EXPECT_EQ(Report->Errors()->Count(), 1);
  }
}

TEST_F(ExportTest, NoFilterOrAnUnconfirmedDialogExportsNothing) {
  Build(2);
  EXPECT_FALSE(Pages->Export(nullptr));
  TRecordingFilter f;
  f.ModalResult = mrCancel;
  EXPECT_FALSE(Pages->Export(&f));
  // A cancelled dialog stops the export before Start, so there is nothing to finish and ShowModal
  // stays the one call.
  EXPECT_EQ(f.Lines(), Strings{"ShowModal"});
  // Without ShowDialog the dialog is not asked.
  f.Calls.clear();
  // ModalResult is still mrCancel here. The export succeeds all the same because a dialog that is
  // not shown has no say.
  f.SetShowDialog(false);
  f.SetPageNumbers(u"1");
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_EQ(f.Calls.front().Kind, "Start");
}

TEST_F(ExportTest, CurPageExportsThePreviewsPageOrTheFirst) {
  Build(3);
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.SetCurPage(true);
  EXPECT_TRUE(Pages->Export(&f));
  // CurPage is turned into a page number that replaces the filter's own PageNumbers: "1" without a
  // preview. The second export below overwrites it with the preview's page, "3".
  EXPECT_EQ(f.PageNumbers(), u"1");
  EXPECT_EQ(f.Count("StartPage"), 1u);
  // Calls[0] is Start, so Calls[1] is the StartPage of the one exported page, with an index
  // counted from 0.
  EXPECT_EQ(f.Calls[1].Index, 0);

  TFakePreview* preview = AttachPreview();
  Pages->SetCurPreviewPage(3);
  f.Calls.clear();
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_EQ(f.PageNumbers(), u"3");
  EXPECT_EQ(f.Count("StartPage"), 1u);
  EXPECT_EQ(f.Calls[1].Index, 2);
  // The preview is locked and repainted before the pages and cleared and repainted after.
  EXPECT_EQ(preview->Log, (Strings{"Lock", "Repaint", "HideMessage", "Repaint"}));
}

TEST_F(ExportTest, SuppressedHeadersAndFootersOnlyOnTheFirstAndLastPage) {
  Build(3);
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.SetSuppressPageHeadersFooters(true);
  EXPECT_TRUE(Pages->Export(&f));
  // The header survives on the first page and the footer on the last. Index 0 therefore has no
  // footer, index 1 has neither and index 2 has no header. A band that is left out takes its memo
  // with it.
  EXPECT_EQ(f.Lines(), Concat({{"Start"}, PageCalls(0, true, false), PageCalls(1, false, false),
                               PageCalls(2, false, true), {"Finish"}}));
}

TEST_F(ExportTest, DataOnlyHandsOverOnlyObjectsOfDataBands) {
  Build(2);
  TRecordingFilter f;
  f.SetShowDialog(false);
  // This drops more than headers and footers: the page background and the data band itself are not
  // handed over either, just the memos on the band. StartPage and FinishPage still frame each
  // page.
  f.SetDataOnly(true);
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_EQ(f.Lines(), (Strings{"Start", "StartPage 0", "ExportObject MasterData1Memo1",
                                "ExportObject MasterData1Memo2", "FinishPage 0", "StartPage 1",
                                "ExportObject MasterData1Memo1", "ExportObject MasterData1Memo2", "FinishPage 1",
                                "Finish"}));
}

TEST_F(ExportTest, GrandchildrenAreNotHandedOverOnTheirOwn) {
  // A band holding a container (a subreport stand-in: a view with objects of its own).
  Build(1, [](TfrxMasterData* Band) {
    // The constructor argument is the parent: Box becomes a child of the band and Inner a child of
    // Box, one level deeper than the memos the filter normally receives.
    auto* box = new TfrxMemoView(Band);
    box->SetName(u"Box");
    auto* inner = new TfrxMemoView(box);
    inner->SetName(u"Inner");
  });
  TRecordingFilter f;
  f.SetShowDialog(false);
  EXPECT_TRUE(Pages->Export(&f));
  const Strings names = f.NamesOfPage(0);
  EXPECT_NE(std::find(names.begin(), names.end(), "Box"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Inner"), names.end());
}

// ---------------------------------------------------------------------------------------
// The page background and the printable area

TEST_F(ExportTest, TheBackgroundComesFirstWithThePrintableAreaAndMirroredMargins) {
  // Four different margins, so that a mixed-up side shows in the numbers below. Left and right
  // must differ for mirroring to be visible at all.
  Build(3, nullptr, [](TfrxReportPage* Page) {
    Page->SetLeftMargin(10);
    Page->SetRightMargin(30);
    Page->SetTopMargin(5);
    Page->SetBottomMargin(7);
    Page->SetMirrorMargins(true);
    Page->SetColor(clYellow);
    Page->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftTop});
  });
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.OnCall = [&](const TRecordedCall& call) {
    if (call.Name != "_pagebackground") return;
    auto* bg = ObjectAs<TfrxPictureView>(call.Object);
    // Inside a lambda a failed ASSERT leaves just the lambda. It guards the dereferences below,
    // and the export itself goes on.
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->Color(), clYellow);
    EXPECT_TRUE(bg->Frame()->Typ().Contains(ftTop));
    EXPECT_TRUE(bg->Stretched());
    EXPECT_FALSE(bg->KeepAspectRatio());
  };
  EXPECT_TRUE(Pages->Export(&f));
  const TfrxReportPage* src = Pages->SourcePages(0);
  for (Integer i = 0; i < 3; ++i) {
    auto objs = f.ObjectsOfPage(i);
    ASSERT_FALSE(objs.empty());
    const TRecordedCall& bg = *objs.front();
    EXPECT_EQ(bg.Name, "_pagebackground");
    EXPECT_EQ(bg.Class, "TfrxPictureView");
    const Extended margin = i % 2 == 1 ? 30 : 10;  // the second page: the right margin
    // Index 1 starts at 30 * c = 113.39, indexes 0 and 2 at 10 * c = 37.80.
    EXPECT_NEAR(double(bg.Left), double(margin * c), 1e-6) << i;
    EXPECT_NEAR(double(bg.Top), double(5 * c), 1e-6);
    // 40 is the left plus the right margin and 12 the top plus the bottom one. Mirroring swaps the
    // sides but keeps their sum, so the size is the same on all three pages.
    EXPECT_NEAR(double(bg.Width), double(src->Width() - 40 * c), 1e-6);
    EXPECT_NEAR(double(bg.Height), double(src->Height() - 12 * c), 1e-6);
    // Objects are handed over at their place on the paper.
    const TRecordedCall& memo = *objs[4];
    // Place 4 in the page's objects: the background is 0, the page header and its memo 1 and 2,
    // the data band 3, its first memo 4. A change to the fixture's bands shifts this index.
    EXPECT_EQ(memo.Name, "MasterData1Memo1");
    EXPECT_NEAR(double(memo.Left), double(margin * c), 1e-6);
  }
}

TEST_F(ExportTest, PagesGoBackToTheirCornerWithAPreviewAndLeaveTheCacheWithoutOne) {
  // The margin is not zero, so a page left at its export position would be told apart from one put
  // back to 0, 0.
  Build(3, nullptr, [](TfrxReportPage* Page) { Page->SetLeftMargin(10); });
  TRecordingFilter f;
  f.SetShowDialog(false);
  EXPECT_TRUE(Pages->Export(&f));
  // Without a preview nobody goes on showing the pages, and the export leaves none of them in the
  // cache. With one they stay cached, so their position has to be restored.
  EXPECT_EQ(Pages->PageCacheCount(), 0);
  AttachPreview();
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_GT(Pages->PageCacheCount(), 0);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(Pages->GetPage(i)->Left(), 0);
    EXPECT_EQ(Pages->GetPage(i)->Top(), 0);
  }
}

// ---------------------------------------------------------------------------------------
// Text objects

TEST_F(ExportTest, TextObjectsAreReadyForTheFilter) {
  Build(2, [](TfrxMasterData* Band) {
    auto* total = new TfrxMemoView(Band);
    total->SetName(u"Total");
    total->SetText(u"of [TOTALPAGES#]");
    auto* wide = new TfrxMemoView(Band);
    wide->SetName(u"Wide");
    // Starts far narrower than its text. The filter must see the width already adjusted, hence the
    // check for more than 50 below.
    wide->SetBounds(0, 0, 5, 18);
    wide->SetAutoWidth(true);
    wide->SetText(u"a rather long line of text");
    auto* marked = new TfrxMemoView(Band);
    marked->SetName(u"Marked");
  });
  // A highlight as the run left it on the first page (the page stays in the cache until the
  // export takes it).
  TfrxHighlight* h = ObjectAs<TfrxCustomMemoView>(Pages->GetPage(0)->FindObject(u"Marked"))->Highlight();
  // The highlight's font is bold, the memo's own is not. Active is set on the first page alone, so
  // the memo must reach the filter bold at index 0 and plain at index 1.
  h->Font()->SetStyle(TFontStyles{fsBold});
  h->SetActive(true);
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.OnCall = [&](const TRecordedCall& call) {
    auto* m = ObjectAs<TfrxCustomMemoView>(call.Object);
    // Bands and the background picture are not memos and are passed over here.
    if (!m) return;
    EXPECT_EQ(m->FCopyNo, 1);
    EXPECT_EQ(m->FTotalPages, 2);
    if (call.Name == "Total") {
      // The total is filled in before the object is handed over. Text ends with a line break even
      // for a single line.
      EXPECT_EQ(m->Text(), u"of 2\r\n");
    } else if (call.Name == "Wide") {
      EXPECT_GT(m->Width(), 50);
    } else if (call.Name == "Marked") {
      EXPECT_EQ(m->Font()->Style().Contains(fsBold), call.Index == 0) << call.Index;
    }
  };
  EXPECT_TRUE(Pages->Export(&f));
  // Eight objects of the standard page, background included, plus the three memos added above make
  // 11 on each of the two pages.
  EXPECT_EQ(f.Count("ExportObject"), 2u * 11u);
  // The copy number was 1 while the objects were handed over and is back at 0 after the export.
  EXPECT_EQ(Pages->FCopyNo, 0);
}

// ---------------------------------------------------------------------------------------
// Progress, cancelling, errors

TEST_F(ExportTest, ProgressIsReportedPerPageWhenTheFilterAsks) {
  Build(3);
  Strings log;
  Report->OnProgressStart = [&](TfrxReport*, TfrxProgressType t, Integer) {
    log.push_back(t == ptExporting ? "start" : "?");
  };
  Report->OnProgress = [&](TfrxReport*, TfrxProgressType, Integer n) { log.push_back(std::to_string(n)); };
  Report->OnProgressStop = [&](TfrxReport*, TfrxProgressType, Integer) { log.push_back("stop"); };
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.SetPageNumbers(u"1,3");
  EXPECT_TRUE(Pages->Export(&f));
  // Progress carries the number of the page, not a running count: pages "1,3" report 1 and 3, not
  // 1 and 2.
  EXPECT_EQ(log, (Strings{"start", "1", "3", "stop"}));
  log.clear();
  f.SetShowProgress(false);
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_TRUE(log.empty());
}

TEST_F(ExportTest, CancellingDuringPageTwoOfFiveFinishesThatPageAndTheExport) {
  Build(5);
  Strings progress;
  Report->OnProgressStop = [&](TfrxReport*, TfrxProgressType, Integer) { progress.push_back("stop"); };
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.OnCall = [&](const TRecordedCall& call) {
    // Cancels in the middle of the second page. The band's memos and the page footer are then
    // skipped, but FinishPage and Finish still come, and the export counts as successful without
    // an error.
    if (call.Kind == "ExportObject" && call.Name == "MasterData1" && call.Index == 1) Report->SetTerminated(true);
  };
  Report->SetTerminated(true);  // a cancel left from before is cleared by the export
  EXPECT_TRUE(Pages->Export(&f));
  EXPECT_EQ(f.Lines(), Concat({{"Start"}, PageCalls(0),
                               {"StartPage 1", "ExportObject _pagebackground", "ExportObject PageHeader1",
                                "ExportObject PageHeader1Memo1", "ExportObject MasterData1", "FinishPage 1",
                                "Finish"}}));
  EXPECT_EQ(progress, Strings{"stop"});
  EXPECT_EQ(Report->Errors()->Count(), 0);
}

struct TRaiseCase {
  const char* Kind;
  Integer Index;  // page of StartPage/FinishPage/ExportObject, -1 for Start
};

TEST_F(ExportTest, AFilterThatRaisesFailsTheExportButIsFinished) {
  Build(3);
  Report->EngineOptions()->SetNewSilentMode(simSilent);
  // One case for each kind of call before Finish. The ExportObject case strikes at the first
  // object of the second page, its background.
  const TRaiseCase cases[] = {{"Start", -1}, {"StartPage", 1}, {"ExportObject", 1}, {"FinishPage", 1}};
  for (const TRaiseCase& k : cases) {
    Report->Errors()->Clear();
    TRecordingFilter f;
    f.SetShowDialog(false);
    f.OnCall = [&](const TRecordedCall& call) {
      if (call.Kind == k.Kind && call.Index == k.Index) throw Exception(u"disk full");
    };
    EXPECT_FALSE(Pages->Export(&f)) << k.Kind;
    EXPECT_EQ(Report->Errors()->Text(), u"disk full\r\n") << k.Kind;
    // Finish is owed even when Start itself raises. A Start that merely returns false gets none,
    // see AStartThatRefusesEndsTheExportQuietlyAsFailed.
    EXPECT_EQ(f.Count("Finish"), 1u) << k.Kind;
    EXPECT_EQ(f.Calls.back().Kind, "Finish") << k.Kind;
    // Every page that started is finished; nothing after page 2.
    EXPECT_EQ(f.Count("StartPage"), k.Index < 0 ? 0u : 2u) << k.Kind;
    // A page whose StartPage raised does not count as started: two StartPage calls, one
    // FinishPage. When FinishPage raises, it is not called a second time, so both counts are 2.
    EXPECT_EQ(f.Count("FinishPage"), std::string(k.Kind) == "StartPage" ? 1u : f.Count("StartPage")) << k.Kind;
  }
}

TEST_F(ExportTest, TheErrorIsReportedWithTheErrorsHeading) {
  Build(2);
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.OnCall = [&](const TRecordedCall& call) {
    if (call.Kind == "ExportObject" && call.Name == "MasterData1Memo2") throw EConvertError(u"bad value");
  };
  Report->EngineOptions()->SetNewSilentMode(simReThrow);
  try {
    Pages->Export(&f);
    FAIL() << "the error is raised again by the silent mode";
  } catch (const Exception& e) {
    const String msg = e.Message();
    // The heading is put in front when the error is raised again or shown in a dialog. In silent
    // mode the error list holds the bare message, as in "disk full" above.
    EXPECT_EQ(msg.rfind(u"The following error(s) have occured:\r\n", 0), 0u) << StringToUtf8(msg);
    EXPECT_NE(msg.find(u"bad value"), String::npos);
  }
  EXPECT_EQ(f.Count("Finish"), 1u);
  // The message box mode shows it through the dialog service.
  Report->EngineOptions()->SetNewSilentMode(simMessageBoxes);
  // Set up before the export so that it catches the dialog text. Export returns false in this mode
  // instead of raising.
  TDialogLog dialogs;
  f.Calls.clear();
  EXPECT_FALSE(Pages->Export(&f));
  ASSERT_EQ(dialogs.Texts.size(), 1u);
  EXPECT_EQ(dialogs.Texts[0].rfind("The following error(s) have occured:", 0), 0u);
}

TEST_F(ExportTest, AnErrorOfTheClosingStepsStillFinishesTheFilter) {
  Build(2);
  Report->EngineOptions()->SetNewSilentMode(simSilent);
  // Raises after the pages are done, in the closing steps themselves. Finish must not depend on
  // the steps before it succeeding, and the error still makes the export fail.
  Report->OnProgressStop = [&](TfrxReport*, TfrxProgressType, Integer) { throw Exception(u"progress window gone"); };
  TRecordingFilter f;
  f.SetShowDialog(false);
  EXPECT_FALSE(Pages->Export(&f));
  EXPECT_EQ(f.Calls.back().Kind, "Finish");
  EXPECT_EQ(Report->Errors()->Text(), u"progress window gone\r\n");
}

TEST_F(ExportTest, ForeignExceptionsPassOnAfterTheClosingSteps) {
  Build(2);
  TFakePreview* preview = AttachPreview();
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.OnCall = [&](const TRecordedCall& call) {
    // std::runtime_error does not derive from Exception. It is not entered in the report's errors
    // but reaches the caller, after the open page, the filter and the preview have been closed
    // off.
    if (call.Kind == "ExportObject" && call.Index == 1) throw std::runtime_error("not ours");
  };
  EXPECT_THROW(Pages->Export(&f), std::runtime_error);
  EXPECT_EQ(f.Lines().back(), "Finish");
  EXPECT_EQ(f.Count("FinishPage"), 2u);
  EXPECT_EQ(preview->Log.back(), "Repaint");
  EXPECT_EQ(Report->Errors()->Count(), 0);
}

TEST_F(ExportTest, AStartThatRefusesEndsTheExportQuietlyAsFailed) {
  Build(2);
  Strings progress;
  Report->OnProgressStart = [&](TfrxReport*, TfrxProgressType, Integer) { progress.push_back("start"); };
  TFakePreview* preview = AttachPreview();
  TRecordingFilter f;
  f.SetShowDialog(false);
  f.StartResult = false;
  Integer begun = 0;
  // Counts the calls that name this filter as the sender. The event fires once even though Start
  // then refuses, while progress and preview stay untouched.
  f.OnBeginExport = [&](TObject* Sender) { begun += Sender == &f; };
  EXPECT_FALSE(Pages->Export(&f));
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(f.Lines(), Strings{"Start"});
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(preview->Log.empty());
  EXPECT_EQ(Report->Errors()->Count(), 0);
}

TEST_F(ExportTest, APageThatCannotBeRebuiltFailsTheExportAfterThePagesBefore) {
  Build(3);
  Report->EngineOptions()->SetNewSilentMode(simSilent);
  // Renames the entry of the second prepared page, so that this page can no longer be rebuilt.
  Pages->XMLDoc()->Root()->FindItem(u"previewpages")->Items(1)->SetName(u"page99");
  TRecordingFilter f;
  f.SetShowDialog(false);
  EXPECT_FALSE(Pages->Export(&f));
  // The failure comes before StartPage of the second page, so no FinishPage is owed for it. The
  // third page is not tried.
  EXPECT_EQ(f.Lines(), Concat({{"Start"}, PageCalls(0), {"Finish"}}));
  ASSERT_EQ(Report->Errors()->Count(), 1);
  EXPECT_NE(Report->Errors()->Strings(0).find(u"Prepared page 2"), String::npos);
}

// ---------------------------------------------------------------------------------------
// The text listing

TEST_F(ExportTest, TheTextListingOfASmallDocument) {
  Build(2, [](TfrxMasterData* Band) {
    auto* m = new TfrxMemoView(Band);
    m->SetName(u"Lines");
    // The left edge is 12.345 + 10 * 3.77953 = 50.14 in the listing, the top 1 + 100 + 18.90 =
    // 119.90.
    m->SetBounds(12.345, 1, 100, 18);
    m->SetText(u"first\r\nback\\slash");
    auto* pic = new TfrxPictureView(Band);
    // A picture has no line in the expected listing, and neither have the bands and the
    // background.
    pic->SetName(u"Pic");
  }, [](TfrxReportPage* Page) {
    Page->SetLeftMargin(10);
    Page->SetTopMargin(5);
  });
  TfrxTextListExport f;
  f.SetShowDialog(false);
  f.SetPageNumbers(u"2");
  TMemoryStream ms;
  f.SetStream(&ms);
  ASSERT_TRUE(Pages->Export(&f));
  // "#pages" gives the size of the whole document, "#page" the page listed, so the first stays 2
  // although one page is exported. Left, top and text are separated by tabs.
  const std::string expected =
      "#pages 2\n"
      "#page 2\n"
      "37.80\t18.90\tPH p1\n"          // page header at 0, 0 of the printable area
      "37.80\t118.90\tMD p1 1\n"       // data band at 100
      "137.80\t118.90\tMD p1 2\n"
      "50.14\t119.90\tfirst\\nback\\\\slash\n"
      "37.80\t1018.90\tPF p1\n";       // page footer at 1000
  EXPECT_EQ(ms.Bytes(), expected);
  EXPECT_EQ(f.Output(), expected);
}

TEST(TextListFormat, UnitsAndTexts) {
  EXPECT_EQ(TfrxTextListExport::FormatUnits(0), "0.00");
  // A small negative value that rounds to zero loses its sign, so the listing never shows "-0.00"
  // for it.
  EXPECT_EQ(TfrxTextListExport::FormatUnits(-0.001L), "0.00");
  EXPECT_EQ(TfrxTextListExport::FormatUnits(1234.5678L), "1234.57");
  EXPECT_EQ(TfrxTextListExport::FormatUnits(-3.5L), "-3.50");
  // CR, LF and the pair CR LF each become one \n. The backslash is doubled so that a real one
  // cannot be taken for a line break.
  EXPECT_EQ(TfrxTextListExport::EscapeText(u"a\rb\nc\r\nd\\"), "a\\nb\\nc\\nd\\\\");
  EXPECT_EQ(TfrxTextListExport::EscapeText(u"one line\r\n"), "one line");
  // Just one closing line break is dropped: two breaks leave one \n, while the single one after
  // "one line" vanishes.
  EXPECT_EQ(TfrxTextListExport::EscapeText(u"\r\n\r\n"), "\\n");
  EXPECT_EQ(TfrxTextListExport::EscapeText(u"\u00e9\t"), "\xc3\xa9\t");
}

TEST(TextListFilter, IsNeverRegistered) {
  frxClassStartup();
  TfrxTextListExport f;
  EXPECT_TRUE(f.NoRegistered());
  EXPECT_FALSE(GetExportFilterRegistry()->IndexOf(&f) >= 0);
}

#ifdef REPORT_RUN
TEST_F(ExportTest, TheReportRunToolListsAPreparedFile) {
  Build(2);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes that run at the same time from sharing the file.
  const std::filesystem::path file = dir / ("fenwic-textlist-" + std::to_string(::getpid()) + ".fp3");
  Pages->SaveToFile(Utf8ToString(file.string()));
  TfrxTextListExport f;
  f.SetShowDialog(false);
  f.SetPageNumbers(u"2");
  // The same page listed within the test is the reference for what the tool prints.
  ASSERT_TRUE(Pages->Export(&f));
  // The quotes keep a path with spaces together as one argument. The tool's error output is
  // dropped so that it does not mix with the listing.
  const std::string cmd = std::string(REPORT_RUN) + " --text-list '" + file.string() + "' 2 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Waits for the tool to end, so the file can be removed afterwards. Zero means it exited
  // normally with status 0.
  const int rc = ::pclose(p);
  std::filesystem::remove(file);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, f.Output());
  // A file that is not there: an error on stderr and a failing exit status.
  const std::string bad = std::string(REPORT_RUN) + " --text-list /nonexistent/x.fp3 >/dev/null 2>&1";
  EXPECT_NE(std::system(bad.c_str()), 0);
}
#endif

}  // namespace
