#pragma once
// The graphics layer: colours, fonts, pens, brushes, the canvas, pictures and metafiles.
//
// Conventions of every canvas (whatever its target):
//  - coordinates are integer device pixels after the window/viewport origins are applied
//    (device = logical - WindowOrg + ViewportOrg);
//  - the right and bottom edges of rectangles are excluded: FillRect(0,0,10,10) paints
//    the pixels 0..9 in both directions; Rectangle/Ellipse outline the pixels 0..9 with a
//    one-pixel pen;
//  - LineTo leaves out its last pixel (a line from (0,0) to (5,0) paints x = 0..4);
//  - a solid brush makes the background opaque in the brush colour (text cells and the
//    gaps of dashed lines show it); any other brush style makes it transparent;
//  - text is placed from the top of its character cell unless SetTextAlign says otherwise,
//    and is drawn as positioned glyph runs from the font service, so drawing matches
//    measuring exactly.
//
// Targets: bitmaps (TBitmap::Canvas), windows (the UI layer attaches a painter through the
// private header platform/graphics/QtCanvas_p.h during paint, see the example there),
// printers (platform/print/Printers.h), PDF files (TPdfCanvas) and the recording canvas
// TMetafileCanvas, whose display list is TMetafile. Text is measured through the font
// service (platform/graphics/FontService.h).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

class TStream;
class TCanvas;
class TGraphic;
class TBitmap;
class TMetafile;
class TRegion;

FENWIC_EXCEPTION(EInvalidGraphic, Exception);
FENWIC_EXCEPTION(EInvalidGraphicOperation, Exception);
FENWIC_EXCEPTION(EOutOfResources, Exception);

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

// A colour: 0x00BBGGRR for an RGB value; a high byte of 0xFF means a system colour whose
// index is in the low byte; clNone and clDefault are special values.
using TColor = Integer;
using TColorRef = Cardinal;  // an RGB value 0x00BBGGRR as the device uses it

constexpr TColor SysColor(int index) { return static_cast<TColor>(0xFF000000u | unsigned(index)); }

constexpr TColor clScrollBar = SysColor(0);
constexpr TColor clBackground = SysColor(1);
constexpr TColor clActiveCaption = SysColor(2);
constexpr TColor clInactiveCaption = SysColor(3);
constexpr TColor clMenu = SysColor(4);
constexpr TColor clWindow = SysColor(5);
constexpr TColor clWindowFrame = SysColor(6);
constexpr TColor clMenuText = SysColor(7);
constexpr TColor clWindowText = SysColor(8);
constexpr TColor clCaptionText = SysColor(9);
constexpr TColor clActiveBorder = SysColor(10);
constexpr TColor clInactiveBorder = SysColor(11);
constexpr TColor clAppWorkSpace = SysColor(12);
constexpr TColor clHighlight = SysColor(13);
constexpr TColor clHighlightText = SysColor(14);
constexpr TColor clBtnFace = SysColor(15);
constexpr TColor clBtnShadow = SysColor(16);
constexpr TColor clGrayText = SysColor(17);
constexpr TColor clBtnText = SysColor(18);
constexpr TColor clInactiveCaptionText = SysColor(19);
constexpr TColor clBtnHighlight = SysColor(20);
constexpr TColor cl3DDkShadow = SysColor(21);
constexpr TColor cl3DLight = SysColor(22);
constexpr TColor clInfoText = SysColor(23);
constexpr TColor clInfoBk = SysColor(24);
constexpr TColor clHotLight = SysColor(26);
constexpr TColor clGradientActiveCaption = SysColor(27);
constexpr TColor clGradientInactiveCaption = SysColor(28);
constexpr TColor clMenuHighlight = SysColor(29);
constexpr TColor clMenuBar = SysColor(30);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColorRef RGB(Byte r, Byte g, Byte b) { return TColorRef(r) | (TColorRef(g) << 8) | (TColorRef(b) << 16); }
constexpr Byte GetRValue(TColorRef c) { return Byte(c & 0xFF); }
constexpr Byte GetGValue(TColorRef c) { return Byte((c >> 8) & 0xFF); }
constexpr Byte GetBValue(TColorRef c) { return Byte((c >> 16) & 0xFF); }

// The current RGB value of a system colour index (a fixed table; 0 for unknown indexes).
TColorRef GetSysColor(int index);
// Replaces one entry of the system colour table (the UI layer may fill it from its theme).
void SetSysColor(int index, TColorRef value);
// A system colour becomes its current RGB value; other values keep their low three bytes
// (clNone and clDefault give their own low bytes, as the platform does).
TColorRef ColorToRGB(TColor color);
// "clRed", "clBtnFace", ... for named colours; otherwise "$00BBGGRR" (8 hex digits).
String ColorToString(TColor color);
// Accepts a colour name (case-insensitive) or a number ("$FF", "255", "-16777201").
// Raises EConvertError for anything else.
TColor StringToColor(const String& s);
bool ColorToIdent(Integer color, String& ident);
bool IdentToColor(const String& ident, Integer& color);
// The platform's list of colour names, in its fixed order (the twenty fixed colours, then
// the system and special colours in alphabetical order); Proc is called once per name.
void GetColorValues(const std::function<void(const String&)>& proc);

// ---------------------------------------------------------------------------------------
// Fonts, pens and brushes
// ---------------------------------------------------------------------------------------

enum TFontStyle : Byte { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles; the bits are 1 (bold), 2 (italic), 4 (underline), 8 (strike-out).
using TFontStyles = TSet<TFontStyle>;

enum TFontPitch : Byte { fpDefault, fpVariable, fpFixed };
enum TFontQuality : Byte { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
                       MAC_CHARSET = 77, SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129,
                       JOHAB_CHARSET = 130, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136,
                       GREEK_CHARSET = 161, TURKISH_CHARSET = 162, VIETNAMESE_CHARSET = 163,
                       HEBREW_CHARSET = 177, ARABIC_CHARSET = 178, BALTIC_CHARSET = 186,
                       RUSSIAN_CHARSET = 204, THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238,
                       OEM_CHARSET = 255;

// Descriptors of the graphics types for published properties and scripts.
FENWIC_TYPE_ALIAS(TColor, Integer)
FENWIC_TYPE_ALIAS(TFontCharset, Byte)
inline PTypeInfo TypeInfo_TFontName() {
  static const PTypeInfo info = NewAliasType(u"TFontName", TypeInfo<String>());
  return info;
}
FENWIC_ENUM_INFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
FENWIC_TYPEINFO_OF(TFontStyles, NewSetType(u"TFontStyles", TypeInfo<TFontStyle>()));
FENWIC_ENUM_INFO(TFontPitch, fpDefault, fpVariable, fpFixed);

// Resolution of the screen and of canvases with no device (pixels per inch).
constexpr Integer ScreenPixelsPerInch = 96;

// A font: Name, Size in points, Height in pixels (negative: character height, the em
// size; positive: cell height including the internal leading), PixelsPerInch (the
// resolution that converts Size to Height: Height = -MulDiv(Size, PixelsPerInch, 72)),
// Style, Color, Charset, Pitch and Orientation (tenths of a degree, counter-clockwise;
// it is also the escapement of the text).
class TFont : public TPersistent {
  FENWIC_CLASS(TFont, TPersistent)
 public:
  TFont();
  ~TFont() override;
  void Assign(const TObject* source) override;

  const String& Name() const { return FName; }
  void SetName(const String& value);
  Integer Size() const;
  void SetSize(Integer value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  // Changes the resolution; the Height is kept (as the platform does).
  void SetPixelsPerInch(Integer value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality value);

  // Identity of the font's face and pixel size, for caches (changes with every property
  // that changes the glyphs).
  bool SameFace(const TFont& other) const;

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  String FName;
  Integer FHeight;
  Integer FPixelsPerInch;
  TFontStyles FStyle;
  TColor FColor;
  TFontCharset FCharset;
  TFontPitch FPitch;
  Integer FOrientation;
  TFontQuality FQuality;
};

enum TPenStyle : Byte {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
enum TPenMode : Byte {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
FENWIC_ENUM_INFO(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
                 psAlternate);
FENWIC_ENUM_INFO(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                 pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);
enum TPenEndCap : Byte { pecRound, pecSquare, pecFlat };
enum TPenJoinStyle : Byte { pjsRound, pjsBevel, pjsMiter };

// A pen. A cosmetic pen (the default) is Width pixels wide with the platform's dash
// patterns (dash 18-6, dot 3-3, dash-dot 9-6-3-6, dash-dot-dot 9-3-3-3-3-3 pixels, scaled
// by the width). A geometric pen (Geometric true) adds end caps, joins and, with
// psUserStyle, a user dash pattern (dash and gap lengths in pixels, alternating; a dash of
// 0 with round caps makes round dots).
class TPen : public TPersistent {
  FENWIC_CLASS(TPen, TPersistent)
 public:
  TPen();
  ~TPen() override;
  void Assign(const TObject* source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode value);
  bool Geometric() const { return FGeometric; }
  void SetGeometric(bool value);
  TPenEndCap EndCap() const { return FEndCap; }
  void SetEndCap(TPenEndCap value);
  TPenJoinStyle JoinStyle() const { return FJoinStyle; }
  void SetJoinStyle(TPenJoinStyle value);
  const std::vector<Cardinal>& UserDash() const { return FUserDash; }
  void SetUserDash(std::vector<Cardinal> value);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  bool FGeometric = false;
  TPenEndCap FEndCap = pecRound;
  TPenJoinStyle FJoinStyle = pjsRound;
  std::vector<Cardinal> FUserDash;
};

enum TBrushStyle : Byte {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
FENWIC_ENUM_INFO(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
                 bsDiagCross);

// A brush: a solid colour, no fill (bsClear) or one of the six 8x8 hatch patterns drawn
// in Color (the hatch gaps show the background colour when the background is opaque).
// A brush with a Bitmap fills with that bitmap as a repeating pattern.
class TBrush : public TPersistent {
  FENWIC_CLASS(TBrush, TPersistent)
 public:
  TBrush();
  ~TBrush() override;
  void Assign(const TObject* source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  // The pattern bitmap (not owned; nullptr for none).
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* value);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---------------------------------------------------------------------------------------
// Regions (clipping)
// ---------------------------------------------------------------------------------------

// Region kinds returned by the clipping and region calls.
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
// Combine modes.
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
// Polygon fill modes.
constexpr int ALTERNATE = 1, WINDING = 2;

// An area of device pixels: a set of rectangles (a polygon region is its pixel coverage).
class TRegion {
 public:
  TRegion();
  explicit TRegion(const TRect& r);
  // The pixels whose centres lie inside the polygon (edges excluded on the right/bottom).
  TRegion(const TPoint* points, int count, int fillMode = ALTERNATE);
  static TRegion FromPolygon(const std::vector<TPoint>& points, int fillMode = ALTERNATE) {
    return TRegion(points.data(), int(points.size()), fillMode);
  }
  TRegion(const TRegion&);
  TRegion& operator=(const TRegion&);
  TRegion(TRegion&&) noexcept;
  TRegion& operator=(TRegion&&) noexcept;
  ~TRegion();

  bool IsEmpty() const;
  bool Contains(TPoint p) const;
  bool Contains(const TRect& r) const;  // some pixel of r is in the region
  TRect BoundingRect() const;
  std::vector<TRect> Rects() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  void Offset(int dx, int dy);
  // Combines a and b into this region; returns the kind of the result.
  int Combine(const TRegion& a, const TRegion& b, int mode);
  friend bool operator==(const TRegion& a, const TRegion& b);

  struct Impl;
  const Impl& impl() const { return *FImpl; }

 private:
  std::unique_ptr<Impl> FImpl;
};

// ---------------------------------------------------------------------------------------
// The canvas
// ---------------------------------------------------------------------------------------

// Options of ExtTextOut (and TCanvas::TextFlags).
constexpr Cardinal ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004, ETO_RTLREADING = 0x0080;
// Text alignment (SetTextAlign).
constexpr Cardinal TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
                   TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256;
// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Stretch modes.
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
// DrawText format flags.
constexpr Cardinal DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
                   DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
                   DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
                   DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
                   DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
                   DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
                   DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000,
                   DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
                   DT_PREFIXONLY = 0x200000;
// Device capability indexes (GetDeviceCaps).
constexpr int TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
              BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, LOGPIXELSX = 88, LOGPIXELSY = 90,
              PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112,
              PHYSICALOFFSETY = 113;
// TECHNOLOGY values.
constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5;
// DrawEdge edges and flags.
constexpr Cardinal BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
                   BDR_SUNKENINNER = 0x8, EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6,
                   EDGE_BUMP = 0x9;
constexpr Cardinal BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
                   BF_TOPLEFT = 0x3, BF_BOTTOMRIGHT = 0xC, BF_RECT = 0xF, BF_MIDDLE = 0x800,
                   BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;
// DrawFrameControl kinds and states.
constexpr Cardinal DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
constexpr Cardinal DFCS_BUTTONCHECK = 0x0000, DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTON3STATE = 0x0008,
                   DFCS_BUTTONPUSH = 0x0010, DFCS_SCROLLUP = 0x0000, DFCS_SCROLLDOWN = 0x0001,
                   DFCS_SCROLLLEFT = 0x0002, DFCS_SCROLLRIGHT = 0x0003,
                   DFCS_SCROLLCOMBOBOX = 0x0005, DFCS_CAPTIONCLOSE = 0x0000,
                   DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200, DFCS_CHECKED = 0x0400,
                   DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000;

// Text metrics of the selected font, in device pixels.
struct TTextMetric {
  Integer tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0,
          tmExternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 400,
          tmOverhang = 0, tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
  Char tmFirstChar = 32, tmLastChar = 0xFFFF, tmDefaultChar = u'?', tmBreakChar = 32;
  Byte tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};

// CopyRect/BitBlt raster operations (the platform's numeric values).
using TCopyMode = Cardinal;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

enum TFillStyle : Byte { fsSurface, fsBorder };

// A downcast that keeps the constness of a source object.
template <class T>
T* SourceAs(const TObject* obj) {
  return ObjectAs<T>(const_cast<TObject*>(obj));
}

// Internal state of a canvas's target device (see QtCanvas_p.h).
class TCanvasDevice;

// A drawing surface. A canvas without a device measures text (at ScreenPixelsPerInch) but
// raises EInvalidOperation("Canvas does not allow drawing") when asked to draw.
// Descendants supply their device in CreateHandle (called on the first drawing call);
// the recording canvas (TMetafileCanvas) overrides the drawing calls instead.
class TCanvas : public TPersistent {
  FENWIC_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  // -- drawing tools
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* value);  // copies (Assign)
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* value);
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode value) { FCopyMode = value; }
  // Options used by TextOut and TextRect (ETO_RTLREADING, ETO_CLIPPED, ETO_OPAQUE).
  Cardinal TextFlags() const { return FTextFlags; }
  void SetTextFlags(Cardinal value) { FTextFlags = value; }

  // -- the device
  // True when the canvas has a device to draw on (it may create one on demand).
  bool HandleAllocated() const;
  // Makes sure the device exists (raises EInvalidOperation when the canvas cannot draw).
  void RequireDevice();
  // Resolution and size (GetDeviceCaps: LOGPIXELSX/Y, HORZRES/VERTRES, PHYSICALWIDTH/HEIGHT,
  // PHYSICALOFFSETX/Y, TECHNOLOGY, BITSPIXEL, HORZSIZE/VERTSIZE in millimetres).
  virtual Integer GetDeviceCaps(int index) const;
  bool IsPrinter() const { return GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER; }
  bool IsMetafile() const { return GetDeviceCaps(TECHNOLOGY) == DT_METAFILE; }

  // -- locking (the canvas is used by one thread at a time)
  void Lock();
  void Unlock();
  bool TryLock();
  Integer LockCount() const { return FLockCount; }

  // -- shapes (coordinates are logical; see the conventions at the top of this file)
  virtual void MoveTo(Integer x, Integer y);
  virtual void LineTo(Integer x, Integer y);
  // The lines from (x, y + d) to (x1, y1 + d) for every d from First to Last (AlongY; else
  // from (x + d, y) to (x1 + d, y1)), each drawn as MoveTo and LineTo would draw it: a thick
  // line made of one-pixel lines side by side in one call. The pen position ends at the last
  // line's end. Nothing is drawn when Last < First.
  virtual void ParallelLines(Integer x, Integer y, Integer x1, Integer y1, Integer first, Integer last, bool alongY);
  virtual void Polyline(const TPoint* points, int count);
  void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), int(points.size())); }
  virtual void Polygon(const TPoint* points, int count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
  virtual void PolyBezier(const TPoint* points, int count);
  void PolyBezier(const std::vector<TPoint>& points) { PolyBezier(points.data(), int(points.size())); }
  virtual void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  virtual void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
  virtual void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Arc, Pie and Chord of the ellipse in (x1,y1)-(x2,y2), counter-clockwise from the
  // radial through (x3,y3) to the radial through (x4,y4).
  virtual void Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  virtual void Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  virtual void Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  // Fills with the brush, no outline, right and bottom excluded.
  virtual void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour.
  virtual void FrameRect(const TRect& r);
  // The dotted focus frame, drawn by inverting every other pixel (drawing it twice
  // removes it).
  virtual void DrawFocusRect(const TRect& r);
  virtual void InvertRect(const TRect& r);
  // A raster operation of the brush pattern with the destination (cmPatCopy, cmPatInvert,
  // cmDstInvert, cmBlackness, cmWhiteness).
  virtual void PatBlt(Integer x, Integer y, Integer width, Integer height, TCopyMode rop);
  // Fills a region with the brush / frames it.
  virtual void FillRgn(const TRegion& rgn);
  virtual void FrameRgn(const TRegion& rgn, Integer width, Integer height);
  // The platform's 3-D edges and frame controls in the system colours.
  virtual void DrawEdge(TRect& r, Cardinal edge, Cardinal flags);
  virtual void DrawFrameControl(const TRect& r, Cardinal kind, Cardinal state);
  // Fills the area around (x, y): fsSurface fills the pixels of that colour, fsBorder
  // fills up to the border of that colour.
  virtual void FloodFill(Integer x, Integer y, TColor color, TFillStyle fillStyle);

  // -- pixels
  TColor Pixel(Integer x, Integer y);
  void SetPixel(Integer x, Integer y, TColor color);
  virtual TColor GetPixel(Integer x, Integer y);
  virtual void SetPixelColor(Integer x, Integer y, TColor color);

  // -- text
  // Writes Text at (x, y) (placed by the text alignment, by default its top-left corner)
  // with TextFlags; the pen position moves to the end of the text.
  virtual void TextOut(Integer x, Integer y, const String& text);
  // Writes Text at (x, y) clipped to Rect; the rectangle is filled with the brush first
  // unless the brush is clear.
  virtual void TextRect(const TRect& rect, Integer x, Integer y, const String& text);
  Integer TextWidth(const String& text);
  Integer TextHeight(const String& text);
  TSize TextExtent(const String& text);
  // The low-level text output: Options are ETO_ flags; Rect (may be nullptr) is the
  // clipping/opaque rectangle; Dx (may be nullptr) gives the advance of every character in
  // logical units. Rotation comes from Font.Orientation.
  virtual void ExtTextOut(Integer x, Integer y, Cardinal options, const TRect* rect,
                          StringView text, const Integer* dx);
  // The text alignment flags (TA_); returns the previous value.
  virtual Cardinal SetTextAlign(Cardinal flags);
  Cardinal GetTextAlign() const { return FTextAlign; }
  // Background mode (TRANSPARENT or OPAQUE) and colour; each returns the previous value.
  // Changing the brush sets them again (solid: opaque in the brush colour).
  virtual int SetBkMode(int mode);
  int GetBkMode() const { return FBkMode; }
  virtual TColor SetBkColor(TColor color);
  TColor GetBkColor() const { return FBkColor; }
  // The text colour (set from Font.Color whenever the font changes).
  virtual TColor SetTextColor(TColor color);
  TColor GetTextColor() const { return FTextColor; }
  // How StretchBlt and StretchDraw scale pictures: HALFTONE smooths, the other modes take
  // the nearest pixel (the default, COLORONCOLOR). Returns the previous mode.
  virtual int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return FStretchMode; }
  // Extra space after every character in logical units (0 by default).
  virtual Integer SetTextCharacterExtra(Integer extra);
  // Formats text in a rectangle (DT_ flags). Returns the height of the text; with
  // DT_CALCRECT only measures, setting Rect's right (single line or widest line) and
  // bottom. With DT_MODIFYSTRING and an ellipsis flag, Text receives the shortened text.
  virtual Integer DrawText(String& text, TRect& rect, Cardinal format);
  Integer DrawText(const String& text, TRect& rect, Cardinal format) {
    String t = text;
    return DrawText(t, rect, format & ~DT_MODIFYSTRING);
  }
  void GetTextMetrics(TTextMetric& tm);
  // Measures Text: Size receives its extent; PartialExtents (Count entries, may be
  // nullptr) receives the cumulative widths (entry k = width of characters 0..k); Fit
  // (may be nullptr) receives how many characters fit in MaxExtent (use -1: no limit).
  bool GetTextExtentExPoint(StringView text, Integer maxExtent, Integer* fit,
                            Integer* partialExtents, TSize& size);
  TSize GetTextExtentPoint(StringView text);

  // -- pictures and copies
  void Draw(Integer x, Integer y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies Source's SourceRect into DestRect of this canvas (scaled) with CopyMode.
  virtual void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  // Copies a bitmap into the rectangle with a raster operation (CopyMode-style).
  virtual void StretchBlt(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TCopyMode rop);
  // Copies Source with the pixels of Color made transparent (drawn with the brush).
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

  // -- state
  // Saves the drawing state (tools, alignment, background, clip, origins); returns its
  // level. RestoreDC(level) goes back to that level; a negative level counts back from the
  // latest save (-1: the latest).
  virtual Integer SaveDC();
  virtual bool RestoreDC(Integer level);

  // -- clipping (rectangles in logical units; the clip is kept in device pixels)
  TRect ClipRect();
  virtual int IntersectClipRect(Integer left, Integer top, Integer right, Integer bottom);
  virtual int ExcludeClipRect(Integer left, Integer top, Integer right, Integer bottom);
  // Selects a copy of the region (in device pixels) as the clip; nullptr removes the clip.
  virtual int SelectClipRgn(const TRegion* rgn);
  // Combines the clip with a region (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY).
  virtual int ExtSelectClipRgn(const TRegion* rgn, int mode);
  // Sets the clip to a polygon (logical points).
  int SelectClipPolygon(const TPoint* points, int count, int fillMode = WINDING);
  // The clip's bounding box in logical units (the whole device when there is no clip).
  int GetClipBox(TRect& r);
  // A copy of the clip in device pixels; false when there is no clip.
  bool GetClipRgn(TRegion& rgn) const;
  bool HasClip() const { return FClip.has_value(); }

  // -- origins (MM_TEXT mapping)
  virtual TPoint SetWindowOrg(Integer x, Integer y);
  TPoint GetWindowOrg() const { return FWindowOrg; }
  virtual TPoint SetViewportOrg(Integer x, Integer y);
  TPoint GetViewportOrg() const { return FViewportOrg; }
  TPoint SetBrushOrg(Integer x, Integer y);
  TPoint GetBrushOrg() const { return FBrushOrg; }
  TPoint LogicalToDevice(TPoint p) const;
  TPoint DeviceToLogical(TPoint p) const;

  // Flushes pending output to the device.
  virtual void Refresh();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // For backends and the UI layer: the attached device (nullptr when none).
  TCanvasDevice* Device() const { return FDevice.get(); }
  void SetDevice(std::unique_ptr<TCanvasDevice> device);
  std::unique_ptr<TCanvasDevice> ReleaseDevice();

 protected:
  // Called on the first drawing call when there is no device; descendants attach theirs.
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  // The resolution used for measuring when there is no device.
  Integer MeasureDpi() const;
  // Draws a graphic into a rectangle in device coordinates through the graphic's own code.
  void DrawGraphic(const TRect& rect, TGraphic* graphic);

  struct TSavedState;
  void CaptureState(TSavedState& s) const;
  void ApplyState(const TSavedState& s);
  void FontChanged(TObject*);
  void PenChanged(TObject*);
  void BrushChanged(TObject*);

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos;
  TCopyMode FCopyMode = cmSrcCopy;
  Cardinal FTextFlags = 0;
  Cardinal FTextAlign = TA_LEFT | TA_TOP;
  int FBkMode = OPAQUE;
  TColor FBkColor = clWhite;
  TColor FTextColor = clBlack;
  Integer FCharExtra = 0;
  int FStretchMode = COLORONCOLOR;
  TPoint FWindowOrg, FViewportOrg, FBrushOrg;
  std::optional<TRegion> FClip;  // device pixels
  std::vector<std::unique_ptr<TSavedState>> FSaved;
  Integer FLockCount = 0;
  std::unique_ptr<TCanvasDevice> FDevice;
  void* FLock = nullptr;

  friend class TMetafile;
  friend class TCanvasDevice;
};

// A canvas on a bitmap of its own (the measuring canvas of layouts, scratch drawing).
// Same as TBitmap::Canvas; kept for code that wants a canvas without a graphic.

// ---------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------

// A picture in some format. Width/Height in pixels; Empty when it has no image.
class TGraphic : public TPersistent {
  FENWIC_CLASS(TGraphic, TPersistent)
 public:
  TGraphic();
  ~TGraphic() override;

  virtual bool Empty() const = 0;
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer value) = 0;
  virtual void SetHeight(Integer value) = 0;
  virtual void SetSize(Integer width, Integer height);
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  bool Modified() const { return FModified; }
  void SetModified(bool value);

  // Reads the picture from the stream's current position to its end; raises
  // EInvalidGraphic for data of another format or damaged data.
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);
  // The default file extension of the format ("bmp", "png", ...).
  virtual String DefaultExtension() const = 0;

  // Draws the picture scaled into Rect of the canvas (logical coordinates).
  virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;

  // The picture's data inside a component stream (TPicture's "Data" property): by default
  // the file format to the end of the data; bitmaps, JPEG pictures and metafiles put a
  // 32-bit length first.
  virtual void ReadData(TStream* stream);
  virtual void WriteData(TStream* stream);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed(TObject* sender = nullptr);
  // Reads a 32-bit length and that many bytes as the picture.
  void ReadSizedData(TStream* stream);
  void WriteSizedData(TStream* stream);
  bool FTransparent = false;
  bool FModified = false;
};

using TGraphicClass = TClass;
// Creates a graphic of a registered class (TBitmap, TJPEGImage, TPngImage, TGIFImage,
// TIcon, TMetafile or a class registered with TPicture::RegisterFileFormat).
TGraphic* CreateGraphic(TGraphicClass cls);

enum TPixelFormat : Byte { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode : Byte { tmAuto, tmFixed };

class TBitmapImage;  // the pixels (private)

// A device-independent bitmap. Pixel formats pf1bit and pf8bit keep a palette, pf24bit
// is BGR and pf32bit BGRA (the alpha byte is kept for per-pixel alpha drawing); other
// formats are stored as pf24bit. Rows are top-down in ScanLine. A new bitmap is 0x0,
// pfDevice (stored as pf32bit) and has no palette.
class TBitmap : public TGraphic {
  FENWIC_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  TBitmap(Integer width, Integer height, TPixelFormat format = pf24bit);
  ~TBitmap() override;
  void Assign(const TObject* source) override;

  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;
  void SetSize(Integer width, Integer height) override;
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool value);
  // The bytes of one row (top-down, row 0 is the top); raises for a row out of range.
  Byte* ScanLine(Integer row);
  Integer BytesPerScanLine() const;
  // The palette of pf1bit/pf8bit bitmaps as RGB values.
  std::vector<TColorRef> Palette() const;
  void SetPalette(const std::vector<TColorRef>& colors);

  // The drawing surface; drawing on 1- and 8-bit bitmaps maps colours to the palette.
  TCanvas* Canvas();

  TColor TransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode value);

  void LoadFromStream(TStream* stream) override;  // BMP (with or without file header)
  void SaveToStream(TStream* stream) override;    // BMP
  void ReadData(TStream* stream) override { ReadSizedData(stream); }
  void WriteData(TStream* stream) override { WriteSizedData(stream); }
  String DefaultExtension() const override { return u"bmp"; }
  void Draw(TCanvas* canvas, const TRect& rect) override;

  // Releases memory the bitmap can rebuild (kept for callers that call it; no effect).
  void Dormant() {}
  void FreeImage() {}

  TBitmapImage& Image();  // for the graphics and UI layers (QtCanvas_p.h)
  const TBitmapImage& Image() const;

 protected:
  void CanvasChanging(TObject*);
  // Opens the canvas's device on the pixels (bitmaps in formats that cannot be painted
  // directly are painted on a 32-bit copy, written back by Flush).
  void BeginPaint(TCanvas& canvas);
  // Ends painting so that the pixels are up to date in the bitmap's own format.
  void Flush() const;
  std::unique_ptr<TBitmapImage> FImage;
  std::unique_ptr<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  Integer FWidth = 0, FHeight = 0;
  bool FPainting = false;
  friend class TBitmapCanvas;
};

// A JPEG picture (libjpeg). Quality 1..100 (90 by default) and Grayscale apply when saving;
// loading accepts baseline and progressive files, greyscale and colour (CMYK is converted).
class TJPEGImage : public TGraphic {
  FENWIC_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  void Assign(const TObject* source) override;  // from another JPEG or any TGraphic (via a bitmap)

  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer) override;
  void SetHeight(Integer) override;
  Integer CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(Integer value);
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool value);
  bool ProgressiveEncoding() const { return FProgressive; }
  void SetProgressiveEncoding(bool value) { FProgressive = value; }
  // Compresses the current bitmap again with the current settings.
  void Compress();
  // The decoded picture at its full size (decoded on first use, then kept).
  TBitmap* Bitmap();

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void ReadData(TStream* stream) override { ReadSizedData(stream); }
  void WriteData(TStream* stream) override { WriteSizedData(stream); }
  String DefaultExtension() const override { return u"jpg"; }
  // Draws the picture; on a screen or bitmap canvas a picture drawn smaller than its size is
  // decoded once at a reduced scale (libjpeg's DCT scaling) that still covers the drawn size.
  void Draw(TCanvas* canvas, const TRect& rect) override;

 private:
  struct TReduced;  // a decode at a reduced scale (Pictures.cpp)
  // The scale (1..8 eighths) the picture must be decoded at to fill Rect on Canvas.
  int DrawScale(TCanvas* canvas, const TRect& rect) const;
  TBytes FData;  // the compressed file
  std::unique_ptr<TBitmap> FBitmap;
  std::shared_ptr<const TReduced> FReduced;  // shared by copies of the picture
  Integer FQuality = 90;
  bool FGrayscale = false;
  bool FProgressive = false;
  Integer FWidth = 0, FHeight = 0;
};

// A PNG picture; transparency comes from its alpha channel. Pictures are decoded to a
// 32-bit bitmap; saving writes PNG with alpha when the picture has transparency.
class TPngImage : public TGraphic {
  FENWIC_CLASS(TPngImage, TGraphic)
 public:
  TPngImage();
  ~TPngImage() override;
  void Assign(const TObject* source) override;

  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer) override;
  void SetHeight(Integer) override;
  TBitmap* Bitmap() { return FBitmap.get(); }
  bool HasAlpha() const { return FHasAlpha; }
  // A blank picture of a PNG colour type (COLOR_GRAYSCALE 0, COLOR_RGB 2, COLOR_PALETTE 3,
  // COLOR_RGBALPHA 6) and size, filled black (transparent for COLOR_RGBALPHA).
  void CreateBlank(Integer colorType, Integer bitDepth, Integer width, Integer height);
  // The canvas of the picture's pixels.
  TCanvas* Canvas() { return FBitmap->Canvas(); }
  // A colour written as transparent (clNone: none).
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor value);

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  String DefaultExtension() const override { return u"png"; }
  void Draw(TCanvas* canvas, const TRect& rect) override;

 protected:
  std::unique_ptr<TBitmap> FBitmap;
  bool FHasAlpha = false;
  TColor FTransparentColor = clNone;
};

constexpr Integer COLOR_GRAYSCALE = 0, COLOR_RGB = 2, COLOR_PALETTE = 3, COLOR_GRAYSCALEALPHA = 4,
                  COLOR_RGBALPHA = 6;

// The PNG class under its older name (templates may name it).
class TPNGObject : public TPngImage {
  FENWIC_CLASS(TPNGObject, TPngImage)
 public:
  TPNGObject() = default;
};

// A GIF picture (read: the first frame, with its transparent colour; written as one
// frame with an 8-bit palette).
class TGIFImage : public TGraphic {
  FENWIC_CLASS(TGIFImage, TGraphic)
 public:
  TGIFImage();
  ~TGIFImage() override;
  void Assign(const TObject* source) override;
  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer) override;
  void SetHeight(Integer) override;
  TBitmap* Bitmap() { return FBitmap.get(); }
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  String DefaultExtension() const override { return u"gif"; }
  void Draw(TCanvas* canvas, const TRect& rect) override;

 protected:
  std::unique_ptr<TBitmap> FBitmap;
};

// An icon (ICO file): the largest image of the file is shown; saved as a one-image icon.
class TIcon : public TGraphic {
  FENWIC_CLASS(TIcon, TGraphic)
 public:
  TIcon();
  ~TIcon() override;
  void Assign(const TObject* source) override;
  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer) override;
  void SetHeight(Integer) override;
  TBitmap* Bitmap() { return FBitmap.get(); }
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  String DefaultExtension() const override { return u"ico"; }
  void Draw(TCanvas* canvas, const TRect& rect) override;

 protected:
  std::unique_ptr<TBitmap> FBitmap;
};

// ---------------------------------------------------------------------------------------
// Metafiles: the display list
// ---------------------------------------------------------------------------------------

// One text run of a display list: where it was drawn (logical units of the recording,
// the reference point as given to the text call and its bounds), with which font, colour,
// alignment and options, and the text with its advances.
struct TMetafileTextRun {
  TPoint Origin;
  TRect Bounds;  // the text's cell box (rotation ignored)
  String Text;
  std::vector<Integer> Dx;  // advances (empty when none were given)
  String FontName;
  Integer FontHeight = 0;  // as TFont::Height at the recording resolution
  TFontStyles FontStyle;
  TColor Color = clBlack;
  Integer Orientation = 0;
  Cardinal Options = 0;    // ETO_ flags
  Cardinal TextAlign = 0;  // TA_ flags
};

struct TMetafileRecord;  // one recorded call (private)

// A recorded picture: the display list of a TMetafileCanvas, with its size (pixels of the
// reference resolution) and bounds. Draw replays it scaled into any rectangle of any
// canvas. SaveToStream writes our own compact format ("FWMF" signature), or an EMF file
// when Enhanced is set; LoadFromStream reads our format and also placeable WMF and EMF
// files (their common records are turned into display-list records; unknown records are
// skipped) and sets Enhanced for those.
class TMetafile : public TGraphic {
  FENWIC_CLASS(TMetafile, TGraphic)
 public:
  TMetafile();
  ~TMetafile() override;
  void Assign(const TObject* source) override;

  bool Empty() const override;
  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;
  // Size in 0.01 mm.
  Integer MMWidth() const;
  Integer MMHeight() const;
  void SetMMWidth(Integer value);
  void SetMMHeight(Integer value);
  // The resolution the recording was made at (pixels per inch).
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value > 0 ? value : ScreenPixelsPerInch; }
  // The union of everything drawn (logical units of the recording; empty when nothing).
  TRect Bounds() const { return FBounds; }
  // Whether the picture was read from a WMF/EMF file (Enhanced) or recorded.
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool value) { FEnhanced = value; }

  void Clear();
  size_t RecordCount() const { return FRecords.size(); }
  // The text runs in drawing order.
  std::vector<TMetafileTextRun> TextRuns() const;

  // Replays into Rect of Canvas (the recording's (0,0)-(Width,Height) maps onto Rect).
  void Draw(TCanvas* canvas, const TRect& rect) override;
  // Replays with an explicit scale and offset: device = offset + logical * scale.
  void Play(TCanvas* canvas, double scaleX, double scaleY, Integer offsetX, Integer offsetY);

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void ReadData(TStream* stream) override { ReadSizedData(stream); }
  void WriteData(TStream* stream) override { WriteSizedData(stream); }
  String DefaultExtension() const override { return u"emf"; }

  // For the recording canvas and readers of foreign formats.
  void AddRecord(std::unique_ptr<TMetafileRecord> record);
  void IncludeBounds(const TRect& r);
  const std::vector<std::unique_ptr<TMetafileRecord>>& Records() const { return FRecords; }

 private:
  std::vector<std::unique_ptr<TMetafileRecord>> FRecords;
  Integer FWidth = 0, FHeight = 0;
  Integer FPixelsPerInch = ScreenPixelsPerInch;
  TRect FBounds;
  bool FHasBounds = false;
  bool FEnhanced = false;
  friend class TMetafileCanvas;
};

enum class TMfRec : Byte;  // the kinds of recorded drawing calls

// A canvas that records into a metafile. ReferenceDevice: the canvas whose resolution and
// measuring the recording uses (nullptr: the screen, ScreenPixelsPerInch). The recording is
// stored into the metafile when the canvas is destroyed (or on Flush), replacing what the
// metafile showed before; a size given to the metafile stays, otherwise the size comes from
// the bounds. Its device reports TECHNOLOGY = DT_METAFILE.
class TMetafileCanvas : public TCanvas {
  FENWIC_CLASS(TMetafileCanvas, TCanvas)
 public:
  TMetafileCanvas(TMetafile* metafile, TCanvas* referenceDevice = nullptr);
  // The form the script engine calls: the reference device as a handle (0: the screen).
  TMetafileCanvas(TMetafile* metafile, Integer referenceDevice);
  ~TMetafileCanvas() override;
  // Moves what was recorded so far into the metafile.
  void Flush();

  Integer GetDeviceCaps(int index) const override;
  using TCanvas::DrawText;
  using TCanvas::Ellipse;
  using TCanvas::PolyBezier;
  using TCanvas::Polygon;
  using TCanvas::Polyline;
  using TCanvas::Rectangle;
  void MoveTo(Integer x, Integer y) override;
  void LineTo(Integer x, Integer y) override;
  void ParallelLines(Integer x, Integer y, Integer x1, Integer y1, Integer first, Integer last, bool alongY) override;
  void Polyline(const TPoint* points, int count) override;
  void Polygon(const TPoint* points, int count) override;
  void PolyBezier(const TPoint* points, int count) override;
  void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) override;
  void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) override;
  void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) override;
  void Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) override;
  void Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) override;
  void Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void DrawFocusRect(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void PatBlt(Integer x, Integer y, Integer width, Integer height, TCopyMode rop) override;
  void FillRgn(const TRegion& rgn) override;
  void FrameRgn(const TRegion& rgn, Integer width, Integer height) override;
  void DrawEdge(TRect& r, Cardinal edge, Cardinal flags) override;
  void DrawFrameControl(const TRect& r, Cardinal kind, Cardinal state) override;
  void FloodFill(Integer x, Integer y, TColor color, TFillStyle fillStyle) override;
  TColor GetPixel(Integer x, Integer y) override;
  void SetPixelColor(Integer x, Integer y, TColor color) override;
  void TextOut(Integer x, Integer y, const String& text) override;
  void TextRect(const TRect& rect, Integer x, Integer y, const String& text) override;
  void ExtTextOut(Integer x, Integer y, Cardinal options, const TRect* rect, StringView text,
                  const Integer* dx) override;
  Integer DrawText(String& text, TRect& rect, Cardinal format) override;
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) override;
  void StretchBlt(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TCopyMode rop) override;
  Integer SaveDC() override;
  bool RestoreDC(Integer level) override;
  int IntersectClipRect(Integer left, Integer top, Integer right, Integer bottom) override;
  int ExcludeClipRect(Integer left, Integer top, Integer right, Integer bottom) override;
  int SelectClipRgn(const TRegion* rgn) override;
  int ExtSelectClipRgn(const TRegion* rgn, int mode) override;
  TPoint SetWindowOrg(Integer x, Integer y) override;
  TPoint SetViewportOrg(Integer x, Integer y) override;

 private:
  void Record(std::unique_ptr<TMetafileRecord> r);
  void SyncState();
  // Records a figure given by its points (in logical units) and widens the bounds by them.
  void RecordPoints(TMfRec Kind, const TPoint* Points, int Count);
  TMetafile* FMetafile;
  std::unique_ptr<TMetafile> FPending;
  Integer FRefDpiX, FRefDpiY, FRefWidth, FRefHeight;
  struct TRecordedState;
  std::unique_ptr<TRecordedState> FLast;
};

// ---------------------------------------------------------------------------------------
// TPicture and the format registry
// ---------------------------------------------------------------------------------------

// Holds one graphic of any registered class. LoadFromFile chooses the class by the file's
// extension (raises EInvalidGraphic "Unknown picture file extension (.xyz)" for none);
// LoadFromStream recognises the format by its signature.
class TPicture : public TPersistent {
  FENWIC_CLASS(TPicture, TPersistent)
 public:
  TPicture();
  ~TPicture() override;
  void Assign(const TObject* source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Copies value (nullptr empties the picture).
  void SetGraphic(TGraphic* value);
  // Takes ownership of a graphic.
  void TakeGraphic(std::unique_ptr<TGraphic> value);
  // The graphic as a bitmap / icon / metafile; replaces a graphic of another class by an
  // empty one of that class.
  TBitmap* Bitmap();
  TIcon* Icon();
  TMetafile* Metafile();
  Integer Width() const;
  Integer Height() const;

  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);
  // Recognises BMP, JPEG, PNG, GIF, ICO, WMF/EMF and our metafile by their first bytes;
  // raises EInvalidGraphic for unknown data.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);

  // Streams the graphic as the "Data" property: its class name (a length byte and the
  // name) and the graphic's data.
  void DefineProperties(TFiler* filer) override;
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);

  // The registry of file formats: extension (without the dot, case-insensitive),
  // description and class. Registering an extension again replaces it.
  static void RegisterFileFormat(const String& extension, const String& description, TGraphicClass cls);
  static void UnregisterGraphicClass(TGraphicClass cls);
  static TGraphicClass FindGraphicClassByExtension(const String& extension);
  // Graphic classes by class name ("TBitmap", "TPngImage", "TPNGObject", ...).
  static void RegisterGraphicClass(TGraphicClass cls, TGraphic* (*factory)());
  static TGraphicClass FindGraphicClass(const String& className);
  // "All (*.bmp;*.png;...)|*.bmp;...|Bitmaps (*.bmp)|*.bmp|..." for open dialogs.
  static String GraphicFilter(TGraphicClass baseClass = nullptr);

  TNotifyEvent OnChange;

 protected:
  void Changed(TObject* sender);
  std::unique_ptr<TGraphic> FGraphic;
};

// ---------------------------------------------------------------------------------------
// Image lists
// ---------------------------------------------------------------------------------------

enum TDrawingStyle : Byte { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : Byte { itImage, itMask };

// A list of equally sized images, each with a mask (white = transparent). Draw with
// Enabled false draws the image greyed (the platform's disabled look: the shape embossed in
// clBtnHighlight and clBtnShadow).
class TImageList : public TComponent {
  FENWIC_CLASS(TImageList, TComponent)
 public:
  explicit TImageList(TComponent* owner = nullptr);
  TImageList(Integer width, Integer height);
  ~TImageList() override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetWidth(Integer value);
  void SetHeight(Integer value);
  void SetSize(Integer width, Integer height);
  Integer Count() const { return Integer(FImages.size()); }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor value) { FBkColor = value; }
  bool Masked() const { return FMasked; }
  void SetMasked(bool value) { FMasked = value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle value) { FDrawingStyle = value; }

  // Adds an image (split into Width-wide pieces when it is wider) with an optional mask;
  // returns the index of the first image added.
  Integer Add(TBitmap* image, TBitmap* mask);
  // Adds with the pixels of MaskColor transparent (clDefault: the bottom-left pixel).
  Integer AddMasked(TBitmap* image, TColor maskColor);
  Integer AddIcon(TIcon* icon);
  void Insert(Integer index, TBitmap* image, TBitmap* mask);
  void Replace(Integer index, TBitmap* image, TBitmap* mask);
  void Delete(Integer index);
  void Move(Integer curIndex, Integer newIndex);
  void Clear();
  // Copies image Index into Image (resized to the list's size); false for a bad index.
  bool GetBitmap(Integer index, TBitmap* image);

  void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled = true);
  void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, TDrawingStyle style,
            TImageType type, bool enabled = true);

  TNotifyEvent OnChange;

 private:
  struct TEntry;
  void CheckIndex(Integer index) const;
  void Changed();
  Integer FWidth = 16, FHeight = 16;
  TColor FBkColor = clNone;
  bool FMasked = true;
  TDrawingStyle FDrawingStyle = dsNormal;
  std::vector<std::unique_ptr<TEntry>> FImages;
};

// ---------------------------------------------------------------------------------------
// Canvases on files
// ---------------------------------------------------------------------------------------

// A canvas writing a PDF file: pages of PageWidth x PageHeight pixels at Dpi. Text stays
// text with its font embedded when the application object of the UI layer exists (it
// provides the font database); without it text is written as glyph outlines. NewPage
// starts the next page; the file is complete when the canvas is destroyed or EndDoc is
// called. TECHNOLOGY is DT_RASPRINTER.
class TPdfCanvas : public TCanvas {
  FENWIC_CLASS(TPdfCanvas, TCanvas)
 public:
  TPdfCanvas(const String& fileName, Integer pageWidth, Integer pageHeight, Integer dpi);
  ~TPdfCanvas() override;
  void NewPage();
  void EndDoc();
  Integer PageCount() const { return FPageCount; }
  Integer GetDeviceCaps(int index) const override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  Integer FPageCount = 0;
};

// Creates a 24-bit bitmap of the given size filled white (a common helper for tests and
// measuring canvases).
std::unique_ptr<TBitmap> CreateWhiteBitmap(Integer width, Integer height);
