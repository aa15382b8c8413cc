// Helpers of the document-window tests: small pictures with known pixels, pixel-for-pixel
// comparison, a frame with the document commands bound, and answering modal windows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "viewer_test_support.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

namespace qvtest {

// A 24-bit picture whose every pixel differs from its neighbours: (x * 7 + y, x + y * 5, x ^ y).
inline std::unique_ptr<qv::TPixelGraphic> Gradient(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      g->SetPixelColor(x, y, qv::RGB((x * 7 + y) & 255, (x + y * 5) & 255, (x ^ y) & 255));
  return g;
}

// A palette picture of `bitCountNum` (0, 1 or 2) with pixel values cycling through the palette.
inline std::unique_ptr<qv::TPixelGraphic> PalettePicture(int w, int h, int bitCountNum) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, bitCountNum);
  int colours = qv::PaletteCapacity(bitCountNum);
  g->SetPaletteCount(colours);
  for (int i = 0; i < colours; ++i)
    g->SetPaletteEntry(i, qv::RGB((i * 37) & 255, (i * 91 + 40) & 255, (255 - i * 13) & 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g->SetPixel(x, y, uint32_t((x * 3 + y * 5) % colours));
  return g;
}

// Empty when both hold the same stored values at the same depth; else the first difference.
inline std::string Difference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  return PictureDifference(a, b, true);
}

inline std::unique_ptr<qv::TPixelGraphic> Copy(qv::TPixelGraphic& g) { return CopyOf(g); }

}  // namespace qvtest
