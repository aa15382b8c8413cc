#include "effects/contributors.h"

#include <algorithm>
#include <cmath>

namespace qv {

int TContributorLists::MaxSize() const {
  int m = 0;
  for (int i = 0; i < Count(); ++i) m = std::max(m, Size(i));
  return m;
}

TPaddedContributors PadContributors(const TContributorLists& lists) {
  TPaddedContributors padded;
  padded.Count = lists.Count();
  padded.Length = lists.MaxSize();
  size_t total = static_cast<size_t>(padded.Count) * padded.Length;
  padded.Pixels.assign(total, 0);
  padded.Weights.assign(total, 0.0f);
  for (int i = 0; i < padded.Count; ++i) {
    size_t at = static_cast<size_t>(i) * padded.Length;
    int n = lists.Size(i);
    if (n == 0) continue;  // an empty list sums to 0 either way
    for (int k = 0; k < padded.Length; ++k) {
      // Padding repeats the last real pixel so every index stays a valid one.
      const TContributor& c = lists.Begin(i)[k < n ? k : n - 1];
      padded.Pixels[at + k] = c.Pixel;
      padded.Weights[at + k] = k < n ? c.Weight : 0.0f;
    }
  }
  return padded;
}

float ResampleScale(int targetSize, int sourceSize) {
  // (T - 1) / (S - 1) would be 0 for a single target pixel, making the support infinite.
  if (sourceSize == 1 || targetSize == 1)
    return static_cast<float>(targetSize) / static_cast<float>(sourceSize);
  return static_cast<float>(targetSize - 1) / static_cast<float>(sourceSize - 1);
}

namespace {

int Reflect(int64_t j, int size) {
  // Each round trip shortens the distance to the range, so this ends; wide kernels over
  // tiny sources need more than one reflection.
  while (j < 0 || j >= size) j = j < 0 ? -j : 2 * static_cast<int64_t>(size) - 1 - j;
  return static_cast<int>(j);
}

void AddList(TContributorLists& lists, float center, float support, float scale, bool shrink,
             int sourceSize, TFilterProc filter) {
  int64_t first = static_cast<int64_t>(std::floor(center - support));
  int64_t last = static_cast<int64_t>(std::ceil(center + support));
  size_t begin = lists.Items.size();
  float sum = 0.0f;
  for (int64_t j = first; j <= last; ++j) {
    float distance = center - static_cast<float>(j);
    float w = shrink ? filter(distance * scale) * scale : filter(distance);
    if (w == 0.0f) continue;
    lists.Items.push_back({Reflect(j, sourceSize), w});
    sum = sum + w;
  }
  // Sampled kernels rarely add up to exactly 1 (a Box from 23 to 5 pixels gives 0.91 to
  // 1.09, Lanczos about 0.997), which would brighten or darken flat areas; dividing by the
  // sum keeps them flat and leaves lists that already sum to 1 as they are.
  if (sum != 0.0f && sum != 1.0f)
    for (size_t k = begin; k < lists.Items.size(); ++k) lists.Items[k].Weight /= sum;
  lists.Start.push_back(static_cast<int32_t>(lists.Items.size()));
}

}  // namespace

TContributorLists BuildContributors(int targetSize, int sourceSize, TFilterProc filter,
                                    float width) {
  TContributorLists lists;
  float scale = ResampleScale(targetSize, sourceSize);
  bool shrink = scale < 1.0f;
  float support = shrink ? width / scale : width;
  lists.Start.reserve(static_cast<size_t>(targetSize) + 1);
  lists.Start.push_back(0);
  lists.Items.reserve(static_cast<size_t>(targetSize) *
                      static_cast<size_t>(std::ceil(2.0f * support + 2.0f)));
  for (int i = 0; i < targetSize; ++i)
    AddList(lists, static_cast<float>(i) / scale, support, scale, shrink, sourceSize, filter);
  return lists;
}

}  // namespace qv
