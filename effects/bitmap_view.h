// The 24-bit bitmap that the effects and the resampler work on: width, height and Row(y),
// row 0 at the top, each pixel blue, green, red. A view never owns its pixels; TBitmap24
// is the owning buffer used for copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class TPixelGraphic;

class TBitmapView {
 public:
  TBitmapView() = default;
  // Rows at row0 + y * stride; a negative stride walks a bottom-up buffer.
  TBitmapView(uint8_t* row0, int width, int height, ptrdiff_t stride)
      : row0_(row0), width_(width), height_(height), stride_(stride) {}
  // Wraps the graphic's own buffer without copying. A graphic of fewer bits is first turned
  // into a 24-bit one with the same pixels, so every routine can treat the view as 24-bit.
  explicit TBitmapView(TPixelGraphic& graphic);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  uint8_t* Row(int y) const { return row0_ + static_cast<ptrdiff_t>(y) * stride_; }
  uint8_t* Pixel(int x, int y) const { return Row(y) + 3 * static_cast<ptrdiff_t>(x); }
  bool Contains(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  bool SameSize(const TBitmapView& other) const {
    return width_ == other.width_ && height_ == other.height_;
  }
  bool SamePixels(const TBitmapView& other) const {
    return row0_ == other.row0_ && stride_ == other.stride_;
  }

 private:
  uint8_t* row0_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ptrdiff_t stride_ = 0;
};

// A tightly packed, top-down 24-bit buffer.
class TBitmap24 {
 public:
  TBitmap24() = default;
  TBitmap24(int width, int height);
  // A copy of the view's pixels.
  explicit TBitmap24(const TBitmapView& source);

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t* Row(int y) { return data_.data() + static_cast<size_t>(y) * 3 * width_; }
  const uint8_t* Row(int y) const { return data_.data() + static_cast<size_t>(y) * 3 * width_; }
  TBitmapView View();

 private:
  std::vector<uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
};

// Copies every row of source into target, which must have the same size; a no-op when both
// show the same pixels.
void CopyPixels(const TBitmapView& source, const TBitmapView& target);

// Turns the graphic into a 24-bit one with the same pixels (nothing when it already is).
void MakeBitmap24(TPixelGraphic& graphic);

// Target gets Source's size, becomes 24-bit and receives a copy of Source's pixels.
void Copy24(TPixelGraphic& target, TPixelGraphic& source);

}  // namespace qv
