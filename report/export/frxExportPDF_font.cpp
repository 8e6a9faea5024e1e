// The PDF export's fonts: the document font (face resolution, metrics, shaping into glyph
// ids, the glyphs used with their widths and text, the PDF name, the embedded subset), the
// text lines of a text view, and the font objects written at Finish.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZLib.h"
#include "report/export/TTFHelpers.h"
#include "report/export/frxExportPDF.h"
#include "report/export/frxTrueTypeCollection.h"
#include "report/model/frxClass.h"
#include "report/model/frxGraphicUtils.h"

namespace {

std::string F(Extended V) { return frxPDFFloat(V); }
std::string Num(Int64 V) { return std::to_string(V); }
std::string Ref(Integer N) { return Num(N) + " 0 R"; }

const char kHex[] = "0123456789ABCDEF";

void AppendHex4(std::string& S, unsigned V) {
  const char d[4] = {kHex[(V >> 12) & 15], kHex[(V >> 8) & 15], kHex[(V >> 4) & 15], kHex[V & 15]};
  S.append(d, 4);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePointAt(const String& S, size_t i) {
  const char16_t c = S[i];
  if (IsHigh(c) && i + 1 < S.size() && IsLow(S[i + 1]))
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(S[i + 1]) - 0xDC00);
  return c;
}

// Characters that show nothing and take no room: controls, joiners, direction marks,
// variation selectors, the byte-order mark. Their glyphs are not written (a reader would
// draw the blank glyph a shaper puts in their place at its full width).
bool IsInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
}

// The characters of a cluster that a reader should give back (the invisible ones left out).
// Whether the cluster From..To of Text has a visible character (what ClusterText keeps),
// without making the text.
bool ClusterShows(const String& Text, Integer From, Integer To) {
  for (Integer i = From; i < To && i < Integer(Text.size()); ++i) {
    const char32_t c = CodePointAt(Text, size_t(i));
    if (!IsInvisible(c)) return true;
    if (c > 0xFFFF) ++i;
  }
  return false;
}

String ClusterText(const String& Text, Integer From, Integer To) {
  String r;
  for (Integer i = From; i < To && i < Integer(Text.size()); ++i) {
    const char32_t c = CodePointAt(Text, size_t(i));
    const Integer units = c > 0xFFFF ? 2 : 1;
    if (!IsInvisible(c)) r.append(Text, size_t(i), size_t(units));
    i += units - 1;
  }
  return r;
}

// The upper-case hexadecimal digits of the UTF-16 text (the destination of a bfchar).
std::string HexText(const String& S) {
  std::string r;
  r.reserve(S.size() * 4);
  for (char16_t c : S) AppendHex4(r, c);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TfrxPDFFont

TfrxPDFFont::TfrxPDFFont(TFont* Font) : SourceFont(std::make_unique<TFont>()) {
  SourceFont->Assign(Font);
  SimulatedFace = frxPDFSimulatedFaces()->IndexOf(SourceFont->Name()) >= 0;
  Desc = FontDescOf(*SourceFont);
  Desc.PixelSize = 1000;
  TFontStyles st;
  // The simulated faces are drawn from their regular face; bold and italic are emulated.
  if (!SimulatedFace) {
    if (SourceFont->Style().Contains(fsBold)) st.Include(fsBold);
    if (SourceFont->Style().Contains(fsItalic)) st.Include(fsItalic);
  }
  Desc.Style = st;
  Face = FontService().ResolveFace(Desc);
  // Only TrueType outlines can be embedded: a family the system has only with other outlines
  // is drawn in the general substitute face.
  if (!Face.Path.empty() && !Face.TrueType) {
    Desc.Family = u"DejaVu Sans";
    Face = FontService().ResolveFace(Desc);
  }
}

TfrxPDFFont::~TfrxPDFFont() = default;

void TfrxPDFFont::FillOutlineTextMetrix() {
  try {
    TextMetric = FontService().GetOutlineMetrics(Desc);
    HasMetrics = true;
  } catch (const std::exception&) {
    try {
      TFontDesc arial = Desc;
      arial.Family = u"Arial";
      TextMetric = FontService().GetOutlineMetrics(arial);
      HasMetrics = true;
    } catch (const std::exception&) {
      HasMetrics = false;
    }
  }
  if (TextMetric.UnitsPerEm <= 0) TextMetric.UnitsPerEm = 1000;
}

void TfrxPDFFont::ReadFile() {
  if (FFileRead) return;
  FFileRead = true;
  try {
    FFile = FontService().GetFontFile(Desc, FFaceIndex);
  } catch (const std::exception& e) {
    FFile.clear();
    FontError = e.what();
  }
  if (FFile.empty()) return;
  // The advances of every glyph from 'hhea' and 'hmtx' of the face (inside a collection,
  // the face at the face index).
  try {
    TTF_File f{FFile.data(), FFile.size()};
    std::uint64_t font = 0;
    if (f.U32(0) == 0x74746366) {
      const std::uint32_t count = f.U32(8);
      if (FFaceIndex < 0 || std::uint32_t(FFaceIndex) >= count) return;
      font = f.U32(12 + 4ull * std::uint32_t(FFaceIndex));
    } else if (f.U32(0) != 0x00010000) {
      return;
    }
    const std::uint16_t tables = f.U16(font + 4);
    std::uint64_t head = 0, hhea = 0, hmtx = 0, maxp = 0, hmtxLength = 0;
    for (std::uint16_t i = 0; i < tables; ++i) {
      const std::uint64_t rec = font + 12 + 16ull * i;
      const std::uint32_t tag = f.U32(rec);
      const std::uint32_t offset = f.U32(rec + 8), length = f.U32(rec + 12);
      if (tag == 0x68656164) head = offset;
      else if (tag == 0x68686561) hhea = offset;
      else if (tag == 0x686D7478) hmtx = offset, hmtxLength = length;
      else if (tag == 0x6D617870) maxp = offset;
    }
    if (!head || !hhea || !hmtx || !maxp) return;
    const Integer upem = f.U16(head + 18);
    const std::uint16_t glyphs = f.U16(maxp + 4), metrics = f.U16(hhea + 34);
    if (upem <= 0 || metrics == 0 || 4ull * metrics > hmtxLength) return;
    f.Need(hmtx, 4ull * metrics, "the horizontal metrics");
    std::vector<std::uint16_t> adv(std::max<std::uint16_t>(glyphs, metrics));
    for (std::uint16_t g = 0; g < metrics; ++g) adv[g] = f.U16(hmtx + 4ull * g);
    for (size_t g = metrics; g < adv.size(); ++g) adv[g] = adv[metrics - 1];
    FAdvances = std::move(adv);
    FUnitsPerEm = upem;
    FGlyphCount = glyphs;
    // The widths in 1/1000 em, rounded once per glyph of the face rather than per use.
    FWidths1000.resize(FAdvances.size());
    for (size_t g = 0; g < FAdvances.size(); ++g)
      FWidths1000[g] = Integer(std::lround(double(FAdvances[g]) * 1000.0 / upem));
  } catch (const std::exception&) {
    FAdvances.clear();
    FWidths1000.clear();
  }
}

std::uint32_t TfrxPDFFont::SpaceGlyph() {
  if (FSpaceGlyph == UINT32_MAX) {
    std::uint32_t g = 0;
    FontService().GetGlyphs(Desc, StringView(u" ", 1), &g);
    FSpaceGlyph = g ? g : UINT32_MAX - 1;
  }
  return FSpaceGlyph;
}

std::uint16_t TfrxPDFFont::MissingCode(const String& Text) {
  if (Text.empty()) return 0;
  ReadFile();
  auto it = FMissingCodes.find(Text);
  if (it != FMissingCodes.end()) return it->second;
  const std::uint32_t code = FGlyphCount + std::uint32_t(FMissingCodes.size());
  if (FGlyphCount == 0 || code > 0xFFFF) return 0;
  FMissingCodes.emplace(Text, std::uint16_t(code));
  return std::uint16_t(code);
}

bool TfrxPDFFont::Embeddable() {
  ReadFile();
  return !FFile.empty();
}

Integer TfrxPDFFont::GlyphWidth(std::uint16_t Id, double Shaped) {
  if (!FFileRead) ReadFile();
  if (Id < FWidths1000.size()) return FWidths1000[Id];
  return Integer(std::lround(Shaped));
}

void TfrxPDFFont::UseGlyph(std::uint16_t Id, Integer Width, const String& Text) {
  if (Id < FUsed.size() && FUsed[Id] >= 0) {
    // A glyph first met without text of its own (the second glyph of a cluster) takes the
    // text of a later occurrence that has one.
    String& t = UsedAlphabetUnicode[size_t(FUsed[Id])];
    if (t.empty() && !Text.empty()) t = Text;
    return;
  }
  if (Id >= FUsed.size())
    FUsed.resize(std::max<size_t>(size_t(Id) + 1, std::min<size_t>(2 * FUsed.size(), 65536)), -1);
  FUsed[Id] = Integer(UsedAlphabet.size());
  UsedAlphabet.push_back(Id);
  Widths.push_back(Width);
  UsedAlphabetUnicode.push_back(Text);
}

String TfrxPDFFont::RemapString(const String& Str, bool Rtl) {
  const String text = frxPDFCleanText(Str);
  const std::vector<TLineGlyph> glyphs = ShapeLineGlyphs(Desc, text, Rtl).Glyphs;
  String r;
  r.reserve(glyphs.size());
  for (const TLineGlyph& g : glyphs) {
    if (!ClusterShows(text, g.Cluster, g.ClusterEnd)) continue;
    const std::uint16_t id = std::uint16_t(g.Id);
    if (g.Advance == 0 && id == SpaceGlyph()) continue;
    if (WantsText(id))
      UseGlyph(id, GlyphWidth(id, g.Advance), g.First ? ClusterText(text, g.Cluster, g.ClusterEnd) : String());
    r += char16_t(id);
  }
  return r;
}

AnsiString TfrxPDFFont::GetFontName() const {
  AnsiString s = StringToAnsi(SourceFont->Name());
  // "#" first, so that the escapes below are not escaped again.
  static const std::pair<char, const char*> kEscapes[] = {
      {'#', "#23"}, {' ', "#20"}, {'(', "#28"}, {')', "#29"}, {'%', "#25"}, {'<', "#3C"},
      {'>', "#3E"}, {'[', "#5B"}, {']', "#5D"}, {'{', "#7B"}, {'}', "#7D"}, {'/', "#2F"}};
  for (const auto& [c, e] : kEscapes) {
    AnsiString t;
    t.reserve(s.size());
    for (char ch : s)
      if (ch == c) t += e;
      else t += ch;
    s = std::move(t);
  }
  if (!SimulatedFace) {
    AnsiString style;
    if (SourceFont->Style().Contains(fsBold)) style += "Bold";
    if (SourceFont->Style().Contains(fsItalic)) style += "Italic";
    if (!style.empty()) s += "," + style;
  }
  AnsiString r;
  r.reserve(s.size());
  for (unsigned char ch : s) {
    if (ch >= 128 || ch < 33) {
      r += '#';
      r += kHex[ch >> 4];
      r += kHex[ch & 15];
    } else {
      r += char(ch);
    }
  }
  return r;
}

std::string TfrxPDFFont::SubsetTag() const {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  mix(std::uint64_t(Face.FaceIndex));
  for (char16_t c : Face.Family) mix(c);
  for (std::uint16_t g : UsedAlphabet) mix(g);
  std::string tag(6, 'A');
  for (char& c : tag) {
    c = char('A' + h % 26);
    h /= 26;
  }
  return tag;
}

void TfrxPDFFont::GetFontFile() {
  FontData.clear();
  ReadFile();
  if (FFile.empty()) {
    if (FontError.empty()) FontError = "the font service gives no file for the face";
    return;
  }
  auto pack = [&](const std::vector<std::uint16_t>& Glyphs) {
    // The packer works in place: it gets a copy of the file.
    TBytes buffer = FFile;
    TrueTypeCollection collection;
    collection.Initialize(buffer.data(), buffer.size());
    return collection.PackFont(FFaceIndex, Glyphs);
  };
  try {
    // The codes of missing characters show glyph 0, which the subset keeps.
    std::vector<std::uint16_t> used;
    used.reserve(UsedAlphabet.size());
    for (std::uint16_t c : UsedAlphabet)
      if (c < FGlyphCount) used.push_back(c);
    if (HasMissingCodes() && std::find(used.begin(), used.end(), std::uint16_t(0)) == used.end()) used.push_back(0);
    FontData = pack(used);
    if (FontData.empty()) {
      // A packer that gives nothing: pack again keeping every glyph of the face.
      std::vector<std::uint16_t> all(FAdvances.empty() ? size_t(0) : FAdvances.size());
      for (size_t g = 0; g < all.size(); ++g) all[g] = std::uint16_t(g);
      if (!all.empty()) FontData = pack(all);
    }
    if (FontData.empty()) FontError = "the subset of the face is empty";
  } catch (const std::exception& e) {
    FontData.clear();
    FontError = e.what();
  }
}

// ---------------------------------------------------------------------------------------
// The export's fonts

TfrxPDFFont* TfrxPDFExport::FindFont(TFont* Font) {
  // A font of the same face name is simulated exactly when the one asked for is: the list of
  // simulated faces is read only for a new font.
  const TFontStyles mask{fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (auto& f : FFonts)
    if (f->SourceFont->Name() == Font->Name() &&
        (f->SimulatedFace || (f->SourceFont->Style() * mask) == (Font->Style() * mask)))
      return f.get();
  auto font = std::make_unique<TfrxPDFFont>(Font);
  font->FillOutlineTextMetrix();
  font->Name = "/F" + std::to_string(FFonts.size());
  TfrxPDFFont* raw = font.get();
  FFonts.push_back(std::move(font));
  FPageFonts.push_back(raw);
  return raw;
}

TfrxPDFFont* TfrxPDFExport::FindFallbackFont(TfrxPDFFont* Like, const String& Family) {
  TFont f;
  f.Assign(Like->SourceFont.get());
  f.SetName(Family);
  return FindFont(&f);
}

std::vector<TfrxPDFExport::TGlyphRun> TfrxPDFExport::ShapeLine(TfrxPDFFont* Font, const String& Line, bool Rtl) {
  // A line without surrogates (nearly every one) is clean as it stands.
  const bool clean = std::none_of(Line.begin(), Line.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; });
  String cleaned;
  if (!clean) cleaned = frxPDFCleanText(Line);
  const String& text = clean ? Line : cleaned;
  // Characters the face lacks are set in the faces that stand in for them, each a font of
  // its own.
  const TShapedLine shaped = ShapeLineWithFallback(Font->Desc, text, Rtl);
  std::vector<TfrxPDFFont*> fonts{Font};
  for (size_t k = 1; k < shaped.Faces.size(); ++k) fonts.push_back(FindFallbackFont(Font, shaped.Faces[k].Family));

  // Runs by font; a glyph whose placed advance is 0 but whose own width is not (a mark
  // placed on its base) moves the pen back by its width.
  std::vector<TGlyphRun> runs;
  std::string& hex = FHex;
  hex.clear();
  bool adjusted = false;
  std::string parts;
  auto close = [&]() {
    if (runs.empty()) return;
    TGlyphRun& r = runs.back();
    if (!adjusted) {
      r.Hex.reserve(hex.size() + 5);
      r.Hex += '<';
      r.Hex += hex;
      r.Hex += "> Tj";
    } else {
      r.Hex = "[" + parts + "<" + hex + ">] TJ";
    }
    hex.clear();
    parts.clear();
    adjusted = false;
  };
  for (const TLineGlyph& g : shaped.Glyphs) {
    if (!ClusterShows(text, g.Cluster, g.ClusterEnd)) continue;
    TfrxPDFFont* font = fonts[g.Face];
    if (runs.empty() || runs.back().Font != font) {
      close();
      runs.push_back(TGlyphRun{font, std::string(), 0});
    }
    std::uint16_t id = std::uint16_t(g.Id);
    // The shaper shows an invisible character merged into a cluster as a blank of no width.
    if (g.Advance == 0 && id == font->SpaceGlyph()) continue;
    const Integer width = font->GlyphWidth(id, g.Advance);
    // A character no face has: the missing-glyph box under a code of the character's own.
    if (id == 0 && g.First)
      if (const std::uint16_t code = font->MissingCode(ClusterText(text, g.Cluster, g.ClusterEnd))) id = code;
    if (font->WantsText(id))
      font->UseGlyph(id, width, g.First ? ClusterText(text, g.Cluster, g.ClusterEnd) : String());
    AppendHex4(hex, id);
    if (g.Advance == 0 && width != 0) {
      parts += "<" + hex + "> " + std::to_string(width) + " ";
      hex.clear();
      adjusted = true;
    } else {
      runs.back().Width += width;
    }
  }
  close();
  return runs;
}

void TfrxPDFExport::WriteTextLines(TfrxCustomMemoView* Obj, Extended LH) {
  TfrxDrawText* dt = frxSharedDrawText();
  const TfrxWideStrings* wrapped = dt->Lines();
  if (!wrapped || wrapped->Count() == 0) return;

  TFont* font = Obj->Font();
  TfrxPDFFont* pf = FindFont(font);
  const TFontStyles style = font->Style();
  const bool simBold = style.Contains(fsBold) && (pf->SimulatedFace || pf->Face.SyntheticBold);
  const bool simItalic = style.Contains(fsItalic) && (pf->SimulatedFace || pf->Face.SyntheticItalic);
  const Integer size = font->Size();
  const std::string sizeText = std::to_string(size);
  const TColor color = font->Color() == clNone ? TColor(0) : font->Color();
  const std::string colorText = GetPDFColor(color);
  std::string& s = FLine;
  s.assign(pf->Name).append(" ").append(sizeText).append(" Tf");
  Out(s);
  s.assign(colorText).append(" rg");
  Out(s);
  const Extended cs0 = Obj->CharSpacing() * 0.75L;
  if (cs0 != 0) Out(F(cs0) + " Tc");
  dt->SetGaps(0, Obj->CharSpacing(), Obj->LineSpacing());

  const TfrxFrame* fr = FrameOf(Obj);
  const Extended sw = fr->ShadowWidth();
  // The text box: the shadow's strips are outside it only when the shadow is drawn.
  const Extended w1 = fr->DropShadow() ? Obj->Width() - sw : Obj->Width();
  const Extended h1 = fr->DropShadow() ? Obj->Height() - sw : Obj->Height();
  const TfrxHAlign ha = Obj->HAlign();
  const TfrxVAlign va = Obj->VAlign();
  const Integer rot = Obj->Rotation();
  const bool lined = style.Contains(fsUnderline) || style.Contains(fsStrikeOut);
  const bool measure = lined || ha == haRight || ha == haCenter;
  // Measuring a line gives the layout engine that line alone: the wrapped lines are then
  // read from a copy.
  std::vector<String> copied;
  if (measure) {
    copied.reserve(size_t(wrapped->Count()));
    for (Integer i = 0; i < wrapped->Count(); ++i) copied.push_back(wrapped->Strings(i));
  }
  auto lineAt = [&](Integer i) -> String { return measure ? copied[size_t(i)] : wrapped->Strings(i); };
  const Integer n = wrapped->Count();
  const TOutlineMetrics& om = pf->TextMetric;
  const Extended ascent = Extended(om.Ascent) / (om.UnitsPerEm > 0 ? om.UnitsPerEm : 1000) * size * 96 / 72;
  // Where the lines stand (printing sets them there too).
  const TfrxCustomMemoView::TPaperTextBox box = Obj->PaperTextBox(*fr);
  const Integer rectTop = box.Top;
  const Extended rectHeight = box.Bottom - box.Top;
  TfrxPDFFont* current = pf;
  std::unique_ptr<TStringList> one;
  for (Integer i = 0; i < n; ++i) {
    const String line = lineAt(i);
    if (line.empty()) continue;
    const Extended g = i == 0 ? Obj->ParagraphGap() : 0;
    Extended lw = 0;
    if (measure) {
      if (!one) one = std::make_unique<TStringList>();
      one->Clear();
      one->Add(line);
      dt->SetText(one.get());
      lw = dt->CalcWidth();
    }
    const Extended cs = ha == haRight ? cs0 : 0;
    Extended xv, yv;
    if (rot <= 0) {
      const Extended base = box.Left + g;
      const Extended room = box.Width - g;
      Extended x = base;
      if (ha == haRight) x = base + room - lw;
      else if (ha == haCenter) x = base + (room - lw) / 2;
      xv = x * 0.75L + FMarginLeft + cs;
      // The lines stand where the layout engine puts them in its rectangle (the one given to
      // it above), each baseline the face's ascent below the top of its line's cells.
      Extended y = rectTop + ascent + i * LH;
      if (va == vaBottom) y += rectHeight - n * LH;
      else if (va == vaCenter) y += frxRound((rectHeight - n * LH) / 2);
      yv = (FHeight - FMarginTop) - y * 0.75L;
    } else {
      const bool steep = (rot > 44 && rot < 136) || (rot > 224 && rot <= 315);
      const Extended p = steep ? h1 : w1, q = steep ? w1 : h1;
      Extended x = -p / 2;
      if (ha == haRight) x = p / 2 - lw;
      else if (ha == haCenter) x = -lw / 2;
      xv = x * 0.75L + cs;
      Extended y = (i + 1) * LH - q / 2;
      if (va == vaBottom) y = q / 2 - (n - i - 1) * LH;
      else if (va == vaCenter) y = (i + 1) * LH - n * LH / 2;
      yv = size * 0.4L - y * 0.75L;
    }
    std::vector<TGlyphRun> runs = ShapeLine(pf, line, Obj->RTLReading());
    Out("BT");
    s.clear();
    frxAppendPDFFloat(s, xv);
    const size_t xLength = s.size();
    s += ' ';
    frxAppendPDFFloat(s, yv);
    const std::string xs = s.substr(0, xLength), ys = s.substr(xLength + 1);
    s += " Td";
    Out(s);
    if (simItalic) Out("1 0 0.3333 1 " + xs + " " + ys + " Tm");
    if (simBold) Out("2 Tr " + F(size / 35.0L) + " w " + colorText + " RG");
    if (runs.empty()) runs.push_back(TGlyphRun{pf, "<> Tj", 0});
    for (const TGlyphRun& r : runs) {
      if (r.Font != current) {
        current = r.Font;
        s.assign(current->Name).append(" ").append(sizeText).append(" Tf");
        Out(s);
      }
      Out(r.Hex);
    }
    Out("ET");
    if (simBold) Out("0 Tr");
    if (lined) {
      auto rule = [&](Extended Dy) {
        Out(GetPDFColor(font->Color()) + " RG");
        Out(F(size * 0.08L) + " w");
        Out(xs + " " + F(yv + Dy) + " m");
        Out(F(xv + lw * 0.75L) + " " + F(yv + Dy) + " l");
        Out("S");
      };
      if (style.Contains(fsUnderline)) rule(-size * 0.12L);
      if (style.Contains(fsStrikeOut)) rule(size * 0.28L);
    }
  }
  // The next text view starts in its own font.
  if (current != pf) Out(pf->Name + " " + sizeText + " Tf");
}

// ---------------------------------------------------------------------------------------
// Font objects

void TfrxPDFExport::WriteFonts() {
  for (auto& f : FFonts)
    if (f->Reference != 0) WriteFont(f.get());
}

void TfrxPDFExport::WriteFont(TfrxPDFFont* Font) {
  const AnsiString plain = Font->GetFontName();
  // Readers draw the content's glyph ids only with this file; every font is embedded.
  Integer fileObj = 0;
  const bool service = FontService().HasOutlines();
  if (service) {
    Font->GetFontFile();
    if (Font->FontData.empty()) {
      if (Report())
        Report()->Errors()->Add(u"The font \"" + Font->SourceFont->Name() + u"\" could not be embedded in the PDF file: " +
                                Utf8ToString(Font->FontError));
    }
  }
  const bool embedded = !Font->FontData.empty();
  const std::string n = embedded ? Font->SubsetTag() + "+" + plain : plain;
  auto stream = [&](Integer Obj, const std::string& Bytes) {
    std::string data, dict;
    if (FCompressed) {
      data = ZCompressBytes(Bytes, 1, zfZlib);
      dict = "<< /Length " + Num(Int64(data.size())) + "  /Filter /FlateDecode /Length1 " + Num(Int64(Bytes.size())) +
             " >>";
    } else {
      data = Bytes;
      dict = "<< /Length " + Num(Int64(data.size())) + " /Length1 " + Num(Int64(Bytes.size())) + " >>";
    }
    WriteStreamObject(Obj, dict, data);
    WriteLn("");
    WriteLn("endstream");
    WriteLn("endobj");
  };
  if (embedded) {
    fileObj = NewObject();
    WriteLn(Num(fileObj) + " 0 obj");
    stream(fileObj, std::string(reinterpret_cast<const char*>(Font->FontData.data()), Font->FontData.size()));
    Font->FontData.clear();
    Font->FontData.shrink_to_fit();
  }

  // The descriptor, in 1/1000 em.
  const TOutlineMetrics& m = Font->TextMetric;
  const double k = 1000.0 / (m.UnitsPerEm > 0 ? m.UnitsPerEm : 1000);
  auto u = [&](double v) { return Num(Int64(std::lround(v * k))); };
  const Integer desc = NewObject();
  WriteLn(Num(desc) + " 0 obj");
  WriteLn("<<");
  WriteLn("/Type /FontDescriptor");
  WriteLn("/FontName /" + n);
  WriteLn("/FontFamily /" + plain);
  WriteLn("/Flags 32");
  WriteLn("/FontBBox [" + u(m.XMin) + " " + u(m.YMin) + " " + u(m.XMax) + " " + u(m.YMax) + " ]");
  WriteLn("/ItalicAngle " + Num(Int64(std::lround(m.ItalicAngle))));
  WriteLn("/Ascent " + u(m.Ascent));
  WriteLn("/Descent " + u(-m.Descent));
  WriteLn("/Leading " + u(std::max<Integer>(0, m.Ascent + m.Descent - m.UnitsPerEm)));
  WriteLn("/CapHeight " + u(m.CapHeight > 0 ? m.CapHeight : m.Ascent));
  const double stem = double(m.Weight) / 65.0;
  WriteLn("/StemV " + Num(Int64(std::lround(stem * stem)) + 50));
  WriteLn("/AvgWidth " + u(m.AvgCharWidth));
  WriteLn("/MxWidth " + u(m.MaxAdvance));
  WriteLn("/MissingWidth " + u(m.AvgCharWidth));
  if (embedded) WriteLn("/FontFile2 " + Ref(fileObj));
  WriteLn(">>");
  WriteLn("endobj");

  // The ToUnicode map: each glyph to the characters of its cluster, in blocks of at most
  // 100 entries.
  std::string cmap;
  cmap += "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
          "<< /Registry (Adobe)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n";
  std::string cmapName = plain;
  std::replace(cmapName.begin(), cmapName.end(), ',', '+');
  cmap += "/CMapName /" + cmapName + " def\r\n/CMapType 2 def\r\n1 begincodespacerange\r\n<0000> <FFFF>\r\n"
          "endcodespacerange\r\n";
  std::vector<size_t> mapped;
  for (size_t i = 0; i < Font->UsedAlphabet.size(); ++i)
    if (!Font->UsedAlphabetUnicode[i].empty()) mapped.push_back(i);
  for (size_t b = 0; b < mapped.size(); b += 100) {
    const size_t e = std::min(mapped.size(), b + 100);
    cmap += Num(Int64(e - b)) + " beginbfchar\r\n";
    for (size_t j = b; j < e; ++j) {
      const size_t i = mapped[j];
      std::string line = "<";
      AppendHex4(line, Font->UsedAlphabet[i]);
      line += "> <" + HexText(Font->UsedAlphabetUnicode[i]) + ">\r\n";
      cmap += line;
    }
    cmap += "endbfchar\r\n";
  }
  cmap += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
  const Integer uni = NewObject();
  WriteLn(Num(uni) + " 0 obj");
  stream(uni, cmap);

  // The codes of characters no face has draw glyph 0; every other code is its glyph.
  Integer cidToGid = 0;
  if (Font->HasMissingCodes()) {
    std::uint16_t last = 0;
    for (std::uint16_t c : Font->UsedAlphabet) last = std::max(last, c);
    std::string map;
    map.reserve(2 * (size_t(last) + 1));
    for (std::uint32_t c = 0; c <= last; ++c) {
      const std::uint16_t g = Font->GlyphOfCode(std::uint16_t(c));
      map += char(g >> 8);
      map += char(g & 0xFF);
    }
    cidToGid = NewObject();
    WriteLn(Num(cidToGid) + " 0 obj");
    stream(cidToGid, map);
  }

  // The character collection.
  const Integer info = NewObject();
  WriteLn(Num(info) + " 0 obj");
  WriteLn("<<");
  WriteLn("/Registry " + LiteralString("Adobe", info) + " /Ordering " + LiteralString("Identity", info) +
          " /Supplement 0");
  WriteLn(">>");
  WriteLn("endobj");

  // The descendant font with the widths.
  const Integer cid = NewObject();
  WriteLn(Num(cid) + " 0 obj");
  WriteLn("<<");
  WriteLn("/Type /Font");
  WriteLn("/Subtype /CIDFontType2");
  WriteLn("/BaseFont /" + n);
  WriteLn("/CIDSystemInfo " + Ref(info));
  WriteLn("/FontDescriptor " + Ref(desc));
  if (cidToGid) WriteLn("/CIDToGIDMap " + Ref(cidToGid));
  std::string w = "/W [ ";
  w.reserve(w.size() + Font->UsedAlphabet.size() * 12);
  for (size_t i = 0; i < Font->UsedAlphabet.size(); ++i)
    w += Num(Font->UsedAlphabet[i]) + " [" + Num(Font->Widths[i]) + "] ";
  WriteLn(w + "]");
  WriteLn(">>");
  WriteLn("endobj");

  // The Type0 font at its reserved number.
  BeginObject(Font->Reference);
  WriteLn("<<");
  WriteLn("/Type /Font");
  WriteLn("/Subtype /Type0");
  WriteLn("/BaseFont /" + n);
  WriteLn("/Encoding /Identity-H");
  WriteLn("/DescendantFonts [" + Ref(cid) + "]");
  WriteLn("/ToUnicode " + Ref(uni));
  WriteLn(">>");
  WriteLn("endobj");
  Font->Saved = true;
}
