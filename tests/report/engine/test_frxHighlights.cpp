// Highlights on prepared pages: the preview shows the highlighted objects in the highlight's
// font and colour, and so do pages that come back from the file cache and from a prepared
// report file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "report/engine/frxPreview.h"
#include "tests/report/HighlightSample.h"
#include "tests/report/engine/PreviewFixture.h"

using namespace highlighttest;

namespace {

// Page Index of Pages drawn at scale 1 on a white bitmap, checked for Bands highlighted rows.
std::string CheckDrawnPage(TfrxCustomPreviewPages* Pages, Integer Index, int Bands) {
  const TPoint size = Pages->GetPageSize(Index);
  TBitmap b(size.X, size.Y, pf24bit);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(Rect(0, 0, size.X, size.Y));
  Pages->DrawPage(Index, b.Canvas(), 1, 1, 0, 0);
  return CheckHighlightPicture(size.X, size.Y, [&](int X, int Y) { return RgbOf(b.Canvas()->Pixel(X, Y)); }, Bands);
}

TEST(PreparedHighlights, ThePreviewShowsThem) {
  TfrxPreviewPages* pages = nullptr;
  auto report = previewfix::NewQuietReport(pages);
  THighlightSample sample;
  ASSERT_TRUE(sample.Prepare(report.get())) << U8(report->Errors()->Text());
  TfrxPreview* preview = nullptr;
  auto form = previewfix::NewPreviewForm(preview);
  report->SetPreview(preview);
  preview->Init();
  preview->SetZoom(1);
  ProcessPendingEvents();
  TBitmap shot;
  GrabControl(preview->Workspace(), &shot);
  TfrxPreviewWorkspace* w = preview->Workspace();
  // The part of the page the preview shows.
  const TRect r = w->PageList()->GetPageBounds(0, w->ClientWidth(), w->Zoom(), false);
  const int left = std::max<int>(r.Left, 0), top = std::max<int>(r.Top, 0);
  const int width = std::min<int>(r.Right, shot.Width()) - left, height = std::min<int>(r.Bottom, shot.Height()) - top;
  ASSERT_GT(height, 200);
  EXPECT_EQ(CheckHighlightPicture(width, height,
                                  [&](int X, int Y) { return RgbOf(shot.Canvas()->Pixel(left + X, top + Y)); }, 2),
            "");
  report->SetPreview(nullptr);
}

TEST(PreparedHighlights, PagesFromTheFileCacheAndFromAPreparedFileShowThem) {
  TfrxPreviewPages* pages = nullptr;
  auto report = previewfix::NewQuietReport(pages);
  // Every page but the first two and the last goes to the file cache as soon as the next one
  // is added.
  report->EngineOptions()->SetUseFileCache(true);
  report->EngineOptions()->SetMaxMemSize(0);
  THighlightSample sample;
  ASSERT_TRUE(sample.Prepare(report.get(), 4 * 32)) << U8(report->Errors()->Text());
  ASSERT_EQ(pages->Count(), 4);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(CheckDrawnPage(pages, i, 16), "") << "page " << i + 1;

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fenwic-highlights-" + std::to_string(::getpid()) + ".fp3");
  pages->SaveToFile(Utf8ToString(file.string()));
  TfrxReport loaded(nullptr);
  ASSERT_TRUE(loaded.PreviewPages()->LoadFromFile(Utf8ToString(file.string()), true));
  std::filesystem::remove(file);
  ASSERT_EQ(loaded.PreviewPages()->Count(), 4);
  EXPECT_EQ(CheckDrawnPage(loaded.PreviewPages(), 3, 16), "");
}

}  // namespace
