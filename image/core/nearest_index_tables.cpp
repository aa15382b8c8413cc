#include "image/core/nearest_index_tables.h"

#include <algorithm>
#include <array>

#include "image/core/palettes.h"
#include "image/core/types.h"

namespace qv {

const std::vector<uint8_t>& Sys16Candidates(int cell) {
  static const std::array<std::vector<uint8_t>, 64> kCells = {{
      {0}, {4}, {4}, {12}, {2}, {6}, {6}, {6, 12},
      {2}, {6}, {6}, {6, 14}, {10}, {6, 10}, {6, 14}, {14},
      {1}, {5}, {5}, {5, 12}, {3}, {8}, {8}, {8, 12},
      {3}, {8}, {8}, {7, 8, 14}, {3, 10}, {8, 10}, {7, 8, 14}, {7, 14},
      {1}, {5}, {5}, {5, 13}, {3}, {8}, {8}, {7, 8, 13},
      {3}, {8}, {7, 8}, {7}, {3, 11}, {7, 8, 11}, {7}, {7},
      {9}, {5, 9}, {5, 13}, {13}, {3, 9}, {8, 9}, {7, 8, 13}, {7, 13},
      {3, 11}, {7, 8, 11}, {7}, {7}, {11}, {7, 11}, {7}, {7, 15},
  }};
  return kCells[static_cast<size_t>(cell) & 63];
}

namespace {

// Channel range [lo, hi] of slot k along one axis: values v with (v + 16) div 32 = k.
void SlotRange(int k, int& lo, int& hi) {
  lo = std::max(0, 32 * k - 16);
  hi = std::min(255, 32 * k + 15);
}

int AxisMin(int v, int lo, int hi) {
  int d = v < lo ? lo - v : v > hi ? v - hi : 0;
  return d * d;
}

int AxisMax(int v, int lo, int hi) {
  int d = std::max(v - lo, hi - v);
  return d * d;
}

int Distance(TRGB a, int r, int g, int b) {
  int dr = static_cast<int>(GetRValue(a)) - r, dg = static_cast<int>(GetGValue(a)) - g,
      db = static_cast<int>(GetBValue(a)) - b;
  return dr * dr + dg * dg + db * db;
}

// Whether entry i is nearer than entry j (or, with orEqual, as near) for every colour of the
// box. The difference of the two squared distances is affine in the colour, so the eight
// corners decide.
bool Dominates(TRGB i, TRGB j, const int lo[3], const int hi[3], bool orEqual) {
  for (int corner = 0; corner < 8; ++corner) {
    int r = corner & 1 ? hi[0] : lo[0];
    int g = corner & 2 ? hi[1] : lo[1];
    int b = corner & 4 ? hi[2] : lo[2];
    int di = Distance(i, r, g, b), dj = Distance(j, r, g, b);
    if (orEqual ? di > dj : di >= dj) return false;
  }
  return true;
}

// Drops the entries that are never the lowest-index nearest one in the box: those for which
// a lower entry is always as near, or a higher one always nearer. The lookup then still
// returns the lowest-index nearest entry of the whole palette, with short lists.
std::vector<uint8_t> DropDominated(const std::vector<TRGB>& palette,
                                   const std::vector<uint8_t>& superset, const int lo[3],
                                   const int hi[3]) {
  std::vector<uint8_t> kept;
  for (uint8_t j : superset) {
    bool dominated = false;
    for (uint8_t i : superset)
      if (i != j && Dominates(palette[i], palette[j], lo, hi, i < j)) dominated = true;
    if (!dominated) kept.push_back(j);
  }
  return kept;
}

// An entry can be nearest to some colour of the box only if its smallest distance to the box
// does not exceed the largest distance from the box of the entry that is best in the worst case.
std::vector<std::vector<uint8_t>> BuildSpecial252Candidates() {
  const auto& palette = StandardPalette(pSpecial252);
  std::vector<std::vector<uint8_t>> cells(729);
  for (int kr = 0; kr < 9; ++kr)
    for (int kg = 0; kg < 9; ++kg)
      for (int kb = 0; kb < 9; ++kb) {
        int lo[3], hi[3];
        SlotRange(kr, lo[0], hi[0]);
        SlotRange(kg, lo[1], hi[1]);
        SlotRange(kb, lo[2], hi[2]);
        std::vector<int> minD(palette.size()), maxD(palette.size());
        int bound = INT32_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
          int c[3] = {static_cast<int>(GetRValue(palette[i])),
                      static_cast<int>(GetGValue(palette[i])),
                      static_cast<int>(GetBValue(palette[i]))};
          minD[i] = maxD[i] = 0;
          for (int a = 0; a < 3; ++a) {
            minD[i] += AxisMin(c[a], lo[a], hi[a]);
            maxD[i] += AxisMax(c[a], lo[a], hi[a]);
          }
          bound = std::min(bound, maxD[i]);
        }
        std::vector<uint8_t> superset;
        for (size_t i = 0; i < palette.size(); ++i)
          if (minD[i] <= bound) superset.push_back(static_cast<uint8_t>(i));
        cells[81 * kr + 9 * kg + kb] = DropDominated(palette, superset, lo, hi);
      }
  return cells;
}

}  // namespace

const std::vector<uint8_t>& Special252Candidates(int cell) {
  static const std::vector<std::vector<uint8_t>> kCells = BuildSpecial252Candidates();
  return kCells[static_cast<size_t>(cell) % 729];
}

uint8_t Gray236Lookup(int luminance) {
  static const std::array<uint8_t, 766> kTable = [] {
    std::array<uint8_t, 766> t{};
    const auto& grays = StandardPalette(pGray236);
    for (int l = 0; l < 766; ++l) {
      // Compare 3 x level with the luminance to stay in integers.
      int best = 0, bestD = INT32_MAX;
      for (int i = 0; i < 236; ++i) {
        int d = std::abs(3 * static_cast<int>(GetRValue(grays[i])) - l);
        if (d < bestD) best = i, bestD = d;
      }
      t[l] = static_cast<uint8_t>(best);
    }
    return t;
  }();
  return kTable[std::clamp(luminance, 0, 765)];
}

}  // namespace qv
