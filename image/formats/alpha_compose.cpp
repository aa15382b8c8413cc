/*
 * Picks the colour under a graphic's transparent pixels and blends straight-alpha BGRA rows onto
 * it as BGR.
 */
#include "image/formats/alpha_compose.h"

#include "image/core/pixel_graphic.h"

namespace qv {

TRGB CompositionBackground(const TPixelGraphic& g) {
  // When BitCountNum is not 3, BackgroundPixel is checked as a palette index.
  if (g.BitCountNum() != 3 && g.BackgroundPixel >= static_cast<uint32_t>(g.PaletteCount()))
    return 0;
  return g.BackgroundColor();
}

void ComposeBGRARow(const uint8_t* bgra, uint8_t* bgr, int width, TRGB background) {
  const uint32_t b = GetBValue(background), g = GetGValue(background), r = GetRValue(background);
  for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    const uint32_t a = bgra[3];
    if (a == 255) {
      bgr[0] = bgra[0];
      bgr[1] = bgra[1];
      bgr[2] = bgra[2];
    } else {
      // For c 200 and a 128 over b 0, t is 25728, and (25728 + 100) >> 8 gives 100.
      bgr[0] = ComposeSample(bgra[0], a, b);
      bgr[1] = ComposeSample(bgra[1], a, g);
      bgr[2] = ComposeSample(bgra[2], a, r);
    }
  }
}

}  // namespace qv
