// The PDF export against Qt's QPdfWriter, same run, same content, into memory.
// Graphics pages: 1,000 A4 pages, each with 200 figures (lines, filled rectangles and framed
// boxes) and one picture drawn five times.
// Text pages: 1,000 A4 pages of 40 rows x 6 text views in two faces (Latin and Cyrillic
// text, shaped and embedded as font subsets) with a line under each row; the peer draws the
// same texts with QPainter::drawText in the same fonts and positions, and the same lines.
// Ours runs through the export driver from the prepared document. Counters: pages per second,
// the file size in bytes and, for text pages, the export's own peak memory (kB). Each runs
// five times; compare the medians (or, on a busy machine, the fastest runs).
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportPDF.h"
#include "report/model/frxClass.h"
#include "DiscardStream.h"
#include "bench/OneProcessor.h"

namespace {

constexpr int kPages = 1000;
// Each export runs this many times and the median is the figure to compare run to run (one
// export of 1,000 pages is long enough to time on its own); on a shared machine the fastest
// run, also reported, is the one least disturbed by other work.
constexpr int kRepetitions = 5;
void Repeated(benchmark::internal::Benchmark* B) {
  B->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
  B->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}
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


Int64 HeapInUse() { return Int64(mallinfo2().uordblks); }

// The PDF export with the heap in use sampled after every page: the peak above the heap in
// use when the export started is the export's working memory, which must not grow with the
// number of pages beyond the few numbers a page leaves for the cross-reference table.
class TSampledPDFExport : public TfrxPDFExport {
 public:
  using TfrxPDFExport::TfrxPDFExport;
  Int64 Base = HeapInUse(), Peak = 0;
  void FinishPage(TfrxReportPage* Page, Integer Index) override {
    TfrxPDFExport::FinishPage(Page, Index);
    Peak = std::max(Peak, HeapInUse() - Base);
  }
};

// The export's heap peak (kB) for a document of Pages pages, written to a discarding stream.
// Writes Report's prepared pages through Pdf into Out, with no dialog and no progress window.
bool ExportPdf(TfrxReport& Report, TfrxPDFExport& Pdf, TStream& Out) {
  Pdf.SetShowDialog(false);
  Pdf.SetShowProgress(false);
  Pdf.SetStream(&Out);
  return Report.PreviewPages()->Export(&Pdf);
}

template <class Doc>
double ExportHeapPeakKb(Doc& D) {
  TDiscardStream out;
  TSampledPDFExport pdf(nullptr);
  pdf.Base = HeapInUse();
  ExportPdf(*D.Report, pdf, out);
  return double(pdf.Peak) / 1024;
}

void BM_PDFExport_Ours_1000GraphicsPages(benchmark::State& state) {
  TGraphicsReport& r = Doc();
  Int64 size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TfrxPDFExport pdf(nullptr);
    if (!ExportPdf(*r.Report, pdf, out)) state.SkipWithError("the export failed");
    size = out.Size();
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(size);
  state.counters["heap_peak_kB"] = ExportHeapPeakKb(r);
  // FENWIC_BENCH_PDF_OUT names a file that receives the file written, for qpdf and pdftoppm.
  if (const char* path = std::getenv("FENWIC_BENCH_PDF_OUT")) {
    TMemoryStream out;
    TfrxPDFExport pdf(nullptr);
    ExportPdf(*r.Report, pdf, out);
    out.SaveToFile(Utf8ToString(path));
  }
}
BENCHMARK(BM_PDFExport_Ours_1000GraphicsPages)->Apply(Repeated);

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
BENCHMARK(BM_ExportDriverAlone_1000GraphicsPages)->Apply(Repeated);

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
BENCHMARK(BM_PDFExport_QPdfWriter_1000GraphicsPages)->Apply(Repeated);

// ---- Text pages

constexpr int kRows = 40, kCols = 6;
constexpr double kCellW = 118, kCellH = 24, kTop = 40, kLeft = 20;
const char16_t* const kFaces[2] = {u"Liberation Sans", u"Liberation Serif"};

String CellText(int Page, int Row, int Col) {
  static const char16_t* const words[] = {u"Invoice", u"Счёт", u"Payment", u"Оплата", u"Total", u"Итого"};
  return String(words[(Row + Col) % 6]) + u" " + IntToStr((Page * kRows + Row) * kCols + Col);
}

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:").
double StatusKb(const char* Key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double v = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, Key, std::strlen(Key)) == 0) v = std::atof(line + std::strlen(Key));
  std::fclose(f);
  return v;
}

// Starts measuring the peak resident memory afresh (Linux: clear_refs 5).
void ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

struct TTextReport {
  explicit TTextReport(int Pages) {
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
    band->SetName(u"Row");
    band->SetBounds(0, 0, 790, kCellH);
    for (int c = 0; c < kCols; ++c) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"C" + IntToStr(c));
      m->SetBounds(kLeft + c * kCellW, 0, kCellW - 4, kCellH - 2);
      m->Font()->SetName(kFaces[c % 2]);
      m->Font()->SetSize(10);
      Cells[c] = m;
    }
    auto* line = new TfrxLineView(band);
    line->SetName(u"Under");
    line->SetBounds(kLeft, kCellH - 1, kCols * kCellW, 0);
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < Pages; ++p) {
      pages->AddPage(page);
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) Cells[c]->SetText(CellText(p, r, c));
        band->SetTop(kTop + r * kCellH);
        pages->AddObject(band);
      }
    }
    pages->Finish();
  }
  std::unique_ptr<TfrxReport> Report;
  TfrxMemoView* Cells[kCols];
};

TTextReport& TextDoc(int Pages) {
  static std::map<int, std::unique_ptr<TTextReport>> docs;
  auto& d = docs[Pages];
  if (!d) d = std::make_unique<TTextReport>(Pages);
  return *d;
}

void BM_PDFExport_Ours_TextPages(benchmark::State& state) {
  const int pages = int(state.range(0));
  TTextReport& r = TextDoc(pages);
  Int64 size = 0;
  double extra = 0;
  for (auto _ : state) {
    ResetPeak();
    const double before = StatusKb("VmRSS:");
    TMemoryStream out;
    TfrxPDFExport pdf(nullptr);
    if (!ExportPdf(*r.Report, pdf, out)) state.SkipWithError("the export failed");
    if (r.Report->Errors()->Count() > 0) state.SkipWithError("the export reported errors");
    size = out.Size();
    // The process's resident peak above where it started, less the file it wrote. The file
    // grows in memory by doubling, so this figure also holds up to twice the file's size of
    // the output's own growth; heap_peak_kB, measured with a discarding output, is the
    // export's own.
    extra = StatusKb("VmHWM:") - before - double(size) / 1024;
  }
  state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(size);
  state.counters["export_peak_kB"] = extra;
  state.counters["heap_peak_kB"] = ExportHeapPeakKb(r);
  // FENWIC_BENCH_PDF_TEXT_OUT names a file that receives the file of the largest run.
  if (const char* path = std::getenv("FENWIC_BENCH_PDF_TEXT_OUT"); path && pages == 1000) {
    TMemoryStream out;
    TfrxPDFExport pdf(nullptr);
    ExportPdf(*r.Report, pdf, out);
    out.SaveToFile(Utf8ToString(path));
  }
}
// 100 and 1,000 pages: the export's own peak memory (beyond the file it writes into memory)
// must not grow with the page count.
BENCHMARK(BM_PDFExport_Ours_TextPages)->Arg(100)->Arg(1000)->Apply(Repeated);

void BM_PDFExport_QPdfWriter_1000TextPages(benchmark::State& state) {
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
      QFont fonts[2];
      for (int f = 0; f < 2; ++f) {
        fonts[f] = QFont(QString::fromStdU16String(kFaces[f]));
        fonts[f].setPointSizeF(10);
      }
      for (int page = 0; page < kPages; ++page) {
        if (page > 0) writer.newPage();
        for (int r = 0; r < kRows; ++r) {
          const double top = kTop + r * kCellH;
          painter.setPen(QPen(Qt::black, 1));
          for (int c = 0; c < kCols; ++c) {
            painter.setFont(fonts[c % 2]);
            painter.drawText(QRectF(kLeft + c * kCellW + 2, top + 1, kCellW - 8, kCellH - 4), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdU16String(CellText(page, r, c)));
          }
          painter.drawLine(QPointF(kLeft, top + kCellH - 1), QPointF(kLeft + kCols * kCellW, top + kCellH - 1));
        }
      }
    }
    size = Int64(buffer.size());
  }
  state.counters["pages/s"] = benchmark::Counter(double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_PDFExport_QPdfWriter_1000TextPages)->Apply(Repeated);

}  // namespace

// Ours and the peer on the processor the program starts on (see OneProcessor.h).
BENCHMARK_MAIN_ON_ONE_PROCESSOR();
