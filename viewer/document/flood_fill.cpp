/*
 * Gives a new value to the 4-connected area around a point that shares the start pixel's value. It
 * fills whole horizontal runs at once and pushes one seed for each matching run in the rows above
 * and below, keeping the seeds on a vector instead of recursing.
 */
#include "viewer/document/flood_fill.h"

#include <utility>
#include <vector>

#include "image/core/pixel_graphic.h"

namespace qv {

bool FloodFillSurface(TPixelGraphic& g, int x, int y, TRGB color) {
  const int w = g.Width(), h = g.Height();
  if (x < 0 || y < 0 || x >= w || y >= h || g.Empty()) return false;
  const uint32_t target = g.GetPixel(x, y);
  // 24-bit pictures store the colour itself with its top byte dropped; palette pictures store the
  // index of the nearest palette entry.
  const uint32_t value = g.BitCountNum() == 3 ? (color & 0xFFFFFF) : g.NearestIndex(color);
  // Needed for the loop to end: if target equalled value, filled pixels would still match target
  // and be pushed again without end.
  if (target == value) return false;
  // Scan-line fill with an explicit stack of seeds: no recursion, so any size is safe.
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    // A seed can be filled by another run after it was pushed, so it is checked again here.
    if (g.GetPixel(sx, sy) != target) continue;
    int left = sx, right = sx;
    while (left > 0 && g.GetPixel(left - 1, sy) == target) --left;
    while (right + 1 < w && g.GetPixel(right + 1, sy) == target) ++right;
    for (int i = left; i <= right; ++i) g.SetPixel(i, sy, value);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool inRun = false;
      for (int i = left; i <= right; ++i) {
        bool match = g.GetPixel(i, ny) == target;
        // One seed per run of matching pixels: a neighbour row matching as yes, yes, no, yes under
        // the span pushes seeds at its first and fourth pixel.
        if (match && !inRun) seeds.emplace_back(i, ny);
        inRun = match;
      }
    }
  }
  g.Changed();
  return true;
}

}  // namespace qv
