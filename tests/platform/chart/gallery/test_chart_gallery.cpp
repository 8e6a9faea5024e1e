// The series gallery (through the chooser and through its window) and the screenshot of the
// eleven kinds in windows that show charts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/chart/gallery/ChartGallery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UITest.h"

namespace {

// The tests check the choice of a chart series class and the drawing of the registered kinds. The
// choice is tried first through a replacement chooser and then through the real modal window,
// driven by simulated mouse and key input. The last test fills one form with a chart per kind in
// 2D and 3D, grabs it as a bitmap and looks for series colours in each tile. Application has to be
// initialized before a form is built, and the chooser is process-wide, so it is reset after each
// test.
struct ChartGallery : ::testing::Test {
  void SetUp() override { Application->Initialize(); }
  void TearDown() override { SetSeriesGalleryChooser(nullptr); }
};

TEST_F(ChartGallery, TheChooserAnswersInsteadOfTheWindow) {
  // The second argument starts with a class on purpose: the chooser sets only the series class,
  // and accepting must still overwrite this one with null.
  TClass chosen = nullptr, function = TChart::StaticClass();
  SetSeriesGalleryChooser([](TChartSeriesClass& s, TClass&) {
    s = TGanttSeries::StaticClass();
    return true;
  });
  EXPECT_TRUE(ShowSeriesGallery(nullptr, chosen, function));
  EXPECT_EQ(chosen, TGanttSeries::StaticClass());
  EXPECT_EQ(function, nullptr);
  // Cancelled: the arguments stay as they were.
  SetSeriesGalleryChooser([](TChartSeriesClass&, TClass&) { return false; });
  // A class other than the earlier answer is put in, so that any write made on the cancelled path
  // would show.
  chosen = TBarSeries::StaticClass();
  EXPECT_FALSE(ShowSeriesGallery(nullptr, chosen, function));
  EXPECT_EQ(chosen, TBarSeries::StaticClass());
}

TEST_F(ChartGallery, TheWindowShowsEveryKindAndReturnsTheChosenOne) {
  struct Case {
    const char* Name;
    std::function<void(TSeriesGalleryForm*)> Action;
    TModalResult Result;
    TClass Chosen;
  };
  // The preview numbers follow the order of the registered classes, so 5 is the pie and 6 the
  // Gantt. Registering a kind ahead of them shifts both.
  const Case cases[] = {
      {"double click on the pie", [](TSeriesGalleryForm* f) { SimulateDblClick(f->Preview(5), 20, 20); }, mrOk,
       TPieSeries::StaticClass()},
      {"click on the Gantt, then OK",
       [](TSeriesGalleryForm* f) {
         SimulateClick(f->Preview(6), 10, 10);
         SimulateClick(f->OkButton(), 5, 5);
       },
       mrOk, TGanttSeries::StaticClass()},
      {"Esc", [](TSeriesGalleryForm* f) { SimulateKey(f->OkButton(), VK_ESCAPE); }, mrCancel, nullptr},
      {"Cancel", [](TSeriesGalleryForm* f) { SimulateClick(f->CancelButton(), 5, 5); }, mrCancel, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSeriesGalleryForm form(nullptr);
    ASSERT_EQ(form.PreviewCount(), 11);
    for (Integer i = 0; i < 11; ++i) {
      TChart* preview = form.Preview(i)->Chart();
      EXPECT_EQ(preview->SeriesCount(), 1);
      // Previews and labels are matched by position with the registered classes, and each preview
      // must hold one series with sample points.
      EXPECT_EQ(preview->Series(0)->ClassType(), RegisteredSeriesClasses()[size_t(i)]);
      EXPECT_EQ(form.PreviewLabel(i)->Caption(), GetSeriesDescription(RegisteredSeriesClasses()[size_t(i)]));
      EXPECT_GT(preview->Series(0)->Count(), 0);
    }
    TSeriesGalleryForm* f = &form;
    // ShowModal returns only when the window closes, so the input is queued beforehand and runs
    // inside its loop. Calling the action directly would act on a window not yet shown.
    Application->QueueCall([f, &c] { c.Action(f); });
    EXPECT_EQ(form.ShowModal(), c.Result);
    if (c.Result == mrOk) EXPECT_EQ(form.SelectedClass(), c.Chosen);
  }
}

// The eleven kinds in 2D and 3D on one window; with FENWIC_SCREENSHOT_DIR set the window is
// saved there as chart-kinds.png.
TEST_F(ChartGallery, ScreenshotOfTheElevenKinds) {
  TForm form(nullptr);
  form.SetCaption(u"Chart kinds");
  const auto& classes = RegisteredSeriesClasses();
  const Integer tileW = 300, tileH = 220, columns = 6;
  Integer index = 0;
  for (bool view3D : {false, true})
    for (size_t k = 0; k < classes.size(); ++k, ++index) {
      auto* window = new TChartWindow(&form);
      window->SetParent(&form);
      // The index runs on from the 2D pass into the 3D pass. The first 3D chart has index 11 and
      // so goes to column 5, row 1, at x 1500 and y 220.
      window->SetBounds((index % columns) * tileW, (index / columns) * tileH, tileW, tileH);
      TChart* chart = window->Chart();
      chart->Title()->Text()->Clear();
      chart->Title()->Text()->Add(GetSeriesDescription(classes[k]) + (view3D ? u" (3D)" : u" (2D)"));
      chart->SetView3D(view3D);
      chart->Legend()->SetVisible(false);
      TChartSeries* s = CreateNewSeries(chart, classes[k]);
      // Kinds that need more than one value per point get their own data; the rest share the six
      // monthly values in the last branch.
      if (auto* g = ObjectAs<TGanttSeries>(s)) {
        const char16_t* tasks[] = {u"Plan", u"Build", u"Test", u"Ship"};
        for (int t = 0; t < 4; ++t) g->AddGantt(t * 3, t * 3 + 4, t, tasks[t]);
        // Each task points to the one after it, so the loop stops one short and the last task has
        // no successor.
        for (int t = 0; t < 3; ++t) g->NextTask()->SetValue(t, t + 1);
      } else if (auto* a = ObjectAs<TArrowSeries>(s)) {
        for (int t = 0; t < 5; ++t) a->AddArrow(t, t % 3, t + 2, t % 3 + 2 + t % 2);
      } else if (auto* b = ObjectAs<TBubbleSeries>(s)) {
        const double bx[] = {1, 3, 5, 7}, by[] = {4, 8, 3, 6}, br[] = {1, 1.8, 0.7, 1.3};
        for (int t = 0; t < 4; ++t) b->AddBubble(bx[t], by[t], br[t]);
        b->SetColorEachPoint(true);
      } else if (auto* sh = ObjectAs<TChartShape>(s)) {
        sh->SetStyle(cssEllipse);
        sh->SetX0(0);
        sh->SetY0(0);
        sh->SetX1(10);
        sh->SetY1(6);
        sh->Text()->Add(u"Shape");
      } else {
        const double values[] = {12, 18, 9, 22, 15, 19};
        const char16_t* labels[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun"};
        for (int t = 0; t < 6; ++t) s->Add(values[t], labels[t]);
        if (ObjectAs<TPieSeries>(s)) {
          s->Marks()->SetVisible(true);
          chart->View3DOptions()->SetOrthogonal(false);
        }
      }
    }
  form.SetClientWidth(columns * tileW);
  // Rounds up to whole rows: 22 charts in 6 columns give (22 + 5) / 6 = 4 rows, or 880 pixels.
  form.SetClientHeight(((index + columns - 1) / columns) * tileH);
  form.Show();
  ProcessPendingEvents();
  // The starting size does not matter, as the grab resizes the bitmap to the form, which the width
  // check confirms.
  auto shot = CreateWhiteBitmap(1, 1);
  GrabControl(&form, shot.get());
  EXPECT_EQ(shot->Width(), columns * tileW);
  // Every tile shows its chart (the white background and the series' colours).
  for (Integer t = 0; t < index; ++t) {
    Integer x0 = (t % columns) * tileW, y0 = (t / columns) * tileH;
    bool any = false;
    // Samples every third pixel in the middle half of the tile, which keeps the title and the
    // neighbouring tiles out, and stops at the first hit.
    for (Integer y = y0 + tileH / 4; y < y0 + tileH * 3 / 4 && !any; y += 3)
      for (Integer x = x0 + tileW / 4; x < x0 + tileW * 3 / 4 && !any; x += 3) {
        // The mask drops the top byte, so only the 24 colour bits are compared with the first four
        // palette colours.
        TColor c = shot->Canvas()->Pixel(x, y) & 0xFFFFFF;
        for (Integer p = 0; p < 4; ++p) any = any || c == ChartPaletteColor(p);
      }
    EXPECT_TRUE(any) << "tile " << t;
  }
  if (const char* dir = std::getenv("FENWIC_SCREENSHOT_DIR"))
    SaveControlScreenshot(&form, Utf8ToString(dir) + u"/chart-kinds.png");
  form.Hide();
}

}  // namespace
