// Column and row tables of a scaled copy: for every target column (or row) the source
// columns that feed it and their integer weights. Built once per stretch.
#pragma once

#include <cstdint>
#include <vector>

#include "image/core/types.h"

namespace qv {

enum class TStretchMethod { OneToOne, Nearest, Interpolate, Cover };

// One direction's method: equal sizes map one to one; otherwise smFast takes the nearest
// source, smMedium interpolates when shrinking and covers areas when enlarging, smPrecise the
// reverse.
TStretchMethod ChooseStretchMethod(TStretchMode mode, int64_t sourceLength, int64_t targetLength);

// One target position: source positions first..last; first weighs firstWeight, last weighs
// lastWeight and every position between them weighs `middle`. first = last uses firstWeight.
struct TStretchTap {
  int32_t first = 0, last = -1;  // last < first: invalid, the position is not written
  int64_t firstWeight = 0, lastWeight = 0;
  bool Valid() const { return last >= first; }
};

struct TStretchAxis {
  std::vector<TStretchTap> taps;  // target positions lo..hi
  int64_t middle = 0;
  int64_t divisor = 1;
};

// Exact floor division of weighted channel sums by one fixed divisor: a multiply and a shift
// (ceil(2^64 / d) times n, high half) where that is exact for every sum up to 255 x d, that
// is for divisors below 2^27; a plain division otherwise.
class TExactDivider {
 public:
  explicit TExactDivider(int64_t d) : d_(static_cast<uint64_t>(d)) {
    int bits = 0;
    while (bits < 64 && (d_ >> bits)) ++bits;
    fast_ = d_ >= 2 && bits < 28;
    if (fast_) c_ = UINT64_MAX / d_ + 1;
  }
  uint64_t operator()(uint64_t n) const {
    if (!fast_) return n / d_;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(c_) * n) >> 64);
  }

 private:
  uint64_t d_, c_ = 0;
  bool fast_ = false;
};

// Source segment [sourceStart, sourceStart + sourceLength) onto target segment
// [targetStart, targetStart + targetLength), for the clipped target positions lo..hi.
// Sources outside 0..sourceSize-1 make a position invalid (interpolation clamps at the edges
// when enlarging). Lengths must be positive.
TStretchAxis BuildStretchAxis(TStretchMethod method, int64_t sourceStart, int64_t sourceLength,
                              int64_t targetStart, int64_t targetLength, int lo, int hi,
                              int sourceSize);

}  // namespace qv
