// The grid's cell store and the data grid against Qt's item model: filling 1,000,000 rows of
// five typed columns (text, integer, float, date, Boolean), sorting by each column and
// summing a column (the grid's fkSum footer).
//
// Each benchmark runs once (the fills five times) on a shared data set: the fill benchmark builds the store (and
// reports the heap it takes per cell, with and without the texts' own buffers), the sort
// benchmarks then sort it by one column each. The same is done with QStandardItemModel.
//
// The store's and the grid's fills are compared with each other, so both start every
// repetition from the same heap: one untimed fill first (the same warm-up for both), then
// before each fill the previous one is freed and the heap's free pages are given back
// (malloc_trim). Without that, each repetition found more of the pages its predecessors had
// touched already, so the figures fell with the repetition's rank (by half and more over five)
// and the side that ran first was measured on a colder heap. Each fill also reports the CPU
// time spent in the program (user_ms) and in the kernel (sys_ms, mostly first touches of
// fresh pages).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QtWidgets/QApplication>
#include <QtCore/QDate>
#include <QtGui/QStandardItemModel>
#include <algorithm>
#include <array>
#include <memory>
#include <random>

#include "grid/NxCells.h"
#include "grid/NxColumns.h"
#include "grid/NxGrid.h"
#include "bench/OneProcessor.h"
#include "bench/PairedRuns.h"
#include "bench/bench_grid_data.h"

namespace {

using namespace bench_grid;

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

// The process's CPU time so far, in the program and in the kernel, in milliseconds.
struct TCpuTimes {
  double User, Sys;
};
TCpuTimes CpuTimes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3, u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3};
}

// What every fill repetition starts from: the previous fill freed (by Release, untimed) and the
// heap's free pages returned to the system.
template <class Release>
void FreshHeap(Release release) {
  release();
  malloc_trim(0);
}

// Heap bytes of the texts' own buffers (what a string allocates beyond its inline room).
std::size_t TextBytes() {
  std::size_t n = 0;
  for (auto& r : Source())
    if (r.Text.size() > 7) n += malloc_usable_size(const_cast<char16_t*>(r.Text.data())) + 8;
  return n;
}

// --- the cell store ----------------------------------------------------------------------

struct TStore {
  std::unique_ptr<TComponent> Grid = std::make_unique<TComponent>(nullptr);
  TNxColumns* Columns = new TNxColumns(Grid.get());
  std::unique_ptr<TCells> Cells = std::make_unique<TCells>(Grid.get(), Columns);
  TStore() {
    Columns->OnChange = [this](TObject*, TColumnsOperation op, Integer a, Integer b) {
      Cells->ColumnsChange(op, a, b);
    };
    const TColumnType types[kCols] = {ctString, ctInteger, ctFloat, ctDate, ctBoolean};
    for (TColumnType t : types) {
      auto* c = Columns->Add<TNxTextColumn>();
      c->SetColumnType(t);
    }
  }
};

std::unique_ptr<TStore> gStore;

std::unique_ptr<TStore> FillStore() {
  const auto& src = Source();
  auto store = std::make_unique<TStore>();
  TCells& cells = *store->Cells;
  cells.ReserveRows(kRows);
  cells.AddRow(kRows);
  for (int r = 0; r < kRows; ++r) {
    const TSourceRow& s = src[r];
    cells.SetCellAsString(0, r, s.Text);
    cells.SetCellAsInteger(1, r, s.Int);
    cells.SetCellAsFloat(2, r, s.Float);
    cells.SetCellAsDateTime(3, r, s.Date);
    cells.SetCellAsBoolean(4, r, s.Bool);
  }
  return store;
}

void BM_CellStore_Fill(benchmark::State& state) {
  const std::size_t textBytes = TextBytes();
  static bool warmedUp = false;
  if (!warmedUp) {
    warmedUp = true;
    FreshHeap([] { gStore.reset(); });
    FillStore();
  }
  for (auto _ : state) {
    state.PauseTiming();
    FreshHeap([] { gStore.reset(); });
    std::size_t before = HeapInUse();
    TCpuTimes cpu = CpuTimes();
    state.ResumeTiming();
    auto store = FillStore();
    state.PauseTiming();
    TCpuTimes after = CpuTimes();
    state.counters["user_ms"] = after.User - cpu.User;
    state.counters["sys_ms"] = after.Sys - cpu.Sys;
    std::size_t used = HeapInUse() - before;
    state.counters["bytes_per_cell"] = double(used) / (double(kRows) * kCols);
    state.counters["bytes_per_cell_beyond_text"] = double(used - textBytes) / (double(kRows) * kCols);
    state.counters["heap_MB"] = used / 1048576.0;
    state.counters["peak_rss_MB"] = PeakRssMB();
    gStore = std::move(store);
    state.ResumeTiming();
  }
}

void SortStore(int col) {
  const TSortType types[kCols] = {stAlphabetic, stNumeric, stNumeric, stDate, stBoolean};
  gStore->Cells->SortColumn(col, types[col], skAscending, true);
}

void BM_CellStore_Sort(benchmark::State& state) {
  const int col = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!gStore) {
      state.SkipWithError("fill first");
      return;
    }
    SortStore(col);
  }
  state.counters["peak_rss_MB"] = PeakRssMB();
}

// --- Qt's item model ---------------------------------------------------------------------

std::unique_ptr<QStandardItemModel> gModel;

void BM_QStandardItemModel_Fill(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    gModel.reset();
    std::size_t before = HeapInUse();
    state.ResumeTiming();
    auto model = FillModel(kRows);
    state.PauseTiming();
    std::size_t used = HeapInUse() - before;
    state.counters["bytes_per_cell"] = double(used) / (double(kRows) * kCols);
    state.counters["heap_MB"] = used / 1048576.0;
    state.counters["peak_rss_MB"] = PeakRssMB();
    gModel = std::move(model);
    state.ResumeTiming();
  }
}

// Freeing the model after a sort takes time that grows with the square of the rows (each
// item's removal searches its parent's children from a position the sort made stale): about
// a minute at 100,000 rows, six seconds at 30,000. It is measured at 30,000 rows, so that the
// program ends in reasonable time; the million-row model is not freed (see main).
constexpr int kTeardownRows = 30000;

void BM_QStandardItemModel_TeardownAfterSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto model = FillModel(kTeardownRows);
    model->sort(0, Qt::AscendingOrder);
    state.ResumeTiming();
    model.reset();
  }
  state.counters["rows"] = kTeardownRows;
}

void BM_QStandardItemModel_Sort(benchmark::State& state) {
  const int col = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!gModel) {
      state.SkipWithError("fill first");
      return;
    }
    gModel->sort(col, Qt::AscendingOrder);
  }
  state.counters["peak_rss_MB"] = PeakRssMB();
}

// --- the data grid ---------------------------------------------------------------------------
// Filled through AddRow and Cells (texts, as the application fills it) inside BeginUpdate and
// EndUpdate; sorted through the columns' Sorted; fkSum footers.

// The source values as the texts the grid receives (built once, outside any timing).
const std::vector<std::array<String, kCols>>& SourceTexts() {
  static std::vector<std::array<String, kCols>> v = [] {
    std::vector<std::array<String, kCols>> t(kRows);
    const auto& src = Source();
    for (int r = 0; r < kRows; ++r) {
      t[r][0] = src[r].Text;
      t[r][1] = IntToStr(src[r].Int);
      t[r][2] = FloatToStr(src[r].Float);
      t[r][3] = DateTimeToStr(src[r].Date);
      t[r][4] = src[r].Bool ? u"True" : u"False";
    }
    return t;
  }();
  return v;
}

std::unique_ptr<TDataGrid> gGrid;

std::unique_ptr<TDataGrid> FillGrid() {
  const auto& texts = SourceTexts();
  auto grid = std::make_unique<TDataGrid>(nullptr);
  grid->SetBounds(0, 0, 800, 600);
  const TColumnType types[kCols] = {ctString, ctInteger, ctFloat, ctDate, ctBoolean};
  const TSortType sorts[kCols] = {stAlphabetic, stNumeric, stNumeric, stDate, stBoolean};
  for (int c = 0; c < kCols; ++c) {
    auto* col = grid->Columns()->Add<TNxTextColumn>();
    col->SetColumnType(types[c]);
    col->SetSortType(sorts[c]);
  }
  grid->BeginUpdate();
  grid->CellStore()->ReserveRows(kRows);
  for (int r = 0; r < kRows; ++r) {
    grid->AddRow(1);
    const auto& t = texts[r];
    for (int c = 0; c < kCols; ++c) grid->SetCells(c, r, t[c]);
  }
  grid->EndUpdate();
  return grid;
}

void BM_DataGrid_Fill(benchmark::State& state) {
  std::size_t textBytes = TextBytes();
  // The process-wide caches a first window fills (toolkit, fonts, theme) are not the grid's:
  // an empty grid is made and freed first; what an empty grid itself holds is reported apart.
  std::size_t emptyGridBytes = 0;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass measures
    std::size_t before = HeapInUse();
    auto empty = std::make_unique<TDataGrid>(nullptr);
    empty->SetBounds(0, 0, 800, 600);
    for (int c = 0; c < kCols; ++c) empty->Columns()->Add<TNxTextColumn>();
    emptyGridBytes = HeapInUse() - before;
  }
  state.counters["empty_grid_bytes"] = double(emptyGridBytes);
  static bool warmedUp = false;
  if (!warmedUp) {
    warmedUp = true;
    FreshHeap([] { gGrid.reset(); });
    FillGrid();
  }
  for (auto _ : state) {
    state.PauseTiming();
    FreshHeap([] { gGrid.reset(); });
    std::size_t before = HeapInUse();
    TCpuTimes cpu = CpuTimes();
    state.ResumeTiming();
    auto grid = FillGrid();
    state.PauseTiming();
    TCpuTimes after = CpuTimes();
    state.counters["user_ms"] = after.User - cpu.User;
    state.counters["sys_ms"] = after.Sys - cpu.Sys;
    std::size_t used = HeapInUse() - before;
    state.counters["bytes_per_cell"] = double(used) / (double(kRows) * kCols);
    state.counters["bytes_per_cell_beyond_text"] = double(used - textBytes) / (double(kRows) * kCols);
    gGrid = std::move(grid);
    state.ResumeTiming();
  }
}

// The process's processor time in milliseconds, in the program and in the kernel.
double ProcessCpuMs() {
  const TCpuTimes t = CpuTimes();
  return t.User + t.Sys;
}

// The two fills alternately, in pairs (the grid first in every other pair), each from a fresh
// heap, with the ratio of each pair's CPU times: on a machine shared with other work, the load
// drifts between the runs of the two benchmarks above, much less between two neighbouring
// fills. Reports the median of the pairs' ratios and of each side's CPU time; keeps the last
// grid and store for the benchmarks that follow.
void BM_DataGrid_FillPairs(benchmark::State& state) {
  constexpr int kPairs = 5;
  // The same warm-up as the benchmarks above, when run alone.
  FreshHeap([] { gGrid.reset(); gStore.reset(); });
  FillGrid();
  FreshHeap([] {});
  FillStore();
  for (auto _ : state)
    RunPairs(state, {"grid", "store", kPairs}, ProcessCpuMs, [] {}, [](bool gridNow) {
      FreshHeap([&] { (gridNow ? gGrid.reset() : gStore.reset()); });
    }, [](bool gridNow) {
      if (gridNow) gGrid = FillGrid();
      else gStore = FillStore();
    });
}

void SortGrid(int col) {
  TNxCustomColumn* c = gGrid->Columns()->Item(col);
  c->SetSorted(false);
  c->SetSortKind(skAscending);
  c->SetSorted(true);
}

void BM_DataGrid_Sort(benchmark::State& state) {
  const int col = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!gGrid) {
      state.SkipWithError("fill first");
      return;
    }
    SortGrid(col);
  }
}

// One column's sort on the grid and on the store alternately, in pairs (the grid first in every
// other pair), each from the same order: before each pair both are sorted, untimed, by the
// column before it. A single sort's time swings by a quarter between runs with the kernel's
// work on the freshly mapped key buffers; the median of the pairs' ratios does not.
void BM_DataGrid_SortPairs(benchmark::State& state) {
  constexpr int kPairs = 5;
  const int col = static_cast<int>(state.range(0));
  const int before = (col + kCols - 1) % kCols;
  for (auto _ : state) {
    if (!gGrid || !gStore) {
      state.SkipWithError("fill first");
      return;
    }
    RunPairs(state, {"grid", "store", kPairs}, ProcessCpuMs, [&] {
      SortGrid(before);
      SortStore(before);
    }, [](bool) {}, [&](bool gridNow) {
      if (gridNow) SortGrid(col);
      else SortStore(col);
    });
  }
}

void BM_DataGrid_FooterSum(benchmark::State& state) {
  std::size_t before = HeapInUse();
  for (auto _ : state) {
    if (!gGrid) {
      state.SkipWithError("fill first");
      return;
    }
    gGrid->Columns()->Item(2)->Footer()->SetFormulaKind(fkSum);
    gGrid->CalculateFooter();
    benchmark::DoNotOptimize(gGrid->Columns()->Item(2)->Footer()->FormulaValue());
  }
  state.counters["heap_growth_bytes_per_cell"] = double(HeapInUse() - before) / (double(kRows) * kCols);
}

void BM_QStandardItemModel_Sum(benchmark::State& state) {
  for (auto _ : state) {
    if (!gModel) {
      state.SkipWithError("fill first");
      return;
    }
    double sum = 0;
    for (int r = 0; r < kRows; ++r) sum += gModel->data(gModel->index(r, 2)).toDouble();
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

// The three fills first; then each column is sorted by the store, the grid and the peer one
// after the other, so that the figures compared come from the same moment of a shared machine.
// The grid's and the store's fills are repeated after the same warm-up, each repetition from a
// heap whose free pages were returned; their median is the figure to compare.
BENCHMARK(BM_DataGrid_Fill)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Fill)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_FillPairs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Fill)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Sort)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_Sort)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sort)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Sort)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_Sort)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sort)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Sort)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_Sort)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sort)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Sort)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_Sort)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sort)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellStore_Sort)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_Sort)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sort)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_SortPairs)->DenseRange(0, kCols - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataGrid_FooterSum)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_Sum)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStandardItemModel_TeardownAfterSort)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The grid and the store are compared on one processor (see OneProcessor.h).
  bench_one_processor::PinToThisProcessor();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Large blocks are mapped afresh for each request and returned when freed, whatever was
  // freed before. By default glibc raises its mapping threshold after each large free, so a
  // sort's figure would depend on the sorts run before it (its 16-24 MB key vectors coming
  // from pages already touched, or not); every side runs under this same rule.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  QApplication app(argc, argv);
  Source();  // the data set is built before any timing
  SourceTexts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gGrid.reset();
  gStore.reset();
  // The sorted million-row model would take longer to free than all the benchmarks together
  // take to run (its teardown is measured on fewer rows above); the process's exit returns
  // its memory.
  (void)gModel.release();
  return 0;
}
