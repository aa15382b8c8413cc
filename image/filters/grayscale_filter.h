// TGrayScaleFilter: every colour becomes the grey of its (weighted) luminance.
#pragma once

#include "image/filters/pg_filter.h"

namespace qv {

class TGrayScaleFilter : public TPGColorFilter {
 public:
  // Weights 299/587/114 per mille when set, equal weights otherwise.
  bool RGBWeighting = true;

  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

}  // namespace qv
