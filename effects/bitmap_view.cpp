/*
 * Turns paletted or lower-depth graphics into 24-bit ones and exposes pixel buffers as views whose
 * row 0 is the top row. A TBitmapView built from a graphic converts it first and then points
 * straight into its buffer. TBitmap24 owns a packed copy. CopyPixels moves rows between any two
 * views of equal size, whatever their strides.
 */
#include "effects/bitmap_view.h"

#include <cstring>
#include <stdexcept>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Pixels of any resolution as B, G, R bytes, read through the graphic's palette.
void CopyAsBGR(TPixelGraphic& source, TPixelGraphic& target) {
  // The target must already have the source's size at 3 bytes a pixel, because only the source's
  // width and height are checked.
  for (int y = 0; y < source.Height(); ++y) {
    uint8_t* out = target.ScanLine(y);
    for (int x = 0; x < source.Width(); ++x) {
      TRGB c = source.GetPixelColor(x, y);
      out[3 * x] = static_cast<uint8_t>(GetBValue(c));
      out[3 * x + 1] = static_cast<uint8_t>(GetGValue(c));
      out[3 * x + 2] = static_cast<uint8_t>(GetRValue(c));
    }
  }
}

}  // namespace

TBitmapView::TBitmapView(TPixelGraphic& graphic) {
  // Converting first means ScanLine and BytesPerRow below describe the 24-bit buffer; an empty
  // graphic leaves the default view, whose Empty() is true.
  MakeBitmap24(graphic);
  if (graphic.Empty() || graphic.Width() <= 0 || graphic.Height() <= 0) return;
  width_ = graphic.Width();
  height_ = graphic.Height();
  row0_ = graphic.ScanLine(0);
  // Rows are stored bottom-up, so the next row down lies one row length lower in memory.
  stride_ = -static_cast<ptrdiff_t>(graphic.BytesPerRow());
}

TBitmap24::TBitmap24(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
  width_ = width;
  height_ = height;
  // For example, 4 x 2 pixels gives 24 zero bytes; the size_t product keeps large sizes from
  // overflowing int.
  data_.assign(static_cast<size_t>(width) * height * 3, 0);
}

TBitmap24::TBitmap24(const TBitmapView& source) : TBitmap24(source.Width(), source.Height()) {
  // The new buffer has the view's size by construction, so CopyPixels cannot throw here.
  CopyPixels(source, View());
}

TBitmapView TBitmap24::View() {
  return TBitmapView(data_.data(), width_, height_, static_cast<ptrdiff_t>(width_) * 3);
}

void CopyPixels(const TBitmapView& source, const TBitmapView& target) {
  if (!source.SameSize(target)) throw std::invalid_argument("bitmaps differ in size");
  if (source.SamePixels(target) || source.Empty()) return;
  size_t bytes = static_cast<size_t>(source.Width()) * 3;
  // The copy goes row by row because the strides may differ, for example a bottom-up graphic and a
  // packed buffer; memmove also allows overlapping rows.
  for (int y = 0; y < source.Height(); ++y) std::memmove(target.Row(y), source.Row(y), bytes);
}

void MakeBitmap24(TPixelGraphic& graphic) {
  if (graphic.BitCountNum() == 3) return;
  // The conversion writes into a separate graphic, so source pixels are never overwritten before
  // they are read.
  TPixelGraphic copy;
  copy.SetSize(graphic.Width(), graphic.Height(), 3);
  CopyAsBGR(graphic, copy);
  graphic.SetSize(copy.Width(), copy.Height(), 3);
  if (!copy.Empty()) std::memcpy(graphic.Bits(), copy.Bits(), copy.ImageSize());
  graphic.Changed();
}

void Copy24(TPixelGraphic& target, TPixelGraphic& source) {
  // Sizing the target first would destroy the source's pixels when both are the same object, so
  // this case converts in place instead.
  if (&target == &source) {
    MakeBitmap24(target);
    return;
  }
  target.SetSize(source.Width(), source.Height(), 3);
  if (source.BitCountNum() == 3) {
    if (!source.Empty()) std::memcpy(target.Bits(), source.Bits(), source.ImageSize());
  } else {
    CopyAsBGR(source, target);
  }
  target.Changed();
}

}  // namespace qv
