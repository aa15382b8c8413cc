/*
 * Inverts each 8-bit channel, both for single colours and for runs of packed B,G,R pixels.
 */
#include "image/filters/negative_filter.h"

namespace qv {

TRGB TNegativeFilter::FilterColor(TRGB color) { return ~color & 0xFFFFFF; }

void TNegativeFilter::MapPixels(uint8_t* bgr, int count) {
  for (size_t i = 0, n = 3 * static_cast<size_t>(count); i < n; ++i)
    bgr[i] = static_cast<uint8_t>(255 - bgr[i]);
}

}  // namespace qv
