/*
 * Writes a bitmap as a single-image GIF89a stream. GIFWriteBitmap brings the bitmap to 8 bits per
 * pixel through GIFQuantize, which copies existing palette indices, lists up to 256 exact colours,
 * or falls back to a median cut. It then writes the headers and passes the rows to GIFCompressLZW,
 * which runs a TLZWCoder. There the codes go through a bit accumulator into length-prefixed
 * blocks, then into a large buffer and on to the stream. Headers, data and trailer share that
 * stream, so their order in the code is their order in the picture.
 */
#include "report/export/GIF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// Larger than the 4096 possible codes, so a free slot always remains, and prime, so the fixed
// probe step in Run can reach every slot.
constexpr Integer kHashSize = 5003;
constexpr Integer kMaxCodes = 4096;
constexpr Cardinal kMasks[17] = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F, 0x003F, 0x007F, 0x00FF,
                                 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};

// One coding run: the hash table of the strings seen, the code width, the bit accumulator
// and the block buffer. Output goes through a local buffer that is written to the stream in
// large pieces.
class TLZWCoder {
 public:
  TLZWCoder(TStream* Stream, Integer InitCodeSize) : FStream(Stream), FInitCodeSize(InitCodeSize) {
    FOut.reserve(1 << 16);
  }

  void Run(Integer Width, Integer Height, const std::function<const Byte*(Integer)>& RowOf) {
    FCodeSize = FInitCodeSize;
    FMaxCode = (1 << FCodeSize) - 1;
    // For 8-bit pixels InitCodeSize is 9: codes 0 to 255 are the pixel values, 256 clears the
    // table, 257 ends the data and 258 is the first free code.
    FClearCode = 1 << (FInitCodeSize - 1);
    FEOICode = FClearCode + 1;
    FFreeCode = FClearCode + 2;
    FAccumulator = 0;
    FAccumBits = 0;
    FClearFlag = false;
    FBlockCount = 0;

    // The shift of the hash: 8 less the doublings that take the table size to 65536.
    Integer shift = 0;
    // 5003 doubles four times to 80048, so the shift is 4. A pixel of 255 gives 4080, and combined
    // with a prefix below 4096 the slot stays below 4096, inside the table.
    for (Integer f = kHashSize; f < 65536; f *= 2) ++shift;
    shift = 8 - shift;

    const Byte* row = RowOf(0);
    Integer prefix = row[0];
    ClearTable();
    Output(FClearCode);
    // The first pixel is already the prefix, so row 0 starts at its second pixel.
    Integer x = 1;
    for (Integer y = 0; y < Height; ++y) {
      if (y > 0) {
        // A row pointer is used only until the next RowOf call, so the callback may reuse one
        // buffer.
        row = RowOf(y);
        x = 0;
      }
      for (; x < Width; ++x) {
        const Integer c = row[x];
        // The prefix is below 4096 and fills the low 12 bits, so each pair of pixel and prefix has
        // its own key. Pixel 5 after prefix 258 gives key 20738 and slot 80 ^ 258 = 338.
        const Integer key = (c << 12) + prefix;
        Integer i = (c << shift) ^ prefix;
        if (FHashKeys[i] == key) {
          prefix = FHashCodes[i];
          continue;
        }
        if (FHashKeys[i] >= 0) {
          // On a collision the probe steps back by a fixed distance, wrapping at zero: from slot
          // 338 the step is 4665, which leads to slot 676.
          const Integer step = i == 0 ? 1 : kHashSize - i;
          bool found = false;
          do {
            i -= step;
            if (i < 0) i += kHashSize;
            if (FHashKeys[i] == key) {
              prefix = FHashCodes[i];
              found = true;
              break;
            }
          } while (FHashKeys[i] > 0);
          if (found) continue;
        }
        // The string plus this pixel is new: the known part goes out, the longer string gets the
        // next code, and the pixel starts a new string.
        Output(prefix);
        if (FFreeCode < kMaxCodes) {
          FHashCodes[i] = FFreeCode++;
          FHashKeys[i] = key;
        } else {
          ClearTable();
          FFreeCode = FClearCode + 2;
          // Set before Output so that the clear code itself still goes out in the old width; the
          // width drops back only after it.
          FClearFlag = true;
          Output(FClearCode);
        }
        prefix = c;
      }
    }
    // The last string is still pending when the pixels run out.
    Output(prefix);
    Output(FEOICode);
    FlushOut();
  }

 private:
  // A real key is never negative, so -1 marks a free slot.
  void ClearTable() { std::fill(FHashKeys.begin(), FHashKeys.end(), -1); }

  void Output(Integer Code) {
    // Codes are packed from the low bit up. With 9-bit codes, 256 sends byte 0x00 and leaves one
    // bit set; a following 5 makes 1 | 5 << 1 = 11, sends 0x0B and leaves two bits.
    FAccumulator &= kMasks[FAccumBits];
    if (FAccumBits > 0) FAccumulator |= Cardinal(Code) << FAccumBits;
    else FAccumulator = Cardinal(Code);
    FAccumBits += FCodeSize;
    while (FAccumBits >= 8) {
      PutByte(Byte(FAccumulator & 0xFF));
      FAccumulator >>= 8;
      FAccumBits -= 8;
    }
    // The width grows one code late, in step with a decoder, which builds its table one entry
    // behind. Once code 511 is assigned FFreeCode is 512; the next code still takes 9 bits, those
    // after it 10.
    if (FFreeCode > FMaxCode || FClearFlag) {
      if (FClearFlag) {
        FCodeSize = FInitCodeSize;
        FMaxCode = (1 << FCodeSize) - 1;
        FClearFlag = false;
      } else {
        ++FCodeSize;
        // At 12 bits the limit becomes 4096, which FFreeCode can reach but not pass, so the width
        // stops there.
        FMaxCode = FCodeSize == 12 ? kMaxCodes : (1 << FCodeSize) - 1;
      }
    }
    if (Code == FEOICode) {
      // The bits left over go out as a last byte padded with zeros, then the partly filled block
      // follows.
      while (FAccumBits > 0) {
        PutByte(Byte(FAccumulator & 0xFF));
        FAccumulator >>= 8;
        FAccumBits -= 8;
      }
      FlushBlock();
    }
  }

  void PutByte(Byte B) {
    FBlock[FBlockCount++] = B;
    // The length in front of a block is a single byte, so a block must stay within 255 bytes.
    if (FBlockCount >= 254) FlushBlock();
  }

  void FlushBlock() {
    if (FBlockCount <= 0) return;
    FOut.push_back(Byte(FBlockCount));
    FOut.insert(FOut.end(), FBlock.begin(), FBlock.begin() + FBlockCount);
    FBlockCount = 0;
    // A block adds at most 255 bytes, so flushing from 65280 on keeps the buffer within the 65536
    // bytes reserved.
    if (FOut.size() >= (1 << 16) - 256) FlushOut();
  }

  void FlushOut() {
    if (!FOut.empty()) FStream->WriteBuffer(FOut.data(), Int64(FOut.size()));
    FOut.clear();
  }

  TStream* FStream;
  Integer FInitCodeSize;
  std::array<Integer, kHashSize> FHashKeys{};
  std::array<Integer, kHashSize> FHashCodes{};
  Integer FCodeSize = 0, FMaxCode = 0, FClearCode = 0, FEOICode = 0, FFreeCode = 0;
  bool FClearFlag = false;
  Cardinal FAccumulator = 0;
  Integer FAccumBits = 0;
  std::array<Byte, 256> FBlock{};
  Integer FBlockCount = 0;
  std::vector<Byte> FOut;
};

// ---- the 8-bit form of a bitmap

// The colour of a pixel as 0xRRGGBB, for the row formats of our bitmaps.
struct TRowReader {
  TPixelFormat Format;
  std::vector<TColorRef> Palette;
  void Read(const Byte* Row, Integer Width, Cardinal* Out) const {
    switch (Format) {
      case pf1bit:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        for (Integer x = 0; x < Width; ++x) Out[x] = PaletteRGB((Row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case pf8bit:
        for (Integer x = 0; x < Width; ++x) Out[x] = PaletteRGB(Row[x]);
        break;
      case pf24bit:
        for (Integer x = 0; x < Width; ++x, Row += 3) Out[x] = (Cardinal(Row[2]) << 16) | (Cardinal(Row[1]) << 8) | Row[0];
        break;
      default:  // 32 bits, B G R A
        // The fourth byte is skipped, so pixels that differ only in alpha count as one colour.
        for (Integer x = 0; x < Width; ++x, Row += 4) Out[x] = (Cardinal(Row[2]) << 16) | (Cardinal(Row[1]) << 8) | Row[0];
        break;
    }
  }
  Cardinal PaletteRGB(Integer Index) const {
    // An index past the end of the palette reads as black.
    if (Index >= Integer(Palette.size())) return 0;
    TColorRef c = Palette[size_t(Index)];
    return (Cardinal(GetRValue(c)) << 16) | (Cardinal(GetGValue(c)) << 8) | GetBValue(c);
  }
};

// The order is reversed here: a TColorRef keeps red in its low byte, while these values keep it in
// the high one.
TColorRef ToColorRef(Cardinal Rgb) { return RGB(Byte(Rgb >> 16), Byte(Rgb >> 8), Byte(Rgb)); }

// The distinct colours in order of first appearance when there are at most 256; false
// otherwise. Index receives each pixel's entry.
bool ExactPalette(const std::vector<Cardinal>& Pixels, std::vector<TColorRef>& Palette, std::vector<Byte>& Index) {
  constexpr size_t kSlots = 1024;  // open addressing, at most 257 entries
  std::array<Cardinal, kSlots> keys;
  std::array<Integer, kSlots> values;
  // Colours use only 24 bits, so this value can mark a free slot, and as the first value of last
  // it matches no pixel.
  keys.fill(0xFFFFFFFFu);
  std::vector<Cardinal> colours;
  Index.resize(Pixels.size());
  Cardinal last = 0xFFFFFFFFu;
  Byte lastIndex = 0;
  for (size_t p = 0; p < Pixels.size(); ++p) {
    const Cardinal c = Pixels[p];
    // Runs of one colour skip the table lookup.
    if (c == last) {
      Index[p] = lastIndex;
      continue;
    }
    // The product wraps at 32 bits and its top 10 bits give a slot from 0 to 1023.
    size_t h = (c * 2654435761u) >> 22;
    while (keys[h] != 0xFFFFFFFFu && keys[h] != c) h = (h + 1) & (kSlots - 1);
    if (keys[h] != c) {
      // The 257th distinct colour ends the attempt. Palette is still untouched and Index only
      // partly filled; MedianCut then overwrites both.
      if (colours.size() == 256) return false;
      keys[h] = c;
      values[h] = Integer(colours.size());
      colours.push_back(c);
    }
    last = c;
    lastIndex = Byte(values[h]);
    Index[p] = lastIndex;
  }
  Palette.clear();
  for (Cardinal c : colours) Palette.push_back(ToColorRef(c));
  return true;
}

// Median cut over a histogram of 5 bits per component: boxes are split at the median of
// their longest side, the most populous box first, until there are 256; each box's colour is
// the mean of its pixels, and every histogram cell maps to the nearest of those colours.
void MedianCut(const std::vector<Cardinal>& Pixels, std::vector<TColorRef>& Palette, std::vector<Byte>& Index) {
  constexpr int kCells = 1 << 15;
  std::vector<Cardinal> count(kCells, 0);
  // The sums keep all 8 bits of each component, so box colours are not limited to the 32 levels of
  // the histogram.
  std::vector<std::array<uint64_t, 3>> sums(kCells, {0, 0, 0});
  // Keeps the top 5 bits of each component: 0xFF8040 becomes 31, 16, 8 and so cell 31 * 1024 + 16
  // * 32 + 8 = 32264.
  auto cellOf = [](Cardinal c) { return int(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31)); };
  for (Cardinal c : Pixels) {
    int k = cellOf(c);
    ++count[size_t(k)];
    sums[size_t(k)][0] += (c >> 16) & 255;
    sums[size_t(k)][1] += (c >> 8) & 255;
    sums[size_t(k)][2] += c & 255;
  }
  struct TBox {
    int Lo[3], Hi[3];
    uint64_t Count;
  };
  auto at = [](int r, int g, int b) { return size_t(r << 10 | g << 5 | b); };
  // Counts the box's pixels and pulls its sides in to the outermost occupied cells. The split
  // below relies on this, as it means the first and last plane of each axis hold pixels.
  auto shrink = [&](TBox& b) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    b.Count = 0;
    for (int r = b.Lo[0]; r <= b.Hi[0]; ++r)
      for (int g = b.Lo[1]; g <= b.Hi[1]; ++g)
        for (int bl = b.Lo[2]; bl <= b.Hi[2]; ++bl)
          if (Cardinal n = count[at(r, g, bl)]) {
            b.Count += n;
            int v[3] = {r, g, bl};
            for (int a = 0; a < 3; ++a) {
              lo[a] = std::min(lo[a], v[a]);
              hi[a] = std::max(hi[a], v[a]);
            }
          }
    for (int a = 0; a < 3; ++a) {
      b.Lo[a] = lo[a];
      b.Hi[a] = hi[a];
    }
  };
  std::vector<TBox> boxes{{{0, 0, 0}, {31, 31, 31}, 0}};
  shrink(boxes[0]);
  while (boxes.size() < 256) {
    int best = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const TBox& b = boxes[i];
      bool splittable = b.Hi[0] > b.Lo[0] || b.Hi[1] > b.Lo[1] || b.Hi[2] > b.Lo[2];
      // A box of a single cell cannot be divided; between equally full boxes the earlier one wins.
      if (splittable && (best < 0 || b.Count > boxes[size_t(best)].Count)) best = int(i);
    }
    // With fewer than 256 occupied cells every box ends up as one cell, and the palette stays
    // shorter.
    if (best < 0) break;
    TBox b = boxes[size_t(best)];
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (b.Hi[a] - b.Lo[a] > b.Hi[axis] - b.Lo[axis]) axis = a;
    // The plane where half the pixels are reached; both halves keep at least one plane.
    uint64_t acc = 0;
    int cut = b.Lo[axis];
    // Stops before the last plane, so the upper half is never empty. Planes of 10, 50 and 40
    // pixels are cut after the second, where 60 * 2 reaches 100.
    for (int v = b.Lo[axis]; v < b.Hi[axis]; ++v) {
      TBox plane = b;
      plane.Lo[axis] = plane.Hi[axis] = v;
      for (int r = plane.Lo[0]; r <= plane.Hi[0]; ++r)
        for (int g = plane.Lo[1]; g <= plane.Hi[1]; ++g)
          for (int bl = plane.Lo[2]; bl <= plane.Hi[2]; ++bl) acc += count[at(r, g, bl)];
      cut = v;
      if (acc * 2 >= b.Count) break;
    }
    TBox lower = b, upper = b;
    lower.Hi[axis] = cut;
    upper.Lo[axis] = cut + 1;
    shrink(lower);
    shrink(upper);
    boxes[size_t(best)] = lower;
    if (upper.Count) boxes.push_back(upper);
  }
  Palette.clear();
  std::vector<std::array<int, 3>> pal;
  for (const TBox& b : boxes) {
    uint64_t s[3] = {0, 0, 0}, n = 0;
    for (int r = b.Lo[0]; r <= b.Hi[0]; ++r)
      for (int g = b.Lo[1]; g <= b.Hi[1]; ++g)
        for (int bl = b.Lo[2]; bl <= b.Hi[2]; ++bl) {
          size_t k = at(r, g, bl);
          n += count[k];
          for (int a = 0; a < 3; ++a) s[a] += sums[k][size_t(a)];
        }
    if (!n) continue;
    // Adding n / 2 rounds to the nearest value: a sum of 7 over 2 pixels gives 4, not 3.
    std::array<int, 3> c = {int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n)};
    pal.push_back(c);
    Palette.push_back(RGB(Byte(c[0]), Byte(c[1]), Byte(c[2])));
  }
  std::vector<Byte> map(kCells, 0);
  for (int k = 0; k < kCells; ++k) {
    // Cells without pixels keep entry 0, which no pixel ever looks up.
    if (!count[size_t(k)]) continue;
    const uint64_t n = count[size_t(k)];
    int c[3] = {int(sums[size_t(k)][0] / n), int(sums[size_t(k)][1] / n), int(sums[size_t(k)][2] / n)};
    int best = 0;
    long bestD = -1;
    // Searches all colours by squared distance, so a cell may map to the colour of another box
    // when that is nearer; on a tie the lower index wins.
    for (size_t i = 0; i < pal.size(); ++i) {
      long d = 0;
      for (int a = 0; a < 3; ++a) {
        long e = c[a] - pal[i][size_t(a)];
        d += e * e;
      }
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = int(i);
      }
    }
    map[size_t(k)] = Byte(best);
  }
  Index.resize(Pixels.size());
  for (size_t p = 0; p < Pixels.size(); ++p) Index[p] = map[size_t(cellOf(Pixels[p]))];
}

void Put16(std::vector<Byte>& Out, Integer V) {
  // Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
  Out.push_back(Byte(V & 0xFF));
  Out.push_back(Byte((V >> 8) & 0xFF));
}

}  // namespace

void GIFCompressLZW(TStream* Stream, Integer Width, Integer Height, const std::function<const Byte*(Integer)>& RowOf,
                    Integer InitCodeSize) {
  // Run reads the first pixel before its loops start, so an empty picture must be refused here.
  // InitCodeSize is the width of the first codes, one more than the minimum code size stored in
  // the file.
  if (Width <= 0 || Height <= 0) throw EInvalidGraphic(u"Cannot write a GIF picture without pixels");
  TLZWCoder coder(Stream, InitCodeSize);
  coder.Run(Width, Height, RowOf);
}

TGIFIndexedImage GIFQuantize(TBitmap* Bitmap) {
  TGIFIndexedImage out;
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  // An empty bitmap gives an image without palette or pixels rather than an exception.
  if (w <= 0 || h <= 0) return out;
  TRowReader reader{Bitmap->PixelFormat(), Bitmap->Palette()};
  if (reader.Format == pf8bit) {
    out.Palette = reader.Palette;
    out.Pixels.resize(size_t(w) * size_t(h));
    // Rows are copied one at a time, w bytes each, because a scan line may be padded while Pixels
    // is packed.
    for (Integer y = 0; y < h; ++y) std::memcpy(&out.Pixels[size_t(y) * size_t(w)], Bitmap->ScanLine(y), size_t(w));
    return out;
  }
  if (reader.Format == pf1bit) {
    out.Palette = reader.Palette;
    out.Pixels.resize(size_t(w) * size_t(h));
    for (Integer y = 0; y < h; ++y) {
      const Byte* row = Bitmap->ScanLine(y);
      for (Integer x = 0; x < w; ++x) out.Pixels[size_t(y) * size_t(w) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return out;
  }
  std::vector<Cardinal> rgb(size_t(w) * size_t(h));
  for (Integer y = 0; y < h; ++y) reader.Read(Bitmap->ScanLine(y), w, &rgb[size_t(y) * size_t(w)]);
  // The median cut, which loses colours, runs only when there are more than 256 of them.
  if (!ExactPalette(rgb, out.Palette, out.Pixels)) MedianCut(rgb, out.Palette, out.Pixels);
  return out;
}

void GIFWriteBitmap(TStream* Stream, TBitmap* Bitmap) {
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  if (w <= 0 || h <= 0) throw EInvalidGraphic(u"Cannot write a GIF picture without pixels");
  // The format stores width and height in 16 bits each.
  if (w > 65535 || h > 65535)
    throw EInvalidGraphic(u"A GIF picture is at most 65535 pixels wide and high; this one is " + IntToStr(w) + u" x " +
                          IntToStr(h));
  // 1. Eight bits per pixel, with a palette that holds the picture's colours faithfully.
  if (Bitmap->PixelFormat() != pf8bit) {
    TGIFIndexedImage q = GIFQuantize(Bitmap);
    TBitmap b8(w, h, pf8bit);
    b8.SetPalette(q.Palette);
    for (Integer y = 0; y < h; ++y) std::memcpy(b8.ScanLine(y), &q.Pixels[size_t(y) * size_t(w)], size_t(w));
    // The caller's own bitmap is replaced by the 8-bit version and stays so after the call. The
    // coder depends on this, since it reads the scan lines as one byte per pixel.
    Bitmap->Assign(&b8);
  }
  // 2. Header, screen descriptor, colour table, control and comment extensions, image.
  std::vector<Byte> head;
  // The exact size of everything up to the data: 6 + 7 + 768 + 8 + 14 + 10 + 1 = 814.
  head.reserve(814);
  const char* sig = "GIF89a";
  head.insert(head.end(), sig, sig + 6);
  Put16(head, w);
  Put16(head, h);
  // The top bit announces a global colour table and the low three bits, 7, give its size as 2 to
  // the power 7 + 1, or 256 entries.
  head.push_back(0xE7);
  head.push_back(0);
  head.push_back(0);
  std::vector<TColorRef> pal = Bitmap->Palette();
  // The table always has 256 entries, as declared above; a shorter palette is filled up with
  // black.
  for (size_t i = 0; i < 256; ++i) {
    TColorRef c = i < pal.size() ? pal[i] : 0;
    head.push_back(GetRValue(c));
    head.push_back(GetGValue(c));
    head.push_back(GetBValue(c));
  }
  // With all its fields zero, this block sets no delay and no transparent colour.
  const Byte control[] = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
  head.insert(head.end(), control, control + sizeof control);
  const Byte comment[] = {0x21, 0xFE, 10, 'D', 'i', 'r', 'a', 'Z', 'e', 'z', 'a', 'r', 'i', 0};
  head.insert(head.end(), comment, comment + sizeof comment);
  head.push_back(0x2C);
  Put16(head, 0);
  Put16(head, 0);
  Put16(head, w);
  Put16(head, h);
  // Zero means no local colour table and no interlacing, which matches the coder taking the rows
  // in order from 0.
  head.push_back(0);
  // 3. The LZW minimum code size, then the data.
  head.push_back(8);
  Stream->WriteBuffer(head.data(), Int64(head.size()));
  // Nine is the stored minimum code size of 8 plus one, leaving room for the clear and end codes;
  // the two values must change together.
  GIFCompressLZW(Stream, w, h, [Bitmap](Integer y) -> const Byte* { return Bitmap->ScanLine(y); }, 9);
  // 4. Terminator and trailer.
  const Byte tail[] = {0, 0x3B};
  // The zero is an empty block that ends the picture data, and 0x3B ends the file.
  Stream->WriteBuffer(tail, 2);
}
