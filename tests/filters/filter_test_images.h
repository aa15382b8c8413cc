// Small images for the filter tests: random 24-bit and palette graphics, and their pixels.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "image/core/pixel_graphic.h"

namespace qvtest {

// A graphic of the given size and resolution with random pixels; palette graphics get a
// full palette of random colours.
inline void MakeRandom(qv::TPixelGraphic& g, int width, int height, int bitCountNum,
                       uint32_t seed) {
  std::mt19937 rng(seed);
  g.SetSize(width, height, bitCountNum);
  int entries = qv::PaletteCapacity(bitCountNum);
  if (entries > 0) {
    g.SetPaletteCount(entries);
    for (int i = 0; i < entries; ++i) g.SetPaletteEntry(i, rng() & 0xFFFFFF);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      g.SetPixel(x, y, entries > 0 ? rng() % entries : rng() & 0xFFFFFF);
}

// Every pixel's colour, row by row from the top.
inline std::vector<qv::TRGB> Colors(qv::TPixelGraphic& g) {
  std::vector<qv::TRGB> out;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) out.push_back(g.GetPixelColor(x, y));
  return out;
}

// Every pixel's stored value (colour or palette index), row by row from the top.
inline std::vector<uint32_t> Pixels(qv::TPixelGraphic& g) {
  std::vector<uint32_t> out;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) out.push_back(g.GetPixel(x, y));
  return out;
}

}  // namespace qvtest
