// Text layout: wrapping at 600 dots per inch, Russian hyphenation, measuring, splitting a
// text at the bottom of its box, and drawing the laid-out lines on any canvas.
#include "report/model/frxGraphicUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/FontService.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The Russian letters of the hyphenation rules (upper case).
constexpr const char16_t* kVowels = u"АЕЁИОУЫЭЮЯ";
// The two signs and Й count as consonants, so a break may follow them; kSigns lists the signs
// again so that none is parted from the letter before it.
constexpr const char16_t* kConsonants = u"БВГДЖЗЙКЛМНПРСТФХЦЧШЩЬЪ";
constexpr const char16_t* kSigns = u"ЬЪ";
constexpr Char kShortI = u'Й';

// The tables hold capitals only, so callers must pass upper-case text. Character 0 is in no table,
// which lets a position outside the word test as no letter.
bool InLetters(const char16_t* letters, Char c) {
  for (const char16_t* p = letters; *p; ++p)
    if (*p == c) return true;
  return false;
}
bool IsVowel(Char c) { return InLetters(kVowels, c); }
bool IsConsonant(Char c) { return InLetters(kConsonants, c); }
bool IsSign(Char c) { return InLetters(kSigns, c); }

// Rounding of layout values: halves to even as everywhere in the report library, with
// NaN taken as 0 and results kept within +-2^40 so that sums of positions cannot overflow
// whatever rectangles, scales or spacings a template holds.
constexpr Int64 kLimit = Int64(1) << 40;
Int64 RoundL(long double x) {
  if (!(x == x)) return 0;
  if (x > static_cast<long double>(kLimit)) return kLimit;
  if (x < -static_cast<long double>(kLimit)) return -kLimit;
  // The library's Round without its range checks and floating-point remainder: the
  // conversion in the current rounding mode (to nearest, halves to even, unless someone
  // changed it) lands within 1 of x, and within +-2^40 the difference to x is exact, so
  // the correction below gives halves to even in any mode.
  Int64 r = std::llrint(x);
  // Example: 2.5 converted upwards gives r = 3 and d = -0.5, and since 3 is odd r goes back to 2.
  // For 3.5 converted downwards, r = 3 and d = 0.5 lead to 4.
  const long double d = x - static_cast<long double>(r);
  if (d > 0.5L || (d == 0.5L && (r & 1) != 0)) ++r;
  else if (d < -0.5L || (d == -0.5L && (r & 1) != 0)) --r;
  return r;
}

// Cosine and sine of a text angle in degrees; the common angle 0 skips the library calls
// (which give exactly 1 and 0 there).
struct TAngle {
  long double Cos = 1, Sin = 0;
  explicit TAngle(Integer Degrees) {
    if (Degrees == 0) return;
    const long double rad = Degrees * std::numbers::pi_v<long double> / 180;
    Cos = std::cos(rad);
    Sin = std::sin(rad);
  }
};
// Saturates at 2^30 in either direction instead of wrapping when a 64-bit layout value must become
// an Integer.
Integer ClampI(Int64 v) {
  constexpr Int64 lim = Int64(1) << 30;
  return static_cast<Integer>(std::clamp(v, -lim, lim));
}

// Adds Unit to Count entries of A[First..Last] as evenly as possible.
template <class T>
void Spread(T* A, Int64 First, Int64 Last, T Unit, Int64 Count) {
  if (Count <= 0 || First > Last) return;
  // Capping Count at the length of the range means that no entry receives Unit twice.
  Count = std::min(Count, Last - First + 1);
  // Each half of the range takes half of Count. Two units over entries 0 to 4 go one to 0..1 and
  // one to 2..4, and land on entries 0 and 2.
  Int64 h = (Last - First + 1) / 2;
  // A range of one entry would give 0 and put the unit before First.
  if (h == 0) h = 1;
  if (Count == 1) {
    A[First + h - 1] += Unit;
    return;
  }
  Spread(A, First, First + h - 1, Unit, Count / 2);
  Spread(A, First + h, Last, Unit, Count - Count / 2);
}

// Adds D (of either sign) to N entries: each gets D div N and the rest is spread.
template <class T>
void Distribute(T* A, Int64 N, Int64 D) {
  // The total added is exactly D. For N = 4 and D = -10 each entry gets -2, and the remaining two
  // units of -1 go to entries 0 and 2, giving -3, -2, -3, -2.
  if (N <= 0 || D == 0) return;
  T unit = D < 0 ? T(-1) : T(1);
  if (D < 0) D = -D;
  if (D >= N) {
    T each = static_cast<T>(D / N) * unit;
    for (Int64 i = 0; i < N; ++i) A[i] += each;
  }
  Spread(A, Int64(0), N - 1, unit, D % N);
}

// Holds the canvas lock for a scope and releases it on every way out. DrawLine takes it on the
// measuring canvas while DrawText already holds it, so the canvas lock has to be re-entrant.
struct TCanvasLockGuard {
  explicit TCanvasLockGuard(TCanvas* c) : C(c) { C->Lock(); }
  ~TCanvasLockGuard() { C->Unlock(); }
  TCanvas* C;
};

// Blanks that may be stretched in a justified line include the no-break space 160, although
// WrapLine breaks only at 32.
bool IsBlank(Char c) { return c == 32 || c == 160; }

// Where the first line starts, how long a line may be, for a block of height Hb in Rect
// at Rotation degrees, moved by the vertical alignment.
struct TBlockPlace {
  Int64 X = 0, Y = 0, Wl = 0;
};

// Expects Rotation in 0 to 359, as SetOptions leaves it. Angles run counter-clockwise while Y
// grows downwards, so a line at 90 degrees starts at the bottom edge and runs up. V is the room
// across the lines, set so that V - Hb is what vertical alignment may use.
TBlockPlace PlaceTextBlock(const TRect& R, Integer Rotation, Int64 Hb, TfrxVAlign VAlign) {
  const TAngle a(Rotation);
  const long double c = std::fabs(a.Cos), s = std::fabs(a.Sin);
  const Int64 L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  // Solves Wl * c + Hb * s = box width for the line length. With a width of 200, Hb = 20 and 30
  // degrees this is (200 - 10) / 0.866, about 219. The right angles have branches of their own,
  // which keeps c from being zero here.
  auto oblique = [&] { return RoundL((Rt - L - Hb * s) / c); };
  TBlockPlace p;
  Int64 V = 0;
  if (Rotation == 0) {
    p = {L, T, Rt - L};
    V = B - T;
  } else if (Rotation < 90) {
    p.Wl = oblique();
    p.X = L;
    // The line climbs Wl * s on its way to the right, so its start is lowered by that much to keep
    // its end inside the box.
    p.Y = T + RoundL(p.Wl * s);
    // The added Hb cancels the one subtracted for the alignment below, which leaves the height not
    // covered by the slanted block.
    V = (B - p.Y) - RoundL(Hb * c) + Hb;
  } else if (Rotation == 90) {
    p = {L, B, B - T};
    V = Rt - L;
  } else if (Rotation < 180) {
    p.Wl = oblique();
    p.X = L + RoundL(p.Wl * c);
    p.Y = B;
    V = (B - T) - RoundL(Hb * c + p.Wl * s) + Hb;
  } else if (Rotation == 180) {
    p = {Rt, B, Rt - L};
    V = B - T;
  } else if (Rotation < 270) {
    p.Wl = oblique();
    p.X = Rt;
    p.Y = B - RoundL(p.Wl * s);
    V = (p.Y - T) - RoundL(Hb * c) + Hb;
  } else if (Rotation == 270) {
    p = {Rt, T, B - T};
    V = Rt - L;
  } else {
    p.Wl = oblique();
    p.X = L + RoundL(Hb * s);
    p.Y = T;
    V = (B - T) - RoundL(p.Wl * s + Hb * c) + Hb;
  }
  long double m = 0;
  if (VAlign == vaBottom) m = V - Hb;
  else if (VAlign == vaCenter) m = (V - Hb) / 2.0L;
  if (m != 0) {
    // At right angles the block moves across its lines: at 90 degrees the shift goes into X, at
    // 180 it goes up. At the other angles it moves vertically, upwards where the start point was
    // set from the bottom edge.
    if (Rotation % 90 == 0) {
      p.Y += RoundL(m * a.Cos);
      p.X += RoundL(m * a.Sin);
    } else if (Rotation < 90 || Rotation > 270) {
      p.Y += RoundL(m);
    } else {
      p.Y -= RoundL(m);
    }
  }
  return p;
}

}  // namespace

// ---- hyphenation ------------------------------------------------------------------------

bool ContainsVowel(StringView S) {
  if (S.size() < 2) return false;
  for (Char c : S)
    if (IsVowel(c)) return true;
  return false;
}

// Returns the letter counts after which an upper-case word may be cut, in rising order. For МОЛОКО
// the result is 2 and 4, that is МО-ЛО-КО. Both sides of a cut need at least two letters and a
// vowel, hence the minimum length of four.
std::vector<Integer> FindSyllableBreaks(StringView W) {
  std::vector<Integer> breaks;
  const Integer n = static_cast<Integer>(W.size());
  if (n < 4) return breaks;
  // Vowels before each position, so that both parts of a candidate are judged at once.
  std::vector<Integer> vowels(static_cast<size_t>(n) + 1, 0);
  for (Integer k = 0; k < n; ++k) vowels[k + 1] = vowels[k] + (IsVowel(W[k]) ? 1 : 0);
  auto before = [&](Integer k) { return k >= 2 && vowels[k] > 0; };
  auto after = [&](Integer k) {
    // Only the next 255 letters are searched for a vowel, which is why HyphenPrefix can stop
    // looking a bounded distance behind the overflow.
    Integer len = std::min(n - k, Integer(255));
    return len >= 2 && vowels[k + len] - vowels[k] > 0;
  };
  auto at = [&](Integer k) -> Char { return k >= 1 && k <= n ? W[k - 1] : Char(0); };
  for (Integer k = 1; k <= n; ++k) {
    Char ch = at(k);
    Integer cand = 0;
    if (IsConsonant(ch)) {
      Char next = at(k + 1);
      // A consonant can end a syllable only if neither a vowel nor a sign follows it.
      if (!(next && (IsVowel(next) || IsSign(next)))) cand = k;
    }
    if (IsVowel(ch)) {
      cand = k;
      // A vowel is not parted from a following Й. Before a doubled consonant and a vowel the cut
      // goes between the two consonants: КАССА gives 3, КАС-СА. The consonant's own turn adds 3
      // again, so a position may occur twice.
      if (at(k + 1) == kShortI) cand = 0;
      else if (k + 3 <= n && at(k + 1) == at(k + 2) && IsConsonant(at(k + 1)) && IsVowel(at(k + 3)))
        cand = k + 1;
    }
    if (cand > 0 && before(cand) && after(cand)) breaks.push_back(cand);
  }
  return breaks;
}

// WordStart and Overflow are 1-based, and Overflow is the first character that no longer fits.
// Returns the part of the word to keep, without the hyphen, or an empty string when the word
// cannot be cut in time.
String HyphenPrefix(const String& Line, Integer WordStart, Integer Overflow, Integer L) {
  L = std::min(L, static_cast<Integer>(Line.size()));
  if (WordStart < 1 || WordStart > L || Overflow < WordStart) return String();
  // Characters more than 255 behind the overflow cannot change a break before it.
  const Integer limit = static_cast<Integer>(std::min<Int64>(L, Int64(Overflow) + 256));
  Integer wordEnd = limit;
  for (Integer k = Overflow; k <= limit; ++k) {
    Char c = Line[k - 1];
    if (c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u';') {
      wordEnd = k - 1;
      break;
    }
  }
  if (wordEnd < WordStart) return String();
  // The hyphenation rules know capitals only. Break positions found in this copy are applied to
  // Line, so the conversion must keep the length.
  String word = AnsiUpperCase(StringView(Line).substr(WordStart - 1, wordEnd - WordStart + 1));
  Integer best = 0;
  for (Integer k : FindSyllableBreaks(word))
    if (k < Overflow - WordStart && k > best) best = k;
  if (best == 0) return String();
  return Line.substr(WordStart - 1, best);
}

// First and Last are both inclusive. A Count larger than the range is cut down to it.
void SpreadIncrements(Integer* A, Integer First, Integer Last, Integer Unit, Integer Count) {
  Spread<Integer>(A, First, Last, Unit, Count);
}

// ---- process-wide state -------------------------------------------------------------------

std::recursive_mutex& frxDrawTextLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The instance keeps font, options and lines between calls, so a caller should hold the lock from
// its first setter to its last result.
TfrxDrawText* frxSharedDrawText() {
  frxDrawTextLock();  // the lock is made first, so that it outlives the instance
  static std::unique_ptr<TfrxDrawText> shared = std::make_unique<TfrxDrawText>();
  return shared.get();
}

// ---- TfrxDrawText -----------------------------------------------------------------------

TfrxDrawText::TfrxDrawText()
    : FBMP(std::make_unique<TBitmap>(1, 1, pf24bit)),
      FHTMLTags(std::make_unique<TfrxHTMLTagsList>()),
      FText(std::make_unique<TfrxWideStrings>()) {
  // The one-pixel bitmap exists only to supply a canvas for measuring. FCanvas belongs to it and
  // must not outlive FBMP.
  FCanvas = FBMP->Canvas();
  FCanvas->Font()->SetPixelsPerInch(FDefPPI);
}

TfrxDrawText::~TfrxDrawText() = default;

void TfrxDrawText::Lock() { frxDrawTextLock().lock(); }
void TfrxDrawText::Unlock() { frxDrawTextLock().unlock(); }

void TfrxDrawText::SetFont(TFont* Font) {
  if (!Font) return;
  FFontSize = Font->Size();
  TFont* f = FCanvas->Font();
  // A negative height means the em size without internal leading. Ten points at 600 dots per inch
  // are 83.33, stored as -83; FFontSize keeps the size in points for the destination font and the
  // tag defaults.
  Integer h = -ClampI(RoundL(static_cast<long double>(FFontSize) * FDefPPI / 72));
  if (f->Name() != Font->Name()) f->SetName(Font->Name());
  if (f->Height() != h) f->SetHeight(h);
  if (!(f->Style() == Font->Style())) f->SetStyle(Font->Style());
  if (f->Charset() != Font->Charset()) f->SetCharset(Font->Charset());
  if (f->Color() != Font->Color()) f->SetColor(Font->Color());
}

// Must run before SetText, which reads the rotation, the wrapping and the tag options while it
// builds the lines.
void TfrxDrawText::SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak, bool Clipped,
                              bool Wysiwyg, Integer Rotation) {
  FWordWrap = WordWrap;
  FHTMLTags->SetAllowTags(HTMLTags);
  FRTLReading = RTLReading;
  FWordBreak = WordBreak;
  FWysiwyg = Wysiwyg;
  FOptions = (RTLReading ? ETO_RTLREADING : 0) | (Clipped ? ETO_CLIPPED : 0);
  // The remainder keeps its sign, so negative angles need the extra turn: -90 becomes 270, and 450
  // becomes 90.
  FRotation = Rotation % 360;
  if (FRotation < 0) FRotation += 360;
}

// The gaps are in FScrPPI units. SetText and DrawText convert them to the measuring resolution or
// to destination pixels.
void TfrxDrawText::SetGaps(Extended ParagraphGap, Extended CharSpacing, Extended LineSpacing) {
  FParagraphGap = ParagraphGap;
  FCharSpacing = CharSpacing;
  FLineSpacing = LineSpacing;
}

// OriginalRect, in FScrPPI units, decides wrapping and how many lines fit; ScaledRect, in
// destination coordinates, is where DrawText places and clips them.
void TfrxDrawText::SetDimensions(Extended ScaleX, Extended ScaleY, Extended PrintScale, const TRect& OriginalRect,
                                 const TRect& ScaledRect) {
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FPrintScale = PrintScale;
  FOriginalRect = OriginalRect;
  FScaledRect = ScaledRect;
}

// Bit 1 marks the first line of a paragraph and bit 2 its last. The flags travel in the string
// list's object slot, so that slot holds a number and must never be dereferenced or freed.
Integer TfrxDrawText::LineFlags(Integer Index) const {
  if (Index < 0 || Index >= FText->Count()) return 0;
  return static_cast<Integer>(reinterpret_cast<std::intptr_t>(FText->Objects(Index)));
}

void TfrxDrawText::SetLineFlags(Integer Index, Integer Flags) {
  FText->SetObjects(Index, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Flags)));
}

// Needs the font, options, gaps and dimensions set beforehand. Each source string is one
// paragraph, which WrapLine turns into one or more entries of FText. FPlainText collects the
// source with its tags, and the tag positions later index into it.
void TfrxDrawText::SetText(const TStrings* Text) {
  TCanvasLockGuard guard(FCanvas);
  FPlainText.clear();
  FText->Clear();
  if (!Text || Text->Count() == 0) {
    FHTMLTags->Clear();
    return;
  }
  TFont* mf = FCanvas->Font();
  FHTMLTags->SetDefaults(mf->Color(), FFontSize, mf->Style());
  const TFontStyles style = mf->Style();
  // W is the side of the box that limits the line length: its height for 90 to 179 and 270 to 359
  // degrees, its width otherwise.
  const bool tall = (FRotation >= 90 && FRotation <= 179) || (FRotation >= 270 && FRotation <= 359);
  const long double W = tall ? Int64(FOriginalRect.Bottom) - FOriginalRect.Top
                             : Int64(FOriginalRect.Right) - FOriginalRect.Left;
  const long double k = static_cast<long double>(FDefPPI) / FScrPPI;
  const Int64 full = RoundL(W * k);
  const Integer spacing = ClampI(RoundL(FCharSpacing * k));
  // The first line of a paragraph is shorter by the gap that DrawText puts in front of it.
  const Int64 first = RoundL((W - FParagraphGap) * k);
  for (Integer i = 0; i < Text->Count(); ++i) {
    String s = Text->Strings(i);
    // The blank gives an empty paragraph a line of its own, and with it a height and an entry in
    // the tag list.
    if (s.empty()) s = u" ";
    FPlainText += s;
    // These two characters are matched by the Position() + 2 in WrapLine; changing one without the
    // other would shift the source positions of all later paragraphs.
    FPlainText += u"\r\n";
    Integer before = FText->Count();
    WrapLine(std::move(s), full, spacing, first);
    Integer added = FText->Count() - before;
    if (added > 0) {
      // A paragraph of one line is both first and last, hence 3. In a longer one the lines between
      // keep 0.
      if (added == 1) {
        SetLineFlags(before, 3);
      } else {
        SetLineFlags(before, 1);
        SetLineFlags(FText->Count() - 1, 2);
      }
    }
  }
  // Measuring can leave the style of the last tag in the font, which would otherwise become the
  // default of the next text.
  if (!(mf->Style() == style)) mf->SetStyle(style);
}

// Fills lines greedily. start is the 1-based first character of the current line, brk the last
// blank where it may end, d the width used up by the lines already cut, and A the width allowed
// now. brk equal to start means that no break point has been found.
void TfrxDrawText::WrapLine(String Line, Int64 MaxWidth, Integer CharSpacing, Int64 FirstLineWidth) {
  FHTMLTags->StartLine();
  FHTMLTags->ExpandHTMLTags(Line);
  FHTMLTags->SetPosition(FHTMLTags->Position() + 2);
  const Integer L = static_cast<Integer>(Line.size());
  const Integer lineIndex = FHTMLTags->Count() - 1;
  if (L < 2 || !FWordWrap) {
    FText->Add(Line);
    TfrxHTMLTag* t = FHTMLTags->GetItems(lineIndex)->Find(0);
    if (t && !t->Default && !(FCanvas->Font()->Style() == t->Style)) FCanvas->Font()->SetStyle(t->Style);
    return;
  }
  FHTMLTags->FillCharWidths(FTempArray, Line, FUseDefaultCharset, true, CharSpacing, lineIndex, FCanvas);
  const std::vector<Int64>& widths = FTempArray;
  // Saves the loop for text that clearly fits. A width exactly equal to the limit goes through the
  // loop and also comes out as one line.
  if (widths[L - 1] < FirstLineWidth) {
    FText->Add(Line);
    return;
  }
  const bool tags = FHTMLTags->AllowTags();
  Integer start = 1, brk = 1;
  Int64 d = 0, A = FirstLineWidth;
  Integer i = 1;
  while (i <= L) {
    TfrxHTMLTags* current = FHTMLTags->GetItems(FHTMLTags->Count() - 1);
    // Tested before the width, so a blank that itself overflows can still be the break, and the
    // text before it stays whole.
    if (Line[i - 1] == u' ') {
      TfrxHTMLTag* t = current->Find(i - start);
      if (!(tags && t && t->DontWRAP)) brk = i;
    }
    // The widths are cumulative over the paragraph. With characters 10 wide and A = 50, "aaa bbb"
    // overflows at i = 6 (60 > 50) and is cut at the blank; d becomes 40, and "bbb" then needs 30.
    if (widths[i - 1] - d <= A) {
      ++i;
      continue;
    }
    // Character i overflows: cut a line.
    Integer last = 0;
    // Cuts inside a word: the next line starts at the first character not shown, so its
    // first tag keeps its own source position.
    bool keepPosition = false;
    if (brk != start) {
      // Tries to bring the beginning of the word after the blank onto this line; the blank is then
      // kept in front of it.
      String part = FWordBreak ? HyphenPrefix(Line, brk + 1, i, L) : String();
      if (!part.empty()) {
        Integer plen = static_cast<Integer>(part.size());
        FText->Add(Line.substr(start - 1, brk - start + 1) + part + u"-");
        FHTMLTags->SplitLine(brk - start + 1 + plen, true);
        last = brk + plen;
      } else {
        // The blank is left out of the line but counted in SplitLine, so that the next line's tags
        // start with the character after it.
        FText->Add(Line.substr(start - 1, brk - start));
        FHTMLTags->SplitLine(brk - start + 1, false);
        last = brk;
      }
    } else if (i == start) {
      // A character wider than the box still gets a line of its own; without this the loop would
      // never advance.
      FText->Add(Line.substr(start - 1, 1));
      keepPosition = true;
      last = start;
    } else {
      String part = FWordBreak ? HyphenPrefix(Line, start, i, L) : String();
      if (!part.empty()) {
        Integer plen = static_cast<Integer>(part.size());
        FText->Add(part + u"-");
        FHTMLTags->SplitLine(plen, true);
        last = start + plen - 1;
      } else {
        // A word too long for the line, without a syllable break, is cut right before the
        // overflowing character.
        FText->Add(Line.substr(start - 1, i - start));
        keepPosition = true;
        last = i - 1;
      }
    }
    if (keepPosition) {
      Integer count = last - start + 1;
      // The position must be read before SplitLine and written back after it, because
      // GetOutBoundsText takes the start of the remaining text from it.
      TfrxHTMLTag* next = current->Find(count);
      Integer pos = next ? next->Position : 0;
      FHTMLTags->SplitLine(count, false);
      if (next) {
        TfrxHTMLTag* first = FHTMLTags->GetItems(FHTMLTags->Count() - 1)->Find(0);
        if (first) first->Position = pos;
      }
    }
    // Measuring starts over behind the cut, including characters already passed, now against the
    // full width instead of the first line's.
    d = widths[last - 1];
    start = brk = last + 1;
    A = MaxWidth;
    i = start;
  }
  if (start <= L) FText->Add(Line.substr(start - 1));
}

// For text that continues across boxes. Clearing bit 1 drops the paragraph gap from the first
// line, and clearing bit 2 lets the last line be stretched when justified. Has no effect before
// SetText has made lines.
void TfrxDrawText::SetParaBreaks(bool FirstParaBreak, bool LastParaBreak) {
  if (FText->Count() == 0) return;
  if (FirstParaBreak) SetLineFlags(0, LineFlags(0) & ~1);
  if (LastParaBreak) {
    Integer last = FText->Count() - 1;
    SetLineFlags(last, LineFlags(last) & ~2);
  }
}

String TfrxDrawText::DeleteTags(const String& Txt) {
  String s = Txt;
  FHTMLTags->ExpandHTMLTags(s);
  return s;
}

Extended TfrxDrawText::TextHeight() {
  // The font height is negative and in measuring resolution; the result is positive and in FScrPPI
  // units, like the box and the gaps.
  return -static_cast<Extended>(FCanvas->Font()->Height()) / (static_cast<Extended>(FDefPPI) / FScrPPI);
}

Extended TfrxDrawText::LineHeight() { return TextHeight() + FLineSpacing; }

Extended TfrxDrawText::CalcHeight() {
  if (FText->Count() == 0) return 0;
  Extended r = FText->Count() * LineHeight();
  // With negative spacing the last line must not be shortened as well. Three lines of 16 with
  // spacing -2 give 42 + 2 = 44, which is 16 + 14 + 14.
  if (FLineSpacing < 0) r -= FLineSpacing;
  return r;
}

// Gives the widest line in FScrPPI units. Each line is measured in runs of one style, to which the
// character spacing and, on a paragraph's first line, the paragraph gap are added.
Extended TfrxDrawText::CalcWidth() {
  if (FText->Count() == 0) return 0;
  TCanvasLockGuard guard(FCanvas);
  TFont* mf = FCanvas->Font();
  const TFontStyles saved = mf->Style();
  const long double k = static_cast<long double>(FDefPPI) / FScrPPI;
  TFontDesc desc = FontDescOf(*mf);
  auto width = [&](StringView run, TFontStyles style) -> Int64 {
    if (run.empty()) return 0;
    desc.Style = style;
    std::vector<double> adv(run.size());
    FontService().GetAdvances(desc, run, adv.data());
    double sum = 0;
    for (double a : adv) sum += a;
    return static_cast<Int64>(std::llround(sum));
  };
  Int64 widest = 0;
  for (Integer i = 0; i < FText->Count(); ++i) {
    const String line = FText->Strings(i);
    TfrxHTMLTags* tags = i < FHTMLTags->Count() ? FHTMLTags->GetItems(i) : nullptr;
    Int64 w = 0;
    TFontStyles style = mf->Style();
    if (!tags || tags->Count() == 0 || !FHTMLTags->AllowTags()) {
      w = width(line, style);
    } else {
      size_t runStart = 0;
      if (TfrxHTMLTag* t = tags->Find(0)) {
        style = t->Style;
        t->Default = true;
      }
      for (size_t j = 1; j <= line.size(); ++j) {
        TfrxHTMLTag* t = j < line.size() ? tags->Find(static_cast<Integer>(j)) : nullptr;
        // The end of the line closes the last run, so j goes one past the last character and no
        // tag is looked up there.
        if (j == line.size() || (t && !t->Default)) {
          w += width(StringView(line).substr(runStart, j - runStart), style);
          if (j == line.size()) break;
          t->Default = true;
          style = t->Style;
          runStart = j;
        }
      }
    }
    w += RoundL(k * static_cast<long double>(line.size()) * FCharSpacing);
    if (LineFlags(i) & 1) w += RoundL(k * FParagraphGap);
    widest = std::max(widest, w);
  }
  if (!(mf->Style() == saved)) mf->SetStyle(saved);
  return static_cast<Extended>(widest) / k;
}

// The height left under the last whole line: a box height of 100 and lines of 16 leave 4. Zero
// means that not even one line fits.
Extended TfrxDrawText::UnusedSpace() {
  const Extended lh = LineHeight();
  const Extended h = static_cast<Extended>(Int64(FOriginalRect.Bottom) - FOriginalRect.Top) + 1;
  if (!(lh > 0) || h <= 0) return 0;
  const Extended q = h / lh;
  if (q < 1) return 0;
  const Extended n = std::trunc(q);
  Extended r = h - n * lh;
  // An exact fit must not look like the zero returned when nothing fits, so it yields a tiny
  // positive value.
  if (r == 0) r = 0.0001L;
  return r;
}

// Cuts the text at the bottom of the box and returns the rest as source text with its tags. It
// also shortens FText and FPlainText to the part that fits, so GetInBoundsText is called after it.
String TfrxDrawText::GetOutBoundsText(bool& ParaBreak) {
  ParaBreak = false;
  const Integer n = FText->Count();
  const Extended lh = LineHeight();
  const Extended h = static_cast<Extended>(Int64(FOriginalRect.Bottom) - FOriginalRect.Top) + 1;
  Integer f = n;
  if (lh > 0) {
    Extended q = h / lh;
    // Limited before the conversion, so a huge quotient cannot overflow the Integer. A height of
    // 100 and lines of 16 give f = 6.
    f = q <= 0 ? 0 : q >= n ? n : static_cast<Integer>(std::trunc(q));
  }
  // The tag lists run parallel to the lines, so none at index f means that nothing is left over.
  if (f >= FHTMLTags->Count()) return String();
  while (FText->Count() > f) FText->Delete(FText->Count() - 1);
  if (f > 0) {
    Integer flags = LineFlags(f - 1);
    // Without bit 2 the last line kept is not the end of its paragraph, so the split falls inside
    // it.
    ParaBreak = flags == 0 || flags == 1;
  }
  TfrxHTMLTag* first = FHTMLTags->GetItems(f)->Find(0);
  Integer p = first ? first->Position : 1;
  // Position is 1-based, and one past the end is allowed: it gives an empty rest and keeps substr
  // and resize within the string.
  p = std::clamp<Integer>(p, 1, static_cast<Integer>(FPlainText.size()) + 1);
  String result = FPlainText.substr(static_cast<size_t>(p - 1));
  if (ParaBreak && !result.empty() && result[0] == u' ') result.erase(0, 1);
  FPlainText.resize(static_cast<size_t>(p - 1));
  if (FWordBreak && f > 0) {
    const String last = FText->Strings(f - 1);
    if (!last.empty() && last.back() == u'-') FPlainText += u"-";
  }
  // The opening tags may have stayed in the part cut off, so the formatting in force at the split
  // is written out again. Bold red text then starts with <font color="#FF0000"><b>.
  if (FHTMLTags->AllowTags() && first) {
    if (first->Style.Contains(fsBold)) result = u"<b>" + result;
    if (first->Style.Contains(fsItalic)) result = u"<i>" + result;
    if (first->Style.Contains(fsUnderline)) result = u"<u>" + result;
    const TColorRef rgb = ColorToRGB(first->Color);
    const char* digits = "0123456789ABCDEF";
    String hex;
    for (Byte b : {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)}) {
      hex += Char(digits[b >> 4]);
      hex += Char(digits[b & 15]);
    }
    result = u"<font color=\"#" + hex + u"\">" + result;
  }
  return result;
}

String TfrxDrawText::GetInBoundsText() { return FPlainText; }

String TfrxDrawText::WrappedText() const { return FText->Text(); }

bool TfrxDrawText::IsPrinter(TCanvas* C) const { return C && C->IsPrinter(); }

// Sets size, style and colour only; name and character set stay as DrawText chose them. Ten points
// give -42 on a 300 dpi printer at scale 1, and -13 on a screen at scale 1.
void TfrxDrawText::ApplyTagFont(TCanvas* C, const TfrxHTMLTag& Tag, bool Printer, Integer Dpi) const {
  TFont* f = C->Font();
  long double h = Printer ? static_cast<long double>(Tag.Size) * Dpi * FPrintScale / 72
                          : static_cast<long double>(Tag.Size) * FScaleY * 96 / 72;
  Integer height = -ClampI(RoundL(h));
  if (f->Height() != height) f->SetHeight(height);
  if (!(f->Style() == Tag.Style)) f->SetStyle(Tag.Style);
  if (f->Color() != Tag.Color) f->SetColor(Tag.Color);
}

// Draws the lines SetText made. The orientation of the destination font is restored at the end,
// but its other attributes stay changed.
void TfrxDrawText::DrawText(TCanvas* C, TfrxHAlign HAlign, TfrxVAlign VAlign) {
  if (!C || FText->Count() == 0 || FHTMLTags->Count() == 0) return;
  TCanvasLockGuard guard(FCanvas);
  Integer dpi = C->GetDeviceCaps(LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  const bool printer = IsPrinter(C);
  TFont* mf = FCanvas->Font();
  TFont* df = C->Font();
  const Integer savedOrientation = df->Orientation();
  // The destination font: the measuring font at the destination's size.
  if (df->Name() != mf->Name()) df->SetName(mf->Name());
  if (!(df->Style() == mf->Style())) df->SetStyle(mf->Style());
  if (df->Charset() != mf->Charset()) df->SetCharset(mf->Charset());
  if (df->Color() != mf->Color()) df->SetColor(mf->Color());
  long double fh = printer ? static_cast<long double>(FFontSize) * dpi * FPrintScale / 72
                           : static_cast<long double>(FFontSize) * FScaleY * 96 / 72;
  df->SetHeight(-ClampI(RoundL(fh)));
  // Keeps the unrounded em size, which DrawLine needs for exact widths on paper.
  FDeviceEm = fh;
  // Must precede the reading of the font height below, so that the line step follows the size of
  // the first tag.
  if (TfrxHTMLTag* t = FHTMLTags->GetItems(0)->Find(0); t && !t->Default) {
    ApplyTagFont(C, *t, printer, dpi);
    t->Default = true;
  }
  // Font orientation is counted in tenths of a degree.
  df->SetOrientation(FRotation * 10);

  const Int64 n = FText->Count();
  const Int64 Hd = -Int64(df->Height());
  const Int64 H = -Int64(mf->Height());
  Int64 Hb;
  if (printer) {
    long double k = static_cast<long double>(FDefPPI) / dpi / FPrintScale;
    // The block height comes from the measuring font, so it does not pick up the rounding of the
    // device font. For ten lines of 83 at 600 dpi on a 300 dpi printer it is 415.
    Hb = RoundL((FLineSpacing * FScaleY * k * n + static_cast<long double>(H) * n) / k);
  } else {
    long double k = static_cast<long double>(FDefPPI) / FScrPPI;
    Hb = RoundL((FLineSpacing * k * n + static_cast<long double>(H) * n) / k * FScaleY);
  }
  const Int64 P = RoundL(FLineSpacing * FScaleY) + Hd;
  // What the rounded device steps miss of the block height. Ten steps of 42 make 420 against 415,
  // so E is -5 and five of the nine gaps become 41.
  const Int64 E = FWysiwyg ? Hb - n * P : 0;
  TBlockPlace place = PlaceTextBlock(FScaledRect, FRotation, Hb, VAlign);
  std::vector<Int64> steps(static_cast<size_t>(n - 1), P);
  if (!steps.empty()) Distribute<Int64>(steps.data(), n - 1, E);

  const TAngle angle(FRotation);
  const long double cosr = angle.Cos, sinr = angle.Sin;
  C->SetBkMode(TRANSPARENT);
  Int64 X = place.X, Y = place.Y;
  for (Integer i = 0; i < n; ++i) {
    Integer flags = LineFlags(i);
    Int64 g = ((flags & 1) && (HAlign == haLeft || HAlign == haBlock)) ? RoundL(FParagraphGap * FScaleX) : 0;
    TfrxHAlign align = HAlign;
    // The last line of a justified paragraph is not stretched but set at the side where reading
    // starts.
    if (HAlign == haBlock && (flags & 2)) align = FRTLReading ? haRight : haLeft;
    DrawLine(C, FText->Strings(i), align, i, place.Wl - g, X + g, Y);
    if (i < n - 1) {
      // The next line lies at a right angle to the text direction: at 90 degrees the step goes
      // entirely into X.
      Y += RoundL(steps[static_cast<size_t>(i)] * cosr);
      X += RoundL(steps[static_cast<size_t>(i)] * sinr);
    }
  }
  df->SetOrientation(savedOrientation);
}

// Measures the line on the measuring canvas (w1) and on the destination (w2), then adjusts the
// destination's advances so that the line gets its intended length, and draws it in runs of equal
// formatting.
void TfrxDrawText::DrawLine(TCanvas* C, const String& Line, TfrxHAlign Align, Integer LineIndex, Int64 Wl, Int64 X,
                            Int64 Y) {
  if (Line.empty()) return;
  TCanvasLockGuard guard(FCanvas);
  TFont* df = C->Font();
  const TFontStyles S0 = df->Style();
  // Both canvases must start from the same style, or the two widths could not be compared.
  if (!(FCanvas->Font()->Style() == S0)) FCanvas->Font()->SetStyle(S0);
  const long double k = static_cast<long double>(FDefPPI) / FScrPPI;
  const Integer sp1 = ClampI(RoundL(FCharSpacing * k));
  const Integer sp2 = ClampI(RoundL(FCharSpacing * FScaleX));
  // The spacing after the last character is not part of the line's width. This call must come
  // first, since the next one refills FTempArray and the destination's advances are the ones
  // needed below.
  const Int64 w1 = FHTMLTags->FillCharWidths(FTempArray, Line, FUseDefaultCharset, false, sp1, LineIndex, FCanvas) - sp1;
  const Int64 w2 = FHTMLTags->FillCharWidths(FTempArray, Line, FUseDefaultCharset, false, sp2, LineIndex, C) - sp2;
  std::vector<Int64>& adv = FTempArray;
  if (!(df->Style() == S0)) df->SetStyle(S0);

  Integer dpx = C->GetDeviceCaps(LOGPIXELSX);
  if (dpx <= 0) dpx = 96;
  const bool printer = IsPrinter(C);
  // Brings w1 to device pixels: 1000 at 600 dpi is 500 on a 300 dpi printer. If the device font
  // measures 503, D is -3 and three characters each lose a pixel.
  Int64 target = printer ? RoundL(w1 * FPrintScale / (static_cast<long double>(FDefPPI) / dpx))
                         : RoundL(w1 / k * FScaleX);
  if (!FWysiwyg) target = w2;
  Int64 D = target - w2;
  const TAngle angle(FRotation);
  const long double cosr = angle.Cos, sinr = angle.Sin;
  if (Align == haRight) {
    // At 0 degrees the 1 added here and the 1 taken off below cancel out. An unrotated bold or
    // italic line starts one pixel further left.
    Int64 t = Wl - target + 1;
    X += RoundL(t * cosr);
    Y -= RoundL(t * sinr);
    X -= 1;
    if ((S0.Contains(fsBold) || S0.Contains(fsItalic)) && FRotation == 0) X -= 1;
  } else if (Align == haCenter) {
    Int64 t = Wl - target;
    X += RoundL(t / 2.0L * cosr);
    Y -= RoundL(t / 2.0L * sinr);
  }
  const Int64 N = static_cast<Int64>(Line.size());
  if (Align == haBlock) {
    std::vector<Int64> blanks;
    for (Int64 j = 0; j < N; ++j)
      if (IsBlank(Line[static_cast<size_t>(j)])) blanks.push_back(j);
    // Nothing can be stretched without blanks, so the line is treated as left-aligned and still
    // receives D over its characters.
    if (blanks.empty()) {
      Align = haLeft;
    } else {
      D = (Wl < 0 ? -Wl : Wl) - w2;
      Int64 unit = D < 0 ? -1 : 1;
      Int64 m = D < 0 ? -D : D;
      Int64 nb = static_cast<Int64>(blanks.size());
      // The first r blanks take one unit more: 10 pixels over 4 blanks become 3, 3, 2, 2.
      Int64 q = m / nb, r = m % nb;
      for (Int64 j = 0; j < nb; ++j) adv[static_cast<size_t>(blanks[static_cast<size_t>(j)])] += unit * (q + (j < r ? 1 : 0));
    }
  }
  // On paper a line of one font is set with the font's own widths at its exact size, as the
  // PDF export sets it: the layout's widths (at 600 dpi, with an em of whole pixels) differ from
  // them by up to half a per cent, a point or more along a long line. The line still starts
  // where the layout puts it.
  const bool natural = printer && FWysiwyg && Align != haBlock && FRotation == 0 && !FHTMLTags->AllowTags() &&
                       FDeviceEm > 0 && FDeviceEm < (1 << 20);
  if (natural) {
    TFontDesc desc = FontDescOf(*df);
    desc.PixelSize = static_cast<double>(FDeviceEm);
    FNatural.assign(static_cast<size_t>(N), 0.0);
    FontService().GetAdvances(desc, Line, FNatural.data());
    long double sum = 0;
    Int64 before = 0;
    for (Int64 j = 0; j < N; ++j) {
      sum += FNatural[static_cast<size_t>(j)] + sp2;
      // The running total is rounded, not each width, so errors do not add up. Widths of 5.4 give
      // totals 5, 11, 16 and thus advances 5, 6, 5.
      const Int64 at = RoundL(sum);
      adv[static_cast<size_t>(j)] = at - before;
      before = at;
    }
  } else if (Align != haBlock) {
    Distribute<Int64>(adv.data(), N, D);
  }

  // Output run by run; a run ends before the next tag with a change mark.
  std::vector<Integer>& dx = FAdvances;
  dx.resize(static_cast<size_t>(N));
  // Copied only now, when the advances are final; the run offsets below are summed from the same
  // adv values.
  for (Int64 j = 0; j < N; ++j) dx[static_cast<size_t>(j)] = ClampI(adv[static_cast<size_t>(j)]);
  TfrxHTMLTags* tags = LineIndex >= 0 && LineIndex < FHTMLTags->Count() ? FHTMLTags->GetItems(LineIndex) : nullptr;
  TfrxHTMLTag* first = tags ? tags->Find(0) : nullptr;
  if (first && !first->Default) {
    // A line that begins with a change is drawn in the formatting it was measured in.
    ApplyTagFont(C, *first, printer, dpx);
    first->Default = true;
  }
  // A tag's vertical offset as a share of its font size, applied at a right angle to the line when
  // the run is drawn.
  Int64 o = first ? RoundL(static_cast<long double>(first->AddY) * first->Size * FScaleY) : 0;
  // The clipping rectangle within +-2^30, so that the canvas's own arithmetic on it
  // cannot overflow whatever rectangle a template holds.
  const TRect clip = Rect(ClampI(FScaledRect.Left), ClampI(FScaledRect.Top), ClampI(FScaledRect.Right),
                          ClampI(FScaledRect.Bottom));
  size_t runStart = 0;
  for (size_t j = 1; j <= static_cast<size_t>(N); ++j) {
    TfrxHTMLTag* t = (tags && j < static_cast<size_t>(N)) ? tags->Find(static_cast<Integer>(j)) : nullptr;
    if (j < static_cast<size_t>(N) && !(t && !t->Default)) continue;
    // Without FWysiwyg no advances are passed, and the canvas spaces the characters itself.
    C->ExtTextOut(ClampI(X + RoundL(o * sinr)), ClampI(Y + RoundL(o * cosr)), static_cast<Cardinal>(FOptions), &clip,
                  StringView(Line).substr(runStart, j - runStart), FWysiwyg ? dx.data() + runStart : nullptr);
    if (j == static_cast<size_t>(N)) break;
    t->Default = true;
    // Applied after the output, because the run just drawn still belongs to the previous
    // formatting.
    ApplyTagFont(C, *t, printer, dpx);
    o = RoundL(static_cast<long double>(t->AddY) * t->Size * FScaleY);
    Int64 w = 0;
    // Moves the start point by the width of the run just drawn, along the text direction, so that
    // the next run joins on.
    for (size_t q = runStart; q < j; ++q) w += adv[q];
    if (FRotation == 0) {
      X += w;
    } else {
      X += RoundL(w * cosr);
      Y -= RoundL(w * sinr);
    }
    runStart = j;
  }
}
