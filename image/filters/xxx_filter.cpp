#include "image/filters/xxx_filter.h"

namespace qv {

namespace {

// Runs each channel through its own table; tables in B,G,R order.
void MapChannels(uint8_t* bgr, int count, const TFilterTable& b, const TFilterTable& g,
                 const TFilterTable& r) {
  for (int i = 0; i < count; ++i, bgr += 3) {
    bgr[0] = b[bgr[0]];
    bgr[1] = g[bgr[1]];
    bgr[2] = r[bgr[2]];
  }
}

// The CMY mapping folded into one table per channel: c -> 255 - t[255 - c].
TFilterTable Complemented(const TFilterTable& t) {
  TFilterTable out;
  for (int c = 0; c < 256; ++c) out[c] = static_cast<uint8_t>(255 - t[255 - c]);
  return out;
}

}  // namespace

TXXXFilter::TXXXFilter() {
  for (int i = 0; i < 256; ++i) Table1[i] = Table2[i] = Table3[i] = static_cast<uint8_t>(i);
}

TRGB TRGBFilter::FilterColor(TRGB color) {
  return RGB(Table1[GetRValue(color)], Table2[GetGValue(color)], Table3[GetBValue(color)]);
}

void TRGBFilter::MapPixels(uint8_t* bgr, int count) {
  MapChannels(bgr, count, Table3, Table2, Table1);
}

TRGB TCMYFilter::FilterColor(TRGB color) {
  uint32_t c = 255 - GetRValue(color), m = 255 - GetGValue(color), y = 255 - GetBValue(color);
  return RGB(255 - Table1[c], 255 - Table2[m], 255 - Table3[y]);
}

void TCMYFilter::MapPixels(uint8_t* bgr, int count) {
  MapChannels(bgr, count, Complemented(Table3), Complemented(Table2), Complemented(Table1));
}

}  // namespace qv
