// A line of text shaped into glyphs in its font and in the faces that stand in for the
// characters the font lacks.
#include <algorithm>

#include "platform/graphics/FontService.h"

namespace {

// Turns a line into positioned glyphs in visual order, each tied to the range of UTF-16 units it
// stands for. A first pass shapes the whole text in the requested font, falling back to plain
// per-character lookup where shaping gives no usable result. The fallback pass then finds
// stretches of glyph 0, shapes their text again in a substitute face and splices the result in
// place. Clusters always index the full line, whichever pass made the glyph.
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePointAt(StringView S, size_t i) {
  const char16_t c = S[i];
  // The pair D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex; an unpaired half is returned
  // as it is.
  if (IsHigh(c) && i + 1 < S.size() && IsLow(S[i + 1]))
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(S[i + 1]) - 0xDC00);
  return c;
}

// Glyphs of Text in face Face (Desc), in visual order, with Base added to their clusters and
// RunBase to their runs.
void ShapeInto(const TFontDesc& Desc, std::size_t Face, StringView Text, Integer Base, bool Rtl, Integer RunBase,
               std::vector<TLineGlyph>& Out) {
  if (Text.empty()) return;
  const Integer n = Integer(Text.size());
  IFontService& fs = FontService();
  auto glyph = [&](std::uint32_t Id, double Advance, Integer Cluster, Integer ClusterEnd, bool First, bool RunRtl,
                   Integer RunNo) {
    TLineGlyph g;
    g.Face = Face;
    g.Id = Id;
    g.Advance = Advance;
    g.Cluster = Base + Cluster;
    g.ClusterEnd = Base + ClusterEnd;
    g.First = First;
    g.Rtl = RunRtl;
    g.Run = RunBase + RunNo;
    return g;
  };
  auto byCmap = [&](Integer Start, Integer Length, bool RunRtl, Integer RunNo) {
    // Both arrays hold one entry per UTF-16 unit, so a surrogate pair takes its glyph and advance
    // from the entry of its high half and the low half is skipped below.
    std::vector<std::uint32_t> gids(size_t(Length), 0);
    std::vector<double> adv(size_t(Length), 0);
    const StringView part = Text.substr(size_t(Start), size_t(Length));
    fs.GetGlyphs(Desc, part, gids.data());
    fs.GetAdvances(Desc, part, adv.data());
    std::vector<TLineGlyph> run;
    for (Integer k = 0; k < Length; ++k) {
      if (k > 0 && IsLow(Text[size_t(Start + k)]) && IsHigh(Text[size_t(Start + k - 1)])) continue;
      const Integer end = Start + k + (IsHigh(Text[size_t(Start + k)]) && k + 1 < Length ? 2 : 1);
      run.push_back(glyph(gids[size_t(k)], adv[size_t(k)], Start + k, end, true, RunRtl, RunNo));
    }
    // The glyphs were gathered in logical order; a right-to-left run needs them in visual order.
    if (RunRtl) std::reverse(run.begin(), run.end());
    Out.insert(Out.end(), run.begin(), run.end());
  };
  std::vector<TShapedRun> runs;
  try {
    runs = fs.Shape(Desc, Text, Rtl);
  } catch (const std::exception&) {
    runs.clear();
  }
  Integer covered = 0;
  for (const TShapedRun& r : runs) covered += std::max<Integer>(r.Length, 0);
  // Unless the run lengths add up to the whole text, characters would be lost or doubled, so the
  // shaping is dropped and every character is looked up on its own.
  if (runs.empty() || covered != n) {
    byCmap(0, n, Rtl, 0);
    return;
  }
  Integer runNo = 0;
  Out.reserve(Out.size() + size_t(n));
  for (const TShapedRun& r : runs) {
    ++runNo;
    if (r.Start < 0 || r.Length <= 0 || r.Start + r.Length > n) continue;
    if (r.Glyphs.empty()) {
      byCmap(r.Start, r.Length, r.RightToLeft, runNo);
      continue;
    }
    // One glyph per cluster, clusters rising in visual order (a left-to-right run without
    // ligatures or marks): each cluster ends where the next glyph's starts.
    const size_t count = r.Glyphs.size();
    // Clusters that repeat, fall (as in right-to-left runs) or leave the run need the slower path
    // below.
    bool simple = true;
    for (size_t k = 0; k < count && simple; ++k) {
      const Integer c = r.Glyphs[k].Cluster;
      simple = c >= r.Start && c < r.Start + r.Length && (k == 0 || c > r.Glyphs[k - 1].Cluster);
    }
    if (simple) {
      for (size_t k = 0; k < count; ++k) {
        const TShapedGlyph& g = r.Glyphs[k];
        TLineGlyph s = glyph(g.GlyphId, g.XAdvance, g.Cluster, k + 1 < count ? r.Glyphs[k + 1].Cluster : r.Start + r.Length,
                             true, r.RightToLeft, runNo);
        s.XOffset = g.XOffset;
        s.YOffset = g.YOffset;
        Out.push_back(s);
      }
      continue;
    }
    // Cluster boundaries of the run in logical order.
    std::vector<Integer> starts;
    starts.reserve(r.Glyphs.size());
    for (const TShapedGlyph& g : r.Glyphs)
      if (g.Cluster >= r.Start && g.Cluster < r.Start + r.Length) starts.push_back(g.Cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Marks the clusters that already have a glyph, so that only the first one in visual order
    // gets First. With clusters 3, 0, 0 in a run of length 5 from 0, starts is {0, 3}: the glyph
    // at 3 ends at 5, both at 0 end at 3, and the last has First false.
    std::vector<char> seen(starts.size(), 0);
    for (const TShapedGlyph& g : r.Glyphs) {
      auto at = std::lower_bound(starts.begin(), starts.end(), g.Cluster);
      if (at == starts.end() || *at != g.Cluster) continue;
      const size_t k = size_t(at - starts.begin());
      TLineGlyph s = glyph(g.GlyphId, g.XAdvance, g.Cluster, k + 1 < starts.size() ? starts[k + 1] : r.Start + r.Length,
                           !seen[k], r.RightToLeft, runNo);
      s.XOffset = g.XOffset;
      s.YOffset = g.YOffset;
      seen[k] = 1;
      Out.push_back(s);
    }
  }
}

}  // namespace

TShapedLine ShapeLineGlyphs(const TFontDesc& font, StringView text, bool rtl) {
  TShapedLine line;
  line.Faces.push_back(font);
  ShapeInto(font, 0, text, 0, rtl, 0, line.Glyphs);
  return line;
}

TShapedLine ShapeLineWithFallback(const TFontDesc& font, StringView text, bool rtl) {
  TShapedLine line = ShapeLineGlyphs(font, text, rtl);
  std::vector<TLineGlyph>& glyphs = line.Glyphs;
  auto faceOf = [&](const TFontDesc& desc) {
    // The search begins at 1 because entry 0 is the requested font, whose glyphs are the ones
    // being replaced.
    for (size_t k = 1; k < line.Faces.size(); ++k)
      if (line.Faces[k] == desc) return k;
    line.Faces.push_back(desc);
    return line.Faces.size() - 1;
  };
  // Run numbers for reshaped stretches start far above those of the first pass, and each stretch
  // gets its own block of 1024, which keeps them apart from neighbouring runs.
  Integer nextRun = 1 << 20;
  for (size_t i = 0; i < glyphs.size();) {
    const TLineGlyph& g = glyphs[i];
    TFontDesc fb;
    // Only a missing glyph (Id 0) of the original face is replaced; where no substitute face is
    // found it stays.
    if (g.Id != 0 || g.Face != 0 || g.Cluster >= Integer(text.size()) ||
        !FallbackFace(font, CodePointAt(text, size_t(g.Cluster)), fb)) {
      ++i;
      continue;
    }
    // The stretch of the run that the same face has.
    size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j].Id == 0 && glyphs[j].Run == g.Run && glyphs[j].Face == 0) {
      TFontDesc other;
      if (!FallbackFace(font, CodePointAt(text, size_t(glyphs[j].Cluster)), other) || other.Family != fb.Family) break;
      ++j;
    }
    // Glyphs are in visual order, so in a right-to-left stretch the first one has the highest
    // cluster; the minimum and maximum give the text range in either direction.
    Integer from = g.Cluster, to = g.ClusterEnd;
    for (size_t k = i; k < j; ++k) {
      from = std::min(from, glyphs[k].Cluster);
      to = std::max(to, glyphs[k].ClusterEnd);
    }
    std::vector<TLineGlyph> again;
    // This must come before the erase, which invalidates g. Passing from as the base turns
    // clusters of the substring back into positions in the line.
    ShapeInto(fb, faceOf(fb), text.substr(size_t(from), size_t(to - from)), from, g.Rtl, nextRun, again);
    nextRun += 1 << 10;
    glyphs.erase(glyphs.begin() + long(i), glyphs.begin() + long(j));
    glyphs.insert(glyphs.begin() + long(i), again.begin(), again.end());
    // Steps over the new glyphs, so one that the substitute face lacks too is not tried again.
    i += again.size();
  }
  return line;
}
