// Mapping a colour to the palette index to store, in constant time for the standard palettes
// and through a lazily filled 5-6-5 inverse colour map for arbitrary ones.
#include <array>
#include <climits>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/nearest_index_tables.h"
#include "image/core/palettes.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Squared distance in RGB space; at most 3 x 255^2 = 195075, which fits in an int.
int SquaredDistance(TRGB a, TRGB b) {
  int dr = static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b));
  int dg = static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b));
  int db = static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b));
  return dr * dr + dg * dg + db * db;
}

// The first candidate wins unless a later one is strictly closer.
uint32_t BestOf(const std::vector<uint8_t>& candidates, const std::vector<TRGB>& palette,
                TRGB color) {
  // Requires a non-empty candidate list.
  uint32_t best = candidates[0];
  int bestDistance = SquaredDistance(palette[best], color);
  for (size_t i = 1; i < candidates.size(); ++i) {
    int d = SquaredDistance(palette[candidates[i]], color);
    if (d < bestDistance) {
      best = candidates[i];
      bestDistance = d;
    }
  }
  return best;
}

// 5-6-5 cell: for example r 1, g 2, b 3 gives 2048 + 64 + 3 = 2115, and the cells run from 0 to
// 65535.
size_t ColorMapCell(int r, int g, int b) { return 2048u * r + 32u * g + b; }

}  // namespace

// Linear search over all entries; the strict < makes ties go to the lower index, and an empty
// palette gives 0.
uint32_t TPixelGraphic::ExactNearestIndex(TRGB color) const {
  uint32_t best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < entries_.size(); ++i) {
    int d = SquaredDistance(entries_[i], color);
    if (d < bestDistance) {
      best = static_cast<uint32_t>(i);
      bestDistance = d;
    }
  }
  return best;
}

// colorMap_ holds one index byte per cell, and colorMapValid_ holds one bit per cell (8192 bytes x
// 8 = 65536 bits) marking which cells are filled.
void TPixelGraphic::BuildInverseColorMap() {
  colorMap_.assign(65536, 0);
  colorMapValid_.assign(8192, 0);
  auto claim = [this](int r, int g, int b, uint8_t index) {
    if (r < 0 || r > 31 || g < 0 || g > 63 || b < 0 || b > 31) return;
    size_t cell = ColorMapCell(r, g, b);
    uint8_t bit = static_cast<uint8_t>(1u << (cell & 7));
    // The first claim wins. Since k grows outward and entries are visited in index order, the
    // first claim is the nearest in steps and then the lowest index.
    if (colorMapValid_[cell >> 3] & bit) return;
    colorMapValid_[cell >> 3] |= bit;
    colorMap_[cell] = index;
  };
  // Growing cubes around every entry: a cell goes to the entry fewest steps away, ties to the
  // lower index. Cells more than 4 steps from every entry are filled on demand.
  for (int k = 0; k <= 4; ++k) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      TRGB c = entries_[i];
      // Example: (200, 100, 50) lands in cell (25, 25, 6).
      int r = GetRValue(c) / 8, g = GetGValue(c) / 4, b = GetBValue(c) / 8;
      auto index = static_cast<uint8_t>(i);
      // Each k visits the six faces of the cube of side 2k+1, and k = 0 claims the entry's own
      // cell. Edge cells come up more than once but claim ignores repeats.
      for (int side : {-k, k}) {
        for (int dg = -k; dg <= k; ++dg)
          for (int db = -k; db <= k; ++db) claim(r + side, g + dg, b + db, index);
      }
      for (int side : {-k, k}) {
        for (int dr = -k; dr <= k; ++dr)
          for (int db = -k; db <= k; ++db) claim(r + dr, g + side, b + db, index);
      }
      for (int side : {-k, k}) {
        for (int dr = -k; dr <= k; ++dr)
          for (int dg = -k; dg <= k; ++dg) claim(r + dr, g + dg, b + side, index);
      }
    }
  }
  colorMapInvalid_ = false;
}

uint32_t TPixelGraphic::NearestIndex(TRGB color) {
  // Dropping the top byte lets colours with equal RGB share the one-entry cache.
  color &= 0xFFFFFF;
  if (!lastLookupInvalid_ && color == lastColor_) return lastIndex_;
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // The cases below treat l as 0..765. For example, pGray4 gives (765 + 127) / 255 = 3.
  const int l = Luminance(color, rgbWeighting_);
  uint32_t result = 0;
  switch (paletteIdent_) {
    case pNone: throw EPGNoPalette(GetMessage(2));
    case pTrueColor: result = color; break;
    // Example: l 382 gives 0 and l 383 gives 1.
    case pBlackWhite: result = (l + 1) / 384; break;
    case pSysGray4: result = l <= 192 ? 0 : l <= 480 ? 1 : l <= 670 ? 2 : 3; break;
    case pSys16:
      // The top two bits of each channel pick the cell: (200, 100, 30) gives 48 + 4 + 0 = 52.
      result = BestOf(Sys16Candidates(16 * (r / 64) + 4 * (g / 64) + b / 64),
                      StandardPalette(pSys16), color);
      break;
    case pGray4: result = (l + 127) / 255; break;
    case pGray16: result = (l + 25) / 51; break;
    case pGray256: result = (l + 1) / 3; break;
    case pGray236: result = Gray236Lookup(l); break;
    case pSpecial125: {
      // 224 alone is moved: (224 + 31) / 64 = 3, but it is counted as 225, which gives level 4.
      auto level = [](int v) { return ((v == 224 ? 225 : v) + 31) / 64; };
      result = 25 * level(r) + 5 * level(g) + level(b);
      break;
    }
    // Each channel rounds to a multiple of 51: 26 gives level 0 and 27 gives level 1.
    case pSpecial216: result = 36 * ((r + 24) / 51) + 6 * ((g + 24) / 51) + (b + 24) / 51; break;
    case pSpecial252:
      // Each slot runs 0..8, so the 729 cells are those of Special252Candidates.
      result = BestOf(Special252Candidates(81 * ((r + 16) / 32) + 9 * ((g + 16) / 32) +
                                           (b + 16) / 32),
                      StandardPalette(pSpecial252), color);
      break;
    default:
      if (entries_.empty()) {
        result = 0;
      } else if (useColorMap_) {
        if (colorMapInvalid_ || colorMap_.empty()) BuildInverseColorMap();
        size_t cell = ColorMapCell(r / 8, g / 4, b / 8);
        uint8_t bit = static_cast<uint8_t>(1u << (cell & 7));
        // A cell the build left unclaimed is resolved exactly for the first colour that falls in
        // it, and every later colour of that cell reuses the answer.
        if (!(colorMapValid_[cell >> 3] & bit)) {
          colorMap_[cell] = static_cast<uint8_t>(ExactNearestIndex(color));
          colorMapValid_[cell >> 3] |= bit;
        }
        result = colorMap_[cell];
      } else {
        result = ExactNearestIndex(color);
      }
  }
  // The cache is refreshed for every palette kind.
  lastColor_ = color;
  lastIndex_ = result;
  lastLookupInvalid_ = false;
  return result;
}

}  // namespace qv
