// TGraphic and TBitmap: pixel formats, scan lines, the bitmap's canvas, BMP files.
#include <QBuffer>
#include <QImageReader>
#include <cstring>

#include "platform/graphics/Canvas_p.h"
#include "platform/graphics/Pictures_p.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/WholeFile.h"

// Keeps a bitmap's pixels in a QImage whose format follows the pixel format, and moves them
// between memory, a canvas and BMP files. Drawing goes to a device that BeginPaint sets up, either
// on the image itself or on a converted copy. Flush ends that painter and brings the copy back, so
// code that reads or replaces the pixels calls it first; without it drawn content would be missed
// or later written over newer pixels. Property changes and loads end in Changed, which marks the
// graphic modified and calls OnChange, while canvas drawing sets just the flag.
FENWIC_IMPLEMENT_CLASS(TGraphic, TPersistent)
FENWIC_IMPLEMENT_CREATABLE(TBitmap, TGraphic)

// ---- TGraphic

TGraphic::TGraphic() = default;
TGraphic::~TGraphic() = default;

// Two separate changes, so a descendant may be asked to take a size with the new width and the old
// height in between. TBitmap has its own version that resizes once.
void TGraphic::SetSize(Integer width, Integer height) {
  SetWidth(width);
  SetHeight(height);
}

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed(this);
}

// Setting true goes through Changed and so calls OnChange; clearing the flag tells nobody.
void TGraphic::SetModified(bool value) {
  if (value) Changed(this);
  else FModified = false;
}

// The flag is set before OnChange runs, so a handler that reads it already finds the graphic
// modified.
void TGraphic::Changed(TObject*) {
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TGraphic::SaveToFile(const String& fileName) {
  WriteWholeFile(fileName, [this](TStream* S) { SaveToStream(S); });
}

void TGraphic::ReadData(TStream* stream) { LoadFromStream(stream); }
void TGraphic::WriteData(TStream* stream) { SaveToStream(stream); }

// Copies exactly the announced number of bytes into a stream of its own. LoadFromStream may read
// to the end of its stream, as TBitmap's does, and would otherwise swallow whatever follows the
// picture.
void TGraphic::ReadSizedData(TStream* stream) {
  Integer size = 0;
  stream->ReadBuffer(&size, 4);
  Int64 left = stream->Size() - stream->Position();
  // Checked before the buffer is allocated, so a damaged length neither asks for a huge block nor
  // reads past the end.
  if (size < 0 || size > left) throw EInvalidGraphic(u"Picture data is not valid");
  TBytes data(size_t(size), 0);
  if (size) stream->ReadBuffer(data.data(), size);
  TBytesStream s(data);
  LoadFromStream(&s);
}

// The picture is built in memory first because its length has to be written ahead of it.
void TGraphic::WriteSizedData(TStream* stream) {
  TMemoryStream ms;
  SaveToStream(&ms);
  Integer size = Integer(ms.Size());
  stream->WriteBuffer(&size, 4);
  if (size) stream->WriteBuffer(ms.Memory(), size);
}

// A stream that knows its size is checked against the limit before anything is allocated and then
// read in one go. A size that is negative or lies before the position is taken as unknown, and the
// stream is read in blocks until Read returns nothing.
TBytes ReadRestOfStream(TStream* stream, Int64 limit) {
  Int64 pos = stream->Position();
  Int64 size = stream->Size();
  TBytes data;
  if (size >= 0 && size >= pos) {
    Int64 n = size - pos;
    if (n > limit) throw EInvalidGraphic(u"Picture data is too large");
    data.resize(size_t(n));
    if (n) stream->ReadBuffer(data.data(), n);
    return data;
  }
  Byte buf[65536];
  for (;;) {
    Int64 n = stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    data.insert(data.end(), buf, buf + n);
    // The check follows the append, so the buffer can pass the limit by up to one block of 65536
    // bytes before the error.
    if (Int64(data.size()) > limit) throw EInvalidGraphic(u"Picture data is too large");
  }
  return data;
}

void WriteBytes(TStream* stream, const TBytes& data) {
  if (!data.empty()) stream->WriteBuffer(data.data(), Int64(data.size()));
}

void WriteQByteArray(TStream* stream, const QByteArray& data) {
  if (!data.isEmpty()) stream->WriteBuffer(data.constData(), data.size());
}

// Decodes a whole picture held in memory; the format names the Qt reader to use and "what" goes
// into the error messages.
QImage DecodeImage(const TBytes& data, const char* format, const char16_t* what) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, format);
  // Keeps the pixels as they are stored, without applying any orientation recorded in the picture.
  reader.setAutoTransform(false);
  QSize sz = reader.size();
  // The size comes from the header, so an oversized picture is refused before its pixels are
  // decoded. The product is taken as a double because 65536 x 65536 would overflow an int. A
  // format that cannot tell its size beforehand skips this check.
  if (sz.isValid() && (sz.width() > kMaxPictureSide || sz.height() > kMaxPictureSide ||
                       double(sz.width()) * sz.height() > kMaxPicturePixels))
    throw EInvalidGraphic(String(what) + u" picture is too large");
  QImage img = reader.read();
  if (img.isNull()) throw EInvalidGraphic(String(u"Invalid ") + what + u" picture: " + Utf8ToString(reader.errorString().toStdString()));
  return img;
}

// ---- the bitmap's canvas

class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
  // Flush takes the device away from the canvas, so this can run many times in a canvas's life,
  // each time starting from the bitmap's current pixels.
  void CreateHandle() override { FOwner->BeginPaint(*this); }

 private:
  // Not owned: the bitmap owns this canvas and so outlives it.
  TBitmap* FOwner;
};

namespace {

// SaveToStream copies rows byte for byte, so these formats must keep the byte layout of a BMP row.
// A change here needs a matching change there.
QImage::Format StorageFormat(TPixelFormat f) {
  switch (f) {
    case pf1bit: return QImage::Format_Mono;
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf32bit: return QImage::Format_ARGB32;
    case pfDevice: return QImage::Format_RGB32;
    default: return QImage::Format_BGR888;
  }
}

// Formats without a storage of their own are widened: pf4bit becomes pf8bit, and the 15-bit,
// 16-bit and custom ones become pf24bit. A caller that sets one of these reads the wider one back.
TPixelFormat Normalize(TPixelFormat f) {
  switch (f) {
    case pf4bit: return pf8bit;
    case pf15bit:
    case pf16bit:
    case pfCustom: return pf24bit;
    default: return f;
  }
}

// The order of the entries matters to NewImage. A cube colour has index r * 36 + g * 6 + b, so
// white (5, 5, 5) is 180 + 30 + 5 = 215, and the greys take 216 to 255.
QList<QRgb> DefaultPalette(TPixelFormat f) {
  QList<QRgb> t;
  if (f == pf1bit) {
    t << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    return t;
  }
  // A 6x6x6 colour cube and 40 greys.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t << qRgb(r * 51, g * 51, b * 51);
  for (int i = 0; i < 40; ++i) {
    // Runs from 255 / 41 = 6 up to 40 * 255 / 41 = 248, which leaves out the black and white that
    // the cube already has.
    int v = (i + 1) * 255 / 41;
    t << qRgb(v, v, v);
  }
  return t;
}

// A zero side is no error: it gives a null image, which the rest of the class treats as an empty
// bitmap. A negative or too large size raises before any allocation.
QImage NewImage(int w, int h, TPixelFormat f) {
  if (w < 0 || h < 0) throw EInvalidGraphic(u"Invalid bitmap size");
  if (w > kMaxPictureSide || h > kMaxPictureSide || double(w) * h > kMaxPicturePixels)
    throw EOutOfResources(u"Bitmap is too large");
  if (w == 0 || h == 0) return QImage();
  QImage img(w, h, StorageFormat(f));
  if (img.isNull()) throw EOutOfResources(u"Out of memory for a bitmap");
  // The indexed formats are filled with a palette index, not a colour, so they need their table as
  // well: index 1 is white for one bit, 215 for eight.
  if (f == pf1bit || f == pf8bit) {
    img.setColorTable(DefaultPalette(f));
    img.fill(f == pf1bit ? 1 : 215);  // white
  } else {
    img.fill(f == pf32bit ? qRgba(255, 255, 255, 255) : qRgb(255, 255, 255));
  }
  return img;
}

}  // namespace

// ---- TBitmap

TBitmap::TBitmap() : FImage(std::make_unique<TBitmapImage>()) {}

TBitmap::TBitmap(Integer width, Integer height, TPixelFormat format) : TBitmap() {
  FPixelFormat = Normalize(format);
  FImage->Image = NewImage(width, height, FPixelFormat);
  FWidth = width;
  FHeight = height;
}

// The device goes first because its painter must end before the QImage it draws on is destroyed.
// Drawing not yet flushed is dropped with it.
TBitmap::~TBitmap() {
  if (FCanvas) FCanvas->ReleaseDevice();
  FCanvas.reset();
}

// Chooses the surface the canvas paints on and sets FPainting, which tells Flush that there is
// something to finish.
void TBitmap::BeginPaint(TCanvas& canvas) {
  if (FImage->Image.isNull()) {
    // An empty bitmap takes drawing without effect, as the platform's does.
    FImage->Scratch = QImage(1, 1, QImage::Format_RGB32);
    FImage->Paint.reset();
    canvas.SetDevice(CreateImageDevice(&FImage->Scratch));
    // The scratch image needs at least one pixel to be paintable, but the canvas is told the true,
    // empty size.
    canvas.Device()->Size = {0, 0};
    FPainting = true;
    return;
  }
  QImage::Format f = FImage->Image.format();
  // Formats a painter handles directly are painted in place; Paint stays null, and Flush then has
  // nothing to convert.
  if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied) {
    FImage->Paint.reset();
    canvas.SetDevice(CreateImageDevice(&FImage->Image));
  } else {
    // The other formats are painted on a 32-bit copy, premultiplied when the bitmap has alpha. The
    // image itself stays out of date until Flush.
    FImage->Paint = std::make_unique<QImage>(FImage->Image.convertToFormat(
        FPixelFormat == pf32bit ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
    canvas.SetDevice(CreateImageDevice(FImage->Paint.get()));
  }
  // Reports the depth of the bitmap, not that of the 32-bit copy being painted.
  canvas.Device()->BitsPerPixel = FPixelFormat == pf1bit ? 1 : FPixelFormat == pf8bit ? 8 : FPixelFormat == pf24bit ? 24 : 32;
  FPainting = true;
}

// Const so that reading methods such as Palette can call it. It returns at once when no painting
// is pending, so calling it often costs little.
void TBitmap::Flush() const {
  auto* self = const_cast<TBitmap*>(this);
  if (!FPainting) return;
  self->FPainting = false;
  if (FCanvas) {
    auto dev = FCanvas->ReleaseDevice();
    // Must come before the pixels are converted or the scratch image is dropped, since the painter
    // still refers to them.
    dev.reset();  // ends the painter
  }
  if (!FImage->Scratch.isNull()) FImage->Scratch = QImage();
  if (FImage->Paint) {
    QImage::Format f = StorageFormat(FPixelFormat);
    // Indexed formats go back through the bitmap's existing colour table, so drawing never changes
    // the palette; a drawn colour that is not in it becomes one of its entries.
    if (f == QImage::Format_Mono || f == QImage::Format_Indexed8)
      self->FImage->Image = FImage->Paint->convertToFormat(f, FImage->Image.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
    else
      self->FImage->Image = FImage->Paint->convertToFormat(f);
    self->FImage->Paint.reset();
  }
}

// The pixels are complete at the time of the call; drawing on the canvas afterwards may not show
// in them until the next Flush.
TBitmapImage& TBitmap::Image() {
  Flush();
  return *FImage;
}
const TBitmapImage& TBitmap::Image() const {
  Flush();
  return *FImage;
}

void TBitmap::Assign(const TObject* source) {
  if (source == this) return;
  // A null source empties the bitmap but leaves its pixel format and transparency settings alone.
  if (!source) {
    Flush();
    FImage->Image = QImage();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* b = SourceAs<TBitmap>(source)) {
    Flush();
    // The source may have drawing of its own pending, which would be missing from the copy.
    b->Flush();
    FImage->Image = b->FImage->Image;
    // QImage copies share their pixels until one is written; this gives the bitmap its own buffer
    // at once.
    FImage->Image.detach();
    FImage->ShareDrawable(*b->FImage);
    FPixelFormat = b->FPixelFormat;
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    FTransparent = b->FTransparent;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    Changed(this);
    return;
  }
  if (auto* g = SourceAs<TGraphic>(source)) {
    // Any other picture: drawn onto a bitmap of its size (PNG/GIF/ICO keep their alpha).
    if (TBitmap* inner = GraphicBitmap(g)) {
      Assign(inner);
      // Has to follow Assign, which copies the inner bitmap's own flag.
      FTransparent = g->Transparent();
      return;
    }
    Flush();
    FPixelFormat = pf24bit;
    FImage->Image = NewImage(g->Width(), g->Height(), FPixelFormat);
    FWidth = g->Width();
    FHeight = g->Height();
    // NewImage made the background white, so see-through parts of the picture end up on white. The
    // drawing may still sit in the paint copy when Assign returns.
    if (!g->Empty()) Canvas()->StretchDraw(Rect(0, 0, FWidth, FHeight), g);
    Changed(this);
    return;
  }
  TGraphic::Assign(source);
}

bool TBitmap::Empty() const { return FWidth == 0 || FHeight == 0; }
Integer TBitmap::Width() const { return FWidth; }
Integer TBitmap::Height() const { return FHeight; }
void TBitmap::SetWidth(Integer value) { SetSize(value, FHeight); }
void TBitmap::SetHeight(Integer value) { SetSize(FWidth, value); }

// The size is kept apart from the image because a null image cannot hold half a size. On an empty
// bitmap, SetWidth(10) gives 10 x 0 with no image, and SetHeight(20) then gives 10 x 20. Negative
// values count as zero here, while the sized constructor raises for them.
void TBitmap::SetSize(Integer width, Integer height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == FWidth && height == FHeight) return;
  Flush();
  // Made before any field changes, so a size that is refused leaves the bitmap as it was.
  QImage img = NewImage(width, height, FPixelFormat);
  if (!img.isNull() && !FImage->Image.isNull()) {
    // The copied rows hold palette indexes, which mean the same colours only under the old table.
    if (FPixelFormat == pf1bit || FPixelFormat == pf8bit) img.setColorTable(FImage->Image.colorTable());
    // The old pixels stay in the top-left corner.
    int bpl = std::min(img.bytesPerLine(), FImage->Image.bytesPerLine());
    for (int y = 0; y < std::min(img.height(), FImage->Image.height()); ++y)
      std::memcpy(img.scanLine(y), FImage->Image.constScanLine(y), size_t(bpl));
  }
  FImage->Image = img;
  FWidth = width;
  FHeight = height;
  Changed(this);
}

// Going to an indexed format replaces any earlier palette with the default one, and leaving
// pf32bit drops the alpha. For an empty bitmap just the format is recorded, for the image made
// later.
void TBitmap::SetPixelFormat(TPixelFormat value) {
  value = Normalize(value);
  if (value == FPixelFormat) return;
  Flush();
  QImage::Format f = StorageFormat(value);
  if (!FImage->Image.isNull()) {
    if (f == QImage::Format_Mono || f == QImage::Format_Indexed8)
      FImage->Image = FImage->Image.convertToFormat(f, DefaultPalette(value), Qt::ThresholdDither | Qt::AvoidDither);
    else
      FImage->Image = FImage->Image.convertToFormat(f);
  }
  FPixelFormat = value;
  Changed(this);
}

// False matters only for a one-bit bitmap; any other format is already not monochrome and stays.
void TBitmap::SetMonochrome(bool value) {
  if (value) SetPixelFormat(pf1bit);
  else if (FPixelFormat == pf1bit) SetPixelFormat(pfDevice);
}

// Row 0 is the top row. The pointer leads into the live image: it goes stale once the image is
// replaced, for example by a resize or by the Flush after further canvas drawing. Writing through
// it does not call Changed.
Byte* TBitmap::ScanLine(Integer row) {
  Flush();
  if (row < 0 || row >= FHeight || FImage->Image.isNull())
    throw EInvalidGraphicOperation(u"Scan line index out of range");
  return FImage->Image.scanLine(row);
}

// Includes the padding of QImage rows to four bytes: a 24-bit row of 3 pixels takes 12 bytes, not
// 9.
Integer TBitmap::BytesPerScanLine() const {
  Flush();
  return FImage->Image.isNull() ? 0 : Integer(FImage->Image.bytesPerLine());
}

std::vector<TColorRef> TBitmap::Palette() const {
  Flush();
  std::vector<TColorRef> out;
  for (QRgb c : FImage->Image.colorTable()) out.push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
  return out;
}

// Pixels keep their indexes, so a new palette recolours the picture without touching them. Formats
// without a palette ignore the call and send no change. A one-bit bitmap gets two entries, with
// black for a missing one; an empty list gives an 8-bit bitmap a single black entry.
void TBitmap::SetPalette(const std::vector<TColorRef>& colors) {
  Flush();
  if (FPixelFormat != pf1bit && FPixelFormat != pf8bit) return;
  size_t max = FPixelFormat == pf1bit ? 2 : 256;
  QList<QRgb> t;
  for (size_t i = 0; i < colors.size() && i < max; ++i) t << qRgb(GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i]));
  while (t.size() < qsizetype(max == 2 ? 2 : colors.size() ? colors.size() : 1)) t << qRgb(0, 0, 0);
  if (!FImage->Image.isNull()) FImage->Image.setColorTable(t);
  Changed(this);
}

// Made on first use and kept until the bitmap goes; Flush takes its device but not the canvas, so
// the pointer stays valid.
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    FCanvas->OnChanging = [this](TObject* s) { CanvasChanging(s); };
  }
  return FCanvas.get();
}

// Unlike Changed, this does not call OnChange, so drawing marks the bitmap modified without
// notifying anyone.
void TBitmap::CanvasChanging(TObject*) { FModified = true; }

TColor TBitmap::TransparentColor() const {
  // A fixed mode without a colour falls through to the corner pixel, as the automatic mode does.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  // tmAuto: the bottom-left pixel.
  Flush();
  return FromQRgb(FImage->Image.pixel(0, FHeight - 1));
}

// Keeps mode and colour in step: clDefault returns to the automatic mode, any other colour fixes
// it.
void TBitmap::SetTransparentColor(TColor value) {
  FTransparentColor = value;
  FTransparentMode = value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

// Going automatic forgets the fixed colour, so choosing tmFixed again later needs a new
// SetTransparentColor to have an effect.
void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == tmAuto) FTransparentColor = clDefault;
  FTransparentMode = value;
  Changed(this);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  if (Empty()) return;
  Flush();
  if (FTransparent) {
    // The transparent colour lets the destination show through.
    QImage img = FImage->Image.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off here and in the comparison, so pixels match by colour alone.
    QRgb key = ToQColor(TransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    // The painter draws premultiplied pixels without converting them. Without alpha of its
    // own every pixel is now opaque or all zero, which is its premultiplied form already.
    if (FImage->Image.hasAlphaChannel()) img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    // Always a plain copy: the canvas's CopyMode applies to the other two ways of drawing, not to
    // this one.
    DrawImageRop(*canvas, rect, img, img.rect(), cmSrcCopy);
    return;
  }
  if (FPixelFormat == pf32bit) {
    // 32-bit bitmaps carry their alpha; a bitmap whose alpha is zero everywhere is opaque.
    bool anyAlpha = false;
    // A const reference, so scanning the rows does not make QImage copy its pixels.
    const QImage& img = FImage->Image;
    for (int y = 0; y < img.height() && !anyAlpha; ++y) {
      auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(row[x]) != 0) {
          anyAlpha = true;
          break;
        }
    }
    if (!anyAlpha) {
      // Dropping the alpha channel keeps the colours and makes each pixel opaque; drawn with zero
      // alpha the picture would be invisible.
      QImage opaque = img.convertToFormat(QImage::Format_RGB32);
      DrawImageRop(*canvas, rect, opaque, opaque.rect(), canvas->CopyMode());
      return;
    }
  }
  canvas->StretchBlt(rect, this, Rect(0, 0, FWidth, FHeight), canvas->CopyMode());
}

// ---- BMP files

namespace {

// Stores the low byte first, as BMP files do. The buffer must already reach past the position,
// since nothing here grows it.
void Put16(TBytes& b, size_t at, unsigned v) {
  b[at] = Byte(v);
  b[at + 1] = Byte(v >> 8);
}
void Put32(TBytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = Byte(v >> (8 * i));
}
// Each byte is widened before it is shifted; a plain int would overflow when a byte of 128 or more
// moves up 24 bits.
std::uint32_t Get32(const TBytes& b, size_t at) {
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}

// The decoder reads the fourth byte of an uncompressed 32-bit pixel as padding, but a 32-bit
// bitmap written by TBitmap keeps its alpha there: when the file carries any alpha (a byte
// that is not zero), the decoded image takes it back. A file whose fourth bytes are all zero
// is an opaque picture and stays opaque.
void RestoreFileAlpha(const TBytes& data, QImage& img) {
  // 54 bytes are the 14-byte file header and a 40-byte info header, so the fixed fields read below
  // are present.
  if (data.size() < 54 || img.format() != QImage::Format_ARGB32) return;
  const std::uint32_t hdr = Get32(data, 14);
  if (hdr < 40 || Get32(data, 30) != 0) return;  // compressed or with bit fields: the decoder's own
  // Read as signed because a negative height marks a file whose rows run from the top down. The
  // 64-bit type lets the smallest 32-bit height be negated.
  const std::int64_t w = std::int32_t(Get32(data, 18)), h = std::int32_t(Get32(data, 22));
  const std::int64_t rows = h < 0 ? -h : h;
  if (w != img.width() || rows != img.height() || w <= 0) return;
  const std::uint64_t offset = Get32(data, 10), rowBytes = std::uint64_t(w) * 4;
  // The offset is tested first, so that the subtraction cannot wrap around.
  if (offset > data.size() || rowBytes * std::uint64_t(rows) > data.size() - offset) return;
  // Maps an image row to its place in the file. With a height of 3, image row 0 is file row 2 in a
  // bottom-up file and file row 0 in a top-down one. Rows of 32-bit pixels need no padding.
  auto fileRow = [&](std::int64_t y) { return data.data() + offset + rowBytes * std::uint64_t(h < 0 ? y : rows - 1 - y); };
  bool any = false;
  for (std::int64_t y = 0; y < rows && !any; ++y) {
    const Byte* p = fileRow(y);
    for (std::int64_t x = 0; x < w; ++x)
      if (p[4 * x + 3]) {
        any = true;
        break;
      }
  }
  if (!any) return;
  for (std::int64_t y = 0; y < rows; ++y) {
    const Byte* p = fileRow(y);
    auto* d = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
    // Puts the file's fourth byte into the alpha of the decoded pixel and keeps its colour; in a
    // row, these bytes lie at 3, 7, 11 and so on.
    for (std::int64_t x = 0; x < w; ++x) d[x] = (d[x] & 0x00FFFFFFu) | (QRgb(p[4 * x + 3]) << 24);
  }
}

}  // namespace

// Takes everything left in the stream as the picture, so data that follows it must be kept apart,
// as ReadSizedData does. All work is done on local values, and a picture that fails to decode
// leaves the bitmap's size and pixels unchanged.
void TBitmap::LoadFromStream(TStream* stream) {
  TBytes data = ReadRestOfStream(stream, kMaxPictureBytes);
  if (data.size() < 2) throw EInvalidGraphic(u"Bitmap image is not valid");
  if (!(data[0] == 'B' && data[1] == 'M')) {
    // A bare DIB (header size first): add the file header.
    if (data.size() < 40) throw EInvalidGraphic(u"Bitmap image is not valid");
    std::uint32_t hdr = Get32(data, 0);
    if (hdr != 12 && hdr != 40 && hdr != 52 && hdr != 56 && hdr != 108 && hdr != 124)
      throw EInvalidGraphic(u"Bitmap image is not valid");
    TBytes full(14, 0);
    full[0] = 'B';
    full[1] = 'M';
    Put32(full, 2, std::uint32_t(14 + data.size()));
    // The pixel offset: header + palette.
    std::uint32_t bits = hdr == 12 ? (data[10] | (data[11] << 8)) : (data[14] | (data[15] << 8));
    std::uint32_t used = hdr >= 40 ? Get32(data, 32) : 0;
    std::uint32_t compression = hdr >= 40 ? Get32(data, 16) : 0;
    // A count of zero means a full palette for up to 8 bits, so 8 bits give 256 colours; deeper
    // pictures have a palette only if they say so.
    std::uint32_t colors = bits <= 8 ? (used ? used : (1u << bits)) : used;
    if (colors > 256) throw EInvalidGraphic(u"Bitmap image is not valid");
    // A 40-byte header with this compression is followed by three 4-byte colour masks, which push
    // the pixels further back.
    std::uint32_t masks = (hdr == 40 && compression == 3) ? 12 : 0;
    // An 8-bit DIB with a 40-byte header and full palette gives 14 + 40 + 256 * 4 = 1078; a plain
    // 24-bit one gives 54. The 12-byte header has 3-byte palette entries, the others 4-byte ones.
    Put32(full, 10, 14 + hdr + masks + colors * (hdr == 12 ? 3 : 4));
    full.insert(full.end(), data.begin(), data.end());
    data.swap(full);
  }
  // Needed for files that came with their own header, which have been checked for two bytes so
  // far; the bit count is read up to byte 29.
  if (data.size() < 30) throw EInvalidGraphic(u"Bitmap image is not valid");
  unsigned bitCount = Get32(data, 14) == 12 ? unsigned(data[24] | (data[25] << 8)) : unsigned(data[28] | (data[29] << 8));
  QImage img = DecodeImage(data, "BMP", u"Bitmap");
  Flush();
  TPixelFormat pf;
  // The file's palette, so that palette indexes stay as they were in the file.
  QList<QRgb> palette;
  if (bitCount <= 8) {
    std::uint32_t hdr = Get32(data, 14);
    size_t entry = hdr == 12 ? 3 : 4;
    // The header may be shorter than it claims (the decoder accepted the pixels anyway).
    std::uint32_t used = hdr >= 40 && data.size() >= 50 ? Get32(data, 46) : 0;
    size_t colors = used ? used : (size_t(1) << bitCount);
    size_t at = 14 + hdr;
    // Stops at the last entry whose three colour bytes are within the data, so a cut-off palette
    // comes out shorter. Entries are stored blue, green, red.
    for (size_t i = 0; i < colors && i < 256 && at + i * entry + 3 <= data.size(); ++i) {
      const Byte* p = data.data() + at + i * entry;
      palette << qRgb(p[2], p[1], p[0]);
    }
  }
  if (bitCount == 1) {
    pf = pf1bit;
    // Going through RGB32 makes the second conversion look each colour up in the file's palette. A
    // palette without exactly two entries is left to the decoder's result.
    if (palette.size() == 2) img = img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Mono, palette, Qt::ThresholdDither | Qt::AvoidDither);
    else if (img.format() != QImage::Format_Mono) img = img.convertToFormat(QImage::Format_Mono);
  } else if (bitCount <= 8) {
    pf = pf8bit;
    if (!palette.isEmpty()) img = img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
    else if (img.format() != QImage::Format_Indexed8) img = img.convertToFormat(QImage::Format_Indexed8);
  } else if (bitCount == 32) {
    pf = pf32bit;
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Has to follow the conversion, because RestoreFileAlpha leaves any format other than ARGB32
    // alone.
    RestoreFileAlpha(data, img);
  } else {
    pf = pf24bit;
    img = img.convertToFormat(QImage::Format_BGR888);
  }
  // The pixel format comes from the file, not from what the bitmap had before; the transparency
  // settings stay.
  FPixelFormat = pf;
  FImage->Image = img;
  FWidth = img.width();
  FHeight = img.height();
  Changed(this);
}

// Builds the whole file in one buffer: file header, 40-byte info header, palette and rows, then
// writes it at once.
void TBitmap::SaveToStream(TStream* stream) {
  Flush();
  const QImage& img = FImage->Image;
  unsigned bits = FPixelFormat == pf1bit ? 1 : FPixelFormat == pf8bit ? 8 : FPixelFormat == pf24bit ? 24 : 32;
  // Device bitmaps are saved with 32 bits, so they load again as pf32bit; the fourth byte of their
  // pixels is 255, which reads back as opaque.
  if (FPixelFormat == pfDevice) bits = 32;
  std::uint32_t colors = bits <= 8 ? std::uint32_t(img.colorCount()) : 0;
  // Rounds a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  std::uint32_t rowBytes = ((std::uint32_t(FWidth) * bits + 31) / 32) * 4;
  std::uint32_t imageSize = rowBytes * std::uint32_t(FHeight);
  std::uint32_t offset = 14 + 40 + colors * 4;
  // Zero-filled, so header fields not set below, such as the compression, and the fourth byte of
  // each palette entry are zero.
  TBytes b(offset + imageSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, offset + imageSize);
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, std::uint32_t(FWidth));
  // A positive height declares bottom-up rows, which the copy loop below must match.
  Put32(b, 22, std::uint32_t(FHeight));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 34, imageSize);
  Put32(b, 38, 3780);  // 96 dpi in pixels per metre
  Put32(b, 42, 3780);
  Put32(b, 46, colors);
  for (std::uint32_t i = 0; i < colors; ++i) {
    QRgb c = img.color(int(i));
    b[54 + i * 4] = Byte(qBlue(c));
    b[55 + i * 4] = Byte(qGreen(c));
    b[56 + i * 4] = Byte(qRed(c));
  }
  // Bottom-up rows; the storage formats already have the file's byte layout.
  for (Integer y = 0; y < FHeight; ++y) {
    const uchar* src = img.constScanLine(y);
    // With a height of 3, image row 0 lands in the last file row, 2.
    Byte* dst = b.data() + offset + size_t(FHeight - 1 - y) * rowBytes;
    size_t n = std::min<size_t>(rowBytes, size_t(img.bytesPerLine()));
    std::memcpy(dst, src, n);
  }
  WriteBytes(stream, b);
}
