// Frames and shapes: spot light, oval, seamless edges and the raised button border.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/bitmap_effects.h"

namespace qv {

namespace {

// Paints every pixel whose centre lies outside the ellipse inscribed in the rectangle.
void FillOutsideEllipse(const TBitmapView& bitmap, const TRect& rect, TRGB color) {
  double left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
  double top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double rx = (right - left) / 2, ry = (bottom - top) / 2;
  bool empty = rx <= 0 || ry <= 0;
  std::vector<double> dx2(bitmap.Width());
  for (int x = 0; x < bitmap.Width(); ++x) {
    double d = empty ? 2 : (x + 0.5 - cx) / rx;
    dx2[x] = d * d;
  }
  uint8_t b = static_cast<uint8_t>(GetBValue(color)), g = static_cast<uint8_t>(GetGValue(color)),
          r = static_cast<uint8_t>(GetRValue(color));
  for (int y = 0; y < bitmap.Height(); ++y) {
    double d = empty ? 2 : (y + 0.5 - cy) / ry, dy2 = d * d;
    uint8_t* p = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
      if (dx2[x] + dy2 <= 1.0) continue;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

}  // namespace

void SpotLight(const TBitmapView& bitmap, int amount, const TRect& rect, TRGB color) {
  Darkness(bitmap, amount);
  FillOutsideEllipse(bitmap, rect, color);
}

void Oval(const TBitmapView& bitmap, TRGB color) {
  FillOutsideEllipse(bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()}, color);
}

namespace {

// Each channel of `to` := Round((1 - f) x to + f x from).
void Blend(uint8_t* to, const uint8_t* from, float f) {
  for (int c = 0; c < 3; ++c) {
    float v = (1.0f - f) * static_cast<float>(to[c]) + f * static_cast<float>(from[c]);
    to[c] = static_cast<uint8_t>(ClampByte(std::lrint(v)));
  }
}

// The right column W - 1 - e of rows r1 and r2 (in that order, per column) fades towards the
// left column e; r1 = r2 blends that row twice.
void BlendEdgeColumns(const TBitmapView& bitmap, int r1, int r2, int last, int amount) {
  int w = bitmap.Width();
  for (int e = 0; e <= last; ++e) {
    float f = 1.0f - static_cast<float>(e) / static_cast<float>(amount);
    Blend(bitmap.Pixel(w - 1 - e, r1), bitmap.Pixel(e, r1), f);
    if (r2 >= 0) Blend(bitmap.Pixel(w - 1 - e, r2), bitmap.Pixel(e, r2), f);
  }
}

}  // namespace

void MakeSeamless(const TBitmapView& bitmap, uint8_t amount) {
  if (amount == 0 || bitmap.Empty()) return;
  int w = bitmap.Width(), h = bitmap.Height();
  // Rows past the height and columns past the width would leave the bitmap: the fades stop
  // at its edges, the weights still run over the whole Amount.
  int lastRow = std::min<int>(amount, h - 1), lastColumn = std::min<int>(amount, w - 1);
  for (int i = 0; i <= lastRow; ++i) {
    float d = 1.0f - static_cast<float>(i) / static_cast<float>(amount);
    int t = i, u = h - 1 - i;
    for (int x = i; x <= w - 1 - i; ++x) Blend(bitmap.Pixel(x, u), bitmap.Pixel(x, t), d);
    BlendEdgeColumns(bitmap, t, u, std::min(i, lastColumn), amount);
  }
  if (h - amount - 1 >= amount)
    for (int r = amount; r <= h - amount - 1; ++r)
      BlendEdgeColumns(bitmap, r, -1, lastColumn, amount);
}

namespace {

struct TButtonTables {
  std::array<uint8_t, 256> light, dark;
  explicit TButtonTables(int weight) {
    for (int c = 0; c < 256; ++c) {
      light[c] = static_cast<uint8_t>(Lighten(c, weight));
      dark[c] = static_cast<uint8_t>(Darken(c, weight));
    }
  }
};

void Apply(uint8_t* p, const std::array<uint8_t, 256>& t) {
  p[0] = t[p[0]];
  p[1] = t[p[1]];
  p[2] = t[p[2]];
}

}  // namespace

void Buttonize(const TBitmapView& bitmap, uint8_t depth, int weight) {
  if (depth == 0 || bitmap.Empty()) return;
  int w = bitmap.Width(), h = bitmap.Height();
  TButtonTables t(weight);
  // As for MakeSeamless, a border deeper than the bitmap stops at its edges.
  int lastRow = std::min<int>(depth, h - 1), lastColumn = std::min<int>(depth, w - 1);
  for (int i = 0; i <= lastRow; ++i) {
    int top = i, bottom = h - 1 - i;
    for (int x = i; x <= w - 1 - i; ++x) {
      Apply(bitmap.Pixel(x, top), t.light);
      Apply(bitmap.Pixel(x, bottom), t.dark);
    }
    for (int c = 0; c <= std::min(i, lastColumn); ++c) {
      Apply(bitmap.Pixel(c, top), t.light);
      Apply(bitmap.Pixel(w - 1 - c, top), t.dark);
      Apply(bitmap.Pixel(c, bottom), t.light);
      Apply(bitmap.Pixel(w - 1 - c, bottom), t.dark);
    }
  }
  if (h - depth - 2 < depth + 1) return;
  for (int row = depth + 1; row <= h - depth - 2; ++row)
    for (int j = 0; j <= lastColumn; ++j) {
      Apply(bitmap.Pixel(j, row), t.light);
      Apply(bitmap.Pixel(w - 1 - j, row), t.dark);
    }
}

}  // namespace qv
