// The colour-space filters whose tables act after a conversion: YCbCr, HLS and HSV. Table1
// holds Y or the hue, Table2 and Table3 the other two components.
#pragma once

#include "image/filters/xxx_filter.h"

namespace qv {

class TYCbCrFilter : public TXXXFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

// Table1: hue (circular), Table2: lightness, Table3: saturation.
class THLSFilter : public TXXXFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

// Table1: hue (circular), Table2: saturation, Table3: value.
class THSVFilter : public TXXXFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

}  // namespace qv
