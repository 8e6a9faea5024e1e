// Font files (single fonts and collections): split, every font prepared and packed with a
// keep list drawn from the input's last bytes. Also the name lookup form on the collection.
// fuzz-libs: report_export
#include <vector>

#include "report/export/frxTrueTypeCollection.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last 16 bytes (when there are more than 64) give eight glyph ids.
  std::vector<std::uint16_t> keep = {3, 36, 68};
  if (size > 64)
    for (size_t i = size - 16; i + 1 < size; i += 2)
      keep.push_back(static_cast<std::uint16_t>((data[i] << 8) | data[i + 1]));
  auto quiet = TTF_SetLogSink([](const String&) {});
  std::vector<Byte> bytes(data, data + size);
  size_t fonts = 1;
  fuzz::Guard([&] {
    std::vector<Byte> work = bytes;
    TrueTypeCollection c;
    c.Initialize(work.data(), work.size());
    fonts = c.FontCollection().size();
  });
  for (size_t i = 0; i < fonts && i < 4; ++i)
    fuzz::Guard([&] {
      std::vector<Byte> work = bytes;
      TrueTypeCollection c;
      c.Initialize(work.data(), work.size());
      TBytes out = c.PackFont(static_cast<Integer>(i), keep);
      // The subset is read again.
      TrueTypeCollection again;
      again.Initialize(out.data(), out.size());
      again.PackFont(0, keep);
    });
  fuzz::Guard([&] {
    std::vector<Byte> work = bytes;
    TrueTypeCollection c;
    c.Initialize(work.data(), work.size());
    c.PackFont(u"Arial", true, false, keep);
  });
  TTF_SetLogSink(quiet);
  return 0;
}
