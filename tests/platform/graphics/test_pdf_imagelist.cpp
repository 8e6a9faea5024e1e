// The PDF canvas and image lists.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/graphics/FontService.h"
#include "platform/graphics/Graphics.h"

// Qt's font database keeps fontconfig's global state until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// Returns what the command writes to standard output. The callers add 2>&1 so that a tool's error
// text, or the shell's complaint about a missing tool, appears in the failure message. The exit
// status is not used, and a failed popen gives an empty string, which the searches for expected
// text then report.
std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

TEST(PdfCanvas, WritesPagesWithTextThatToolsRead) {
  // QGuiApplication keeps referring to argc and argv for as long as it exists, so they must be
  // static like the application object.
  static int argc = 1;
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  // Qt allows one application object per process, so an existing one is reused.
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  // mkdtemp writes the generated name into this array, so it must be writable; afterwards it holds
  // the directory's path.
  char tmpl[] = "/tmp/fenwic_pdf_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/out.pdf";
  {
    // The canvas is destroyed at the end of this block, before the file is opened and handed to
    // the tools.
    TPdfCanvas pdf(Utf8ToString(file), 2480, 3508, 300);  // A4 at 300 dpi
    EXPECT_TRUE(pdf.IsPrinter());
    EXPECT_EQ(pdf.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(pdf.GetDeviceCaps(HORZRES), 2480);
    pdf.Font()->SetName(u"Arial");
    pdf.Font()->SetSize(12);
    // 12 points at 300 dpi are 12 * 300 / 72 = 50 pixels; the negative sign means character
    // height, not cell height.
    EXPECT_EQ(pdf.Font()->Height(), -50);
    pdf.Brush()->SetStyle(bsClear);
    pdf.TextOut(300, 300, u"Hello printed page");
    pdf.Rectangle(200, 200, 1200, 600);
    pdf.NewPage();
    pdf.TextOut(300, 300, u"Second page");
    // The first page exists from the start, so one NewPage makes two.
    EXPECT_EQ(pdf.PageCount(), 2);
  }
  std::ifstream in(file, std::ios::binary);
  std::string head(4, 0);
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  std::string check = RunCommand("qpdf --check '" + file + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  std::string text = RunCommand("pdftotext '" + file + "' - 2>&1");
  EXPECT_NE(text.find("Hello printed page"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
  std::string info = RunCommand("pdfinfo '" + file + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // PDF sizes are in points: 2480 * 72 / 300 = 595.2 and 3508 * 72 / 300 = 841.9, which round to
  // 595 x 842.
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  // After a failure the file stays for inspection. It must be removed before the directory, which
  // can be deleted only when empty.
  if (!HasFailure()) {
    std::remove(file.c_str());
    std::remove(tmpl);
  }
}

TEST(ImageList, MasksEnabledAndDisabledDrawing) {
  TImageList il(4, 4);
  // Two images side by side: red with a white (transparent) corner, and blue.
  TBitmap strip(8, 4, pf24bit);
  strip.Canvas()->Brush()->SetColor(clRed);
  strip.Canvas()->FillRect(Rect(0, 0, 4, 4));
  strip.Canvas()->Brush()->SetColor(clBlue);
  strip.Canvas()->FillRect(Rect(4, 0, 8, 4));
  TBitmap mask(8, 4, pf24bit);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(Rect(0, 0, 8, 4));
  mask.Canvas()->SetPixel(0, 0, clWhite);
  // The 8-pixel strip is cut into two images of the list's width 4; the result is the index of the
  // first one.
  EXPECT_EQ(il.Add(&strip, &mask), 0);
  EXPECT_EQ(il.Count(), 2);
  auto dst = CreateWhiteBitmap(20, 10);
  dst->Canvas()->Brush()->SetColor(clLime);
  dst->Canvas()->FillRect(Rect(0, 0, 20, 10));
  il.Draw(dst->Canvas(), 0, 0, 0);
  il.Draw(dst->Canvas(), 5, 0, 1);
  EXPECT_EQ(dst->Canvas()->Pixel(0, 0), clLime);  // masked
  EXPECT_EQ(dst->Canvas()->Pixel(1, 0), clRed);
  // Image 1 drawn at x = 5 covers columns 5 to 8, so this is its bottom-right pixel.
  EXPECT_EQ(dst->Canvas()->Pixel(8, 3), clBlue);
  // Disabled: the shape in the shadow colour with a highlight one pixel down-right.
  il.Draw(dst->Canvas(), 10, 5, 1, false);
  EXPECT_EQ(dst->Canvas()->Pixel(10, 5), TColor(ColorToRGB(clBtnShadow)));
  // The shadow covers (10, 5) to (13, 8). Only the highlight, shifted by one pixel, reaches (14,
  // 9).
  EXPECT_EQ(dst->Canvas()->Pixel(14, 9), TColor(ColorToRGB(clBtnHighlight)));
  // AddMasked with the bottom-left colour.
  TBitmap b(4, 4, pf24bit);
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect(Rect(0, 0, 4, 4));
  b.Canvas()->SetPixel(2, 2, clNavy);
  // clDefault takes the mask colour from the bitmap, here fuchsia, and leaves only the navy pixel
  // opaque. The new image follows the two existing ones at index 2.
  EXPECT_EQ(il.AddMasked(&b, clDefault), 2);
  TBitmap out;
  // GetBitmap shows this colour where the image is transparent, hence the white expected at (0,
  // 0).
  il.SetBkColor(clWhite);
  ASSERT_TRUE(il.GetBitmap(2, &out));
  EXPECT_EQ(out.Canvas()->Pixel(0, 0), clWhite);
  EXPECT_EQ(out.Canvas()->Pixel(2, 2), clNavy);
  // An index out of range makes GetBitmap return false, while Delete throws.
  EXPECT_FALSE(il.GetBitmap(9, &out));
  EXPECT_THROW(il.Delete(9), EInvalidOperation);
  il.Delete(0);
  EXPECT_EQ(il.Count(), 2);
}

}  // namespace
