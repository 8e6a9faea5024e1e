// Printing from the preview window to the CUPS test queue "fenwic-pdf" (cups-pdf), as a user
// does it with the keyboard and the mouse, and reading what the queue wrote back against the
// report's own PDF export: every word stands where the export puts it (pdftotext -bbox for the
// left ends, the pixels for the heights), lines of several scripts carry every glyph, every
// font is embedded; a scaled page keeps its shape; a stopped and a missing queue are reported.
#include "fenwic_build_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxPreview.h"
#include "report/engine/frxPrintDialog.h"
#include "report/engine/frxPrinter.h"
#include "tests/platform/print/PrintTestUtil.h"
#include "tests/report/engine/PreviewFixture.h"
#include "tests/report/engine/PrintFixture.h"

namespace cupspreview {

using namespace printtest;

// The text objects of a page: sizes, gaps, alignments, frames, wrapped lines, a long line and
// lines of several scripts in a Latin font.
struct TMemoSpec {
  Extended Left, Top, Width, Height;
  Integer Size;
  Extended GapX, GapY;
  TfrxHAlign HA;
  TfrxVAlign VA;
  const char16_t* Text;
  Extended Frame = 0;
  bool Bold = false;
};
const TMemoSpec kMemos[] = {
    {40, 40, 400, 30, 8, 2, 1, haLeft, vaTop, u"Invoice 8 point"},
    {40, 80, 400, 30, 10, 2, 1, haLeft, vaTop, u"Invoice ten points"},
    {40, 120, 500, 80, 36, 2, 1, haLeft, vaTop, u"Heading 36"},
    {40, 210, 400, 30, 10, 0, 0, haLeft, vaTop, u"No gaps at all"},
    {40, 250, 400, 30, 12, 6, 4, haLeft, vaTop, u"Wide gaps here"},
    {40, 290, 400, 60, 14, 2, 1, haRight, vaBottom, u"Right and bottom"},
    {40, 360, 400, 60, 14, 2, 1, haCenter, vaCenter, u"Centred both ways"},
    {40, 430, 400, 60, 14, 2, 1, haLeft, vaTop, u"Framed box text", 3, true},
    {40, 500, 220, 110, 10, 2, 1, haLeft, vaTop,
     u"Wrapped text that goes on over several lines of its box, word after word"},
    {300, 500, 220, 110, 10, 2, 1, haCenter, vaBottom,
     u"Centred wrapped text that goes on over several lines at the bottom"},
    {40, 620, 660, 30, 10, 2, 1, haLeft, vaTop,
     u"A long line with many words to see that the words far along it stand where the export puts them"},
    {40, 660, 500, 30, 14, 2, 1, haLeft, vaTop, u"\u4E2D\u6587\u62A5\u8868 \u05E2\u05D1\u05E8\u05D9\u05EA Latin"},
    {40, 700, 500, 30, 14, 2, 1, haLeft, vaTop, u"Total \u0627\u0644\u0645\u062C\u0645\u0648\u0639 \u5408\u8BA1"},
};
// The words of those texts that the checks compare (the scripts of the last two lines are
// compared as text, as readers order them differently).
constexpr size_t kMultiScript = 2;

// The pages' left and top margins (millimetres), which every position on the sheet and in the
// export includes, and the same in points.
constexpr Extended kMarginLeft = 10, kMarginTop = 12.7;
constexpr double kMarginLeftPt = kMarginLeft * 72 / 25.4, kMarginTopPt = kMarginTop * 72 / 25.4;

// One page per paper with the text objects above.
void BuildTextPages(TfrxReport* Report, const std::vector<printfix::TPaper>& Papers) {
  auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
  Report->Engine()->SetFinalPass(true);
  pages->Clear();
  pages->Initialize();
  std::vector<std::pair<TfrxReportPage*, TfrxBand*>> made;
  for (const printfix::TPaper& paper : Papers) {
    auto* page = new TfrxReportPage(Report);
    page->SetName(u"Page" + IntToStr(Report->PagesCount()));
    page->SetSizeAndDimensions(paper.Number, paper.Width, paper.Height);
    page->SetOrientation(paper.Orientation);
    page->SetLeftMargin(kMarginLeft);
    page->SetTopMargin(kMarginTop);
    auto* band = new TfrxMasterData(page);
    band->SetName(page->Name() + u"Band");
    band->SetBounds(0, 0, page->Width(), 760);
    Integer n = 0;
    for (const TMemoSpec& m : kMemos) {
      auto* memo = new TfrxMemoView(band);
      memo->SetName(page->Name() + u"Memo" + IntToStr(++n));
      memo->SetBounds(m.Left, m.Top, m.Width, m.Height);
      memo->Font()->SetName(u"Arial");
      memo->Font()->SetSize(m.Size);
      if (m.Bold) memo->Font()->SetStyle({fsBold});
      memo->SetGapX(m.GapX);
      memo->SetGapY(m.GapY);
      memo->SetHAlign(m.HA);
      memo->SetVAlign(m.VA);
      memo->SetText(m.Text);
      if (m.Frame > 0) {
        memo->Frame()->SetTyp({ftLeft, ftTop, ftRight, ftBottom});
        memo->Frame()->SetWidth(m.Frame);
      }
    }
    pages->AddSourcePage(page);
    made.emplace_back(page, band);
  }
  pages->BeginPass();
  for (auto [page, band] : made) {
    pages->AddPage(page);
    pages->AddObject(band);
  }
  pages->Finish();
}

// A word as pdftotext reads it: its text and box in points (page Page, 1-based).
struct TWord {
  std::string Text;
  int Page = 0;
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
std::vector<TWord> Words(const std::string& Pdf) {
  std::vector<TWord> out;
  const std::string html = Shell("pdftotext -bbox '" + Pdf + "' - 2>/dev/null");
  int page = 0;
  for (size_t at = 0;;) {
    const size_t p = html.find("<page ", at), w = html.find("<word ", at);
    if (w == std::string::npos) break;
    if (p != std::string::npos && p < w) {
      ++page;
      at = p + 1;
      continue;
    }
    TWord word;
    word.Page = page;
    auto number = [&](const char* Key) {
      const size_t k = html.find(Key, w) + std::strlen(Key);
      return std::stod(html.substr(k));
    };
    word.XMin = number("xMin=\"");
    word.YMin = number("yMin=\"");
    word.XMax = number("xMax=\"");
    word.YMax = number("yMax=\"");
    const size_t gt = html.find('>', w), end = html.find("</word>", gt);
    word.Text = html.substr(gt + 1, end - gt - 1);
    out.push_back(word);
    at = end;
  }
  return out;
}

// A page rendered in grey at Dpi (pdftoppm).
struct TGray {
  int W = 0, H = 0, Dpi = 0;
  std::string Px;
  bool Ink(int X, int Y) const { return X >= 0 && Y >= 0 && X < W && Y < H && (unsigned char)Px[size_t(Y) * W + X] < 128; }
};
TGray Render(const std::string& Pdf, int Page, int Dpi) {
  const std::string base = Pdf + ".render";
  const std::string n = std::to_string(Page);
  Shell("pdftoppm -f " + n + " -l " + n + " -singlefile -r " + std::to_string(Dpi) + " -gray '" + Pdf + "' '" + base + "'");
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), {});
  std::remove((base + ".pgm").c_str());
  TGray g;
  g.Dpi = Dpi;
  size_t p = 0;
  auto token = [&] {
    while (p < d.size() && std::isspace((unsigned char)d[p])) ++p;
    const size_t s = p;
    while (p < d.size() && !std::isspace((unsigned char)d[p])) ++p;
    return d.substr(s, p - s);
  };
  if (token() != "P5") return g;
  g.W = std::stoi(token());
  g.H = std::stoi(token());
  token();
  g.Px = d.substr(p + 1);
  return g;
}
// The top and bottom of the ink inside a box given in points (points; -1 when none).
std::pair<double, double> InkRows(const TGray& G, double L, double T, double R, double B) {
  const double k = G.Dpi / 72.0;
  int top = -1, bottom = -1;
  for (int y = int(T * k); y < int(B * k); ++y)
    for (int x = int(L * k); x < int(R * k); ++x)
      if (G.Ink(x, y)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top < 0 ? -1 : top / k, bottom < 0 ? -1 : (bottom + 1) / k};
}

// The stretches of columns with ink inside a box given in points (their left and right ends,
// points), from left to right.
std::vector<std::pair<double, double>> InkStretches(const TGray& G, double L, double T, double R, double B) {
  const double k = G.Dpi / 72.0;
  std::vector<std::pair<double, double>> out;
  int start = -1;
  for (int x = int(L * k); x <= int(R * k); ++x) {
    bool ink = false;
    for (int y = int(T * k); y < int(B * k) && !ink && x < int(R * k); ++y) ink = G.Ink(x, y);
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) {
      out.push_back({start / k, x / k});
      start = -1;
    }
  }
  return out;
}

// The page turned a quarter to the right (what is at its left edge comes to its top).
TGray TurnedRight(const TGray& G) {
  TGray t;
  t.W = G.H;
  t.H = G.W;
  t.Dpi = G.Dpi;
  t.Px.resize(G.Px.size());
  for (int y = 0; y < t.H; ++y)
    for (int x = 0; x < t.W; ++x) t.Px[size_t(y) * t.W + x] = G.Px[size_t(G.H - 1 - x) * G.W + y];
  return t;
}

class CupsPreviewPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_CUPS();
    Report = previewfix::NewQuietReport(Pages);
    OldList = ReplacePrinterList(std::make_unique<TfrxPrinters>());
    Replaced = true;
    Report->PrintOptions()->FPrinter = Utf8ToString(TestQueue);
    Dir = (std::filesystem::temp_directory_path() / ("fenwic-preview-cups-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    Form.reset();
    Report.reset();
    if (Replaced) ReplacePrinterList(std::move(OldList));
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
  // The report's PDF export (through report-run, as a user exports it).
  std::string Export() {
    const std::string fp3 = Dir + "/report.fp3", pdf = Dir + "/export.pdf";
    Pages->SaveToFile(Utf8ToString(fp3));
    Shell("'" REPORT_RUN "' --prepared '" + fp3 + "' --output '" + pdf + "' 2>&1");
    return pdf;
  }
  // The preview window on the report, shown, the keys in its page area.
  void Open() {
    Form = previewfix::OpenPreviewWindow(Report.get(), Pages);
    TfrxPreviewWorkspace* w = Form->PreviewControl()->Workspace();
    SimulateClick(w, w->ClientWidth() / 2, 40);
    ProcessPendingEvents();
  }
  // Ctrl+P in the preview; Work fills in the print dialog and clicks OK. The jobs made.
  std::vector<Integer> PrintWithDialog(const String& Printer, const std::function<void(TfrxPrintDialog&)>& Work) {
    bool shown = false;
    TTimer answer(nullptr);
    answer.SetInterval(10);
    answer.SetOnTimer([&](TObject*) {
      auto* d = ObjectAs<TfrxPrintDialog>(Screen->ActiveForm());
      if (shown || !d || !d->Visible()) return;
      shown = true;
      d->PrintersCB->SetItemIndex(d->PrintersCB->Items()->IndexOf(Printer));
      d->PrintersCBClick(nullptr);
      if (Work) Work(*d);
      SimulateClick(d->OkB, 5, 5);
    });
    answer.SetEnabled(true);
    SimulateKey(FindControlWithFocus(), Word('P'), {ssCtrl});
    for (int i = 0; i < 10; ++i) ProcessPendingEvents();
    EXPECT_TRUE(shown);
    TfrxCustomPrinter* p = GetPrinterList()->Printer();
    return p && p->Handle() ? p->Handle()->JobIds() : std::vector<Integer>{};
  }
  // The PDF cups-pdf wrote for each job, in their order.
  std::vector<std::string> Printed(const std::vector<Integer>& Jobs) {
    std::vector<std::string> out;
    for (Integer job : Jobs) {
      EXPECT_EQ(WaitForJob(job), "completed");
      const std::string pdf = CupsPdfFile(job);
      EXPECT_FALSE(pdf.empty()) << "job " << job;
      if (pdf.empty()) continue;
      const std::string copy = Dir + "/job-" + std::to_string(job) + ".pdf";
      std::filesystem::copy_file(pdf, copy);
      std::remove(pdf.c_str());
      out.push_back(copy);
    }
    return out;
  }

  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  std::unique_ptr<TfrxPrinters> OldList;
  bool Replaced = false;
  std::unique_ptr<TfrxPreviewForm> Form;
  std::string Dir;
  TTestDialogResponder Dialogs;
};

TEST_F(CupsPreviewPrint, EveryWordStandsWhereTheExportPutsItWithEveryGlyph) {
  // A4, letter and A4 turned, each with margins.
  BuildTextPages(Report.get(), {printfix::A4, {1, 215.9, 279.4}, {9, 210, 297, poLandscape}});
  const std::string exported = Export();
  Open();
  const std::vector<std::string> printed = Printed(PrintWithDialog(Utf8ToString(TestQueue), nullptr));
  ASSERT_EQ(printed.size(), 3u);  // a job per paper
  // The sheets in points: the turned page is fed on an upright A4 sheet, turned a quarter to
  // the left.
  const char* const sizes[] = {"595 x 842 pts (A4)\nPage rot:        0", "612 x 792 pts (letter)\nPage rot:        0",
                               "595 x 842 pts (A4)\nPage rot:        0"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string info = Shell("pdfinfo '" + printed[i] + "'");
    EXPECT_NE(info.find(sizes[i]), std::string::npos) << info;
  }

  const std::vector<TWord> want = Words(exported);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string& pdf = printed[size_t(page - 1)];
    std::vector<TWord> expected;
    for (const TWord& w : want)
      if (w.Page == page) expected.push_back(w);
    std::vector<TWord> got = Words(pdf);
    const TGray e = Render(exported, page, 576);
    TGray g = Render(pdf, 1, 576);
    if (page == 3) {
      // Read as the page: turned back a quarter to the right.
      g = TurnedRight(g);
      for (TWord& w : got) w = {w.Text, w.Page, 842 - w.YMax, w.XMin, 842 - w.YMin, w.XMax};
    }
    // Each word the printed page has as the export has it (all but those of the lines of
    // several scripts, which readers order differently), against the printed word of its text
    // nearest to it.
    size_t compared = 0;
    std::vector<bool> used(got.size());
    for (const TWord& x : expected) {
      size_t j = got.size();
      for (size_t k = 0; k < got.size(); ++k)
        if (!used[k] && got[k].Text == x.Text &&
            (j == got.size() || std::abs(got[k].XMin - x.XMin) + std::abs(got[k].YMin - x.YMin) <
                                    std::abs(got[j].XMin - x.XMin) + std::abs(got[j].YMin - x.YMin)))
          j = k;
      if (j == got.size()) continue;
      used[j] = true;
      SCOPED_TRACE(x.Text);
      EXPECT_NEAR(got[j].XMin, x.XMin, 0.25);
      EXPECT_NEAR(got[j].XMax, x.XMax, 0.3);
      // The heights from the ink (the reader's word boxes of a turned page are the fonts'
      // boxes): the same glyphs at the same size, so their tops and bottoms.
      const auto a = InkRows(e, x.XMin - 0.3, x.YMin - 0.5, x.XMax + 0.3, x.YMax + 0.5);
      const auto b = InkRows(g, x.XMin - 0.3, x.YMin - 0.5, x.XMax + 0.3, x.YMax + 0.5);
      EXPECT_NEAR(b.first, a.first, 0.25);
      EXPECT_NEAR(b.second, a.second, 0.25);
      ++compared;
    }
    EXPECT_GE(compared + kMultiScript * 4, expected.size());
    EXPECT_GT(compared, 50u);
    // Every line's text.
    const std::string text = PdfTextWithoutSpace(pdf);
    for (size_t k = 0; k + kMultiScript < std::size(kMemos); ++k) {
      std::string line;
      for (char c : StringToUtf8(kMemos[k].Text))
        if (c != ' ') line += c;
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_GE(ExpectFontsEmbedded(pdf), 3);  // Latin, bold, and the faces of the other scripts
    // The lines of several scripts show every glyph where the export does (the queue's own
    // conversion keeps some scripts as drawings only, so they are compared as pixels): the same
    // stretches of ink across the line, each where the export has it (a script set in a face
    // that lacks it would show boxes instead).
    for (size_t k = std::size(kMemos) - kMultiScript; k < std::size(kMemos); ++k) {
      const TMemoSpec& m = kMemos[k];
      SCOPED_TRACE(StringToUtf8(m.Text));
      const double l = kMarginLeftPt + m.Left * 0.75, t = kMarginTopPt + m.Top * 0.75,
                   r = kMarginLeftPt + (m.Left + m.Width) * 0.75, b = kMarginTopPt + (m.Top + m.Height) * 0.75;
      const std::vector<std::pair<double, double>> a = InkStretches(e, l, t, r, b), c = InkStretches(g, l, t, r, b);
      EXPECT_GE(a.size(), 8u);
      ASSERT_EQ(c.size(), a.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(c[i].first, a[i].first, 0.4) << i;
        EXPECT_NEAR(c[i].second, a[i].second, 0.4) << i;
      }
      const auto rowsA = InkRows(e, l, t, r, b), rowsC = InkRows(g, l, t, r, b);
      EXPECT_NEAR(rowsC.first, rowsA.first, 0.25);
      EXPECT_NEAR(rowsC.second, rowsA.second, 0.25);
    }
  }
}

// Scaled onto A4, a letter page keeps its shape and stands in the middle of the sheet; the
// dialog names the queue's sheets and offers no two-sided printing, which the queue has not.
TEST_F(CupsPreviewPrint, AScaledPageKeepsItsShapeOnTheSheet) {
  printfix::BuildNumberedPages(Report.get(), Pages, {{1, 215.9, 279.4}});
  Open();
  std::vector<std::string> duplex, sheets;
  const std::vector<std::string> printed = Printed(PrintWithDialog(Utf8ToString(TestQueue), [&](TfrxPrintDialog& D) {
    for (Integer i = 0; i < D.DuplexCB->Items()->Count(); ++i) duplex.push_back(StringToUtf8(D.DuplexCB->Items()->Strings(i)));
    for (Integer i = 0; i < D.PagPageSizeCB->Items()->Count(); ++i)
      sheets.push_back(StringToUtf8(D.PagPageSizeCB->Items()->Strings(i)));
    D.PrintModeCB->SetItemIndex(3);
    D.PrintModeCBClick(nullptr);
    D.PagPageSizeCB->SetItemIndex(D.PagPageSizeCB->Items()->IndexOf(u"A4 (210 x 297 mm)"));
  }));
  EXPECT_EQ(duplex, (std::vector<std::string>{"Default", "Simplex"}));
  EXPECT_NE(std::find(sheets.begin(), sheets.end(), "US Letter (216 x 279 mm)"), sheets.end());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(Shell("pdfinfo '" + printed[0] + "'").find("595 x 842"), std::string::npos);
  // The page's yellow fill: 210 mm wide (the whole sheet) and 210 / 215.9 of 279.4 mm high,
  // as far from the top of the sheet as from its bottom.
  const TGray g = Render(printed[0], 1, 72);
  int top = g.H, bottom = -1, left = g.W, right = -1;
  for (int y = 0; y < g.H; ++y)
    for (int x = 0; x < g.W; ++x)
      if ((unsigned char)g.Px[size_t(y) * g.W + x] < 250) {
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
      }
  const double mm = 72 / 25.4, height = 279.4 * 210 / 215.9;
  EXPECT_NEAR(left, 0, 2);
  EXPECT_NEAR(right + 1, 210 * mm, 2);
  EXPECT_NEAR(bottom + 1 - top, height * mm, 2);
  EXPECT_NEAR(top, (297 - height) / 2 * mm, 2);
}

// A queue that holds its jobs takes the job and the user is told why nothing comes out; a
// queue removed since the printer list was read is reported before anything is sent. The test
// makes a queue of its own for this (never fenwic-pdf, which other tests share).
TEST_F(CupsPreviewPrint, AStoppedQueueAndAMissingOneAreReported) {
  std::string sudo;
  if (getuid() != 0) {
    if (Shell("sudo -n true 2>&1; echo $?").find('0') != 0) GTEST_SKIP() << "making a queue needs root";
    sudo = "sudo -n ";
  }
  const std::string queue = "fenwic-test-" + std::to_string(getpid());
  std::string ppd = Shell("lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}'");
  while (!ppd.empty() && std::isspace(static_cast<unsigned char>(ppd.back()))) ppd.pop_back();
  ASSERT_FALSE(ppd.empty());
  Shell(sudo + "lpadmin -p " + queue + " -E -v cups-pdf:/ -m '" + ppd + "' 2>&1");
  struct TRemove {
    std::string Command;
    ~TRemove() { Shell(Command); }
  } remove{sudo + "lpadmin -x " + queue + " 2>/dev/null"};
  // Jobs still come in, but the queue holds them (disabled with the administrator's reason).
  ASSERT_NE(Shell("lpstat -p " + queue + " 2>&1").find(queue), std::string::npos);
  Shell(sudo + "cupsdisable -r 'Out of paper in tray 2' " + queue + " 2>&1");
  ReplacePrinterList(std::make_unique<TfrxPrinters>());
  printfix::BuildNumberedPages(Report.get(), Pages, {printfix::A4, printfix::A4});
  Open();
  const String name = Utf8ToString(queue);
  const std::vector<Integer> jobs = PrintWithDialog(name, nullptr);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobAttributes(jobs[0])["job-state"], "pending");
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.LastShown().Text,
            u"Printer \"" + name + u"\" is stopped (Out of paper in tray 2); the job waits in its queue");
  // Removed (with its jobs) while the window is open: said so, and no job is made (the jobs
  // of the printer are still the last document's).
  const size_t shown = Dialogs.Shown().size();
  Shell(sudo + "lpadmin -x " + queue + " 2>&1");
  EXPECT_EQ(PrintWithDialog(name, nullptr), jobs);
  ASSERT_EQ(Dialogs.Shown().size(), shown + 1);
  EXPECT_EQ(Dialogs.LastShown().Text, u"Printer \"" + name + u"\" does not exist");
}

}  // namespace cupspreview
