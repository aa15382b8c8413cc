/*
 * Stores the integer kernel row by row in kernel_ and applies it to a source graphic. Start
 * prepares B,G,R source rows and a TConvRows for whole-row output, Convolve computes single
 * pixels, and Finish releases both. decoded_ and fast_ are set only between Start and Finish. Each
 * pixel sums weight times byte over the taps inside the image, and ChannelValue divides by those
 * taps' weights, so edges are renormalised instead of padded.
 */
#include "image/filters/conv_filter.h"

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/filters/conv_rows.h"

namespace qv {

TConvFilter::TConvFilter() = default;
TConvFilter::~TConvFilter() = default;

void TConvFilter::Resize(int width, int height) {
  // The same size keeps the current weights.
  if (width == width_ && height == height_) return;
  // A new size zero-fills the kernel; old weights are not carried over.
  kernel_.assign(static_cast<size_t>(width) * height, 0);
  width_ = width;
  height_ = height;
}

void TConvFilter::SetWidth(int width) {
  if (width < 1 || width > kMaxKernelSize)
    throw EPGConvFilter(FormatMessage1(41, "TConvFilter.Width"));
  Resize(width, height_);
}

void TConvFilter::SetHeight(int height) {
  if (height < 1 || height > kMaxKernelSize)
    throw EPGConvFilter(FormatMessage1(41, "TConvFilter.Height"));
  Resize(width_, height);
}

int32_t TConvFilter::Kernel(int x, int y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) throw EPGConvFilter(GetMessage(1));
  return kernel_[x + static_cast<size_t>(y) * width_];
}

void TConvFilter::SetKernel(int x, int y, int32_t weight) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) throw EPGConvFilter(GetMessage(1));
  kernel_[x + static_cast<size_t>(y) * width_] = weight;
}

// ---- applying ----

void TConvFilter::Start(TPixelGraphic* source) {
  TPGFilter::Start(source);
  // Cleared so that a true-colour source is read through its own rows in SourceRow.
  decoded_.clear();
  const TSourceRows& rows = Rows();
  if (!rows.IsTrueColor() && rows.Width() > 0 && rows.Height() > 0) {
    // Palette sources are decoded once, so that every tap reads plain B,G,R bytes; the copy
    // obeys the same size limit as any 24-bit graphic.
    CheckImageSize(rows.Width(), rows.Height(), 24);
    size_t rowBytes = 3 * static_cast<size_t>(rows.Width());
    decoded_.resize(rowBytes * rows.Height());
    for (int y = 0; y < rows.Height(); ++y) rows.ReadRow(y, decoded_.data() + rowBytes * y);
  }
  // These pointers lead into decoded_ for palette sources, so decoded_ must not be resized before
  // Finish.
  std::vector<const uint8_t*> rowPointers(static_cast<size_t>(rows.Height()));
  for (int y = 0; y < rows.Height(); ++y) rowPointers[y] = SourceRow(y);
  fast_ = std::make_unique<TConvRows>(*this, kernel_, std::move(rowPointers), rows.Width());
}

void TConvFilter::Finish() {
  // fast_ goes first, because it holds pointers into the rows freed below.
  fast_.reset();
  decoded_.clear();
  decoded_.shrink_to_fit();
  TPGFilter::Finish();
}

const uint8_t* TConvFilter::SourceRow(int y) const {
  if (!decoded_.empty()) return decoded_.data() + 3 * static_cast<size_t>(Rows().Width()) * y;
  return Rows().Row24(y);
}

uint8_t TConvFilter::ChannelValue(int64_t a, int64_t w) const {
  // Extended precision, as the filter was specified: it keeps rounding ties where they are.
  long double bias = static_cast<long double>(Bias) * 255 / 100;
  long double factor = Factor;
  // Example: a=510, w=2, factor 1, bias 0 gives 255. When the weights cancel to 0, the raw sum is
  // scaled instead.
  long double v = w != 0 ? factor * (static_cast<long double>(a) / w) + bias : factor * a + bias;
  return RoundClampByte(v);
}

TRGB TConvFilter::FilterPixel(int x, int y) { return Convolve(x, y); }

TRGB TConvFilter::Convolve(int x, int y) const {
  const int sw = Rows().Width(), sh = Rows().Height();
  int64_t red = 0, green = 0, blue = 0, weights = 0;
  for (int r = 0; r < height_; ++r) {
    // Example: YOffset=-1 and height 3 cover source rows y-1..y+1. Rows outside add neither sum
    // nor weight.
    int64_t sy = static_cast<int64_t>(r) + YOffset + y;
    if (sy < 0 || sy >= sh) continue;
    const uint8_t* row = SourceRow(static_cast<int>(sy));
    const int32_t* k = &kernel_[static_cast<size_t>(r) * width_];
    for (int c = 0; c < width_; ++c) {
      int64_t sx = static_cast<int64_t>(c) + XOffset + x;
      if (sx < 0 || sx >= sw) continue;
      // Bytes are B,G,R, so p[0] is blue.
      const uint8_t* p = row + 3 * sx;
      blue += static_cast<int64_t>(k[c]) * p[0];
      green += static_cast<int64_t>(k[c]) * p[1];
      red += static_cast<int64_t>(k[c]) * p[2];
      weights += k[c];
    }
  }
  return RGB(ChannelValue(red, weights), ChannelValue(green, weights), ChannelValue(blue, weights));
}

void TConvFilter::FilterRow(int y, uint8_t* bgr) {
  // fast_ exists only after Start; otherwise the base class builds the row pixel by pixel.
  if (fast_)
    fast_->Row(y, bgr);
  else
    TPGFilter::FilterRow(y, bgr);
}

}  // namespace qv
