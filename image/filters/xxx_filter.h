// TXXXFilter: the three-table base of the colour-space filters, and the two whose tables
// act on single channels: TRGBFilter and TCMYFilter.
#pragma once

#include "image/filters/color_space.h"
#include "image/filters/pg_filter.h"

namespace qv {

class TXXXFilter : public TPGColorFilter {
 public:
  // Identity after creation (entry i holds i); changes take effect at once.
  TFilterTable Table1, Table2, Table3;

  TXXXFilter();
};

// (R, G, B) becomes (Table1[R], Table2[G], Table3[B]).
class TRGBFilter : public TXXXFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

// The tables act on cyan, magenta and yellow (255 minus each channel).
class TCMYFilter : public TXXXFilter {
 public:
  TRGB FilterColor(TRGB color) override;

 protected:
  void MapPixels(uint8_t* bgr, int count) override;
};

}  // namespace qv
