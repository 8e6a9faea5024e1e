// Chart benchmarks: a 100,000-point line, 5,000 bars and a 100-slice pie, each drawn into a
// metafile and replayed onto a 1920 x 1080 bitmap; the peer (Qt Charts) renders the same data
// with QLineSeries, QBarSeries and QPieSeries into a QImage of that size through its scene.
#include <benchmark/benchmark.h>

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include <cmath>
#include <memory>

#include "platform/chart/Chart.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kLinePoints = 100000, kBars = 5000, kSlices = 100;

// A sine of height 100 with a small sawtooth of 0 to 18 on top. One wave takes about 9,425 points,
// so the line has more than ten, and neighbouring points differ.
double LineValue(int i) { return std::sin(i / 1500.0) * 100 + (i % 13) * 1.5; }
// Values run from 10 to 106; bar 3 is 10 + 111 % 97 = 24.
double BarValue(int i) { return 10 + (i * 37) % 97; }
// Values run from 1 to 10, so no slice is empty; slice 3 is 1 + 21 % 10 = 2.
double SliceValue(int i) { return 1 + (i * 7) % 10; }

// The chart control needs the toolkit's application object; so does the peer's scene.
TChart* NewChart() {
  // Has no owner, so the caller must free it. It is flat and without a legend, as the peer's chart
  // is.
  auto* c = new TChart(nullptr);
  c->SetView3D(false);
  c->Legend()->SetVisible(false);
  return c;
}

// Takes over the chart and deletes it after the loop, so callers must not use it afterwards.
void DrawOurs(benchmark::State& state, TChart* chart) {
  TBitmap target(kW, kH, pf32bit);
  for (auto _ : state) {
    // The metafile is made anew in each pass, so both recording and replay are timed.
    auto mf = chart->CreateMetafile(Rect(0, 0, kW, kH));
    mf->Play(target.Canvas(), 1, 1, 0, 0);
    benchmark::DoNotOptimize(target.Canvas()->Pixel(kW / 2, kH / 2));
  }
  delete chart;
}

void BM_LineSeries100k(benchmark::State& state) {
  TChart* c = NewChart();
  auto* s = new TLineSeries(c);
  for (int i = 0; i < kLinePoints; ++i) s->AddXY(i, LineValue(i));
  DrawOurs(state, c);
}
BENCHMARK(BM_LineSeries100k)->Unit(benchmark::kMillisecond);

void BM_BarSeries5000(benchmark::State& state) {
  TChart* c = NewChart();
  auto* s = new TBarSeries(c);
  for (int i = 0; i < kBars; ++i) s->Add(BarValue(i));
  DrawOurs(state, c);
}
BENCHMARK(BM_BarSeries5000)->Unit(benchmark::kMillisecond);

void BM_PieSeries100(benchmark::State& state) {
  TChart* c = NewChart();
  auto* s = new TPieSeries(c);
  for (int i = 0; i < kSlices; ++i) s->Add(SliceValue(i));
  DrawOurs(state, c);
}
BENCHMARK(BM_PieSeries100)->Unit(benchmark::kMillisecond);

// The peer: a QChart in a graphics scene rendered into an image.
void DrawPeer(benchmark::State& state, QChart* chart) {
  QGraphicsScene scene;
  // The scene takes ownership of the chart and deletes it when this function returns.
  scene.addItem(chart);
  chart->setGeometry(0, 0, kW, kH);
  chart->legend()->hide();
  // Animations would make the first frames show a partly drawn series.
  chart->setAnimationOptions(QChart::NoAnimation);
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // A new QImage is uninitialised and later passes would draw over the last one, so it is
    // cleared each time, within the timing.
    image.fill(Qt::white);
    QPainter p(&image);
    scene.render(&p, QRectF(0, 0, kW, kH), QRectF(0, 0, kW, kH));
    p.end();
    benchmark::DoNotOptimize(image.pixel(kW / 2, kH / 2));
  }
}

void Peer_LineSeries100k(benchmark::State& state) {
  // Not drawn: it is here for the application object, so it must be created before any Qt chart
  // object.
  std::unique_ptr<TChart> app(NewChart());
  auto* chart = new QChart();
  auto* s = new QLineSeries();
  QList<QPointF> points;
  points.reserve(kLinePoints);
  for (int i = 0; i < kLinePoints; ++i) points.append(QPointF(i, LineValue(i)));
  // Hands over all points in one call, which signals a single change rather than one per point.
  s->replace(points);
  chart->addSeries(s);
  // Derives the axes from the series already in the chart, so it must follow addSeries.
  chart->createDefaultAxes();
  DrawPeer(state, chart);
}
BENCHMARK(Peer_LineSeries100k)->Unit(benchmark::kMillisecond);

void Peer_BarSeries5000(benchmark::State& state) {
  std::unique_ptr<TChart> app(NewChart());
  auto* chart = new QChart();
  auto* set = new QBarSet("Bars");
  for (int i = 0; i < kBars; ++i) set->append(BarValue(i));
  auto* s = new QBarSeries();
  // One set of 5,000 values makes 5,000 categories with one bar each.
  s->append(set);
  chart->addSeries(s);
  chart->createDefaultAxes();
  DrawPeer(state, chart);
}
BENCHMARK(Peer_BarSeries5000)->Unit(benchmark::kMillisecond);

void Peer_PieSeries100(benchmark::State& state) {
  std::unique_ptr<TChart> app(NewChart());
  auto* chart = new QChart();
  auto* s = new QPieSeries();
  for (int i = 0; i < kSlices; ++i) s->append(QString::number(i), SliceValue(i));
  chart->addSeries(s);
  DrawPeer(state, chart);
}
BENCHMARK(Peer_PieSeries100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
