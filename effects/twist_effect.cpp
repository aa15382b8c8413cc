// Twist: every target pixel samples the source bilinearly at a point turned around the
// centre by an angle that grows with the distance. Single precision throughout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "effects/bitmap_effects.h"
#include "effects/parallel_rows.h"

namespace qv {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// atan2 in (-pi/2, 3pi/2]: arctan(fy / fx), plus pi for fx < 0; +-pi/2 on the vertical axis.
float Angle(float fy, float fx) {
  if (fx == 0.0f) return fy < 0.0f ? -kPi / 2 : kPi / 2;
  float a = std::atan(fy / fx);
  return fx < 0.0f ? a + kPi : a;
}

struct TSamplePoint {
  float x, y;
};

TSamplePoint SourcePoint(int x, int y, float mx, float my, float amount) {
  float fx = static_cast<float>(x) - mx, fy = static_cast<float>(y) - my;
  float r = std::sqrt(fx * fx + fy * fy);
  if (r == 0.0f) return {mx, my};
  float theta = Angle(fy, fx) - r / amount + kPi / 2;
  return {r * std::cos(theta) + mx, r * std::sin(theta) + my};
}

// The integer part (towards zero) and the weights of the two neighbours along one axis.
struct TAxis {
  int index;
  float w0, w1;
};

TAxis Split(float s, int size) {
  int i = static_cast<int>(std::trunc(s));
  TAxis a;
  if (s >= 0.0f) {
    a.w1 = s - static_cast<float>(i);
    a.w0 = 1.0f - a.w1;
  } else {
    a.w0 = static_cast<float>(i) - s;
    a.w1 = 1.0f - a.w0;
  }
  if (i < 0) i = size - ((-i) % size) - 1;
  if (i > size - 1) i = i % size;
  a.index = i;
  return a;
}

// The neighbour index + step, folded back from past the end as the routine defines.
int Neighbour(int i, int step, int size) {
  int n = i + step;
  return n >= size ? size - i - step : n;
}

void SamplePixel(const TBitmapView& source, TSamplePoint p, uint8_t* out) {
  TAxis ax = Split(p.x, source.Width()), ay = Split(p.y, source.Height());
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int a = 0; a < 2; ++a) {
    int col = Neighbour(ax.index, a, source.Width());
    float wa = a == 0 ? ax.w0 : ax.w1;
    for (int b = 0; b < 2; ++b) {
      int row = Neighbour(ay.index, b, source.Height());
      float weight = wa * (b == 0 ? ay.w0 : ay.w1);
      const uint8_t* px = source.Pixel(col, row);
      for (int c = 0; c < 3; ++c) sum[c] = sum[c] + weight * static_cast<float>(px[c]);
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(ClampByte(std::lrint(sum[c])));
}

}  // namespace

void Twist(const TBitmapView& source, const TBitmapView& target, int amount) {
  if (!source.SameSize(target)) throw std::invalid_argument("bitmaps differ in size");
  if (source.Empty()) return;
  if (amount == 0) amount = 1;  // as the dialog does; 0 would divide by zero
  int w = source.Width(), h = source.Height();
  float mx = static_cast<float>(w - 1) / 2, my = static_cast<float>(h - 1) / 2;
  float fa = static_cast<float>(amount);
  // The sample points depend on nothing but the position and are found on all cores; the
  // sampling stays in scan order because in place it reads pixels already twisted.
  const int block = 64;
  std::vector<TSamplePoint> points(static_cast<size_t>(w) * block);
  for (int top = 0; top < h; top += block) {
    int rows = std::min(block, h - top);
    ParallelRows(rows, 8, [&](int begin, int end) {
      for (int r = begin; r < end; ++r)
        for (int x = 0; x < w; ++x)
          points[static_cast<size_t>(r) * w + x] = SourcePoint(x, top + r, mx, my, fa);
    });
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < w; ++x)
        SamplePixel(source, points[static_cast<size_t>(r) * w + x], target.Pixel(x, top + r));
  }
}

}  // namespace qv
