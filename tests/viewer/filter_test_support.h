// Helpers of the filter and effect dialog tests: the offscreen application, pictures with
// known pixels, pixel comparison, and driving a modal form from inside its own loop.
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

namespace qvtest {

// A 24-bit picture whose neighbouring pixels all differ.
inline std::unique_ptr<qv::TPixelGraphic> Pattern(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = g->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
      row[3 * x + 1] = static_cast<uint8_t>((x * 2 + y * 11 + 40) & 255);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ (y * 5)) & 255);
    }
  }
  return g;
}

// An 8-bit palette picture.
inline std::unique_ptr<qv::TPixelGraphic> PalettePattern(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 2);
  g->SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) g->SetPaletteEntry(i, qv::RGB(i, (i * 3) & 255, 255 - i));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g->SetPixel(x, y, uint32_t((x * 5 + y * 3) & 255));
  return g;
}

// Empty when both show the same colours at the same size and depth; else the first difference.
inline std::string Difference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  return PictureDifference(a, b, false);
}

}  // namespace qvtest
