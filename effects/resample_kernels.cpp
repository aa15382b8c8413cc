/*
 * Evaluates the resize filters as functions of the distance from the sample, each zero outside its
 * half-width. It lists them with those half-widths in a static table and finds entries by name
 * after folding case and dropping hyphens.
 */
#include "effects/resample_kernels.h"

#include <cctype>
#include <cmath>
#include <numbers>

namespace qv {

// Kernels take and return single precision; the arithmetic inside is done in double so the
// value is the correctly rounded one of each formula.

float BoxFilter(float x) {
  // Half-open interval: at x = -0.5 the weight is 0 and at x = 0.5 it is 1, so a point midway
  // between two samples counts once.
  return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  return a < 1.0 ? static_cast<float>(1.0 - a) : 0.0f;
}

float HermiteFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  // The cubic 2a^3 - 3a^2 + 1 is 1 at a = 0 and 0 at a = 1, with slope 0 at both ends; at a = 0.5
  // it gives 0.5.
  return a < 1.0 ? static_cast<float>((2.0 * a - 3.0) * a * a + 1.0) : 0.0f;
}

float BellFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  if (a < 0.5) return static_cast<float>(0.75 - a * a);
  // At a = 0.5 both pieces give 0.5, so the curve is continuous.
  if (a < 1.5) return static_cast<float>((a - 1.5) * (a - 1.5) / 2.0);
  return 0.0f;
}

float SplineFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  if (a < 1.0) return static_cast<float>(a * a * a / 2.0 - a * a + 2.0 / 3.0);
  if (a < 2.0) {
    double b = 2.0 - a;
    return static_cast<float>(b * b * b / 6.0);
  }
  return 0.0f;
}

namespace {

double Sinc(double x) {
  // Sinc(0) is the limit 1; dividing would give 0/0.
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

}  // namespace

float LanczosFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  // Windowed by Sinc(a/3), so the support is three samples each side, matching the table width of
  // 3.
  return a < 3.0 ? static_cast<float>(Sinc(a) * Sinc(a / 3.0)) : 0.0f;
}

float MitchellFilter(float x) {
  double a = std::fabs(static_cast<double>(x));
  double a2 = a * a, a3 = a2 * a;
  if (a < 1.0) return static_cast<float>((7.0 * a3 - 12.0 * a2 + 16.0 / 3.0) / 6.0);
  if (a < 2.0)
    return static_cast<float>((-7.0 / 3.0 * a3 + 12.0 * a2 - 20.0 * a + 32.0 / 3.0) / 6.0);
  return 0.0f;
}

const std::array<TResampleFilter, kResampleFilterCount>& ResampleFilters() {
  static const std::array<TResampleFilter, kResampleFilterCount> table = {{
      {"Box", BoxFilter, 0.5f},
      {"Triangle", TriangleFilter, 1.0f},
      {"Hermite", HermiteFilter, 1.0f},
      {"Bell", BellFilter, 1.5f},
      {"B-Spline", SplineFilter, 2.0f},
      {"Lanczos", LanczosFilter, 3.0f},
      {"Mitchell", MitchellFilter, 2.0f},
  }};
  return table;
}

namespace {

std::string Folded(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const TResampleFilter* FindResampleFilter(const std::string& name) {
  std::string wanted = Folded(name);
  for (const auto& f : ResampleFilters())
    if (Folded(f.Name) == wanted) return &f;
  return nullptr;
}

}  // namespace qv
