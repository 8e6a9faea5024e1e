// A report page of views drawn at 300 dpi: 2,000 views (every frame style at widths 1 to 4,
// fills, hatches, shadows, shapes, diagonal lines with arrows) and 100 stretched pictures,
// drawn directly on a page bitmap and through a recording canvas replayed onto it. The peer
// draws the same rectangles, lines, ellipses, polygons and images with QPainter directly.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "report/model/frxClass.h"

namespace {

constexpr int kPageW = 2480, kPageH = 3508;  // A4 at 300 dpi
// Views are placed in units of 1/96 inch, so one unit is 300 / 96 = 3.125 page pixels.
constexpr double kScale = 300.0 / 96.0;
constexpr int kCols = 40, kRows = 50;
// A4 is about 793.7 by 1122.5 of those units. A cell is thus about 19.84 by 22.45 units, or 62 by
// 70 pixels.
constexpr double kCellW = 793.7 / kCols, kCellH = 1122.5 / kRows;

// Views keeps plain pointers in drawing order and frees none of them. The views are constructed on
// the data page and that page on Report, so keep the whole TPage alive while drawing.
struct TPage {
  std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>(nullptr);
  std::vector<TfrxReportComponent*> Views;
  std::unique_ptr<TBitmap> Picture;
};

// Fills the grid row by row. The kind comes from i % 8 and the variant from the next factor of 8:
// i = 21 gives kind 5, variant 2, in column 21 of row 0. Kinds and variants repeat every 64 cells.
std::unique_ptr<TPage> BuildPage() {
  auto p = std::make_unique<TPage>();
  auto* page = new TfrxDataPage(p->Report.get());
  p->Picture = std::make_unique<TBitmap>(64, 48, pf24bit);
  for (int y = 0; y < 48; y += 8)
    for (int x = 0; x < 64; x += 8) {
      // x and y are multiples of 8, so the parity of their sum in squares gives a checkerboard:
      // (8, 0) is teal, (8, 8) olive.
      p->Picture->Canvas()->Brush()->SetColor(((x + y) / 8) % 2 ? clTeal : clOlive);
      p->Picture->Canvas()->FillRect(Rect(x, y, x + 8, y + 8));
    }
  for (int i = 0; i < kCols * kRows; ++i) {
    // Starting 1 unit in and taking 3 off the size leaves 3 units, about 9 pixels, between
    // neighbours.
    const double l = (i % kCols) * kCellW + 1, t = (i / kCols) * kCellH + 1;
    const double w = kCellW - 3, h = kCellH - 3;
    const int kind = i % 8, variant = (i / 8) % 8;
    if (kind <= 3) {
      auto* v = new TfrxShapeView(page);
      v->SetBounds(l, t, w, h);
      v->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
      // The cast relies on the enumeration having values for 0 to 7.
      v->Frame()->SetStyle(static_cast<TfrxFrameStyle>(variant));
      v->Frame()->SetWidth(1 + kind);
      v->SetShape(skRectangle);
      v->Frame()->SetColor(clNone);  // the shape itself is not outlined: the frame is
      v->Frame()->SetColor(clBlack);
      p->Views.push_back(v);
    } else if (kind == 4 || kind == 5) {
      auto* v = new TfrxShapeView(page);
      v->SetBounds(l, t, w, h);
      v->SetColor(clInfoBk);
      // Steps through six consecutive brush styles from bsHorizontal, so their order in the
      // enumeration matters. Variants 6 and 7 reuse the first two.
      v->SetBrushStyle(kind == 4 ? static_cast<TBrushStyle>(bsHorizontal + variant % 6) : bsSolid);
      v->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
      v->Frame()->SetDropShadow(kind == 5);
      p->Views.push_back(v);
    } else if (kind == 6) {
      auto* v = new TfrxShapeView(page);
      v->SetBounds(l, t, w, h);
      v->SetShape(static_cast<TfrxShapeKind>(variant % 7));
      v->SetColor(clSkyBlue);
      p->Views.push_back(v);
    } else {
      auto* v = new TfrxLineView(page);
      v->SetBounds(l, t, w, h);
      v->SetDiagonal(true);
      v->SetArrowEnd(true);
      // Even variants get a start arrow and variants 0, 3 and 6 solid heads, so 0 and 6 have both.
      v->SetArrowStart(variant % 2 == 0);
      v->SetArrowSolid(variant % 3 == 0);
      v->SetArrowLength(6);
      v->SetArrowWidth(3);
      p->Views.push_back(v);
    }
  }
  for (int i = 0; i < 100; ++i) {
    auto* v = new TfrxPictureView(page);
    // Ten by ten pictures, added last and so drawn over the cells. The last ends at 776 by 1053
    // units, still on the page. Each covers about 187 by 125 pixels, which forces stretching from
    // 64 by 48.
    v->SetBounds((i % 10) * 79 + 5, (i / 10) * 112 + 5, 60, 40);
    v->Picture()->SetGraphic(p->Picture.get());
    p->Views.push_back(v);
  }
  return p;
}

void DrawAll(TPage& p, TCanvas* c) {
  for (TfrxReportComponent* v : p.Views) v->Draw(c, kScale, kScale, 0, 0);
}

void BM_DrawPageDirect(benchmark::State& state) {
  // The page is built once, outside the timed loop, so only painting is measured.
  auto page = BuildPage();
  TBitmap bmp(kPageW, kPageH, pf24bit);
  for (auto _ : state) {
    // Painting the background in each pass gives every iteration the same starting page and counts
    // in the time.
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, kPageW, kPageH));
    DrawAll(*page, bmp.Canvas());
    bmp.Canvas()->Refresh();
  }
  state.SetItemsProcessed(state.iterations());  // pages
}
BENCHMARK(BM_DrawPageDirect)->Unit(benchmark::kMillisecond);

void BM_DrawPageRecordedReplayed(benchmark::State& state) {
  auto page = BuildPage();
  TBitmap bmp(kPageW, kPageH, pf24bit);
  for (auto _ : state) {
    TMetafile m;
    m.SetWidth(kPageW);
    m.SetHeight(kPageH);
    {
      // The inner block destroys the recording canvas before m is played. The VCL needs this
      // order, because a metafile receives its records when its canvas is destroyed.
      TMetafileCanvas rec(&m);
      DrawAll(*page, &rec);
    }
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, kPageW, kPageH));
    // The views were recorded in page pixels already, so the replay uses scale 1 and no offset.
    m.Play(bmp.Canvas(), 1, 1, 0, 0);
    bmp.Canvas()->Refresh();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawPageRecordedReplayed)->Unit(benchmark::kMillisecond);

// The same figures written by hand with QPainter.
void Peer_QPainterPage(benchmark::State& state) {
  QImage img(kPageW, kPageH, QImage::Format_RGB32);
  QImage picture(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.setPixel(x, y, ((x / 8 + y / 8) % 2) ? 0x008080 : 0x808000);
  // Indexed by variant. Entry 5 is solid because the loop adds an inner rectangle to make that
  // style a double line.
  const Qt::PenStyle styles[8] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                  Qt::DashDotDotLine, Qt::SolidLine, Qt::DotLine, Qt::DotLine};
  const Qt::BrushStyle hatches[6] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  for (auto _ : state) {
    QPainter p(&img);
    p.fillRect(0, 0, kPageW, kPageH, Qt::white);
    for (int i = 0; i < kCols * kRows; ++i) {
      // Adding kScale is the 1-unit margin in pixels. Column 1 starts at int(62.01 + 3.125) = 65.
      const int x = int((i % kCols) * kCellW * kScale + kScale), y = int((i / kCols) * kCellH * kScale + kScale);
      const int w = int((kCellW - 3) * kScale), h = int((kCellH - 3) * kScale);
      const int kind = i % 8, variant = (i / 8) % 8;
      if (kind <= 3) {
        // Truncation gives pen widths of 3, 6, 9 and 12 pixels for kinds 0 to 3.
        QPen pen(Qt::black, int((1 + kind) * kScale), styles[variant], Qt::SquareCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(x, y, w, h);
        if (variant == 5) p.drawRect(x + 2, y + 2, w - 4, h - 4);
      } else if (kind == 4 || kind == 5) {
        p.setPen(Qt::NoPen);
        p.fillRect(x, y, w, h, QColor(0xFF, 0xFF, 0xE1));
        if (kind == 4) p.fillRect(x, y, w, h, QBrush(Qt::black, hatches[variant % 6]));
        if (kind == 5) {
          // The shadow is two strips outside the rectangle, shifted by 12 pixels and meeting in
          // the lower right corner.
          p.fillRect(x + w, y + 12, 12, h, Qt::black);
          p.fillRect(x + 12, y + h, w, 12, Qt::black);
        }
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(x, y, w, h);
      } else if (kind == 6) {
        p.setPen(QPen(Qt::black, 3));
        p.setBrush(QColor(0xA6, 0xCA, 0xF0));
        // Shape 2 is an ellipse, 3 and 4 share one triangle, and the other values are drawn as
        // rectangles.
        if (variant % 7 == 2)
          p.drawEllipse(x, y, w, h);
        else if (variant % 7 == 3 || variant % 7 == 4) {
          QPoint pts[4] = {{x + w, y + h}, {x, y + h}, {x + w / 2, y}, {x + w, y + h}};
          p.drawPolygon(pts, 4);
        } else
          p.drawRect(x, y, w, h);
      } else {
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(x, y, x + w, y + h);
        QPoint head[3] = {{x + w - 12, y + h - 4}, {x + w, y + h}, {x + w - 4, y + h - 12}};
        p.drawPolyline(head, 3);
        if (variant % 2 == 0) {
          QPoint tail[3] = {{x + 12, y + 4}, {x, y}, {x + 4, y + 12}};
          p.drawPolyline(tail, 3);
        }
      }
    }
    for (int i = 0; i < 100; ++i)
      p.drawImage(QRect(int(((i % 10) * 79 + 5) * kScale), int(((i / 10) * 112 + 5) * kScale), int(60 * kScale),
                        int(40 * kScale)),
                  picture);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Peer_QPainterPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Report objects are created inside the benchmarks, so start-up comes before they run and
  // shutdown after the last page has been destroyed.
  frxClassStartup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  frxClassShutdown();
  return 0;
}
