#pragma once
// Draws a scene on a bitmap directly, through the recording canvas replayed on a bitmap, and
// through the recording saved in the stored form, loaded and replayed: all three must give
// the same pixels.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

using TScene = std::function<void(TCanvas*)>;

inline std::vector<std::unique_ptr<TBitmap>> DrawAllWays(const TScene& scene, int w, int h) {
  std::vector<std::unique_ptr<TBitmap>> out;
  out.push_back(CreateWhiteBitmap(w, h));
  scene(out.back()->Canvas());
  TMetafile mf;
  {
    TMetafileCanvas mc(&mf);
    scene(&mc);
  }
  out.push_back(CreateWhiteBitmap(w, h));
  mf.Play(out.back()->Canvas(), 1, 1, 0, 0);
  TMemoryStream s;
  mf.SetEnhanced(false);
  mf.SaveToStream(&s);
  s.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(&s);
  out.push_back(CreateWhiteBitmap(w, h));
  back.Play(out.back()->Canvas(), 1, 1, 0, 0);
  return out;
}

inline const char* const kWays[] = {"direct", "replayed", "saved and replayed"};

// The first pixel where two bitmaps differ, as "x,y", or "" when they are equal.
inline std::string FirstDifference(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}
