// TNegativeFilter: every channel c becomes 255 - c.
#pragma once

#include "image/filters/pg_filter.h"

namespace qv {

class TNegativeFilter : public TPGColorFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

}  // namespace qv
