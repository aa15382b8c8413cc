// Small bitmaps for the effect tests: patterns, flat colours, comparisons, and a bitmap with
// guard bytes around every row that tells when a routine wrote outside it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/bitmap_view.h"

namespace qvtest {

using Pixel = std::array<uint8_t, 3>;  // B, G, R

inline Pixel At(const qv::TBitmapView& v, int x, int y) {
  const uint8_t* p = v.Pixel(x, y);
  return {p[0], p[1], p[2]};
}
inline void Set(const qv::TBitmapView& v, int x, int y, Pixel c) {
  std::memcpy(v.Pixel(x, y), c.data(), 3);
}

// Deterministic noise-like pixels (a small xorshift, independent of the library's generator).
inline qv::TBitmap24 RandomBitmap(int w, int h, uint32_t seed) {
  qv::TBitmap24 b(w, h);
  uint32_t s = seed * 2654435761u + 1;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < 3 * w; ++i) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      b.Row(y)[i] = static_cast<uint8_t>(s >> 7);
    }
  return b;
}

inline qv::TBitmap24 FlatBitmap(int w, int h, Pixel c) {
  qv::TBitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b.Row(y) + 3 * x, c.data(), 3);
  return b;
}

// A gradient whose every pixel differs from its neighbours: (x, y) holds B = x, G = y, R = x^y.
inline qv::TBitmap24 CoordinateBitmap(int w, int h) {
  qv::TBitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      Set(b.View(), x, y,
          {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)});
  return b;
}

inline bool SamePixels(const qv::TBitmapView& a, const qv::TBitmapView& b) {
  if (!a.SameSize(b)) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), 3 * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// Rows with guard bytes before, between and after them; the view walks them bottom-up when
// asked, like a graphic's buffer.
class GuardedBitmap {
 public:
  static constexpr int kGuard = 16;
  static constexpr uint8_t kMark = 0xA5;

  GuardedBitmap(int w, int h, bool bottomUp, uint32_t seed = 3)
      : w_(w), h_(h), stride_(3 * w + kGuard),
        data_(static_cast<size_t>(stride_) * (h + 2) + kGuard, kMark) {
    ptrdiff_t step = bottomUp ? -stride_ : stride_;
    uint8_t* first = data_.data() + kGuard + static_cast<size_t>(stride_) * (bottomUp ? h : 1);
    view_ = qv::TBitmapView(first, w, h, step);
    qv::TBitmap24 pattern = RandomBitmap(w, h, seed);
    for (int y = 0; y < h; ++y) std::memcpy(view_.Row(y), pattern.Row(y), 3 * static_cast<size_t>(w));
  }
  const qv::TBitmapView& View() const { return view_; }
  // True while every byte outside the rows still holds the mark.
  bool GuardsIntact() const {
    std::vector<bool> inside(data_.size(), false);
    for (int y = 0; y < h_; ++y) {
      size_t at = static_cast<size_t>(view_.Row(y) - data_.data());
      for (int i = 0; i < 3 * w_; ++i) inside[at + i] = true;
    }
    for (size_t i = 0; i < data_.size(); ++i)
      if (!inside[i] && data_[i] != kMark) return false;
    return true;
  }

 private:
  int w_, h_, stride_;
  std::vector<uint8_t> data_;
  qv::TBitmapView view_;
};

}  // namespace qvtest
