// The font service: fontconfig finds the face, FreeType gives unhinted metrics and
// advances, FriBidi orders bidirectional text, HarfBuzz shapes. One process-wide lock guards the FreeType objects.
#include "platform/graphics/FontService.h"
#include "platform/graphics/TextJoining_p.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <QPainterPath>
#include FT_OUTLINE_H
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// Folds ASCII letters alone, so "Arial" and "ARIAL" give the same key while accented and
// full-width letters stay as they are. The substitution table and the face map both build their
// keys with it, so a change here changes the matching in both.
String Upper(const String& s) {
  String r = s;
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return r;
}

// Guards the table behind SubstTable. Load takes it while it holds the service's FLock, so code
// that holds gSubstLock must not call into the font service.
std::mutex gSubstLock;
// Built once, on first use, and then changed in place by SetFontSubstitute. Hand the reference out
// only while gSubstLock is held. Keys go through Upper, the values keep their spelling because
// they are passed on as family names.
std::map<String, String>& SubstTable() {
  static std::map<String, String> table = [] {
    std::map<String, String> t;
    auto add = [&](const char16_t* from, const char16_t* to) { t[Upper(from)] = to; };
    // Metric-compatible faces first.
    add(u"Arial", u"Liberation Sans");
    add(u"Helvetica", u"Liberation Sans");
    add(u"Arial Narrow", u"Liberation Sans Narrow");
    add(u"Times New Roman", u"Liberation Serif");
    add(u"Times", u"Liberation Serif");
    add(u"Courier New", u"Liberation Mono");
    add(u"Courier", u"Liberation Mono");
    // Then the common interface and document faces.
    add(u"Tahoma", u"DejaVu Sans Condensed");
    add(u"MS Sans Serif", u"Liberation Sans");
    add(u"Microsoft Sans Serif", u"Liberation Sans");
    add(u"MS Shell Dlg", u"Liberation Sans");
    add(u"MS Shell Dlg 2", u"DejaVu Sans Condensed");
    add(u"Verdana", u"DejaVu Sans");
    add(u"Segoe UI", u"DejaVu Sans");
    add(u"Lucida Console", u"DejaVu Sans Mono");
    add(u"Consolas", u"DejaVu Sans Mono");
    add(u"Fixedsys", u"DejaVu Sans Mono");
    add(u"Terminal", u"DejaVu Sans Mono");
    add(u"MS Serif", u"Liberation Serif");
    add(u"Georgia", u"DejaVu Serif");
    add(u"Garamond", u"Liberation Serif");
    add(u"Book Antiqua", u"Liberation Serif");
    add(u"Calibri", u"Carlito");
    add(u"Cambria", u"Caladea");
    // Symbol fonts: a face with the Greek letters and common symbols.
    // The East-Asian faces: a face with the CJK ideographs and kana.
    for (const char16_t* f : {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
                              u"\uFF2D\uFF33 \u660E\u671D", u"\uFF2D\uFF33 \uFF30\u660E\u671D", u"MS UI Gothic", u"MS Gothic",
                              u"MS PGothic", u"MS Mincho", u"MS PMincho", u"Meiryo", u"\u30E1\u30A4\u30EA\u30AA"})
      add(f, u"WenQuanYi Zen Hei");
    add(u"Symbol", u"DejaVu Sans");
    add(u"Wingdings", u"DejaVu Sans");
    add(u"Webdings", u"DejaVu Sans");
    return t;
  }();
  return table;
}

std::string ToUtf8(const String& s) { return StringToUtf8(s); }

// ---- FreeType faces

struct TFaceEntry {
  // One loaded face with its metrics and caches. The entry owns Face and HbFont but has no
  // destructor: the service releases both, because the faces must go before the FreeType library
  // does.
  FT_Face Face = nullptr;
  hb_font_t* HbFont = nullptr;
  TFontFace Info;
  // These are font units, scaled by PixelSize / UnitsPerEm when asked for, so one entry serves all
  // sizes of a face. Ascent and descent are both stored as positive distances from the baseline.
  Integer WinAscent = 0, WinDescent = 0, LineGap = 0, XAvgCharWidth = 0, MaxAdvance = 0;
  // Font units too. UnderlinePos counts downwards from the baseline, StrikePos upwards.
  double UnderlinePos = 0, UnderlineThick = 0, StrikePos = 0;
  bool Fixed = false;
  // Characters the face lacks are cached as well, with glyph 0, so a repeated miss costs no second
  // search of the character map.
  std::unordered_map<char32_t, std::pair<std::uint32_t, Integer>> Glyphs;  // gid, advance (units)
  std::unordered_map<std::uint32_t, QPainterPath> Outlines;  // font units, y up

  // Looks a character up once and remembers its glyph and unscaled advance. A glyph of 0 means the
  // face has none; the advance is then that of the missing-glyph box. For the symbol range, U+F041
  // is tried again as 0xF041 - 0xF000 = 0x41, the letter A, and the result is cached under U+F041.
  std::pair<std::uint32_t, Integer> Glyph(char32_t c) {
    auto it = Glyphs.find(c);
    if (it != Glyphs.end()) return it->second;
    FT_UInt gid = FT_Get_Char_Index(Face, c);
    // The symbol faces of the other platform map their glyphs to U+F0xx; our stand-ins
    // don't, so such characters fall back to the plain code.
    if (gid == 0 && c >= 0xF020 && c <= 0xF0FF) gid = FT_Get_Char_Index(Face, c - 0xF000);
    // Without scaling FreeType reports the advance in font units, not in 16.16 pixels, so it fits
    // an Integer directly. Should the call fail, the advance stays 0.
    FT_Fixed adv = 0;
    FT_Get_Advance(Face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv);
    auto r = std::make_pair(std::uint32_t(gid), Integer(adv));
    Glyphs.emplace(c, r);
    return r;
  }
};

class TSystemFontService : public IFontService {
 public:
  // A failed FreeType start leaves FLib null instead of throwing here; Load tests for it and
  // throws EOutOfResources when the first face is asked for.
  TSystemFontService() {
    if (FT_Init_FreeType(&FLib)) FLib = nullptr;
    FConfig = FcInitLoadConfigAndFonts();
  }
  // The order matters: the HarfBuzz font holds a reference to its FreeType face and goes first,
  // then the face, and the library last, since closing it would take the remaining faces with it.
  ~TSystemFontService() override {
    if (FShapeBuffer) hb_buffer_destroy(FShapeBuffer);
    for (auto& [k, e] : FFaces) {
      if (e->HbFont) hb_font_destroy(e->HbFont);
      if (e->Face) FT_Done_Face(e->Face);
    }
    if (FLib) FT_Done_FreeType(FLib);
    if (FConfig) FcConfigDestroy(FConfig);
  }

  TFontFace ResolveFace(const TFontDesc& font) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return Entry(font).Info;
  }

  // Scales the entry's font units to whole pixels. With 1000 units per em, WinAscent 900,
  // WinDescent 300 and a pixel size of 20, the scale is 0.02: Ascent 18, Descent 6, Height 24 and
  // InternalLeading 24 - 20 = 4. Height is the sum of the two rounded parts, not a rounding of its
  // own, so ascent and descent fill the cell exactly.
  TFontMetrics GetMetrics(const TFontDesc& font) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    TFontMetrics m;
    double scale = font.PixelSize / e.Info.UnitsPerEm;
    m.Ascent = Integer(std::lround(e.WinAscent * scale));
    m.Descent = Integer(std::lround(e.WinDescent * scale));
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = std::max<Integer>(0, m.Height - Integer(std::lround(font.PixelSize)));
    Integer ext = Integer(std::lround(
        std::max(0.0, double(e.LineGap) - double(e.WinAscent + e.WinDescent - e.Info.UnitsPerEm)) * scale));
    m.ExternalLeading = std::max<Integer>(0, ext);
    // A face without a stated average width is given the width of its letter x instead.
    Integer avg = e.XAvgCharWidth;
    if (avg <= 0) avg = e.Glyph(U'x').second;
    m.AveCharWidth = Integer(std::lround(avg * scale));
    m.MaxCharWidth = Integer(std::lround(e.MaxAdvance * scale));
    m.UnderlinePosition = e.UnderlinePos * scale;
    // At least one pixel, so that the line does not vanish at small sizes.
    m.UnderlineThickness = std::max(1.0, e.UnderlineThick * scale);
    m.StrikeOutPosition = e.StrikePos * scale;
    m.FixedPitch = e.Fixed;
    // Emulated bold widens a character by one pixel, as GetAdvances does with its extra, so the
    // maximum has to grow with it.
    if (font.Style.Contains(fsBold) && e.Info.SyntheticBold) m.MaxCharWidth += 1;
    return m;
  }

  // Answers in font units, so PixelSize plays no part. Values come from the OS/2 table where the
  // face has one and from FreeType's general face fields otherwise; what is still missing
  // afterwards is estimated from the ascender.
  TOutlineMetrics GetOutlineMetrics(const TFontDesc& font) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    TOutlineMetrics m;
    m.UnitsPerEm = e.Info.UnitsPerEm;
    m.Ascent = e.WinAscent;
    m.Descent = e.WinDescent;
    m.XMin = Integer(e.Face->bbox.xMin);
    m.YMin = Integer(e.Face->bbox.yMin);
    m.XMax = Integer(e.Face->bbox.xMax);
    m.YMax = Integer(e.Face->bbox.yMax);
    m.MaxAdvance = e.MaxAdvance;
    m.AvgCharWidth = e.XAvgCharWidth;
    m.FixedPitch = e.Fixed;
    m.Weight = e.Info.Bold ? 700 : 400;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(e.Face, FT_SFNT_OS2));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(e.Face, FT_SFNT_POST));
    // FreeType marks a face without a usable OS/2 table by version 0xFFFF, so the pointer alone is
    // not enough of a test.
    if (os2 && os2->version != 0xFFFF) {
      m.TypoAscender = os2->sTypoAscender;
      m.TypoDescender = os2->sTypoDescender;
      m.LineGap = os2->sTypoLineGap;
      m.Weight = os2->usWeightClass ? os2->usWeightClass : m.Weight;
      // Cap height and x-height exist from version 2 of the table on. Older tables leave both at 0
      // and get the estimates further down.
      if (os2->version >= 2) {
        m.CapHeight = os2->sCapHeight;
        m.XHeight = os2->sxHeight;
      }
      // Family class 1..7 are serif designs; a symbol code page marks symbolic faces.
      int cls = os2->sFamilyClass >> 8;
      m.Serif = cls >= 1 && cls <= 7;
      m.Symbolic = (os2->ulCodePageRange1 & 0x80000000u) != 0;
      if (os2->usDefaultChar) m.DefaultChar = Char(os2->usDefaultChar);
    } else {
      m.TypoAscender = e.Face->ascender;
      m.TypoDescender = e.Face->descender;
    }
    // Zero counts as unknown. With an ascender of 800 the estimates are 560 for capitals and 400
    // for the letter x.
    if (m.CapHeight == 0) m.CapHeight = Integer(m.TypoAscender * 0.7);
    if (m.XHeight == 0) m.XHeight = Integer(m.TypoAscender * 0.5);
    // The angle is stored as 16.16 fixed point: -786432 / 65536 is -12 degrees, negative for a
    // face leaning to the right.
    if (post) m.ItalicAngle = post->italicAngle / 65536.0;
    return m;
  }

  // Inverts the cell height formula of GetMetrics: with WinAscent + WinDescent = 1200 and 1000
  // units per em, a cell of 24 pixels needs an em of 24 * 1000 / 1200 = 20. The pixel size in the
  // descriptor is not read, so FontDescOf may call this before it has one.
  double EmSizeForCellHeight(const TFontDesc& font, Integer cellHeight) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    Integer cell = e.WinAscent + e.WinDescent;
    // Guards the division; the cell height then serves as the em size.
    if (cell <= 0) return cellHeight;
    return double(cellHeight) * e.Info.UnitsPerEm / cell;
  }

  // Fills one advance per UTF-16 unit, in unrounded pixels; the caller provides room for
  // text.size() values. The first pass measures characters one by one, then JoinedAdvances
  // overwrites the stretches whose letters change form in a word.
  void GetAdvances(const TFontDesc& font, StringView text, double* advances) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    double scale = font.PixelSize / e.Info.UnitsPerEm;
    // One pixel for emulated bold, added after scaling, so it does not grow with the font size.
    double extra = font.Style.Contains(fsBold) && e.Info.SyntheticBold ? 1.0 : 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // first unit gets the whole advance and the second 0, which keeps sums over units right.
        // An unpaired surrogate falls through and is looked up as it stands.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        advances[i] = e.Glyph(c).second * scale + extra;
        advances[++i] = 0;
        continue;
      }
      auto gl = e.Glyph(c);
      TFontDesc fb;
      std::uint32_t fgid = 0;
      if (gl.first == 0 && Fallback(font, c, fb, fgid)) {
        // A character the face lacks is measured (and drawn) in a face that has it.
        TFaceEntry& f = Entry(fb);
        advances[i] = f.Glyph(c).second * (fb.PixelSize / f.Info.UnitsPerEm) + extra;
        continue;
      }
      advances[i] = gl.second * scale + extra;
    }
    JoinedAdvances(font, text, advances, extra);
  }

  // Letters of the scripts whose letters join (Arabic, Syriac, N'Ko and their presentation
  // forms) take the form of their place in a word, which is mostly narrower than the letter
  // alone: every stretch of such letters is measured as the shaper sets it, its glyphs'
  // advances going to the first unit of their clusters (0 for the others), so that what is
  // measured is what is drawn. Joining never crosses another character, so a stretch shapes
  // the same alone as inside its line.
  static bool Joins(char16_t c) { return IsJoiningLetter(c); }
  // Expects advances to be filled already, since it leaves alone what it cannot improve, and FLock
  // to be held. Shape takes the lock again, which the recursive mutex allows.
  void JoinedAdvances(const TFontDesc& font, StringView text, double* advances, double extra) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && !Joins(text[i])) ++i;
    // Text without joining letters leaves here after one scan, before anything is shaped.
    if (i == n) return;
    TFaceEntry& e = Entry(font);
    while (i < n) {
      size_t j = i;
      while (j < n && Joins(text[j])) ++j;
      // The face that draws the stretch: the font's own, or the one standing in for its first
      // letter.
      size_t first = i;
      while (first < j && (text[first] == 0x200C || text[first] == 0x200D)) ++first;
      TFontDesc face = font;
      std::uint32_t gid = 0;
      const bool usable = first < j && (e.Glyph(text[first]).first != 0 || Fallback(font, text[first], face, gid));
      // A single letter has no neighbour to join, so its own advance from the first pass is right
      // already.
      if (usable && j - i > 1) {
        // Indexed from the start of the stretch, because Shape receives the substring and its
        // clusters count from there. If two letters become one ligature of 9 pixels, the glyph
        // carries the cluster of the first: joined is 9, 0, and the second letter also gets no
        // bold extra.
        std::vector<double> joined(j - i, 0.0);
        bool whole = true;
        for (const TShapedRun& r : Shape(face, text.substr(i, j - i), true))
          for (const TShapedGlyph& g : r.Glyphs) {
            if (g.GlyphId == 0 || g.Cluster < 0 || size_t(g.Cluster) >= j - i) whole = false;
            else joined[size_t(g.Cluster)] += g.XAdvance;
          }
        // A stretch the face cannot set whole keeps the letters' own advances.
        if (whole)
          for (size_t k = i; k < j; ++k) advances[k] = joined[k - i] + (joined[k - i] != 0 ? extra : 0.0);
      }
      i = j;
      while (i < n && !Joins(text[i])) ++i;
    }
  }

  // The face that stands in for a character the font lacks (ordinary characters of the
  // Basic Multilingual Plane only); false when none has it.
  bool Fallback(const TFontDesc& font, char32_t c, TFontDesc& out, std::uint32_t& gid) {
    // SystemGlyphFallback and FallbackFace come in without the lock, GetAdvances already holds it.
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (c <= 0x20 || (c >= 0x7F && c < 0xA0) || c >= 0xD800) return false;
    // Cached per character, whatever font asked for it. An empty family records that the search
    // found nothing, so it is not repeated.
    auto it = FFallbacks.find(c);
    if (it == FFallbacks.end()) {
      String family;
      FcPattern* pat = FcPatternCreate();
      // Built and destroyed here; the pattern keeps its own hold on the set.
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, FcChar32(c));
      FcPatternAddCharSet(pat, FC_CHARSET, cs);
      FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(FConfig, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult res;
      FcPattern* match = FcFontMatch(FConfig, pat, &res);
      if (match) {
        FcCharSet* have = nullptr;
        FcChar8* fam = nullptr;
        // Fontconfig returns the closest face it has, even one without the character, so the
        // coverage of the match is checked before its family is accepted.
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &have) == FcResultMatch && have && FcCharSetHasChar(have, FcChar32(c)) &&
            FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
          family = Utf8ToString(reinterpret_cast<char*>(fam));
        // The family string belongs to the match, hence the copy into family before this.
        FcPatternDestroy(match);
      }
      FcCharSetDestroy(cs);
      FcPatternDestroy(pat);
      it = FFallbacks.emplace(c, family).first;
    }
    if (it->second.empty()) return false;
    // Size and style are carried over from the font asked for; only the family changes.
    out = font;
    out.Family = it->second;
    TFaceEntry& f = Entry(out);
    // Checked again in the face really loaded: Load applies the substitution table and prefers
    // TrueType outlines, so it can settle on another face than the one matched above.
    gid = f.Glyph(c).first;
    return gid != 0;
  }

  void GetGlyphs(const TFontDesc& font, StringView text, std::uint32_t* glyphs) override {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        glyphs[i] = e.Glyph(c).first;
        glyphs[++i] = 0;
        continue;
      }
      glyphs[i] = e.Glyph(c).first;
    }
  }

  // Returns the whole file, which may be a collection; faceIndex tells which face in it is meant.
  // A file that cannot be opened or is empty gives empty bytes. ResolveFace returns a copy under
  // the lock, so the reading itself does not hold up other threads.
  TBytes GetFontFile(const TFontDesc& font, Integer& faceIndex) override {
    TFontFace f = ResolveFace(font);
    faceIndex = f.FaceIndex;
    TBytes bytes;
    std::ifstream in(f.Path, std::ios::binary);
    if (!in) return bytes;
    in.seekg(0, std::ios::end);
    auto n = in.tellg();
    if (n <= 0) return bytes;
    in.seekg(0);
    bytes.resize(size_t(n));
    in.read(reinterpret_cast<char*>(bytes.data()), n);
    return bytes;
  }

  // The runs come back in visual order, left to right, with Start and Length locating them in the
  // text. Glyph clusters are unit indexes into the whole text, not into the run.
  std::vector<TShapedRun> Shape(const TFontDesc& font, StringView text, bool baseRtl) override;

  bool HasOutlines() const override { return true; }

  // Builds the outline on first request and caches it in the entry. The pointer stays good for the
  // life of the service, since the map does not move its elements when it grows. A glyph without
  // an outline is cached as an empty path.
  const QPainterPath* Outline(const TFontDesc& font, std::uint32_t gid, double& unitsPerEm) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    TFaceEntry& e = Entry(font);
    unitsPerEm = e.Info.UnitsPerEm;
    auto it = e.Outlines.find(gid);
    if (it != e.Outlines.end()) return &it->second;
    QPainterPath path;
    if (FT_Load_Glyph(e.Face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        e.Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Zeroed, so shift and delta are 0 and FreeType passes the coordinates on in plain font
      // units.
      FT_Outline_Funcs funcs{};
      funcs.move_to = [](const FT_Vector* to, void* u) {
        auto* pp = static_cast<QPainterPath*>(u);
        // A new contour ends the one before it. For the first contour the path is still empty and
        // this does nothing; the last one is closed after the decomposition.
        pp->closeSubpath();
        pp->moveTo(to->x, to->y);
        return 0;
      };
      funcs.line_to = [](const FT_Vector* to, void* u) {
        static_cast<QPainterPath*>(u)->lineTo(to->x, to->y);
        return 0;
      };
      funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
        static_cast<QPainterPath*>(u)->quadTo(c->x, c->y, to->x, to->y);
        return 0;
      };
      funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        static_cast<QPainterPath*>(u)->cubicTo(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
        return 0;
      };
      FT_Outline_Decompose(&e.Face->glyph->outline, &funcs, &path);
      path.closeSubpath();
      // Non-zero winding keeps overlapping contours filled, where the odd-even rule, Qt's default,
      // would cut holes into the overlaps.
      path.setFillRule(Qt::WindingFill);
    }
    return &e.Outlines.emplace(gid, std::move(path)).first->second;
  }

 private:
  // Key of a loaded face: the family as requested, in upper case and before substitution, plus the
  // two style bits. The size is left out because entries hold font units.
  struct TKey {
    String Family;
    unsigned Style;
    bool operator<(const TKey& o) const { return Family != o.Family ? Family < o.Family : Style < o.Style; }
  };

  // Finds or loads the face for a family and style; the caller holds FLock. When Load throws,
  // nothing has been stored, so the next request tries again.
  TFaceEntry& Entry(const TFontDesc& font) {
    // The few faces asked for last are asked for again line after line: found by the name
    // as given, without making the upper-case key (entries live as long as the service).
    const unsigned style = unsigned(font.Style.Bits() & 3);
    for (const TRecent& r : FRecent)
      if (r.Entry && r.Style == style && r.Family == font.Family) return *r.Entry;
    // "Arial" and "ARIAL" meet in one entry here, although they take separate slots in FRecent,
    // which compares the name as given.
    TKey key{Upper(font.Family), style};
    auto it = FFaces.find(key);
    if (it == FFaces.end()) {
      auto e = std::make_unique<TFaceEntry>();
      Load(*e, font);
      it = FFaces.emplace(key, std::move(e)).first;
    }
    // The slots are overwritten in turn, the oldest filling first; a hit above does not refresh
    // its slot.
    TRecent& slot = FRecent[FNextRecent];
    FNextRecent = (FNextRecent + 1) % FRecent.size();
    slot.Entry = it->second.get();
    slot.Family = font.Family;
    slot.Style = style;
    return *slot.Entry;
  }

  // Picks a font file through fontconfig, opens it and fills the entry. The steps are: the best
  // match for family, weight and slant; a TrueType face in its place where one is found; the
  // shipped fonts if the file does not open; then flags, metrics and the HarfBuzz font.
  void Load(TFaceEntry& e, const TFontDesc& font) {
    String family = SubstituteFontFamily(font.Family);
    bool bold = font.Style.Contains(fsBold), italic = font.Style.Contains(fsItalic);
    std::string path;
    int index = 0;
    FcPattern* pat = FcPatternCreate();
    std::string fam = ToUtf8(family);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(FConfig, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(FConfig, pat, &res);
    // TrueType outlines first (documents embed them): a face of the matched family with
    // 'glyf' outlines wins over one with other outlines; a family that has none is replaced
    // by the general substitute face.
    auto trueType = [](FcPattern* p) {
      FcChar8* format = nullptr;
      return FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
             std::strcmp(reinterpret_cast<char*>(format), "TrueType") == 0;
    };
    if (match && !trueType(match)) {
      FcChar8* mfam = nullptr;
      std::string matched;
      if (FcPatternGetString(match, FC_FAMILY, 0, &mfam) == FcResultMatch && mfam) matched = reinterpret_cast<char*>(mfam);
      FcPattern* better = nullptr;
      // The sorted list runs from best to worst, so the first TrueType face of the matched family
      // is the closest one.
      if (FcFontSet* set = FcFontSort(FConfig, pat, FcFalse, nullptr, &res)) {
        for (int i = 0; i < set->nfont && !better; ++i) {
          FcChar8* f = nullptr;
          if (trueType(set->fonts[i]) && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &f) == FcResultMatch && f &&
              FcStrCmpIgnoreCase(f, reinterpret_cast<const FcChar8*>(matched.c_str())) == 0)
            better = FcFontRenderPrepare(FConfig, pat, set->fonts[i]);
        }
        // The chosen face survives this: FcFontRenderPrepare made a new pattern of it, merged with
        // the request.
        FcFontSetDestroy(set);
      }
      if (!better) {
        // Copies the request to keep its weight and slant, then swaps the families for the general
        // substitute. If that is not TrueType either, the original match stays.
        FcPattern* sub = FcPatternDuplicate(pat);
        FcPatternDel(sub, FC_FAMILY);
        FcPatternAddString(sub, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        FcPattern* m = FcFontMatch(FConfig, sub, &res);
        FcPatternDestroy(sub);
        if (m && trueType(m)) better = m;
        else if (m) FcPatternDestroy(m);
      }
      if (better) {
        // Exactly one pattern is kept. The one replaced is released here, the one kept at the end
        // of the block that reads it.
        FcPatternDestroy(match);
        match = better;
      }
    }
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (match) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcChar8* mfam = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &mfam) == FcResultMatch && mfam)
        e.Info.Family = Utf8ToString(reinterpret_cast<char*>(mfam));
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      // A regular face matched for a bold request comes back with the requested weight and
      // the embolden flag: the face itself is not bold, so bold must be emulated.
      FcBool embolden = FcFalse;
      // For a bold request served by a regular face, weight drops back to regular, so Bold becomes
      // false and SyntheticBold true; that in turn gives the extra pixel in GetAdvances.
      if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden)
        weight = FC_WEIGHT_REGULAR;
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    if (path.empty() || !FLib || FT_New_Face(FLib, path.c_str(), index, &e.Face)) {
      // Last resort: a face shipped with the system's basic fonts.
      static const char* fallbacks[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
      e.Face = nullptr;
      for (const char* f : fallbacks)
        if (FLib && !FT_New_Face(FLib, f, 0, &e.Face)) {
          path = f;
          index = 0;
          break;
        }
      // Past this point Face is set, and the code below uses it without a test.
      if (!e.Face) throw EOutOfResources(u"No font is available for \"" + font.Family + u"\"");
    }
    e.Info.Path = path;
    e.Info.FaceIndex = index;
    e.Info.Bold = weight >= FC_WEIGHT_DEMIBOLD;
    e.Info.Italic = slant != FC_SLANT_ROMAN;
    // Set only when the style was asked for and the face does not bring it, so a bold face is not
    // emboldened a second time.
    e.Info.SyntheticBold = bold && !e.Info.Bold;
    e.Info.SyntheticItalic = italic && !e.Info.Italic;
    // The scaling divides by this, so a face that reports 0 is given 1000.
    e.Info.UnitsPerEm = e.Face->units_per_EM ? e.Face->units_per_EM : 1000;
    // With a null buffer and a length of 0, FreeType only reports the size of the table. A missing
    // or empty 'glyf' table means the outlines are not TrueType.
    FT_ULong glyfLength = 0;
    e.Info.TrueType = FT_IS_SFNT(e.Face) &&
                      FT_Load_Sfnt_Table(e.Face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &glyfLength) == 0 &&
                      glyfLength > 0;
    if (e.Info.Family.empty()) e.Info.Family = family;
    // The tables belong to the face and must not be freed; a face that is not of the sfnt kind
    // gives null for them.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(e.Face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(e.Face, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(e.Face, FT_SFNT_POST));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      e.WinAscent = os2->usWinAscent;
      e.WinDescent = os2->usWinDescent;
      e.XAvgCharWidth = os2->xAvgCharWidth;
      e.StrikePos = os2->yStrikeoutPosition;
    } else {
      e.WinAscent = e.Face->ascender;
      // FreeType's descender is negative below the baseline, WinDescent is positive.
      e.WinDescent = -e.Face->descender;
      e.StrikePos = e.WinAscent * 0.3;
    }
    e.LineGap = hhea ? hhea->Ascender - hhea->Descender + hhea->Line_Gap : e.Face->height;
    e.MaxAdvance = e.Face->max_advance_width;
    e.UnderlinePos = -e.Face->underline_position;
    e.UnderlineThick = e.Face->underline_thickness;
    e.Fixed = FT_IS_FIXED_WIDTH(e.Face) || (post && post->isFixedPitch);
    // Takes a reference of its own to the face, which hb_font_destroy gives back in the service's
    // destructor.
    e.HbFont = hb_ft_font_create_referenced(e.Face);
    // Glyph advances and positions from the face's own tables in font units (FreeType's
    // unscaled advances are not the 16.16 values HarfBuzz's FreeType functions expect).
    hb_ot_font_set_funcs(e.HbFont);
    // With the scale equal to the em, positions come out in font units, and Shape multiplies them
    // by the same PixelSize / UnitsPerEm as the plain advances.
    hb_font_set_scale(e.HbFont, e.Info.UnitsPerEm, e.Info.UnitsPerEm);
  }

  // Covers the face and fallback maps, the recent slots, Shape's working arrays and the FreeType
  // and HarfBuzz objects. Recursive because the public methods call each other: GetAdvances
  // reaches Fallback and Shape, which lock again.
  std::recursive_mutex FLock;
  FT_Library FLib = nullptr;
  FcConfig* FConfig = nullptr;
  std::unordered_map<char32_t, String> FFallbacks;
  // Entries are held by pointer and not removed before the service ends; FRecent and the
  // references Entry returns depend on that.
  std::map<TKey, std::unique_ptr<TFaceEntry>> FFaces;
  struct TRecent {
    TFaceEntry* Entry = nullptr;
    String Family;
    unsigned Style = 0;
  };
  std::array<TRecent, 4> FRecent;
  size_t FNextRecent = 0;
  // Shape's working arrays, kept for their room (shaping is under the lock).
  std::vector<hb_script_t> FScripts;
  // Shape overwrites these arrays from the start, so nothing it calls may lead back into Shape.
  std::vector<char32_t> FCodePoints;
  std::vector<FriBidiLevel> FLevels;
  hb_buffer_t* FShapeBuffer = nullptr;  // Shape's buffer, made on first use
  friend std::vector<TShapedRun> ShapeWith(TSystemFontService&, const TFontDesc&, StringView, bool);
};

// Splits text into runs of one script and direction, then shapes each run.
std::vector<TShapedRun> TSystemFontService::Shape(const TFontDesc& font, StringView text, bool baseRtl) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  TFaceEntry& e = Entry(font);
  std::vector<TShapedRun> runs;
  if (text.empty()) return runs;
  // Shared default functions of HarfBuzz, not owned here.
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  // Script of every unit; common and inherited characters take the script around them.
  size_t n = text.size();
  std::vector<hb_script_t>& scripts = FScripts;
  std::vector<char32_t>& cps = FCodePoints;
  scripts.assign(n, HB_SCRIPT_COMMON);
  cps.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      cps[i] = c;
      scripts[i] = hb_unicode_script(uf, c);
      // Both halves of a pair get the same script, and later the same level, so a run boundary
      // cannot fall between them. The 0 in cps marks the second half.
      scripts[i + 1] = scripts[i];
      cps[i + 1] = 0;
      ++i;
      continue;
    }
    cps[i] = c;
    // ASCII letters are Latin and every other ASCII character common, as the Unicode
    // script property has them.
    if (c < 0x80)
      scripts[i] = (c | 0x20) >= u'a' && (c | 0x20) <= u'z' ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    else
      scripts[i] = hb_unicode_script(uf, c);
  }
  // The first character with a script of its own also decides for what precedes it: in "(abc" the
  // bracket becomes Latin and the text stays one run. Later neutral characters take the script
  // before them. Text with neutral characters only, such as "12", counts as Latin.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (size_t i = 0; i < n; ++i)
    if (scripts[i] != HB_SCRIPT_COMMON && scripts[i] != HB_SCRIPT_INHERITED && scripts[i] != HB_SCRIPT_UNKNOWN) {
      last = scripts[i];
      break;
    }
  if (last == HB_SCRIPT_INVALID) last = HB_SCRIPT_LATIN;
  for (size_t i = 0; i < n; ++i) {
    if (scripts[i] == HB_SCRIPT_COMMON || scripts[i] == HB_SCRIPT_INHERITED || scripts[i] == HB_SCRIPT_UNKNOWN)
      scripts[i] = last;
    else
      last = scripts[i];
  }
  // Embedding levels by the Unicode bidirectional algorithm, from the paragraph direction;
  // every unit of a surrogate pair takes its pair's level.
  std::vector<FriBidiLevel>& levels = FLevels;
  // Also the result when FriBidi reports failure below: the text then lies in the paragraph
  // direction throughout.
  levels.assign(n, baseRtl ? 1 : 0);
  // In a left-to-right paragraph, text below U+0590 (Latin, Greek, Cyrillic, the combining
  // marks; no right-to-left letter, Arabic digit or directional control) is all at level 0.
  bool plainLtr = !baseRtl;
  for (size_t i = 0; i < n && plainLtr; ++i) plainLtr = text[i] < 0x0590;
  if (!plainLtr) {
    std::vector<FriBidiChar> chars;
    // FriBidi works on whole characters, so this maps each of them back to its first unit.
    std::vector<size_t> unitOf;
    chars.reserve(n);
    unitOf.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      // The 0 in cps is not enough to skip a unit, since a real U+0000 has it too; the unit must
      // also be a low surrogate. An unpaired one has its own value in cps and is kept.
      if (i > 0 && cps[i] == 0 && text[i] >= 0xDC00 && text[i] < 0xE000) continue;
      chars.push_back(FriBidiChar(cps[i]));
      unitOf.push_back(i);
    }
    const FriBidiStrIndex len = FriBidiStrIndex(chars.size());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> lv(chars.size(), 0);
    fribidi_get_bidi_types(chars.data(), len, types.data());
    fribidi_get_bracket_types(chars.data(), len, types.data(), brackets.data());
    FriBidiParType dir = baseRtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &dir, lv.data())) {
      for (size_t k = 0; k < chars.size(); ++k) {
        // A character reaches up to the first unit of the next one, which spreads its level over
        // both halves of a pair.
        const size_t to = k + 1 < chars.size() ? unitOf[k + 1] : n;
        for (size_t i = unitOf[k]; i < to; ++i) levels[i] = lv[k];
      }
    }
  }
  double scale = font.PixelSize / e.Info.UnitsPerEm;
  size_t start = 0;
  // Runs parallel to runs in logical order; the reordering at the end needs the full level, of
  // which a run keeps only the direction.
  std::vector<FriBidiLevel> runLevels;
  while (start < n) {
    size_t end = start + 1;
    while (end < n && scripts[end] == scripts[start] && levels[end] == levels[start]) ++end;
    TShapedRun run;
    run.Start = Integer(start);
    run.Length = Integer(end - start);
    run.RightToLeft = (levels[start] & 1) != 0;
    runLevels.push_back(levels[start]);
    run.Script = hb_script_to_iso15924_tag(scripts[start]);
    // One buffer for the service, emptied for every run (shaping is under the lock).
    if (!FShapeBuffer) FShapeBuffer = hb_buffer_create();
    hb_buffer_t* buf = FShapeBuffer;
    hb_buffer_clear_contents(buf);
    // The buffer is given the whole text with the run marked out in it: HarfBuzz then sees the
    // neighbouring letters, so that joining forms come out right at a run's edge, and clusters
    // count from the start of the text.
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), int(n), unsigned(start),
                        int(end - start));
    hb_buffer_set_script(buf, scripts[start]);
    hb_buffer_set_direction(buf, run.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in what is still unset, here the language; script and direction set above are kept.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(e.HbFont, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.Glyphs.reserve(count);
    for (unsigned k = 0; k < count; ++k) {
      TShapedGlyph gl;
      gl.GlyphId = info[k].codepoint;
      gl.Cluster = Integer(info[k].cluster);
      gl.XAdvance = pos[k].x_advance * scale;
      gl.YAdvance = pos[k].y_advance * scale;
      gl.XOffset = pos[k].x_offset * scale;
      gl.YOffset = pos[k].y_offset * scale;
      run.Glyphs.push_back(gl);
    }
    runs.push_back(std::move(run));
    start = end;
  }
  // A single run is in visual order already.
  if (runs.size() == 1) return runs;
  // Visual order of the runs: from the highest level down to the lowest odd one, every
  // stretch of runs at that level or above is reversed.
  FriBidiLevel high = 0, lowOdd = 255;
  for (FriBidiLevel l : runLevels) {
    high = std::max(high, l);
    if (l & 1) lowOdd = std::min(lowOdd, l);
  }
  std::vector<size_t> order(runs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Runs with the levels 0, 1, 2, 1 show the steps. At level 2 only run 2 qualifies and reversing
  // it alone changes nothing; at level 1 the runs 1 to 3 are reversed, which gives the order 0, 3,
  // 2, 1. The glyphs inside a right-to-left run are in visual order from HarfBuzz and are not
  // touched.
  for (int l = high; l >= int(lowOdd) && l > 0; --l) {
    size_t i = 0;
    while (i < order.size()) {
      if (runLevels[order[i]] < l) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < order.size() && runLevels[order[j]] >= l) ++j;
      std::reverse(order.begin() + long(i), order.begin() + long(j));
      i = j;
    }
  }
  std::vector<TShapedRun> visual;
  visual.reserve(runs.size());
  // The order holds every index once, so no run is moved from twice.
  for (size_t i : order) visual.push_back(std::move(runs[i]));
  runs = std::move(visual);
  return runs;
}

// Serializes SetFontService. Readers do not take it; they go through gInstalled.
std::mutex gServiceLock;
// Owns the installed service; null means that the system service is in use.
std::unique_ptr<IFontService>& Installed() {
  static std::unique_ptr<IFontService> s;
  return s;
}
// The installed service for readers: text drawing asks for the service several times per
// line, where taking the lock each time cost more than the measuring.
std::atomic<IFontService*> gInstalled{nullptr};

}  // namespace

// Created on first use, so a program that installs its own service before measuring text does not
// load the fontconfig setup. C++ makes this initialization safe against concurrent first calls.
static TSystemFontService& TheSystemService() {
  static TSystemFontService service;
  return service;
}

IFontService& SystemFontService() { return TheSystemService(); }

bool SystemGlyphFallback(const TFontDesc& font, char32_t c, TFontDesc& out, std::uint32_t& gid) {
  return TheSystemService().Fallback(font, c, out, gid);
}

// Answers only while the system service is the active one. An installed service measures by its
// own rules, and a face from the system would not fit its advances.
bool FallbackFace(const TFontDesc& font, char32_t c, TFontDesc& out) {
  if (&FontService() != &SystemFontService()) return false;
  std::uint32_t gid = 0;
  return TheSystemService().Fallback(font, c, out, gid);
}

// The outline of a glyph of the system service in font units (y up), for drawing.
const QPainterPath* SystemGlyphOutline(const TFontDesc& font, std::uint32_t gid, double& unitsPerEm) {
  return TheSystemService().Outline(font, gid, unitsPerEm);
}

IFontService& FontService() {
  // Pairs with the release store in SetFontService, so a thread that sees the pointer also sees
  // the finished object behind it. The reference carries no ownership: it holds as long as the
  // service stays installed or its former owner keeps it.
  IFontService* s = gInstalled.load(std::memory_order_acquire);
  return s ? *s : SystemFontService();
}

// Swaps the service and hands the previous one back instead of destroying it, so the caller
// decides when it ends. Passing null brings back the system service.
std::unique_ptr<IFontService> SetFontService(std::unique_ptr<IFontService> service) {
  std::lock_guard<std::mutex> g(gServiceLock);
  auto prev = std::move(Installed());
  Installed() = std::move(service);
  // Until this store readers still get the old service, which prev keeps alive.
  gInstalled.store(Installed().get(), std::memory_order_release);
  return prev;
}

// One lookup, not a chain: a substitute is not substituted again. A family without an entry comes
// back unchanged.
String SubstituteFontFamily(const String& family) {
  std::lock_guard<std::mutex> g(gSubstLock);
  auto& t = SubstTable();
  auto it = t.find(Upper(family));
  return it == t.end() ? family : it->second;
}

// Adds an entry or replaces one, whatever the case of the name. Load reads the table when a face
// is first asked for, so call this before the family is used; a face already in the service's map
// keeps its file.
void SetFontSubstitute(const String& family, const String& substitute) {
  std::lock_guard<std::mutex> g(gSubstLock);
  SubstTable()[Upper(family)] = substitute;
}

// Writes the running width up to and including each unit, so extents needs room for text.size()
// values; empty text writes nothing.
void GetPartialExtents(const TFontDesc& font, StringView text, Integer* extents, Integer charExtra) {
  if (text.empty()) return;
  std::vector<double> adv(text.size());
  FontService().GetAdvances(font, text, adv.data());
  // Summed in doubles and kept within +-2^30: a huge font or a long text must not wrap the
  // running advance, and callers subtract neighbouring extents.
  constexpr double kLimit = double(1 << 30);
  double sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    sum += adv[i];
    // Rounding the sum rather than the single advances keeps the error from building up: advances
    // of 5.4 and 5.4 with charExtra 1 give 6.4 and 12.8, stored as 6 and 13. A sum that is not
    // finite is stored as 0.
    const double e = sum + double(i + 1) * charExtra;
    extents[i] = std::isfinite(e) ? Integer(std::lround(std::clamp(e, -kLimit, kLimit))) : 0;
  }
}

// Turns a control's font into a descriptor with an em size in pixels. A negative Height is the em
// size itself, a positive one is the cell height and is converted by the active service. Family
// and style must be set before that call, because they select the face.
TFontDesc FontDescOf(const TFont& font) {
  TFontDesc d;
  d.Family = font.Name();
  d.Style = font.Style();
  d.Charset = font.Charset();
  Integer h = font.Height();
  // Height 0 stands for 8 points, rounded to whole pixels: at 96 pixels per inch (768 + 36) / 72
  // is 11, so h becomes -11.
  if (h == 0) h = -((8 * font.PixelsPerInch() + 36) / 72);
  if (h < 0) {
    d.PixelSize = -h;
  } else {
    d.PixelSize = FontService().EmSizeForCellHeight(d, h);
  }
  return d;
}

// ---- the synthetic service

Integer TSyntheticFontService::CharWidth(double pixelSize, bool bold) const {
  // At 50 percent a 16 pixel font is 8 wide, or 9 in bold; that extra pixel matches the emulated
  // bold of the system service.
  return Integer(std::lround(pixelSize * FPercent / 100.0)) + (bold ? 1 : 0);
}

TFontFace TSyntheticFontService::ResolveFace(const TFontDesc& font) {
  TFontFace f;
  f.Family = font.Family;
  f.Bold = font.Style.Contains(fsBold);
  f.Italic = font.Style.Contains(fsItalic);
  f.UnitsPerEm = 1000;
  return f;
}

TFontMetrics TSyntheticFontService::GetMetrics(const TFontDesc& font) {
  TFontMetrics m;
  // Descent is what the ascent leaves of the rounded em, so the two add up to Height: 16 pixels
  // give 13 and 3.
  Integer em = Integer(std::lround(font.PixelSize));
  m.Ascent = Integer(std::lround(font.PixelSize * 0.8));
  m.Descent = em - m.Ascent;
  m.Height = em;
  m.AveCharWidth = CharWidth(font.PixelSize, font.Style.Contains(fsBold));
  m.MaxCharWidth = m.AveCharWidth;
  m.UnderlinePosition = 1;
  m.UnderlineThickness = 1;
  m.StrikeOutPosition = m.Ascent / 3.0;
  m.FixedPitch = true;
  return m;
}

TOutlineMetrics TSyntheticFontService::GetOutlineMetrics(const TFontDesc& font) {
  TOutlineMetrics m;
  m.UnitsPerEm = 1000;
  m.Ascent = 800;
  m.Descent = 200;
  m.TypoAscender = 800;
  m.TypoDescender = -200;
  m.CapHeight = 700;
  m.XHeight = 500;
  m.XMin = 0;
  m.YMin = -200;
  // FPercent of an em of 1000 units: 50 percent makes 500.
  m.XMax = FPercent * 10;
  m.YMax = 800;
  m.AvgCharWidth = m.MaxAdvance = FPercent * 10;
  m.FixedPitch = true;
  m.Weight = font.Style.Contains(fsBold) ? 700 : 400;
  return m;
}

// Ascent and descent together make exactly one em here, so cell height and em size are the same.
double TSyntheticFontService::EmSizeForCellHeight(const TFontDesc&, Integer cellHeight) { return cellHeight; }

// Every unit is equally wide except the second half of a surrogate pair, which gets 0 as in the
// system service.
void TSyntheticFontService::GetAdvances(const TFontDesc& font, StringView text, double* advances) {
  Integer w = CharWidth(font.PixelSize, font.Style.Contains(fsBold));
  for (size_t i = 0; i < text.size(); ++i)
    advances[i] = (text[i] >= 0xDC00 && text[i] < 0xE000 && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00) ? 0 : w;
}

void TSyntheticFontService::GetGlyphs(const TFontDesc&, StringView text, std::uint32_t* glyphs) {
  for (size_t i = 0; i < text.size(); ++i) glyphs[i] = text[i];
}

// There is no file behind this font; callers get empty bytes.
TBytes TSyntheticFontService::GetFontFile(const TFontDesc&, Integer& faceIndex) {
  faceIndex = 0;
  return {};
}

// Gives the whole text as one run, without splitting by script or direction. The advances come
// from GetAdvances, so shaped and measured widths agree.
std::vector<TShapedRun> TSyntheticFontService::Shape(const TFontDesc& font, StringView text, bool baseRtl) {
  std::vector<TShapedRun> runs;
  if (text.empty()) return runs;
  TShapedRun r;
  r.Start = 0;
  r.Length = Integer(text.size());
  r.RightToLeft = baseRtl;
  r.Script = HB_TAG('L', 'a', 't', 'n');
  std::vector<double> adv(text.size());
  GetAdvances(font, text, adv.data());
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the second half of a surrogate pair, so the pair yields one glyph, whose id is the
    // first unit's value.
    if (adv[i] == 0 && i > 0) continue;
    TShapedGlyph g;
    g.GlyphId = text[i];
    g.Cluster = Integer(i);
    g.XAdvance = adv[i];
    r.Glyphs.push_back(g);
  }
  // Glyphs of a run are listed left to right, as HarfBuzz does; the clusters still point to the
  // logical positions.
  if (baseRtl) std::reverse(r.Glyphs.begin(), r.Glyphs.end());
  runs.push_back(std::move(r));
  return runs;
}

TSyntheticFontScope::TSyntheticFontScope(Integer charWidthPercent)
    : FPrevious(SetFontService(std::make_unique<TSyntheticFontService>(charWidthPercent))) {}

// Puts back what was installed when the scope began, or the system service if that was null.
// Nested scopes must therefore end in the reverse of the order they began in.
TSyntheticFontScope::~TSyntheticFontScope() { SetFontService(std::move(FPrevious)); }
