// Small bitmaps for the effect tests: patterns, flat colours, comparisons, and a bitmap with
// guard bytes around every row that tells when a routine wrote outside it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/bitmap_view.h"

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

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
// asked, like a graphic's buffer. Under AddressSanitizer the guards are poisoned, so a read
// outside the rows is reported too; otherwise GuardsIntact tells of stray writes.
class GuardedBitmap {
 public:
  static constexpr int kGuard = 16;
  static constexpr uint8_t kMark = 0xA5;

  GuardedBitmap(int w, int h, bool bottomUp, uint32_t seed = 3)
      : w_(w),
        h_(h),
        stride_((3 * w + kGuard + 7) / 8 * 8),
        data_(static_cast<size_t>(stride_) * (h + 2), kMark) {
    // Row starts are 8-byte aligned so the poisoned guard before each row is exact.
    ptrdiff_t step = bottomUp ? -stride_ : stride_;
    uint8_t* first = data_.data() + static_cast<size_t>(stride_) * (bottomUp ? h : 1);
    view_ = qv::TBitmapView(first, w, h, step);
    qv::TBitmap24 pattern = RandomBitmap(w, h, seed);
    if (w > 0)
      for (int y = 0; y < h; ++y)
        std::memcpy(view_.Row(y), pattern.Row(y), 3 * static_cast<size_t>(w));
    Poison(true);
  }
  ~GuardedBitmap() { Poison(false); }
  GuardedBitmap(const GuardedBitmap&) = delete;
  GuardedBitmap& operator=(const GuardedBitmap&) = delete;

  const qv::TBitmapView& View() const { return view_; }
  // True while every byte outside the rows still holds the mark.
  bool GuardsIntact() {
    Poison(false);
    bool intact = true;
    for (size_t i = 0; i < data_.size(); ++i)
      if (!Inside(i) && data_[i] != kMark) intact = false;
    Poison(true);
    return intact;
  }

 private:
  bool Inside(size_t offset) const {
    size_t row = offset / stride_, column = offset % stride_;
    return row >= 1 && row <= static_cast<size_t>(h_) && column < 3 * static_cast<size_t>(w_);
  }
  void Poison(bool on) {
    size_t rowBytes = 3 * static_cast<size_t>(w_);
    for (size_t row = 0; row < static_cast<size_t>(h_) + 2; ++row) {
      bool pixels = row >= 1 && row <= static_cast<size_t>(h_);
      size_t from = row * stride_ + (pixels ? rowBytes : 0);
      size_t size = (row + 1) * stride_ - from;
      if (on)
        ASAN_POISON_MEMORY_REGION(data_.data() + from, size);
      else
        ASAN_UNPOISON_MEMORY_REGION(data_.data() + from, size);
    }
  }

  int w_, h_, stride_;
  std::vector<uint8_t> data_;
  qv::TBitmapView view_;
};

}  // namespace qvtest
