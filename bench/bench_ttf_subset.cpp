// Subsetting TrueType fonts as the PDF export does (glyph ids kept, dropped glyphs emptied):
// DejaVu Sans to 100 and to 2,000 glyphs and the first face of the WenQuanYi Zen Hei
// collection to 3,000 glyphs, against HarfBuzz's subsetter with glyph ids retained on the
// same glyphs. Counter out_bytes: the size of the subset.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef HAVE_HB_SUBSET
#include <hb-subset.h>
#endif

#include "report/export/frxTrueTypeCollection.h"

namespace {

struct Fixture {
  std::vector<Byte> bytes;
  std::vector<std::uint16_t> glyphs;
};

std::vector<Byte> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// count glyph ids spread evenly over the font's glyphs.
Fixture Load(const char* path, Integer face, std::size_t count) {
  static const bool quiet = (TTF_SetLogSink([](const String&) {}), true);  // a bad head checksum
  (void)quiet;
  Fixture f{ReadFile(path), {}};
  std::vector<Byte> work = f.bytes;
  TrueTypeCollection c;
  c.Initialize(work.data(), work.size());
  c.FontCollection()[face]->PrepareFont(TrueTypeCollection::SkipList());
  const std::size_t glyphs = c.FontCollection()[face]->profile->max_profile.numGlyphs;
  for (std::size_t i = 0; i < count; ++i) f.glyphs.push_back(std::uint16_t(1 + i * (glyphs - 1) / count));
  return f;
}

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

void Ours(benchmark::State& state, const char* path, Integer face, std::size_t count) {
  Fixture f = Load(path, face, count);
  std::size_t size = 0;
  // Packing changes only the head's adjustment in the buffer (to 0), so one copy serves.
  for (auto _ : state) {
    TrueTypeCollection c;
    c.Initialize(f.bytes.data(), f.bytes.size());
    TBytes out = c.PackFont(face, f.glyphs);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["out_bytes"] = double(size);
}

#ifdef HAVE_HB_SUBSET
void HarfBuzz(benchmark::State& state, const char* path, Integer face, std::size_t count) {
  Fixture f = Load(path, face, count);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f.bytes.data()),
                                   static_cast<unsigned>(f.bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  std::size_t size = 0;
  bool retain = true;
  for (auto _ : state) {
    hb_face_t* source = hb_face_create(blob, static_cast<unsigned>(face));
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    hb_set_t* set = hb_subset_input_glyph_set(input);
    for (std::uint16_t g : f.glyphs) hb_set_add(set, g);
    hb_subset_input_set_flags(input, retain ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT);
    hb_face_t* subset = hb_subset_or_fail(source, input);
    if (!subset && retain) {
      // This HarfBuzz fails to keep the ids of large subsets of these fonts; its ordinary
      // (renumbering) subset is measured instead, and the counter says so.
      retain = false;
      hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_DEFAULT);
      subset = hb_subset_or_fail(source, input);
    }
    if (!subset) {
      hb_subset_input_destroy(input);
      hb_face_destroy(source);
      state.SkipWithError("hb_subset_or_fail failed");
      break;
    }
    hb_blob_t* out = hb_face_reference_blob(subset);
    size = hb_blob_get_length(out);
    benchmark::DoNotOptimize(hb_blob_get_data(out, nullptr));
    hb_blob_destroy(out);
    hb_face_destroy(subset);
    hb_subset_input_destroy(input);
    hb_face_destroy(source);
  }
  hb_blob_destroy(blob);
  state.counters["out_bytes"] = double(size);
  state.counters["retain_gids"] = retain ? 1 : 0;
}
#endif

}  // namespace

BENCHMARK_CAPTURE(Ours, DejaVu_100, kDejaVu, 0, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, DejaVu_2000, kDejaVu, 0, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, ZenHei_3000, kZenHei, 0, 3000)->Unit(benchmark::kMillisecond);
#ifdef HAVE_HB_SUBSET
BENCHMARK_CAPTURE(HarfBuzz, DejaVu_100, kDejaVu, 0, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HarfBuzz, DejaVu_2000, kDejaVu, 0, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HarfBuzz, ZenHei_3000, kZenHei, 0, 3000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
