// The seven resampling kernels: values at hand-computed points, their table, name lookup.
#include <gtest/gtest.h>

#include <string>

#include "effects/resample_kernels.h"

namespace {

// One sampled point of a named kernel and its expected value.
struct KernelPoint {
  const char* name;
  float x;
  float expected;
};

class KernelValues : public testing::TestWithParam<KernelPoint> {};

TEST_P(KernelValues, MatchTheFormula) {
  const auto& p = GetParam();
  const qv::TResampleFilter* f = qv::FindResampleFilter(p.name);
  ASSERT_NE(f, nullptr);
  // The expected values carry about seven significant digits, so a tolerance of 1e-6 is used
  // rather than exact equality.
  EXPECT_NEAR(f->Filter(p.x), p.expected, 1e-6) << p.name << " at " << p.x;
  // Every kernel but Box is even; Box leaves out its left end.
  bool leftEnd = std::string(p.name) == "Box" && p.x == 0.5f;
  // Symmetry is checked exactly, not within a tolerance.
  EXPECT_EQ(f->Filter(-p.x), leftEnd ? 0.0f : f->Filter(p.x));
}

// Each value follows its kernel's formula. For example, Hermite 2|x|^3 - 3|x|^2 + 1 at 0.25 is
// 0.03125 - 0.1875 + 1 = 0.84375, and Bell at 1 is (1.5 - 1)^2 / 2 = 0.125.
INSTANTIATE_TEST_SUITE_P(
    Points, KernelValues,
    testing::Values(
        // Box is 1 on (-0.5, 0.5]: the right end is in, the left end out.
        KernelPoint{"Box", 0.0f, 1.0f}, KernelPoint{"Box", 0.5f, 1.0f},
        KernelPoint{"Box", 0.51f, 0.0f}, KernelPoint{"Triangle", 0.0f, 1.0f},
        KernelPoint{"Triangle", 0.25f, 0.75f}, KernelPoint{"Triangle", 1.0f, 0.0f},
        KernelPoint{"Hermite", 0.0f, 1.0f}, KernelPoint{"Hermite", 0.25f, 0.84375f},
        KernelPoint{"Hermite", 0.5f, 0.5f}, KernelPoint{"Hermite", 1.0f, 0.0f},
        KernelPoint{"Bell", 0.0f, 0.75f}, KernelPoint{"Bell", 0.25f, 0.6875f},
        KernelPoint{"Bell", 0.5f, 0.5f}, KernelPoint{"Bell", 1.0f, 0.125f},
        KernelPoint{"Bell", 1.5f, 0.0f}, KernelPoint{"B-Spline", 0.0f, 2.0f / 3.0f},
        KernelPoint{"B-Spline", 0.5f, 0.4791667f}, KernelPoint{"B-Spline", 1.0f, 1.0f / 6.0f},
        KernelPoint{"B-Spline", 1.5f, 0.0208333f}, KernelPoint{"B-Spline", 2.0f, 0.0f},
        KernelPoint{"Lanczos", 0.0f, 1.0f}, KernelPoint{"Lanczos", 0.5f, 0.6079271f},
        KernelPoint{"Lanczos", 1.0f, 0.0f}, KernelPoint{"Lanczos", 1.5f, -0.1350949f},
        KernelPoint{"Lanczos", 2.0f, 0.0f}, KernelPoint{"Lanczos", 3.0f, 0.0f},
        KernelPoint{"Mitchell", 0.0f, 0.8888889f}, KernelPoint{"Mitchell", 0.5f, 0.5347222f},
        KernelPoint{"Mitchell", 1.0f, 0.0555556f}, KernelPoint{"Mitchell", 1.5f, -0.0347222f},
        KernelPoint{"Mitchell", 2.0f, 0.0f}));

TEST(ResampleFilterTable, ListsTheKernelsInDialogOrderWithTheirSupport) {
  const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos", "Mitchell"};
  // Each width is the support radius, the distance beyond which the kernel is 0.
  float widths[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
  const auto& table = qv::ResampleFilters();
  for (int i = 0; i < qv::kResampleFilterCount; ++i) {
    EXPECT_STREQ(table[i].Name, names[i]);
    EXPECT_EQ(table[i].Width, widths[i]);
    // Nothing reaches past the support.
    EXPECT_EQ(table[i].Filter(widths[i] + 0.01f), 0.0f) << names[i];
    EXPECT_EQ(table[i].Filter(-widths[i] - 0.01f), 0.0f) << names[i];
  }
}

TEST(ResampleFilterTable, FindsNamesIgnoringCaseAndHyphen) {
  // Index 4 is B-Spline and 5 is Lanczos in the order checked above.
  EXPECT_EQ(qv::FindResampleFilter("bspline"), &qv::ResampleFilters()[4]);
  EXPECT_EQ(qv::FindResampleFilter("B-SPLINE"), &qv::ResampleFilters()[4]);
  EXPECT_EQ(qv::FindResampleFilter("lanczos"), &qv::ResampleFilters()[5]);
  // An unknown name and an empty name both give null rather than a fallback kernel.
  EXPECT_EQ(qv::FindResampleFilter("gaussian"), nullptr);
  EXPECT_EQ(qv::FindResampleFilter(""), nullptr);
}

}  // namespace
