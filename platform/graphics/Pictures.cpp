// Pictures: JPEG (libjpeg), PNG, GIF, icons, and TPicture with its format registry.
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/graphics/Canvas_p.h"
#include "platform/graphics/Pictures_p.h"
#include "platform/rtl/Streams.h"

FENWIC_IMPLEMENT_CREATABLE(TJPEGImage, TGraphic)
FENWIC_IMPLEMENT_CREATABLE(TPngImage, TGraphic)
FENWIC_IMPLEMENT_CREATABLE(TPNGObject, TPngImage)
FENWIC_IMPLEMENT_CREATABLE(TGIFImage, TGraphic)
FENWIC_IMPLEMENT_CREATABLE(TIcon, TGraphic)
FENWIC_IMPLEMENT_CREATABLE(TPicture, TPersistent)

void SetBitmapImage(TBitmap& b, const QImage& src, TPixelFormat format) {
  if (src.width() > kMaxPictureSide || src.height() > kMaxPictureSide ||
      double(src.width()) * src.height() > kMaxPicturePixels)
    throw EInvalidGraphic(u"Picture is too large");
  QImage img = src;
  if (format == pf32bit) img = img.convertToFormat(QImage::Format_ARGB32);
  else if (format == pf24bit) img = img.convertToFormat(QImage::Format_BGR888);
  b.SetPixelFormat(format);
  b.SetSize(0, 0);
  b.SetSize(img.width(), img.height());
  Integer n = std::min<Integer>(b.BytesPerScanLine(), Integer(img.bytesPerLine()));
  for (int y = 0; y < img.height(); ++y) std::memcpy(b.ScanLine(y), img.constScanLine(y), size_t(n));
}

namespace {

QByteArray EncodeImage(const QImage& img, const char* format) {
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, format);
  if (!w.write(img)) throw EInvalidGraphicOperation(u"Cannot write the picture: " + Utf8ToString(w.errorString().toStdString()));
  return out;
}

void DrawBitmapWithAlpha(TCanvas* canvas, const TRect& rect, TBitmap* b) {
  if (!b || b->Empty()) return;
  const QImage& img = b->Image().Drawable();
  DrawImageRop(*canvas, rect, img, img.rect(), cmSrcCopy);
}

}  // namespace

TBitmap* GraphicBitmap(TGraphic* g) {
  if (auto* p = ObjectAs<TPngImage>(g)) return p->Bitmap();
  if (auto* p = ObjectAs<TGIFImage>(g)) return p->Bitmap();
  if (auto* p = ObjectAs<TIcon>(g)) return p->Bitmap();
  if (auto* p = ObjectAs<TJPEGImage>(g)) return p->Empty() ? nullptr : p->Bitmap();
  return nullptr;
}

// ---- JPEG through libjpeg

namespace {

struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}
void JpegOutputMessage(j_common_ptr) {}

// The most memory libjpeg may take for one decode (a progressive file keeps all its
// coefficients, 128 bytes for every 8 x 8 block of every component until the last scan).
constexpr long kMaxJpegWorkBytes = 1L << 30;
// Pictures of at most this many pixels are decoded at full size when they are loaded. Larger
// ones are decoded at an eighth of their size, which reads and checks the whole file as well,
// and later at the scale they are drawn at; their full size only when it is asked for.
constexpr double kJpegFullDecodePixels = 1 << 20;

// A libjpeg decompressor. An error leaves libjpeg by longjmp into the wrapper below that made
// the call; the wrappers hold only plain data and answer false, and the reader raises.
struct TJpegDecoder {
  jpeg_decompress_struct Info;
  TJpegError Err;
  TJpegDecoder() {
    std::memset(&Info, 0, sizeof Info);
    Info.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = JpegErrorExit;
    Err.Mgr.output_message = JpegOutputMessage;
    Err.Message[0] = 0;
  }
  ~TJpegDecoder() { jpeg_destroy_decompress(&Info); }
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;
};

bool JpegOpen(TJpegDecoder& d, const Byte* data, size_t size) {
  if (setjmp(d.Err.Jump)) return false;
  jpeg_create_decompress(&d.Info);
  d.Info.mem->max_memory_to_use = kMaxJpegWorkBytes;
  jpeg_mem_src(&d.Info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.Info, TRUE);
  return true;
}

bool JpegStart(TJpegDecoder& d, unsigned scale, J_COLOR_SPACE out) {
  if (setjmp(d.Err.Jump)) return false;
  d.Info.scale_num = scale;
  d.Info.scale_denom = 8;
  d.Info.out_color_space = out;
  jpeg_start_decompress(&d.Info);
  return true;
}

bool JpegReadRows(TJpegDecoder& d, JSAMPARRAY rows, JDIMENSION count, JDIMENSION& read) {
  if (setjmp(d.Err.Jump)) return false;
  read = jpeg_read_scanlines(&d.Info, rows, count);
  return true;
}

bool JpegFinish(TJpegDecoder& d) {
  if (setjmp(d.Err.Jump)) return false;
  jpeg_finish_decompress(&d.Info);
  return true;
}

[[noreturn]] void RaiseJpegError(const TJpegDecoder& d) {
  if (d.Err.Mgr.msg_code == JERR_NO_BACKING_STORE)
    throw EInvalidGraphic(u"JPEG error: decoding the picture needs more memory than allowed");
  throw EInvalidGraphic(u"JPEG error: " + Utf8ToString(d.Err.Message));
}

String JpegNumber(std::uint64_t n) { return Utf8ToString(std::to_string(n)); }

// Refuses a header whose picture cannot be decoded: a size out of the limits, or more blocks
// than the file has bits. Each 8 x 8 block of a Huffman-coded file costs at least one bit (the
// code of its first DC value), so such a file is cut short or forged, and decoding it would
// take the time and memory of its declared size for a picture that is not there. Arithmetic
// coding has no such floor; those files are held by the size and memory limits.
void CheckJpegHeader(const jpeg_decompress_struct& info, size_t size) {
  const unsigned w = info.image_width, h = info.image_height;
  if (w == 0 || h == 0 || w > unsigned(kMaxPictureSide) || h > unsigned(kMaxPictureSide) ||
      double(w) * h > kMaxPicturePixels)
    throw EInvalidGraphic(u"JPEG error: picture size out of range");
  if (info.arith_code) return;
  double blocks = 0;
  for (int i = 0; i < info.num_components; ++i)
    blocks = std::max(blocks, double(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks);
  if (blocks > 8.0 * double(size))
    throw EInvalidGraphic(u"JPEG error: the file (" + JpegNumber(size) + u" bytes) is too short for a picture of " +
                          JpegNumber(w) + u" x " + JpegNumber(h) + u" pixels");
}

// Adobe's inverted CMYK as written by common programs, to blue, green, red (and opaque alpha).
void CmykToBgr(const Byte* in, Byte* out, int width, int bytes) {
  for (int x = 0; x < width; ++x, in += 4, out += bytes) {
    const int c = in[0], m = in[1], y = in[2], k = in[3];
    out[0] = Byte(y * k / 255);
    out[1] = Byte(m * k / 255);
    out[2] = Byte(c * k / 255);
    if (bytes == 4) out[3] = 0xFF;
  }
}

// A JPEG file opened for decoding; the constructor reads and checks the header. The data must
// outlive the reader.
class TJpegReader {
 public:
  explicit TJpegReader(const TBytes& data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) throw EInvalidGraphic(u"JPEG error: not a JPEG file");
    if (!JpegOpen(FDecoder, data.data(), data.size())) RaiseJpegError(FDecoder);
    CheckJpegHeader(FDecoder.Info, data.size());
  }
  int Width() const { return int(FDecoder.Info.image_width); }
  int Height() const { return int(FDecoder.Info.image_height); }
  bool Gray() const { return FDecoder.Info.jpeg_color_space == JCS_GRAYSCALE; }

  // Decodes the picture at Scale eighths of its size into rows of Bytes per pixel: 3 (blue,
  // green, red) or 4 (the same plus opaque alpha, a 32-bit pixel of the toolkit). Sized(w, h)
  // is told the decoded size first; RowAt(y) then answers the memory of row y.
  template <class TSized, class TRowAt>
  void Decode(unsigned scale, int bytes, TSized sized, TRowAt rowAt) {
    const J_COLOR_SPACE space = FDecoder.Info.jpeg_color_space;
    const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
    const J_COLOR_SPACE bgra = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    if (!JpegStart(FDecoder, scale, cmyk ? JCS_CMYK : bytes == 4 ? bgra : JCS_EXT_BGR)) RaiseJpegError(FDecoder);
    const JDIMENSION w = FDecoder.Info.output_width, h = FDecoder.Info.output_height;
    sized(int(w), int(h));
    std::vector<Byte> cmykRow(cmyk ? size_t(w) * 4 : 0);
    JSAMPROW rows[8];
    while (FDecoder.Info.output_scanline < h) {
      const JDIMENSION y = FDecoder.Info.output_scanline;
      const JDIMENSION want = cmyk ? 1 : std::min<JDIMENSION>(8, h - y);
      for (JDIMENSION i = 0; i < want; ++i) rows[i] = cmyk ? cmykRow.data() : rowAt(int(y + i));
      JDIMENSION read = 0;
      if (!JpegReadRows(FDecoder, rows, want, read)) RaiseJpegError(FDecoder);
      // The memory source never suspends; no progress would be a fault of the library.
      if (read == 0) throw EInvalidGraphic(u"JPEG error: the picture data ends early");
      if (cmyk) CmykToBgr(cmykRow.data(), rowAt(int(y)), int(w), bytes);
    }
    if (!JpegFinish(FDecoder)) RaiseJpegError(FDecoder);
  }

 private:
  TJpegDecoder FDecoder;
};

// The whole picture at full size in a 24-bit bitmap.
std::unique_ptr<TBitmap> DecodeJpegBitmap(TJpegReader& reader) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  reader.Decode(8, 3, [&](int w, int h) { b->SetSize(w, h); }, [&](int y) { return b->ScanLine(y); });
  return b;
}

// The picture at Scale eighths of its size in an opaque 32-bit image, the format the painter
// draws fastest.
QImage DecodeJpegImage(TJpegReader& reader, unsigned scale) {
  QImage img;
  reader.Decode(
      scale, 4,
      [&](int w, int h) {
        img = QImage(w, h, QImage::Format_RGB32);
        if (img.isNull()) throw EOutOfResources(u"Out of memory for a picture");
      },
      [&](int y) { return img.scanLine(y); });
  return img;
}

bool JpegEncode(const Byte* rgb, int width, int height, int quality, bool gray, bool progressive,
                unsigned char** outBuf, unsigned long* outSize, char* message) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.output_message = JpegOutputMessage;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    std::strcpy(message, err.Message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, outBuf, outSize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (gray) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rp = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// A decode at a reduced scale, kept for drawing and shared by copies of the picture.
struct TJPEGImage::TReduced {
  QImage Image;   // opaque 32-bit
  int Scale = 0;  // in eighths of the full size
};

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(const TObject* source) {
  if (source == this) return;
  if (auto* j = SourceAs<TJPEGImage>(source)) {
    FData = j->FData;
    FWidth = j->FWidth;
    FHeight = j->FHeight;
    FQuality = j->FQuality;
    FGrayscale = j->FGrayscale;
    FProgressive = j->FProgressive;
    FReduced = j->FReduced;
    FBitmap.reset();
    // The decoded pixels come along when there is no file, or when copying them is cheaper
    // than decoding the small picture again.
    if (j->FBitmap && (FData.empty() || double(FWidth) * FHeight <= kJpegFullDecodePixels)) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(j->FBitmap.get());
    }
    Changed(this);
    return;
  }
  if (auto* g = SourceAs<TGraphic>(source)) {
    auto b = std::make_unique<TBitmap>();
    b->Assign(g);
    b->SetPixelFormat(pf24bit);
    FBitmap = std::move(b);
    FData.clear();
    FReduced.reset();
    FWidth = FBitmap->Width();
    FHeight = FBitmap->Height();
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

bool TJPEGImage::Empty() const { return FWidth == 0 || FHeight == 0; }
Integer TJPEGImage::Width() const { return FWidth; }
Integer TJPEGImage::Height() const { return FHeight; }
void TJPEGImage::SetWidth(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image"); }

void TJPEGImage::SetCompressionQuality(Integer value) { FQuality = std::clamp<Integer>(value, 1, 100); }
void TJPEGImage::SetGrayscale(bool value) {
  if (value == FGrayscale) return;
  FGrayscale = value;
  Changed(this);
}

TBitmap* TJPEGImage::Bitmap() {
  if (!FBitmap) {
    if (FData.empty()) {
      FBitmap = std::make_unique<TBitmap>();
    } else {
      TJpegReader reader(FData);
      FBitmap = DecodeJpegBitmap(reader);
    }
  }
  return FBitmap.get();
}

void TJPEGImage::Compress() {
  TBitmap* b = Bitmap();
  if (b->Empty()) {
    FData.clear();
    FReduced.reset();
    return;
  }
  int w = b->Width(), h = b->Height();
  QImage img = b->Image().Image.convertToFormat(QImage::Format_RGB888);
  std::vector<Byte> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) std::memcpy(rgb.data() + size_t(y) * size_t(w) * 3, img.constScanLine(y), size_t(w) * 3);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  char msg[JMSG_LENGTH_MAX] = {0};
  bool ok = JpegEncode(rgb.data(), w, h, FQuality, FGrayscale, FProgressive, &out, &outSize, msg);
  if (!ok) {
    std::free(out);
    throw EInvalidGraphicOperation(u"JPEG error: " + Utf8ToString(msg));
  }
  FData.assign(out, out + outSize);
  std::free(out);
  FReduced.reset();  // the bitmap is the picture now; a reduced decode is made again from the new file
}

void TJPEGImage::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  // One decode checks the whole file (errors raise here, the picture unchanged) and is kept:
  // at full size for a small picture, at an eighth of its size for a large one, which is then
  // drawn small without decoding again.
  TJpegReader reader(data);
  const int w = reader.Width(), h = reader.Height();
  std::unique_ptr<TBitmap> full;
  std::shared_ptr<TReduced> reduced;
  if (double(w) * h <= kJpegFullDecodePixels) {
    full = DecodeJpegBitmap(reader);
  } else {
    reduced = std::make_shared<TReduced>();
    reduced->Image = DecodeJpegImage(reader, 1);
    reduced->Scale = 1;
  }
  FGrayscale = reader.Gray();
  FData = std::move(data);
  FWidth = w;
  FHeight = h;
  FBitmap = std::move(full);
  FReduced = std::move(reduced);
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream* stream) {
  if (FData.empty() && FBitmap && !FBitmap->Empty()) Compress();
  WriteBytes(stream, FData);
}

int TJPEGImage::DrawScale(TCanvas* canvas, const TRect& rect) const {
  // Small pictures are decoded at full size; printers, PDF pages and recordings get the full
  // picture, whatever size it is drawn at there.
  if (FData.empty() || double(FWidth) * FHeight <= kJpegFullDecodePixels) return 8;
  if (canvas->GetDeviceCaps(TECHNOLOGY) != DT_RASDISPLAY) return 8;
  const TPoint a = canvas->LogicalToDevice(rect.TopLeft()), b = canvas->LogicalToDevice(rect.BottomRight());
  QRectF target(0, 0, std::abs(double(b.X) - a.X), std::abs(double(b.Y) - a.Y));
  // The pixels the painter really covers: a high-density screen or a scaled painter has more.
  target = CanvasPainter(*canvas)->deviceTransform().mapRect(target);
  // The smallest scale whose decode is at least as large as the drawn picture, so the
  // painter only ever makes it smaller.
  for (int m = 1; m < 8; ++m)
    if (std::ceil(FWidth * m / 8.0) >= target.width() && std::ceil(FHeight * m / 8.0) >= target.height()) return m;
  return 8;
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
  if (Empty()) return;
  const int scale = DrawScale(canvas, rect);
  if (scale < 8) {
    if (!FReduced || FReduced->Scale < scale) {
      TJpegReader reader(FData);
      auto reduced = std::make_shared<TReduced>();
      reduced->Image = DecodeJpegImage(reader, unsigned(scale));
      reduced->Scale = scale;
      FReduced = std::move(reduced);
    }
    DrawImageRop(*canvas, rect, FReduced->Image, FReduced->Image.rect(), cmSrcCopy);
    return;
  }
  DrawBitmapWithAlpha(canvas, rect, Bitmap());
}

// ---- PNG

TPngImage::TPngImage() : FBitmap(std::make_unique<TBitmap>()) {}
TPngImage::~TPngImage() = default;

void TPngImage::Assign(const TObject* source) {
  if (source == this) return;
  if (auto* p = SourceAs<TPngImage>(source)) {
    FBitmap->Assign(p->FBitmap.get());
    FHasAlpha = p->FHasAlpha;
    FTransparentColor = p->FTransparentColor;
    FTransparent = p->FTransparent;
    Changed(this);
    return;
  }
  if (auto* g = SourceAs<TGraphic>(source)) {
    FBitmap->Assign(g);
    FHasAlpha = FBitmap->PixelFormat() == pf32bit;
    FTransparent = g->Transparent() || FHasAlpha;
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

bool TPngImage::Empty() const { return FBitmap->Empty(); }
Integer TPngImage::Width() const { return FBitmap->Width(); }
Integer TPngImage::Height() const { return FBitmap->Height(); }
void TPngImage::SetWidth(Integer v) { FBitmap->SetWidth(v); Changed(this); }
void TPngImage::SetHeight(Integer v) { FBitmap->SetHeight(v); Changed(this); }

void TPngImage::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  static const Byte sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() < 8 || std::memcmp(data.data(), sig, 8) != 0) throw EInvalidGraphic(u"Invalid PNG picture: not a PNG file");
  QImage img = DecodeImage(data, "PNG", u"PNG");
  FHasAlpha = img.hasAlphaChannel();
  SetBitmapImage(*FBitmap, img, FHasAlpha ? pf32bit : pf24bit);
  FTransparent = FHasAlpha;
  Changed(this);
}

void TPngImage::CreateBlank(Integer colorType, Integer bitDepth, Integer width, Integer height) {
  if (width <= 0 || height <= 0) throw EInvalidGraphicOperation(u"Invalid PNG picture size");
  if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
    throw EInvalidGraphicOperation(u"Invalid PNG bit depth");
  FHasAlpha = colorType == COLOR_RGBALPHA || colorType == COLOR_GRAYSCALEALPHA;
  FBitmap->SetSize(0, 0);
  FBitmap->SetPixelFormat(FHasAlpha ? pf32bit : pf24bit);
  FBitmap->SetSize(width, height);
  for (Integer y = 0; y < height; ++y)
    std::memset(FBitmap->ScanLine(y), 0, size_t(FBitmap->BytesPerScanLine()));
  FTransparent = FHasAlpha;
  Changed(this);
}

void TPngImage::SetTransparentColor(TColor value) {
  FTransparentColor = value;
  FTransparent = FHasAlpha || value != clNone;
  Changed(this);
}

void TPngImage::SaveToStream(TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(u"Cannot save an empty PNG picture");
  QImage img = FBitmap->Image().Image;
  if (FTransparentColor != clNone) {
    // Pixels of the transparent colour are written fully transparent.
    img = img.convertToFormat(QImage::Format_ARGB32);
    QRgb key = ToQColor(FTransparentColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    WriteQByteArray(stream, EncodeImage(img, "PNG"));
    return;
  }
  img = img.convertToFormat(FHasAlpha || FBitmap->PixelFormat() == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  WriteQByteArray(stream, EncodeImage(img, "PNG"));
}

void TPngImage::Draw(TCanvas* canvas, const TRect& rect) { DrawBitmapWithAlpha(canvas, rect, FBitmap.get()); }

// ---- GIF

TGIFImage::TGIFImage() : FBitmap(std::make_unique<TBitmap>()) {}
TGIFImage::~TGIFImage() = default;

void TGIFImage::Assign(const TObject* source) {
  if (source == this) return;
  if (auto* g = SourceAs<TGraphic>(source)) {
    if (auto* gi = ObjectAs<TGIFImage>(g)) FBitmap->Assign(gi->FBitmap.get());
    else FBitmap->Assign(g);
    FTransparent = g->Transparent();
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}
bool TGIFImage::Empty() const { return FBitmap->Empty(); }
Integer TGIFImage::Width() const { return FBitmap->Width(); }
Integer TGIFImage::Height() const { return FBitmap->Height(); }
void TGIFImage::SetWidth(Integer v) { FBitmap->SetWidth(v); Changed(this); }
void TGIFImage::SetHeight(Integer v) { FBitmap->SetHeight(v); Changed(this); }

namespace {

// The most pixels a byte of GIF data can stand for: an LZW code of 12 bits gives at most 4096
// pixels (a code never stands for a longer string than the table has entries).
constexpr double kMaxGifPixelsPerByte = 4096.0 * 8 / 12;

// Refuses a picture larger than the file can describe (a forged screen or frame size):
// drawing and saving it would cost the time and memory of that size for pixels that are not
// in the file.
void CheckGifSize(const TBytes& data, QSize size) {
  if (size.isValid() && double(size.width()) * size.height() > kMaxGifPixelsPerByte * double(data.size()))
    throw EInvalidGraphic(u"Invalid GIF picture: the file (" + Utf8ToString(std::to_string(data.size())) +
                          u" bytes) is too short for a picture of " + Utf8ToString(std::to_string(size.width())) +
                          u" x " + Utf8ToString(std::to_string(size.height())) + u" pixels");
}

// The size the header declares, when the toolkit's reader can tell it without decoding.
QSize DeclaredGifSize(const TBytes& data) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "GIF");
  return reader.size();
}

}  // namespace

void TGIFImage::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  if (data.size() < 6 || std::memcmp(data.data(), "GIF8", 4) != 0) throw EInvalidGraphic(u"Invalid GIF picture: not a GIF file");
  // Checked before decoding when the header tells the size, and on the decoded picture (the
  // reader makes the picture the size of the screen or of the frame, whichever is set).
  CheckGifSize(data, DeclaredGifSize(data));
  QImage img = DecodeImage(data, "GIF", u"GIF");
  CheckGifSize(data, img.size());
  bool alpha = img.hasAlphaChannel();
  SetBitmapImage(*FBitmap, img, alpha ? pf32bit : pf24bit);
  FTransparent = alpha;
  Changed(this);
}

namespace {

// GIF writing: an 8-bit palette (the picture's colours when there are at most 256, else a
// colour cube) and LZW compression.
class TLzwWriter {
 public:
  explicit TLzwWriter(TBytes& out) : FOut(out) {}
  void Encode(const std::vector<Byte>& idx, int minCode) {
    int clear = 1 << minCode, eoi = clear + 1;
    int codeSize = minCode + 1, next = eoi + 1;
    // The code of each (prefix code, byte) pair in a flat table (a tree lookup per pixel made
    // big pictures slow); only the entries set since the last clear are reset.
    std::vector<std::int16_t> dict(size_t(4096) * 256, -1);
    std::vector<std::uint32_t> used;
    used.reserve(4096);
    Put(clear, codeSize);
    int prefix = -1;
    for (Byte b : idx) {
      if (prefix < 0) {
        prefix = b;
        continue;
      }
      const std::uint32_t key = std::uint32_t(prefix) * 256 + b;
      if (dict[key] >= 0) {
        prefix = dict[key];
        continue;
      }
      Put(prefix, codeSize);
      if (next < 4096) {
        dict[key] = std::int16_t(next++);
        used.push_back(key);
        if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
      } else {
        Put(clear, codeSize);
        for (std::uint32_t k : used) dict[k] = -1;
        used.clear();
        codeSize = minCode + 1;
        next = eoi + 1;
      }
      prefix = b;
    }
    if (prefix >= 0) Put(prefix, codeSize);
    Put(eoi, codeSize);
    if (FBits > 0) Byte_(Byte(FAcc));
    FlushBlock();
    FOut.push_back(0);
  }

 private:
  void Put(int code, int size) {
    FAcc |= std::uint32_t(code) << FBits;
    FBits += size;
    while (FBits >= 8) {
      Byte_(Byte(FAcc & 0xFF));
      FAcc >>= 8;
      FBits -= 8;
    }
  }
  void Byte_(Byte b) {
    FBlock.push_back(b);
    if (FBlock.size() == 255) FlushBlock();
  }
  void FlushBlock() {
    if (FBlock.empty()) return;
    FOut.push_back(Byte(FBlock.size()));
    FOut.insert(FOut.end(), FBlock.begin(), FBlock.end());
    FBlock.clear();
  }
  TBytes& FOut;
  std::vector<Byte> FBlock;
  std::uint32_t FAcc = 0;
  int FBits = 0;
};

}  // namespace

void TGIFImage::SaveToStream(TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(u"Cannot save an empty GIF picture");
  QImage src = FBitmap->Image().Image.convertToFormat(QImage::Format_ARGB32);
  int w = src.width(), h = src.height();
  // Collect colours (at most 257 distinct ones are looked for); transparent pixels share one
  // palette entry. Pictures hold runs of one colour, so each pixel is first compared with the
  // one before it, and only a new colour is searched in the short sorted list.
  std::vector<QRgb> colors;
  bool transparent = false;
  auto find = [&colors](QRgb c) { return std::lower_bound(colors.begin(), colors.end(), c); };
  {
    QRgb last = 0;
    bool haveLast = false;
    for (int y = 0; y < h && colors.size() <= 256; ++y) {
      auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        if (qAlpha(row[x]) < 128) {
          transparent = true;
          continue;
        }
        const QRgb c = row[x] | 0xFF000000u;
        if (haveLast && c == last) continue;
        last = c;
        haveLast = true;
        auto it = find(c);
        if (it == colors.end() || *it != c) colors.insert(it, c);
        if (colors.size() > 256) break;
      }
    }
  }
  QImage indexed;
  QList<QRgb> table;
  int transIndex = -1;
  if (colors.size() + (transparent ? 1 : 0) <= 256) {
    for (QRgb c : colors) table << c;
    if (transparent) {
      transIndex = int(table.size());
      table << qRgb(0, 0, 0);
    }
    indexed = QImage(w, h, QImage::Format_Indexed8);
    if (indexed.isNull()) throw EOutOfResources(u"Out of memory for a picture");
    indexed.setColorTable(table);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      uchar* dst = indexed.scanLine(y);
      QRgb last = 0;
      uchar lastIndex = 0;
      bool haveLast = false;
      for (int x = 0; x < w; ++x) {
        if (qAlpha(row[x]) < 128) {
          dst[x] = uchar(transIndex);
          continue;
        }
        const QRgb c = row[x] | 0xFF000000u;
        if (!haveLast || c != last) {
          last = c;
          lastIndex = uchar(find(c) - colors.begin());
          haveLast = true;
        }
        dst[x] = lastIndex;
      }
    }
  } else {
    indexed = src.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    table = indexed.colorTable();
  }
  int bits = 1;
  while ((1 << bits) < table.size()) ++bits;
  TBytes out;
  auto put16 = [&](int v) {
    out.push_back(Byte(v & 0xFF));
    out.push_back(Byte((v >> 8) & 0xFF));
  };
  const char* hdr = "GIF89a";
  out.insert(out.end(), hdr, hdr + 6);
  put16(w);
  put16(h);
  out.push_back(Byte(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(0);
  out.push_back(0);
  for (int i = 0; i < (1 << bits); ++i) {
    QRgb c = i < table.size() ? table[i] : 0;
    out.push_back(Byte(qRed(c)));
    out.push_back(Byte(qGreen(c)));
    out.push_back(Byte(qBlue(c)));
  }
  if (transIndex >= 0) {
    const Byte gce[] = {0x21, 0xF9, 4, 1, 0, 0, Byte(transIndex), 0};
    out.insert(out.end(), gce, gce + sizeof gce);
  }
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(w);
  put16(h);
  out.push_back(0);
  int minCode = std::max(2, bits);
  out.push_back(Byte(minCode));
  std::vector<Byte> idx(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) std::memcpy(idx.data() + size_t(y) * size_t(w), indexed.constScanLine(y), size_t(w));
  TLzwWriter(out).Encode(idx, minCode);
  out.push_back(0x3B);
  WriteBytes(stream, out);
}

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect) { DrawBitmapWithAlpha(canvas, rect, FBitmap.get()); }

// ---- icons

TIcon::TIcon() : FBitmap(std::make_unique<TBitmap>()) { FTransparent = true; }
TIcon::~TIcon() = default;

void TIcon::Assign(const TObject* source) {
  if (source == this) return;
  if (auto* g = SourceAs<TGraphic>(source)) {
    if (auto* i = ObjectAs<TIcon>(g)) FBitmap->Assign(i->FBitmap.get());
    else FBitmap->Assign(g);
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}
bool TIcon::Empty() const { return FBitmap->Empty(); }
Integer TIcon::Width() const { return FBitmap->Width(); }
Integer TIcon::Height() const { return FBitmap->Height(); }
void TIcon::SetWidth(Integer v) { FBitmap->SetWidth(v); Changed(this); }
void TIcon::SetHeight(Integer v) { FBitmap->SetHeight(v); Changed(this); }

void TIcon::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  if (data.size() < 6 || data[0] != 0 || data[1] != 0 || (data[2] != 1 && data[2] != 2) || data[3] != 0)
    throw EInvalidGraphic(u"Invalid icon: not an icon file");
  size_t count = size_t(data[4] | (data[5] << 8));
  if (count == 0 || data.size() < 6 + count * 16) throw EInvalidGraphic(u"Invalid icon: damaged directory");
  // Every entry must point inside the file.
  for (size_t i = 0; i < count; ++i) {
    const Byte* e = data.data() + 6 + i * 16;
    std::uint32_t size = std::uint32_t(e[8]) | (std::uint32_t(e[9]) << 8) | (std::uint32_t(e[10]) << 16) | (std::uint32_t(e[11]) << 24);
    std::uint32_t off = std::uint32_t(e[12]) | (std::uint32_t(e[13]) << 8) | (std::uint32_t(e[14]) << 16) | (std::uint32_t(e[15]) << 24);
    if (size == 0 || off > data.size() || size > data.size() - off) throw EInvalidGraphic(u"Invalid icon: damaged directory");
  }
  // The largest image of the file.
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "ICO");
  QImage best;
  int n = reader.imageCount();
  for (int i = 0; i < std::max(1, n); ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage img = reader.read();
    if (!img.isNull() && (best.isNull() || img.width() * img.height() > best.width() * best.height())) best = img;
  }
  if (best.isNull()) throw EInvalidGraphic(u"Invalid icon: " + Utf8ToString(reader.errorString().toStdString()));
  SetBitmapImage(*FBitmap, best, pf32bit);
  Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
  if (Empty()) throw EInvalidGraphicOperation(u"Cannot save an empty icon");
  QImage img = FBitmap->Image().Image.convertToFormat(QImage::Format_ARGB32);
  if (img.width() > 256 || img.height() > 256) img = img.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  WriteQByteArray(stream, EncodeImage(img, "ICO"));
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) { DrawBitmapWithAlpha(canvas, rect, FBitmap.get()); }

// ---- the registry and TPicture

namespace {

struct TFormatEntry {
  String Extension;
  String Description;
  TGraphicClass Class;
};

struct TRegistry {
  std::mutex Lock;
  std::vector<TFormatEntry> Formats;
  std::map<String, std::pair<TGraphicClass, TGraphic* (*)()>> Classes;  // by upper-case name
};

String UpperAscii(String s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

TRegistry& Registry() {
  static TRegistry* r = [] {
    auto* reg = new TRegistry();
    auto cls = [&](TGraphicClass c, TGraphic* (*f)()) { reg->Classes[UpperAscii(c->Name)] = {c, f}; };
    cls(TBitmap::StaticClass(), [] { return static_cast<TGraphic*>(new TBitmap()); });
    cls(TJPEGImage::StaticClass(), [] { return static_cast<TGraphic*>(new TJPEGImage()); });
    cls(TPngImage::StaticClass(), [] { return static_cast<TGraphic*>(new TPngImage()); });
    cls(TPNGObject::StaticClass(), [] { return static_cast<TGraphic*>(new TPNGObject()); });
    cls(TGIFImage::StaticClass(), [] { return static_cast<TGraphic*>(new TGIFImage()); });
    cls(TIcon::StaticClass(), [] { return static_cast<TGraphic*>(new TIcon()); });
    cls(TMetafile::StaticClass(), [] { return static_cast<TGraphic*>(new TMetafile()); });
    auto fmt = [&](const char16_t* e, const char16_t* d, TGraphicClass c) { reg->Formats.push_back({e, d, c}); };
    fmt(u"bmp", u"Bitmaps", TBitmap::StaticClass());
    fmt(u"jpg", u"JPEG Image File", TJPEGImage::StaticClass());
    fmt(u"jpeg", u"JPEG Image File", TJPEGImage::StaticClass());
    fmt(u"png", u"Portable Network Graphics", TPngImage::StaticClass());
    fmt(u"gif", u"GIF Image", TGIFImage::StaticClass());
    fmt(u"ico", u"Icons", TIcon::StaticClass());
    fmt(u"emf", u"Enhanced Metafiles", TMetafile::StaticClass());
    fmt(u"wmf", u"Metafiles", TMetafile::StaticClass());
    return reg;
  }();
  return *r;
}

String ExtensionOf(const String& fileName) {
  size_t dot = fileName.find_last_of(u'.');
  size_t slash = fileName.find_last_of(u"/\\");
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return fileName.substr(dot + 1);
}

}  // namespace

TGraphic* CreateGraphic(TGraphicClass cls) {
  if (!cls) throw EInvalidGraphic(u"No graphic class");
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  for (TClass c = cls; c; c = nullptr) {
    auto it = r.Classes.find(UpperAscii(c->Name));
    if (it != r.Classes.end()) return it->second.second();
  }
  if (cls->Factory) {
    TObject* o = cls->Factory(nullptr);
    if (auto* gr = ObjectAs<TGraphic>(o)) return gr;
    delete o;
  }
  throw EInvalidGraphic(String(u"Unknown graphic class ") + cls->Name);
}

void TPicture::RegisterFileFormat(const String& extension, const String& description, TGraphicClass cls) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  String up = UpperAscii(extension);
  for (auto& f : r.Formats)
    if (UpperAscii(f.Extension) == up) {
      f.Description = description;
      f.Class = cls;
      return;
    }
  r.Formats.push_back({extension, description, cls});
}

void TPicture::UnregisterGraphicClass(TGraphicClass cls) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  std::erase_if(r.Formats, [&](const TFormatEntry& f) { return f.Class == cls; });
  for (auto it = r.Classes.begin(); it != r.Classes.end();) {
    if (it->second.first == cls) it = r.Classes.erase(it);
    else ++it;
  }
}

TGraphicClass TPicture::FindGraphicClassByExtension(const String& extension) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  String up = UpperAscii(extension);
  if (!up.empty() && up[0] == u'.') up.erase(0, 1);
  for (auto& f : r.Formats)
    if (UpperAscii(f.Extension) == up) return f.Class;
  return nullptr;
}

void TPicture::RegisterGraphicClass(TGraphicClass cls, TGraphic* (*factory)()) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Classes[UpperAscii(cls->Name)] = {cls, factory};
}

TGraphicClass TPicture::FindGraphicClass(const String& className) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(UpperAscii(className));
  return it == r.Classes.end() ? nullptr : it->second.first;
}

String TPicture::GraphicFilter(TGraphicClass baseClass) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  String all, each, masks;
  for (auto& f : r.Formats) {
    if (baseClass && !f.Class->InheritsFrom(baseClass)) continue;
    String mask = u"*." + f.Extension;
    if (!masks.empty()) masks += u";";
    masks += mask;
    each += u"|" + f.Description + u" (" + mask + u")|" + mask;
  }
  all = u"All (" + masks + u")|" + masks;
  return all + each;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::Assign(const TObject* source) {
  if (!source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = SourceAs<TPicture>(source)) {
    SetGraphic(p->Graphic());
    return;
  }
  if (auto* g = SourceAs<TGraphic>(source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(source);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> value) {
  FGraphic = std::move(value);
  if (FGraphic) FGraphic->OnChange = [this](TObject* s) { Changed(s); };
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* value) {
  if (value == FGraphic.get()) return;
  if (!value) {
    TakeGraphic(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy(CreateGraphic(value->ClassType()));
  copy->Assign(value);
  TakeGraphic(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  if (!ObjectAs<TBitmap>(FGraphic.get())) TakeGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}
TIcon* TPicture::Icon() {
  if (!ObjectAs<TIcon>(FGraphic.get())) TakeGraphic(std::make_unique<TIcon>());
  return static_cast<TIcon*>(FGraphic.get());
}
TMetafile* TPicture::Metafile() {
  if (!ObjectAs<TMetafile>(FGraphic.get())) TakeGraphic(std::make_unique<TMetafile>());
  return static_cast<TMetafile*>(FGraphic.get());
}
Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const String& fileName) {
  String ext = ExtensionOf(fileName);
  TGraphicClass cls = FindGraphicClassByExtension(ext);
  if (!cls) throw EInvalidGraphic(u"Unknown picture file extension (." + ext + u")");
  std::unique_ptr<TGraphic> g(CreateGraphic(cls));
  g->LoadFromFile(fileName);
  TakeGraphic(std::move(g));
}

void TPicture::SaveToFile(const String& fileName) {
  if (FGraphic) FGraphic->SaveToFile(fileName);
}

TGraphicClass DetectGraphicClass(const Byte* d, size_t n) {
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return TBitmap::StaticClass();
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return TJPEGImage::StaticClass();
  if (n >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return TPngImage::StaticClass();
  if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0) return TGIFImage::StaticClass();
  if (n >= 4 && std::memcmp(d, "FWMF", 4) == 0) return TMetafile::StaticClass();
  if (n >= 4 && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) return TMetafile::StaticClass();
  if (n >= 44 && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && d[40] == ' ' && d[41] == 'E' && d[42] == 'M' && d[43] == 'F')
    return TMetafile::StaticClass();
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0) return TIcon::StaticClass();
  if (n >= 18 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0) return TMetafile::StaticClass();
  return nullptr;
}

void TPicture::LoadFromStream(TStream* stream) {
  Int64 pos = stream->Position();
  Byte head[64] = {0};
  Int64 n = stream->Read(head, sizeof head);
  stream->SetPosition(pos);
  TGraphicClass cls = DetectGraphicClass(head, size_t(std::max<Int64>(0, n)));
  if (!cls) throw EInvalidGraphic(u"Unknown picture format");
  std::unique_ptr<TGraphic> g(CreateGraphic(cls));
  g->LoadFromStream(stream);
  TakeGraphic(std::move(g));
}

void TPicture::SaveToStream(TStream* stream) {
  if (FGraphic) FGraphic->SaveToStream(stream);
}

void TPicture::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(u"Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); },
                              FGraphic && !FGraphic->Empty());
}

void TPicture::ReadData(TStream* stream) {
  Byte len = 0;
  stream->ReadBuffer(&len, 1);
  if (len == 0) {
    TakeGraphic(nullptr);
    return;
  }
  std::string name(len, '\0');
  stream->ReadBuffer(name.data(), len);
  TGraphicClass cls = FindGraphicClass(Utf8ToString(name));
  if (!cls) throw EInvalidGraphic(u"Unknown picture class " + Utf8ToString(name));
  std::unique_ptr<TGraphic> g(CreateGraphic(cls));
  g->ReadData(stream);
  TakeGraphic(std::move(g));
}

void TPicture::WriteData(TStream* stream) {
  if (!FGraphic) {
    Byte zero = 0;
    stream->WriteBuffer(&zero, 1);
    return;
  }
  std::string name = StringToUtf8(FGraphic->ClassName());
  Byte len = Byte(std::min<size_t>(255, name.size()));
  stream->WriteBuffer(&len, 1);
  stream->WriteBuffer(name.data(), len);
  FGraphic->WriteData(stream);
}
