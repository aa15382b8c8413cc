// TConvFilter: each output pixel is the weighted sum of the source pixels under an integer
// kernel, normalised by the weights that fall inside the image, then scaled and offset.
// One class serves smooth, sharpen, detail, contour and the ring blur.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/filters/pg_filter.h"

namespace qv {

enum TDistributionShape : uint8_t { dsGaussian = 0, dsTent, dsRect };

// Largest kernel side.
constexpr int kMaxKernelSize = 99;

class TConvRows;

class TConvFilter : public TPGFilter {
 public:
  // Kernel column c covers source column X + XOffset + c for output column X; rows alike.
  int32_t XOffset = 0;
  int32_t YOffset = 0;
  double Bias = 0;    // percent of 255 added to every channel after the factor
  double Factor = 1;  // multiplier of the normalised sum

  // A 1 x 1 kernel of weight 1: an exact copy.
  TConvFilter();
  ~TConvFilter() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 1..99, else EPGConvFilter naming "TConvFilter.Width"/"TConvFilter.Height". A new size
  // clears every weight; the current size again changes nothing.
  void SetWidth(int width);
  void SetHeight(int height);
  // Weight of kernel column x, row y; outside the kernel raises EPGConvFilter.
  int32_t Kernel(int x, int y) const;
  void SetKernel(int x, int y, int32_t weight);

  // Fills the kernel from a distribution with the given standard deviation: radially with
  // useDistance, else as the product of a horizontal and a vertical profile.
  void BuildKernel(TDistributionShape shape, bool useDistance, double stdDeviation);
  void SetSmooth(TDistributionShape shape, bool useDistance, double stdDeviation, double percent);
  void SetSharpen(TDistributionShape shape, bool useDistance, double stdDeviation,
                  double percent);
  void SetDetail(TDistributionShape shape, bool useDistance, double stdDeviation, double percent);
  void SetContour(TDistributionShape shape, bool useDistance, double stdDeviation, double percent,
                  bool whiteBk);
  // A ring of the given radius drawn by 360 samples, plus a centre weight for the strength.
  void SetBlur(double radius, double percent);

  void Start(TPixelGraphic* source) override;
  TRGB FilterPixel(int x, int y) override;
  void Finish() override;
  void FilterRow(int y, uint8_t* bgr) override;
  bool RowsIndependent() const override { return true; }

  // The channel value of a weighted sum a with weight sum w (rounded, limited to 0..255).
  uint8_t ChannelValue(int64_t a, int64_t w) const;
  // FilterPixel without the virtual call; safe from several threads between Start and Finish.
  TRGB Convolve(int x, int y) const;

 private:
  void Resize(int width, int height);
  // Takes a square kernel of side 2·radius+1 with its centre in the middle, no bias, factor 1.
  void Commit(int radius, const std::vector<int64_t>& weights);
  // Source rows as B,G,R bytes: the source's own for 24 bits, a decoded copy otherwise.
  const uint8_t* SourceRow(int y) const;

  int width_ = 1, height_ = 1;
  std::vector<int32_t> kernel_{1};
  std::vector<uint8_t> decoded_;  // palette sources, decoded at Start
  std::unique_ptr<TConvRows> fast_;
};

}  // namespace qv
