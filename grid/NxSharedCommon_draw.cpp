// The grid's drawing routines: blending, gradients, text, glyphs, masks, geometry, buttons,
// focus frames and check boxes.
#include "fenwic_build_paths.h"
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "grid/NxSharedCommon.h"
#include "grid/NxThemesSupport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ExtCtrls.h"

namespace {

TColorRef Rgb(TColor C) { return ColorToRGB(C); }

// Geometry larger than any device: drawing loops are bounded by the clip box.
TRect Bounded(TCanvas* Canvas, const TRect& R) {
  TRect clip;
  Canvas->GetClipBox(clip);
  // Without overlap the result is inverted (Left beyond Right or Top beyond Bottom), and a loop
  // over that axis then runs zero times.
  TRect r{std::max(R.Left, clip.Left), std::max(R.Top, clip.Top), std::min(R.Right, clip.Right),
          std::min(R.Bottom, clip.Bottom)};
  return r;
}

// The path is anchored at the source tree when the build defines it; otherwise it depends on the
// current working directory. The trailing slash lets callers append a file name directly.
String ResourceDir(const char* sub) {
#ifdef FENWIC_SOURCE_DIR
  return Utf8ToString(std::string(FENWIC_SOURCE_DIR) + "/resources/" + sub + "/");
#else
  return Utf8ToString(std::string("resources/") + sub + "/");
#endif
}

}  // namespace

// --- colours ---------------------------------------------------------------------------------

TColor TGraphicsProvider::BlendColor(TColor Color1, TColor Color2, Integer Amount) {
  if (Amount < 0 || Amount > 255)
    throw ERangeError(Format(u"Blend amount %d outside 0..255", {Amount}));
  TColorRef c1 = Rgb(Color1), c2 = Rgb(Color2);
  // The weights add up to 255 while the sum is divided by 256, so results round down: channels 200
  // and 100 with Amount 128 give (25600 + 12700) / 256 = 149.
  unsigned a = static_cast<unsigned>(Amount), b = 255 - a;
  // Red and blue together, green on its own (the same results as per channel).
  unsigned rb = ((c1 & 0xFF00FFu) * a + (c2 & 0xFF00FFu) * b) >> 8;
  // A channel sum is at most 255 x 255 = 65025, below 65536, so red cannot carry into blue and the
  // whole product stays within 32 bits.
  unsigned g = ((c1 & 0x00FF00u) * a + (c2 & 0x00FF00u) * b) >> 8;
  // The masks drop the fraction bits that the shift moved into the neighbouring channel's place.
  return static_cast<TColor>((rb & 0xFF00FFu) | (g & 0x00FF00u));
}

// Here the number weights Color2, while Amount in the integer overload weights Color1. The
// argument's type picks the overload: 1.0 gives Color2 exactly, whereas the integer 1 gives Color1
// a weight of 1 in 256.
TColor TGraphicsProvider::BlendColor(TColor Color1, TColor Color2, double Ratio) {
  TColorRef c1 = Rgb(Color1), c2 = Rgb(Color2);
  auto ch = [&](int shift) {
    double v = ((c2 >> shift) & 0xFF) * Ratio + ((c1 >> shift) & 0xFF) * (1 - Ratio);
    double r = std::nearbyint(v);  // halves to even in the default rounding mode
    // A Ratio outside 0..1 can push a channel out of range; clamping keeps it from spilling into
    // the next channel's bits.
    return static_cast<unsigned>(std::clamp(r, 0.0, 255.0));
  };
  return static_cast<TColor>(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

// W1 is the weight of C1 and follows the integer overload's rules, including ERangeError outside
// 0..255.
TColor TMaskProvider::MixColors(TColor C1, TColor C2, Integer W1) { return TGraphicsProvider::BlendColor(C1, C2, W1); }

Integer TMaskProvider::GetColorLevel(TColor C) {
  TColorRef c = Rgb(C);
  // Brightness with weights that add up to 256, so white gives exactly 255 and black 0; pure green
  // gives 151 x 255 / 256 = 150.
  return static_cast<Integer>((77 * GetRValue(c) + 151 * GetGValue(c) + 28 * GetBValue(c)) / 256);
}

void TMaskProvider::GetRGB(TColor C, Byte& R, Byte& G, Byte& B) {
  TColorRef c = Rgb(C);
  R = GetRValue(c);
  G = GetGValue(c);
  B = GetBValue(c);
}

// --- gradients ---------------------------------------------------------------------------------

void TGraphicsProvider::DrawGradient(TCanvas* Canvas, TRect ARect, TColor FromColor, TColor ToColor) {
  if (!Canvas) return;
  Integer h = ARect.Bottom - ARect.Top;
  if (h <= 0 || ARect.Right <= ARect.Left) return;
  // Only rows inside the clip box are drawn, which keeps a huge rectangle from costing one line
  // per row of its full height.
  TRect vis = Bounded(Canvas, ARect);
  TColor saved = Canvas->Pen()->Color();
  for (Integer y = vis.Top; y < vis.Bottom; ++y) {
    // Counted from the full rectangle's top, not the visible part's, so a partial repaint gives
    // each row the same colour as a full one. With h = 100, row 50 gets ratio 0.5 and the last row
    // 0.99, just short of ToColor.
    Integer i = y - ARect.Top;
    Canvas->Pen()->SetColor(BlendColor(FromColor, ToColor, static_cast<double>(i) / h));
    // The line reaches one pixel past the visible area on either side but never leaves ARect.
    // LineTo leaves out its end point, so ending at Right paints up to Right - 1.
    Canvas->MoveTo(std::max(ARect.Left, vis.Left - 1), y);
    Canvas->LineTo(std::min(ARect.Right, vis.Right + 1), y);
  }
  Canvas->Pen()->SetColor(saved);
}

// The colour changes from left to right, drawn as one vertical line per column; otherwise it works
// as DrawGradient does, with the axes exchanged.
void TGraphicsProvider::DrawVertGradient(TCanvas* Canvas, TRect ARect, TColor FromColor, TColor ToColor) {
  if (!Canvas) return;
  Integer w = ARect.Right - ARect.Left;
  if (w <= 0 || ARect.Bottom <= ARect.Top) return;
  TRect vis = Bounded(Canvas, ARect);
  TColor saved = Canvas->Pen()->Color();
  for (Integer x = vis.Left; x < vis.Right; ++x) {
    // Measured from the full rectangle's left edge, so the colours do not shift when only some
    // columns are visible.
    Integer i = x - ARect.Left;
    Canvas->Pen()->SetColor(BlendColor(FromColor, ToColor, static_cast<double>(i) / w));
    Canvas->MoveTo(x, std::max(ARect.Top, vis.Top - 1));
    Canvas->LineTo(x, std::min(ARect.Bottom, vis.Bottom + 1));
  }
  Canvas->Pen()->SetColor(saved);
}

// --- text ----------------------------------------------------------------------------------------

namespace {
Cardinal AlignFlag(TAlignment A) { return A == taRightJustify ? DT_RIGHT : A == taCenter ? DT_CENTER : DT_LEFT; }
}  // namespace

void DrawTextAligned(TCanvas* Canvas, TRect Rect, TAlignment Alignment, bool RightToLeft, const String& Text) {
  if (!Canvas || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  // DT_VCENTER takes effect only together with DT_SINGLELINE; text that is too wide ends in an
  // ellipsis.
  Cardinal flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignFlag(Alignment);
  if (RightToLeft) flags |= DT_RTLREADING;
  // A clear brush keeps the text background from being filled, so whatever was painted before
  // stays visible between the letters.
  Canvas->Brush()->SetStyle(bsClear);
  String t = Text;
  Canvas->DrawText(t, Rect, flags);
  // The style becomes solid whatever it was on entry, so a caller using another brush style must
  // set it again.
  Canvas->Brush()->SetStyle(bsSolid);
}

void TGraphicsProvider::DrawTextRect(TCanvas* Canvas, TRect ARect, TAlignment Alignment, const String& Text,
                                     TBiDiMode BiDiMode) {
  // Any mode other than bdLeftToRight selects right-to-left reading here, whereas
  // DrawWrapedTextRect reacts to bdRightToLeft alone.
  DrawTextAligned(Canvas, ARect, Alignment, BiDiMode != bdLeftToRight, Text);
}

void TGraphicsProvider::DrawWrapedTextRect(TCanvas* Canvas, TRect ARect, TAlignment Alignment,
                                           TVerticalAlignment VerticalAlignment, bool WordWrap, const String& Text,
                                           TBiDiMode BiDiMode) {
  if (!Canvas || ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top) return;
  Cardinal flags = DT_NOPREFIX | AlignFlag(Alignment);
  if (BiDiMode == bdRightToLeft) flags |= DT_RTLREADING;
  Canvas->Brush()->SetStyle(bsClear);
  String t = Text;
  if (WordWrap) {
    // The measuring call changes the rectangle it receives, so it gets a copy and ARect keeps the
    // real bounds.
    TRect calc = ARect;
    String m = Text;
    Canvas->DrawText(m, calc, flags | DT_WORDBREAK | DT_CALCRECT);
    Integer th = calc.Bottom - calc.Top;
    // DrawText aligns vertically only for single lines, so wrapped text is placed by moving the
    // top edge. For a rectangle from 10 to 50 and text 20 high, bottom alignment starts at 30 and
    // centring at 10 + (50 - 30) / 2 = 20. Text taller than the rectangle starts above it when
    // bottom-aligned.
    if (VerticalAlignment == taAlignBottom) ARect.Top = ARect.Bottom - th;
    else if (VerticalAlignment == taVerticalCenter)
      ARect.Top = ARect.Top + static_cast<Integer>(std::lround((ARect.Bottom - (ARect.Top + th)) / 2.0));
    Canvas->DrawText(t, ARect, flags | DT_WORDBREAK);
  } else {
    flags |= DT_SINGLELINE;
    if (VerticalAlignment == taAlignBottom) flags |= DT_BOTTOM;
    else if (VerticalAlignment == taVerticalCenter) flags |= DT_VCENTER;
    Canvas->DrawText(t, ARect, flags);
  }
  Canvas->Brush()->SetStyle(bsSolid);
}

void DrawVerticalText(TCanvas* Canvas, TRect Rect, const String& Text, bool MultiLine) {
  if (!Canvas || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  Integer savedOrientation = Canvas->Font()->Orientation();
  // The orientation is in tenths of a degree, so 900 is a quarter turn.
  Canvas->Font()->SetOrientation(900);
  Canvas->Brush()->SetStyle(bsClear);
  auto drawLine = [&](const String& line, const TRect& r) {
    // Turned 90 degrees counter-clockwise: the text runs upward from the rectangle's bottom.
    Canvas->TextOut(r.Left, r.Bottom, line);
  };
  // Lines are split at carriage returns; text with line feeds alone is drawn as one piece.
  if (MultiLine && Text.find(u'\r') != String::npos) {
    Integer h = Canvas->TextHeight(u"Wg");
    std::size_t start = 0;
    TRect r = Rect;
    // The bound includes the text's size, so a closing carriage return still yields a last, empty
    // line; substr accepts that start position.
    while (start <= Text.size()) {
      std::size_t end = Text.find(u'\r', start);
      String line = Text.substr(start, end == String::npos ? String::npos : end - start);
      // Drops the line feed of a CR LF pair, which the split leaves at the start of the following
      // piece.
      if (!line.empty() && line[0] == u'\n') line.erase(0, 1);
      drawLine(line, r);
      r.Left += h;
      // Each line is a column to the right of the one before. With a rectangle from 0 to 40 and h
      // = 16, columns start at 0, 16 and 32, and the loop ends before 48.
      if (end == String::npos || r.Left >= Rect.Right) break;
      start = end + 1;
    }
  } else {
    drawLine(Text, Rect);
  }
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Font()->SetOrientation(savedOrientation);
}

// --- images --------------------------------------------------------------------------------------

namespace {
// Mixes a W x H picture at (X, Y) into the canvas: the canvas area under it (cut to the clip
// box) is copied, MixRow(picture row, first picture column, end picture column, copied row)
// blends each row of the copy, and the copy is drawn back. False when the canvas pixels
// cannot be read back (a window's canvas).
template <class RowMixer>
bool MixIntoCanvas(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H, RowMixer MixRow) {
  TRect clip;
  Canvas->GetClipBox(clip);
  Integer x0 = std::max(X, clip.Left), y0 = std::max(Y, clip.Top);
  // The sums are formed in 64 bits, because a position near the integer limit plus the size would
  // overflow before the clip box could cut it.
  Integer x1 = std::min<long long>((long long)X + W, clip.Right), y1 = std::min<long long>((long long)Y + H, clip.Bottom);
  // A picture wholly outside the clip box counts as done, so the caller does not go on to its
  // fallback drawing.
  if (x1 <= x0 || y1 <= y0) return true;
  // The copy has three bytes per pixel, which is why the row mixers advance their target by 3.
  TBitmap under(x1 - x0, y1 - y0, pf24bit);
  try {
    under.Canvas()->CopyRect(TRect{0, 0, x1 - x0, y1 - y0}, Canvas, TRect{x0, y0, x1, y1});
  } catch (const Exception&) {
    // Nothing has been drawn yet at this point, so the caller's fallback starts from an unchanged
    // canvas.
    return false;
  }
  // Canvas positions become picture positions here: with X = -5, W = 16 and a clip box starting at
  // 0, x0 is 0 and x1 is 11, so MixRow receives columns 5 to 16, the end excluded.
  for (Integer y = y0; y < y1; ++y) MixRow(y - Y, x0 - X, x1 - X, under.ScanLine(y - y0));
  Canvas->Draw(x0, y0, &under);
  return true;
}

// MixColors of one channel: (a x Level + b x (255 - Level)) / 256, truncated.
inline Byte MixChannel(unsigned A, unsigned B, unsigned Level) {
  // The sum never exceeds 255 x 255 = 65025, so the shifted value fits a byte.
  return static_cast<Byte>((A * Level + B * (255 - Level)) >> 8);
}
}  // namespace

void TGraphicsProvider::DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap) {
  if (!Canvas || !Bitmap || Bitmap->Empty()) return;
  // pfDevice bitmaps take the alpha path as well; any other format is left to the canvas.
  if (Bitmap->PixelFormat() != pf32bit && Bitmap->PixelFormat() != pfDevice) {
    Canvas->Draw(X, Y, Bitmap);
    return;
  }
  // The canvas area under the glyph, mixed pixel by pixel with the glyph by its alpha.
  bool mixed = MixIntoCanvas(Canvas, X, Y, Bitmap->Width(), Bitmap->Height(),
                             [&](Integer row, Integer from, Integer to, Byte* d) {
                               // Four bytes per pixel with alpha last. The mixer multiplies the
                               // colours by alpha itself, so the bitmap is expected to hold them
                               // unmultiplied.
                               const Byte* s = Bitmap->ScanLine(row) + 4 * from;
                               for (Integer x = from; x < to; ++x, s += 4, d += 3)
                                 for (int k = 0; k < 3; ++k) d[k] = MixChannel(s[k], d[k], s[3]);
                             });
  // A canvas whose pixels cannot be read back: the device blends the alpha.
  if (!mixed) Canvas->Draw(X, Y, Bitmap);
}

void TMaskProvider::DrawMaskedImage(TCanvas* Canvas, Integer Left, Integer Top, TBitmap* Image, TBitmap* Mask) {
  if (!Image || !Mask) throw EInvalidGraphic(u"Image and Mask size differ");
  if (Image->Width() != Mask->Width() || Image->Height() != Mask->Height())
    throw Exception(u"Image and Mask size differ");
  // Both bitmaps need three bytes per pixel for the row steps below. The conversion comes before
  // the canvas check, so it happens even when Canvas is null.
  Image->SetPixelFormat(pf24bit);
  Mask->SetPixelFormat(pf24bit);
  if (!Canvas || Image->Empty()) return;
  bool mixed = MixIntoCanvas(Canvas, Left, Top, Image->Width(), Image->Height(),
                             [&](Integer row, Integer from, Integer to, Byte* d) {
                               const Byte* s = Image->ScanLine(row) + 3 * from;
                               const Byte* m = Mask->ScanLine(row) + 3 * from;
                               for (Integer x = from; x < to; ++x, s += 3, m += 3, d += 3) {
                                 // The mask pixel's brightness, weighted as in GetColorLevel,
                                 // serves as the image's share: a white mask gives level 255 and
                                 // favours the image, a black one gives 0 and favours the canvas.
                                 unsigned level = (77u * m[2] + 151u * m[1] + 28u * m[0]) / 256;  // BGR
                                 for (int k = 0; k < 3; ++k) d[k] = MixChannel(s[k], d[k], level);
                               }
                             });
  // A canvas whose pixels cannot be read back: the image alone.
  if (!mixed) Canvas->Draw(Left, Top, Image);
}

void DrawBitmapFromRes(TCanvas* Canvas, Integer X, Integer Y, const String& ResStr, bool Transparent) {
  namespace fs = std::filesystem;
  String dir = ResourceDir("grid");
  String found;
  // The order matters: when both files exist, the .bmp is used.
  for (const char* ext : {".bmp", ".png"}) {
    String p = dir + ResStr + Utf8ToString(ext);
    std::error_code ec;
    // An empty name or one containing a slash matches no file and ends in EResNotFound. With the
    // error code passed in, a failed file lookup counts as absent instead of throwing a filesystem
    // exception.
    if (!ResStr.empty() && ResStr.find(u'/') == String::npos && fs::exists(StringToUtf8(p), ec)) {
      found = p;
      break;
    }
  }
  if (found.empty()) throw EResNotFound(Format(u"Resource %s not found", {ResStr}));
  TPicture pic;
  pic.LoadFromFile(found);  // EInvalidGraphic for a damaged picture
  TBitmap bmp;
  bmp.Assign(pic.Graphic());
  // Must come before the transparent pixel is read, since an empty bitmap has no bottom row.
  if (bmp.Empty()) return;
  if (Transparent) {
    bmp.SetTransparentColor(bmp.Canvas()->Pixel(0, bmp.Height() - 1));
    bmp.SetTransparent(true);
  }
  // The canvas is checked only here, so a missing or damaged picture raises its exception even
  // without a canvas.
  if (Canvas) Canvas->Draw(X, Y, &bmp);
}

void DrawImageFromRes(TCanvas* Canvas, Integer X, Integer Y, const String& ResStr) {
  DrawBitmapFromRes(Canvas, X, Y, ResStr, true);
}

// --- geometry ----------------------------------------------------------------------------------

double TCalcProvider::GetRatio(double Value, double Max) { return Value / Max * 100; }

// True as soon as the rectangles overlap or merely share an edge; the guest need not lie inside
// the host. Spans 0..10 and 10..20 meet at 10 and pass.
bool TCalcProvider::IsRectInRect(const TRect& GuestRect, const TRect& HostRect) {
  return !(GuestRect.Right < HostRect.Left || GuestRect.Left > HostRect.Right || GuestRect.Bottom < HostRect.Top ||
           GuestRect.Top > HostRect.Bottom);
}

TPoint TCalcProvider::PosInRect(Integer Width, Integer Height, Integer Margin, const TRect& ARect,
                                TAlignment Alignment, TVerticalAlignment VerticalAlignment) {
  // Computed in 64 bits, so extreme rectangles cannot overflow on the way; the result is clamped
  // to the integer range at the end.
  long long x, y;
  switch (Alignment) {
    case taRightJustify: x = (long long)ARect.Right - Width - Margin; break;
    // Centring ignores Margin and halves both widths separately: 13 in a span from 0 to 20 gives
    // 10 - 6 = 4. An item wider than the rectangle starts left of it.
    case taCenter: x = ARect.Left + ((long long)ARect.Right - ARect.Left) / 2 - Width / 2; break;
    default: x = (long long)ARect.Left + Margin; break;
  }
  switch (VerticalAlignment) {
    case taAlignBottom: y = (long long)ARect.Bottom - Height - Margin; break;
    case taVerticalCenter: y = ARect.Top + ((long long)ARect.Bottom - ARect.Top) / 2 - Height / 2; break;
    default: y = (long long)ARect.Top + Margin; break;
  }
  return TPoint{static_cast<Integer>(std::clamp<long long>(x, INT32_MIN, INT32_MAX)),
                static_cast<Integer>(std::clamp<long long>(y, INT32_MIN, INT32_MAX))};
}

TRect TCalcProvider::ResizeRect(const TRect& ARect, Integer DeltaLeft, Integer DeltaTop, Integer DeltaRight,
                                Integer DeltaBottom) {
  return TRect{ARect.Left + DeltaLeft, ARect.Top + DeltaTop, ARect.Right + DeltaRight, ARect.Bottom + DeltaBottom};
}

void TCalcProvider::SetClipingPolygon(TCanvas* Canvas, const std::vector<TPoint>& Points) {
  if (!Canvas) return;
  // Unlike ClipToRect, this does not subtract the window origin, so the points must already be in
  // the clip region's coordinates.
  TRegion r = TRegion::FromPolygon(Points, WINDING);
  Canvas->SelectClipRgn(&r);
}

void ClipToRect(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  TPoint org = Canvas->GetWindowOrg();
  // With a window origin of 10, a left edge at 30 becomes 20.
  TRect r{Rect.Left - org.X, Rect.Top - org.Y, Rect.Right - org.X, Rect.Bottom - org.Y};
  TRegion rgn(r);
  Canvas->SelectClipRgn(&rgn);
}

bool PointsDiffer(const TPoint& P1, const TPoint& P2, Integer Tolerance) {
  // Each axis is tested on its own and the limit is inclusive: with Tolerance 4, a distance of 4
  // does not count as different, 5 does. The 64-bit difference cannot overflow.
  return std::llabs((long long)P1.X - P2.X) > Tolerance || std::llabs((long long)P1.Y - P2.Y) > Tolerance;
}

// --- controls ----------------------------------------------------------------------------------

void TGraphicsProvider::DrawButton(TCanvas* Canvas, TRect ARect, bool OldStyle) {
  if (!Canvas || ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top) return;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBtnFace);
  // The face leaves out the outermost pixel on each side, which the one-pixel frame then fills.
  Canvas->FillRect(TRect{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1});
  Frame3D(Canvas, ARect, clBtnHighlight, OldStyle ? clWindowFrame : clBtnShadow, 1);
}

void TGraphicsProvider::DrawFocused(TCanvas* Canvas, TRect R, bool XPStyle) {
  if (!Canvas) return;
  // This style is a plain frame in the highlight colour, and the brush keeps that colour
  // afterwards; the dotted style below restores what it changes.
  if (XPStyle) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->FrameRect(R);
    return;
  }
  TColor bk = Canvas->Brush()->Color();
  TColor text = Canvas->Font()->Color();
  // Fixed black and white make the focus pattern independent of the colours the caller has
  // selected.
  Canvas->Brush()->SetColor(clBlack);
  Canvas->Font()->SetColor(clWhite);
  Canvas->DrawFocusRect(R);
  Canvas->Brush()->SetColor(bk);
  Canvas->Font()->SetColor(text);
}

void TGraphicsProvider::DrawCheckBox(TWinControl* Handle, TCanvas* Canvas, TRect ARect, TAlignment Alignment,
                                     TVerticalAlignment VerticalAlignment, bool Checked, bool Grayed, bool Hover) {
  if (!Canvas) return;
  if (ThemesAvailable()) {
    TPoint p = TCalcProvider::PosInRect(13, 13, 2, ARect, Alignment, VerticalAlignment);
    Integer state;
    // Grayed takes precedence over Checked here, so a box with both set shows the mixed state.
    if (Grayed) state = Hover ? CBS_MIXEDHOT : CBS_MIXEDNORMAL;
    else if (Checked) state = Hover ? CBS_CHECKEDHOT : CBS_CHECKEDNORMAL;
    else state = Hover ? CBS_UNCHECKEDHOT : CBS_UNCHECKEDNORMAL;
    DrawThemedBackground(Handle, Canvas, TRect{p.X, p.Y, p.X + 13, p.Y + 13}, state, BP_CHECKBOX, u"Button");
    return;
  }
  // The unthemed box is 11 pixels wide instead of 13. Hover has no effect on this path, and Grayed
  // only changes the fill, so a grayed box can still show a tick.
  TPoint p = TCalcProvider::PosInRect(11, 11, 2, ARect, Alignment, VerticalAlignment);
  TRect box{p.X, p.Y, p.X + 11, p.Y + 11};
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Grayed ? clBtnFace : clWindow);
  Canvas->FillRect(box);
  // FrameRect paints with the brush, so its colour changes between fill and frame; the frame comes
  // second because it covers the fill's outer pixels.
  Canvas->Brush()->SetColor(clBtnShadow);
  Canvas->FrameRect(box);
  if (Checked) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(clWindowText);
    Integer X = p.X, Y = p.Y;
    // The same tick is drawn three times, each one pixel lower, giving a stroke three pixels high.
    // Its lowest point is Y + 8, which stays inside the frame at Y + 10.
    for (Integer k = 0; k < 3; ++k) {
      Canvas->MoveTo(X + 2, Y + 4 + k);
      Canvas->LineTo(X + 4, Y + 6 + k);
      Canvas->LineTo(X + 9, Y + 1 + k);
    }
  }
}
