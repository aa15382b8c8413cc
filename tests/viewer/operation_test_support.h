// Helpers of the image-operation tests: photo-like pictures, pixel comparison, qvtool runs,
// and driving a modal dialog from inside its own event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer_test_support.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

namespace qvtest {

// Smooth colour fields with a little grain: resampling, palettes and dithering all matter.
inline std::unique_ptr<qv::TPixelGraphic> Photo(int w, int h, uint32_t seed = 3) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  uint32_t s = seed;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = g->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      int grain = static_cast<int>(s >> 28) - 8;
      double u = 6.0 * x / std::max(1, w), v = 5.0 * y / std::max(1, h);
      row[3 * x + 2] =
          static_cast<uint8_t>(std::clamp(int(128 + 100 * std::sin(u + 0.7 * v)) + grain, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(
          std::clamp(int(128 + 90 * std::sin(1.3 * v - 0.4 * u + 1)) + grain, 0, 255));
      row[3 * x] = static_cast<uint8_t>(
          std::clamp(int(128 + 110 * std::cos(0.8 * u * v / 3 + v)) + grain, 0, 255));
    }
  }
  return g;
}

// The same picture reduced to a 256-colour web-safe palette (a palette source).
inline std::unique_ptr<qv::TPixelGraphic> PalettePhoto(int w, int h) {
  auto photo = Photo(w, h);
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(0, 0, 2);
  g->SetPaletteIdent(qv::pSpecial216);
  g->SetSize(w, h, 2);
  g->StretchFrom(*photo);
  return g;
}

// Empty when both hold the same pixels at the same depth; else what differs first.
inline std::string Difference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  return PictureDifference(a, b, false);
}
// Runs qvtool on `source` (saved as BMP) and loads what it wrote.
inline std::unique_ptr<qv::TPixelGraphic> Qvtool(qv::TPixelGraphic& source,
                                                 const std::vector<std::string>& command,
                                                 const std::vector<std::string>& extra) {
  std::string dir = TempDir();
  std::string in = dir + "/in.bmp", out = dir + "/out.bmp";
  source.SaveToFile(in);
  std::vector<std::string> argv = {QV_QVTOOL};
  argv.insert(argv.end(), command.begin(), command.end());
  argv.push_back(in);
  argv.push_back(out);
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::string err;
  int rc = RunProgram(argv, nullptr, &err);
  EXPECT_EQ(rc, 0) << err;
  auto g = std::make_unique<qv::TPixelGraphic>();
  if (rc == 0) g->LoadFromFile(out);
  return g;
}

}  // namespace qvtest
