// The export matrix on a 1,000-page list report: every page has a page header of 6 framed
// text objects and 40 rows of 6 framed text objects; the second benchmark adds 10 pictures
// per page. Each run takes all pages into a new matrix (AddObject, AddPage) and prepares the
// grid (Prepare). Counters: add_s and prepare_s (the two phases of one run), peak_heap_MiB
// (the most the heap grew during the run: the matrix only grows, so the heap in use after
// adding and after preparing; a sampling thread would contend for the allocator's lock and
// slow the run down), objects and cells.
// No library does this job, so there is no peer: the targets are under 0.5 s and 150 MB for
// the text pages.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/export/frxExportMatrix.h"
#include "report/model/frxClass.h"

namespace {

constexpr Integer kPages = 1000;
constexpr Integer kRows = 40;
constexpr Integer kColumns = 6;
constexpr Integer kPictures = 10;

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// One page as the export driver hands it over: the page header band and its objects, the
// 40 data rows (one band each, as the engine outputs them) and the pictures.
struct TListPage {
  TfrxReport Report{nullptr};
  TfrxReportPage* Page;
  TfrxPageHeader* Header;
  std::vector<TfrxView*> Views;

  explicit TListPage(bool WithPictures) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Page = new TfrxReportPage(&Report);
    Header = new TfrxPageHeader(Page);
    Header->SetBounds(0, 0, 718, 24);
    AddRow(Header, u"Column ", true);
    for (Integer r = 0; r < kRows; ++r) {
      auto* band = new TfrxMasterData(Page);
      band->SetBounds(0, 30 + r * 24, 718, 24);
      AddRow(band, u"Row " + IntToStr(r) + u" value ", false);
    }
    if (WithPictures) {
      TBitmap bmp(32, 24, pf24bit);
      bmp.Canvas()->Brush()->SetColor(clTeal);
      bmp.Canvas()->FillRect(Rect(0, 0, 32, 24));
      auto* band = new TfrxMasterData(Page);
      band->SetBounds(0, 30 + kRows * 24, 718, 40);
      for (Integer k = 0; k < kPictures; ++k) {
        auto* pic = new TfrxPictureView(band);
        pic->SetBounds(k * 70, 0, 64, 36);
        pic->Picture()->Assign(&bmp);
        pic->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
        Views.push_back(pic);
      }
    }
  }

  void AddRow(TfrxBand* Band, const String& Text, bool Bold) {
    for (Integer c = 0; c < kColumns; ++c) {
      auto* m = new TfrxMemoView(Band);
      m->SetBounds(c * 119.5L, 0, 119.5L, 24);
      m->SetText(Text + IntToStr(c));
      m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
      if (Bold) m->Font()->SetStyle(TFontStyles{fsBold});
      if (c == kColumns - 1) m->SetHAlign(haRight);
      Views.push_back(m);
    }
  }
};

void RunMatrix(benchmark::State& state, bool WithPictures) {
  TListPage page(WithPictures);
  double addSeconds = 0, prepareSeconds = 0, peak = 0;
  Int64 objects = 0, cells = 0;
  for (auto _ : state) {
    const std::size_t base = HeapInUse();
    const auto t0 = std::chrono::steady_clock::now();
    auto m = std::make_unique<TfrxIEMatrix>(false, String());
    m->SetShowProgress(false);
    for (Integer p = 0; p < kPages; ++p) {
      m->SetPageHeader(page.Header);
      for (TfrxView* v : page.Views) m->AddObject(v);
      m->AddPage(poPortrait, 794, 1123, 10, 10, 10, 10, false, p);
    }
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t added = HeapInUse();
    m->Prepare();
    const auto t2 = std::chrono::steady_clock::now();
    // The matrix only grows: its peak is where it stands after adding or after preparing.
    const std::size_t top = std::max(added, HeapInUse());
    peak = std::max(peak, static_cast<double>(top - base) / (1024.0 * 1024.0));
    addSeconds += std::chrono::duration<double>(t1 - t0).count();
    prepareSeconds += std::chrono::duration<double>(t2 - t1).count();
    objects = m->ObjectsCount();
    cells = Int64(m->Width()) * m->Height();
    benchmark::DoNotOptimize(m->GetCell(1, 1));
    m.reset();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["add_s"] = addSeconds / n;
  state.counters["prepare_s"] = prepareSeconds / n;
  state.counters["peak_heap_MiB"] = peak;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["cells"] = static_cast<double>(cells);
}

void BM_Matrix1000TextPages(benchmark::State& state) { RunMatrix(state, false); }
void BM_Matrix1000PagesWithPictures(benchmark::State& state) { RunMatrix(state, true); }

BENCHMARK(BM_Matrix1000TextPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Matrix1000PagesWithPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
