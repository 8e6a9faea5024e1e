// Highlights read back from every export by the program its users open it with: a list whose
// negative amounts are highlighted (bold red on yellow) is prepared by the engine, saved and
// loaded again, so every page is rebuilt from the file, and written as PDF, RTF, ODT, ODS,
// XLS, HTML, JPEG and TIFF. The PDF is drawn by pdftoppm, the office files are converted to
// PDF by LibreOffice and drawn the same way, the HTML page is shown by Chromium, the pictures
// are decoded: each page shows the highlighted amounts, and only those, in red on yellow, and
// the PDFs' texts (pdftotext) and bold face (pdffonts) are there.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>

#include "report/export/frxExportHTML.h"
#include "report/export/frxExportImage.h"
#include "report/export/frxExportODF.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxExportRTF.h"
#include "report/export/frxExportXLS.h"
#include "tests/report/HighlightSample.h"
#include "tests/report/export/ExportTestKit.h"
#include "tests/report/export/JpegRead.h"

using namespace exporttest;
using namespace highlighttest;

namespace {

std::string NoBlanks(const std::string& S) {
  std::string r;
  for (char c : S)
    if (!std::isspace(static_cast<unsigned char>(c))) r += c;
  return r;
}

class HighlightReaders : public ::testing::Test {
 protected:
  // The sample, prepared once, saved and loaded back into Loaded.
  static void SetUpTestSuite() {
    auto prepared = NewSilentReport();
    THighlightSample sample;
    ASSERT_TRUE(sample.Prepare(prepared.get())) << U8(prepared->Errors()->Text());
    Dir = new TempDir();
    prepared->PreviewPages()->SaveToFile(Dir->File("sample.fp3"));
    Loaded = NewSilentReport().release();
    ASSERT_TRUE(Loaded->PreviewPages()->LoadFromFile(Dir->File("sample.fp3"), true));
  }
  static void TearDownTestSuite() {
    delete Loaded;
    Loaded = nullptr;
    delete Dir;
    Dir = nullptr;
  }

  // Writes the loaded sample through Filter into Name (in Dir); the file's path.
  static std::string Write(TfrxCustomExportFilter& Filter, const std::string& Name) {
    Filter.SetShowDialog(false);
    Filter.SetShowProgress(false);
    Filter.SetFileName(Dir->File(Name));
    EXPECT_TRUE(Loaded->PreviewPages()->Export(&Filter)) << Name;
    EXPECT_EQ(Loaded->Errors()->Count(), 0) << U8(Loaded->Errors()->Text());
    KeepOutput(Dir->Str(Name));
    return Dir->Str(Name);
  }

  // The first page of a PDF as pdftoppm draws it at 96 dpi, checked; its text and faces.
  static void ExpectPdfShowsTheHighlights(const std::string& Pdf) {
    SCOPED_TRACE(Pdf);
    const std::string base = Pdf + "-page";
    const ReaderResult r =
        RunReader("pdftoppm", "-r 96 -png -singlefile -f 1 -l 1 '" + Pdf + "' '" + base + "'", "poppler-utils");
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    TPicture png;
    png.LoadFromFile(Utf8ToString(base + ".png"));
    TBitmap page;
    page.Assign(png.Graphic());
    page.SetPixelFormat(pf24bit);
    EXPECT_EQ(CheckHighlightPicture(page.Width(), page.Height(),
                                    [&](int X, int Y) { return RgbOf(page.Canvas()->Pixel(X, Y)); }, 2),
              "");
    const std::string text = RunReader("pdftotext", "-layout -enc UTF-8 '" + Pdf + "' -", "poppler-utils").Output;
    EXPECT_EQ(NoBlanks(text), SampleText(0, 4));
    // The highlight's font is the page's only bold one.
    const std::string fonts = RunReader("pdffonts", "'" + Pdf + "'", "poppler-utils").Output;
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
  }

  static TempDir* Dir;
  static TfrxReport* Loaded;
};
TempDir* HighlightReaders::Dir = nullptr;
TfrxReport* HighlightReaders::Loaded = nullptr;

TEST_F(HighlightReaders, ThePdfShowsThem) {
  TfrxPDFExport pdf(nullptr);
  ExpectPdfShowsTheHighlights(Write(pdf, "sample.pdf"));
}

// The table exports fill the highlighted cells with the highlight's colour too.
TEST_F(HighlightReaders, LibreOfficeShowsThemInTheOfficeFiles) {
  TfrxRTFExport rtf(nullptr);
  TfrxODTExport odt(nullptr);
  TfrxODSExport ods(nullptr);
  TfrxXLSExport xls(nullptr);
  std::vector<std::string> files = {Write(rtf, "sample-rtf.rtf"), Write(odt, "sample-odt.odt"),
                                    Write(ods, "sample-ods.ods"), Write(xls, "sample-xls.xls")};
  TempDir out;
  const ReaderResult r = ConvertByLibreOffice(out, "pdf", files);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  for (const std::string& f : files) {
    const std::string pdf = out.Str(std::filesystem::path(f).stem().string() + ".pdf");
    KeepOutput(pdf);
    ExpectPdfShowsTheHighlights(pdf);
  }
}

TEST_F(HighlightReaders, ChromiumShowsThemInTheHtmlPage) {
  const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    if (ci) FAIL() << "chromium is not installed (Debian package chromium)";
    GTEST_SKIP() << "chromium is not installed (Debian package chromium): the browser check is skipped";
  }
  TfrxHTMLExport html(nullptr);
  const std::string page = Write(html, "sample.html");
  const std::string shot = Dir->Str("sample-html.png");
  const ReaderResult r = RunReader("chromium",
                                   "--headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=800,400 "
                                   "--screenshot='" + shot + "' 'file://" + page + "'",
                                   "chromium", 120);
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.Output;
  TPngImage png;
  png.LoadFromFile(Utf8ToString(shot));
  TBitmap* b = png.Bitmap();
  EXPECT_EQ(CheckHighlightPicture(b->Width(), b->Height(), [&](int X, int Y) { return RgbOf(b->Canvas()->Pixel(X, Y)); },
                                  2),
            "");
}

TEST_F(HighlightReaders, TheDecodedPicturesShowThem) {
  TfrxJPEGExport jpeg(nullptr);
  // A picture of each page, "sample.1.jpg" for the first.
  Write(jpeg, "sample.jpg");
  JpegImage image;
  ASSERT_TRUE(DecodeJpeg(ReadFile(Dir->Str("sample.1.jpg")), image));
  EXPECT_EQ(CheckHighlightPicture(image.W, image.H, [&](int X, int Y) { return RgbOf(image.Pixel(X, Y)); }, 2), "");

  TfrxTIFFExport tiff(nullptr);
  Write(tiff, "sample.tif");
  const std::string tif = Dir->Str("sample.1.tif");
  TIFF* t = TIFFOpen(tif.c_str(), "r");
  ASSERT_NE(t, nullptr) << tif;
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> rgba(size_t(w) * h);
  const bool read = TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(t);
  ASSERT_TRUE(read);
  EXPECT_EQ(CheckHighlightPicture(int(w), int(h),
                                  [&](int X, int Y) {
                                    const uint32_t p = rgba[size_t(Y) * w + size_t(X)];
                                    return TRgb{int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p))};
                                  },
                                  2),
            "");
}

}  // namespace
