// The shared pieces of the export dialogs and the picture exports' dialog: the page-range
// group and its key filter, the mapping to the filter on OK, the save dialog, the checks of
// the numbers, mirroring, F1.
#include <gtest/gtest.h>

#include "platform/ui/DialogService.h"
#include "platform/ui/ShellAPI.h"
#include "platform/ui/UITest.h"
#include "platform/ui/UITypes.h"
#include "report/export/frxExportImage.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/HelpTopicCapture.h"

using namespace exporttest;

namespace {

// Works the picture export dialog and its helpers from code, with no user present. Most tests
// build an export filter, set its values, hand it to a dialog with SetFilter, which fills the
// controls, and then read back the controls or, after Store, the filter. One test goes through
// ShowModal, where scripted answers and queued calls stand in for the user. SetFilter comes after
// the filter's values are set, and the filter is declared before the dialog so that it outlives
// it.
TEST(ExportDialog, PageNumbersKeyFilter) {
  for (Char c : std::u16string(u"0123456789,-")) EXPECT_TRUE(frxPageNumbersKeyAllowed(c)) << char(c);
  // Backspace arrives as a character too, so the filter has to let it through or the field could
  // not be corrected.
  EXPECT_TRUE(frxPageNumbersKeyAllowed(Char(VK_BACK)));
  for (Char c : std::u16string(u"a ;.+x")) EXPECT_FALSE(frxPageNumbersKeyAllowed(c)) << char(c);
}

TEST(ExportDialog, CaptionsFromTheStringTablesAndTheFiltersValues) {
  TfrxJPEGExport jpeg(nullptr);
  jpeg.SetJPEGQuality(75);
  jpeg.SetResolution(150);
  jpeg.SetCropImages(true);
  // A filter that already has page numbers opens the dialog with the Pages button chosen; the TIFF
  // filter below has none and opens with All.
  jpeg.SetPageNumbers(u"2-3");
  TfrxIMGExportDialog d(nullptr);
  d.SetFilter(&jpeg);
  EXPECT_EQ(U8(d.Caption()), "Export Settings");
  EXPECT_EQ(d.ClientWidth(), 277);
  EXPECT_EQ(d.ClientHeight(), 303);
  EXPECT_EQ(d.BorderStyle(), bsDialog);
  EXPECT_TRUE(d.KeyPreview());
  EXPECT_EQ(U8(d.OK->Caption()), "OK");
  EXPECT_EQ(U8(d.Cancel->Caption()), "Cancel");
  EXPECT_EQ(U8(d.Range.GroupPageRange->Caption()), "Page range");
  EXPECT_EQ(U8(d.Range.AllRB->Caption()), "All");
  EXPECT_EQ(U8(d.Range.CurPageRB->Caption()), "Current page");
  EXPECT_EQ(U8(d.Range.PageNumbersRB->Caption()), "Pages:");
  EXPECT_EQ(U8(d.GroupBox1->Caption()), " Image settings ");
  EXPECT_EQ(U8(d.Label2->Caption()), "JPEG quality");
  EXPECT_EQ(U8(d.Label1->Caption()), "Resolution (dpi)");
  EXPECT_EQ(U8(d.SeparateCB->Caption()), "Separate files");
  EXPECT_EQ(U8(d.CropPage->Caption()), "Crop pages");
  EXPECT_EQ(U8(d.Mono->Caption()), "Monochrome");
  EXPECT_EQ(U8(d.Quality->Text()), "75");
  EXPECT_TRUE(d.Quality->Enabled());
  EXPECT_EQ(U8(d.Resolution->Text()), "150");
  EXPECT_TRUE(d.CropPage->Checked());
  EXPECT_TRUE(d.SeparateCB->Checked());
  EXPECT_EQ(U8(d.Range.PageNumbersE->Text()), "2-3");
  EXPECT_TRUE(d.Range.PageNumbersRB->Checked());
  EXPECT_EQ(U8(d.SaveDialog1->Filter()), "Jpeg image (*.jpg)|*.jpg");

  // The TIFF export has no quality; a slave export has no separate files.
  TfrxTIFFExport tiff(nullptr);
  // Has to come before SetFilter, which sets up the separate-files box from it. The box is then
  // unchecked as well as hidden, so its value reads as false.
  tiff.SetSlaveExport(true);
  TfrxIMGExportDialog t(nullptr);
  t.SetFilter(&tiff);
  EXPECT_FALSE(t.Quality->Enabled());
  EXPECT_FALSE(t.SeparateCB->Visible());
  EXPECT_FALSE(t.SeparateCB->Checked());
  EXPECT_TRUE(t.Range.AllRB->Checked());
}

TEST(ExportDialog, OKMapsTheRangeAndTheSettingsToTheFilter) {
  struct {
    int Radio;  // 0 all, 1 current page, 2 pages
    const char* Edit;
    bool CurPage;
    // The text "5" stays in the field for the first two rows and must be ignored there; it counts
    // only when the Pages button is chosen.
    const char* PageNumbers;
  } cases[] = {{0, "5", false, ""}, {1, "5", true, ""}, {2, "1,3-4", false, "1,3-4"}};
  for (auto& c : cases) {
    TfrxJPEGExport jpeg(nullptr);
    // An old range is put in first to show that Store clears it: with All chosen, the result is
    // empty, neither "9" nor the "5" in the field.
    jpeg.SetPageNumbers(u"9");
    TfrxIMGExportDialog d(nullptr);
    d.SetFilter(&jpeg);
    // The button is chosen after the text is set, so the choice stands even if a change of the
    // text selects Pages.
    d.Range.PageNumbersE->SetText(Utf8ToString(c.Edit));
    (c.Radio == 0 ? d.Range.AllRB : c.Radio == 1 ? d.Range.CurPageRB : d.Range.PageNumbersRB)->SetChecked(true);
    d.Quality->SetText(u"55");
    d.Resolution->SetText(u"300");
    d.Mono->SetChecked(true);
    d.SeparateCB->SetChecked(false);
    // Called directly, so the values reach the filter without a modal loop or a save dialog.
    d.Store();
    EXPECT_EQ(jpeg.CurPage(), c.CurPage) << c.Radio;
    EXPECT_EQ(U8(jpeg.PageNumbers()), c.PageNumbers) << c.Radio;
    EXPECT_EQ(jpeg.JPEGQuality(), 55);
    EXPECT_EQ(jpeg.Resolution(), 300);
    EXPECT_TRUE(jpeg.Monochrome());
    EXPECT_FALSE(jpeg.SeparateFiles());
  }
}

TEST(ExportDialog, TypingSelectsPagesAndOnlyRangeCharactersGetThrough) {
  TfrxTIFFExport tiff(nullptr);
  TfrxIMGExportDialog d(nullptr);
  d.SetFilter(&tiff);
  // A window must be showing to take the focus, and the pending events are handled before the
  // first character is sent.
  d.Show();
  d.Range.PageNumbersE->SetFocus();
  ProcessPendingEvents();
  // The letters a, x and b are dropped one by one as they arrive, which leaves "1,3-5".
  for (Char c : std::u16string(u"1a,x3-b5")) SimulateChar(d.Range.PageNumbersE, c);
  EXPECT_EQ(U8(d.Range.PageNumbersE->Text()), "1,3-5");
  EXPECT_TRUE(d.Range.PageNumbersRB->Checked());
  d.Resolution->SetFocus();
  d.Resolution->SetText(String());
  // This field takes digits only: the point and the e are dropped, so "1.5e2" becomes 152 and is
  // not read as 150.
  for (Char c : std::u16string(u"1.5e2")) SimulateChar(d.Resolution, c);
  EXPECT_EQ(U8(d.Resolution->Text()), "152");
  d.Hide();
}

TEST(ExportDialog, MirroringMovesEveryControlToTheOtherSide) {
  TfrxTIFFExport tiff(nullptr);
  TfrxIMGExportDialog d(nullptr);
  d.SetFilter(&tiff);
  // Widths and places are read before the call, because mirroring overwrites them.
  const Integer groupW = d.Range.GroupPageRange->ClientWidth();
  const Integer formW = d.ClientWidth();
  const TRect rb = d.Range.AllRB->BoundsRect(), ok = d.OK->BoundsRect();
  frxMirrorControls(&d);
  // The new left edge is the parent's width less the old right edge. In a parent 200 wide, a
  // control from 10 to 90 would move to 110 and keep its width of 80.
  EXPECT_EQ(d.Range.AllRB->Left(), groupW - rb.Right);
  EXPECT_EQ(d.Range.AllRB->Width(), rb.Width());
  EXPECT_EQ(d.Range.AllRB->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(d.OK->Left(), formW - ok.Right);
  EXPECT_EQ(d.OK->Top(), ok.Top);
}

TEST(ExportDialog, F1OpensTheHelpFile) {
  TfrxTIFFExport tiff(nullptr);
  TfrxIMGExportDialog d(nullptr);
  THelpTopicCapture help("fenwic-export-dialog-test.chm");
  Word key = VK_F1;
  // The handler is called directly, so the dialog need not be shown. The capture has to exist by
  // now to catch the topic that is opened.
  d.OnKeyDown(&d, key, {});
  EXPECT_NE(help.Opened().find("fenwic-export-dialog-test.chm"), std::string::npos) << help.Opened();
}

TEST(ExportDialog, ShowModalChecksTheNumbersThenAsksForTheFile) {
  TempDir dir;
  TTestDialogResponder responder;
  TfrxJPEGExport jpeg(nullptr);
  jpeg.SetDefaultPath(dir.File("start"));
  jpeg.SetOverwritePrompt(true);
  // The error box about the quality, then the save dialog.
  responder.Answer(mrOk);
  // Answers are used in the order the boxes appear, so the one for the error box must be given
  // first.
  responder.AnswerFile(dir.File("chosen.jpg"));
  int step = 0;
  // Held in a named variable captured by reference so that it can queue itself again; it must live
  // until ShowModal returns.
  std::function<void()> drive = [&] {
    auto* d = ObjectAs<TfrxIMGExportDialog>(Screen->ActiveForm());
    if (!d) {
      // The dialog is not the active form yet, so the call puts itself back in the queue and tries
      // later.
      Application->QueueCall(drive);
      return;
    }
    if (step == 0) {
      d->Quality->SetText(u"0");  // out of range: the dialog stays
      d->OK->Click();
      step = 1;
      // Queued only after Click has returned, when the error box has been answered and the dialog
      // is still open.
      Application->QueueCall(drive);
    } else {
      EXPECT_TRUE(d->Visible());
      d->Quality->SetText(u"80");
      d->Resolution->SetText(u"200");
      d->OK->Click();
    }
  };
  // Has to be queued before ShowModal, which does not return until the dialog has closed.
  Application->QueueCall(drive);
  EXPECT_EQ(jpeg.ShowModal(), mrOk);
  EXPECT_EQ(jpeg.JPEGQuality(), 80);
  EXPECT_EQ(jpeg.Resolution(), 200);
  EXPECT_EQ(U8(jpeg.FileName()), dir.Str("chosen.jpg"));
  const auto& asked = responder.Shown();
  // Stops the test here if the count is wrong, since the entries are indexed below.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Kind, TDialogKind::Message);
  EXPECT_NE(U8(asked[0].Text).find("JPEG quality"), std::string::npos);
  EXPECT_EQ(asked[1].Kind, TDialogKind::SaveFile);
  EXPECT_EQ(U8(asked[1].InitialDir), dir.Str("start"));
  EXPECT_TRUE(asked[1].Options.Contains(ofOverwritePrompt));
  EXPECT_EQ(U8(asked[1].Filter), "Jpeg image (*.jpg)|*.jpg");

  // Cancelling the save dialog cancels the export.
  TfrxTIFFExport tiff(nullptr);
  // Both scripted answers are used up by now, so the save dialog gets no file and ShowModal
  // returns mrCancel.
  Application->QueueCall([] {
    if (auto* d = ObjectAs<TfrxIMGExportDialog>(Screen->ActiveForm())) d->OK->Click();
  });
  EXPECT_EQ(tiff.ShowModal(), mrCancel);
}

TEST(ExportDialog, SaveDialogNamesTheFileAfterTheReport) {
  TfrxReport report(nullptr);
  report.SetFileName(u"/reports/Monthly Sales.fr3");
  TfrxTIFFExport tiff(nullptr);
  tiff.SetReport(&report);
  TSaveDialog dialog(nullptr);
  // The filter has no file name yet, so the report's is used: folder and .fr3 are dropped and the
  // export's own extension is added.
  frxPrepareExportSaveDialog(&dialog, &tiff);
  EXPECT_EQ(U8(dialog.FileName()), "Monthly Sales.tif");
  EXPECT_EQ(U8(dialog.DefaultExt()), "tif");
  EXPECT_FALSE(dialog.Options().Contains(ofOverwritePrompt));
  // A name set on the filter wins over the report's, and over the one the first call left in the
  // same dialog.
  tiff.SetFileName(u"given.tif");
  frxPrepareExportSaveDialog(&dialog, &tiff);
  EXPECT_EQ(U8(dialog.FileName()), "given.tif");
}

// The picture dialog's screenshot for the documentation: written to
// $FENWIC_SCREENSHOT_DIR/report-picture-export-dialog.png when that is set.
TEST(ExportDialog, Screenshot) {
  const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR");
  TfrxJPEGExport jpeg(nullptr);
  jpeg.SetPageNumbers(u"1,3-4");
  TfrxIMGExportDialog d(nullptr);
  d.SetFilter(&jpeg);
  d.Show();
  ProcessPendingEvents();
  // Both an unset and an empty variable skip the file; the picture taken below is checked in
  // either case.
  if (dir && *dir) SaveControlScreenshot(&d, Utf8ToString(std::string(dir) + "/report-picture-export-dialog.png"));
  TBitmap shot;
  GrabControl(&d, &shot);
  // The grabbed picture must be at least as wide as the dialog's client area of 277.
  EXPECT_GE(shot.Width(), 277);
  d.Hide();
}

}  // namespace
