// The PDF export of graphics pages against Qt's QPdfWriter, same run, same figures: 1,000 A4
// pages, each with 200 figures (lines, filled rectangles and framed boxes) and one picture
// drawn five times. Ours runs through the export driver from the prepared document into
// memory; the peer draws the same figures and picture with QPainter into a memory buffer.
// Counters: pages per second and the file size in bytes.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportPDF.h"
#include "report/model/frxClass.h"

namespace {

constexpr int kPages = 1000;
constexpr int kFigures = 200;
constexpr int kPictures = 5;

// Figure i of a page: kind i % 3 (line, rectangle, framed box) on a grid.
struct Figure {
  int Kind;
  double L, T, W, H;
};
Figure FigureAt(int i) {
  const int col = i % 10, row = i / 10;
  return {i % 3, 20.0 + col * 68, 80.0 + row * 44, 60, 36};
}
constexpr double kPicW = 96, kPicH = 64;
double PictureLeft(int k) { return 20.0 + k * 130; }
constexpr double kPicTop = 10 - 0;  // above the grid

std::unique_ptr<TBitmap> Picture() {
  auto b = std::make_unique<TBitmap>(48, 32, pf24bit);
  const TColor colors[4] = {clRed, clLime, clBlue, clYellow};
  for (int i = 0; i < 4; ++i) {
    b->Canvas()->Brush()->SetColor(colors[i]);
    b->Canvas()->FillRect(Rect((i % 2) * 24, (i / 2) * 16, (i % 2) * 24 + 24, (i / 2) * 16 + 16));
  }
  return b;
}

struct TGraphicsReport {
  TGraphicsReport() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->EngineOptions()->SetNewSilentMode(simSilent);
    Report->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    page->SetLeftMargin(0);
    page->SetTopMargin(0);
    page->SetRightMargin(0);
    page->SetBottomMargin(0);
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band");
    band->SetBounds(0, 0, 790, 1100);
    for (int i = 0; i < kFigures; ++i) {
      const Figure f = FigureAt(i);
      TfrxView* v = nullptr;
      if (f.Kind == 0) {
        auto* l = new TfrxLineView(band);
        l->SetDiagonal(true);
        v = l;
      } else if (f.Kind == 1) {
        auto* s = new TfrxShapeView(band);
        s->SetColor(clSkyBlue);
        v = s;
      } else {
        auto* m = new TfrxMemoView(band);
        m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
        m->Frame()->SetStyle(fsDash);
        v = m;
      }
      v->SetName(u"F" + IntToStr(i));
      v->SetBounds(f.L, f.T, f.W, f.H);
    }
    std::unique_ptr<TBitmap> pic = Picture();
    for (int k = 0; k < kPictures; ++k) {
      auto* p = new TfrxPictureView(band);
      p->SetName(u"Pic" + IntToStr(k));
      p->SetBounds(PictureLeft(k), kPicTop, kPicW, kPicH);
      p->SetStretched(true);
      p->Picture()->SetGraphic(pic.get());
    }
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < kPages; ++p) {
      pages->AddPage(page);
      band->SetTop(0);
      pages->AddObject(band);
    }
    pages->Finish();
  }
  std::unique_ptr<TfrxReport> Report;
};

TGraphicsReport& Doc() {
  static TGraphicsReport r;
  return r;
}

void BM_PDFExport_Ours_1000GraphicsPages(benchmark::State& state) {
  TGraphicsReport& r = Doc();
  Int64 size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TfrxPDFExport pdf(nullptr);
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetStream(&out);
    if (!r.Report->PreviewPages()->Export(&pdf)) state.SkipWithError("the export failed");
    size = out.Size();
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_PDFExport_Ours_1000GraphicsPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The export driver alone (pages rebuilt and handed to a filter that writes nothing): the part
// of the time that any filter pays.
class TNoOutput : public TfrxCustomExportFilter {
 public:
  TNoOutput() : TfrxCustomExportFilter(NoRegister{}) {}
  void ExportObject(TfrxComponent*) override {}
};

void BM_ExportDriverAlone_1000GraphicsPages(benchmark::State& state) {
  TGraphicsReport& r = Doc();
  for (auto _ : state) {
    TNoOutput none;
    none.SetShowDialog(false);
    none.SetShowProgress(false);
    if (!r.Report->PreviewPages()->Export(&none)) state.SkipWithError("the driver refused");
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportDriverAlone_1000GraphicsPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PDFExport_QPdfWriter_1000GraphicsPages(benchmark::State& state) {
  QImage pic(48, 32, QImage::Format_RGB888);
  {
    QPainter p(&pic);
    const QColor colors[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) p.fillRect((i % 2) * 24, (i / 2) * 16, 24, 16, colors[i]);
  }
  const QColor sky(0xF0, 0xCA, 0xA6);  // clSkyBlue as RGB
  Int64 size = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      writer.setResolution(96);
      QPainter painter(&writer);
      for (int page = 0; page < kPages; ++page) {
        if (page > 0) writer.newPage();
        for (int i = 0; i < kFigures; ++i) {
          const Figure f = FigureAt(i);
          if (f.Kind == 0) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(QPointF(f.L, f.T), QPointF(f.L + f.W, f.T + f.H));
          } else if (f.Kind == 1) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(sky);
            painter.drawRect(QRectF(f.L, f.T, f.W, f.H));
          } else {
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(QPointF(f.L, f.T), QPointF(f.L + f.W, f.T));
            painter.drawLine(QPointF(f.L + f.W, f.T), QPointF(f.L + f.W, f.T + f.H));
            painter.drawLine(QPointF(f.L, f.T + f.H), QPointF(f.L + f.W, f.T + f.H));
            painter.drawLine(QPointF(f.L, f.T), QPointF(f.L, f.T + f.H));
          }
        }
        for (int k = 0; k < kPictures; ++k) painter.drawImage(QRectF(PictureLeft(k), kPicTop, kPicW, kPicH), pic);
      }
    }
    size = Int64(buffer.size());
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_PDFExport_QPdfWriter_1000GraphicsPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
