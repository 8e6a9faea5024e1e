// Printing a prepared list report: 1,000 pages printed to a file through the prepared
// document's Print (a printer of a recorded printing service, the pages drawn into the job's
// PDF), with the pages per second, the most rebuilt pages held at once and the process's
// peak memory; and, when the CUPS test queue "fenwic-pdf" exists, the time from Print until
// the scheduler reports a 100-page job completed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/ListDocument.h"
#include "platform/ui/Forms.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPrinter.h"
#include "tests/platform/print/RecordingPrintService.h"

namespace {

// Returns everything the command wrote to standard output. A command that can't be started gives
// an empty string, the same as one that prints nothing, and the exit status is dropped, so callers
// search the text for what they expect.
std::string Shell(const std::string& Cmd) {
  std::string out;
  FILE* f = popen(Cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives ru_maxrss in kilobytes, so 524288 becomes 512 MB. It is the highest value since
  // the process started, so building the report counts too.
  return u.ru_maxrss / 1024.0;
}

struct TPrintBench {
  std::unique_ptr<TfrxReport> Report;
  TfrxPreviewPages* Pages = nullptr;
  Integer MaxCached = 0;

  // The printer is passed by name, and both callers install their printer list before constructing
  // this.
  TPrintBench(int PageCount, const String& Printer) {
    Application->Initialize();
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->SetShowProgress(false);
    Report->EngineOptions()->SetEnableThreadSafe(true);
    Pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
    TListSource source = AddListSource(Report.get(), 5, 140, true);
    PrepareListPages(Pages, source, PageCount, 40);
    TfrxPrintOptions* o = Report->PrintOptions();
    o->FShowDialog = false;
    o->FPrinter = Printer;
    // The handler captures this, so the object has to stay at its address while the report can
    // print. MaxCached keeps the highest count over all iterations.
    Report->OnPrintPage = [this](TfrxReportPage*, Integer) {
      MaxCached = std::max(MaxCached, Pages->PageCacheCount());
    };
  }
};

void BM_Print_1000ListPagesToFile(benchmark::State& state) {
  auto service = std::make_shared<TRecordingState>();
  service->Printers.push_back({{u"Office", u""}, OfficePrinterCaps()});
  service->Default = u"Office";
  auto guard = TRecordingPrintService::Install(service);
  auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>());
  const std::string file = (std::filesystem::temp_directory_path() / "fenwic-bench-print.pdf").string();
  {
    TPrintBench b(1000, u"Office");
    b.Report->PrintOptions()->FPrnOutFileName = Utf8ToString(file);
    for (auto _ : state) {
      if (!b.Report->Print()) state.SkipWithError("nothing printed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Three iterations make 3000 pages; kIsRate divides that by the measured time.
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    state.counters["max cached pages"] = b.MaxCached;
    state.counters["peak RSS MB"] = PeakRssMB();
    state.counters["file MB"] = double(std::filesystem::file_size(file)) / 1048576.0;
  }
  std::filesystem::remove(file);
  // The report is gone by now, as its block has ended, while guard still holds the recording
  // service until the function returns.
  ReplacePrinterList(std::move(old));
}
BENCHMARK(BM_Print_1000ListPagesToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Print_100ListPagesOnTheCupsQueue(benchmark::State& state) {
  if (Shell("lpstat -p fenwic-pdf 2>&1").find("printer fenwic-pdf") == std::string::npos) {
    state.SkipWithError("the CUPS queue fenwic-pdf does not exist (scripts/test.sh creates it)");
    return;
  }
  auto old = ReplacePrinterList(std::make_unique<TfrxPrinters>());
  {
    TPrintBench b(100, u"fenwic-pdf");
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      if (!b.Report->Print()) {
        state.SkipWithError("nothing printed");
        break;
      }
      TfrxCustomPrinter* p = GetPrinterList()->Printer();
      // The job number comes from the printer's handle, so a missing handle or an empty list of
      // jobs ends the run.
      if (!p->Handle() || p->Handle()->JobIds().empty()) {
        state.SkipWithError("no job");
        break;
      }
      const std::string job = "fenwic-pdf-" + std::to_string(p->Handle()->JobIds().back());
      bool done = false;
      // 2400 tries with 50 ms between them make 120 seconds of waiting, with the time of the
      // lpstat calls on top.
      for (int i = 0; i < 2400 && !done; ++i) {
        // The space after the number makes it match whole: a search for job 12 doesn't find job
        // 123.
        done = Shell("lpstat -W completed -o fenwic-pdf 2>/dev/null").find(job + " ") != std::string::npos;
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!done) {
        state.SkipWithError("the job did not complete within 2 minutes");
        break;
      }
      // Polling can add up to one pause and one lpstat call after the job has really completed.
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  ReplacePrinterList(std::move(old));
}
BENCHMARK(BM_Print_100ListPagesOnTheCupsQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
