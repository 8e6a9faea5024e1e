// The ZIP writer against minizip, same run: 300 files (200 texts, 100 PNG pictures, about
// 30 MB) packed at zlib's default level into a file. Counters: archive sizes of both.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "report/export/frxImageConverter.h"
#include "report/export/frxZip.h"

namespace {

namespace fs = std::filesystem;

// Packs one generated folder of texts and pictures with two ZIP writers and compares time and
// archive size. The folder is created on first use, shared by both benchmarks and deleted when the
// program ends. One writer is given the directory and walks it itself, while the minizip loop
// reads the listed files one by one and stores them under relative names. Throughput is counted in
// source bytes, so both figures rest on the same amount of input.
struct TFolder {
  fs::path Root;
  std::vector<fs::path> Files;
  TFolder() {
    Root = fs::temp_directory_path() / ("fenwic-bench-zip-" + std::to_string(::getpid()));
    fs::create_directories(Root / "texts");
    fs::create_directories(Root / "pictures");
    std::mt19937 rng(7);
    const char* words[] = {"report", "page", "total", "customer", "invoice", "amount", "date", "number",
                           "quantity", "price", "Москва", "итого", "2024", "12.50", "—", "order"};
    for (int i = 0; i < 200; ++i) {
      std::string text;
      // Between 60,000 and 139,999 bytes; the last word may run slightly over.
      const size_t size = 60000 + rng() % 80000;
      while (text.size() < size) {
        text += words[rng() % 16];
        text += rng() % 9 == 0 ? "\n" : " ";
      }
      const fs::path p = Root / "texts" / ("text" + std::to_string(i) + ".txt");
      // The temporary stream closes at the end of this statement, so the file is complete before
      // it is read.
      std::ofstream(p, std::ios::binary) << text;
      Files.push_back(p);
    }
    for (int i = 0; i < 100; ++i) {
      TBitmap b(180 + int(rng() % 40), 150, pf24bit);
      for (int y = 0; y < b.Height(); ++y) {
        Byte* row = b.ScanLine(y);
        // Mixes full-range noise with a noisy ramp, so the pictures are neither flat nor wholly
        // random. At x 3, y 2 the product 6 is no multiple of 7, giving a value from 3 to 18.
        for (int x = 0; x < b.Width() * 3; ++x) row[x] = Byte((x * y) % 7 == 0 ? rng() : rng() % 16 + x);
      }
      const fs::path p = Root / "pictures" / ("picture" + std::to_string(i) + ".png");
      SaveGraphicToFile(&b, Utf8ToString(p.string()), gpPNG);
      Files.push_back(p);
    }
    // Orders by path, so pictures come before texts in the minizip archive.
    std::sort(Files.begin(), Files.end());
  }
  ~TFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  Int64 Bytes() const {
    Int64 n = 0;
    for (const auto& f : Files) n += Int64(fs::file_size(f));
    return n;
  }
};

TFolder& Folder() {
  static TFolder f;
  return f;
}

void BM_ZipWriter(benchmark::State& state) {
  // Fetched ahead of the loop, so generating the files is not timed.
  TFolder& f = Folder();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-ours-" + std::to_string(::getpid()) + ".zip")).string();
  for (auto _ : state) {
    TfrxZipArchive zip;
    zip.SetRootFolder(Utf8ToString(f.Root.string() + "/"));
    zip.AddDir(Utf8ToString(f.Root.string()));
    zip.SaveToFile(Utf8ToString(out));
  }
  state.counters["archive_bytes"] = double(fs::file_size(out));
  state.SetBytesProcessed(state.iterations() * f.Bytes());
  fs::remove(out);
}
BENCHMARK(BM_ZipWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Minizip(benchmark::State& state) {
  TFolder& f = Folder();
  const std::string out = (fs::temp_directory_path() / ("fenwic-bench-peer-" + std::to_string(::getpid()) + ".zip")).string();
  for (auto _ : state) {
    zipFile z = zipOpen64(out.c_str(), APPEND_STATUS_CREATE);
    std::vector<char> buf;
    for (const auto& p : f.Files) {
      std::ifstream in(p, std::ios::binary);
      // Reading from disk is part of the timed work; the buffer is reused between files.
      buf.assign(std::istreambuf_iterator<char>(in), {});
      const std::string name = fs::relative(p, f.Root).string();
      zip_fileinfo info{};
      zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(z, buf.data(), unsigned(buf.size()));
      zipCloseFileInZip(z);
    }
    // Writes the central directory, without which the archive is incomplete and its size too
    // small.
    zipClose(z, nullptr);
  }
  state.counters["archive_bytes"] = double(fs::file_size(out));
  state.SetBytesProcessed(state.iterations() * f.Bytes());
  fs::remove(out);
}
BENCHMARK(BM_Minizip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
