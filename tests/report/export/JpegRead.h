#pragma once
// Reading a JPEG back with libjpeg: its JFIF density and, decoded, its pixels. A file libjpeg
// cannot read is a false answer, not an exit of the test program.
#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace exporttest {

struct JpegImage {
  int W = 0, H = 0, Components = 0;
  bool Jfif = false;  // a JFIF marker was seen; then the density below is its
  int DensityUnit = 0, XDensity = 0, YDensity = 0;  // unit 1: dots per inch
  std::vector<Byte> Pixels;
  TColor Pixel(int X, int Y) const {
    const Byte* p = &Pixels[size_t(Y * W + X) * size_t(Components)];
    return Components == 1 ? TColor(RGB(p[0], p[0], p[0])) : TColor(RGB(p[0], p[1], p[2]));
  }
};

struct JpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
};

// Reads Data into Out: the header always, the pixels too unless HeaderOnly. False when libjpeg
// finds the data broken.
inline bool DecodeJpeg(const std::string& Data, JpegImage& Out, bool HeaderOnly = false) {
  jpeg_decompress_struct d;
  JpegError err;
  d.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->Jump, 1); };
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(Data.data()), Data.size());
  jpeg_read_header(&d, TRUE);
  Out.Jfif = d.saw_JFIF_marker;
  Out.DensityUnit = d.density_unit;
  Out.XDensity = d.X_density;
  Out.YDensity = d.Y_density;
  if (HeaderOnly) {
    jpeg_destroy_decompress(&d);
    return true;
  }
  jpeg_start_decompress(&d);
  Out.W = int(d.output_width);
  Out.H = int(d.output_height);
  Out.Components = d.output_components;
  Out.Pixels.resize(size_t(Out.W) * Out.H * Out.Components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &Out.Pixels[size_t(d.output_scanline) * Out.W * Out.Components];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

}  // namespace exporttest
