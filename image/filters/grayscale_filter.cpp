/*
 * Replaces each pixel with a grey that is either a per-mille weighted mix or a plain average of
 * its red, green and blue.
 */
#include "image/filters/grayscale_filter.h"

namespace qv {

namespace {

inline uint32_t GrayLevel(uint32_t r, uint32_t g, uint32_t b, bool weighted) {
  // The weighted sum is scaled by 3 so that both modes end with the same division by 3: white
  // gives 3·255000/1000 = 765, then 255.
  uint32_t s = weighted ? 3 * (299 * r + 587 * g + 114 * b) / 1000 : r + g + b;
  return s / 3;
}

}  // namespace

TRGB TGrayScaleFilter::FilterColor(TRGB color) {
  uint32_t g = GrayLevel(GetRValue(color), GetGValue(color), GetBValue(color), RGBWeighting);
  return RGB(g, g, g);
}

void TGrayScaleFilter::MapPixels(uint8_t* bgr, int count) {
  bool weighted = RGBWeighting;
  for (int i = 0; i < count; ++i, bgr += 3) {
    uint8_t g = static_cast<uint8_t>(GrayLevel(bgr[2], bgr[1], bgr[0], weighted));
    bgr[0] = bgr[1] = bgr[2] = g;
  }
}

}  // namespace qv
