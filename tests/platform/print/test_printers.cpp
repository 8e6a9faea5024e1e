// Print devices: the file device, capabilities from the printing service, page settings,
// jobs written as PDF and handed to a recording printing service, and no scheduler at all.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/print/Printers.h"
#include "tests/platform/print/PrintTestUtil.h"
#include "tests/platform/print/RecordingPrintService.h"

// Tests print devices and capability conversion without needing a CUPS queue. A file device writes
// PDF or raw bytes to disk, hand-made service reports go through MakePrinterCaps, and the
// RecordingJobs fixture installs a recording service whose shared State then shows the options,
// bytes and final state of each job. The fixture also gives every test its own TMPDIR, so that
// forgotten temporary files can be counted. The last test points libcups at a socket nobody
// listens on. The function here is a hook LeakSanitizer calls for its suppressions; it silences
// leaks that pass through libfontconfig and libcups.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libcups\n"; }

namespace {

using printtest::EnsureApp;
using printtest::Shell;

TEST(PrintDevice, FileDeviceLaysOutPagesAtItsResolution) {
  auto d = TPrintDevice::CreateFileDevice(600);
  EXPECT_TRUE(d->IsFileDevice());
  EXPECT_EQ(d->Paper(), DMPAPER_A4);
  EXPECT_EQ(d->DpiX(), 600);
  TPrinterCanvas* c = d->Canvas();
  EXPECT_TRUE(c->IsPrinter());
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
  // 297 / 25.4 * 600 = 7015.7, rounded to the nearest pixel.
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALHEIGHT), 7016);
  d->SetPaper(DMPAPER_A4, 0, 0, poLandscape);
  EXPECT_DOUBLE_EQ(d->PaperWidth(), 297);
  // The canvas was fetched before the paper changed, yet reports the new width: it follows the
  // device, so callers may keep the pointer.
  EXPECT_EQ(c->GetDeviceCaps(PHYSICALWIDTH), 7016);
  d->SetPaper(DMPAPER_USER, 100, 150, poPortrait);
  EXPECT_EQ(d->Paper(), DMPAPER_USER);
  EXPECT_DOUBLE_EQ(d->PaperHeight(), 150);
  EXPECT_THROW(d->SetPaper(DMPAPER_USER, 0, 150, poPortrait), EPrinter);
  // A number that is no standard paper keeps the size given, as a size of the user's own.
  d->SetPaper(48, 120, 80, poPortrait);
  EXPECT_EQ(d->Paper(), DMPAPER_USER);
  EXPECT_DOUBLE_EQ(d->PaperWidth(), 120);
  // Measuring works without a job; drawing does not.
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(10);
  // 10 points at 600 dpi are 10 * 600 / 72 = 83.3 pixels; the negative sign marks a character
  // height, as in Windows font heights.
  EXPECT_EQ(c->Font()->Height(), -83);
  EXPECT_GT(c->TextWidth(u"Hello"), 100);
  EXPECT_THROW(c->FillRect(Rect(0, 0, 10, 10)), EInvalidOperation);
  // The file device prints only to files.
  EXPECT_THROW(d->BeginDoc(u"Job"), EPrinter);
  ASSERT_EQ(d->Papers().size(), 66u);
  // The list starts with paper number 1, so number 9 (A4) stands at index 8.
  EXPECT_EQ(d->Papers()[8].Number, DMPAPER_A4);
  EXPECT_DOUBLE_EQ(d->Papers()[8].Width, 210);
  EXPECT_DOUBLE_EQ(d->Papers()[8].Height, 297);
}

TEST(PrintDevice, JobsWritePdfPagesWithTheirOwnSizes) {
  EnsureApp();
  char tmpl[] = "/tmp/fenwic_print_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/job.pdf";
  auto d = TPrintDevice::CreateFileDevice(300);
  d->SetPaper(DMPAPER_A4, 0, 0, poPortrait);
  d->BeginDoc(u"Report", Utf8ToString(file));
  d->BeginPage();
  TPrinterCanvas* c = d->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetSize(12);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(100, 100, u"First sheet");
  c->Rectangle(50, 50, 1000, 400);
  d->EndPage();
  // In a file, a new paper between pages only changes the size of the next page. With a printing
  // service the same change starts another job.
  d->SetPaper(DMPAPER_A4, 0, 0, poLandscape);
  d->BeginPage();
  c->TextOut(100, 100, u"Landscape sheet");
  EXPECT_EQ(d->PageNumber(), 2);
  // The second page is still open here; EndDoc has to finish it, or the file would not have the
  // two pages expected below.
  d->EndDoc();
  EXPECT_FALSE(d->Printing());
  std::string info = Shell("pdfinfo -f 1 -l 2 '" + file + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  595 x 842"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  842 x 595"), std::string::npos) << info;
  std::string text = Shell("pdftotext '" + file + "' - 2>&1");
  EXPECT_NE(text.find("First sheet"), std::string::npos) << text;
  EXPECT_NE(text.find("Landscape sheet"), std::string::npos) << text;
  std::remove(file.c_str());
  // A raw job to a file keeps the bytes.
  std::string raw = std::string(tmpl) + "/raw.prn";
  d->BeginRawDoc(u"Raw", Utf8ToString(raw));
  // The length is given explicitly: escape, @, five letters and form feed make 8 bytes. Shell
  // trims nothing, so the comparison below covers the control bytes too.
  d->WriteRaw(std::string("\x1B@Hello\f", 8));
  d->EndRawDoc();
  EXPECT_EQ(Shell("cat '" + raw + "'"), std::string("\x1B@Hello\f", 8));
  std::remove(raw.c_str());
  // remove deletes a folder only when it is empty, hence after both files.
  std::remove(tmpl);
}

// What the printing service reports becomes papers, bins and defaults in the platform's
// numbers.
TEST(PrinterCaps, MediaBinsAndDefaultsTakePlatformNumbers) {
  TPrintServiceCaps in;
  // Sizes and margins are in hundredths of a millimetre, the margins in the order left, top,
  // right, bottom. Rows that leave the margins out exercise the defaults.
  in.Media = {
      {"iso_a4_210x297mm", u"A4", 21000, 29700, 300, 400, 500, 600},
      {"na_letter_8.5x11in", u"Letter", 21590, 27940},
      {"iso_a5_148x210mm", u"", 14800, 21000},
      {"om_card_100x150mm", u"Card", 10000, 15000},
      {"iso_a4_210x297mm.Borderless", u"A4 borderless", 20990, 29704},  // a second A4
      {"na_ledger_11x17in", u"Ledger", 27940, 43180},                   // first row of that size: 3
      {"zero", u"Zero", 0, 29700},
      {"negative", u"Negative", -100, 29700},
      {"absurd", u"Eleven metres", 1100000, 29700},
      {"huge-margins", u"Huge margins", 10000, 10000, 9000, -5, 6000, 20000},
      {"na_index-4x6_4x6in", u"Index", 10160, 15240},
      {"custom_148.52x209.9mm_148.52x209.9mm", u"", 14852, 20990},  // a second A5
  };
  // Known source names take fixed bin numbers, others are numbered from 257 in the order they
  // come: tray-7 gets 257, roll-1 gets 258. The repeated "auto" adds no second bin, so ten sources
  // make nine bins.
  in.Sources = {{"auto", u"Automatic"}, {"top", u"Upper"}, {"bottom", u""}, {"middle", u"Middle"},
                {"manual", u"Manual"},  {"envelope", u"Env"}, {"large-capacity", u"LCT"}, {"tray-7", u"Tray 7"},
                {"auto", u"again"},     {"roll-1", u"Roll"}};
  in.Sides = {"one-sided", "two-sided-short-edge", "bogus"};
  in.DefaultMedia = {"iso_a5_148x210mm", u"", 14800, 21000};
  in.DefaultOrientation = 4;
  in.DefaultSides = "two-sided-short-edge";
  in.DefaultSource = "tray-7";
  TPrinterCaps caps = MakePrinterCaps(in);

  // Three of the twelve media drop out for a zero, negative or excessive size. A sheet gets a
  // number from 257 upward when its size is not standard (the card) or when an earlier medium
  // already has the standard number (the borderless A4, the second A5).
  struct {
    const char* media;
    Integer number;
  } papers[] = {{"iso_a4_210x297mm", 9},   {"na_letter_8.5x11in", 1}, {"iso_a5_148x210mm", 11},
                {"om_card_100x150mm", 257}, {"iso_a4_210x297mm.Borderless", 258}, {"na_ledger_11x17in", 3},
                {"huge-margins", 259},      {"na_index-4x6_4x6in", 260},
                {"custom_148.52x209.9mm_148.52x209.9mm", 261}};
  // ASSERT, because the loop below indexes both lists up to this count.
  ASSERT_EQ(caps.Papers.size(), std::size(papers));
  for (size_t i = 0; i < std::size(papers); ++i) {
    EXPECT_EQ(caps.Papers[i].Media, papers[i].media);
    EXPECT_EQ(caps.Papers[i].Number, papers[i].number) << papers[i].media;
  }
  EXPECT_EQ(caps.Papers[0].Name, u"A4");
  // Without a name of the service's: the standard medium's short name, else the size.
  EXPECT_EQ(caps.Papers[2].Name, u"A5");
  // Sizes in a made-up name are rounded to whole millimetres: 148.52 becomes 149 and 209.9 becomes
  // 210.
  EXPECT_EQ(caps.Papers[8].Name, u"149 x 210 mm");
  EXPECT_DOUBLE_EQ(caps.Papers[0].Left, 3);
  EXPECT_DOUBLE_EQ(caps.Papers[0].Bottom, 6);
  // Margins: none negative, none larger than half the sheet.
  const TPrinterPaper& huge = caps.Papers[6];
  // The sheet is 100 mm wide, so the reported 90 mm is cut to 50; the top margin of -5 becomes 0.
  EXPECT_DOUBLE_EQ(huge.Left, 50);
  EXPECT_DOUBLE_EQ(huge.Top, 0);
  EXPECT_DOUBLE_EQ(huge.Right, 50);
  EXPECT_DOUBLE_EQ(huge.Bottom, 50);

  struct {
    const char* source;
    Integer number;
  } bins[] = {{"auto", 7},   {"top", 1},  {"bottom", 2},          {"middle", 3},  {"manual", 4},
              {"envelope", 5}, {"large-capacity", 11}, {"tray-7", 257}, {"roll-1", 258}};
  ASSERT_EQ(caps.Bins.size(), std::size(bins));
  for (size_t i = 0; i < std::size(bins); ++i) {
    EXPECT_EQ(caps.Bins[i].Source, bins[i].source);
    EXPECT_EQ(caps.Bins[i].Number, bins[i].number) << bins[i].source;
  }
  // A source reported with an empty name shows its keyword instead.
  EXPECT_EQ(caps.Bins[2].Name, u"bottom");

  // "bogus" is dropped, and two-sided-short-edge corresponds to DMDUP_HORIZONTAL.
  EXPECT_EQ(caps.Duplexes, (std::vector<Integer>{DMDUP_SIMPLEX, DMDUP_HORIZONTAL}));
  EXPECT_EQ(caps.DefaultPaper, 11);
  EXPECT_DOUBLE_EQ(caps.DefaultWidth, 148);
  EXPECT_EQ(caps.DefaultOrientation, poLandscape);
  EXPECT_EQ(caps.DefaultDuplex, DMDUP_HORIZONTAL);
  // The default bin is given by the number its source received in the list above, so the two have
  // to agree.
  EXPECT_EQ(caps.DefaultBin, 257);
  EXPECT_EQ(caps.DpiX, 600);  // no resolution reported
}

TEST(PrinterCaps, BadReportsStayWithinBounds) {
  // More than 256 media and sources keep the first 256.
  TPrintServiceCaps many;
  // Widths grow by 0.1 mm from 50 mm, so no two media have the same size and only the limit can
  // shorten the list. The last one kept has i = 255.
  for (int i = 0; i < 300; ++i) {
    many.Media.push_back({"m" + std::to_string(i), u"", 5000 + i * 10, 8000});
    many.Sources.push_back({"s" + std::to_string(i), u""});
  }
  // A resolution set to 0 stays 0, while a report that leaves it untouched gives 600.
  many.ResolutionX = 0;
  many.ResolutionY = 0;
  TPrinterCaps caps = MakePrinterCaps(many);
  EXPECT_EQ(caps.Papers.size(), 256u);
  EXPECT_EQ(caps.Papers.back().Media, "m255");
  EXPECT_EQ(caps.Bins.size(), 256u);
  EXPECT_EQ(caps.DpiX, 0);  // a printer that is not usable
  // No default medium: the first paper; nothing at all: A4 portrait, simplex, automatic bin.
  EXPECT_EQ(caps.DefaultPaper, caps.Papers[0].Number);
  TPrinterCaps none = MakePrinterCaps(TPrintServiceCaps());
  EXPECT_TRUE(none.Papers.empty());
  EXPECT_EQ(none.DefaultPaper, DMPAPER_A4);
  EXPECT_DOUBLE_EQ(none.DefaultHeight, 297);
  EXPECT_EQ(none.DefaultBin, DMBIN_AUTO);
  EXPECT_EQ(none.DefaultDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(none.DpiY, 600);
  // A default medium the list does not have, of a standard size, takes that paper's number.
  TPrintServiceCaps odd;
  odd.DefaultMedia = {"na_letter", u"", 21590, 27940};
  odd.ResolutionX = 1200;
  // The two axes are judged separately: 1200 is kept and -7 becomes 0.
  odd.ResolutionY = -7;
  TPrinterCaps oddCaps = MakePrinterCaps(odd);
  EXPECT_EQ(oddCaps.DefaultPaper, DMPAPER_LETTER);
  EXPECT_EQ(oddCaps.DpiX, 1200);
  EXPECT_EQ(oddCaps.DpiY, 0);
}

TEST(PrinterCaps, StandardPapersBySizeAndMediaNames) {
  EXPECT_EQ(StandardPaperBySize(210, 297), 9);
  // Small deviations still match, here 0.1 mm in width and 0.04 mm in height.
  EXPECT_EQ(StandardPaperBySize(209.9, 297.04), 9);
  EXPECT_EQ(StandardPaperBySize(215.9, 279.4), 1);
  EXPECT_EQ(StandardPaperBySize(297, 210), 0);  // only the table's own orientation
  // The same sheet upright, 279.4 x 431.8 mm, is number 3, as the ledger medium in the first caps
  // test shows.
  EXPECT_EQ(StandardPaperBySize(431.8, 279.4), 4);
  EXPECT_EQ(StandardPaperBySize(100, 150), 0);
  EXPECT_EQ(CustomMediaName(100, 150), "custom_100x150mm_100x150mm");
  // Decimals appear only where needed: 100 is written without any, 148.25 keeps both.
  EXPECT_EQ(CustomMediaName(100.5, 148.25), "custom_100.5x148.25mm_100.5x148.25mm");
}

// Jobs to a printer of the printing service: options, documents, splitting, refusal, abort.
class RecordingJobs : public ::testing::Test {
 protected:
  // State is shared with the installed service, so a test can change it later, for instance by
  // setting RefuseWith, and the running service obeys. TMPDIR is redirected before any job starts,
  // so that temporary files land in the counted folder.
  void SetUp() override {
    EnsureApp();
    State = std::make_shared<TRecordingState>();
    State->Printers.push_back({{u"Office", u"Room 2"}, OfficePrinterCaps()});
    State->Default = u"Office";
    Guard = TRecordingPrintService::Install(State);
    char tmpl[] = "/tmp/fenwic_printtmp_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    TempDir = tmpl;
    const char* old = std::getenv("TMPDIR");
    OldTmp = old ? old : "";
    setenv("TMPDIR", TempDir.c_str(), 1);
  }
  // An empty OldTmp stands for an unset variable. The previous printing service comes back a
  // little later, when the fixture is destroyed and releases Guard.
  void TearDown() override {
    if (OldTmp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", OldTmp.c_str(), 1);
    std::filesystem::remove_all(TempDir);
  }
  // Files left in the temporary folder.
  size_t TempFiles() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(TempDir)) ++n;
    return n;
  }
  // Draws one page and closes it; a document must already be open. A test that needs an open page
  // calls BeginPage itself.
  void Page(TPrintDevice& d, const String& text) {
    d.BeginPage();
    d.Canvas()->Font()->SetName(u"Arial");
    d.Canvas()->Font()->SetSize(12);
    d.Canvas()->TextOut(10, 10, text);
    d.EndPage();
  }

  std::shared_ptr<TRecordingState> State;
  std::unique_ptr<TRecordingPrintService::TGuard> Guard;
  std::string TempDir, OldTmp;
};

TEST_F(RecordingJobs, ThePrinterListAndItsCapabilities) {
  ASSERT_EQ(SystemPrinters().size(), 1u);
  EXPECT_EQ(SystemPrinters()[0].Port, u"Room 2");
  EXPECT_EQ(SystemDefaultPrinterName(), u"Office");
  EXPECT_THROW(TPrintDevice(u"Elsewhere"), EPrinter);
  TPrintDevice d(u"Office");
  EXPECT_EQ(d.Paper(), DMPAPER_A4);
  EXPECT_EQ(d.Bin(), DMBIN_AUTO);
  EXPECT_EQ(d.Duplex(), DMDUP_SIMPLEX);
  // A4 with 4.2-mm margins at 600 dpi.
  EXPECT_EQ(d.DeviceCaps(PHYSICALWIDTH), 4961);
  EXPECT_EQ(d.DeviceCaps(PHYSICALOFFSETX), 99);
  // The printable width is the sheet less both side margins: 4961 - 198 = 4763 pixels.
  EXPECT_EQ(d.DeviceCaps(HORZRES), 4961 - 2 * 99);
  // Landscape turns the margins with the sheet; a card has none.
  d.SetPaper(257, 0, 0, poLandscape);
  EXPECT_DOUBLE_EQ(d.PaperWidth(), 150);
  EXPECT_EQ(d.DeviceCaps(PHYSICALOFFSETY), 0);
}

TEST_F(RecordingJobs, SettingsBecomeTheJobsOptions) {
  TPrintDevice d(u"Office");
  // Width and height count only for paper 256, the user's own size, and are 0 elsewhere. Duplex 1,
  // 2 and 3 stand for one-sided, long edge and short edge. The handling of multiple documents is
  // expected only in the row with several copies.
  struct {
    Integer paper;
    double w, h;
    TPrinterOrientation orientation;
    Integer bin, duplex, copies;
    TPrintJobOptions expected;
  } cases[] = {
      {9, 0, 0, poPortrait, 7, 1, 1,
       {{"media", "iso_a4_210x297mm"}, {"orientation-requested", "3"}, {"media-source", "auto"},
        {"sides", "one-sided"}, {"copies", "1"}}},
      {1, 0, 0, poLandscape, 257, 2, 3,
       {{"media", "na_letter_8.5x11in"}, {"orientation-requested", "4"}, {"media-source", "tray-1"},
        {"sides", "two-sided-long-edge"}, {"copies", "3"},
        {"multiple-document-handling", "separate-documents-uncollated-copies"}}},
      {256, 100.5, 200, poPortrait, 4, 3, 1,
       {{"media", "custom_100.5x200mm_100.5x200mm"}, {"orientation-requested", "3"}, {"media-source", "manual"},
        {"sides", "two-sided-short-edge"}, {"copies", "1"}}},
      // A standard paper the printer does not list, and a bin it does not have.
      {8, 0, 0, poPortrait, 11, 1, 1,
       {{"media", "custom_297x420mm_297x420mm"}, {"orientation-requested", "3"}, {"sides", "one-sided"}, {"copies", "1"}}},
  };
  // One device serves all rows, so an option left over from the row before would show. The last
  // row must lose the media-source that the third one set.
  for (auto& c : cases) {
    d.SetPaper(c.paper, c.w, c.h, c.orientation);
    d.SetBin(c.bin);
    d.SetDuplex(c.duplex);
    d.SetCopies(c.copies);
    EXPECT_EQ(d.JobOptions(), c.expected) << "paper " << c.paper;
  }
}

TEST_F(RecordingJobs, ARunOfPagesWithEqualSettingsIsOneJob) {
  TPrintDevice d(u"Office");
  d.SetDuplex(DMDUP_VERTICAL);
  d.BeginDoc(u"Invoices");
  Page(d, u"One");
  Page(d, u"Two");
  d.SetPaper(DMPAPER_A4, 0, 0, poLandscape);  // another job from here on
  Page(d, u"Three");
  d.EndDoc();
  ASSERT_EQ(State->Jobs.size(), 2u);
  // The recording queue numbers jobs by their position, starting at 1, so these ids also prove the
  // order of creation.
  EXPECT_EQ(d.JobIds(), (std::vector<Integer>{1, 2}));
  for (const TRecordedJob& j : State->Jobs) {
    EXPECT_EQ(j.Title, u"Invoices");
    EXPECT_EQ(j.State, TRecordedJob::Completed);
    EXPECT_FALSE(j.Raw);
    EXPECT_EQ(j.Data.substr(0, 5), "%PDF-");
    EXPECT_EQ(j.Option("sides"), "two-sided-long-edge");
  }
  EXPECT_EQ(State->Jobs[0].Option("orientation-requested"), "3");
  EXPECT_EQ(State->Jobs[1].Option("orientation-requested"), "4");
  // The first job carries pages one and two, the second page three.
  std::string pdf = TempDir + "/check.pdf";
  // The temporary stream closes at the end of this statement, so pdftotext finds the file
  // complete.
  std::ofstream(pdf, std::ios::binary) << State->Jobs[0].Data;
  std::string text = Shell("pdftotext '" + pdf + "' - 2>&1");
  EXPECT_LT(text.find("One"), text.find("Two")) << text;
  EXPECT_EQ(text.find("Three"), std::string::npos);
  // The check file lies in the counted folder and has to go before TempFiles is asked.
  std::filesystem::remove(pdf);
  EXPECT_EQ(TempFiles(), 0u);
  // An empty title names the job "Document".
  d.BeginDoc(u"");
  Page(d, u"x");
  d.EndDoc();
  EXPECT_EQ(State->Jobs.back().Title, u"Document");
}

TEST_F(RecordingJobs, ARefusedJobRaisesAndLeavesNoFile) {
  TPrintDevice d(u"Office");
  // The recording queue looks at this only in FinishDocument, so the pages are accepted and the
  // refusal comes out of EndDoc.
  State->RefuseWith = u"Printer is out of order";
  d.BeginDoc(u"Refused");
  Page(d, u"Page");
  try {
    d.EndDoc();
    ADD_FAILURE() << "no exception";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"Printer is out of order");
  }
  EXPECT_FALSE(d.Printing());
  EXPECT_EQ(TempFiles(), 0u);
  // The recorder sets Canceled only in CancelJob, so the device itself must have withdrawn the job
  // after the refusal.
  EXPECT_EQ(State->Jobs[0].State, TRecordedJob::Canceled);
}

TEST_F(RecordingJobs, AbortCancelsTheJobAndRawJobsPassBytes) {
  TPrintDevice d(u"Office");
  d.BeginDoc(u"Aborted");
  Page(d, u"Page");
  // Left open on purpose: Abort has to work in the middle of a page as well.
  d.BeginPage();
  d.Abort();
  EXPECT_FALSE(d.Printing());
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_EQ(State->Jobs[0].State, TRecordedJob::Canceled);
  EXPECT_EQ(TempFiles(), 0u);
  // Abort before any page: no job at all.
  d.BeginDoc(u"Nothing");
  d.Abort();
  EXPECT_EQ(State->Jobs.size(), 1u);

  d.BeginRawDoc(u"Label");
  d.WriteRaw("^XA");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  // With the 3 bytes before it, the job holds 7.
  d.WriteRaw(std::string("\0^XZ", 4));
  d.EndRawDoc();
  ASSERT_EQ(State->Jobs.size(), 2u);
  EXPECT_TRUE(State->Jobs[1].Raw);
  EXPECT_EQ(State->Jobs[1].Data, std::string("^XA\0^XZ", 7));
  EXPECT_EQ(State->Jobs[1].State, TRecordedJob::Completed);
  // Raw jobs carry no page settings; media, sides and copies are left out altogether.
  EXPECT_TRUE(State->Jobs[1].Options.empty());
}

// With no scheduler listening, the list is empty and no printer opens.
TEST(NoScheduler, TheListIsEmpty) {
  // The process id keeps the name apart from other runs; nothing creates this socket, so
  // connecting fails.
  std::string sock = "/tmp/fenwic-no-cups-" + std::to_string(getpid()) + ".sock";
  const char* old = std::getenv("CUPS_SERVER");
  std::string oldServer = old ? old : "";
  setenv("CUPS_SERVER", sock.c_str(), 1);
  cupsSetServer(sock.c_str());
  EXPECT_TRUE(SystemPrinters().empty());
  EXPECT_TRUE(SystemDefaultPrinterName().empty());
  EXPECT_THROW(TPrintDevice(u"fenwic-pdf"), EPrinter);
  if (oldServer.empty())
    unsetenv("CUPS_SERVER");
  else
    setenv("CUPS_SERVER", oldServer.c_str(), 1);
  // Null drops the test's server, and libcups works out its default again from the environment
  // restored just above.
  cupsSetServer(nullptr);
}

}  // namespace
