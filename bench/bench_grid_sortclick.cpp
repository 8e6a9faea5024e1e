// Sorting the million-row data grid by a click on each column's header, against QTableView
// over QStandardItemModel with sorting enabled and a click on its header section; both
// 800 x 600, offscreen, over the same 1,000,000 x 5 data set (text, integer, float, date,
// Boolean), timed from the click to the repainted first page.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QDate>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <chrono>
#include <memory>
#include <random>

#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"

namespace {

// Each side has an opening benchmark that fills a view with the same rows, shows it and leaves it
// in a global holder, gGrid or gPeer. The sort benchmarks click on the view held there, so they
// need the opening of their side to have run first and report an error when the holder is empty.
// Because the view is kept between runs, each column's sort starts from the row order the previous
// one left. The row data is built once, before any timing, and both holders are emptied before
// main returns.
constexpr int kRows = 1000000;
constexpr int kCols = 5;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kPages = 200, kJumps = 50;

struct TSourceRow {
  String Text;
  Integer Int;
  double Float;
  // Days since 30 December 1899, with the time of day as the fraction: 36526.25 is 1 January 2000,
  // 06:00.
  double Date;
  bool Bool;
};

// The generator of the grid benchmarks (same seed, same distributions).
const std::vector<TSourceRow>& Source() {
  // Built by the first call and kept until exit, so the reference returned stays valid and later
  // calls cost nothing.
  static std::vector<TSourceRow> rows = [] {
    std::vector<TSourceRow> v(kRows);
    // The fixed seed makes the rows repeat from run to run. The values come from one generator in
    // turn, so an added or moved draw changes everything after it.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(4, 14), ch(0, 25), num(-1000000, 1000000);
    std::uniform_real_distribution<double> fl(-1e6, 1e6), day(30000, 50000);
    for (auto& r : v) {
      int n = len(rng);
      r.Text.resize(n);
      for (auto& c : r.Text) c = static_cast<char16_t>(u'a' + ch(rng));
      r.Int = num(rng);
      r.Float = fl(rng);
      // The cast drops the drawn fraction, so the time is a whole number of seconds: a draw of
      // 36526.8 with second 21600 gives 36526 + 0.25.
      r.Date = static_cast<int>(day(rng)) + (rng() % 86400) / 86400.0;
      r.Bool = rng() & 1;
    }
    return v;
  }();
  return rows;
}

// Large blocks are mapped outside the heap proper and counted in hblkhd alone, hence the sum.
std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// --- the data grid -----------------------------------------------------------------------

struct TGridView {
  TForm* Form = nullptr;
  TDataGrid* Grid = nullptr;
  TBitmap Shot;
  // Grid is not deleted here: it was created with Form as its owner.
  ~TGridView() { delete Form; }
};
std::unique_ptr<TGridView> gGrid;

// Writes typed values straight into the cell store. The five columns must exist already, with
// their types in the order of the setters below.
void FillGrid(TDataGrid* g) {
  const auto& src = Source();
  TCells* cells = g->CellStore();
  g->BeginUpdate();
  cells->ReserveRows(kRows);
  // Adds all the rows in one call, so the loop only sets cells that exist.
  g->AddRow(kRows);
  for (int r = 0; r < kRows; ++r) {
    const TSourceRow& s = src[r];
    cells->SetCellAsString(0, r, s.Text);
    cells->SetCellAsInteger(1, r, s.Int);
    cells->SetCellAsFloat(2, r, s.Float);
    cells->SetCellAsDateTime(3, r, s.Date);
    cells->SetCellAsBoolean(4, r, s.Bool);
  }
  g->EndUpdate();
}

void BM_Grid_Open(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // The previous view is freed while the timer is paused, so that opening alone is measured.
    gGrid.reset();
    state.ResumeTiming();
    auto t0 = Clock::now();
    auto v = std::make_unique<TGridView>();
    v->Form = new TForm(nullptr);
    v->Form->SetClientWidth(kWidth);
    v->Form->SetClientHeight(kHeight);
    TDataGrid* g = v->Grid = new TDataGrid(v->Form);
    g->SetParent(v->Form);
    g->SetBounds(0, 0, kWidth, kHeight);
    // The result grid's look.
    g->SetOptions({goDisableColumnMoving, goGrid, goHeader, goSelectFullRow});
    g->SetAppearanceOptions({aoAlphaBlendedSelection});
    g->SetGridLinesStyle(lsActiveRows);
    const TColumnType types[kCols] = {ctString, ctInteger, ctFloat, ctDate, ctBoolean};
    const char16_t* names[kCols] = {u"Text", u"Integer", u"Float", u"Date", u"Boolean"};
    for (int c = 0; c < kCols; ++c) {
      auto* col = g->Columns()->Add<TNxTextColumn>(names[c]);
      col->SetColumnType(types[c]);
      // Five columns of 140 take 700 of the 800 pixels, so each header can be clicked without
      // scrolling.
      col->SetWidth(140);
    }
    FillGrid(g);
    auto t1 = Clock::now();
    v->Form->Show();
    // Events queued by showing the form are handled before the grab and so count towards
    // first_paint_ms.
    ProcessPendingEvents();
    GrabControl(g, &v->Shot);
    state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["first_paint_ms"] = MsSince(t1);
    gGrid = std::move(v);
  }
}

// --- QTableView over QStandardItemModel ----------------------------------------------------

struct TPeerView {
  std::unique_ptr<QStandardItemModel> Model;
  std::unique_ptr<QTableView> View;
  ~TPeerView() {
    // The view goes first, since it still points to the model.
    View.reset();
    // Freeing a million-row model item by item takes minutes; the process's exit returns it.
    (void)Model.release();
  }
};
std::unique_ptr<TPeerView> gPeer;

std::unique_ptr<QStandardItemModel> FillModel() {
  const auto& src = Source();
  auto model = std::make_unique<QStandardItemModel>(kRows, kCols);
  model->setHorizontalHeaderLabels({"Text", "Integer", "Float", "Date", "Boolean"});
  const QDate origin(1899, 12, 30);
  for (int r = 0; r < kRows; ++r) {
    const TSourceRow& s = src[r];
    auto* t = new QStandardItem;
    t->setData(QString::fromUtf16(s.Text.data(), static_cast<qsizetype>(s.Text.size())), Qt::DisplayRole);
    model->setItem(r, 0, t);
    auto* i = new QStandardItem;
    // Stored as a number under the display role, which the model sorts by default, so 9 comes
    // before 10; as texts they would not.
    i->setData(s.Int, Qt::DisplayRole);
    model->setItem(r, 1, i);
    auto* f = new QStandardItem;
    f->setData(s.Float, Qt::DisplayRole);
    model->setItem(r, 2, f);
    auto* d = new QStandardItem;
    // Splits the date into whole days and milliseconds: 36526.25 gives 36526 days after the origin
    // and 0.25 * 86400000 = 21600000 ms, which is 06:00.
    const qint64 days = static_cast<qint64>(s.Date);
    d->setData(QDateTime(origin.addDays(days),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>((s.Date - days) * 86400000.0)), Qt::UTC),
               Qt::DisplayRole);
    model->setItem(r, 3, d);
    auto* b = new QStandardItem;
    b->setData(s.Bool, Qt::DisplayRole);
    model->setItem(r, 4, b);
  }
  return model;
}

void BM_QTableView_Open(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    gPeer.reset();
    std::size_t before = HeapInUse();
    state.ResumeTiming();
    auto t0 = Clock::now();
    auto p = std::make_unique<TPeerView>();
    p->Model = FillModel();
    p->View = std::make_unique<QTableView>();
    p->View->resize(kWidth, kHeight);
    p->View->verticalHeader()->hide();
    // The hidden header still sets the row height: at 17 pixels, about 35 rows fill the 600.
    p->View->verticalHeader()->setDefaultSectionSize(17);
    p->View->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view does not take ownership of the model; TPeerView keeps both.
    p->View->setModel(p->Model.get());
    for (int c = 0; c < kCols; ++c) p->View->setColumnWidth(c, 140);
    auto t1 = Clock::now();
    p->View->show();
    QCoreApplication::processEvents();
    QImage shot = p->View->grab().toImage();
    benchmark::DoNotOptimize(shot.constBits());
    state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["first_paint_ms"] = MsSince(t1);
    state.PauseTiming();
    // Counts whatever is still allocated since the opening began, the view included, over
    // 5,000,000 cells. Converting before subtracting keeps a fall in heap use negative instead of
    // wrapping round.
    state.counters["model_bytes_per_cell"] = (double(HeapInUse()) - double(before)) / (double(kRows) * kCols);
    gPeer = std::move(p);
    state.ResumeTiming();
  }
}


// --- sorting by a click on a header ----------------------------------------------------------
// One click on each column's header in turn (text, integer, float, date, Boolean), timed from
// the click to the repainted first page; the peer is the same view with sorting enabled and a
// click on its header section. Both run on their opened million-row views.

void BM_Grid_SortByHeaderClick(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  const int col = static_cast<int>(state.range(0));
  // Each column sorts by its type, as the peer's model compares its typed values.
  const TSortType sorts[kCols] = {stAlphabetic, stNumeric, stNumeric, stDate, stBoolean};
  for (int c = 0; c < kCols; ++c) g->Columns()->Item(c)->SetSortType(sorts[c]);
  for (auto _ : state) {
    // Looked up before the clock starts. The click goes to the middle: edges at 140 and 280 give x
    // = 210.
    TRect r = g->Columns()->Item(col)->GetMemberRect(ckHeader);
    auto t0 = Clock::now();
    SimulateClick(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    g->Repaint();
    GrabControl(g, &gGrid->Shot);
    state.counters["ms"] = MsSince(t0);
  }
  // A click that missed would otherwise pass for a very fast sort.
  if (g->SortedColumn() != g->Columns()->Item(col)) state.SkipWithError("the click did not sort");
}

void BM_QTableView_SortByHeaderClick(benchmark::State& state) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  QHeaderView* h = v->horizontalHeader();
  // True for the first column only; the kept view has sorting enabled from then on.
  if (!v->isSortingEnabled()) {
    // No sort when sorting is switched on: the first click sorts, as on the grid.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    v->setSortingEnabled(true);
  }
  const int col = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    auto t0 = Clock::now();
    QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the handlers have run, so the sort the click sets off is complete
    // before the grab.
    QCoreApplication::sendEvent(h->viewport(), &release);
    QImage shot = v->grab().toImage();
    benchmark::DoNotOptimize(shot.constBits());
    state.counters["ms"] = MsSince(t0);
  }
  if (h->sortIndicatorSection() != col) state.SkipWithError("the click did not sort");
}

}  // namespace

// Registration order matters: each opening precedes its sorts. One iteration means one click per
// column; a second on the same header would reverse Qt's order.
BENCHMARK(BM_Grid_Open)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_SortByHeaderClick)->DenseRange(0, kCols - 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_Open)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_SortByHeaderClick)->DenseRange(0, kCols - 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv) {
  // Must precede QApplication, which reads the variable when constructed. A platform set by the
  // user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Application->Initialize();
  Source();  // the data set is built before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both views must go while app still exists; as globals they would otherwise outlive it.
  gGrid.reset();
  gPeer.reset();
  return 0;
}
