// The report engine: runs of templates built in code over small datasets, checked through
// the pages they build (bands with their positions and texts), the report's errors and the
// events the engine raises.
#include <algorithm>

#include "platform/ui/StdCtrls.h"
#include "report/engine/frxDialogWindows.h"
#include "tests/EnglishDateFormats.h"
#include "tests/report/engine/EngineFixture.h"

namespace enginetest {
namespace {

// A dialog control holding a button (the report model has no concrete dialog controls).
class TTestButton : public TfrxDialogControl {
 public:
  explicit TTestButton(TComponent* AOwner) : TfrxDialogControl(AOwner) {
    InitControl(frxControlPeer(new TButton(nullptr)));
  }
};

// ---------------------------------------------------------------------------------------
// A list over several pages

class ListReport : public EngineTest {
 protected:
  // Title 30, page header 20, master data 20 per record, summary 30, page footer 20.
  void Build(Integer Records) {
    // The design tops give the bands their order, not their printed places. They leave gaps (0,
    // 40, 80, 120, 200), while the output is packed: the header designed at 40 under a title of 30
    // is expected at 30. A test that adds a band must pick a top that puts it in the right place
    // among these.
    Page = NewPage();
    Title = NewBand<TfrxReportTitle>(Page, u"ReportTitle1", 0, 30);
    NewMemo(Title, u"TitleText", u"Title");
    Header = NewBand<TfrxPageHeader>(Page, u"PageHeader1", 40, 20);
    NewMemo(Header, u"HeaderText", u"Header");
    DS = NumberedTable(u"List", Records);
    Data = NewBand<TfrxMasterData>(Page, u"MasterData1", 80, 20);
    Data->SetDataSet(DS);
    NewField(Data, u"Name", DS, u"NAME");
    Summary = NewBand<TfrxReportSummary>(Page, u"ReportSummary1", 120, 30);
    NewMemo(Summary, u"SummaryText", u"End");
    Footer = NewBand<TfrxPageFooter>(Page, u"PageFooter1", 200, 20);
    NewMemo(Footer, u"FooterText", u"Foot");
  }
  // Set by Build and used by the tests to change the template between runs. They point at template
  // objects, which is why handlers can compare them with the component an event passes in.
  TfrxReportPage* Page = nullptr;
  TfrxBand *Title = nullptr, *Header = nullptr, *Summary = nullptr;
  TfrxPageFooter* Footer = nullptr;
  TfrxMasterData* Data = nullptr;
  TTableDataSet* DS = nullptr;
};

TEST_F(ListReport, FillsPagesBetweenHeaderAndFooter) {
  Build(25);
  ASSERT_TRUE(Run()) << Errors();
  // The count is asserted, not just expected, because the next line reads page 1 and the tests
  // below index into the dumps.
  ASSERT_EQ(Pages->Count(), 2);
  std::vector<std::string> p1 = Dump(0), p2 = Dump(1);
  // Page 1: title, header, 15 records (the 16th would end below the footer's top at 358).
  ASSERT_EQ(p1.size(), 18u);
  EXPECT_EQ(p1[0], "ReportTitle1 0 30: Title");
  EXPECT_EQ(p1[1], "PageHeader1 30 20: Header");
  EXPECT_EQ(p1[2], "MasterData1 50 20: R1");
  // Entries 0 and 1 are the title and the page header, so record n sits at index n + 1. R15 starts
  // at 50 + 14 x 20 = 330 and ends at 350; R16 would end at 370, past the footer's top at 358.
  EXPECT_EQ(p1[16], "MasterData1 330 20: R15");
  EXPECT_EQ(p1[17], "PageFooter1 358 20: Foot");
  // Page 2: the header again, the other 10 records, the summary, the footer.
  ASSERT_EQ(p2.size(), 13u);
  EXPECT_EQ(p2[0], "PageHeader1 0 20: Header");
  EXPECT_EQ(p2[1], "MasterData1 20 20: R16");
  // R25 is the tenth record on this page: 20 + 9 x 20 = 200. Without a title above them the
  // records start at 20, not at 50.
  EXPECT_EQ(p2[10], "MasterData1 200 20: R25");
  EXPECT_EQ(p2[11], "ReportSummary1 220 30: End");
  EXPECT_EQ(p2[12], "PageFooter1 358 20: Foot");
}

TEST_F(ListReport, TitleAfterHeaderAndFootersOnFirstAndLastPages) {
  Build(25);
  // Swapping title and header leaves their total height at 50, so the records keep their places
  // and R15 still closes the first page.
  Page->SetTitleBeforeHeader(false);
  Footer->SetPrintOnFirstPage(false);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 2);
  EXPECT_EQ(Dump(0)[0], "PageHeader1 0 20: Header");
  EXPECT_EQ(Dump(0)[1], "ReportTitle1 20 30: Title");
  // The footer's room stays reserved although it is not printed here. R16 would end at 370, inside
  // the page height of 378, yet it still goes to the next page.
  EXPECT_EQ(Dump(0).back(), "MasterData1 330 20: R15") << "no footer on the first page";
  EXPECT_EQ(Dump(1).back(), "PageFooter1 358 20: Foot");

  // Settings stay on the template from one run to the next, so the first-page switch is turned
  // back on before the last-page switch is tested alone.
  Footer->SetPrintOnFirstPage(true);
  Footer->SetPrintOnLastPage(false);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Dump(0).back(), "PageFooter1 358 20: Foot");
  EXPECT_EQ(Dump(1).back(), "ReportSummary1 220 30: End") << "no footer on the last page";
}

TEST_F(ListReport, PageHeaderOffTheFirstPageCanLeaveItsChild) {
  Build(3);
  // The design top of 300 lies below the page footer and has no bearing on the output. The band is
  // printed through its link to the header, set on the next line.
  auto* child = NewBand<TfrxChild>(Page, u"Child1", 300, 10);
  Header->SetChild(child);
  static_cast<TfrxPageHeader*>(Header)->SetPrintOnFirstPage(false);
  ASSERT_TRUE(Run()) << Errors();
  // With three records there is one page, so the header never appears. Its child is left out
  // together with it until PrintChildIfInvisible is set.
  EXPECT_EQ(Names(), "ReportTitle1 MasterData1 MasterData1 MasterData1 ReportSummary1 PageFooter1");
  Header->SetPrintChildIfInvisible(true);
  ASSERT_TRUE(Run()) << Errors();
  // The child takes the place where the hidden header would have stood, between the title and the
  // first record.
  EXPECT_EQ(Names(), "ReportTitle1 Child1 MasterData1 MasterData1 MasterData1 ReportSummary1 PageFooter1");
}

TEST_F(ListReport, EndlessHeightPageGrowsToItsContent) {
  Build(25);
  // On the fixed page the same 25 records need two pages. Here no page break happens and the page
  // height follows from the content.
  Page->SetEndlessHeight(true);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  std::vector<std::string> p = Dump(0);
  // 30 + 20 + 25 x 20 = 550, then the summary and right after it the footer.
  EXPECT_EQ(p[p.size() - 2], "ReportSummary1 550 30: End");
  EXPECT_EQ(p.back(), "PageFooter1 580 20: Foot");
  TfrxReportPage* prepared = Pages->GetPage(0);
  // The paper height is in millimetres and the band positions are in units of 3.77953 to the
  // millimetre. The footer ends at 580 + 20 = 600 units, which is about 158.75 mm.
  EXPECT_NEAR(static_cast<double>(prepared->PaperHeight()), 600 / 3.77953, 0.01);
  EXPECT_EQ(prepared->PaperSize(), 256);
}

TEST_F(ListReport, SecondRunLaysOutLikeTheFirst) {
  Build(25);
  ASSERT_TRUE(Run()) << Errors();
  // Kept as a copy, because the second run replaces the prepared pages that DumpAll reads. A
  // difference would mean that a run leaves state behind in the engine or changes the template.
  const std::vector<std::string> first = DumpAll();
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(DumpAll(), first);
}

TEST_F(ListReport, DoublePassKnowsTheTotalPagesInTheSecondPass) {
  // Forty records make three pages: 15 on the first, 16 on the second (20 + 16 x 20 = 340, and one
  // more would end at 360, past 358) and the last 9 on the third.
  Build(40);
  Report->EngineOptions()->SetDoublePass(true);
  std::vector<std::pair<bool, Integer>> seen;
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    // The footer is output once on each page, so it gives one sample per page and pass. Other
    // components raise the same event and are ignored.
    if (c == Footer) seen.emplace_back(Engine->FinalPass(), Engine->TotalPages());
  };
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Pages->Count(), 3) << "the first pass's pages are not kept";
  ASSERT_EQ(seen.size(), 6u);
  // During the first pass the number of pages is not known yet and reads as 0. The second pass
  // sees the 3 counted by the first on all of its pages, including the first one.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i], std::make_pair(false, 0));
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(seen[i], std::make_pair(true, 3));
}

TEST_F(ListReport, PrintOnPreviousPageContinuesBelowTheLastBand) {
  Build(3);
  // With the footer gone, the last band on the prepared page is the one that follows the summary,
  // so back() below reads the second page's title. Footer must not be used after the delete.
  Footer->SetParent(nullptr);
  delete Footer;
  TfrxReportPage* page2 = NewPage(u"Page2");
  NewMemo(NewBand<TfrxReportTitle>(page2, u"ReportTitle2", 0, 25), u"Title2", u"Second");
  // The second report page goes on at the current Y of the prepared page, so both report pages
  // share one prepared page.
  page2->SetPrintOnPreviousPage(true);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  // 30 + 20 + 3 x 20 + 30 = 140: the second page's title follows there.
  EXPECT_EQ(Dump(0).back(), "ReportTitle2 140 25: Second");

  // As the first page of a report it starts a page of its own.
  Page->SetVisible(false);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  EXPECT_EQ(Dump(0)[0], "ReportTitle2 0 25: Second");
}

TEST_F(ListReport, ReportDataSetBuildsEveryPageOncePerRecord) {
  Build(2);
  TTableDataSet* outer = NumberedTable(u"Outer", 3, u"O");
  // The report's dataset drives the whole template: three outer records give three passes over
  // Page, and each pass prints the inner list of two records from its start.
  Report->SetDataSet(outer);
  std::vector<Integer> firstPages;
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Pages->FirstPage(), 0) << "the first report page of the run starts the numbering";
  // R1 at the same place on each page shows that the inner dataset is rewound for each outer
  // record and that Y starts again at the top.
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Dump(i)[2], "MasterData1 50 20: R1");
}

TEST_F(ListReport, EmptyDataSetShowsNeitherHeaderNorFooterAndPrintIfEmptyDecides) {
  Build(0);
  // Placed by their tops around the data band at 80: the header at 70 just above it and the footer
  // at 110 just below, ahead of the summary at 120. That is how they become the band's own header
  // and footer.
  auto* header = NewBand<TfrxHeader>(Page, u"Header1", 70, 10);
  auto* footer = NewBand<TfrxFooter>(Page, u"Footer1", 110, 10);
  (void)header;
  (void)footer;
  ASSERT_TRUE(Run()) << Errors();
  // An empty dataset still gives a page with the title, page header, summary and page footer. What
  // disappears is the data band along with its own header and footer.
  EXPECT_EQ(Names(), "ReportTitle1 PageHeader1 ReportSummary1 PageFooter1");
  Report->EngineOptions()->SetPrintIfEmpty(false);
  ASSERT_TRUE(Run()) << Errors();
  // Run still returns true: an empty report is a result and not an error, it just has no pages.
  EXPECT_EQ(Pages->Count(), 0);
}

TEST_F(ListReport, OverlayBehindAndOnTop) {
  Build(2);
  auto* overlay = NewBand<TfrxOverlay>(Page, u"Overlay1", 300, 50);
  ASSERT_TRUE(Run()) << Errors();
  // The dump follows the order of the objects on the prepared page, which is also their drawing
  // order. The overlay starts at the top of the page, not at its design top of 300, and its
  // position in the list decides what covers it.
  EXPECT_EQ(Dump(0)[0], "Overlay1 0 50") << "drawn first, under everything";
  overlay->SetPrintOnTop(true);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Dump(0).back(), "Overlay1 0 50") << "drawn last, over everything";
}

TEST_F(ListReport, ObjectsOutsideBandsAreOutputOnceAtTheirPlace) {
  Build(25);
  // The memo's parent is the page itself and not a band. It therefore has no place in the band
  // order and keeps its design position of 50, 300.
  NewMemo(Page, u"Stamp", u"Stamp", 50, 300, 80, 20);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 2);
  auto* stamp = ObjectAs<TfrxMemoView>(Pages->GetPage(0)->FindObject(u"Stamp"));
  ASSERT_NE(stamp, nullptr);
  EXPECT_NEAR(static_cast<double>(stamp->AbsTop()), 300, 1e-6);
  EXPECT_NEAR(static_cast<double>(stamp->AbsLeft()), 50, 1e-6);
  EXPECT_EQ(Pages->GetPage(1)->FindObject(u"Stamp"), nullptr) << "once per page run, not per prepared page";
  // The index is 3 here and 2 in the plain list, since the output for the loose objects adds one
  // entry ahead of the first record. R1 still starts at 50, so that entry takes no height.
  EXPECT_EQ(Dump(0)[3], "MasterData1 50 20: R1") << "the objects take no room from the bands";
}

// ---------------------------------------------------------------------------------------
// Dialog pages and the run's events

TEST_F(EngineTest, DialogPagesWithoutControlsAreSkippedAndCancelEndsTheRun) {
  TfrxReportPage* page = NewPage();
  NewMemo(NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 20), u"T", u"T");
  std::vector<TfrxDialogPage*> dialogs;
  for (Integer i = 1; i <= 3; ++i) {
    auto* d = new TfrxDialogPage(Report.get());
    // Names count from 1 while the vector counts from 0, so dialogs[1] is Dialog2.
    d->SetName(u"Dialog" + IntToStr(i));
    dialogs.push_back(d);
  }
  // Dialog2 and Dialog3 hold a control; Dialog1 holds none.
  for (Integer i = 1; i < 3; ++i) {
    // The indexes 1 and 2 pick Dialog2 and Dialog3. Dialog1 stays empty and so must not reach the
    // handler.
    auto* b = new TTestButton(dialogs[static_cast<size_t>(i)]);
    b->SetName(u"Button" + IntToStr(i));
  }
  std::vector<std::string> shown;
  TModalResult answer = mrOk;
  // The handler stands in for showing the dialog: it notes the name and sets the result a user
  // would give. It captures answer by reference, so changing the variable later alters what the
  // same handler replies in the second run.
  Engine->OnRunDialog = [&](TfrxDialogPage* d) {
    shown.push_back(StringToUtf8(d->Name()));
    d->SetModalResult(d == dialogs[1] ? answer : mrOk);
  };
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(shown, (std::vector<std::string>{"Dialog2", "Dialog3"}));
  EXPECT_EQ(Pages->Count(), 1);

  shown.clear();
  answer = mrCancel;
  // The cancelled dialog makes Run return false. The page built by the previous run is gone as
  // well, so a caller does not see old pages after a cancelled run.
  EXPECT_FALSE(Run());
  EXPECT_EQ(shown, (std::vector<std::string>{"Dialog2"})) << "the third dialog is not shown";
  EXPECT_EQ(Pages->Count(), 0);
  EXPECT_FALSE(Engine->Running());
}

TEST_F(EngineTest, ManualBuildHostEventReplacesTheDataBands) {
  TfrxReportPage* page = NewPage();
  TTableDataSet* ds = NumberedTable(u"List", 3);
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(ds);
  auto* extra = NewBand<TfrxChild>(page, u"Child1", 100, 15);
  // Once this handler is set, the engine leaves the output of data bands to it: the three records
  // of MasterData1 do not appear, only what ShowBand places.
  Report->OnManualBuild = [&](TfrxPage*) {
    // ShowBand outputs at the current Y and moves it on by the band's height. The two calls land
    // at 0 and 15, whatever the design top of 100.
    Engine->ShowBand(extra);
    Engine->ShowBand(extra);
  };
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Names(), "Child1 Child1");
  EXPECT_EQ(Dump(0)[1], "Child1 15 15");
}

// ---------------------------------------------------------------------------------------
// Template errors

struct BandErrorCase {
  // Also used as the suffix of the generated test's name, so it must be unique in the suite and
  // hold no spaces or punctuation.
  const char* Name;
  // Receives the fixture as well as the page, because some cases change the report itself, for
  // example its dataset.
  std::function<void(EngineTest&, TfrxReportPage*, TfrxDataSet*)> Build;
  // The expected message without its line end. The test appends the line end and compares the
  // whole error text, so a case fails if a second error is reported too.
  const char* Error;
};

// Joins the engine fixture with a case parameter. Each case builds a faulty template, and the one
// test body checks that the run is refused with exactly that case's message.
class BandErrors : public EngineTest, public ::testing::WithParamInterface<BandErrorCase> {};

TEST_P(BandErrors, StopTheRunBeforeAnyPage) {
  TfrxReportPage* page = NewPage();
  TTableDataSet* ds = NumberedTable(u"List", 2);
  // The page is still empty at this point, so the case alone decides which bands it holds and how
  // they are ordered by their tops.
  GetParam().Build(*this, page, ds);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Pages->Count(), 0);
  EXPECT_EQ(Errors(), std::string(GetParam().Error) + "\r\n");
}

// Creates a band of type T, 300 wide and 20 high, at Top. The page is passed to the constructor as
// its owner. DS may be given only when T is a data band; without it the band gets no dataset.
template <class T>
TfrxBand* Add(EngineTest& T_, TfrxReportPage* Page, const String& Name, Extended Top, TfrxDataSet* DS = nullptr) {
  auto* b = new T(Page);
  b->SetName(Name);
  b->SetBounds(0, Top, 300, 20);
  // The cast goes through TfrxBand because the template is also built for bands that are no data
  // bands, such as TfrxHeader, and a direct cast between unrelated classes would not compile.
  // Nothing checks the type at run time.
  if (DS) static_cast<TfrxDataBand*>(static_cast<TfrxBand*>(b))->SetDataSet(DS);
  (void)T_;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, BandErrors,
    ::testing::Values(
        BandErrorCase{"DetailWithoutMaster",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        Add<TfrxDetailData>(t, p, u"DetailData1", 0, ds);
                      },
                      "Incorrect band position: DetailData1"},
        BandErrorCase{"HeaderBelowItsBand",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                        // A header belongs to the data band that follows it. At 50 it stands below
                        // the band at 0 and nothing comes after it, so it has no band to connect
                        // to.
                        Add<TfrxHeader>(t, p, u"Header1", 50);
                      },
                      "Unconnected header/footer Header1"},
        BandErrorCase{"GroupFooterAlone",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                        Add<TfrxGroupFooter>(t, p, u"GroupFooter1", 50);
                      },
                      "No group header for GroupFooter1"},
        BandErrorCase{"GroupWithoutDataBand",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                        // A group header needs a data band below it. The master band at 0 is above
                        // the header at 50 and does not count.
                        Add<TfrxGroupHeader>(t, p, u"GroupHeader1", 50);
                      },
                      "No data band for the group GroupHeader1"},
        BandErrorCase{"SameDataSetForReportAndPage",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        t.Report->SetDataSet(ds);
                        p->SetDataSet(ds);
                        // The band uses the dataset too, so this template also breaks the rules of
                        // the two cases that follow. The single expected message shows that the
                        // clash between report and page is reported first and ends the check.
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                      },
                      "Cannot use the same dataset for Report.DataSet and Page.DataSet"},
        BandErrorCase{"SameDataSetForPageAndBand",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        p->SetDataSet(ds);
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                      },
                      "Cannot use the same dataset for Page.DataSet and Band.DataSet"},
        BandErrorCase{"SameDataSetForReportAndBand",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        t.Report->SetDataSet(ds);
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                      },
                      "Cannot use the same dataset for Report.DataSet and Band.DataSet"},
        BandErrorCase{"PageWithoutPrintableHeight",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        // The page made by NewPage is 100 mm high by default (378 units), so
                        // margins of 60 and 40 mm leave nothing to print on.
                        p->SetTopMargin(60);
                        p->SetBottomMargin(40);
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                      },
                      "The page has no printable area: Page1"},
        BandErrorCase{"ColumnPositionThatIsNoNumber",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        // The column count is set first, as index 1 on the next line is the
                        // position of the second column.
                        p->SetColumns(2);
                        p->ColumnPositions()->SetStrings(1, u"abc");
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds);
                      },
                      "A column position is not a number on the page Page1"},
        BandErrorCase{"TenThousandColumns",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        // Add returns the general band type, so the result is cast back to reach
                        // SetColumns. This is valid because TfrxMasterData is a data band.
                        static_cast<TfrxDataBand*>(Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds))->SetColumns(10000);
                      },
                      "More than 1000 columns in MasterData1"},
        BandErrorCase{"NegativeHeight",
                      [](EngineTest& t, TfrxReportPage* p, TfrxDataSet* ds) {
                        // Set after Add, which gives the band a height of 20 of its own.
                        Add<TfrxMasterData>(t, p, u"MasterData1", 0, ds)->SetHeight(-5);
                      },
                      "Negative width or height of MasterData1"}),
    [](const ::testing::TestParamInfo<BandErrorCase>& i) { return std::string(i.param.Name); });

// ---------------------------------------------------------------------------------------
// Band tree

TEST_F(EngineTest, RowCountRepeatsOrLimitsTheRecords) {
  struct Case {
    Integer Records;  // -1: no dataset
    Integer RowCount;
    size_t Rows;
  };
  // With a dataset, a positive RowCount is an upper limit: 5 records and a count of 2 give 2 rows.
  // Without one it is the number of repeats. Zero or a negative value sets no limit for a dataset,
  // and a negative value gives no rows when there is no dataset.
  for (const Case& c : {Case{5, 0, 5}, Case{5, 2, 2}, Case{-1, 3, 3}, Case{5, -4, 5}, Case{-1, -4, 0}}) {
    // Every case starts from a fresh report. The old report is destroyed by this assignment before
    // the datasets are cleared, so its bands never refer to datasets that are already gone. Engine
    // and Pages pointed into the old report and must be fetched again.
    Report = std::make_unique<TfrxReport>(nullptr);
    DataSets.clear();
    Engine = ObjectAs<TfrxEngine>(Report->Engine());
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->EngineOptions()->SetEnableThreadSafe(true);
    TfrxReportPage* page = NewPage();
    auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
    if (c.Records >= 0) data->SetDataSet(NumberedTable(u"List", c.Records));
    data->SetRowCount(c.RowCount);
    ASSERT_TRUE(Run()) << Errors();
    // Page 0 is read only if it exists, so a case without rows counts as 0 instead of asking for a
    // missing page.
    EXPECT_EQ(Pages->Count() ? Dump(0).size() : 0u, c.Rows) << c.Records << " records, RowCount " << c.RowCount;
  }
}

// Bands are ordered by their design top. MasterA and MasterB share the top 50, and both must
// survive the sorting, in the order they were created. The tops -10 and -2 come before them, the
// smaller first.
TEST_F(EngineTest, BandsAtOneTopAreBothKeptAndNegativeTopsSortFirst) {
  TfrxReportPage* page = NewPage();
  auto* a = NewBand<TfrxMasterData>(page, u"MasterA", 50, 20);
  a->SetDataSet(NumberedTable(u"A", 1, u"a"));
  NewField(a, u"FA", a->DataSet(), u"NAME");
  auto* b = NewBand<TfrxMasterData>(page, u"MasterB", 50, 20);
  b->SetDataSet(NumberedTable(u"B", 1, u"b"));
  NewField(b, u"FB", b->DataSet(), u"NAME");
  auto* c = NewBand<TfrxMasterData>(page, u"MasterC", -10, 20);
  c->SetDataSet(NumberedTable(u"C", 1, u"c"));
  NewField(c, u"FC", c->DataSet(), u"NAME");
  auto* d = NewBand<TfrxMasterData>(page, u"MasterD", -2, 20);
  d->SetDataSet(NumberedTable(u"D", 1, u"d"));
  NewField(d, u"FD", d->DataSet(), u"NAME");
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), " c1 d1 a1 b1");
}

TEST_F(EngineTest, MasterDetailSubdetail) {
  // A height of 200 mm is about 756 units, so the whole output of 225 units stays on one page and
  // the expected tops can be added up without breaks.
  TfrxReportPage* page = NewPage(u"Page1", 200);
  TTableDataSet* cust = NewTable(u"Cust", {u"ID", u"NAME"}, {{1, u"Ann"}, {2, u"Bob"}, {3, u"Cid"}});
  TTableDataSet* orders =
      NewTable(u"Orders", {u"ID", u"CUST", u"NO"}, {{10, 1, u"o10"}, {11, 1, u"o11"}, {20, 2, u"o20"}});
  TTableDataSet* items = NewTable(u"Items", {u"ORD", u"WHAT"},
                                  {{10, u"pen"}, {10, u"ink"}, {11, u"pad"}, {20, u"cup"}, {20, u"mug"}});
  // The filters link the tables: each reads the current record of the table above it at the moment
  // it is called, so the orders follow the customer and the items follow the order. They capture
  // the table pointers by value.
  orders->Where = [cust](const std::vector<Variant>& r) { return r[1] == cust->GetValue(u"ID"); };
  items->Where = [orders](const std::vector<Variant>& r) { return r[0] == orders->GetValue(u"ID"); };

  auto* master = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 20);
  master->SetDataSet(cust);
  NewField(master, u"CustName", cust, u"NAME");
  // Standing just above the detail band, this header opens the list of orders. It appears once for
  // a customer and not again before the second order: o11 follows the footer directly.
  auto* detailHeader = NewBand<TfrxHeader>(page, u"Header1", 50, 10);
  NewMemo(detailHeader, u"H1", u"orders");
  auto* detail = NewBand<TfrxDetailData>(page, u"DetailData1", 70, 20);
  detail->SetDataSet(orders);
  NewField(detail, u"OrderNo", orders, u"NO", 20);
  auto* sub = NewBand<TfrxSubdetailData>(page, u"SubdetailData1", 100, 15);
  sub->SetDataSet(items);
  NewField(sub, u"Item", items, u"WHAT", 40);
  auto* detailFooter = NewBand<TfrxFooter>(page, u"Footer1", 130, 10);
  NewMemo(detailFooter, u"F1", u"end");
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 1);
  // The footer stands directly below the subdetail band: it closes each order's items. A
  // customer without orders is left out (PrintIfDetailEmpty is off).
  EXPECT_EQ(Dump(0), (std::vector<std::string>{
                         "MasterData1 0 20: Ann", "Header1 20 10: orders", "DetailData1 30 20: o10",
                         "SubdetailData1 50 15: pen", "SubdetailData1 65 15: ink", "Footer1 80 10: end",
                         "DetailData1 90 20: o11", "SubdetailData1 110 15: pad", "Footer1 125 10: end",
                         "MasterData1 135 20: Bob", "Header1 155 10: orders", "DetailData1 165 20: o20",
                         "SubdetailData1 185 15: cup", "SubdetailData1 200 15: mug", "Footer1 215 10: end"}));

  // An order without items is left out as well, unless PrintIfDetailEmpty.
  items->Where = [orders](const std::vector<Variant>& r) {
    // Drops "pad", the only item of order o11. Ann still has o10, so she stays while o11
    // disappears.
    return r[0] == orders->GetValue(u"ID") && r[1] != Variant(u"pad");
  };
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), " Ann orders o10 pen ink end Bob orders o20 cup mug end");
  master->SetPrintIfDetailEmpty(true);
  detail->SetPrintIfDetailEmpty(true);
  ASSERT_TRUE(Run()) << Errors();
  // Now o11 and Cid are printed, but nothing from the empty level below them: no "end" after o11
  // and no "orders" after Cid.
  EXPECT_EQ(Texts(), " Ann orders o10 pen ink end o11 Bob orders o20 cup mug end Cid");
}

TEST_F(EngineTest, ChildOfAHeaderAndKeepChildMovesTheirBlock) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 100);
  data->SetDataSet(NumberedTable(u"List", 4));
  NewField(data, u"Name", data->DataSet(), u"NAME");
  auto* child = NewBand<TfrxChild>(page, u"Child1", 200, 30);
  data->SetChild(child);
  ASSERT_TRUE(Run()) << Errors();
  // Each record with its child takes 130: two fit a page of 378 (the third's child does not).
  EXPECT_EQ(Names(), "MasterData1 Child1 MasterData1 Child1 MasterData1 / Child1 MasterData1 Child1");
  // The third record would end at 360 and fit, but its child would end at 390, past 378. With
  // KeepChild both go to the next page, so R3 starts there at 0.
  data->SetKeepChild(true);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Names(), "MasterData1 Child1 MasterData1 Child1 / MasterData1 Child1 MasterData1 Child1");
  EXPECT_EQ(Dump(1)[0], "MasterData1 0 100: R3");
}

// ---------------------------------------------------------------------------------------
// Columns

TEST_F(EngineTest, SevenRecordsInThreeColumns) {
  TfrxReportPage* page = NewPage();
  auto* header = NewBand<TfrxHeader>(page, u"Header1", 0, 10);
  NewMemo(header, u"H", u"head");
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 20);
  TTableDataSet* ds = NumberedTable(u"List", 7);
  data->SetDataSet(ds);
  data->SetColumns(3);
  data->SetColumnWidth(100);
  // The band and its memo must both be able to grow. Otherwise the three lines of the fifth record
  // would not make its row higher.
  data->SetStretched(true);
  TfrxMemoView* m = NewField(data, u"Name", ds, u"NAME", 0, 90);
  m->SetStretchMode(smActualHeight);
  // The fifth record is three lines high.
  ds->Where = nullptr;
  // Wraps the handler the table already has. The capture copies the old handler before the
  // assignment replaces it, so inner still delivers the normal values and the new handler does not
  // call itself.
  ds->OnGetValue = [ds, inner = ds->OnGetValue](const String& Name, Variant& Value) {
    inner(Name, Value);
    // RecNo counts from 0, so 4 is the fifth record, which stands in the middle of the second row.
    if (ds->RecNo() == 4 && CompareText(Name, u"NAME") == 0) Value = Variant(u"R5\r\nx\r\ny");
  };
  auto* footer = NewBand<TfrxFooter>(page, u"Footer1", 50, 10);
  NewMemo(footer, u"F", u"foot");
  ASSERT_TRUE(Run()) << Errors();
  TfrxReportPage* p = Pages->GetPage(0);
  std::vector<std::tuple<std::string, Integer, Integer>> cells;
  for (Integer i = 0; i < p->Objects()->Count(); ++i) {
    auto* b = static_cast<TfrxBand*>(p->Objects()->Items(i));
    cells.emplace_back(StringToUtf8(b->Name()), frxRound(b->Left()), frxRound(b->Top()));
  }
  // Item 0 is the header and items 1 to 5 are the first five records, so item 5 is the tall one.
  // If there are too few objects the height becomes 0 and the next check fails, instead of an
  // index going out of range.
  const Integer tall = frxRound(p->Objects()->Count() > 5 ? static_cast<TfrxBand*>(p->Objects()->Items(5))->Height() : 0);
  ASSERT_GT(tall, 20);
  // Top of the footer: header 10, first row 20, second row as high as its tallest record, third
  // row 20, which adds up to 50 + tall. The seventh record therefore starts 20 above it.
  const Integer row3 = 50 + tall;
  EXPECT_EQ(cells, (std::vector<std::tuple<std::string, Integer, Integer>>{
                       {"Header1", 0, 0},
                       {"MasterData1", 0, 10},
                       {"MasterData1", 100, 10},
                       {"MasterData1", 200, 10},
                       {"MasterData1", 0, 30},
                       {"MasterData1", 100, 30},
                       {"MasterData1", 200, 30},
                       {"MasterData1", 0, row3 - 20},
                       {"Footer1", 0, row3}}))
      << "rows of 3, 3 and 1, each below the tallest record of the row before";
}

TEST_F(EngineTest, PageColumnsFillOneAfterTheOther) {
  TfrxReportPage* page = NewPage(u"Page1", 50);  // 189 units: 8 rows of 20 below a header of 20
  page->SetColumns(3);
  auto* title = NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 15);
  auto* header = NewBand<TfrxPageHeader>(page, u"PageHeader1", 20, 20);
  auto* colHeader = NewBand<TfrxColumnHeader>(page, u"ColumnHeader1", 50, 10);
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 70, 20);
  data->SetDataSet(NumberedTable(u"List", 25));
  data->SetWidth(100);
  (void)title;
  (void)header;
  (void)colHeader;
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 2);
  TfrxReportPage* p = Pages->GetPage(0);
  std::vector<std::string> placed;
  // Dump gives only the vertical positions. The columns show in Left, so name, left and top are
  // read from the prepared bands directly.
  for (Integer i = 0; i < p->Objects()->Count(); ++i) {
    auto* b = static_cast<TfrxBand*>(p->Objects()->Items(i));
    placed.push_back(StringToUtf8(b->Name()) + "@" + std::to_string(frxRound(b->Left())) + "," +
                     std::to_string(frxRound(b->Top())));
  }
  // Column 1 starts below title, page header and column header (45); every column starts at
  // the Y reached after the page header and title (35) with its column header.
  const std::vector<std::string> expected = {
      "ReportTitle1@0,0",     "PageHeader1@0,15",     "ColumnHeader1@0,35",  "MasterData1@0,45",
      "MasterData1@0,65",     "MasterData1@0,85",     "MasterData1@0,105",   "MasterData1@0,125",
      "MasterData1@0,145",    "MasterData1@0,165",    "ColumnHeader1@126,35", "MasterData1@126,45",
      "MasterData1@126,65",   "MasterData1@126,85",   "MasterData1@126,105", "MasterData1@126,125",
      "MasterData1@126,145",  "MasterData1@126,165",  "ColumnHeader1@252,35", "MasterData1@252,45",
      "MasterData1@252,65",   "MasterData1@252,85",   "MasterData1@252,105", "MasterData1@252,125",
      "MasterData1@252,145",  "MasterData1@252,165"};
  // Seven records fit in a column: from 45 the seventh ends at 185 and an eighth would end at 205,
  // past 189. Three columns hold 21 of the 25 records, the rest go to page 2. The columns are 126
  // apart.
  EXPECT_EQ(placed, expected);
  // Later pages: columns start at the height of the page header.
  EXPECT_EQ(Dump(1)[0], "PageHeader1 0 20");
  EXPECT_EQ(Dump(1)[1], "ColumnHeader1 20 10");
  EXPECT_EQ(Dump(1)[2], "MasterData1 30 20");
}

// ---------------------------------------------------------------------------------------
// Stretching and shifting

class StretchTest : public EngineTest {
 protected:
  // A band with a text object that grows by Grow units at (0, 0).
  TfrxMemoView* Growing(TfrxBand* Band, const String& Name, Extended Left, Extended Grow) {
    // The needed height depends on the font, so it is measured first. The design height is then
    // set to that value less Grow, which makes the object grow by exactly Grow when it is output,
    // on any machine.
    TfrxMemoView* m = NewMemo(Band, Name, u"a\r\nb\r\nc\r\nd", Left, 0, 90, 10);
    m->SetStretchMode(smActualHeight);
    m->SetHeight(m->CalcHeight() - Grow);
    return m;
  }
  // Top of object Name on the first prepared page.
  Extended TopOf(const String& Name) {
    auto* c = Pages->GetPage(0)->FindObject(Name);
    // The top is relative to the band, not to the page. A missing object gives -1, so the caller's
    // comparison fails with a message and no null pointer is used.
    return c ? c->Top() : -1;
  }
};

TEST_F(StretchTest, ShiftModesMoveObjectsBelowAGrownText) {
  TfrxReportPage* page = NewPage();
  auto* band = NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 200);
  band->SetWidth(400);
  TfrxMemoView* grown = Growing(band, u"Grown", 0, 30);
  // Widened after its height was worked out. The four lines are one letter each, so the greater
  // width does not change their number or the height they need.
  grown->SetWidth(400);
  const Extended designed = grown->Height();
  // Side by side below the grown text, so each hangs below it alone.
  auto add = [&](const String& name, Extended left, Extended top, TfrxShiftMode mode) {
    TfrxMemoView* m = NewMemo(band, name, u"x", left, top, 90, 10);
    m->SetShiftMode(mode);
  };
  // The text grows by 30, so its new lower edge is at designed + 30. smAlways moves an object by
  // the full 30; smWhenOverlapped moves it only as far as needed: from designed + 10 to designed +
  // 30, and not at all from designed + 40.
  add(u"Always", 0, designed + 5, smAlways);
  add(u"Dont", 100, designed + 5, smDontShift);
  add(u"Overlapped", 200, designed + 10, smWhenOverlapped);
  add(u"FarOverlapped", 300, designed + 40, smWhenOverlapped);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_NEAR(static_cast<double>(TopOf(u"Always")), static_cast<double>(designed + 5 + 30), 1e-6);
  EXPECT_NEAR(static_cast<double>(TopOf(u"Dont")), static_cast<double>(designed + 5), 1e-6);
  EXPECT_NEAR(static_cast<double>(TopOf(u"Overlapped")), static_cast<double>(designed + 30), 1e-6)
      << "moved just below the grown text";
  EXPECT_NEAR(static_cast<double>(TopOf(u"FarOverlapped")), static_cast<double>(designed + 40), 1e-6)
      << "clear of the grown text already";
}

TEST_F(StretchTest, ObjectBelowTwoGrownObjectsMovesOnceByTheLargerAmount) {
  TfrxReportPage* page = NewPage();
  auto* band = NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 200);
  TfrxMemoView* a = Growing(band, u"A", 0, 10);
  TfrxMemoView* b = Growing(band, u"B", 100, 20);
  b->SetHeight(a->Height() - 10);  // both designed equally high
  b->SetHeight(b->CalcHeight() - 20);
  // Measured from the lower of the two edges, so the object starts below both texts.
  const Extended below = std::max(a->Top() + a->Height(), b->Top() + b->Height()) + 10;
  // Its width of 190 reaches under both texts, which cover 0 to 90 and 100 to 190. Growth of 10
  // and 20 must move it by 20, the larger amount, and not by the sum of 30.
  TfrxMemoView* under = NewMemo(band, u"Under", u"x", 0, below, 190, 10);
  (void)under;
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_NEAR(static_cast<double>(TopOf(u"Under")), static_cast<double>(below + 20), 1e-6);
}

TEST_F(StretchTest, StretchedBandFitsItsObjectsAndMaxHeightFillsIt) {
  TfrxReportPage* page = NewPage();
  auto* band = NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 100);
  band->SetStretched(true);
  TfrxMemoView* m = NewMemo(band, u"Short", u"x", 0, 0, 90, 30);
  // An object with smMaxHeight takes no part in finding the band's height. The height comes from
  // Short, which ends at 30, and Full is then stretched from its top at 5 down to that edge: 30 -
  // 5 = 25.
  TfrxMemoView* full = NewMemo(band, u"Full", u"y", 100, 5, 90, 5);
  full->SetStretchMode(smMaxHeight);
  (void)m;
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Dump(0)[0], "ReportTitle1 0 30: x|y") << "shorter than designed";
  auto* f = Pages->GetPage(0)->FindObject(u"Full");
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(static_cast<double>(f->Height()), 25, 1e-6);
}

// ---------------------------------------------------------------------------------------
// Keep-together

TEST_F(EngineTest, KeepFooterMovesTheLastRecordWithItsFooter) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 20);
  data->SetDataSet(NumberedTable(u"List", 18));
  NewField(data, u"Name", data->DataSet(), u"NAME");
  auto* footer = NewBand<TfrxFooter>(page, u"Footer1", 50, 30);
  NewMemo(footer, u"F", u"foot");
  data->SetOutlineText(u"");
  // 18 records end at 360; the footer does not fit below.
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), " R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 R14 R15 R16 R17 R18 / foot");
  // The footer of 30 would end at 390, past 378. Instead of standing alone on page 2 it now takes
  // the last record along, so the break comes before R18.
  data->SetKeepFooter(true);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), " R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12 R13 R14 R15 R16 R17 / R18 foot");
  EXPECT_EQ(Dump(1)[0], "MasterData1 0 20: R18");
  EXPECT_EQ(Dump(1)[1], "Footer1 20 30: foot");
}

TEST_F(EngineTest, KeepTogetherMovesAMasterWithItsDetails) {
  TfrxReportPage* page = NewPage();
  TTableDataSet* master = NumberedTable(u"M", 3, u"M");
  // The details have no filter, so each of the three masters gets all six of them.
  TTableDataSet* detail = NumberedTable(u"D", 6, u"d");
  auto* m = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 40);
  m->SetDataSet(master);
  NewField(m, u"MN", master, u"NAME");
  auto* d = NewBand<TfrxDetailData>(page, u"DetailData1", 50, 20);
  d->SetDataSet(detail);
  NewField(d, u"DN", detail, u"NAME");
  // Each master with its six details is 160 high: the second one does not fit below the
  // first (ends at 320 > 378 - ...).
  ASSERT_TRUE(Run()) << Errors();
  const std::string loose = Texts();
  EXPECT_EQ(loose.substr(0, 3), " M1");
  // Two blocks of 160 end at 320. M3 itself would still fit and end at 360, but its first detail
  // would end at 380, past 378, so the whole block moves to the next page.
  m->SetKeepTogether(true);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(),
            " M1 d1 d2 d3 d4 d5 d6 M2 d1 d2 d3 d4 d5 d6 / M3 d1 d2 d3 d4 d5 d6");
}

TEST_F(EngineTest, SuppressedValueShowsAgainAtTheTopOfANewPage) {
  TfrxReportPage* page = NewPage(u"Page1", 30);  // 113 units: five records of 20 a page
  // Eight equal values over pages of five records make one break, with three records on the second
  // page.
  TTableDataSet* ds = NewTable(u"T", {u"V"}, std::vector<std::vector<Variant>>(8, {Variant(u"same")}));
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(ds);
  NewField(data, u"V", ds, u"V")->SetSuppressRepeated(true);
  ASSERT_TRUE(Run()) << Errors();
  ASSERT_EQ(Pages->Count(), 2);
  // The new page repeats the value although the record before it held the same one, so a reader of
  // that page alone still sees it.
  EXPECT_EQ(Dump(1, false)[0], "MasterData1: same");
  EXPECT_EQ(Dump(0, false)[0], "MasterData1: same");
  EXPECT_EQ(Dump(0, false)[1], "MasterData1") << "repeated on the same page: suppressed";
}

TEST_F(EngineTest, ChildOfAMultiColumnBandOnlyAfterTheFirstColumn) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"List", 4));
  data->SetColumns(2);
  data->SetColumnWidth(120);
  NewField(data, u"N", data->DataSet(), u"NAME");
  auto* child = NewBand<TfrxChild>(page, u"Child1", 50, 10);
  NewMemo(child, u"C", u"c");
  data->SetChild(child);
  ASSERT_TRUE(Run()) << Errors();
  // Four records in two columns make two rows. The child follows R1 and R3, the records in the
  // first column, and not R2 and R4.
  EXPECT_EQ(Texts(), " R1 c R2 R3 c R4");
}

TEST_F(EngineTest, TitlePrintedIsForgottenBetweenRuns) {
  // A header kept with its first record moves with it only when the report title was output
  // above it; a second run without a title must not remember the first run's title.
  auto build = [this](bool WithTitle) {
    // The old report goes before its datasets, and Engine and Pages are fetched again because they
    // belonged to it. A caller must not keep pointers into the template of an earlier call.
    Report = std::make_unique<TfrxReport>(nullptr);
    DataSets.clear();
    Engine = ObjectAs<TfrxEngine>(Report->Engine());
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->EngineOptions()->SetEnableThreadSafe(true);
    TfrxReportPage* page = NewPage(u"Page1", 40);  // 151 units
    if (WithTitle) NewMemo(NewBand<TfrxReportTitle>(page, u"ReportTitle1", 0, 60), u"T", u"Title");
    // The page header is 120 high when there is no title, which equals the title and header of 60
    // each. In both variants Header1 therefore starts at 120 on the first page, and only the title
    // differs.
    NewMemo(NewBand<TfrxPageHeader>(page, u"PageHeader1", 70, WithTitle ? 60 : 120), u"P", u"PH");
    NewMemo(NewBand<TfrxHeader>(page, u"Header1", 200, 20), u"H", u"Head");
    auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 230, 20);
    data->SetDataSet(NumberedTable(u"List", 2));
    NewField(data, u"N", data->DataSet(), u"NAME");
    data->SetKeepHeader(true);
    return page;
  };
  build(true);
  ASSERT_TRUE(Run()) << Errors();
  // Header1 ends at 140 and R1 would end at 160, past 151. Page 2 has no title, so its content
  // starts at 60 and the header and both records fit there, ending at 120.
  EXPECT_EQ(Texts(), " Title PH / PH Head R1 R2") << "the header moves with its first record";
  const std::string fresh = [&] {
    build(false);
    // EXPECT is used here because this lambda returns a string. A failing ASSERT returns without a
    // value, which does not compile in such a function.
    EXPECT_TRUE(Run()) << Errors();
    return Texts();
  }();
  // Without a title a new page starts at 120 again, so moving the header would gain no room and it
  // stays. R1 goes to page 2 and ends at 140, and R2 would end at 160, so it needs a third page.
  EXPECT_EQ(fresh, " PH Head / PH R1 / PH R2");
  // The same engine, first with a title, then without.
  TfrxReportPage* page = build(true);
  ASSERT_TRUE(Run()) << Errors();
  TfrxBand* title = page->FindBand(TfrxReportTitle::StaticClass());
  // The title is deleted between two runs of the same engine, so the second run must work without
  // anything it noted about that band. The next line raises the page header to 120, which gives
  // the same template as build(false).
  delete title;
  page->FindBand(TfrxPageHeader::StaticClass())->SetHeight(120);
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Texts(), fresh);
}

// ---------------------------------------------------------------------------------------
// Faults built soundly

TEST_F(EngineTest, BreakWhileRepeatingHeadersIsRefused) {
  TfrxReportPage* page = NewPage();
  auto* header = NewBand<TfrxPageHeader>(page, u"PageHeader1", 0, 20);
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 40, 100);
  data->SetDataSet(NumberedTable(u"List", 5));
  Integer headers = 0;
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    // The first call is for page 1. The second comes while page 2 is being opened: the header of
    // 20 and three records of 100 reach 320, and the fourth does not fit. Asking for another page
    // at that moment would start the headers again inside themselves.
    if (c == header && ++headers == 2) Engine->NewPage();
  };
  try {
    // A try block is used in place of EXPECT_THROW so that the message can be checked as well.
    Run();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(StringToUtf8(e.Message()).find("headers of a new page"), std::string::npos);
  }
  EXPECT_FALSE(Engine->Running()) << "the run is closed on the way out";
  // The refused call must not have begun a third header.
  EXPECT_EQ(headers, 2);
}

TEST_F(EngineTest, BandHigherThanThePageIsPlacedOnceInsteadOfBreakingForever) {
  TfrxReportPage* page = NewPage();
  // At 500 the band is higher than the page of 378, so no page break can ever make it fit. Each
  // record is placed at the top of a page of its own, with no empty page before the first.
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 500);
  data->SetDataSet(NumberedTable(u"List", 3));
  ASSERT_TRUE(Run()) << Errors();
  EXPECT_EQ(Pages->Count(), 3);
  EXPECT_EQ(Names(), "MasterData1 / MasterData1 / MasterData1");
}

TEST_F(EngineTest, ExceptionFromAnEventLeavesTheRunClosedAndNamesTheObject) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"List", 3));
  TfrxMemoView* m = NewField(data, u"Name", data->DataSet(), u"NAME");
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    // RecNo counts from 0, so the first record is output normally and the exception comes from the
    // second, in the middle of a band.
    if (c == m && data->DataSet()->RecNo() == 1) throw Exception(u"boom");
  };
  EXPECT_THROW(Run(), Exception);
  // The report still names the memo whose event threw, which lets a caller tell the user where the
  // error happened.
  EXPECT_EQ(Report->CurObject(), u"Name");
  EXPECT_FALSE(Engine->Running());
  EXPECT_NEAR(static_cast<double>(m->Top()), 0, 1e-9) << "the object was finished on the way out";
}

TEST_F(EngineTest, TerminatedStopsTheRun) {
  TfrxReportPage* page = NewPage();
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 0, 20);
  data->SetDataSet(NumberedTable(u"List", 100));
  NewField(data, u"Name", data->DataSet(), u"NAME");
  Report->OnBeforePrint = [&](TfrxReportComponent* c) {
    // Raised before the band of the fifth record is output. That band is still finished, and the
    // run ends before the sixth record.
    if (c == data && data->DataSet()->RecNo() == 4) Engine->StopReport();
  };
  // Stopping from an event counts as a normal end: Run returns true and the pages built so far
  // remain. A cancelled dialog, by contrast, makes it return false.
  ASSERT_TRUE(Run());
  EXPECT_EQ(Texts(), " R1 R2 R3 R4 R5");
}

// The footer the report wizard writes, "[Date] [Time]", reads the date once and the time of
// day; a field's value that holds only a time shows only the time.
TEST_F(EngineTest, TimeVariableAndTimeFieldsShowOnlyTheTime) {
  // Set up before the run, so that the expected "4:29:52 PM" does not depend on the regional
  // settings of the machine.
  TEnglishDateFormats english;
  TfrxReportPage* page = NewPage();
  // A value with only a time has a day part of zero, which as a date stands for 30 December 1899.
  // If the date were printed as well, that year would show up in the text.
  TTableDataSet* ds = NewTable(u"Shifts", {u"START"}, {{Variant::FromDate(EncodeTime(16, 29, 52, 0))}});
  auto* data = NewBand<TfrxMasterData>(page, u"MasterData1", 20, 20);
  data->SetDataSet(ds);
  NewMemo(data, u"Start", u"[Shifts.\"START\"]");
  auto* footer = NewBand<TfrxPageFooter>(page, u"PageFooter1", 200, 20);
  NewMemo(footer, u"Stamp", u"[Date] [Time]", 0, 0, 300);
  ASSERT_TRUE(Run()) << Errors();
  // Built from the start time the engine kept and not from the clock, so the comparison holds even
  // when a second passes between the run and this line.
  const std::string stamp = StringToUtf8(DateToStr(Engine->StartDate()) + u" " + TimeToStr(Engine->StartTime()));
  const std::vector<std::string> dump = Dump(0, false);
  EXPECT_NE(std::find(dump.begin(), dump.end(), "MasterData1: 4:29:52 PM"), dump.end()) << ::testing::PrintToString(dump);
  EXPECT_NE(std::find(dump.begin(), dump.end(), "PageFooter1: " + stamp), dump.end()) << ::testing::PrintToString(dump);
  // Checks every band for the year of day zero, so it also catches a date part added to the [Time]
  // variable in the footer.
  for (const std::string& l : dump) EXPECT_EQ(l.find("1899"), std::string::npos) << l;
}

}  // namespace
}  // namespace enginetest
