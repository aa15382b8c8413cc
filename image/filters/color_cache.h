// Neighbouring pixels of real images often repeat a colour; a small direct-mapped cache in
// front of the floating-point colour filters skips the repeated conversions.
#pragma once

#include <cstdint>

#include "image/core/types.h"

namespace qv {

// Replaces each of count B,G,R pixels by colorOf(RGB) in place.
template <class ColorOf>
void MapThroughColorCache(uint8_t* bgr, int count, ColorOf&& colorOf) {
  constexpr uint32_t kSlots = 1024;
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour has this key
  uint32_t keys[kSlots];
  TRGB values[kSlots];
  for (uint32_t& k : keys) k = kEmpty;
  for (int i = 0; i < count; ++i, bgr += 3) {
    TRGB c = RGB(bgr[2], bgr[1], bgr[0]);
    uint32_t slot = ((c * 2654435761u) >> 16) & (kSlots - 1);
    if (keys[slot] != c) {
      keys[slot] = c;
      values[slot] = colorOf(c);
    }
    TRGB out = values[slot];
    bgr[0] = static_cast<uint8_t>(GetBValue(out));
    bgr[1] = static_cast<uint8_t>(GetGValue(out));
    bgr[2] = static_cast<uint8_t>(GetRValue(out));
  }
}

}  // namespace qv
