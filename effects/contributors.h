// Contributor lists of the resampler: for every target column (or row) the source indices
// and weights that make it, in the order they are summed.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/resample_kernels.h"

namespace qv {

struct TContributor {
  int Pixel;     // source index, always inside 0 .. source size - 1
  float Weight;  // never 0
};

// All lists of one direction in one block: list i is Items[Start[i] .. Start[i + 1]).
struct TContributorLists {
  std::vector<int32_t> Start;
  std::vector<TContributor> Items;

  int Count() const { return static_cast<int>(Start.size()) - 1; }
  const TContributor* Begin(int i) const { return Items.data() + Start[i]; }
  int Size(int i) const { return Start[i + 1] - Start[i]; }
  int MaxSize() const;
};

// The same lists, every one stretched to the length of the longest by entries of weight 0
// at its end (adding 0 changes no sum), so several lists can be summed in step.
struct TPaddedContributors {
  int Count = 0;
  int Length = 0;
  std::vector<int32_t> Pixels;  // Count x Length
  std::vector<float> Weights;   // Count x Length
};
TPaddedContributors PadContributors(const TContributorLists& lists);

// The scale between a source and a target size: the ratio of the distances between the
// first and last pixel centres, or the plain size ratio when either size is 1.
float ResampleScale(int targetSize, int sourceSize);

// Builds the lists for `targetSize` target pixels from `sourceSize` source pixels (both >= 1).
// Indices outside the source are reflected back into it: below 0 about pixel 0, past the end
// about the last pixel's outer edge, as often as needed. Each list's weights are divided by
// their sum, so a flat colour stays exactly flat.
TContributorLists BuildContributors(int targetSize, int sourceSize, TFilterProc filter,
                                    float width);

}  // namespace qv
