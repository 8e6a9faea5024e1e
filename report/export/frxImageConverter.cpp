/*
 * Converts a graphic to one of six picture formats by drawing it on a canvas of its own size and
 * letting that format's class or writer encode the result. SaveGraphicToStream makes the choice;
 * the bitmap-based formats share DrawnBitmap, while PNG and EMF draw on their own canvases. WMF is
 * assembled byte by byte in WriteBitmapAsWMF, and SaveGraphicToFile wraps the stream version.
 */
#include "report/export/frxImageConverter.h"

#include <memory>
#include <vector>

#include "report/export/GIF.h"
#include "report/model/frxUtils.h"

namespace {

// Draws the graphic at (0, 0) unless it is empty.
void DrawGraphic(TCanvas* Canvas, TGraphic* Graphic) {
  if (Graphic && !Graphic->Empty()) Canvas->Draw(0, 0, Graphic);
}

// A bitmap of the graphic's size (1 x 1 for an empty graphic) filled with Fill, the graphic
// drawn on it.
std::unique_ptr<TBitmap> DrawnBitmap(TGraphic* Graphic, TPixelFormat Format, TColor Fill) {
  // A null graphic counts as empty; the 1 x 1 size keeps the bitmap valid for the encoders.
  const bool empty = !Graphic || Graphic->Empty();
  const Integer w = empty ? 1 : Graphic->Width(), h = empty ? 1 : Graphic->Height();
  auto b = std::make_unique<TBitmap>(w, h, Format);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(Fill);
  c->FillRect(Rect(0, 0, w, h));
  DrawGraphic(c, Graphic);
  return b;
}

// Low byte first, as metafiles store their numbers: 0x020B becomes 0B 02.
void Put16(std::vector<Byte>& Out, Integer V) {
  Out.push_back(Byte(V & 0xFF));
  Out.push_back(Byte((V >> 8) & 0xFF));
}
void Put32(std::vector<Byte>& Out, Cardinal V) {
  for (int i = 0; i < 4; ++i) Out.push_back(Byte((V >> (8 * i)) & 0xFF));
}

}  // namespace

String GetPictureExtension(TfrxPictureType PictureType) {
  switch (PictureType) {
    case gpPNG: return u"png";
    case gpBMP: return u"bmp";
    case gpEMF: return u"emf";
    case gpWMF: return u"wmf";
    case gpJPG: return u"jpg";
    case gpGIF: return u"gif";
  }
  return String();
}

void WriteBitmapAsWMF(TBitmap* Bitmap, TStream* Stream) {
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  // Width and height go into signed 16-bit fields, whose largest value is 32767.
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
    throw EInvalidGraphic(u"A Windows metafile picture must be 1 to 32767 pixels wide and high");
  TMemoryStream bmp;
  {
    // Converting a copy leaves the caller's bitmap in its own pixel format.
    TBitmap b24;
    b24.Assign(Bitmap);
    b24.SetPixelFormat(pf24bit);
    b24.SaveToStream(&bmp);
  }
  const std::string file = bmp.Bytes();
  if (file.size() < 14 || file.size() > 0x7FFFFFF0u) throw EInvalidGraphic(u"The picture is too large for a metafile");
  const Cardinal fileSize = Cardinal(file.size());
  // The record has 14 words before the DIB, and the DIB is the file less 14 bytes, or 7 words; 14
  // - 7 leaves the 7 added here. A 58-byte BMP gives 29 + 7 = 36 words: 14 of parameters and 22 of
  // DIB.
  const Cardinal s = fileSize / 2 + 7;  // StretchDIB record, 16-bit words
  std::vector<Byte> out;
  out.reserve(file.size() + 128);
  // The placeable header: key, handle, bounds in pixels, 96 units per inch, checksum.
  Put32(out, 0x9AC6CDD7u);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, w);
  Put16(out, h);
  Put16(out, 96);
  Put32(out, 0);
  Word sum = 0;
  // The checksum is the XOR of the ten 16-bit words written so far, so it must be taken before
  // anything else is appended.
  for (size_t i = 0; i < 20; i += 2) sum ^= Word(out[i] | (out[i + 1] << 8));
  Put16(out, sum);
  // The metafile header: memory metafile, 9 words, version 0x300, size, no objects, the
  // largest record, no parameters.
  Put16(out, 1);
  Put16(out, 9);
  Put16(out, 0x300);
  // The 36 words besides StretchDIB are 9 for this header, 5 + 5 + 5 + 5 + 4 for the setup records
  // and 3 for the end record. Adding or removing a record means changing this number. The
  // placeable header is not counted.
  Put32(out, s + 36);
  Put16(out, 0);
  Put32(out, s);
  Put16(out, 0);
  // SetWindowOrg(0, 0), SetWindowExt(h, w), SetTextColor(0), SetBkColor(white),
  // SetStretchBltMode(COLORONCOLOR).
  Put32(out, 5); Put16(out, 0x020B); Put16(out, 0); Put16(out, 0);
  // Metafile records store their parameters last to first, so height comes before width here and
  // in StretchDIB.
  Put32(out, 5); Put16(out, 0x020C); Put16(out, h); Put16(out, w);
  Put32(out, 5); Put16(out, 0x0209); Put32(out, 0);
  Put32(out, 5); Put16(out, 0x0201); Put32(out, 0x00FFFFFF);
  Put32(out, 4); Put16(out, 0x0107); Put16(out, 3);
  // StretchDIB: SRCCOPY, DIB_RGB_COLORS, source h x w at 0, 0, destination h x w at 0, 0,
  // then the DIB (the BMP file after its 14-byte file header).
  Put32(out, s); Put16(out, 0x0F43); Put32(out, 0x00CC0020); Put16(out, 0);
  Put16(out, h); Put16(out, w); Put16(out, 0); Put16(out, 0);
  Put16(out, h); Put16(out, w); Put16(out, 0); Put16(out, 0);
  out.insert(out.end(), file.begin() + 14, file.end());
  if (file.size() % 2) out.push_back(0);
  // The end record.
  Put32(out, 3);
  Put16(out, 0);
  // Written in one call after everything is built, so an exception raised earlier leaves the
  // stream untouched.
  Stream->WriteBuffer(out.data(), Int64(out.size()));
}

void SaveGraphicToStream(TGraphic* Graphic, TStream* Stream, TfrxPictureType PictureType) {
  const bool empty = !Graphic || Graphic->Empty();
  switch (PictureType) {
    case gpPNG: {
      TPngImage png;
      const Integer w = empty ? 1 : Graphic->Width(), h = empty ? 1 : Graphic->Height();
      png.CreateBlank(COLOR_RGB, 8, w, h);
      png.SetTransparentColor(frxConverterTransparentColor);
      TCanvas* c = png.Canvas();
      // The fill must match the transparent colour set above, or the unpainted pixels would come
      // out opaque.
      c->Brush()->SetColor(frxConverterTransparentColor);
      c->FillRect(c->ClipRect());
      DrawGraphic(c, Graphic);
      png.SaveToStream(Stream);
      break;
    }
    case gpBMP: {
      auto b = DrawnBitmap(Graphic, pf24bit, frxConverterTransparentColor);
      b->SetTransparentColor(frxConverterTransparentColor);
      b->SaveToStream(Stream);
      break;
    }
    case gpEMF: {
      TMetafile mf;
      const Integer w = empty ? 1 : Graphic->Width(), h = empty ? 1 : Graphic->Height();
      mf.SetWidth(w);
      mf.SetHeight(h);
      {
        // The metafile receives the recorded drawing when its canvas is destroyed, so this scope
        // has to end before SaveToStream.
        TMetafileCanvas c(&mf, nullptr);
        if (empty) {
          c.Brush()->SetColor(frxConverterTransparentColor);
          c.FillRect(Rect(0, 0, 1, 1));
        }
        DrawGraphic(&c, Graphic);
      }
      mf.SetEnhanced(true);
      mf.SaveToStream(Stream);
      break;
    }
    case gpWMF: {
      // Parts the graphic leaves unpainted become white here, as in the JPEG and GIF cases; only
      // an empty graphic shows the transparent colour.
      auto b = DrawnBitmap(Graphic, pf24bit, empty ? frxConverterTransparentColor : clWhite);
      WriteBitmapAsWMF(b.get(), Stream);
      break;
    }
    case gpJPG: {
      auto b = DrawnBitmap(Graphic, pf24bit, empty ? frxConverterTransparentColor : clWhite);
      TJPEGImage jpg;
      jpg.Assign(b.get());
      jpg.SaveToStream(Stream);
      break;
    }
    case gpGIF: {
      auto b = DrawnBitmap(Graphic, pf24bit, empty ? frxConverterTransparentColor : clWhite);
      GIFWriteBitmap(Stream, b.get());
      break;
    }
  }
}

void SaveGraphicToFile(TGraphic* Graphic, const String& FileName, TfrxPictureType PictureType) {
  frxSaveThroughTempFile(FileName, [&](TStream* Stream) { SaveGraphicToStream(Graphic, Stream, PictureType); });
}
