// examples/reports/designer-bands.do3 is built here in code (FENWIC_WRITE_FIXTURES=1 writes
// it): every kind of band the surface stacks and decorates, on a report page, a dot-matrix
// page, a dialog page and the data page. The stored file must match what the code builds,
// load without errors, and keep its band order when the surface arranges it.
#include "fenwic_build_paths.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DesignerViewsRun.h"
#include <vector>

#include "test_frxDesgnWorkspace.h"
#include "report/model/frxDMPClass.h"
#include "tests/TestText.h"

namespace {

// A failed load is turned into an empty string, so the caller tests for emptiness rather than
// catching anything. A file of zero length gives the same result as a missing one.
std::string ReadBytes(const String& Name) {
  TMemoryStream s;
  try {
    s.LoadFromFile(Name);
  } catch (const Exception&) {
    return std::string();
  }
  return s.Bytes();
}

// The report is saved into memory, so its bytes can be set against the stored file without a
// temporary file.
std::string SaveBytes(TfrxReport& R) {
  TMemoryStream s;
  R.SaveToStream(&s);
  return s.Bytes();
}

// The height is fixed at 18.89765; callers choose the place, width and text. The memo is returned
// so that a caller can go on to give it a frame or an event.
TfrxMemoView* Text(TfrxComponent* Parent, const char16_t* Name, Extended L, Extended T0, Extended Wd,
                   const String& S) {
  auto* m = AddNamed<TfrxMemoView>(Parent, Name, L, T0, Wd, 18.89765L);
  m->Memo()->SetText(S);
  return m;
}

void BuildDesignerBands(TfrxReport& R) {
  // Fixed dates keep the build independent of the clock, so bytes made on one day can be compared
  // with a file written on another.
  R.ReportOptions()->FCreateDate = EncodeDate(2026, 12, 12);
  R.ReportOptions()->FLastChange = EncodeDate(2026, 12, 12);
  // The procedure's name has to match the one given to Memo2 further down with SetOnBeforePrint.
  R.ScriptText()->SetText(
      u"procedure Memo2OnBeforePrint(Sender: TfrxComponent);\n"
      u"begin\n"
      u"  Memo2.Font.Style := fsBold;\n"
      u"end;\n\nbegin\n\nend.");
  auto* page = new TfrxReportPage(&R);
  page->SetName(u"Page1");
  page->SetPaperWidth(210);
  page->SetPaperHeight(297);
  page->SetLeftMargin(10);
  page->SetRightMargin(10);
  page->SetTopMargin(10);
  page->SetBottomMargin(10);

  // The page header is placed at 18.9 and the report title at 60, yet the test expects the title
  // to come first. The file therefore doesn't already hold the arranged order, and the surface has
  // to move bands to pass.
  auto* ph = AddNamed<TfrxPageHeader>(page, u"PageHeader1", 0, 18.89765L, 718.1107L, 22.67718L);
  Text(ph, u"Memo1", 0, 0, 300, u"Designer bands");
  auto* title = AddNamed<TfrxReportTitle>(page, u"ReportTitle1", 0, 60, 718.1107L, 30.23624L);
  auto* framed = Text(title, u"Memo3", 0, 5, 400, u"A fully framed memo");
  framed->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
  auto* colHeader = AddNamed<TfrxColumnHeader>(page, u"ColumnHeader1", 0, 110, 718.1107L, 22.67718L);
  Text(colHeader, u"Memo4", 0, 0, 200, u"Name");
  auto* group = AddNamed<TfrxGroupHeader>(page, u"GroupHeader1", 0, 150, 718.1107L, 22.67718L);
  group->SetCondition(u"<Report.\"city\">");
  Text(group, u"Memo5", 0, 0, 300, u"[<Report.\"city\">]");
  auto* data = AddNamed<TfrxMasterData>(page, u"MasterData1", 0, 190, 718.1107L, 22.67718L);
  // Three columns of 200 with two gaps of 20 take 3 * 200 + 2 * 20 = 640, inside the band's 718.
  // The memos end at 120 and 125 + 70 = 195, so both stay within the first column.
  data->SetDataSetName(u"Report");
  data->SetColumns(3);
  data->SetColumnWidth(200);
  data->SetColumnGap(20);
  auto* withEvent = Text(data, u"Memo2", 0, 0, 120, u"[<Report.\"name\">]");
  withEvent->SetOnBeforePrint(u"Memo2OnBeforePrint");
  Text(data, u"Memo6", 125, 0, 70, u"[<Report.\"born\">]");
  auto* child1 = AddNamed<TfrxChild>(page, u"Child1", 0, 230, 718.1107L, 18.89765L);
  // A height of 0 makes this line horizontal. Line2 below has both a width and a height and needs
  // its diagonal flag.
  AddNamed<TfrxLineView>(child1, u"Line1", 0, 9, 600, 0);
  auto* child2 = AddNamed<TfrxChild>(page, u"Child2", 0, 260, 718.1107L, 37.7953L);
  auto* diagonal = AddNamed<TfrxLineView>(child2, u"Line2", 0, 0, 200, 37.7953L);
  diagonal->SetDiagonal(true);
  AddNamed<TfrxPictureView>(child2, u"Picture1", 300, 0, 37.7953L, 37.7953L);
  // The links form a chain, MasterData1 to Child1 to Child2. SetChild takes a pointer, so both
  // child bands have to exist before this point.
  data->SetChild(child1);
  child1->SetChild(child2);
  auto* footer = AddNamed<TfrxFooter>(page, u"Footer1", 0, 320, 718.1107L, 22.67718L);
  Text(footer, u"Memo7", 0, 0, 200, u"[COUNT(MasterData1)] people");
  AddNamed<TfrxColumnFooter>(page, u"ColumnFooter1", 0, 360, 718.1107L, 18.89765L);
  auto* summary = AddNamed<TfrxReportSummary>(page, u"ReportSummary1", 0, 400, 718.1107L, 22.67718L);
  Text(summary, u"Memo8", 0, 0, 200, u"The end");
  auto* pf = AddNamed<TfrxPageFooter>(page, u"PageFooter1", 0, 440, 718.1107L, 22.67718L);
  Text(pf, u"Memo9", 600, 0, 118, u"Page [Page#]");
  // This band runs down the page: it starts at x = 600, is 100 wide and 1000 high, and so crosses
  // the horizontal bands. The stacking check leaves it out for that reason.
  auto* vertical = AddNamed<TfrxMasterData>(page, u"MasterData2", 600, 0, 100, 1000);
  vertical->SetVertical(true);
  vertical->SetRowCount(2);
  Text(vertical, u"Memo10", 0, 200, 100, u"[Line#]");

  // The dot-matrix page has its own page and memo classes but shares the band classes with the
  // report page.
  auto* dmp = new TfrxDMPPage(&R);
  dmp->SetName(u"Page2");
  auto* dmpTitle = AddNamed<TfrxReportTitle>(dmp, u"ReportTitle2", 0, 17, 0, 17);
  auto* dmpMemo = AddNamed<TfrxDMPMemoView>(dmpTitle, u"DMPMemo1", 0, 0, 192, 17);
  dmpMemo->Memo()->SetText(u"Dot-matrix page");
  AddNamed<TfrxMasterData>(dmp, u"MasterData3", 0, 68, 0, 17)->SetRowCount(3);

  auto* dialog = new TfrxDialogPage(&R);
  dialog->SetName(u"DialogPage1");
  dialog->SetBounds(0, 0, 300, 200);
  // Called after the three pages above are in place; no other line here makes the data page.
  R.CheckDataPage();
}

TEST(DesignerBandsSample, IsBuiltInCodeLoadsAndKeepsItsStacking) {
  StartReportLibrary();
  // FormatSettings is global, so a copy is kept for putting back at the end. With the separator
  // set to a point, conversions that read these settings give 718.1107 and not 718,1107, whatever
  // the locale.
  const TFormatSettings savedFormat = FormatSettings;
  FormatSettings.DecimalSeparator = u'.';
  TfrxReport built(nullptr);
  BuildDesignerBands(built);
  const std::string bytes = SaveBytes(built);
  const String file = Utf8ToString(FENWIC_SOURCE_DIR) + u"/examples/reports/designer-bands.do3";
  // Being set is enough to switch writing on; the value isn't looked at. The write comes before
  // the read, so in that mode the comparison below runs against the file just written.
  if (std::getenv("FENWIC_WRITE_FIXTURES")) built.SaveToFile(file);
  const std::string stored = ReadBytes(file);
  ASSERT_FALSE(stored.empty()) << "missing " << U8(file) << " (FENWIC_WRITE_FIXTURES=1 writes it)";
  // A difference is reported without stopping, so the checks on the stored file still run.
  EXPECT_EQ(stored, bytes) << "the sample differs from the one built in code";

  // From here on the checks use the report read from disk, not the one built above.
  TfrxReport loaded(nullptr);
  ASSERT_TRUE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.Errors()->Count(), 0) << U8(loaded.Errors()->Text());
  auto* page = ObjectAs<TfrxReportPage>(loaded.FindObject(u"Page1"));
  ASSERT_NE(page, nullptr);

  // Arranged with 5 mm captions, the bands stand in printing order.
  TForm form(nullptr);
  TTestDesigner designer(&loaded, page);
  // The form is passed as owner, so nothing here deletes the workspace.
  auto* w = new TfrxDesignerWorkspace(&form);
  w->SetParent(&form);
  w->SetPage(page);
  w->SetObjects(designer.Objects());
  w->SetSelectedObjects(designer.SelectedObjects());
  designer.Select({page});
  w->SetShowBandCaptions(true);
  // These are the page's sizes in pixels at 96 dpi: 210 / 25.4 * 96 = 793.7, rounded to 794; 297
  // mm gives 1123 and the 10 mm margins give 38.
  w->SetPageDimensions(794, 1123, Rect(38, 38, 38, 38));
  const char16_t* order[] = {u"ReportTitle1", u"PageHeader1", u"ColumnHeader1", u"GroupHeader1", u"MasterData1",
                             u"Child1",       u"Child2",      u"Footer1",       u"ColumnFooter1", u"ReportSummary1",
                             u"PageFooter1"};
  // Starting at -1 lets the first band stand at 0. The strict comparison also catches two bands
  // left at the same top.
  Extended last = -1;
  for (const char16_t* name : order) {
    auto* b = ObjectAs<TfrxBand>(loaded.FindObject(name));
    ASSERT_NE(b, nullptr) << U8(name);
    EXPECT_GT(b->Top(), last) << U8(name);
    last = b->Top();
  }
  // The objects stay with their bands.
  EXPECT_EQ(loaded.FindObject(u"Memo2")->Parent(), loaded.FindObject(u"MasterData1"));
  EXPECT_EQ(loaded.FindObject(u"Line2")->Parent(), loaded.FindObject(u"Child2"));
  // MasterData2 lies across the horizontal bands, so Memo10 could be taken for an object of one of
  // them. It has to keep its vertical band as parent.
  EXPECT_EQ(loaded.FindObject(u"Memo10")->Parent(), loaded.FindObject(u"MasterData2"));
  // The pixels aren't compared; the workspace has to paint its full size into a bitmap without
  // failing.
  TBitmap shot;
  shot.SetPixelFormat(pf32bit);
  shot.SetSize(w->Width(), w->Height());
  w->PaintOn(shot.Canvas(), Rect(0, 0, w->Width(), w->Height()));
  FormatSettings = savedFormat;
}

using designerviews::TRun;
using designerviews::ReadAll;

// The default platform needs no display. The screenshot test passes another one in its place.
TRun RunSampleTool(const std::string& Args, const std::string& Env = "QT_QPA_PLATFORM=offscreen") {
  return designerviews::Run(Args, Env);
}

// The directory's name carries the process id, so test processes running side by side don't share
// files.
class DesignerViewsSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() / ("fenwic-surface-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code given, a removal that fails is ignored and doesn't throw out of the
    // tear-down.
    std::filesystem::remove_all(Dir, ec);
  }
  std::filesystem::path Dir;
  const std::string Source = FENWIC_SOURCE_DIR;
};

TEST_F(DesignerViewsSurface, ShowsAndDumpsTheSampleAndThePeopleReport) {
  const auto dump = Dir / "bands.txt";
  const auto shot = Dir / "bands.png";
  TRun r = RunSampleTool("surface " + Source + "/examples/reports/designer-bands.do3 --grid cm --captions --select Memo3 --shot " +
                   shot.string() + " --dump " + dump.string());
  // The origin checked next adds up as 21 + 2 + 10 + 38 = 71 across and 22 + 2 + 10 + 38 = 72
  // down, where 2 is the box's edge and 38 the margin in pixels.
  ASSERT_EQ(r.Code, 0) << r.Out;
  // The surface's client origin: rulers (21, 22) and the scroll box's edge, the origin
  // (10, 10), the 10 mm margins.
  EXPECT_EQ(r.Out, "origin=71,72 scale=1\n");
  const std::string d = ReadAll(dump);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this is a
  // test for a prefix.
  EXPECT_EQ(d.rfind("#page TfrxReportPage Page1\n", 0), 0u) << d;
  // Bands first; the objects follow their bands; the selection.
  EXPECT_NE(d.find("TfrxMasterData\tMasterData1\tPage1\t0.00000000\t"), std::string::npos) << d;
  EXPECT_NE(d.find("TfrxMemoView\tMemo2\tMasterData1\t"), std::string::npos) << d;
  EXPECT_NE(d.find("#selection Memo3\n"), std::string::npos) << d;
  // The size shows that a picture was written; what it shows isn't checked.
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);

  const auto people = Dir / "people.txt";
  // This template gets its dataset from the command line: the name Report, then its three fields
  // after the equals sign.
  r = RunSampleTool("surface " + Source + "/examples/people/Report/people.do3 --dataset Report=name,born,city --scale 1.5 --grid in "
              "--shot " + (Dir / "people.png").string() + " --dump " + people.string());
  ASSERT_EQ(r.Code, 0);
  EXPECT_EQ(r.Out.rfind("origin=", 0), 0u);
  EXPECT_NE(r.Out.find(" scale=1.5\n"), std::string::npos) << r.Out;
  EXPECT_NE(ReadAll(people).find("#page TfrxReportPage"), std::string::npos);

  // Saved as arranged, the template loads again.
  const auto saved = Dir / "saved.do3";
  // This run moves bands with other settings and saves the result; the load below proves that the
  // saved file can still be read.
  ASSERT_EQ(RunSampleTool("surface " + Source + "/examples/reports/designer-bands.do3 --free-bands --gap 4 --shot " +
                    (Dir / "x.png").string() + " --save " + saved.string())
                .Code,
            0);
  TfrxReport again(nullptr);
  EXPECT_TRUE(again.LoadFromFile(Utf8ToString(saved.string())));
}

TEST_F(DesignerViewsSurface, BadArgumentsAndMissingTemplates) {
  const std::string sample = Source + "/examples/reports/designer-bands.do3";
  // Code 2 stands for a template that can't be opened, while the argument errors below give 3.
  EXPECT_EQ(RunSampleTool("surface " + (Dir / "missing.do3").string() + " --shot x.png").Code, 2);
  // The sample itself exists in these runs. A selected object or a page that isn't in it counts as
  // a bad argument, just like an unknown option.
  for (const std::string& args : std::vector<std::string>{"surface", "surface " + sample + " --grid mm", "surface " + sample + " --scale 0",
                                 "surface " + sample + " --scale 21", "surface " + sample + " --gap -1",
                                 "surface " + sample + " --dataset =a", "surface " + sample + " --select Nothing",
                                 "surface " + sample + " --page Nowhere", "surface " + sample + " --frobnicate"})
    EXPECT_EQ(RunSampleTool(args).Code, 3) << args;
}

// docs/design-surface.png: the sample at 100 % with the centimetre grid, captions and one
// selected memo, on a real X display (Xvfb).
TEST_F(DesignerViewsSurface, SampleScreenshot) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  // An empty value counts as not set. The test is then skipped, not failed.
  if (!dir || !*dir) GTEST_SKIP() << "FENWIC_SCREENSHOT_DIR is not set";
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display (Xvfb)";
  // The picture goes to the caller's directory and not to Dir, so it outlives the tear-down.
  const std::string out = std::string(dir) + "/design-surface.png";
  TRun r = RunSampleTool("surface " + Source + "/examples/reports/designer-bands.do3 --grid cm --captions --select Memo2 --shot " +
                       out,
                   "QT_QPA_PLATFORM=xcb");
  ASSERT_EQ(r.Code, 0) << r.Out;
  EXPECT_GT(std::filesystem::file_size(out), 10000u);
}

}  // namespace
