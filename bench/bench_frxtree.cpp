// The report component tree: a report of 10,000 views under 100 bands built with generated
// names, 1,000 look-ups by name, 100 walks of the flat list, and freeing it; the peer builds
// the same tree of QObjects with setObjectName and finds children with findChild.
#include <benchmark/benchmark.h>

#include <QObject>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/model/frxClass.h"

namespace {

// Builds the same three-level tree, a page holding bands that hold views, once from report
// components and once from QObjects, and times matching operations on both. The creation
// benchmarks include freeing the tree, while the look-up and listing benchmarks build it once
// before timing starts. Both sides use the same object names, so one list of names serves both
// searches. The report class library has to be running while any report exists, which main
// ensures.
constexpr int kBands = 100, kViewsPerBand = 100;

// Declares no data or behaviour of its own beyond the class macros, so the cost measured is that
// of the base component.
class TfrxBenchBand : public TfrxReportComponent {
  FENWIC_CLASS(TfrxBenchBand, TfrxReportComponent)
 public:
  explicit TfrxBenchBand(TComponent* AOwner) : TfrxReportComponent(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxBenchBand, TfrxReportComponent)

class TfrxBenchMemoView : public TfrxView {
  FENWIC_CLASS(TfrxBenchMemoView, TfrxView)
 public:
  explicit TfrxBenchMemoView(TComponent* AOwner) : TfrxView(AOwner) {}
};
FENWIC_IMPLEMENT_CREATABLE(TfrxBenchMemoView, TfrxView)

// uniqueNames: each object named by CreateUniqueName (the designer's way); otherwise the
// names are given (the template reader's way).
std::unique_ptr<TfrxReport> BuildReport(bool uniqueNames) {
  // The caller owns the whole tree through this pointer; page, bands and views are created with
  // their parent as owner and are not deleted one by one.
  auto report = std::make_unique<TfrxReport>(nullptr);
  auto* page = new TfrxDataPage(report.get());
  page->SetName(u"Page1");
  for (int b = 0; b < kBands; ++b) {
    auto* band = new TfrxBenchBand(page);
    if (uniqueNames)
      band->CreateUniqueName();
    else
      band->SetName(u"BenchBand" + IntToStr(b + 1));
    // Given names number the views across all bands, from 1 to 10,000: band b = 3, view v = 7
    // becomes BenchMemo308. Names() relies on this range.
    for (int v = 0; v < kViewsPerBand; ++v) {
      auto* view = new TfrxBenchMemoView(band);
      if (uniqueNames)
        view->CreateUniqueName();
      else
        view->SetName(u"BenchMemo" + IntToStr(b * kViewsPerBand + v + 1));
    }
  }
  return report;
}

// Has to mirror the shape and names of BuildReport(false), or the two sides stop being comparable.
// Each QObject deletes its children, so destroying the returned root frees everything.
std::unique_ptr<QObject> BuildPeer() {
  auto root = std::make_unique<QObject>();
  auto* page = new QObject(root.get());
  page->setObjectName(QStringLiteral("Page1"));
  for (int b = 0; b < kBands; ++b) {
    auto* band = new QObject(page);
    band->setObjectName(QStringLiteral("BenchBand%1").arg(b + 1));
    for (int v = 0; v < kViewsPerBand; ++v) {
      auto* view = new QObject(band);
      view->setObjectName(QStringLiteral("BenchMemo%1").arg(b * kViewsPerBand + v + 1));
    }
  }
  return root;
}

void BM_CreateFreeUniqueNames(benchmark::State& state) {
  // The returned pointer is a temporary that dies at the end of the statement, which puts the
  // freeing inside the timed loop.
  for (auto _ : state) benchmark::DoNotOptimize(BuildReport(true));
}
BENCHMARK(BM_CreateFreeUniqueNames)->Unit(benchmark::kMillisecond);

void BM_CreateFreeGivenNames(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildReport(false));
}
BENCHMARK(BM_CreateFreeGivenNames)->Unit(benchmark::kMillisecond);

void Peer_CreateFreeQObjects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildPeer());
}
BENCHMARK(Peer_CreateFreeQObjects)->Unit(benchmark::kMillisecond);

// 1,000 names spread over the tree, the last one missing.
std::vector<String> Names() {
  std::vector<String> n;
  // 7919 shares no factor with 10,000, so the 999 names are all different and jump about the tree:
  // i = 0, 1, 2 give BenchMemo1, BenchMemo7920 and BenchMemo5839.
  for (int i = 0; i < 999; ++i) n.push_back(u"BenchMemo" + IntToStr((i * 7919) % (kBands * kViewsPerBand) + 1));
  n.push_back(u"NoSuchObject");
  return n;
}

void BM_FindObject1000(benchmark::State& state) {
  auto report = BuildReport(false);
  const auto names = Names();
  for (auto _ : state)
    for (const String& n : names) benchmark::DoNotOptimize(report->FindObject(n));
}
BENCHMARK(BM_FindObject1000)->Unit(benchmark::kMillisecond);

void Peer_FindChild1000(benchmark::State& state) {
  auto root = BuildPeer();
  std::vector<QString> names;
  // Converted ahead of the loop so that the timing covers findChild alone and not the change of
  // string type.
  for (const String& n : Names()) names.push_back(QString::fromUtf16(n.data(), qsizetype(n.size())));
  for (auto _ : state)
    for (const QString& n : names) benchmark::DoNotOptimize(root->findChild<QObject*>(n));
}
BENCHMARK(Peer_FindChild1000)->Unit(benchmark::kMillisecond);

void BM_AllObjects100(benchmark::State& state) {
  auto report = BuildReport(false);
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(report->AllObjects()->Count());
}
BENCHMARK(BM_AllObjects100)->Unit(benchmark::kMillisecond);

void Peer_FindChildren100(benchmark::State& state) {
  auto root = BuildPeer();
  // findChildren searches recursively and returns a new list on each call, here of 10,101
  // pointers: the page, 100 bands and 10,000 views, without the root.
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(root->findChildren<QObject*>().size());
}
BENCHMARK(Peer_FindChildren100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  frxClassStartup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  frxClassShutdown();
  return 0;
}
