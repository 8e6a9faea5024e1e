/*
 * Renders report pages onto bitmaps and saves them as JPEG or TIFF, with a dialog for the
 * settings. Start fixes the scale and the target, StartPage, ExportObject and FinishPage then
 * handle each page in turn, and Finish ends the run. Pages get a bitmap each or are stacked in one
 * tall bitmap, where FYOffset is the top of the current page and FBands records the page areas.
 * FinishImage crops the bitmap to the area the objects covered and hands it to the format's
 * SaveImage. The TIFF writer takes its rows directly from bitmap memory and can chain several
 * images in one file.
 */
#include "report/export/frxExportImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"
#include "report/engine/frxWindowUtils.h"
#include "report/export/frxrcExports.h"
#include "report/model/frxRes.h"
#include "report/model/frxUtils.h"

FENWIC_PUBLISHED(TfrxCustomImageExport, TfrxCustomExportFilter) {}

namespace {

// Writes Dpi (dots per inch) into the density fields of a JPEG's JFIF header, which the
// encoder leaves at 1:1 without units, so that readers print the picture at the size of the
// page it shows. A file without that header at its start is left as it is.
void SetJFIFDensity(Byte* P, size_t Size, Integer Dpi) {
  static const Byte kHead[] = {0xFF, 0xD8, 0xFF, 0xE0};
  // The highest byte touched is P[17], hence the minimum of 18. Marker, segment length, name and
  // version fill offsets 0 to 12, so the density unit is at 13.
  if (Size < 18 || std::memcmp(P, kHead, 4) != 0 || std::memcmp(P + 6, "JFIF\0", 5) != 0) return;
  // The segment length counts its own two bytes; 16 is the length of a JFIF header without a
  // thumbnail.
  if (((P[4] << 8) | P[5]) < 16) return;
  // Each density is a 16-bit field with the high byte first: 300 is 0x012C and is stored as 01 2C,
  // once for each direction.
  const unsigned d = unsigned(std::clamp<Integer>(Dpi, 1, 65535));
  P[13] = 1;  // dots per inch
  P[14] = Byte(d >> 8);
  P[15] = Byte(d & 0xFF);
  P[16] = Byte(d >> 8);
  P[17] = Byte(d & 0xFF);
}

}  // namespace

FENWIC_PUBLISHED(TfrxJPEGExport, TfrxCustomImageExport) {
  P.Prop(u"JPEGQuality", &TfrxJPEGExport::JPEGQuality, &TfrxJPEGExport::SetJPEGQuality).Default(90);
  P.Prop(u"CropImages", &TfrxJPEGExport::CropImages, &TfrxJPEGExport::SetCropImages).Default(false);
  P.Prop(u"Monochrome", &TfrxJPEGExport::Monochrome, &TfrxJPEGExport::SetMonochrome).Default(false);
}

FENWIC_PUBLISHED(TfrxTIFFExport, TfrxCustomImageExport) {
  P.Prop(u"CropImages", &TfrxTIFFExport::CropImages, &TfrxTIFFExport::SetCropImages).Default(false);
  P.Prop(u"Monochrome", &TfrxTIFFExport::Monochrome, &TfrxTIFFExport::SetMonochrome).Default(false);
  P.Prop(u"MultiImage", &TfrxTIFFExport::MultiImage, &TfrxTIFFExport::SetMultiImage).Default(false);
}

FENWIC_PUBLISHED(TfrxIMGExportDialog, TForm) {}

namespace {

// Bounds both sides of the bitmap that holds all pages in one picture. Bitmaps made for single
// pages are not held to it.
constexpr Integer kMaxTallSide = 30000;
constexpr const char16_t* kPageBackground = u"_pagebackground";
// Objects farther out than this (report units) are not on any page.
constexpr long double kMaxCoordinate = 1e7L;

// ---- little-endian output

struct TOut {
  // B.size() doubles as the offset of the next value, which is how WriteImage works out the
  // positions it stores in the directory.
  std::vector<Byte> B;
  void U16(Integer V) {
    B.push_back(Byte(V & 0xFF));
    B.push_back(Byte((V >> 8) & 0xFF));
  }
  void U32(Cardinal V) {
    for (int i = 0; i < 4; ++i) B.push_back(Byte((V >> (8 * i)) & 0xFF));
  }
  void Bytes(const void* P, size_t N) { B.insert(B.end(), static_cast<const Byte*>(P), static_cast<const Byte*>(P) + N); }
};

// Field type codes of the TIFF format: 16-bit and 32-bit unsigned numbers, a fraction made of two
// 32-bit numbers, and zero-terminated text.
constexpr Integer tSHORT = 3, tLONG = 4, tRATIONAL = 5, tASCII = 2;

// Weighted grey value from 0 to 25500; the weights add up to 100 and are not divided out, because
// results are just compared with each other.
Integer Brightness(TColorRef C) { return GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11; }

// The bounds lie inside the range of a 32-bit integer, so an oversized coordinate is pinned
// instead of overflowing in the conversion.
Integer RoundClamped(long double V) {
  if (V > 2e9L) V = 2e9L;
  if (V < -2e9L) V = -2e9L;
  return Integer(Round(Extended(V)));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TIFF writer

TfrxTIFFSource frxBitmapTIFFSource(TBitmap* Bitmap) {
  // No pixels are copied: Bits points into the bitmap's own rows, so the source must be used
  // before the bitmap is freed or resized. WriteTIFF also relies on this to describe part of a
  // bitmap by moving Bits.
  TfrxTIFFSource s;
  if (!Bitmap || Bitmap->Empty()) return s;
  s.Width = Bitmap->Width();
  s.Height = Bitmap->Height();
  switch (Bitmap->PixelFormat()) {
    case pf1bit: s.BitCount = 1; break;
    case pf8bit: s.BitCount = 8; break;
    case pf24bit: s.BitCount = 24; break;
    default: s.BitCount = 32; break;
  }
  if (s.BitCount <= 8) s.ColorTable = Bitmap->Palette();
  s.Bits = Bitmap->ScanLine(0);
  s.Stride = Bitmap->BytesPerScanLine();
  s.BottomUp = false;
  return s;
}

TfrxTIFFWriter::TfrxTIFFWriter(TStream* Stream, Integer Resolution) : FStream(Stream), FResolution(Resolution) {}

// Writes one image in the order header (first image only), auxiliary values, pixels, directory. It
// then goes back to store the directory's offset at FPatch, so the stream must be able to seek.
// Returns false, with nothing written, for a source without pixels or with an unsupported depth.
bool TfrxTIFFWriter::WriteImage(const TfrxTIFFSource& S) {
  const Integer bits = S.BitCount;
  if (!S.Bits || S.Width <= 0 || S.Height <= 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const bool palette = bits == 4 || bits == 8, rgb = bits >= 16;
  const Int64 w = S.Width, h = S.Height;
  // Bytes per row in the file, without the padding that Stride may include: 10 pixels take 2 bytes
  // at 1 bit, 5 at 4 bits and 30 as RGB. Depths of 16 and above are all written as three bytes per
  // pixel.
  const Int64 rowBytes = bits == 1 ? (w + 7) / 8 : bits == 4 ? (w + 1) / 2 : bits == 8 ? w : w * 3;
  const Int64 stripBytes = rowBytes * h;

  TOut out;
  if (FImages == 0) {
    // Offsets inside a TIFF count from its header, while FPatch is a position in the stream.
    // Keeping FBase lets the picture begin in the middle of a stream.
    FBase = FStream->Position();
    out.Bytes("II*\0", 4);
    // A placeholder; the real offset of the first directory is written over it once the pixels are
    // out.
    out.U32(8);
    FPatch = FBase + 4;
  }
  const Int64 start = FStream->Position() - FBase;
  // Offsets are 32 bits wide, so the whole image has to end below 4 GB. The check comes before the
  // first write and leaves room for the values around the pixels; 1536 is the color map of an
  // 8-bit image, 3 * 256 entries of 2 bytes.
  if (start + stripBytes + 4096 + 1536 > Int64(0xFFFFFFFFu)) throw EWriteError(u"A TIFF picture cannot exceed 4 GB");
  auto rel = [&]() { return Cardinal(start + Int64(out.B.size())); };
  Cardinal colorMapAt = 0, xResAt = 0, yResAt = 0, bpsAt = 0, softwareAt = 0;
  if (palette) {
    colorMapAt = rel();
    const size_t n = size_t(1) << bits;
    // The color map holds all reds, then all greens, then all blues, as 16-bit values, so 255
    // becomes 65280. Entries missing from a short color table are written as black.
    for (int component = 0; component < 3; ++component)
      for (size_t i = 0; i < n; ++i) {
        TColorRef c = i < S.ColorTable.size() ? S.ColorTable[i] : 0;
        Byte v = component == 0 ? GetRValue(c) : component == 1 ? GetGValue(c) : GetBValue(c);
        out.U16(Integer(v) * 256);
      }
  }
  // The resolution is stored as a fraction over 10: 300 becomes 3000/10. A negative resolution
  // counts as 0.
  const Cardinal numerator = Cardinal(std::max<Integer>(FResolution, 0)) * 10u;
  xResAt = rel();
  out.U32(numerator);
  out.U32(10);
  yResAt = rel();
  out.U32(numerator);
  out.U32(10);
  if (rgb) {
    bpsAt = rel();
    out.U16(8);
    out.U16(8);
    out.U16(8);
  }
  softwareAt = rel();
  out.Bytes("DiraZezari", 11);  // with its terminating zero, as ASCII values end
  // The pixels follow directly after the buffer written next, so its end is the start of the
  // strip. Nothing may be added to the buffer in between.
  const Cardinal stripAt = rel();
  FStream->WriteBuffer(out.B.data(), Int64(out.B.size()));

  // The pixel rows, top row first, in pieces of about 1 MB.
  bool invert = false;
  // The directory declares 0 as black for 1-bit images. A bitmap whose color 0 is the brighter one
  // therefore has its bits flipped, or it would appear as a negative.
  if (bits == 1 && S.ColorTable.size() >= 2) invert = Brightness(S.ColorTable[0]) > Brightness(S.ColorTable[1]);
  // At least one row is taken even if it is longer than 1 MB. With rows of 7440 bytes a piece
  // holds 1048576 / 7440 = 140 rows.
  const Int64 rowsPerChunk = std::max<Int64>(1, (Int64(1) << 20) / std::max<Int64>(rowBytes, 1));
  std::vector<Byte> chunk(size_t(std::min<Int64>(rowsPerChunk, h) * rowBytes));
  for (Int64 y0 = 0; y0 < h; y0 += rowsPerChunk) {
    const Int64 rows = std::min(rowsPerChunk, h - y0);
    Byte* dst = chunk.data();
    for (Int64 y = y0; y < y0 + rows; ++y, dst += rowBytes) {
      // Rows are stored top first, so a bottom-up source is read from its last row backwards.
      const Byte* src = S.Bits + (S.BottomUp ? (h - 1 - y) : y) * Int64(S.Stride);
      switch (bits) {
        case 1:
          if (invert)
            for (Int64 i = 0; i < rowBytes; ++i) dst[i] = Byte(~src[i]);
          else
            std::memcpy(dst, src, size_t(rowBytes));
          break;
        case 4:
        case 8:
          std::memcpy(dst, src, size_t(rowBytes));
          break;
        case 16:
          for (Int64 x = 0; x < w; ++x) {
            // Five bits per color with red on top. Multiplying by 8 and adding 7 maps the highest
            // value 31 to 255.
            const Integer p = src[2 * x] | (src[2 * x + 1] << 8);
            dst[3 * x] = Byte(((p >> 10) & 31) * 8 + 7);
            dst[3 * x + 1] = Byte(((p >> 5) & 31) * 8 + 7);
            dst[3 * x + 2] = Byte((p & 31) * 8 + 7);
          }
          break;
        case 24:
          for (Int64 x = 0; x < w; ++x, src += 3) {
            // The source keeps blue first and TIFF wants red first, so the outer bytes change
            // places.
            dst[3 * x] = src[2];
            dst[3 * x + 1] = src[1];
            dst[3 * x + 2] = src[0];
          }
          break;
        default:
          for (Int64 x = 0; x < w; ++x, src += 4) {
            dst[3 * x] = src[2];
            dst[3 * x + 1] = src[1];
            dst[3 * x + 2] = src[0];
          }
          break;
      }
    }
    FStream->WriteBuffer(chunk.data(), rows * rowBytes);
  }

  // The IFD, on a word boundary.
  out.B.clear();
  Int64 here = FStream->Position() - FBase;
  if (bits == 1) {
    out.U32(0);
    here += 4;
  }
  if (here % 2) {
    out.B.push_back(0);
    ++here;
  }
  const Cardinal ifdAt = Cardinal(here);
  // A single 16-bit value sits in the first two bytes of the four-byte value field. For values
  // that do not fit there, such as the three sample sizes or the color map, Value is the offset
  // where they were written earlier.
  auto entry = [&](Integer Tag, Integer Type, Cardinal Count, Cardinal Value) {
    out.U16(Tag);
    out.U16(Type);
    out.U32(Count);
    if (Type == tSHORT && Count == 1) {
      out.U16(Integer(Value));
      out.U16(0);
    } else {
      out.U32(Value);
    }
  };
  // The 16-bit form ends at 65535; a longer side is stored as a 32-bit number.
  auto dimension = [&](Integer Tag, Int64 V) {
    if (V > 65535) entry(Tag, tLONG, 1, Cardinal(V));
    else entry(Tag, tSHORT, 1, Cardinal(V));
  };
  // This count has to match the entries below: 12 common ones up to the resolutions plus two more
  // give 14, and RGB and palette images each add one. The entries must stay in ascending tag
  // order, as TIFF requires.
  out.U16(bits == 1 ? 14 : 15);
  entry(254, tLONG, 1, 0);
  dimension(256, w);
  dimension(257, h);
  if (rgb) entry(258, tSHORT, 3, bpsAt);
  else entry(258, tSHORT, 1, Cardinal(bits));
  entry(259, tSHORT, 1, 1);
  entry(262, tSHORT, 1, bits == 1 ? 1 : palette ? 3 : 2);
  entry(273, tLONG, 1, stripAt);
  entry(277, tSHORT, 1, rgb ? 3 : 1);
  // Rows per strip equals the height, so the image is a single strip and one offset and one byte
  // count are enough.
  entry(278, tLONG, 1, Cardinal(h));
  entry(279, tLONG, 1, Cardinal(stripBytes));
  entry(282, tRATIONAL, 1, xResAt);
  entry(283, tRATIONAL, 1, yResAt);
  if (rgb) entry(284, tSHORT, 1, 1);
  entry(296, tSHORT, 1, 2);
  // The count is the length of the text written above including its zero; the two have to change
  // together.
  entry(305, tASCII, 11, softwareAt);
  if (palette) entry(320, tSHORT, 3u << bits, colorMapAt);
  // Position of the link to the next directory: past the 2-byte count and the 12-byte entries, so
  // 182 bytes into a directory of 15. It holds 0, the end of the chain, until another image is
  // written.
  const Int64 nextField = FBase + Int64(ifdAt) + 2 + 12 * (bits == 1 ? 14 : 15);
  out.U32(0);
  FStream->WriteBuffer(out.B.data(), Int64(out.B.size()));

  // The IFD's offset into the header or into the previous image's next-IFD field.
  const Int64 end = FStream->Position();
  FStream->SetPosition(FPatch);
  Cardinal v = ifdAt;
  Byte le[4] = {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)};
  FStream->WriteBuffer(le, 4);
  FStream->SetPosition(end);
  FPatch = nextField;
  ++FImages;
  return true;
}

// ---------------------------------------------------------------------------------------
// TfrxCustomImageExport

TfrxCustomImageExport::TfrxCustomImageExport(TComponent* AOwner) : TfrxCustomExportFilter(AOwner) {
  frxrcExportsStartup();
}

TfrxCustomImageExport::~TfrxCustomImageExport() = default;

// The settings are stored in the filter before the file is chosen, so they remain changed even
// when the save dialog is cancelled and the result turns into mrCancel.
TModalResult TfrxCustomImageExport::ShowModal() {
  TfrxIMGExportDialog dialog(nullptr);
  dialog.SetFilter(this);
  TModalResult result = dialog.ShowModal();
  if (result == mrOk) {
    dialog.Store();
    // With an output stream there is no file to choose.
    if (!SlaveExport() && !Stream() && !frxExecuteExportSaveDialog(dialog.SaveDialog1, this)) result = mrCancel;
  }
  return result;
}

void TfrxCustomImageExport::ReportError(const Exception& E) { frxHandleExportError(this, E); }

bool TfrxCustomImageExport::Start() {
  if (SlaveExport()) {
    SetFileName(frxSlaveExportFileName(Report(), DefaultExt()));
    FSeparate = false;
  }
  // With an output stream every page goes into the one picture written there.
  FSeparateRun = FSeparate && !Stream();
  FCurrentPage = 0;
  FYOffset = 0;
  FCutReported = false;
  FBands.clear();
  FBitmap.reset();
  FCurrentRes = ScreenPixelsPerInch;
  // Bitmap pixels per report unit: 300 dpi on a 96 dpi screen gives 3.125.
  FDiv = (long double)FResolution / FCurrentRes;
  FTallWidth = FTallHeight = 0;
  if (!FSeparateRun) {
    // The tall picture holds the pages that are exported: those of PageNumbers (the driver
    // has turned CurPage into it), or all.
    if (TfrxReport* report = Report()) try {
        TfrxCustomPreviewPages* pages = report->PreviewPages();
        const Integer total = pages ? pages->Count() : 0;
        TStringList list;
        ExpandPageRanges(PageNumbers(), &list, total);
        // An empty list selects every page. Page numbers start at 1, and those outside the report
        // or unreadable are ignored. Because pages are flagged, one that is listed twice adds its
        // height once.
        std::vector<char> selected(size_t(std::max<Integer>(total, 0)), list.Count() == 0);
        for (Integer k = 0; k < list.Count(); ++k) {
          Integer n = StrToIntDef(list.Strings(k), 0);
          if (n >= 1 && n <= total) selected[size_t(n - 1)] = 1;
        }
        for (Integer i = 0; i < total; ++i)
          if (selected[size_t(i)])
            if (TfrxReportPage* p = pages->GetPage(i)) {
              // Pages are stacked, so the widest one sets the width and the heights add up: two
              // pages of 700 x 1000 need 700 x 2000 units.
              FTallWidth = std::max<long double>(FTallWidth, p->Width());
              FTallHeight += p->Height();
            }
      } catch (const Exception&) {
        // Zero makes StartPage fall back to the size of the first page instead of using
        // half-summed values.
        FTallWidth = FTallHeight = 0;
      }
    FMaxX = FMaxY = 0;
    FFirstPage = true;
  }
  SetCurPage(false);
  if (FileName().empty() && !Stream()) return false;
  if (!FileName().empty()) SetFileName(frxJoinDefaultPath(DefaultPath(), FileName()));
  FFiles.Begin();
  return true;
}

void TfrxCustomImageExport::WriteOutput(const String& Name, const std::function<void(TStream*)>& Write) {
  if (Stream()) Write(Stream());
  else FFiles.Write(Name, Write);
}

// Leaves FBitmap null when the size is not positive or the bitmap cannot be created. The callers
// and the drawing code test for that, so a failed page is reported and skipped.
void TfrxCustomImageExport::NewBitmap(Integer Width, Integer Height) {
  FBitmap.reset();
  try {
    if (Width <= 0 || Height <= 0)
      throw EInvalidGraphic(u"Page " + IntToStr(FCurrentPage) + u" has no size: no picture is written for it");
    auto b = std::make_unique<TBitmap>();
    if (FMonochrome) b->SetPixelFormat(pf1bit);
    b->SetSize(Width, Height);
    b->Canvas()->Brush()->SetColor(clWhite);
    FBitmap = std::move(b);
  } catch (const Exception& e) {
    // The other pages are written all the same.
    frxReportExportProblem(this, e);
  }
}

void TfrxCustomImageExport::StartPage(TfrxReportPage* Page, Integer Index) {
  ++FCurrentPage;
  const long double pw = Page->Width() * FDiv, ph = Page->Height() * FDiv;
  if (FSeparateRun) {
    NewBitmap(RoundClamped(pw), RoundClamped(ph));
    FMaxX = FMaxY = 0;
    // The used area starts inside out, with its minimum at the far corner and its maximum at 0.
    // The first object sets it, and if none does, FinishImage sees an empty area and does not
    // crop.
    FMinX = FBitmap ? FBitmap->Width() : 0;
    FMinY = FBitmap ? FBitmap->Height() : 0;
    FBands.clear();
    if (FBitmap) FBands.push_back({0, FBitmap->Height(), FBitmap->Width()});
    return;
  }
  if (FFirstPage) {
    long double w = FTallWidth > 0 ? FTallWidth * FDiv : pw;
    long double h = FTallHeight > 0 ? FTallHeight * FDiv : ph;
    NewBitmap(w > kMaxTallSide ? kMaxTallSide : RoundClamped(w), h > kMaxTallSide ? kMaxTallSide : RoundClamped(h));
    FMinX = FBitmap ? FBitmap->Width() : 0;
    FMinY = FBitmap ? FBitmap->Height() : 0;
    // Cleared even when the bitmap could not be made, so creation is not tried again and the
    // remaining pages draw nothing.
    FFirstPage = false;
  }
  if (!FBitmap) return;
  const Integer h = RoundClamped(ph), w = RoundClamped(pw);
  FBands.push_back({FYOffset, h, w});
  // The first page that does not fit is reported, and later ones in the run stay silent. The sum
  // is formed in 64 bits so that it cannot overflow.
  if (!FCutReported && (Int64(FYOffset) + h > FBitmap->Height() || w > FBitmap->Width())) {
    FCutReported = true;
    try {
      throw Exception(u"The picture is limited to " + IntToStr(FBitmap->Width()) + u" x " +
                      IntToStr(FBitmap->Height()) + u" pixels: the content of page " + IntToStr(FCurrentPage) +
                      (Int64(FYOffset) + h > FBitmap->Height() ? String(u" and of the pages after it") : String()) +
                      u" is cut");
    } catch (const Exception& e) {
      // The picture is written, cut.
      frxReportExportProblem(this, e);
    }
  }
}

void TfrxCustomImageExport::ExportObject(TfrxComponent* Obj) {
  auto* v = ObjectAs<TfrxView>(Obj);
  if (!v || !FBitmap) return;
  if (!v->Printable() && !ExportNotPrintable()) return;
  const long double l = v->AbsLeft(), t = v->AbsTop(), wd = v->Width(), ht = v->Height();
  // Infinite, undefined or remote coordinates are dropped here, before they can distort the used
  // area.
  for (long double c : {l, t, wd, ht})
    if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate) return;
  // The background is drawn but not counted, since it would stretch the used area and defeat the
  // cropping.
  if (v->Name() != kPageBackground) {
    FMinX = std::min(FMinX, RoundClamped(l * FDiv));
    FMinY = std::min(FMinY, RoundClamped(t * FDiv) + FYOffset);
    // The maximum is exclusive, hence the 1. At a scale of 3.125, an object at left 80 with width
    // 40 covers 250 to 376.
    FMaxX = std::max(FMaxX, RoundClamped((l + wd) * FDiv) + 1);
    FMaxY = std::max(FMaxY, RoundClamped((t + ht) * FDiv) + FYOffset + 1);
  }
  v->Draw(FBitmap->Canvas(), Extended(FDiv), Extended(FDiv), 0, FYOffset);
}

void TfrxCustomImageExport::FinishPage(TfrxReportPage* Page, Integer Index) {
  FPaperWidth = Page->PaperWidth();
  FPaperHeight = Page->PaperHeight();
  if (FSeparateRun) FinishImage();
  else FYOffset += RoundClamped(Page->Height() * FDiv);
}

void TfrxCustomImageExport::Finish() {
  // An aborted run writes no tall picture, and FFiles is told that the run did not complete.
  const bool aborted = frxExportRunAborted();
  if (!FSeparateRun && !aborted) FinishImage();
  FBitmap.reset();
  FFiles.End(this, !aborted);
}

void TfrxCustomImageExport::FinishImage() {
  if (!FBitmap) return;
  // Frees the bitmap on every way out, including an exception from SaveImage. It refers to the
  // member itself, so it also covers a cropped bitmap put in its place.
  struct TFree {
    std::unique_ptr<TBitmap>& B;
    ~TFree() { B.reset(); }
  } free{FBitmap};
  if (FCrop) {
    // The used area within the bitmap; with nothing but the page background drawn it is
    // empty and the whole bitmap stays.
    const Integer w = FBitmap->Width(), h = FBitmap->Height();
    // Objects may reach past the page, so the area is first limited to the bitmap. With 1000 x
    // 1400 pixels and a used area from 50, 100 to 901, 1301, the cropped picture is 851 x 1201.
    const Integer x0 = std::max(FMinX, 0), y0 = std::max(FMinY, 0);
    const Integer x1 = std::min(FMaxX, w), y1 = std::min(FMaxY, h);
    if (x1 > x0 && y1 > y0 && (x0 > 0 || y0 > 0 || x1 < w || y1 < h)) {
      auto cropped = std::make_unique<TBitmap>();
      cropped->SetPixelFormat(FBitmap->PixelFormat());
      cropped->SetSize(x1 - x0, y1 - y0);
      cropped->Canvas()->CopyRect(Rect(0, 0, x1 - x0, y1 - y0), FBitmap->Canvas(), Rect(x0, y0, x1, y1));
      FBitmap = std::move(cropped);
      for (TPageBand& b : FBands) {
        // The bands follow the shift of the origin. Top can become negative here and a width can
        // exceed the new bitmap; WriteTIFF clips both.
        b.Top -= y0;
        b.Width -= x0;
      }
    }
  }
  SaveImage();
}

// Overrides call this first, because OutputName depends on the suffix. The third exported page of
// out.jpg goes to out.3.jpg; the number counts pages of this run, not pages of the report.
void TfrxCustomImageExport::SaveImage() { FFileSuffix = FSeparateRun ? u"." + IntToStr(FCurrentPage) : String(); }

String TfrxCustomImageExport::OutputName(const String& Ext) const { return ChangeFileExt(FileName(), FFileSuffix + Ext); }

// ---------------------------------------------------------------------------------------
// JPEG and TIFF

TfrxJPEGExport::TfrxJPEGExport(TComponent* AOwner) : TfrxCustomImageExport(AOwner) {
  SetFilterDesc(GetResourceTable()->Get(u"JPEGexportFilter"));
  SetDefaultExt(u".jpg");
}

String TfrxJPEGExport::GetDescription() const { return GetResourceTable()->Get(u"JPEGexport"); }

void TfrxJPEGExport::SaveImage() {
  TfrxCustomImageExport::SaveImage();
  try {
    TJPEGImage jpg;
    jpg.SetCompressionQuality(FJPEGQuality);
    jpg.Assign(FBitmap.get());
    // The picture is encoded in memory because its header is patched afterwards. An encoding error
    // also shows up before any output is opened.
    TMemoryStream encoded;
    jpg.SaveToStream(&encoded);
    SetJFIFDensity(static_cast<Byte*>(encoded.Memory()), size_t(encoded.Size()), FResolution);
    WriteOutput(OutputName(u".jpg"), [&](TStream* S) { S->WriteBuffer(encoded.Memory(), encoded.Size()); });
  } catch (const Exception& e) {
    ReportError(e);
  }
}

TfrxTIFFExport::TfrxTIFFExport(TComponent* AOwner) : TfrxCustomImageExport(AOwner) {
  SetFilterDesc(GetResourceTable()->Get(u"TIFFexportFilter"));
  SetDefaultExt(u".tif");
}

String TfrxTIFFExport::GetDescription() const { return GetResourceTable()->Get(u"TIFFexport"); }

void TfrxTIFFExport::SaveImage() {
  TfrxCustomImageExport::SaveImage();
  try {
    WriteOutput(OutputName(u".tif"), [&](TStream* S) { WriteTIFF(S, FBitmap.get(), true, FMultiImage); });
  } catch (const Exception& e) {
    ReportError(e);
  }
}

// A writer is tied to the stream it was created with. With First false an existing writer goes on
// with its own stream and Stream is ignored, so the calls for one file must pass the same one.
void TfrxTIFFExport::WriteTIFF(TStream* Stream, TBitmap* Bitmap, bool First, bool Multi) {
  if (!Bitmap || Bitmap->Empty()) return;
  if (First || !FWriter) FWriter = std::make_unique<TfrxTIFFWriter>(Stream, FResolution);
  TfrxTIFFSource whole = frxBitmapTIFFSource(Bitmap);
  if (!Multi || FBands.empty()) {
    FWriter->WriteImage(whole);
    return;
  }
  // One image per page, at the page's own place in the bitmap.
  for (const TPageBand& b : FBands) {
    const Integer y0 = std::max(b.Top, 0), y1 = std::min(b.Top + b.Height, whole.Height);
    const Integer w = std::min(b.Width, whole.Width);
    // A page that lies wholly beyond the cut or cropped bitmap gets no image.
    if (y1 <= y0 || w <= 0) continue;
    TfrxTIFFSource tile = whole;
    // The window moves down by whole rows and keeps starting at column 0, so 1-bit rows need no
    // shifting.
    tile.Bits = whole.Bits + Int64(y0) * whole.Stride;
    tile.Width = w;
    tile.Height = y1 - y0;
    FWriter->WriteImage(tile);
  }
}

// ---------------------------------------------------------------------------------------
// Dialog

TfrxIMGExportDialog::TfrxIMGExportDialog(TComponent* AOwner) : TForm(AOwner) {
  frxrcExportsStartup();
  TfrxResources* res = GetResourceTable();
  frxSetUpExportDialog(this, 277, 303, res->GetTextById(8600));

  Range.Create(this, 4, 4, 269);
  // Makes room for the check box placed inside the group, which ends at 126 + 17 = 143.
  Range.GroupPageRange->SetHeight(150);
  SeparateCB = new TCheckBox(this);
  SeparateCB->SetParent(Range.GroupPageRange);
  SeparateCB->SetBounds(12, 126, 245, 17);
  SeparateCB->SetCaption(res->GetTextById(8604));

  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetParent(this);
  GroupBox1->SetBounds(4, 158, 269, 108);
  GroupBox1->SetCaption(res->GetTextById(8601));

  auto check = [&](Integer Y, Integer Id) {
    auto* cb = new TCheckBox(this);
    cb->SetParent(GroupBox1);
    cb->SetBounds(12, Y, 245, 17);
    cb->SetCaption(res->GetTextById(Id));
    return cb;
  };
  Mono = check(20, 8606);
  CropPage = check(40, 8605);

  auto field = [&](Integer Y, Integer Id, TLabel*& Label, TEdit*& Edit) {
    Label = new TLabel(this);
    Label->SetParent(GroupBox1);
    Label->SetBounds(12, Y + 3, 150, 13);
    Label->SetCaption(res->GetTextById(Id));
    Edit = new TEdit(this);
    Edit->SetParent(GroupBox1);
    Edit->SetBounds(176, Y, 81, 21);
    // Whole numbers only.
    Edit->OnKeyPress = [](TObject*, Char& Key) {
      // Clearing the key discards the character. The field can still be left empty or out of
      // range, which ValuesValid catches on closing.
      if (!(Key >= u'0' && Key <= u'9') && Key != Char(VK_BACK)) Key = 0;
    };
  };
  field(60, 8602, Label2, Quality);
  field(84, 8603, Label1, Resolution);

  frxAddOkCancelButtons(this, 115, 272, OK, Cancel);
  SaveDialog1 = new TSaveDialog(this);

  OnCloseQuery = [this](TObject*, bool& CanClose) {
    // Values are checked when closing with OK; cancelling must work even with invalid input.
    if (ModalResult() != mrOk) return;
    String message;
    if (!ValuesValid(message)) {
      CanClose = false;
      ShowErrorBox(message);
    }
  };

  // Comes last, so that all the controls already exist when they are mirrored.
  if (UseRightToLeftAlignment()) frxMirrorControls(this);
}

void TfrxIMGExportDialog::SetFilter(TfrxCustomImageExport* Filter) {
  FFilter = Filter;
  Quality->SetText(IntToStr(Filter->JPEGQuality()));
  const bool jpeg = ObjectAs<TfrxJPEGExport>(Filter) != nullptr;
  // Quality has a meaning for JPEG alone. ValuesValid skips the field while it is disabled.
  Quality->SetEnabled(jpeg);
  Label2->SetEnabled(jpeg);
  CropPage->SetChecked(Filter->CropImages());
  Mono->SetChecked(Filter->Monochrome());
  Mono->SetEnabled(true);
  Resolution->SetText(IntToStr(Filter->Resolution()));
  frxPrepareExportSaveDialog(SaveDialog1, Filter);
  if (Filter->SlaveExport()) {
    // A slave export does not write separate files, so the choice is hidden, and Store leaves the
    // filter's setting alone.
    SeparateCB->SetChecked(false);
    SeparateCB->SetVisible(false);
  } else {
    SeparateCB->SetChecked(Filter->SeparateFiles());
  }
  Range.Load(Filter);
}

bool TfrxIMGExportDialog::ValuesValid(String& Message) const {
  // Text that is not a number becomes -1 and fails the range checks below.
  Integer q = StrToIntDef(Quality->Text(), -1), r = StrToIntDef(Resolution->Text(), -1);
  TfrxResources* res = GetResourceTable();
  if (Quality->Enabled() && (q < 1 || q > 100)) {
    Message = res->GetTextById(8602) + u": 1 - 100";
    return false;
  }
  if (r < 1 || r > 2400) {
    Message = res->GetTextById(8603) + u": 1 - 2400";
    return false;
  }
  return true;
}

void TfrxIMGExportDialog::Store() {
  if (!FFilter) return;
  Range.Store(FFilter);
  // Unreadable text falls back to the filter's current value, and a number outside the range is
  // not stored.
  const Integer q = StrToIntDef(Quality->Text(), FFilter->JPEGQuality());
  if (q >= 1 && q <= 100) FFilter->SetJPEGQuality(q);
  FFilter->SetCropImages(CropPage->Checked());
  FFilter->SetMonochrome(Mono->Checked());
  const Integer r = StrToIntDef(Resolution->Text(), FFilter->Resolution());
  if (r >= 1 && r <= 2400) FFilter->SetResolution(r);
  if (!FFilter->SlaveExport()) FFilter->SetSeparateFiles(SeparateCB->Checked());
}
