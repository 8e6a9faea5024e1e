// The packed texts of the cell store: one byte per character for texts below 256, UTF-16
// for the others, behind a length header, in blocks of a column that only grow.
#include <algorithm>
#include <cstring>

#include "grid/NxCells.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A 32-bit hash of a packed text, read eight bytes at a time.
std::uint32_t HashBytes(const std::uint8_t* P, std::size_t N) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ N;
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  for (; N >= 8; P += 8, N -= 8) {
    std::uint64_t w;
    std::memcpy(&w, P, 8);
    mix(w);
  }
  std::uint64_t w = 0;
  std::memcpy(&w, P, N);
  mix(w ^ (std::uint64_t{N} << 56));
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void PutHeader(std::vector<std::uint8_t>& Out, std::size_t Length, bool Wide) {
  std::uint64_t v = (static_cast<std::uint64_t>(Length) << 1) | (Wide ? 1u : 0u);
  while (v >= 0x80) {
    Out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  Out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

String TTextView::ToString() const {
  String s(Length, u'\0');
  if (Wide) {
    if (Length) std::memcpy(s.data(), Data, 2 * static_cast<std::size_t>(Length));
  } else {
    for (std::uint32_t i = 0; i < Length; ++i) s[i] = Data[i];
  }
  return s;
}

int CompareTexts(const TTextView& A, const TTextView& B) {
  const std::uint32_t n = std::min(A.Length, B.Length);
  if (!A.Wide && !B.Wide) {
    if (n) {
      const int c = std::memcmp(A.Data, B.Data, n);
      if (c) return c;
    }
  } else {
    for (std::uint32_t i = 0; i < n; ++i) {
      const char16_t a = A.At(i), b = B.At(i);
      if (a != b) return a < b ? -1 : 1;
    }
  }
  return A.Length < B.Length ? -1 : A.Length > B.Length ? 1 : 0;
}

void PackText(std::vector<std::uint8_t>& Out, const char16_t* Text, std::size_t Length) {
  bool wide = false;
  for (std::size_t i = 0; i < Length && !wide; ++i) wide = Text[i] > 0xFF;
  PutHeader(Out, Length, wide);
  const std::size_t at = Out.size();
  if (wide) {
    Out.resize(at + 2 * Length);
    std::memcpy(Out.data() + at, Text, 2 * Length);
  } else {
    Out.resize(at + Length);
    for (std::size_t i = 0; i < Length; ++i) Out[at + i] = static_cast<std::uint8_t>(Text[i]);
  }
}

void PackUtf8(std::vector<std::uint8_t>& Out, const char* Text, std::size_t Bytes) {
  // ASCII, the usual case, is copied as it stands; any other text goes through the one
  // UTF-8 reader of the run-time library.
  bool ascii = true;
  for (std::size_t i = 0; i < Bytes && ascii; ++i) ascii = static_cast<unsigned char>(Text[i]) < 0x80;
  if (!ascii) {
    const String s = Utf8ToString(std::string_view(Text, Bytes));
    PackText(Out, s.data(), s.size());
    return;
  }
  PutHeader(Out, Bytes, false);
  Out.insert(Out.end(), reinterpret_cast<const std::uint8_t*>(Text), reinterpret_cast<const std::uint8_t*>(Text) + Bytes);
}

TTextView UnpackText(const std::uint8_t* P, std::size_t* Size) {
  std::uint64_t v = 0;
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = P[n++];
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  TTextView t;
  t.Wide = v & 1;
  t.Length = static_cast<std::uint32_t>(v >> 1);
  t.Data = P + n;
  if (Size) *Size = n + (t.Wide ? 2 * static_cast<std::size_t>(t.Length) : t.Length);
  return t;
}

// --- the texts of a column ----------------------------------------------------------------

std::uint32_t TCellTexts::Add(const char16_t* Text, std::size_t Length) {
  if (Length == 0) return 0;
  if (Length > 0x7FFFFFFF) throw EOutOfMemory(u"A cell's text is too long");
  thread_local std::vector<std::uint8_t> packed;
  packed.clear();
  PackText(packed, Text, Length);
  return AddPacked(packed.data(), packed.size());
}

std::uint32_t TCellTexts::FindShared(const std::uint8_t* Packed, std::size_t Size, std::uint32_t Hash) const {
  const std::size_t mask = FShared.size() - 1;
  for (std::size_t i = Hash & mask; FShared[i] != 0; i = (i + 1) & mask) {
    if (static_cast<std::uint32_t>(FShared[i] >> 32) != Hash) continue;
    const std::uint32_t place = static_cast<std::uint32_t>(FShared[i]);
    const std::uint8_t* stored = Address(place);
    std::size_t size = 0;
    UnpackText(stored, &size);
    if (size == Size && std::memcmp(stored, Packed, Size) == 0) return place;
  }
  return 0;
}

void TCellTexts::RememberShared(std::uint32_t Place, std::uint32_t Hash) {
  if (++FSharedCount > kMaxShared) {
    // Mostly different texts (numbers, phone numbers, ids): looking them up costs more than
    // it saves.
    FSharing = false;
    FShared = {};
    return;
  }
  if (FSharedCount * 2 > FShared.size()) {
    std::vector<std::uint64_t> old;
    old.swap(FShared);
    FShared.assign(std::max<std::size_t>(64, old.size() * 2), 0);
    const std::size_t mask = FShared.size() - 1;
    for (std::uint64_t e : old) {
      if (e == 0) continue;
      std::size_t i = (e >> 32) & mask;
      while (FShared[i] != 0) i = (i + 1) & mask;
      FShared[i] = e;
    }
  }
  const std::size_t mask = FShared.size() - 1;
  std::size_t i = Hash & mask;
  while (FShared[i] != 0) i = (i + 1) & mask;
  FShared[i] = (static_cast<std::uint64_t>(Hash) << 32) | Place;
}

std::uint32_t TCellTexts::AddPacked(const std::uint8_t* Packed, std::size_t Size) {
  if (Size <= 1 && (Size == 0 || Packed[0] == 0)) return 0;  // the empty text
  // A text longer than a quarter block is kept on its own, so that blocks are never left
  // mostly empty.
  if (Size > kBlockSize / 4) {
    FSharing = false;
    FShared = {};
    return AddBig(Packed, Size);
  }
  std::uint32_t hash = 0;
  if (FSharing) {
    hash = HashBytes(Packed, Size);
    if (!FShared.empty())
      if (const std::uint32_t place = FindShared(Packed, Size, hash)) return place;
  }
  const std::uint32_t place = Store(Packed, Size);
  if (FSharing && !(place & kBig)) RememberShared(place, hash);
  return place;
}

std::uint32_t TCellTexts::Store(const std::uint8_t* Packed, std::size_t Size) {
  if (FBlocks.empty() || FUsed + Size > FBlockCapacity) {
    if (FBlocks.size() >= kMaxBlocks) return AddBig(Packed, Size);
    // Blocks start small (a list of a few rows takes little) and double up to the full size.
    std::uint32_t capacity = std::max<std::uint32_t>(FBlockCapacity * 2, 256u);
    while (capacity < Size + 1) capacity *= 2;
    capacity = std::min(capacity, kBlockSize);
    FBlocks.emplace_back(new std::uint8_t[capacity]);
    FBlockCapacity = capacity;
    FAllocated += capacity;
    // Place 0 names the empty text: the first block's first byte is never a text.
    FUsed = FBlocks.size() == 1 ? 1 : 0;
  }
  const std::uint32_t place = static_cast<std::uint32_t>((FBlocks.size() - 1) << kOffsetBits) | FUsed;
  std::memcpy(FBlocks.back().get() + FUsed, Packed, Size);
  FUsed += static_cast<std::uint32_t>(Size);
  return place;
}

std::uint32_t TCellTexts::AddBig(const std::uint8_t* Packed, std::size_t Size) {
  if (FBig.size() >= kBig - 1) throw EOutOfMemory(u"Too many long texts in one column");
  FBig.emplace_back(Packed, Packed + Size);
  return kBig | static_cast<std::uint32_t>(FBig.size() - 1);
}

TTextView TCellTexts::BigView(std::uint32_t Place) const { return UnpackText(FBig[Place & ~kBig].data()); }

void TCellTexts::Clear() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FBig.clear();
  FBig.shrink_to_fit();
  FBlockCapacity = 0;
  FUsed = 0;
  FAllocated = 0;
  FShared = {};
  FSharedCount = 0;
  FSharing = true;
}

std::size_t TCellTexts::MemoryUsage() const {
  std::size_t n = FBlocks.capacity() * sizeof(FBlocks[0]) + FAllocated + FShared.capacity() * sizeof(std::uint64_t);
  for (const auto& b : FBig) n += b.capacity() + sizeof(b);
  return n;
}
