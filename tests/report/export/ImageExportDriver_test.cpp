// The picture exports run by the prepared document's export driver: the dialog, the page
// selection, the page background and the bands' objects as the driver hands them over.
#include <tiffio.h>

#include "platform/ui/DialogService.h"
#include "platform/ui/Forms.h"
#include "report/export/frxExportImage.h"
#include "tests/report/export/ExportTestKit.h"

using namespace exporttest;

namespace {

// The zero defaults double as the failure value: ReadTiffSize returns them untouched when the file
// cannot be opened, so the size checks then fail on 0.
struct Decoded {
  uint32_t W = 0, H = 0;
  int Images = 0;
};
// Width and height come from the first directory, the one TIFFOpen has already read. No pixels are
// decoded.
Decoded ReadTiffSize(const std::string& Path) {
  Decoded d;
  TIFF* t = TIFFOpen(Path.c_str(), "r");
  if (!t) return d;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &d.W);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &d.H);
  d.Images = TIFFNumberOfDirectories(t);
  TIFFClose(t);
  return d;
}

TEST(ImageExportDriver, SelectedPagesStackInOnePictureThroughTheDriver) {
  TempDir dir;
  auto report = NewSampleReport();
  TfrxTIFFExport tiff(nullptr);
  tiff.SetShowDialog(false);
  tiff.SetSeparateFiles(false);
  tiff.SetPageNumbers(u"1-2");
  tiff.SetFileName(dir.File("driven.tif"));
  ASSERT_TRUE(report->PreviewPages()->Export(&tiff));
  EXPECT_EQ(report->Errors()->Count(), 0) << U8(report->Errors()->Text());
  Decoded d = ReadTiffSize(dir.Str("driven.tif"));
  TfrxReportPage* page = report->PreviewPages()->GetPage(0);
  EXPECT_EQ(d.Images, 1);
  EXPECT_EQ(d.W, uint32_t(Round(page->Width())));
  // Two stacked pages, so twice the height of page 1, while the width stays that of one page.
  EXPECT_EQ(d.H, 2 * uint32_t(Round(page->Height())));
}

TEST(ImageExportDriver, TheDialogChoosesTheFileAndTheSettings) {
  TempDir dir;
  auto report = NewSampleReport();
  TTestDialogResponder responder;
  responder.AnswerFile(dir.File("chosen.tif"));
  TfrxTIFFExport tiff(nullptr);
  // Queued before Export because the dialog holds the caller until it is closed; the call then
  // finds the dialog as the active form, fills it in and presses OK.
  Application->QueueCall([] {
    if (auto* d = ObjectAs<TfrxIMGExportDialog>(Screen->ActiveForm())) {
      d->Range.PageNumbersRB->SetChecked(true);
      d->Range.PageNumbersE->SetText(u"3");
      d->Resolution->SetText(u"48");
      d->OK->Click();
    }
  });
  ASSERT_TRUE(report->PreviewPages()->Export(&tiff));
  EXPECT_EQ(U8(tiff.PageNumbers()), "3");
  // Files count the pages of this run: the one page exported is "chosen.1.tif".
  EXPECT_FALSE(std::filesystem::exists(dir.Path / "chosen.2.tif"));
  Decoded d = ReadTiffSize(dir.Str("chosen.1.tif"));
  // Index 2 is page 3, the number typed into the dialog. At 48 dpi, half of 96, both of its sides
  // come out halved.
  TfrxReportPage* landscape = report->PreviewPages()->GetPage(2);
  EXPECT_EQ(d.W, uint32_t(Round(landscape->Width() / 2)));
  EXPECT_EQ(d.H, uint32_t(Round(landscape->Height() / 2)));
}

}  // namespace
