// TBCGFilter: brightness, contrast and gamma through one 256-entry table, applied to each
// channel or, with UseY, to the luminance only.
#pragma once

#include <cstdint>

#include "image/filters/color_space.h"
#include "image/filters/pg_filter.h"

namespace qv {

class TBCGFilter : public TPGColorFilter {
 public:
  TFilterTable Table{};  // rebuilt by Start from the three parameters
  bool UseY = false;
  int32_t Brightness = 0;  // percent of 255 added, -100..100 in use
  double Contrast = 1.0;
  double Gamma = 1.0;

  TBCGFilter();
  void Start(TPixelGraphic* source) override;
  TRGB FilterColor(TRGB color) override;
  // Fills Table from Brightness, Contrast and Gamma (what Start does).
  void BuildTable();

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

}  // namespace qv
