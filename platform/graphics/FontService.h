#pragma once
// The font service: resolves a family and style to a face, measures text with unhinted
// metrics at a pixel size, gives the font file's bytes for embedding, and shapes text.
// Every canvas measures and draws through the service that is installed; tests install
// the synthetic service (fixed widths) for exact layout checks.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Types.h"

// A font as the service sees it: family name as asked for, the em size in pixels (a
// positive number, after the canvas turned Height into pixels), the styles.
struct TFontDesc {
  String Family;
  double PixelSize = 16;  // em size in device pixels
  TFontStyles Style;
  TFontCharset Charset = DEFAULT_CHARSET;
  friend bool operator==(const TFontDesc& a, const TFontDesc& b) {
    return a.Family == b.Family && a.PixelSize == b.PixelSize && a.Style == b.Style &&
           a.Charset == b.Charset;
  }
};

// Metrics of a font at a pixel size, in pixels (rounded as the platform does: ascent and
// descent up from the face's cell metrics).
struct TFontMetrics {
  Integer Ascent = 0;    // cell ascent: from the top of the cell to the baseline
  Integer Descent = 0;
  Integer Height = 0;    // Ascent + Descent: the cell height
  Integer InternalLeading = 0;  // Height - em size
  Integer ExternalLeading = 0;
  Integer AveCharWidth = 0;
  Integer MaxCharWidth = 0;
  double UnderlinePosition = 0;   // below the baseline, pixels
  double UnderlineThickness = 1;
  double StrikeOutPosition = 0;   // above the baseline, pixels
  bool FixedPitch = false;
};

// Outline metrics of a face in font units (for font descriptors of exported documents).
struct TOutlineMetrics {
  Integer UnitsPerEm = 1000;
  Integer Ascent = 0, Descent = 0;  // cell ascent and descent (positive), as GetMetrics uses
  Integer TypoAscender = 0, TypoDescender = 0, LineGap = 0;  // descender negative
  Integer CapHeight = 0, XHeight = 0;
  Integer XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // the font's bounding box
  double ItalicAngle = 0;  // degrees, counter-clockwise from vertical (negative leans right)
  Integer AvgCharWidth = 0, MaxAdvance = 0;
  Integer Weight = 400;
  bool FixedPitch = false, Serif = false, Symbolic = false;
  Char DefaultChar = u'?';
};

// A resolved face: the file and the face index inside it.
struct TFontFace {
  String Family;      // the family actually used
  std::string Path;   // the font file (empty for the synthetic service)
  Integer FaceIndex = 0;
  bool Bold = false, Italic = false;     // the face has these styles itself
  bool SyntheticBold = false, SyntheticItalic = false;  // styles that must be emulated
  bool TrueType = false;  // glyf outlines (embeddable as TrueType)
  Integer UnitsPerEm = 1000;
};

// One glyph of a shaped run.
struct TShapedGlyph {
  std::uint32_t GlyphId = 0;
  Integer Cluster = 0;  // index of the first UTF-16 unit of its cluster in the text
  double XAdvance = 0, YAdvance = 0, XOffset = 0, YOffset = 0;  // pixels at the size asked
};

// A run of one script and direction.
struct TShapedRun {
  Integer Start = 0, Length = 0;  // UTF-16 units of the text
  bool RightToLeft = false;
  std::uint32_t Script = 0;  // ISO 15924 tag as four bytes ('Latn', 'Arab', ...)
  std::vector<TShapedGlyph> Glyphs;  // in visual order
};

class IFontService {
 public:
  virtual ~IFontService() = default;
  // The face for a family and style (substituting families Linux lacks).
  virtual TFontFace ResolveFace(const TFontDesc& font) = 0;
  virtual TFontMetrics GetMetrics(const TFontDesc& font) = 0;
  // The face's outline metrics in font units.
  virtual TOutlineMetrics GetOutlineMetrics(const TFontDesc& font) = 0;
  // The em size that gives a cell height of CellHeight pixels (for positive TFont.Height).
  virtual double EmSizeForCellHeight(const TFontDesc& font, Integer cellHeight) = 0;
  // Advances of every UTF-16 unit in pixels (unhinted; a surrogate pair gives its advance
  // to the first unit and 0 to the second), at font.PixelSize.
  virtual void GetAdvances(const TFontDesc& font, StringView text, double* advances) = 0;
  // Glyph ids of every UTF-16 unit (0 for missing glyphs and second surrogate halves).
  virtual void GetGlyphs(const TFontDesc& font, StringView text, std::uint32_t* glyphs) = 0;
  // The bytes of the face's file (empty for the synthetic service).
  virtual TBytes GetFontFile(const TFontDesc& font, Integer& faceIndex) = 0;
  // Shapes text into runs of one script and direction (BaseRightToLeft: the paragraph
  // direction).
  virtual std::vector<TShapedRun> Shape(const TFontDesc& font, StringView text,
                                        bool baseRightToLeft) = 0;
  // Whether glyph drawing can use real outlines (false for the synthetic service, which
  // draws every glyph as a solid box).
  virtual bool HasOutlines() const = 0;
};

// The installed service (the real one by default).
IFontService& FontService();
// Installs a service; returns the previous one. nullptr restores the real service.
std::unique_ptr<IFontService> SetFontService(std::unique_ptr<IFontService> service);
// The real service (fontconfig + FreeType + HarfBuzz), whatever is installed.
IFontService& SystemFontService();

// The face that draws character c when the font's face lacks it (the same face the canvas
// draws it with), in out; false when no face has it or the installed service is not the real
// one.
bool FallbackFace(const TFontDesc& font, char32_t c, TFontDesc& out);

// One glyph of a shaped line, in visual order.
struct TLineGlyph {
  std::size_t Face = 0;  // the face that draws it: an index into TShapedLine::Faces
  std::uint32_t Id = 0;  // 0: the face has no glyph for the cluster
  double Advance = 0;    // pixels at the font's size, as the shaper places the glyph
  double XOffset = 0, YOffset = 0;
  Integer Cluster = 0, ClusterEnd = 0;  // the UTF-16 units of the text it shows
  bool First = false;  // the first glyph of its cluster
  bool Rtl = false;
  Integer Run = 0;  // the shaper's run it came from
};
// A line shaped in a font (Faces[0]) and, for the characters it lacks, in the faces that stand
// in for them (Faces[1] ...).
struct TShapedLine {
  std::vector<TFontDesc> Faces;
  std::vector<TLineGlyph> Glyphs;
};
// Shapes Text in Font alone. A run the shaper gives nothing for (or a shaper that fails) is
// mapped through the face's character map with its plain advances, so that no text is lost.
TShapedLine ShapeLineGlyphs(const TFontDesc& font, StringView text, bool rtl);
// Shapes Text in Font, then each stretch (within one of the shaper's runs) of characters that
// the font lacks and one other face has again in that face (FallbackFace): so a line of Latin,
// Chinese and Hebrew in a Latin font sets each script in a face that has it. Every output that
// sets text in faces of its own (the PDF export, printers, the screen) falls back this way.
TShapedLine ShapeLineWithFallback(const TFontDesc& font, StringView text, bool rtl);

// The family that stands in for a family name Linux lacks (metric-compatible faces first:
// Arial -> Liberation Sans, Times New Roman -> Liberation Serif, Courier New -> Liberation
// Mono; then Tahoma, MS Sans Serif, Verdana -> DejaVu Sans, symbol fonts ...). Returns the
// name unchanged when the table has no entry.
String SubstituteFontFamily(const String& family);
// Adds or replaces an entry of the substitution table.
void SetFontSubstitute(const String& family, const String& substitute);

// Cumulative partial extents as integers, rounded from the exact sums (so that the last
// entry equals the rounded width of the whole text): Extents[k] = width of units 0..k.
void GetPartialExtents(const TFontDesc& font, StringView text, Integer* extents,
                       Integer charExtra = 0);

// The synthetic service: every character of a font is CharWidthPercent % of the em size
// wide (rounded; a blank as well; 0 for a second surrogate half), the cell ascent is 80 %
// and the descent 20 % of the em size (rounded, descent = em - ascent), no leading.
// Glyphs draw as solid boxes from the cell top + 1 to the baseline, one pixel narrower
// than their advance; blanks draw nothing. Bold adds one pixel to every advance.
class TSyntheticFontService : public IFontService {
 public:
  explicit TSyntheticFontService(Integer charWidthPercent = 50) : FPercent(charWidthPercent) {}
  TFontFace ResolveFace(const TFontDesc& font) override;
  TFontMetrics GetMetrics(const TFontDesc& font) override;
  TOutlineMetrics GetOutlineMetrics(const TFontDesc& font) override;
  double EmSizeForCellHeight(const TFontDesc& font, Integer cellHeight) override;
  void GetAdvances(const TFontDesc& font, StringView text, double* advances) override;
  void GetGlyphs(const TFontDesc& font, StringView text, std::uint32_t* glyphs) override;
  TBytes GetFontFile(const TFontDesc& font, Integer& faceIndex) override;
  std::vector<TShapedRun> Shape(const TFontDesc& font, StringView text,
                                bool baseRightToLeft) override;
  bool HasOutlines() const override { return false; }
  Integer CharWidth(double pixelSize, bool bold) const;

 private:
  Integer FPercent;
};

// Installs the synthetic service for the lifetime of the object (for tests).
class TSyntheticFontScope {
 public:
  explicit TSyntheticFontScope(Integer charWidthPercent = 50);
  ~TSyntheticFontScope();
  TSyntheticFontScope(const TSyntheticFontScope&) = delete;
  TSyntheticFontScope& operator=(const TSyntheticFontScope&) = delete;

 private:
  std::unique_ptr<IFontService> FPrevious;
};

// The font description of a TFont: Height is in device pixels (negative: the em size is
// -Height; positive: the em size that gives that cell height; 0: the default 8-point size
// at the font's PixelsPerInch).
TFontDesc FontDescOf(const TFont& font);
