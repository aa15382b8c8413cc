// Transparent pixels composed over a background colour, the way the PNG reader has libpng
// compose them: each sample weighted by its alpha, rounded to the nearest value.
#pragma once

#include <cstdint>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// The colour transparent pixels are composed over when a file is loaded into g: its
// background colour, black when a palette index points outside the palette.
TRGB CompositionBackground(const TPixelGraphic& g);

// One 8-bit sample of colour c with alpha a over background sample b.
constexpr uint8_t ComposeSample(uint32_t c, uint32_t a, uint32_t b) {
  uint32_t t = c * a + b * (255 - a) + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// The same for a sample c already multiplied by its alpha a.
constexpr uint8_t ComposePremultipliedSample(uint32_t c, uint32_t a, uint32_t b) {
  uint32_t v = c + (b * (255 - a) + 127) / 255;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// A row of `width` pixels blue, green, red, alpha (straight, not premultiplied) into blue,
// green, red over the background.
void ComposeBGRARow(const uint8_t* bgra, uint8_t* bgr, int width, TRGB background);

}  // namespace qv
