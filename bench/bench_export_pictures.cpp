// The picture exports' writers against their peers, same run, same pictures:
//  - the GIF writer against giflib (EGifPutLine row by row) on one 8-bit A4 page at 300 dpi
//    (2480 x 3508);
//  - the TIFF writer against libtiff (uncompressed RGB in one strip, as ours) on the same
//    page as 24 bits;
// both into memory. And the JPEG export of a 100-page report at 150 dpi (pages per second).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"
#include "report/engine/frxEngineStartup.h"
#include "report/engine/frxPreviewPages.h"
#include "report/export/GIF.h"
#include "report/export/frxExportImage.h"
#include "report/model/frxClass.h"

namespace {

// Times picture encoders on one synthetic page, and a JPEG export to disk on a prepared report.
// The 8-bit page is drawn once and recoloured into the 24-bit one, so the two GIF benchmarks share
// one bitmap and the two TIFF benchmarks another; both live in function statics and are built
// ahead of the timed loops. The library peers reach memory through callbacks: giflib appends to a
// string, libtiff seeks and writes in a growing buffer. The JPEG part fills the preview pages by
// hand, then drives the export through its start, page, object and finish calls in that order.
constexpr int kW = 2480, kH = 3508;

// A page-like 8-bit picture: white paper, lines of word-sized dark strokes, a few tinted
// boxes, and a 64-colour palette.
TBitmap* PagePicture8() {
  // Drawn on the first call and kept by the static, so callers borrow the pointer and must not
  // delete it.
  static std::unique_ptr<TBitmap> b = [] {
    auto p = std::make_unique<TBitmap>(kW, kH, pf8bit);
    std::vector<TColorRef> pal;
    for (int i = 0; i < 64; ++i) pal.push_back(i == 0 ? RGB(255, 255, 255) : RGB(Byte(i * 4), Byte(i * 3), Byte(255 - i * 4)));
    p->SetPalette(pal);
    // The fixed seed gives the same strokes in each run, which keeps times and byte counts
    // comparable.
    std::mt19937 rng(42);
    for (int y = 0; y < kH; ++y) std::memset(p->ScanLine(y), 0, kW);
    for (int line = 0; line < 120; ++line) {
      const int top = 150 + line * 27;
      int x = 200;
      // A word starts at 2179 at the latest and is at most 139 wide, so it ends by 2318, inside
      // the 2480-pixel row.
      while (x < kW - 300) {
        const int word = 20 + int(rng() % 120);
        for (int y = top; y < top + 18 && y < kH; ++y) {
          Byte* row = p->ScanLine(y);
          for (int k = x; k < x + word; ++k)
            if ((k * 7 + y * 3 + int(rng() % 5)) % 4 == 0) row[k] = Byte(1 + rng() % 3);
        }
        x += word + 12;
      }
    }
    // Drawn after the text because the boxes cover rows 3100 to 3179, where lines already stand.
    // The last box spans columns 1950 to 2249, and the colours run from 10 to 50, within the 64
    // palette entries.
    for (int box = 0; box < 6; ++box) {
      const int x0 = 200 + box * 350, y0 = 3400 - 300;
      for (int y = y0; y < y0 + 80; ++y) std::memset(p->ScanLine(y) + x0, 10 + box * 8, 300);
    }
    return p;
  }();
  return b.get();
}

TBitmap* PagePicture24() {
  static std::unique_ptr<TBitmap> b = [] {
    auto p = std::make_unique<TBitmap>(kW, kH, pf24bit);
    TBitmap* src = PagePicture8();
    std::vector<TColorRef> pal = src->Palette();
    for (int y = 0; y < kH; ++y) {
      const Byte* s = src->ScanLine(y);
      Byte* d = p->ScanLine(y);
      for (int x = 0; x < kW; ++x) {
        // Indexes the palette unchecked: each pixel value of the 8-bit page has to stay below 64.
        TColorRef c = pal[s[x]];
        // Rows hold blue, green, red in that order; the libtiff benchmark swaps them back on the
        // way out.
        d[3 * x] = GetBValue(c);
        d[3 * x + 1] = GetGValue(c);
        d[3 * x + 2] = GetRValue(c);
      }
    }
    return p;
  }();
  return b.get();
}

void BM_GIF_Ours(benchmark::State& state) {
  TBitmap* b = PagePicture8();
  size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream ms;
    ms.SetCapacity(1 << 20);
    GIFWriteBitmap(&ms, b);
    bytes = size_t(ms.Size());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GIF_Ours)->Unit(benchmark::kMillisecond);

// giflib's output callback: UserData is the string handed to EGifOpen, and returning N reports the
// whole block as written.
int GifWriteMem(GifFileType* F, const GifByteType* Data, int N) {
  static_cast<std::string*>(F->UserData)->append(reinterpret_cast<const char*>(Data), size_t(N));
  return N;
}

void BM_GIF_Giflib(benchmark::State& state) {
  TBitmap* b = PagePicture8();
  std::vector<TColorRef> pal = b->Palette();
  // giflib takes colour maps whose size is a power of two; the 64 palette colours fill the front
  // and the rest stay black.
  GifColorType colors[256] = {};
  for (size_t i = 0; i < pal.size(); ++i) colors[i] = {GetRValue(pal[i]), GetGValue(pal[i]), GetBValue(pal[i])};
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(1 << 20);
    int err = 0;
    GifFileType* f = EGifOpen(&out, GifWriteMem, &err);
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(f, kW, kH, 8, 0, map);
    EGifPutImageDesc(f, 0, 0, kW, kH, false, nullptr);
    for (int y = 0; y < kH; ++y) EGifPutLine(f, b->ScanLine(y), kW);
    // Closing writes the end of the file, so the size is read after this call.
    EGifCloseFile(f, &err);
    GifFreeMapObject(map);
    bytes = out.size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GIF_Giflib)->Unit(benchmark::kMillisecond);

void BM_TIFF_Ours(benchmark::State& state) {
  TBitmap* b = PagePicture24();
  for (auto _ : state) {
    TMemoryStream ms;
    // Room for the 26,099,520 pixel bytes plus 4096 for the header and tags, reserved so that
    // growing the buffer weighs little in the timing.
    ms.SetCapacity(Int64(kW) * kH * 3 + 4096);
    TfrxTIFFWriter w(&ms, 300);
    w.WriteImage(frxBitmapTIFFSource(b));
    benchmark::DoNotOptimize(ms.Memory());
  }
}
BENCHMARK(BM_TIFF_Ours)->Unit(benchmark::kMillisecond);

// libtiff writing into memory through its client interface.
struct MemFile {
  std::string Data;
  // Write position, moved by MemSeek and MemWrite; it may lie before the end, as when libtiff goes
  // back to patch an offset.
  toff_t Pos = 0;
};
// The file is opened for writing from empty, so there is nothing to hand back.
tsize_t MemRead(thandle_t, tdata_t, tsize_t) { return 0; }
tsize_t MemWrite(thandle_t H, tdata_t Buf, tsize_t N) {
  auto* m = static_cast<MemFile*>(H);
  // Grows the buffer just when the write passes its end: at position 8 with 8 bytes held, 100 more
  // make 108. A write further back overwrites in place and keeps the size.
  if (m->Pos + toff_t(N) > m->Data.size()) m->Data.resize(size_t(m->Pos + toff_t(N)));
  std::memcpy(&m->Data[size_t(m->Pos)], Buf, size_t(N));
  m->Pos += toff_t(N);
  return N;
}
toff_t MemSeek(thandle_t H, toff_t Off, int Whence) {
  auto* m = static_cast<MemFile*>(H);
  m->Pos = Whence == SEEK_SET ? Off : Whence == SEEK_CUR ? m->Pos + Off : m->Data.size() + Off;
  return m->Pos;
}
// Reports success and frees nothing, since the MemFile belongs to the benchmark loop and is still
// read after TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t H) { return static_cast<MemFile*>(H)->Data.size(); }
// Zero says that mapping is not available, so libtiff keeps to the other callbacks.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}

void BM_TIFF_Libtiff(benchmark::State& state) {
  TBitmap* b = PagePicture24();
  std::vector<Byte> row(size_t(kW) * 3);
  for (auto _ : state) {
    MemFile m;
    m.Data.reserve(size_t(kW) * kH * 3 + 4096);
    TIFF* t = TIFFClientOpen("mem", "w", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
    // The tags describe the layout and must be set before the first scanline is written.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(kH));  // one strip, as ours writes
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    for (int y = 0; y < kH; ++y) {
      const Byte* s = b->ScanLine(y);
      for (int x = 0; x < kW; ++x) {
        // TIFF wants red first. The swap goes into a separate row so the shared picture stays
        // unchanged, and its cost counts in the timing.
        row[size_t(3 * x)] = s[3 * x + 2];
        row[size_t(3 * x + 1)] = s[3 * x + 1];
        row[size_t(3 * x + 2)] = s[3 * x];
      }
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    // Flushes the strip and writes the directory, so the data is complete only after it.
    TIFFClose(t);
    benchmark::DoNotOptimize(m.Data.data());
  }
}
BENCHMARK(BM_TIFF_Libtiff)->Unit(benchmark::kMillisecond);

// ---- JPEG export of a 100-page report

struct TReport100 {
  // Sets up the classes and engine before creating the report, then builds one source page with a
  // band of five memos. That page has to be registered before the pass begins and pages are added
  // from it.
  TReport100() {
    frxClassStartup();
    frxEngineStartup();
    Report = std::make_unique<TfrxReport>(nullptr);
    Report->EngineOptions()->SetNewSilentMode(simSilent);
    auto* pages = ObjectAs<TfrxPreviewPages>(Report->PreviewPages());
    Report->Engine()->SetFinalPass(true);
    auto* page = new TfrxReportPage(Report.get());
    page->SetName(u"Page1");
    auto* band = new TfrxMasterData(page);
    band->SetName(u"Band");
    band->SetBounds(0, 0, 700, 20);
    for (int c = 0; c < 5; ++c) {
      auto* m = new TfrxMemoView(band);
      m->SetName(u"Memo" + IntToStr(c + 1));
      m->SetBounds(c * 140, 0, 136, 18);
      m->Frame()->SetTyp(TfrxFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    }
    pages->Initialize();
    pages->AddSourcePage(page);
    pages->BeginPass();
    for (int p = 0; p < 100; ++p) {
      pages->AddPage(page);
      for (int r = 0; r < 45; ++r) {
        // Refills the same five memos for each row, so text and top must be set before AddObject.
        // Page 2, row 3 gives "Row 93", and the last row of a page starts at 44 * 22 = 968.
        for (int c = 0; c < 5; ++c)
          ObjectAs<TfrxMemoView>(static_cast<TObject*>(band->Objects()->Items(c)))
              ->SetText(u"Row " + IntToStr(p * 45 + r) + u" col " + IntToStr(c));
        band->SetTop(r * 22);
        pages->AddObject(band);
      }
    }
    pages->Finish();
  }
  std::unique_ptr<TfrxReport> Report;
};

void BM_JPEGExport_100Pages150Dpi(benchmark::State& state) {
  // Static, so the report is prepared once and outside the timed loop.
  static TReport100 r;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fenwic-bench-jpeg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TfrxCustomPreviewPages* pages = r.Report->PreviewPages();
  for (auto _ : state) {
    TfrxJPEGExport jpeg(nullptr);
    jpeg.SetResolution(150);
    jpeg.SetFileName(Utf8ToString((dir / "page.jpg").string()));
    jpeg.SetReport(r.Report.get());
    jpeg.Start();
    for (Integer i = 0; i < pages->Count(); ++i) {
      TfrxReportPage* page = pages->GetPage(i);
      jpeg.StartPage(page, i);
      page->SetLeft(page->LeftMargin() * 3.77953L);
      page->SetTop(page->TopMargin() * 3.77953L);
      // Walks two levels, the bands and then their memos, which is as deep as this report goes.
      for (Integer k = 0; k < page->Objects()->Count(); ++k) {
        auto* band = ObjectAs<TfrxComponent>(static_cast<TObject*>(page->Objects()->Items(k)));
        jpeg.ExportObject(band);
        for (Integer j = 0; j < band->Objects()->Count(); ++j)
          jpeg.ExportObject(ObjectAs<TfrxComponent>(static_cast<TObject*>(band->Objects()->Items(j))));
      }
      jpeg.FinishPage(page, i);
    }
    jpeg.Finish();
  }
  // Pages over all iterations divided by the elapsed time; with two iterations that is 200 pages.
  state.counters["pages/s"] = benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_JPEGExport_100Pages150Dpi)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
