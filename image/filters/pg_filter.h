// TPGFilter: the base of every filter that ApplyFilter runs over a graphic. A filter is
// started on a source, answers the filtered colour of each source pixel, and is finished.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

class TPGFilterClass {
 public:
  virtual ~TPGFilterClass() = default;
};

// Read-only view of a source's pixels, taken at Start so that rows can be read from several
// threads at once without going through the graphic.
class TSourceRows {
 public:
  void Attach(TPixelGraphic& source);
  void Detach();
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsTrueColor() const { return bitCountNum_ == 3; }
  // Row y (0 = top) of a 24-bit source, B,G,R bytes.
  const uint8_t* Row24(int y) const { return bits_ + static_cast<size_t>(height_ - 1 - y) * bpr_; }
  // Writes row y as B,G,R bytes; palette sources go through their palette. A pixel whose
  // index has no palette entry raises EPGInvalidPaletteIndex, as GetPixelColor does.
  void ReadRow(int y, uint8_t* bgr) const;

 private:
  const uint8_t* bits_ = nullptr;
  uint32_t bpr_ = 0;
  int width_ = 0, height_ = 0, bitCountNum_ = 3;
  int validEntries_ = 0;
  std::array<uint8_t, 256 * 3> palette_{};  // B,G,R per index
};

class TPGFilter : public TPGFilterClass {
 public:
  // The graphic being filtered; set by Start, cleared by Finish; not owned.
  TPixelGraphic* Source = nullptr;

  TPGFilter() = default;
  TPGFilter(const TPGFilter&) = delete;
  TPGFilter& operator=(const TPGFilter&) = delete;

  virtual void Start(TPixelGraphic* source);
  // Filtered colour of the source pixel at column x, row y (0 = top). Base: black.
  virtual TRGB FilterPixel(int x, int y);
  virtual void Finish();
  // True when the output depends only on the pixel's own colour (palette and in-place work).
  virtual bool IsColorFilter() const { return false; }
  virtual TRGB FilterColor(TRGB color) { return color; }

  // The row form of FilterPixel: writes FilterPixel(x, y) for every column x of source row
  // y as B,G,R bytes. Base: one FilterPixel per column.
  virtual void FilterRow(int y, uint8_t* bgr);
  // True when FilterPixel has no side effects and FilterRow may run for different rows on
  // several threads at once; ApplyFilter then computes rows ahead of writing them. For
  // other filters it calls FilterPixel pixel by pixel in the writing order.
  virtual bool RowsIndependent() const { return false; }

 protected:
  const TSourceRows& Rows() const { return rows_; }

 private:
  TSourceRows rows_;
};

// Base of the filters whose output depends on the pixel's own colour only: FilterPixel is
// FilterColor of the source colour, and rows are mapped colour by colour.
class TPGColorFilter : public TPGFilter {
 public:
  TRGB FilterPixel(int x, int y) override;
  bool IsColorFilter() const override { return true; }
  void FilterRow(int y, uint8_t* bgr) override;
  bool RowsIndependent() const override { return true; }

 protected:
  // Maps count B,G,R pixels in place; FilterColor per pixel unless a filter knows better.
  virtual void MapPixels(uint8_t* bgr, int count);
};

// Round half to even (the processor's default), then clamp to 0..255. Values beyond -1..256
// and NaN give the nearer end, so no input reaches an undefined conversion.
uint8_t RoundClampByte(double v);
uint8_t RoundClampByte(long double v);

}  // namespace qv
