// Sorting the rows of the cell store by one column.
//
// The sort keys of the column are read first (a conversion error stops the sort before any
// row moves), then a stable sort orders a copy of the row list, which replaces the row list
// only when the sort completes. Rows with equal keys keep their order. Number keys (numbers,
// dates, Booleans) are ordered by a radix sort of their bits, other keys by a merge sort.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "grid/NxCells.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Stable bottom-up merge sort; safe for any comparator (no unguarded scans).
template <class T, class Less>
void MergeSort(std::vector<T>& v, Less less) {
  const std::size_t n = v.size();
  if (n < 2) return;
  // Small runs by insertion sort.
  const std::size_t run = 24;
  for (std::size_t lo = 0; lo < n; lo += run) {
    std::size_t hi = std::min(n, lo + run);
    for (std::size_t i = lo + 1; i < hi; ++i) {
      T x = std::move(v[i]);
      std::size_t j = i;
      while (j > lo && less(x, v[j - 1])) {
        v[j] = std::move(v[j - 1]);
        --j;
      }
      v[j] = std::move(x);
    }
  }
  std::vector<T> buf(n);
  std::vector<T>* src = &v;
  std::vector<T>* dst = &buf;
  for (std::size_t width = run; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      std::size_t i = lo, j = mid, k = lo;
      if (mid < hi && !less((*src)[mid], (*src)[mid - 1])) {
        // Already in order: copy the two runs as they are.
        for (; i < hi; ++i) (*dst)[k++] = std::move((*src)[i]);
        continue;
      }
      while (i < mid && j < hi) {
        if (less((*src)[j], (*src)[i])) (*dst)[k++] = std::move((*src)[j++]);
        else (*dst)[k++] = std::move((*src)[i++]);
      }
      while (i < mid) (*dst)[k++] = std::move((*src)[i++]);
      while (j < hi) (*dst)[k++] = std::move((*src)[j++]);
    }
    std::swap(src, dst);
  }
  if (src != &v) v = std::move(*src);
}

char16_t LowerAZ(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

String LowerAZText(const String& s) {
  String r = s;
  for (auto& c : r) c = LowerAZ(c);
  return r;
}

// The four numbers of a dotted text; a part without digits is a conversion error; parts
// after the fourth are ignored.
void ParseDottedNumber(const String& Text, Integer out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (Text.empty()) return;
  Integer place = 0;
  String digits;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char16_t c = Text[i];
    if (c >= u'0' && c <= u'9') digits += c;
    if (c == u'.' || i + 1 == Text.size()) {
      if (digits.empty()) ConvertErrorFmt(u"'%s' is not a valid dotted number", {Text});
      Integer v = StrToInt(digits);
      if (place < 4) out[place] = v;
      ++place;
      digits.clear();
    }
  }
}


// Sort keys are packed (12 bytes, not 16): a million rows sort with their keys twice over.
#pragma pack(push, 4)
struct NumKey {
  double Value;
  std::uint32_t Row;
};

// Orders number keys by value as MergeSort does with a < b (a > b when Desc): equal values
// keep their order, -0 equals 0. A least-significant-byte radix sort of the values' bits,
// bytes that are the same in every key skipped; answers where the ordered keys are (the
// keys' own vector or Buf). A NaN is not ordered by <, so nullptr is answered, the keys
// left as they were, when one turns up.
const NumKey* RadixSortNumbers(std::vector<NumKey>& v, std::unique_ptr<NumKey[]>& Buf, bool Desc) {
  const std::size_t n = v.size();
  auto bits = [Desc](double d) {
    std::uint64_t u;
    if (d == 0) d = 0;  // -0 sorts with 0
    std::memcpy(&u, &d, sizeof u);
    u = (u >> 63) ? ~u : u | (std::uint64_t{1} << 63);
    return Desc ? ~u : u;
  };
  std::array<std::array<std::uint32_t, 256>, 8> count{};
  for (const NumKey& k : v) {
    if (k.Value != k.Value) return nullptr;
    std::uint64_t u = bits(k.Value);
    for (int b = 0; b < 8; ++b) ++count[b][(u >> (8 * b)) & 0xFF];
  }
  NumKey* src = v.data();
  NumKey* dst = nullptr;
  for (int b = 0; b < 8 && n > 1; ++b) {
    auto& c = count[b];
    if (std::find(c.begin(), c.end(), static_cast<std::uint32_t>(n)) != c.end()) continue;
    if (!dst) {
      Buf.reset(new NumKey[n]);  // every element is written before it is read
      dst = Buf.get();
    }
    std::uint32_t pos = 0;
    for (auto& x : c) {
      std::uint32_t t = x;
      x = pos;
      pos += t;
    }
    for (std::size_t i = 0; i < n; ++i) dst[c[(bits(src[i].Value) >> (8 * b)) & 0xFF]++] = src[i];
    std::swap(src, dst);
  }
  return src;
}

struct MixedKey {
  bool IsNumber;
  double Value;
  std::uint32_t Row;
};

// The first characters of a text (after the part all texts of the column share) packed in
// one number, the first in the highest bits: four units of 16 bits, or nine of 7 bits when
// they are all ASCII. Shorter texts are padded with zeros.
struct PrefixKey {
  std::uint64_t Prefix;
  std::uint32_t Row;
};
#pragma pack(pop)

struct IPKey {
  Integer P[4];
  std::uint32_t Row;
};

}  // namespace

void TCells::ReverseRows() {
  Integer n = RowCount();
  for (Integer k = 0; k < n / 2; ++k) std::swap(FRowsList[k], FRowsList[n - 1 - k]);
}

void TCells::SortColumn(Integer ACol, TSortType ASortType, TSortKind ASortKind, bool Resort) {
  TCellColumn& col = Column(ACol);
  if (FSortIndex == ACol && FSorted && ASortKind != FSortKind && !Resort) {
    FSortKind = ASortKind;
    ReverseRows();
    FSortIndex = ACol;
    FSorted = true;
    return;
  }
  FSortKind = ASortKind;
  const bool desc = ASortKind == skDescending;
  const std::uint32_t n = static_cast<std::uint32_t>(RowCount());
  const Integer savedCol = FColIndex, savedRow = FRowIndex;
  std::vector<std::uint32_t> order;  // positions in the current row list, sorted

  // Reading a key positions the store on the cell, as GetCell does, so that row numbers and
  // virtual texts are those of the row being read.
  auto at = [&](std::uint32_t r) {
    FColIndex = ACol;
    FRowIndex = static_cast<Integer>(r);
    return FRowsList[r]->FSlot;
  };
  struct Restore {
    TCells* s;
    Integer c, r;
    ~Restore() { s->SetPosition(c, r); }
  } restore{this, savedCol, savedRow};

  // The row list put in the new order where it is: row i becomes the row at Old(i), cycle
  // by cycle (a second list would take as much again of a long list).
  bool ordered = false;
  auto reorder = [&](const auto& Old) {
    std::vector<bool> done(n, false);
    for (std::uint32_t i = 0; i < n; ++i) {
      if (done[i]) continue;
      TRow* first = FRowsList[i];
      std::uint32_t j = i;
      for (;;) {
        done[j] = true;
        const std::uint32_t k = Old(j);
        if (k == i) {
          FRowsList[j] = first;
          break;
        }
        FRowsList[j] = FRowsList[k];
        j = k;
      }
    }
    ordered = true;
  };
  auto finish = [&](const auto& keys) { reorder([&](std::uint32_t i) { return keys[i].Row; }); };
  // Number keys: by their values' bits, or pairwise when a value is NaN.
  auto sortNumbers = [&](std::vector<NumKey>& keys) {
    std::unique_ptr<NumKey[]> buf;
    if (const NumKey* sorted = RadixSortNumbers(keys, buf, desc)) return finish(sorted);
    if (desc) MergeSort(keys, [](const NumKey& a, const NumKey& b) { return a.Value > b.Value; });
    else MergeSort(keys, [](const NumKey& a, const NumKey& b) { return a.Value < b.Value; });
    finish(keys);
  };

  // The number of a text cell read once per different text when equal texts share a place
  // (a list of a few thousand dates, say, is read a few thousand times, not once per row).
  std::unordered_map<std::uint32_t, double> textKeys;
  const bool keyByPlace = col.Texts.EqualTextsSharePlaces();
  auto textKey = [&](std::uint32_t s, double& v) {
    if (!keyByPlace || col.KindAt(s) != ckString) return false;
    auto it = textKeys.find(col.Text[s]);
    if (it == textKeys.end()) return false;
    v = it->second;
    return true;
  };
  auto rememberTextKey = [&](std::uint32_t s, double v) {
    if (keyByPlace && col.KindAt(s) == ckString) textKeys.emplace(col.Text[s], v);
  };

  switch (ASortType) {
    case stBoolean:
    case stDate: {
      std::vector<NumKey> keys;
      keys.reserve(n);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::uint32_t s = at(r);
        double v;
        if (!textKey(s, v)) {
          v = ASortType == stBoolean ? (ReadBoolean(col, s) ? 1.0 : 0.0) : ReadDateTime(col, s);
          rememberTextKey(s, v);
        }
        keys.push_back({v, r});
      }
      sortNumbers(keys);
      break;
    }
    case stNumeric: {
      // Numbers compare as numbers; a pair where either is not a number compares as text.
      // A column of numbers only, the usual case, is keyed straight into the smaller keys of
      // the date and Boolean orders (no text is ever compared); the mixed keys are built only
      // once a text that is no number turns up.
      auto isNumberKind = [](TCellKind k) {
        return k == ckBoolean || k == ckDateTime || k == ckFloat || k == ckIntegerCell || k == ckIncrement;
      };
      {
        std::vector<NumKey> nums;
        nums.reserve(n);
        bool allNumbers = true;
        for (std::uint32_t r = 0; r < n; ++r) {
          std::uint32_t s = at(r);
          double v = 0;
          if (isNumberKind(col.KindAt(s))) {
            v = ReadFloat(col, s);
          } else if (!textKey(s, v)) {
            if (!NxTryTextToFloat(ReadString(col, s), v)) {
              allNumbers = false;
              break;
            }
            rememberTextKey(s, v);
          }
          nums.push_back({v, r});
        }
        if (allNumbers) {
          sortNumbers(nums);
          break;
        }
      }
      std::vector<MixedKey> keys(n);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::uint32_t s = at(r);
        if (isNumberKind(col.KindAt(s))) {
          keys[r] = {true, ReadFloat(col, s), r};
        } else {
          double v = 0;
          bool ok = NxTryTextToFloat(ReadString(col, s), v);
          keys[r] = {ok, ok ? v : 0.0, r};
        }
      }
      std::vector<String> texts(n);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::uint32_t s = at(r);
        texts[r] = ReadString(col, s);
      }
      auto less = [&](const MixedKey& a, const MixedKey& b) {
        if (a.IsNumber && b.IsNumber) return desc ? a.Value > b.Value : a.Value < b.Value;
        return desc ? texts[a.Row] > texts[b.Row] : texts[a.Row] < texts[b.Row];
      };
      MergeSort(keys, less);
      finish(keys);
      break;
    }
    case stIP: {
      std::vector<IPKey> keys(n);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::uint32_t s = at(r);
        keys[r].Row = r;
        ParseDottedNumber(ReadString(col, s), keys[r].P);
      }
      auto greater = [](const IPKey& a, const IPKey& b) {
        for (int i = 3; i >= 0; --i)
          if (a.P[i] != b.P[i]) return a.P[i] > b.P[i];
        return false;
      };
      // Ascending puts the larger dotted numbers first.
      if (desc) MergeSort(keys, [&](const IPKey& a, const IPKey& b) { return greater(b, a); });
      else MergeSort(keys, greater);
      finish(keys);
      break;
    }
    case stCustom: {
      // The event compares two cells; two cell objects are rebound to the rows compared.
      std::vector<std::uint32_t> keys(n);
      for (std::uint32_t r = 0; r < n; ++r) keys[r] = r;
      std::unique_ptr<TCell> views[2][8];
      std::vector<std::uint32_t> slots(n);
      for (std::uint32_t r = 0; r < n; ++r) slots[r] = FRowsList[r]->FSlot;
      auto view = [&](int which, std::uint32_t r) {
        std::uint32_t s = slots[r];
        auto& v = views[which][col.KindAt(s)];
        if (!v) {
          v.reset(NewView(col.KindAt(s)));
          v->FColumn = &col;
        }
        v->FSlot = s;
        return v.get();
      };
      auto less = [&](std::uint32_t a, std::uint32_t b) {
        Integer cmp = 0;
        DoCompare(view(0, a), view(1, b), cmp);
        return desc ? cmp > 0 : cmp < 0;
      };
      MergeSort(keys, less);
      order = std::move(keys);
      break;
    }
    default: {
      // Text orders: ordinal, A to Z case-insensitive, or the locale's.
      bool allText = true;
      for (std::uint32_t r = 0; r < n && allText; ++r) allText = col.KindAt(FRowsList[r]->FSlot) == ckString;
      if (allText && ASortType != stUnicodeAlphabetic) {
        // The texts are compared where the store keeps them. The characters after the part
        // every text begins with are packed in one number first, so that most comparisons
        // touch no text; two cells of one place hold the same text.
        const bool fold = ASortType == stCaseInsensitive;
        auto unit = [fold](const TTextView& t, std::uint32_t i) { return fold ? LowerAZ(t.At(i)) : t.At(i); };
        auto viewOf = [&](std::uint32_t r) { return col.TextView(FRowsList[r]->FSlot); };
        if (col.Texts.EqualTextsSharePlaces()) {
          // Few different texts, each in one place (names, cities): the places are ordered
          // once, then the rows are counted into their places' ranks, a stable order in two
          // passes over the rows.
          std::vector<std::uint32_t> which(n);  // per row: its text among the different ones
          std::unordered_map<std::uint32_t, std::uint32_t> index;
          std::vector<std::uint32_t> distinct;
          for (std::uint32_t r = 0; r < n; ++r) {
            if (r + 16 < n) __builtin_prefetch(FRowsList[r + 16]);
            const std::uint32_t p = col.Text[FRowsList[r]->FSlot];
            auto [it, added] = index.emplace(p, static_cast<std::uint32_t>(distinct.size()));
            if (added) distinct.push_back(p);
            which[r] = it->second;
          }
          auto compare = [&](std::uint32_t a, std::uint32_t b) {
            const TTextView ta = col.Texts.View(a), tb = col.Texts.View(b);
            if (!fold) return CompareTexts(ta, tb);
            const std::uint32_t m = std::min(ta.Length, tb.Length);
            for (std::uint32_t i = 0; i < m; ++i) {
              const char16_t x = unit(ta, i), y = unit(tb, i);
              if (x != y) return x < y ? -1 : 1;
            }
            return ta.Length < tb.Length ? -1 : ta.Length > tb.Length ? 1 : 0;
          };
          std::vector<std::uint32_t> sorted(distinct);
          std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
          // Texts equal but for case share a rank in the case-insensitive order.
          std::vector<std::uint32_t> rank(distinct.size());
          std::uint32_t ranks = 0;
          for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0 && compare(sorted[i - 1], sorted[i]) != 0) ++ranks;
            rank[index[sorted[i]]] = ranks;
          }
          std::vector<std::uint32_t> start(static_cast<std::size_t>(ranks) + 2, 0);
          for (std::uint32_t r = 0; r < n; ++r) {
            std::uint32_t k = rank[which[r]];
            if (desc) k = ranks - k;
            which[r] = k;
            ++start[k + 1];
          }
          for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
          std::vector<std::uint32_t> keys(n);
          for (std::uint32_t r = 0; r < n; ++r) keys[start[which[r]]++] = r;
          order = std::move(keys);
          break;
        }
        std::uint32_t common = 0;
        if (n > 0) {
          const TTextView first = viewOf(0);
          common = first.Length;
          for (std::uint32_t r = 1; r < n && common > 0; ++r) {
            const TTextView t = viewOf(r);
            std::uint32_t k = 0;
            const std::uint32_t m = std::min(common, t.Length);
            while (k < m && unit(t, k) == unit(first, k)) ++k;
            common = k;
          }
        }
        bool ascii = true;
        for (std::uint32_t r = 0; r < n && ascii; ++r) {
          const TTextView t = viewOf(r);
          for (std::uint32_t i = common; i < t.Length && i < common + 9 && ascii; ++i) ascii = unit(t, i) < 0x80;
        }
        const std::uint32_t units = ascii ? 9 : 4, bits = ascii ? 7 : 16;
        std::vector<PrefixKey> keys(n);
        for (std::uint32_t r = 0; r < n; ++r) {
          const TTextView t = viewOf(r);
          std::uint64_t p = 0;
          for (std::uint32_t i = 0; i < units; ++i)
            p = (p << bits) | (common + i < t.Length ? static_cast<std::uint16_t>(unit(t, common + i)) : 0u);
          keys[r] = {p, r};
        }
        auto less = [&](const PrefixKey& a, const PrefixKey& b) {
          if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
          if (a.Row == b.Row) return false;
          const std::uint32_t pa = col.Text[FRowsList[a.Row]->FSlot], pb = col.Text[FRowsList[b.Row]->FSlot];
          if (pa == pb) return false;
          const TTextView ta = col.Texts.View(pa), tb = col.Texts.View(pb);
          if (!fold) return CompareTexts(ta, tb) < 0;
          const std::uint32_t m = std::min(ta.Length, tb.Length);
          for (std::uint32_t i = common; i < m; ++i) {
            const char16_t x = unit(ta, i), y = unit(tb, i);
            if (x != y) return x < y;
          }
          return ta.Length < tb.Length;
        };
        if (desc) MergeSort(keys, [&](const PrefixKey& a, const PrefixKey& b) { return less(b, a); });
        else MergeSort(keys, less);
        finish(keys);
        break;
      }
      std::vector<String> texts(n);
      for (std::uint32_t r = 0; r < n; ++r) {
        std::uint32_t s = at(r);
        texts[r] = ASortType == stCaseInsensitive ? LowerAZText(ReadString(col, s)) : ReadString(col, s);
      }
      std::vector<std::uint32_t> keys(n);
      for (std::uint32_t r = 0; r < n; ++r) keys[r] = r;
      if (ASortType == stUnicodeAlphabetic) {
        MergeSort(keys, [&](std::uint32_t a, std::uint32_t b) {
          Integer c = AnsiCompareStr(texts[a], texts[b]);
          return desc ? c > 0 : c < 0;
        });
      } else {
        MergeSort(keys, [&](std::uint32_t a, std::uint32_t b) { return desc ? texts[b] < texts[a] : texts[a] < texts[b]; });
      }
      order = std::move(keys);
      break;
    }
  }
  if (!ordered) reorder([&](std::uint32_t i) { return order[i]; });
  // The keys of a long list go back to the system (see ReleaseFreeMemory).
  if (n >= (1u << 16)) {
    order = {};
    ReleaseFreeMemory();
  }
  FSortIndex = ACol;
  FSorted = true;
}
