#pragma once
// The writing side of the packed pictures file (graphics.dll), for tests, benchmarks and the
// sample application: a little-endian entry count, then per entry the name length, the name
// in the 8-bit code page, the picture's size and one zlib stream of the picture's bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/ZLib.h"

namespace packed {

inline void PutInt32(std::string& Out, int32_t Value) {
  const auto v = static_cast<uint32_t>(Value);
  for (int shift = 0; shift < 32; shift += 8) Out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

struct TEntry {
  String Name;        // "free.form.control.ext"
  std::string Bytes;  // the picture file's bytes
};

// One entry; Size < 0 writes the picture's own size (tests pass another to damage it).
inline std::string Entry(const String& Name, const std::string& Bytes, int32_t Size = -1, int Level = zcDefault) {
  std::string out;
  const AnsiString name = StringToAnsi(Name);
  PutInt32(out, static_cast<int32_t>(name.size()));
  out += std::string(name.begin(), name.end());
  PutInt32(out, Size >= 0 ? Size : static_cast<int32_t>(Bytes.size()));
  out += ZCompressBytes(Bytes, Level, zfZlib);
  return out;
}

// A whole file: the count, then the entries back to back.
inline std::string File(const std::vector<TEntry>& Entries, int Level = zcDefault) {
  std::string out;
  PutInt32(out, static_cast<int32_t>(Entries.size()));
  for (const TEntry& e : Entries) out += Entry(e.Name, e.Bytes, -1, Level);
  return out;
}

}  // namespace packed

#include "platform/graphics/Graphics.h"

namespace packed {

// A PNG picture of the size, filled with one colour.
inline std::string PngBytes(Integer Width, Integer Height, TColor Color) {
  TBitmap bitmap(Width, Height, pf24bit);
  bitmap.Canvas()->Brush()->SetColor(Color);
  bitmap.Canvas()->FillRect(Rect(0, 0, Width, Height));
  TPngImage png;
  png.Assign(&bitmap);
  TMemoryStream out;
  png.SaveToStream(&out);
  return out.Bytes();
}

}  // namespace packed
