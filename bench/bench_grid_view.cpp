// The data grid on screen against QTableView over QStandardItemModel, both 800 x 600,
// offscreen, over the same 1,000,000 x 5 data set (text, integer, float, date, Boolean):
// opening (fill, show, first paint, grabbed into a bitmap), 200 page-downs through the vertical bar's page
// message each followed by the repaint, 50 thumb jumps spread over the bar's range, and a
// sort by a click on each column's header.
//
// The grid is one object shared by its benchmarks (open first, then page and thumb); the
// same holds for the peer. Per-step figures are counters (ms_per_page, ms_per_jump).
//
// BM_Grid_HeaderStyle/N: the same grid once per header style (N is the THeaderStyle, themes
// off) with the header, footer (a sum), input row and indicator on and a sorted column: the
// first paint and 200 page-downs, each with its ratio to the Default style (N = 0, run first;
// the lowest of its repetitions, so that its first run's one-time costs count for nobody).
//
// Keys: 500 Page Down and 1,000 Down presses sent as the toolkit's key events to the focused
// grid and to the focused peer, each followed by the repaint (ms_per_key); and a search with
// FindText ignoring case for a text that is in no row against the peer model's match with
// Qt::MatchContains on the same column (ms).
//
// Editing: on the text column made editable, a typed character on the selected cell until the
// editor shows it (ms_to_editor), and Enter until the cell is repainted with the new value
// (ms_to_cell), 50 rows in turn; the peer is the view with its default line-edit delegate
// opened by any key, the same keys sent to it.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "grid/NxGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UITest.h"
#include "bench/CpuClock.h"
#include "bench/bench_grid_data.h"

namespace {

using namespace bench_grid;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kPages = 200, kJumps = 50;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// --- the data grid -----------------------------------------------------------------------

struct TGridView {
  TForm* Form = nullptr;
  TDataGrid* Grid = nullptr;
  TBitmap Shot;
  ~TGridView() { delete Form; }
};
std::unique_ptr<TGridView> gGrid;

void FillGrid(TDataGrid* g) {
  const auto& src = Source();
  TCells* cells = g->CellStore();
  g->BeginUpdate();
  cells->ReserveRows(kRows);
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
      col->SetWidth(140);
    }
    Integer paints = 0;
    g->OnPostDraw = [&paints](TObject*) { ++paints; };
    FillGrid(g);
    auto t1 = Clock::now();
    double c1 = ThreadCpuMs();
    v->Form->Show();
    ProcessPendingEvents();
    auto t2 = Clock::now();
    double c2 = ThreadCpuMs();
    GrabControl(g, &v->Shot);
    state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["first_paint_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.counters["first_paint_cpu_ms"] = c2 - c1;
    state.counters["grab_ms"] = MsSince(t2);
    state.counters["grab_cpu_ms"] = ThreadCpuMs() - c2;
    state.counters["paints_before_grab"] = paints;
    g->OnPostDraw = nullptr;
    gGrid = std::move(v);
  }
}

// Each page-down goes through the bar's page message and is followed by the repaint.
void BM_Grid_PageDown(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < kPages; ++i) {
      g->WMVScroll(scPageDown, 0);
      g->Repaint();
    }
    state.counters["ms_per_page"] = MsSince(t0) / kPages;
    state.counters["cpu_ms_per_page"] = (ThreadCpuMs() - c0) / kPages;
  }
  state.counters["first_row"] = g->FirstRow();
}

// Thumb jumps through the toolkit's bar (press, drag to the position, release), spread over
// the range, each followed by the repaint. The heap the grid holds is compared before and
// after the sweep: painting a million rows' worth of pages makes no per-cell objects.
void BM_Grid_ThumbJump(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  std::size_t before = HeapInUse();
  for (auto _ : state) {
    Integer max = g->VertScrollBar()->Max();
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < kJumps; ++i) {
      SimulateScrollBar(g, SB_VERT, sbaThumb, static_cast<Integer>(static_cast<long long>(max) * i / (kJumps - 1)));
      g->Repaint();
    }
    state.counters["ms_per_jump"] = MsSince(t0) / kJumps;
    state.counters["cpu_ms_per_jump"] = (ThreadCpuMs() - c0) / kJumps;
  }
  state.counters["first_row"] = g->FirstRow();
  state.counters["heap_growth_bytes_per_cell"] = (double(HeapInUse()) - double(before)) / (double(kRows) * kCols);
  state.counters["store_bytes_per_cell"] = double(g->CellStore()->MemoryUsage()) / (double(kRows) * kCols);
}

// --- the grid once per header style --------------------------------------------------------

// The Default style's figures, kept by its run (the first) for the others' ratios.
double gDefaultPaintCpu = 0, gDefaultPageCpu = 0;

void BM_Grid_HeaderStyle(benchmark::State& state) {
  const auto style = static_cast<THeaderStyle>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    gGrid.reset();  // one million-row grid in memory at a time (the opened one is done with)
    auto v = std::make_unique<TGridView>();
    v->Form = new TForm(nullptr);
    v->Form->SetClientWidth(kWidth);
    v->Form->SetClientHeight(kHeight);
    TDataGrid* g = v->Grid = new TDataGrid(v->Form);
    g->SetParent(v->Form);
    g->SetBounds(0, 0, kWidth, kHeight);
    g->SetOptions({goDisableColumnMoving, goFooter, goGrid, goHeader, goIndicator, goInput, goSelectFullRow});
    g->SetGridLinesStyle(lsActiveRows);
    g->SetHeaderStyle(style);
    const TColumnType types[kCols] = {ctString, ctInteger, ctFloat, ctDate, ctBoolean};
    const char16_t* names[kCols] = {u"Text", u"Integer", u"Float", u"Date", u"Boolean"};
    for (int c = 0; c < kCols; ++c) {
      auto* col = g->Columns()->Add<TNxTextColumn>(names[c]);
      col->SetColumnType(types[c]);
      col->SetWidth(140);
    }
    FillGrid(g);
    g->Columns()->Item(1)->Footer()->SetFormulaKind(fkSum);
    g->CalculateFooter();
    // A sorted column: its header carries the arrow (Vista's sorted gradient and triangle).
    TNxCustomColumn* sorted = g->Columns()->Item(1);
    sorted->SetSortType(stNumeric);
    sorted->SetSortKind(skAscending);
    sorted->SetSorted(true);
    g->SetSelectedRow(0);
    state.ResumeTiming();

    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    v->Form->Show();
    ProcessPendingEvents();
    const double paintMs = MsSince(t0), paintCpu = ThreadCpuMs() - c0;
    auto t1 = Clock::now();
    double c1 = ThreadCpuMs();
    for (int i = 0; i < kPages; ++i) {
      g->WMVScroll(scPageDown, 0);
      g->Repaint();
    }
    const double pageMs = MsSince(t1) / kPages, pageCpu = (ThreadCpuMs() - c1) / kPages;

    state.counters["first_paint_ms"] = paintMs;
    state.counters["first_paint_cpu_ms"] = paintCpu;
    state.counters["ms_per_page"] = pageMs;
    state.counters["cpu_ms_per_page"] = pageCpu;
    if (style == hsAuto) {
      if (gDefaultPaintCpu == 0 || paintCpu < gDefaultPaintCpu) gDefaultPaintCpu = paintCpu;
      if (gDefaultPageCpu == 0 || pageCpu < gDefaultPageCpu) gDefaultPageCpu = pageCpu;
    }
    if (gDefaultPaintCpu > 0) state.counters["paint_ratio"] = paintCpu / gDefaultPaintCpu;
    if (gDefaultPageCpu > 0) state.counters["page_ratio"] = pageCpu / gDefaultPageCpu;
    state.PauseTiming();
    v.reset();
    state.ResumeTiming();
  }
}

// --- QTableView over QStandardItemModel ----------------------------------------------------

// The widget's pixels into a bitmap, as the grid's grab does (the same conversion and copy),
// so that both "open" figures hold the same work after the paint.
void GrabInto(QWidget* W, TBitmap* Target) {
  QImage img = W->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  Target->SetPixelFormat(pf32bit);
  Target->SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(Target->ScanLine(y), img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
}

struct TPeerView {
  std::unique_ptr<QStandardItemModel> Model;
  std::unique_ptr<QTableView> View;
  TBitmap Shot;
  ~TPeerView() {
    View.reset();
    // Freeing a million-row model item by item takes minutes; the process's exit returns it.
    (void)Model.release();
  }
};
std::unique_ptr<TPeerView> gPeer;

void BM_QTableView_Open(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    gPeer.reset();
    std::size_t before = HeapInUse();
    state.ResumeTiming();
    auto t0 = Clock::now();
    auto p = std::make_unique<TPeerView>();
    p->Model = FillModel(kRows);
    p->Model->setHorizontalHeaderLabels({"Text", "Integer", "Float", "Date", "Boolean"});
    p->View = std::make_unique<QTableView>();
    p->View->resize(kWidth, kHeight);
    p->View->verticalHeader()->hide();
    p->View->verticalHeader()->setDefaultSectionSize(17);
    p->View->setSelectionBehavior(QAbstractItemView::SelectRows);
    p->View->setModel(p->Model.get());
    for (int c = 0; c < kCols; ++c) p->View->setColumnWidth(c, 140);
    auto t1 = Clock::now();
    double c1 = ThreadCpuMs();
    p->View->show();
    QCoreApplication::processEvents();
    auto t2 = Clock::now();
    double c2 = ThreadCpuMs();
    GrabInto(p->View.get(), &p->Shot);
    state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["first_paint_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.counters["first_paint_cpu_ms"] = c2 - c1;
    state.counters["grab_ms"] = MsSince(t2);
    state.counters["grab_cpu_ms"] = ThreadCpuMs() - c2;
    state.PauseTiming();
    state.counters["model_bytes_per_cell"] = (double(HeapInUse()) - double(before)) / (double(kRows) * kCols);
    gPeer = std::move(p);
    state.ResumeTiming();
  }
}

// The peer's page-downs, each followed by AfterPage (a grab or a repaint of the viewport).
template <class TAfterPage>
void QTableViewPageDowns(benchmark::State& state, TAfterPage AfterPage) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < kPages; ++i) {
      v->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      AfterPage(v);
    }
    state.counters["ms_per_page"] = MsSince(t0) / kPages;
    state.counters["cpu_ms_per_page"] = (ThreadCpuMs() - c0) / kPages;
  }
}

void BM_QTableView_PageDown(benchmark::State& state) {
  QTableViewPageDowns(state, [](QTableView* v) {
    QImage shot = v->grab().toImage();
    benchmark::DoNotOptimize(shot.constBits());
  });
}

// The peer's page-downs each followed by a repaint of its viewport instead of a grab (the
// same work as the grid's figure).
void BM_QTableView_PageDownRepaint(benchmark::State& state) {
  QTableViewPageDowns(state, [](QTableView* v) { v->viewport()->repaint(); });
}

void BM_QTableView_ThumbJump(benchmark::State& state) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  std::size_t before = HeapInUse();
  for (auto _ : state) {
    int max = v->verticalScrollBar()->maximum();
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < kJumps; ++i) {
      v->verticalScrollBar()->setValue(static_cast<int>(static_cast<long long>(max) * i / (kJumps - 1)));
      QImage shot = v->grab().toImage();
      benchmark::DoNotOptimize(shot.constBits());
    }
    state.counters["ms_per_jump"] = MsSince(t0) / kJumps;
    state.counters["cpu_ms_per_jump"] = (ThreadCpuMs() - c0) / kJumps;
  }
  state.counters["heap_growth_bytes_per_cell"] = (double(HeapInUse()) - double(before)) / (double(kRows) * kCols);
}

// --- sorting by a click on a header --------------------------------------------------------
// One click on each column's header in turn (text, integer, float, date, Boolean), timed from
// the click to the repainted first page; the peer is the same view with sorting enabled and a
// click on its header section, its viewport repainted. Both run on their opened views.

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
    TRect r = g->Columns()->Item(col)->GetMemberRect(ckHeader);
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    SimulateClick(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    g->Repaint();
    state.counters["ms"] = MsSince(t0);
    state.counters["cpu_ms"] = ThreadCpuMs() - c0;
  }
  if (g->SortedColumn() != g->Columns()->Item(col)) state.SkipWithError("the click did not sort");
}

void BM_QTableView_SortByHeaderClick(benchmark::State& state) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  QHeaderView* h = v->horizontalHeader();
  if (!v->isSortingEnabled()) {
    // No sort when sorting is switched on: the first click sorts, as on the grid.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    v->setSortingEnabled(true);
  }
  const int col = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QPoint global = h->viewport()->mapToGlobal(at);
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h->viewport(), &release);
    v->viewport()->repaint();
    state.counters["ms"] = MsSince(t0);
    state.counters["cpu_ms"] = ThreadCpuMs() - c0;
  }
  if (h->sortIndicatorSection() != col) state.SkipWithError("the click did not sort");
}

// --- keys and searches ------------------------------------------------------------------------

constexpr int kPageKeys = 500, kDownKeys = 1000;
// A text that no generated cell holds (the generator writes lower-case letters only).
const char16_t* const kAbsent = u"no-such-text";

// Key presses through the toolkit's key events on the focused grid, from the first row.
void GridKeys(benchmark::State& state, Word Key, int Count) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  for (auto _ : state) {
    state.PauseTiming();
    g->SetFocus();
    ProcessPendingEvents();
    g->VertScrollBar()->First();
    g->SetSelectedRow(0);
    g->Repaint();
    state.ResumeTiming();
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < Count; ++i) {
      SimulateKey(g, Key);
      g->Repaint();
    }
    state.counters["ms_per_key"] = MsSince(t0) / Count;
    state.counters["cpu_ms_per_key"] = (ThreadCpuMs() - c0) / Count;
  }
  state.counters["selected_row"] = g->SelectedRow();
  state.counters["first_row"] = g->FirstRow();
}

void BM_Grid_KeyPageDown(benchmark::State& state) { GridKeys(state, VK_NEXT, kPageKeys); }
void BM_Grid_KeyDown(benchmark::State& state) { GridKeys(state, VK_DOWN, kDownKeys); }

void PeerKeys(benchmark::State& state, Qt::Key Key, int Count) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  for (auto _ : state) {
    state.PauseTiming();
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, 0));
    v->scrollToTop();
    QCoreApplication::processEvents();
    v->viewport()->repaint();
    state.ResumeTiming();
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    for (int i = 0; i < Count; ++i) {
      QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
      QCoreApplication::sendEvent(v, &press);
      QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
      QCoreApplication::sendEvent(v, &release);
      v->viewport()->repaint();
    }
    state.counters["ms_per_key"] = MsSince(t0) / Count;
    state.counters["cpu_ms_per_key"] = (ThreadCpuMs() - c0) / Count;
  }
  state.counters["selected_row"] = v->currentIndex().row();
}

void BM_QTableView_KeyPageDown(benchmark::State& state) { PeerKeys(state, Qt::Key_PageDown, kPageKeys); }
void BM_QTableView_KeyDown(benchmark::State& state) { PeerKeys(state, Qt::Key_Down, kDownKeys); }

void BM_Grid_FindText(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  bool found = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    found = g->FindText(0, kAbsent, {soCaseInsensitive});
    state.counters["ms"] = MsSince(t0);
    state.counters["cpu_ms"] = ThreadCpuMs() - c0;
  }
  if (found) state.SkipWithError("the text was found");
}

void BM_QTableView_Match(benchmark::State& state) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QAbstractItemModel* m = gPeer->Model.get();
  QModelIndexList hits;
  const QString absent = QString::fromUtf16(kAbsent);
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ThreadCpuMs();
    hits = m->match(m->index(0, 0), Qt::DisplayRole, absent, 1, Qt::MatchContains);
    state.counters["ms"] = MsSince(t0);
    state.counters["cpu_ms"] = ThreadCpuMs() - c0;
  }
  if (!hits.isEmpty()) state.SkipWithError("the text was found");
}

constexpr int kEdits = 50;

void BM_Grid_EditCell(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  TNxCustomColumn* c = g->Columns()->Item(0);
  c->SetOptions(c->Options() + TColumnOptions{coEditing});
  bool wrote = true;
  for (auto _ : state) {
    double toEditor = 0, toCell = 0;
    for (int i = 0; i < kEdits; ++i) {
      state.PauseTiming();
      g->SetFocus();
      g->VertScrollBar()->First();
      g->SetSelectedRow(i);
      g->SetSelectedColumn(0);
      g->ScrollToRow(i);
      ProcessPendingEvents();
      state.ResumeTiming();
      auto t0 = Clock::now();
      SimulateChar(g, u'q');
      ProcessPendingEvents();
      toEditor += MsSince(t0);
      auto* editor = ObjectAs<TWinControl>(g->InplaceEdit());
      if (!editor) {
        state.SkipWithError("no editor");
        return;
      }
      auto t1 = Clock::now();
      SimulateKey(editor, VK_RETURN);
      g->Repaint();
      ProcessPendingEvents();
      toCell += MsSince(t1);
      wrote = wrote && g->Cells(0, i) == u"q";
    }
    state.counters["ms_to_editor"] = toEditor / kEdits;
    state.counters["ms_to_cell"] = toCell / kEdits;
  }
  c->SetOptions(c->Options() - TColumnOptions{coEditing});
  if (!wrote) state.SkipWithError("the value was not written");
}

// Row 0 dragged to the lower half of the last row (the view scrolled to the end while the
// button is held): from the release to the repainted view.
void BM_Grid_DragRowToEnd(benchmark::State& state) {
  if (!gGrid) {
    state.SkipWithError("open first");
    return;
  }
  TDataGrid* g = gGrid->Grid;
  g->SetOptions(g->Options() + TGridOptions{goRowMoving});
  bool moved = true;
  for (auto _ : state) {
    state.PauseTiming();
    g->VertScrollBar()->First();
    ProcessPendingEvents();
    String first = g->Cells(0, 0);
    Integer y0 = g->GetRowTop(0) + 4;
    SimulateMouseDown(g, mbLeft, {}, 60, y0);
    SimulateMouseMove(g, {ssLeft}, 60, y0 + 10);
    g->VertScrollBar()->Last();
    ProcessPendingEvents();
    Integer last = g->RowCount() - 1;
    Integer y = g->GetRowTop(last) + g->GetRowHeight(last) - 2;
    SimulateMouseMove(g, {ssLeft}, 60, y);
    ProcessPendingEvents();
    state.ResumeTiming();
    auto t0 = Clock::now();
    SimulateMouseUp(g, mbLeft, {}, 60, y);
    g->Repaint();
    ProcessPendingEvents();
    state.counters["ms_release_to_paint"] = MsSince(t0);
    moved = moved && g->Cells(0, last) == first;
  }
  g->SetOptions(g->Options() - TGridOptions{goRowMoving});
  if (!moved) state.SkipWithError("the row did not move to the end");
}

void BM_QTableView_EditCell(benchmark::State& state) {
  if (!gPeer) {
    state.SkipWithError("open first");
    return;
  }
  QTableView* v = gPeer->View.get();
  v->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  bool wrote = true;
  for (auto _ : state) {
    double toEditor = 0, toCell = 0;
    for (int i = 0; i < kEdits; ++i) {
      state.PauseTiming();
      v->setFocus();
      v->setCurrentIndex(v->model()->index(i, 0));
      v->scrollTo(v->model()->index(i, 0));
      QCoreApplication::processEvents();
      state.ResumeTiming();
      auto t0 = Clock::now();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
      QCoreApplication::sendEvent(v, &press);
      QCoreApplication::processEvents();
      toEditor += MsSince(t0);
      // The delegate's editor: the visible line edit on the viewport.
      QWidget* editor = nullptr;
      for (QLineEdit* e : v->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
      if (!editor) {
        state.SkipWithError("no editor");
        return;
      }
      auto t1 = Clock::now();
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(editor, &enter);
      v->viewport()->repaint();
      QCoreApplication::processEvents();
      toCell += MsSince(t1);
      wrote = wrote && v->model()->index(i, 0).data().toString() == QStringLiteral("q");
    }
    state.counters["ms_to_editor"] = toEditor / kEdits;
    state.counters["ms_to_cell"] = toCell / kEdits;
  }
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (!wrote) state.SkipWithError("the value was not written");
}

}  // namespace

BENCHMARK(BM_Grid_Open)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_PageDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_ThumbJump)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_Open)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_PageDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_PageDownRepaint)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_ThumbJump)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_SortByHeaderClick)->DenseRange(0, kCols - 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_SortByHeaderClick)->DenseRange(0, kCols - 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_KeyPageDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_KeyPageDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_KeyDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_KeyDown)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_FindText)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_Match)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_EditCell)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTableView_EditCell)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid_DragRowToEnd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Last: it frees the opened grid to hold one million-row grid at a time.
BENCHMARK(BM_Grid_HeaderStyle)
    ->DenseRange(hsAuto, hsVista)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One small grid and one small table shown and painted before any timing, so that neither
// first paint carries the process's one-time start-up (the platform window, fonts and glyph
// caches), whichever runs first.
void WarmUp() {
  auto* form = new TForm(nullptr);
  form->SetClientWidth(200);
  form->SetClientHeight(100);
  auto* g = new TDataGrid(form);
  g->SetParent(form);
  g->SetBounds(0, 0, 200, 100);
  g->Columns()->Add<TNxTextColumn>(u"Text");
  g->AddCells({u"warm"});
  form->Show();
  ProcessPendingEvents();
  delete form;
  QStandardItemModel model(1, 1);
  model.setItem(0, 0, new QStandardItem("warm"));
  QTableView view;
  view.setModel(&model);
  view.resize(200, 100);
  view.show();
  QCoreApplication::processEvents();
  (void)view.grab();
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Application->Initialize();
  Source();  // the data set is built before any timing
  WarmUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gGrid.reset();
  gPeer.reset();
  return 0;
}
