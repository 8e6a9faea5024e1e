// HTML-like tags in report texts: parsing a line into characters with one formatting
// record each, splitting tag lines with the wrapped lines, and measuring a line in the
// styles its tags give.
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/FontService.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/model/frxGraphicUtils.h"

namespace {

Char LowerAscii(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

// True when s holds Word (lower-case ASCII) at Index, letters compared in either case.
bool MatchAt(const String& s, size_t Index, const char* Word) {
  size_t i = Index;
  for (const char* p = Word; *p; ++p, ++i) {
    if (i >= s.size() || LowerAscii(s[i]) != Char(*p)) return false;
  }
  return true;
}

bool IsHexDigit(Char c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The hexadecimal digits as a number; false for no digits, another character or more than
// 32 bits.
bool ParseHex(StringView digits, Cardinal& value) {
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (Char c : digits) {
    if (!IsHexDigit(c)) return false;
    Cardinal d = c <= u'9' ? Cardinal(c - u'0') : Cardinal(LowerAscii(c) - u'a' + 10);
    value = (value << 4) | d;
  }
  return true;
}

Integer StyleIndex(TFontStyles s) { return static_cast<Integer>(s.Bits() & 15); }

// Extents of the lines measured by the real font service before, per font, for the whole
// process: a page drawn again (every repaint of a design page or a preview) measures the
// same short texts in the same fonts each time. Extents depend only on the font and the
// line, and the real service lives as long as the process, so a kept entry is the
// measurement itself; measurements of another installed service are not kept. Lines up to
// kCachedLine characters are kept, up to kCachedChars characters and kCachedFonts fonts in
// all; past either limit the cache starts again empty.
class TExtentsCache {
 public:
  static constexpr size_t kCachedLine = 256;

  // Copies the kept extents of Line in Font into Extents; false when there are none.
  bool Find(const TFontDesc& Font, const String& Line, std::vector<Int64>& Extents) {
    std::lock_guard<std::mutex> g(FLock);
    TFontLines* f = LinesOf(Font, false);
    if (!f) return false;
    auto it = f->Lines.find(Line);
    if (it == f->Lines.end()) return false;
    Extents.assign(it->second.begin(), it->second.end());
    return true;
  }
  void Add(const TFontDesc& Font, const String& Line, const std::vector<Int64>& Extents) {
    std::lock_guard<std::mutex> g(FLock);
    if (FChars + Line.size() > kCachedChars) Reset();
    if (LinesOf(Font, true)->Lines.emplace(Line, Extents).second) FChars += Line.size();
  }

 private:
  static constexpr size_t kCachedChars = size_t(1) << 20;
  static constexpr size_t kCachedFonts = 64;
  struct TFontLines {
    TFontDesc Font;
    std::unordered_map<String, std::vector<Int64>> Lines;
  };
  void Reset() {
    FFonts.clear();
    FLast = nullptr;
    FChars = 0;
  }
  TFontLines* LinesOf(const TFontDesc& Font, bool Create) {
    if (FLast && FLast->Font == Font) return FLast;
    for (auto& f : FFonts)
      if (f->Font == Font) return FLast = f.get();
    if (!Create) return nullptr;
    if (FFonts.size() >= kCachedFonts) Reset();
    FFonts.push_back(std::make_unique<TFontLines>(TFontLines{Font, {}}));
    return FLast = FFonts.back().get();
  }

  std::mutex FLock;
  size_t FChars = 0;
  std::vector<std::unique_ptr<TFontLines>> FFonts;
  TFontLines* FLast = nullptr;
};

TExtentsCache& ExtentsCache() {
  static TExtentsCache* cache = new TExtentsCache();  // never freed: used up to process exit
  return *cache;
}

}  // namespace

// ---- TfrxHTMLTag ------------------------------------------------------------------------

void TfrxHTMLTag::Assign(const TfrxHTMLTag* Tag) {
  if (!Tag) return;
  Position = Tag->Position;
  Size = Tag->Size;
  AddY = Tag->AddY;
  Style = Tag->Style;
  Color = Tag->Color;
  Default = Tag->Default;
  Small = Tag->Small;
}

// ---- TfrxHTMLTags -----------------------------------------------------------------------

void TfrxHTMLTags::Clear() {
  FItems.clear();
  FFirst = 0;
}

TfrxHTMLTag* TfrxHTMLTags::GetItems(Integer Index) {
  TfrxHTMLTag* t = Find(Index);
  if (!t) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return t;
}

const TfrxHTMLTag* TfrxHTMLTags::GetItems(Integer Index) const {
  return const_cast<TfrxHTMLTags*>(this)->GetItems(Index);
}

TfrxHTMLTag* TfrxHTMLTags::Add(const TfrxHTMLTag& Tag) {
  FItems.push_back(Tag);
  return &FItems.back();
}

void TfrxHTMLTags::MoveTail(Integer Index, TfrxHTMLTags& Dest) {
  if (Index < 0) Index = 0;
  if (Index >= Count()) return;
  size_t cut = FFirst + static_cast<size_t>(Index);
  // The new line takes the whole storage and skips the head; this line keeps a copy of
  // its head only.
  std::vector<TfrxHTMLTag> head(FItems.begin() + static_cast<std::ptrdiff_t>(FFirst),
                                FItems.begin() + static_cast<std::ptrdiff_t>(cut));
  Dest.FItems = std::move(FItems);
  Dest.FFirst = cut;
  FItems = std::move(head);
  FFirst = 0;
}

// ---- TfrxHTMLTagsList -------------------------------------------------------------------

TfrxHTMLTagsList::TfrxHTMLTagsList() = default;
TfrxHTMLTagsList::~TfrxHTMLTagsList() = default;

void TfrxHTMLTagsList::Clear() { FItems.clear(); }

TfrxHTMLTags* TfrxHTMLTagsList::GetItems(Integer Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)].get();
}

void TfrxHTMLTagsList::SetDefaults(TColor DefColor, Integer DefSize, TFontStyles DefStyle) {
  FDefColor = DefColor;
  FDefSize = DefSize;
  FDefStyle = DefStyle;
  FColor = DefColor;
  FSize = DefSize;
  FStyle = DefStyle;
  FAddY = 0;
  FDontWRAP = false;
  FPosition = 1;
  Clear();
}

void TfrxHTMLTagsList::StartLine() {
  if (!FItems.empty()) FItems.push_back(std::make_unique<TfrxHTMLTags>());
}

TfrxHTMLTag* TfrxHTMLTagsList::NewTag() {
  if (FItems.empty()) FItems.push_back(std::make_unique<TfrxHTMLTags>());
  return FItems.back()->Add(TfrxHTMLTag());
}

TfrxHTMLTag* TfrxHTMLTagsList::PreviousTag() {
  if (FItems.empty()) return nullptr;
  TfrxHTMLTags* last = FItems.back().get();
  if (last->Count() >= 2) return last->Find(last->Count() - 2);
  if (FItems.size() >= 2) {
    TfrxHTMLTags* before = FItems[FItems.size() - 2].get();
    return before->Find(before->Count() - 1);
  }
  return nullptr;
}

void TfrxHTMLTagsList::SplitLine(Integer Count, bool AddBreak) {
  if (FItems.empty()) return;
  TfrxHTMLTags* old = FItems.back().get();
  if (old->Count() <= Count || Count < 0) return;
  auto line = std::make_unique<TfrxHTMLTags>();
  old->MoveTail(Count, *line);
  TfrxHTMLTag* lastKept = old->Last();
  if (AddBreak) {
    if (lastKept) {
      TfrxHTMLTag hyphen;
      hyphen.Assign(lastKept);
      old->Add(hyphen);
    }
  } else if (lastKept) {
    TfrxHTMLTag* first = line->Find(0);
    if (first && first->Default) first->Assign(lastKept);
  }
  FItems.push_back(std::move(line));
}

void TfrxHTMLTagsList::AddCharTag() {
  TfrxHTMLTag* tag = NewTag();
  tag->Position = FPosition;
  tag->Size = FSize;
  tag->Style = FStyle;
  tag->Color = FColor;
  tag->AddY = FAddY;
  tag->DontWRAP = FDontWRAP;
  if (FAllowTags) {
    if (TfrxHTMLTag* prev = PreviousTag())
      tag->Default = prev->Style == FStyle && prev->Color == FColor && prev->Size == FSize &&
                     prev->AddY == FAddY && prev->DontWRAP == FDontWRAP;
    else
      tag->Default = FStyle == FDefStyle && FColor == FDefColor && FSize == FDefSize;
  } else {
    tag->Default = true;
  }
  tag->Small = FSize != FDefSize;
}

Integer TfrxHTMLTagsList::ParseTag(const String& s, size_t i) {
  const size_t n = s.size();
  auto smallSize = [this] { return static_cast<Integer>(Round(FDefSize / 1.5L)); };
  // "<x>": only a three-character tag.
  if (i + 2 < n && s[i + 2] == u'>') {
    switch (LowerAscii(s[i + 1])) {
      case u'b': FStyle.Include(fsBold); return 3;
      case u'i': FStyle.Include(fsItalic); return 3;
      case u'u': FStyle.Include(fsUnderline); return 3;
      default: return 0;
    }
  }
  // "<xxx>": only a five-character tag.
  if (i + 4 < n && s[i + 4] == u'>') {
    if (MatchAt(s, i + 1, "sub")) {
      FSize = smallSize();
      FAddY = 1;
      return 5;
    }
    if (MatchAt(s, i + 1, "sup")) {
      FSize = smallSize();
      FAddY = 0;
      return 5;
    }
    return 0;
  }
  if (MatchAt(s, i, "<nowrap>")) {
    FDontWRAP = true;
    return 8;
  }
  if (MatchAt(s, i, "<strike>")) {
    FStyle.Include(fsStrikeOut);
    return 8;
  }
  if (i + 3 < n && s[i + 1] == u'/' && s[i + 3] == u'>') {
    switch (LowerAscii(s[i + 2])) {
      case u'b': FStyle.Exclude(fsBold); return 4;
      case u'i': FStyle.Exclude(fsItalic); return 4;
      case u'u': FStyle.Exclude(fsUnderline); return 4;
      default: break;
    }
  }
  if (MatchAt(s, i, "</strike>")) {
    FStyle.Exclude(fsStrikeOut);
    return 9;
  }
  if (MatchAt(s, i, "</nowrap>")) {
    FDontWRAP = false;
    return 9;
  }
  if (MatchAt(s, i, "</font>")) {
    FColor = FDefColor;
    return 7;
  }
  if (MatchAt(s, i, "</sub>") || MatchAt(s, i, "</sup>")) {
    FSize = FDefSize;
    FAddY = 0;
    return 6;
  }
  if (MatchAt(s, i, "<font color")) {
    // The tag ends at the next ">"; its "=" must come before that. Both searches resume
    // where the previous one stopped, so a line full of unfinished tags stays linear.
    size_t from = i + 11;
    if (FNextGt < from) {
      FNextGt = s.find(u'>', from);
      if (FNextGt == String::npos) FNextGt = n;
    }
    if (FNextGt >= n) return 0;
    if (FNextEq < from) {
      FNextEq = s.find(u'=', from);
      if (FNextEq == String::npos) FNextEq = n;
    }
    if (FNextEq >= FNextGt) return 0;
    size_t v = FNextEq + 1;
    while (v < FNextGt && s[v] == u' ') ++v;
    StringView value(s.data() + v, FNextGt - v);
    if (value.empty()) return 0;
    TColor color = 0;
    if (value.size() > 3 && value[0] == u'"' && value[1] == u'#' && value.back() == u'"') {
      Cardinal rgb = 0;
      if (!ParseHex(value.substr(2, value.size() - 3), rgb)) return 0;
      // Red-green-blue text; the colour value holds red in its low byte.
      rgb = (rgb & 0xFF00FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
      color = static_cast<TColor>(rgb);
    } else {
      Integer c = 0;
      if (!IdentToColor(u"cl" + String(value), c)) return 0;
      color = c;
    }
    FColor = color;
    return static_cast<Integer>(FNextGt - i + 1);
  }
  return 0;
}

void TfrxHTMLTagsList::ExpandHTMLTags(String& s) {
  String r;
  r.reserve(s.size());
  FNextGt = 0;
  FNextEq = 0;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    if (FAllowTags && s[i] == u'<') {
      Integer len = ParseTag(s, i);
      if (len > 0) {
        FPosition += len;
        i += static_cast<size_t>(len);
        continue;
      }
    }
    AddCharTag();
    r += s[i];
    ++FPosition;
    ++i;
  }
  if (r.empty()) {
    AddCharTag();
    r = u" ";
  }
  s = std::move(r);
}

// ---- measuring ----------------------------------------------------------------------------

void TfrxHTMLTagsList::MeasureExtents(const TFontDesc& Font, const String& Line, std::vector<Int64>& Extents) {
  const size_t n = Line.size();
  if (n == 0) {
    Extents.clear();
    return;
  }
  IFontService& service = FontService();
  const bool cacheable = FKeepExtents && n <= TExtentsCache::kCachedLine && &service == &SystemFontService();
  if (cacheable && ExtentsCache().Find(Font, Line, Extents)) return;
  Extents.resize(n);
  // One call of the font service per measurement; the extents are the rounded running sums.
  auto measureFrom = [&](size_t from) {
    const size_t m = n - from;
    FAdvances.resize(m);
    service.GetAdvances(Font, StringView(Line).substr(from), FAdvances.data());
    double sum = 0;
    for (size_t k = 0; k < m; ++k) {
      sum += FAdvances[k];
      Extents[from + k] = static_cast<Int64>(std::llround(sum));
    }
  };
  measureFrom(0);
  // Some systems cap partial extents at 32767: such an entry is measured again from its
  // character on, continuing from the entry before it.
  size_t i = 0;
  while (i < n) {
    if (Extents[i] != 32767) {
      ++i;
      continue;
    }
    measureFrom(i);
    const Int64 base = i > 0 ? Extents[i - 1] : 0;
    size_t j = i;
    do {
      Extents[j] += base;
      ++j;
    } while (j < n && Extents[j] != 32767);
    i = j;
  }
  if (cacheable) ExtentsCache().Add(Font, Line, Extents);
}

Int64 TfrxHTMLTagsList::FillCharWidths(std::vector<Int64>& Widths, const String& Line, bool /*UseDefaultCharset*/,
                                       bool Cumulative, Integer CharSpacing, Integer LineIndex, TCanvas* Canvas) {
  const size_t n = Line.size();
  Widths.resize(n);
  if (n == 0 || !Canvas) return 0;
  TfrxHTMLTags* tags = LineIndex >= 0 && LineIndex < Count() ? FItems[static_cast<size_t>(LineIndex)].get() : nullptr;
  auto tagAt = [&](size_t i) -> TfrxHTMLTag* { return tags ? tags->Find(static_cast<Integer>(i)) : nullptr; };
  TFontDesc desc = FontDescOf(*Canvas->Font());
  TFontStyles style = Canvas->Font()->Style();
  // Every character is measured within the whole line in its own style; the line is
  // measured once per style met in it, whatever the number of runs.
  bool measured[16] = {};
  auto extentsOf = [&](TFontStyles st) -> const std::vector<Int64>& {
    const Integer k = StyleIndex(st);
    if (!measured[k]) {
      desc.Style = st;
      MeasureExtents(desc, Line, FTempArray[k]);
      measured[k] = true;
    }
    return FTempArray[k];
  };
  if (TfrxHTMLTag* t = tagAt(0); t && !t->Default) style = t->Style;
  const std::vector<Int64>* ext = &extentsOf(style);
  Int64 total = 0;
  for (size_t i = 0; i < n; ++i) {
    TfrxHTMLTag* t = tagAt(i);
    if (i > 0 && t && !t->Default) {
      style = t->Style;
      ext = &extentsOf(style);
    }
    Int64 w = (i == 0 ? (*ext)[0] : (*ext)[i] - (*ext)[i - 1]) + CharSpacing;
    if (t && t->Small) w = Round(static_cast<Extended>(w) / 1.5L);
    total += w;
    Widths[i] = Cumulative && i > 0 ? w + Widths[i - 1] : w;
  }
  if (!(Canvas->Font()->Style() == style)) Canvas->Font()->SetStyle(style);
  return total;
}
