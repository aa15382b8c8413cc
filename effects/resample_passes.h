// The inner loops of the resampler. Each sums weight x channel in single precision in list
// order, then clamps to 0..255 and rounds halves to even, exactly like a plain loop would;
// only the number of values handled at once differs between the implementations.
#pragma once

#include <cstdint>

#include "effects/contributors.h"

namespace qv {

// Restricts the loops to SSE2 even where wider vectors exist, so tests can check that path.
void UseBaselineSimdOnly(bool on);

// One source row (3 bytes a pixel) into one intermediate row of lists.Count() pixels.
// `scratch` holds 4 floats per source pixel. `out` needs one spare byte past its end.
void ResampleRowHorizontal(const uint8_t* in, int sourceWidth, const TContributorLists& lists,
                           float* scratch, uint8_t* out);

// Four source rows at once where the processor allows (the same sums, lane by lane);
// `scratch` holds 16 floats per source pixel. Returns false when it cannot, leaving the rows
// to ResampleRowHorizontal.
bool ResampleFourRowsHorizontal(const uint8_t* const in[4], int sourceWidth,
                                const TPaddedContributors& lists, float* scratch,
                                uint8_t* const out[4]);

// One target row of `count` bytes from the intermediate rows named by one contributor list.
void ResampleRowVertical(const uint8_t* const* rows, const float* weights, int n, int count,
                         uint8_t* out);

}  // namespace qv
