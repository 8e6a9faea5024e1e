// The report library's printers: the virtual printer, the printer list and its default,
// printers over a recording printing service (papers, bins, the duplex and bin mapping of
// jobs, refused and aborted jobs, the properties dialog), the printer canvas, the standard
// paper table and the engine's printer hooks.
#include "fenwic_build_paths.h"
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPrinter.h"
#include "report/model/frxClassHooks.h"
#include "tests/platform/print/PrintTestUtil.h"
#include "tests/platform/print/RecordingPrintService.h"

// Runs the printer list, its printers and the canvas against a recording print service, whose
// shared State holds the printers on offer, the default name, a refusal text and the jobs
// received. A test fills State and installs the service before it builds a TfrxPrinters, then
// sends a job through BeginDoc, SetPrintParams, BeginPage, EndPage and EndDoc and reads its
// options back from State->Jobs. Tests of the virtual printer point libcups at a dead socket or
// build one directly. The string here makes LeakSanitizer ignore leaks whose stack passes through
// libfontconfig or libcups.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libcups\n"; }

namespace {

// Points libcups at a socket where no scheduler listens, for the fixture's lifetime.
struct TNoScheduler {
  // An unset CUPS_SERVER is kept as an empty string, which tells the destructor to unset the
  // variable instead of restoring it.
  std::string Old;
  TNoScheduler() {
    const char* old = std::getenv("CUPS_SERVER");
    Old = old ? old : "";
    // The process id keeps the path apart from that of another test process running at the same
    // time.
    std::string sock = "/tmp/fenwic-no-cups-" + std::to_string(getpid()) + ".sock";
    setenv("CUPS_SERVER", sock.c_str(), 1);
    // libcups may already hold a server name for this thread, and then the changed environment
    // would go unnoticed, so the name is set directly as well.
    cupsSetServer(sock.c_str());
  }
  ~TNoScheduler() {
    if (Old.empty())
      unsetenv("CUPS_SERVER");
    else
      setenv("CUPS_SERVER", Old.c_str(), 1);
    // Null drops the name set in the constructor, so libcups looks up its default server again.
    cupsSetServer(nullptr);
  }
};

// State is shared between the test and the installed service, so a test can change the default
// printer or the refusal after installing and the service sees it. Guard stays empty until a test
// installs a service. It is declared last and so destroyed first, while State and Dialogs still
// exist.
struct PrinterFixture : ::testing::Test {
  TTestDialogResponder Dialogs;
  std::shared_ptr<TRecordingState> State = std::make_shared<TRecordingState>();
  std::unique_ptr<TRecordingPrintService::TGuard> Guard;

  void SetUp() override {
    Application->Initialize();
  }
  // A recording service with the office printer (and a second one) installed.
  void InstallOffice(const String& defaultName = u"Office") {
    // Label goes in first so that Office gets index 1. A test can then tell a default that was
    // found from the fallback to index 0.
    State->Printers.push_back({{u"Label", u""}, OfficePrinterCaps()});
    State->Printers.push_back({{u"Office", u"Room 2"}, OfficePrinterCaps()});
    State->Default = defaultName;
    Guard = TRecordingPrintService::Install(State);
  }
  // Turns a list of papers or bins into pairs of number and name. The number travels in the
  // Objects slot beside each string, so one comparison checks numbers, names and order.
  static std::vector<std::pair<Integer, String>> Entries(TStrings* list) {
    std::vector<std::pair<Integer, String>> out;
    for (Integer i = 0; i < list->Count(); ++i) out.emplace_back(ObjectToNumber(list->Objects(i)), list->Strings(i));
    return out;
  }
};

TEST_F(PrinterFixture, WithoutASchedulerTheVirtualPrinterStandsIn) {
  // Must stand before the list: the socket is then in place when the list is built, and is put
  // back after the list is gone.
  TNoScheduler none;
  TfrxPrinters list;
  EXPECT_FALSE(list.HasPhysicalPrinters());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.PrinterIndex(), 0);
  TfrxCustomPrinter* p = list.Printer();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->InheritsFrom(TfrxVirtualPrinter::StaticClass()));
  EXPECT_EQ(p->Name(), u"Virtual");
  EXPECT_EQ(p->Port(), u"");
  EXPECT_EQ(list.Printers()->Strings(0), u"Virtual");
  EXPECT_TRUE(p->Initialized());
  EXPECT_EQ(p->DPI(), Point(600, 600));
  EXPECT_EQ(p->DefPaper(), DMPAPER_A4);
  EXPECT_EQ(p->DefOrientation(), poPortrait);
  EXPECT_EQ(p->DefPaperWidth(), 210);
  EXPECT_EQ(p->DefPaperHeight(), 297);
  // Until SetViewParams the sheet itself is not set.
  EXPECT_EQ(p->Paper(), 0);
  EXPECT_EQ(p->PaperWidth(), 0);
  EXPECT_EQ(p->LeftMargin(), 0);
  EXPECT_EQ(p->Bin(), -1);
  EXPECT_EQ(p->Duplex(), -1);
  // The papers: "Custom" (256), then the table's, unnamed.
  ASSERT_EQ(p->Papers()->Count(), 1 + PAPERCOUNT);
  EXPECT_EQ(p->Papers()->Strings(0), u"Custom");
  EXPECT_EQ(ObjectToNumber(p->Papers()->Objects(0)), 256);
  EXPECT_EQ(ObjectToNumber(p->Papers()->Objects(9)), 9);
  // The table has no papers 48 and 49, so index and number part here: entry 9 is paper 9, but
  // entry 48 is already paper 50.
  EXPECT_EQ(ObjectToNumber(p->Papers()->Objects(48)), 50);
  EXPECT_EQ(p->Papers()->Strings(9), u"");
  ASSERT_EQ(p->Bins()->Count(), 1);
  EXPECT_EQ(p->Bins()->Strings(0), u"Default");
  // Lookups in the list.
  EXPECT_EQ(list.IndexOf(u"VIRTUAL"), 0);
  EXPECT_EQ(list.IndexOf(u"Other"), -1);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  EXPECT_EQ(list.GetItem(1), nullptr);
  // Writes outside the list are refused.
  list.SetPrinterIndex(5);
  EXPECT_EQ(list.PrinterIndex(), 0);
  list.SetPrinterIndex(-2);
  EXPECT_EQ(list.PrinterIndex(), 0);
  // Jobs do nothing.
  p->BeginDoc();
  p->BeginPage();
  p->EndPage();
  p->EndDoc();
  EXPECT_FALSE(p->Printing());
}

TEST_F(PrinterFixture, TheVirtualPrinterLaysOutTheSheetAskedFor) {
  TfrxVirtualPrinter p(u"Virtual", u"");
  p.Init();
  // Each case holds the arguments of SetViewParams and the sheet they must give. A paper of the
  // table brings its own size, swapped for landscape: 210 x 297 becomes 297 x 210. Paper 256 keeps
  // the width and height as passed, so 150 x 100 in landscape stays 150 x 100.
  struct {
    Integer paper;
    Extended w, h;
    TPrinterOrientation orientation;
    Integer expectedPaper;
    Extended expectedW, expectedH;
  } cases[] = {
      {9, 0, 0, poPortrait, 9, 210, 297},
      {9, 0, 0, poLandscape, 9, 297, 210},
      {256, 100, 150, poPortrait, 256, 100, 150},
      {48, 100, 150, poPortrait, 256, 100, 150},  // not in the table: as 256
      {11, 1, 1, poPortrait, 11, 148, 210},       // the table's size wins
      {256, 150, 100, poLandscape, 256, 150, 100},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper);
    p.SetViewParams(c.paper, c.w, c.h, c.orientation);
    EXPECT_EQ(p.Paper(), c.expectedPaper);
    EXPECT_EQ(p.PaperWidth(), c.expectedW);
    EXPECT_EQ(p.PaperHeight(), c.expectedH);
    EXPECT_EQ(p.Orientation(), c.orientation);
    EXPECT_EQ(p.LeftMargin(), 5);
    EXPECT_EQ(p.TopMargin(), 5);
    EXPECT_EQ(p.RightMargin(), 5);
    EXPECT_EQ(p.BottomMargin(), 5);
  }
  // Bin 3 is not in this printer's list of bins, and it is taken over unchecked.
  p.SetPrintParams(9, 0, 0, poPortrait, 3, 1, 1);
  EXPECT_EQ(p.Bin(), 3);
  // Its canvas measures the sheet at 600 dpi.
  p.SetViewParams(9, 0, 0, poPortrait);
  // 210 mm / 25.4 * 600 = 4960.6, rounded to 4961 dots. The 5 mm margin gives 118.1, so an offset
  // of 118.
  EXPECT_EQ(p.Canvas()->GetDeviceCaps(PHYSICALWIDTH), 4961);
  EXPECT_EQ(p.Canvas()->GetDeviceCaps(PHYSICALOFFSETX), 118);
  EXPECT_TRUE(p.Canvas()->IsPrinter());
}

TEST_F(PrinterFixture, NamesAndNumbersOfPapersAndBins) {
  TfrxVirtualPrinter p(u"Virtual", u"");
  p.Init();
  // Init gives the virtual printer just the "Default" bin, so a second one is added for the
  // lookups to find.
  p.Bins()->AddObject(u"Upper tray", NumberToObject(1));
  p.Papers()->Strings(9);
  // The table's papers have no names on this printer, so entry 9 needs one before "A4" can be
  // looked up.
  p.Papers()->SetStrings(9, u"A4");
  struct {
    const char16_t* name;
    Integer bin, paper;
  } names[] = {{u"Upper tray", 1, 256}, {u"UPPER TRAY", 1, 256}, {u"A4", 7, 9}, {u"a4", 7, 9},
               {u"Default", 7, 256},    {u"Custom", 7, 256},     {u"Nothing", 7, 256}};
  // Each name is tried both as a bin and as a paper. A name missing from the list asked falls back
  // to bin 7 or paper 256, so "Upper tray" is bin 1 but paper 256.
  for (auto& n : names) {
    EXPECT_EQ(p.BinNameToNumber(n.name), n.bin) << StringToUtf8(n.name);
    EXPECT_EQ(p.PaperNameToNumber(n.name), n.paper) << StringToUtf8(n.name);
  }
  // The index lookups go from number to place in the list and have no fallback: bin 7 is entry 0,
  // while the unknown bin 2 gives -1.
  EXPECT_EQ(p.BinIndex(1), 1);
  EXPECT_EQ(p.BinIndex(7), 0);
  EXPECT_EQ(p.BinIndex(2), -1);
  EXPECT_EQ(p.PaperIndex(9), 9);
  EXPECT_EQ(p.PaperIndex(256), 0);
  EXPECT_EQ(p.PaperIndex(48), -1);

  Extended w = -1, h = -1;
  EXPECT_TRUE(FindStandardPaper(9, w, h));
  EXPECT_EQ(w, 210);
  EXPECT_EQ(h, 297);
  EXPECT_TRUE(FindStandardPaper(26, w, h));
  // 863.6 has no exact binary form, so a plain double literal would not equal the Extended value
  // from the table.
  EXPECT_EQ(w, 863.6L);
  // The -1 marks show that a failed lookup leaves both output arguments untouched.
  w = h = -1;
  EXPECT_FALSE(FindStandardPaper(48, w, h));
  EXPECT_FALSE(FindStandardPaper(256, w, h));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

TEST_F(PrinterFixture, TheDefaultPrinterIsCurrentElsePrinterZero) {
  // Office sits at index 1 and is found in either case. An empty default or the name of a printer
  // that is not installed selects index 0.
  struct {
    const char16_t* defaultName;
    Integer current;
  } cases[] = {{u"Office", 1}, {u"office", 1}, {u"", 0}, {u"Gone", 0}};
  InstallOffice();
  for (auto& c : cases) {
    // The service stays installed over the whole loop. Changing State is enough, because each
    // round builds a new list that reads the default again.
    State->Default = c.defaultName;
    TfrxPrinters list;
    EXPECT_TRUE(list.HasPhysicalPrinters());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.PrinterIndex(), c.current) << StringToUtf8(c.defaultName);
    EXPECT_TRUE(list.Printer()->Initialized());
    EXPECT_FALSE(list.GetItem(1 - c.current)->Initialized());  // only the current one
    EXPECT_EQ(list.GetItem(1)->Port(), u"Room 2");
  }
}

TEST_F(PrinterFixture, APrinterListsItsPapersBinsAndDefaults) {
  InstallOffice();
  TfrxPrinters list;
  TfrxCustomPrinter* p = list.Printer();
  ASSERT_EQ(p->Name(), u"Office");
  // Custom comes first as 256. Papers with a standard number keep it, while Card gets 257, the
  // next number after 256. Tray 1 below has 257 too: papers and bins are numbered apart, so a
  // number means nothing without its list.
  EXPECT_EQ(Entries(p->Papers()), (std::vector<std::pair<Integer, String>>{
                                      {256, u"Custom"}, {9, u"A4"}, {1, u"US Letter"}, {11, u"A5"}, {257, u"Card"}}));
  // "auto" is the first entry's bin 7 already.
  EXPECT_EQ(Entries(p->Bins()), (std::vector<std::pair<Integer, String>>{
                                    {7, u"Default"}, {257, u"Tray 1"}, {4, u"Manual feed"}}));
  EXPECT_EQ(p->DefPaper(), 9);
  EXPECT_EQ(p->Paper(), 9);
  EXPECT_EQ(p->DefPaperWidth(), 210);
  EXPECT_EQ(p->DefPaperHeight(), 297);
  EXPECT_EQ(p->DefOrientation(), poPortrait);
  EXPECT_EQ(p->DefBin(), 7);
  EXPECT_EQ(p->DefDuplex(), 1);
  EXPECT_EQ(p->DPI(), Point(600, 600));
  EXPECT_EQ(p->LeftMargin(), 4);  // 4.2 mm
  EXPECT_EQ(p->RightMargin(), 4);
  // -1 means that no bin or duplex has been chosen on the printer itself; DefBin and DefDuplex
  // hold the device's own settings.
  EXPECT_EQ(p->Bin(), -1);
  EXPECT_EQ(p->Duplex(), -1);
  // Layout settings.
  p->SetViewParams(11, 0, 0, poLandscape);
  EXPECT_EQ(p->Paper(), 11);
  EXPECT_EQ(p->PaperWidth(), 210);
  EXPECT_EQ(p->PaperHeight(), 148);
  EXPECT_EQ(p->Orientation(), poLandscape);
  p->SetViewParams(256, 100, 150, poPortrait);
  EXPECT_EQ(p->Paper(), 256);
  EXPECT_EQ(p->PaperWidth(), 100);
  EXPECT_EQ(p->LeftMargin(), 4);  // the margins of A4
  // A number that is no paper at all leaves the sheet as it was.
  p->SetViewParams(9, 0, 0, poPortrait);
  // The virtual printer takes 48 as paper 256. Here the whole call is dropped, including the
  // landscape orientation passed with it.
  p->SetViewParams(48, 0, 0, poLandscape);
  EXPECT_EQ(p->Paper(), 9);
  EXPECT_EQ(p->Orientation(), poPortrait);
}

// A printer that reports 0 dpi still enters the list and becomes current, but it stays
// uninitialized. Building the list shows a message instead of throwing; the exception comes when a
// job is begun.
TEST_F(PrinterFixture, AResolutionOfZeroIsNotAValidPrinter) {
  TPrintServiceCaps caps = OfficePrinterCaps();
  caps.ResolutionX = caps.ResolutionY = 0;
  State->Printers.push_back({{u"Broken", u""}, caps});
  State->Default = u"Broken";
  Guard = TRecordingPrintService::Install(State);
  TfrxPrinters list;
  ASSERT_EQ(list.PrinterIndex(), 0);
  EXPECT_FALSE(list.Printer()->Initialized());
  EXPECT_EQ(list.Printer()->Papers()->Count(), 1);
  // Stops the test here if no dialog was shown, since LastShown would then have nothing to return.
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.LastShown().Text, u"Printer selected is not valid");
  EXPECT_THROW(list.Printer()->BeginDoc(), EPrinter);
}

// The report's duplex and bin become the job's sides and media-source.
TEST_F(PrinterFixture, DuplexAndBinReachTheJob) {
  InstallOffice();
  TfrxPrinters list;
  auto* p = static_cast<TfrxPrinter*>(list.Printer());
  // The report's duplex counts from dmNone = 0, the device's from simplex = 1, so the two must be
  // mapped and not copied: dmVertical is 1 in the report and 2 on the device.
  struct {
    Integer bin, duplex;  // as the report gives them (duplex: dmNone .. dmSimplex)
    const char* source;
    const char* sides;
    bool duplexFlag;
  } cases[] = {
      {7, 0, "auto", "one-sided", false},                // the defaults
      {7, 1, "auto", "two-sided-long-edge", true},       // dmVertical: 2
      {257, 2, "tray-1", "two-sided-short-edge", true},  // dmHorizontal: 3
      {4, 3, "manual", "one-sided", false},              // dmSimplex: 1
  };
  for (auto& c : cases) {
    // Emptied in each round so that Jobs[0] is the job of this case and not of an earlier one.
    State->Jobs.clear();
    p->SetTitle(u"Case");
    p->BeginDoc();
    // Comes after BeginDoc and before BeginPage, so the job is open and its first page already has
    // these settings.
    p->SetPrintParams(9, 210, 297, poPortrait, c.bin, c.duplex, 1);
    // The duplex field is marked in the two-sided cases alone. With dmNone and dmSimplex it stays
    // unmarked, and the job goes out one-sided.
    EXPECT_EQ(bool(p->DeviceMode().Fields & TfrxDeviceMode::DM_DUPLEX), c.duplexFlag);
    p->BeginPage();
    p->Canvas()->TextOut(10, 10, u"x");
    p->EndPage();
    p->EndDoc();
    ASSERT_EQ(State->Jobs.size(), 1u);
    EXPECT_EQ(State->Jobs[0].Option("media-source"), c.source);
    EXPECT_EQ(State->Jobs[0].Option("sides"), c.sides);
    EXPECT_EQ(State->Jobs[0].Option("media"), "iso_a4_210x297mm");
    EXPECT_EQ(State->Jobs[0].Title, u"Case");
  }
  // Copies and a size of the user's own, landscape.
  State->Jobs.clear();
  // An empty title is replaced by the library's default title, which is checked below.
  p->SetTitle(u"");
  p->BeginDoc();
  p->SetPrintParams(256, 150, 100, poLandscape, 7, 0, 3);
  // The device mode describes the upright sheet in tenths of a millimetre: 150 x 100 mm in
  // landscape is a sheet 100 mm wide and 150 mm long, so 1000 and 1500. The media name below
  // follows the same upright sheet.
  EXPECT_EQ(p->DeviceMode().PaperLength, 1500);
  EXPECT_EQ(p->DeviceMode().PaperWidth, 1000);
  EXPECT_EQ(p->Paper(), 256);
  // The printer's own size stays as the report lays it out, wide side across, unlike the device
  // mode.
  EXPECT_EQ(p->PaperWidth(), 150);
  EXPECT_EQ(p->PaperHeight(), 100);
  p->BeginPage();
  p->EndPage();
  p->EndDoc();
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_EQ(State->Jobs[0].Title, u"Dira Zezari Document");
  EXPECT_EQ(State->Jobs[0].Option("media"), "custom_100x150mm_100x150mm");
  // 4 is the IPP value for landscape.
  EXPECT_EQ(State->Jobs[0].Option("orientation-requested"), "4");
  EXPECT_EQ(State->Jobs[0].Option("copies"), "3");
}

TEST_F(PrinterFixture, ThePropertiesDialogChoiceLastsUntilEndDoc) {
  InstallOffice();
  TfrxPrinters list;
  auto* p = static_cast<TfrxPrinter*>(list.Printer());
  // PropertiesDlg does not return until the form is closed, so the clicks are queued first and run
  // while the form is open.
  Application->QueueCall([] {
    auto* form = dynamic_cast<TfrxPrinterPropertiesForm*>(Screen->ActiveForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->BinCB->Items()->Count(), 3);
    EXPECT_EQ(form->DuplexCB->Items()->Count(), 3);
    form->BinCB->SetItemIndex(2);     // Manual feed
    form->DuplexCB->SetItemIndex(2);  // short edge
    form->OkB->Click();
  });
  p->PropertiesDlg();
  // The third bin of the list, Manual feed, has number 4, and the short edge is 3 in the device's
  // numbering.
  EXPECT_EQ(p->Bin(), 4);
  EXPECT_EQ(p->Duplex(), 3);
  // Bin 7 and any duplex of the report give way to the dialog's choice.
  for (int job = 0; job < 2; ++job) {
    State->Jobs.clear();
    p->BeginDoc();
    p->SetPrintParams(9, 210, 297, poPortrait, 7, 1, 1);
    p->BeginPage();
    p->EndPage();
    p->EndDoc();
    ASSERT_EQ(State->Jobs.size(), 1u);
    EXPECT_EQ(State->Jobs[0].Option("media-source"), job == 0 ? "manual" : "auto");
    EXPECT_EQ(State->Jobs[0].Option("sides"), job == 0 ? "two-sided-short-edge" : "two-sided-long-edge");
    if (job == 0) {
      EXPECT_EQ(p->Bin(), -1);
      EXPECT_EQ(p->Duplex(), -1);
    }
  }
  // Cancel changes nothing.
  Application->QueueCall([] { static_cast<TfrxPrinterPropertiesForm*>(Screen->ActiveForm())->CancelB->Click(); });
  p->PropertiesDlg();
  EXPECT_EQ(p->Bin(), -1);
}

TEST_F(PrinterFixture, ARefusedOrAbortedJobEndsThePrinting) {
  InstallOffice();
  TfrxPrinters list;
  auto* p = static_cast<TfrxPrinter*>(list.Printer());
  // The refusal comes out in EndDoc. The calls before it run as in a good job, so they stand
  // outside the try block.
  State->RefuseWith = u"client-error-document-format-not-supported";
  p->BeginDoc();
  p->SetPrintParams(9, 210, 297, poPortrait, 257, 1, 1);
  p->BeginPage();
  p->EndPage();
  try {
    p->EndDoc();
    ADD_FAILURE() << "a refused job counted as printed";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), u"client-error-document-format-not-supported");
  }
  EXPECT_FALSE(p->Printing());
  // Bin 257 was set for this job. The default source is back even though EndDoc threw, so the next
  // job does not inherit the tray.
  EXPECT_EQ(p->DeviceMode().DefaultSource, p->DefBin());

  State->RefuseWith.clear();
  State->Jobs.clear();
  p->BeginDoc();
  p->BeginPage();
  // An aborted job still reaches the service and is recorded there as canceled.
  p->Abort();
  EXPECT_FALSE(p->Printing());
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_EQ(State->Jobs[0].State, TRecordedJob::Canceled);

  // A raw job passes its bytes.
  State->Jobs.clear();
  p->SetTitle(u"Raw");
  p->BeginRAWDoc();
  // The escape ends at '@', which is no hex digit, so the data starts with the single byte 0x1B.
  p->WriteRAWDoc("\x1b@text");
  p->EndRAWDoc();
  ASSERT_EQ(State->Jobs.size(), 1u);
  EXPECT_TRUE(State->Jobs[0].Raw);
  EXPECT_EQ(State->Jobs[0].Data, "\x1b@text");
}

TEST_F(PrinterFixture, TheCanvasFontFollowsThePrintersResolution) {
  TfrxVirtualPrinter v(u"Virtual", u"");
  v.Init();
  TfrxPrinterCanvas* c = v.Canvas();
  // The resolution is set before the size because the height comes from both: 10 points * 96 / 72
  // = 13.3, so -13.
  c->Font()->SetPixelsPerInch(96);
  c->Font()->SetSize(10);
  EXPECT_EQ(c->Font()->Height(), -13);
  // About to draw: the font takes 600 dpi, keeping 10 points (the virtual printer has no page).
  EXPECT_ANY_THROW(c->LineTo(10, 10));
  EXPECT_EQ(c->Font()->PixelsPerInch(), 600);
  EXPECT_EQ(c->Font()->Size(), 10);
  // 10 points * 600 / 72 = 83.3, so -83. Keeping the old height of -13 would have shrunk the text
  // to under 2 points.
  EXPECT_EQ(c->Font()->Height(), -83);

  // On a printer's page the same happens before the text is drawn.
  InstallOffice();
  TfrxPrinters list;
  TfrxCustomPrinter* p = list.Printer();
  p->BeginDoc();
  p->BeginPage();
  // At 72 dpi, 12 points are 12 dots high. Drawing the text moves the font to 600 dpi, where 12 *
  // 600 / 72 = 100.
  p->Canvas()->Font()->SetPixelsPerInch(72);
  p->Canvas()->Font()->SetSize(12);
  p->Canvas()->TextOut(0, 0, u"Sized");
  EXPECT_EQ(p->Canvas()->Font()->PixelsPerInch(), 600);
  EXPECT_EQ(p->Canvas()->Font()->Height(), -100);
  p->EndPage();
  p->EndDoc();
}

TEST_F(PrinterFixture, TheEngineFillsThePrinterHooks) {
  InstallOffice();
  // Shuts the engine down first so that the hooks start out empty, whatever ran earlier in this
  // process.
  frxEngineShutdown();
  EXPECT_FALSE(frxPrinterHooks().DefPaper);
  frxEngineStartup();
  EXPECT_TRUE(frxEngineStarted());
  TfrxPrinters* list = GetPrinterList();
  // The list is shared: a second call returns the same object, so a printer chosen through the
  // hooks shows in it.
  EXPECT_EQ(list, GetPrinterList());
  ASSERT_EQ(list->Printer()->Name(), u"Office");
  EXPECT_EQ(frxDefPaper(), 9);
  EXPECT_EQ(frxDefPaperWidth(), 210);
  EXPECT_EQ(frxDefPaperHeight(), 297);
  EXPECT_EQ(frxDefOrientation(), poPortrait);
  Extended w = 0, h = 0;
  EXPECT_TRUE(frxFindStandardPaper(11, w, h));
  EXPECT_EQ(w, 148);
  EXPECT_FALSE(frxFindStandardPaper(49, w, h));
  // An unknown name returns false and leaves the current printer alone. A known one matches in any
  // case, becomes current and is initialized.
  EXPECT_FALSE(frxSelectPrinter(u"Nowhere"));
  EXPECT_EQ(list->PrinterIndex(), 1);
  EXPECT_TRUE(frxSelectPrinter(u"label"));
  EXPECT_EQ(list->PrinterIndex(), 0);
  EXPECT_TRUE(list->Printer()->Initialized());
  list->SetPrinterIndex(1);
  frxEngineShutdown();
  EXPECT_FALSE(frxPrinterHooks().SelectPrinter);
  // Office is still installed, but with the hook emptied the call has nothing to ask and returns
  // false.
  EXPECT_FALSE(frxSelectPrinter(u"Office"));
}

}  // namespace

namespace {

// report-run --printers lists the printer list; without a scheduler, the virtual printer.
TEST(ReportRun, ListsTheVirtualPrinterWithoutAScheduler) {
  // The tool runs as its own process, so the variable is set on its command line and this process
  // keeps its environment.
  std::string out = printtest::Shell("CUPS_SERVER=/tmp/fenwic-no-cups.sock '" REPORT_RUN "' --printers 2>&1");
  EXPECT_NE(out.find("printer\tVirtual\n  port\t\n  default\tyes\n  kind\tvirtual\n  resolution\t600 x 600\n"
                     "  default paper\t9\t210 x 297 mm\tportrait\n"),
            std::string::npos)
      << out;
  // The two tabs after the number enclose the paper's empty name.
  EXPECT_NE(out.find("  paper\t9\t\t210 x 297 mm\tmargins 5 5 5 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  paper\t26\t\t863.6 x 1117.6 mm\tmargins 5 5 5 5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  bin\t7\tDefault\n"), std::string::npos) << out;
  size_t papers = 0;
  // Two spaces before the word keep the "default paper" line out of the count, as it has one space
  // there.
  for (size_t at = out.find("  paper\t"); at != std::string::npos; at = out.find("  paper\t", at + 1)) ++papers;
  EXPECT_EQ(papers, 66u);
  EXPECT_NE(printtest::Shell("'" REPORT_RUN "' --bogus 2>&1").find("usage: report-run --printers"), std::string::npos);
}

}  // namespace
