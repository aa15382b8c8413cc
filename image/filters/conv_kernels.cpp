// Kernels of TConvFilter from a distribution, and the five presets built on them. Every
// preset computes the whole kernel first and changes the filter only when it is valid, so a
// refused parameter leaves the filter as it was.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/filters/conv_filter.h"

namespace qv {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Largest kernel radius: a side of 2R+1 stays within the size limit.
constexpr int kMaxRadius = (kMaxKernelSize - 1) / 2;

[[noreturn]] void OutOfRange(const char* what) {
  throw EPGConvFilter(FormatMessage1(41, what));
}

void CheckPositive(double v, const char* what) {
  if (!std::isfinite(v) || v <= 0) OutOfRange(what);
}

// A square kernel of side 2R+1 centred on its middle element.
struct Plan {
  int radius = 0;
  std::vector<int64_t> weights;
  int Side() const { return 2 * radius + 1; }
  int64_t& At(int c, int r) { return weights[c + static_cast<size_t>(r) * Side()]; }
  int64_t& Centre() { return At(radius, radius); }
  int64_t Sum() const {
    int64_t s = 0;
    for (int64_t w : weights) s += w;
    return s;
  }
  void Negate() {
    for (int64_t& w : weights) w = -w;
  }
};

long double Distribution(TDistributionShape shape, long double x, long double s) {
  switch (shape) {
    case dsGaussian: return std::exp(-x * x / (2 * s * s)) / (std::sqrt(2 * kPi) * s);
    case dsTent: {
      long double a = std::sqrt(6.0L) * s;
      return std::fabs(x) <= a ? 1 / a - std::fabs(x) / (a * a) : 0;
    }
    default: {
      long double a = std::sqrt(3.0L) * s;
      return std::fabs(x) <= a ? 1 / (2 * a) : 0;
    }
  }
}

// The smallest n >= 0 for which stop(n) holds, refused beyond the largest kernel.
template <typename Stop>
int SearchRadiusEnd(Stop&& stop) {
  for (int n = 0; n <= kMaxRadius + 1; ++n)
    if (stop(n)) return n;
  OutOfRange("TConvFilter.Width");
}

long double Distance(int dc, int dr) { return std::sqrt(static_cast<long double>(dc * dc + dr * dr)); }

Plan PlanKernel(TDistributionShape shape, bool useDistance, double stdDeviation) {
  if (shape != dsGaussian && shape != dsTent && shape != dsRect) OutOfRange("Shape");
  CheckPositive(stdDeviation, "StdDeviation");
  const long double s = stdDeviation;
  auto g = [&](long double x) { return Distribution(shape, x, s); };
  // Gaussian and tent weights are scaled so that the centre weight is 16 and end where a
  // weight rounds to 0; the rectangle marks where the distribution is not 0.
  const bool rect = shape == dsRect;
  const long double g0 = g(0);
  const long double scale = useDistance ? 16 / g0 : 16 / (g0 * g0);
  const long double level = useDistance ? 1 : g0;
  Plan plan;
  plan.radius = SearchRadiusEnd([&](int n) {
                  return rect ? g(n) == 0 : std::rint(g(n) * scale * level) <= 0;
                }) - 1;
  if (plan.radius < 0) plan.radius = 0;  // only for a distribution already 0 at its centre
  plan.weights.assign(static_cast<size_t>(plan.Side()) * plan.Side(), 0);
  const int R = plan.radius;
  for (int r = 0; r < plan.Side(); ++r)
    for (int c = 0; c < plan.Side(); ++c) {
      long double w;
      if (rect)
        w = useDistance ? g(Distance(c - R, r - R)) : g(c - R) * g(r - R);
      else
        w = useDistance ? g(Distance(c - R, r - R)) * scale : g(c - R) * scale * g(r - R);
      plan.At(c, r) = rect ? (w > 0 ? 1 : 0) : static_cast<int64_t>(std::rint(w));
    }
  return plan;
}

// A weight from a preset's formula, refused (naming the parameter that led to it) when no
// 32-bit weight holds it.
int64_t Weight(long double v, const char* what) {
  long double r = std::rint(v);
  if (!(std::fabs(r) <= std::numeric_limits<int32_t>::max())) OutOfRange(what);
  return static_cast<int64_t>(r);
}

}  // namespace

void TConvFilter::Commit(int radius, const std::vector<int64_t>& weights) {
  int side = 2 * radius + 1;
  SetWidth(side);
  SetHeight(side);
  for (size_t i = 0; i < weights.size(); ++i) kernel_[i] = static_cast<int32_t>(weights[i]);
  XOffset = YOffset = -radius;
  Bias = 0;
  Factor = 1.0;
}

void TConvFilter::BuildKernel(TDistributionShape shape, bool useDistance, double stdDeviation) {
  Plan plan = PlanKernel(shape, useDistance, stdDeviation);
  Commit(plan.radius, plan.weights);
}

void TConvFilter::SetSmooth(TDistributionShape shape, bool useDistance, double stdDeviation,
                            double percent) {
  CheckPositive(percent, "Percent");
  Plan plan = PlanKernel(shape, useDistance, stdDeviation);
  long double sum = static_cast<long double>(plan.Sum());
  plan.Centre() = Weight(plan.Centre() + std::rint((100.0L / percent - 1) * sum), "Percent");
  Commit(plan.radius, plan.weights);
}

void TConvFilter::SetSharpen(TDistributionShape shape, bool useDistance, double stdDeviation,
                             double percent) {
  CheckPositive(percent, "Percent");
  Plan plan = PlanKernel(shape, useDistance, stdDeviation);
  long double sum = static_cast<long double>(plan.Sum());
  plan.Negate();
  plan.Centre() = Weight(100.0L / percent * sum, "Percent");
  Commit(plan.radius, plan.weights);
}

void TConvFilter::SetDetail(TDistributionShape shape, bool useDistance, double stdDeviation,
                            double percent) {
  CheckPositive(percent, "Percent");
  Plan plan = PlanKernel(shape, useDistance, stdDeviation);
  long double sum = static_cast<long double>(plan.Sum()), c0 = plan.Centre();
  plan.Negate();
  plan.Centre() = Weight(100.0L / percent * (sum - c0 + 1), "Percent");
  Commit(plan.radius, plan.weights);
}

void TConvFilter::SetContour(TDistributionShape shape, bool useDistance, double stdDeviation,
                             double percent, bool whiteBk) {
  CheckPositive(percent, "Percent");
  Plan plan = PlanKernel(shape, useDistance, stdDeviation);
  int64_t sum = plan.Sum(), c0 = plan.Centre();
  plan.Negate();
  plan.Centre() = -c0 + sum + 1;  // the weights now add up to exactly 1
  Commit(plan.radius, plan.weights);
  Bias = whiteBk ? 100 : 0;
  Factor = whiteBk ? percent : -percent;
}

void TConvFilter::SetBlur(double radius, double percent) {
  if (!std::isfinite(radius) || radius < 0) OutOfRange("Radius");
  CheckPositive(percent, "Percent");
  if (std::rint(radius) > kMaxRadius) OutOfRange("TConvFilter.Width");
  Plan plan;
  plan.radius = static_cast<int>(std::rint(radius));
  plan.weights.assign(static_cast<size_t>(plan.Side()) * plan.Side(), 0);
  const long double r = radius;
  for (int a = 0; a < 360; ++a) {
    long double angle = a * kPi / 180;
    long double c = std::rint(r * std::sin(angle)) + plan.radius;
    long double row = std::rint(r * std::cos(angle)) + plan.radius;
    // |r·sin| <= r, and rounding keeps that order, so every sample lands inside.
    plan.At(static_cast<int>(c), static_cast<int>(row)) += 1;
  }
  long double sum = static_cast<long double>(plan.Sum());
  plan.Centre() = Weight(plan.Centre() + std::rint((100.0L / percent - 1) * sum), "Percent");
  Commit(plan.radius, plan.weights);
}

}  // namespace qv
