// Effects that move pixels: mosaic, wave, shake, triangles and height map. Twist has its
// own file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "effects/bitmap_effects.h"

namespace qv {

namespace {

void CopyPixel(uint8_t* to, const uint8_t* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

}  // namespace

void Mosaic(const TBitmapView& bitmap, int size) {
  if (size <= 1 || bitmap.Empty()) return;
  int w = bitmap.Width(), h = bitmap.Height();
  for (int64_t top = 0; top < h; top += size) {
    int bottom = static_cast<int>(std::min<int64_t>(h, top + size));
    for (int64_t left = 0; left < w; left += size) {
      int right = static_cast<int>(std::min<int64_t>(w, left + size));
      uint8_t color[3];
      CopyPixel(color, bitmap.Pixel(static_cast<int>(left), static_cast<int>(top)));
      for (int y = static_cast<int>(top); y < bottom; ++y)
        for (int x = static_cast<int>(left); x < right; ++x) CopyPixel(bitmap.Pixel(x, y), color);
    }
  }
}

void Wave(const TBitmapView& bitmap, int amount, int interference, int style) {
  int w = bitmap.Width(), h = bitmap.Height();
  if (amount <= 0 || bitmap.Empty()) return;
  int64_t firstRow = int64_t{h} - 2 * int64_t{amount} - 1;
  if (firstRow < amount) return;
  style = std::clamp(style, 0, 2);
  // The offset used at column x is the one computed after column x - 1.
  std::vector<int> offset(w, 0);
  double g = (std::numbers::pi / 2) / amount;
  for (int x = 0; x + 1 < w; ++x) {
    double hx = g * x, f = std::sin(hx);
    if (style == 1) f *= std::cos(hx);
    if (style == 2) f *= std::sin(g * interference * x);
    offset[x + 1] = static_cast<int>(std::nearbyint(amount * f));
  }
  TBitmap24 copy(bitmap);
  for (int64_t d = firstRow; d >= amount; --d) {
    const uint8_t* from = copy.Row(static_cast<int>(d));
    for (int x = 0; x < w; ++x) {
      int64_t y = amount + d + offset[x];
      if (y >= 0 && y < h) CopyPixel(bitmap.Pixel(x, static_cast<int>(y)), from + 3 * x);
    }
  }
}

namespace {

// Round(factor x size), or 0 when that is no usable shift (0, negative, or past half).
int ShakeShift(float factor, int size) {
  double a = std::nearbyint(static_cast<double>(factor) * size);
  return (a >= 1 && a <= size / 2) ? static_cast<int>(a) : 0;
}

}  // namespace

void Shake(const TBitmapView& source, const TBitmapView& target, float factor) {
  CopyPixels(source, target);
  int w = target.Width();
  int a = ShakeShift(factor, w);
  if (a == 0) return;
  size_t bytes = 3 * static_cast<size_t>(w - a), shift = 3 * static_cast<size_t>(a);
  for (int y = 0; y < target.Height(); ++y) {
    uint8_t* row = target.Row(y);
    if (y % 2 == 0)
      std::memmove(row, row + shift, bytes);
    else
      std::memmove(row + shift, row, bytes);
  }
}

void ShakeDown(const TBitmapView& source, const TBitmapView& target, float factor) {
  CopyPixels(source, target);
  int w = target.Width(), h = target.Height();
  int a = ShakeShift(factor, h);
  if (a == 0) return;
  for (int y = a; y < h; ++y)
    for (int x = 0; x < w; x += 2) CopyPixel(target.Pixel(x, y - a), target.Pixel(x, y));
  for (int y = h - 1 - a; y >= 0; --y)
    for (int x = 1; x < w; x += 2) CopyPixel(target.Pixel(x, y + a), target.Pixel(x, y));
}

void Triangles(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return;  // a row without pixels has no first colour to start from
  int a = std::max(amount, 5), b = a / 2, f = a | 1;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int g = y % (f - 1);
    if (g > b) g = (a & ~1) - g;
    if (g == 0) g = f;
    int period = std::abs(b - y % f) + b;
    uint8_t* row = bitmap.Row(y);
    uint8_t color[3];
    CopyPixel(color, row);
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (x % g == 0 || x % period == 1) CopyPixel(color, row + 3 * x);
      CopyPixel(row + 3 * x, color);
    }
  }
}

void HeightMap(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return;
  int w = bitmap.Width(), h = bitmap.Height();
  std::vector<int64_t> lift(766);
  for (int sum = 0; sum <= 765; ++sum)
    lift[sum] = static_cast<int64_t>(std::nearbyint(sum / 3.0 / 255.0 * amount));
  // Lifts of 0 or more only write rows above the one being read, so the bitmap itself still
  // holds the original of every row when its turn comes; a negative amount needs a copy.
  TBitmap24 copy;
  if (amount < 0) copy = TBitmap24(bitmap);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = amount < 0 ? copy.Row(y) : bitmap.Row(y);
    for (int x = 0; x < w; ++x, from += 3) {
      int64_t to = y - lift[from[0] + from[1] + from[2]];
      if (to >= 0 && to < h) CopyPixel(bitmap.Pixel(x, static_cast<int>(to)), from);
    }
  }
}

}  // namespace qv
