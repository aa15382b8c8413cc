// The reconstruction filters of the resize command, in the order the resize dialog lists
// them, each with the half-width of the interval where it is non-zero.
#pragma once

#include <array>
#include <string>

namespace qv {

using TFilterProc = float (*)(float x);

float BoxFilter(float x);
float TriangleFilter(float x);
float HermiteFilter(float x);
float BellFilter(float x);
float SplineFilter(float x);
float LanczosFilter(float x);
// Mitchell-Netravali cubic with B = C = 1/3.
float MitchellFilter(float x);

struct TResampleFilter {
  const char* Name;
  TFilterProc Filter;
  float Width;
};

constexpr int kResampleFilterCount = 7;
// "Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos", "Mitchell".
const std::array<TResampleFilter, kResampleFilterCount>& ResampleFilters();

// The entry named `name`, ignoring case and any '-' (so "bspline" finds "B-Spline");
// null when there is none.
const TResampleFilter* FindResampleFilter(const std::string& name);

}  // namespace qv
