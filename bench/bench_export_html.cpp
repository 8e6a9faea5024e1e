// The HTML export of a 1,000-page list report (40 rows of 6 framed text objects and one
// picture per page) through the export driver, in one file and in multipage mode.
// Counters: pages_per_s (the whole export: driver, matrix, pictures and writing), write_MB_s
// (the bytes of the content pages over the time spent writing them once the matrix was
// prepared, the picture files' encoding included) and MB (the content written). The third
// benchmark exports without pictures, so its write_MB_s is the text writing alone.
// No library writes this, so the peer is the floor any writer has: the same number of bytes
// written to a file in 1 MB pieces with fwrite (BM_PlainFileWrite_SameBytes), and the same
// with as many new picture-sized files as the export writes
// (BM_PlainFilesWrite_SameBytesAndPictureFiles), so write_MB_s reads as a share of what the
// disk path allows. Targets: 300 pages per second, 100 MB/s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/frxExportHTML.h"
#include "report/model/frxClass.h"

namespace {

constexpr int kPages = 1000, kRows = 40, kColumns = 6;

// Times the content writing of the filter.
class TTimedHTMLExport : public TfrxHTMLExport {
 public:
  using TfrxHTMLExport::TfrxHTMLExport;
  double Seconds = 0;
  Int64 Bytes = 0;

 protected:
  void WriteHTMLPage(TStream* Out) override {
    const Int64 before = Out->Position();
    const auto t0 = std::chrono::steady_clock::now();
    TfrxHTMLExport::WriteHTMLPage(Out);
    Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Bytes += Out->Position() - before;
  }
};

// Built once and kept to the end of the process (the report library's process-wide state is
// gone by the time static objects are destroyed).
TfrxReport* ListReport() {
  static TfrxReport* report = [] {
    frxClassStartup();
    frxEngineStartup();
    auto r = std::make_unique<TfrxReport>(nullptr);
    r->EngineOptions()->SetNewSilentMode(simSilent);
    auto* pages = static_cast<TfrxPreviewPages*>(r->PreviewPages());
    r->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(r.get());
    page->SetName(u"Page1");
    auto* row = new TfrxMasterData(page);
    row->SetName(u"Row");
    row->SetBounds(0, 0, 718, 20);
    std::vector<TfrxMemoView*> cells;
    for (int c = 0; c < kColumns; ++c) {
      auto* m = new TfrxMemoView(row);
      m->SetName(u"Cell" + IntToStr(c));
      m->SetBounds(c * 119.0L, 0, 119, 20);
      m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
      if (c == 0) m->Font()->SetStyle(TFontStyles{fsBold});
      cells.push_back(m);
    }
    auto* picBand = new TfrxChild(page);
    picBand->SetName(u"PictureBand");
    picBand->SetBounds(0, 0, 718, 64);
    auto* pic = new TfrxPictureView(picBand);
    pic->SetName(u"Picture");
    pic->SetBounds(0, 0, 96, 64);
    TBitmap bmp(96, 64, pf24bit);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) bmp.Canvas()->SetPixel(x, y, TColor(RGB(Byte(x * 2), Byte(y * 4), 128)));
    pic->Picture()->SetGraphic(&bmp);
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < kPages; ++p) {
      pages->AddPage(page);
      for (int r2 = 0; r2 < kRows; ++r2) {
        for (int c = 0; c < kColumns; ++c)
          cells[c]->SetText(c == 0 ? u"Customer " + IntToStr(p * kRows + r2)
                                   : FormatFloat(u"#,##0.00", (p * kRows + r2 + 1) * 12.5 * c));
        row->SetTop(20.0L * r2);
        pages->AddObject(row);
      }
      picBand->SetTop(20.0L * kRows + 10);
      pages->AddObject(picBand);
    }
    pages->Finish();
    return r.release();
  }();
  return report;
}

std::filesystem::path OutDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fenwic-bench-html-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

Int64 gSingleFileBytes = 0;
// The picture files of the last one-file export with pictures: how many and the size of one.
Int64 gPictureFiles = 0, gPictureFileBytes = 0;

void RunExport(benchmark::State& State, bool Multipage, bool Pictures = true) {
  TfrxReport* report = ListReport();
  double seconds = 0, writeSeconds = 0;
  Int64 bytes = 0;
  for (auto _ : State) {
    std::filesystem::remove_all(OutDir());
    std::filesystem::create_directories(OutDir());
    TTimedHTMLExport f(nullptr);
    f.SetFileName(Utf8ToString((OutDir() / "list.html").string()));
    f.SetShowDialog(false);
    f.SetShowProgress(false);
    f.SetMultipage(Multipage);
    f.SetExportPictures(Pictures);
    const auto t0 = std::chrono::steady_clock::now();
    if (!report->PreviewPages()->Export(&f)) State.SkipWithError("the export failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    writeSeconds += f.Seconds;
    bytes += f.Bytes;
    if (report->Errors()->Count() > 0) State.SkipWithError("the export reported errors");
  }
  const double n = double(State.iterations());
  State.counters["pages_per_s"] = kPages * n / seconds;
  State.counters["write_MB_s"] = double(bytes) / 1e6 / writeSeconds;
  State.counters["MB"] = double(bytes) / 1e6 / n;
  if (!Multipage && Pictures) {
    gSingleFileBytes = Int64(double(bytes) / n);
    std::error_code ec;
    gPictureFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(OutDir() / "list.files", ec)) {
      ++gPictureFiles;
      gPictureFileBytes = Int64(e.file_size(ec));
    }
  }
}

void BM_HTMLExport_1000Pages_OneFile(benchmark::State& State) { RunExport(State, false); }
BENCHMARK(BM_HTMLExport_1000Pages_OneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HTMLExport_1000Pages_Multipage(benchmark::State& State) { RunExport(State, true); }
BENCHMARK(BM_HTMLExport_1000Pages_Multipage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same without the pictures: the writing is then the text alone (no PNG encoding).
void BM_HTMLExport_1000Pages_OneFile_NoPictures(benchmark::State& State) { RunExport(State, false, false); }
BENCHMARK(BM_HTMLExport_1000Pages_OneFile_NoPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the bytes of the one-file document written with fwrite in 1 MB pieces.
void BM_PlainFileWrite_SameBytes(benchmark::State& State) {
  const Int64 total = gSingleFileBytes > 0 ? gSingleFileBytes : Int64(30) << 20;
  std::string chunk(1 << 20, 'x');
  const std::string path = (OutDir() / "plain.bin").string();
  double seconds = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    for (Int64 left = total; left > 0; left -= Int64(chunk.size()))
      std::fwrite(chunk.data(), 1, size_t(std::min<Int64>(left, Int64(chunk.size()))), f);
    std::fclose(f);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  State.counters["write_MB_s"] = double(total) * double(State.iterations()) / 1e6 / seconds;
  State.counters["MB"] = double(total) / 1e6;
}
BENCHMARK(BM_PlainFileWrite_SameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer of the one-file export with pictures: the same document bytes in 1 MB pieces and
// as many new files of one picture's size as that export wrote, each opened, written and
// closed with stdio. Its write_MB_s is the most the export's write_MB_s can reach on this disk.
void BM_PlainFilesWrite_SameBytesAndPictureFiles(benchmark::State& State) {
  const Int64 total = gSingleFileBytes > 0 ? gSingleFileBytes : Int64(10) << 20;
  const Int64 files = gPictureFiles > 0 ? gPictureFiles : kPages;
  const std::string picture(size_t(gPictureFileBytes > 0 ? gPictureFileBytes : 6000), 'p');
  std::string chunk(1 << 20, 'x');
  const std::filesystem::path dir = OutDir() / "plain.files";
  double seconds = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    State.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen((OutDir() / "plain.html").string().c_str(), "wb");
    for (Int64 left = total; left > 0; left -= Int64(chunk.size()))
      std::fwrite(chunk.data(), 1, size_t(std::min<Int64>(left, Int64(chunk.size()))), f);
    std::fclose(f);
    for (Int64 i = 0; i < files; ++i) {
      FILE* p = std::fopen((dir / ("img" + std::to_string(i) + ".png")).string().c_str(), "wb");
      std::fwrite(picture.data(), 1, picture.size(), p);
      std::fclose(p);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  State.counters["write_MB_s"] = double(total) * double(State.iterations()) / 1e6 / seconds;
  State.counters["files"] = double(files);
}
BENCHMARK(BM_PlainFilesWrite_SameBytesAndPictureFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(OutDir(), ec);
  // The report library's process-wide state is not torn down piece by piece at exit.
  std::fflush(nullptr);
  std::_Exit(0);
}
