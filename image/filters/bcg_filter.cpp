#include "image/filters/bcg_filter.h"

#include <algorithm>
#include <cmath>

#include "image/filters/color_cache.h"

namespace qv {

namespace {

// The library's power: exponent 0 gives 1, base 0 gives 0, base 1 gives 1.
long double Power(long double base, long double exponent) {
  if (exponent == 0) return 1;
  if (base == 0) return 0;
  if (base == 1) return 1;
  return std::exp(exponent * std::log(base));
}

}  // namespace

TBCGFilter::TBCGFilter() { BuildTable(); }

void TBCGFilter::BuildTable() {
  // Extended precision: 256 evaluations per application cost nothing, and it keeps the
  // table identical at rounding ties.
  for (int i = 0; i < 256; ++i) {
    long double d = Power(i / 255.0L, Gamma);
    long double e = (d * 255 - 127.5L) * Contrast + 127.5L + Brightness * 255.0L / 100;
    if (!(e >= -1)) e = -1;  // also NaN from non-finite parameters
    if (e > 256) e = 256;
    long double r = std::rint(e);
    Table[i] = static_cast<uint8_t>(std::clamp(r, 0.0L, 255.0L));
  }
}

void TBCGFilter::Start(TPixelGraphic* source) {
  TPGColorFilter::Start(source);
  BuildTable();
}

TRGB TBCGFilter::FilterColor(TRGB color) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (!UseY) return RGB(Table[r], Table[g], Table[b]);
  double y, cb, cr, R, G, B;
  RGBToYCbCr(r / 255.0, g / 255.0, b / 255.0, y, cb, cr);
  y = InterpolatedLookup(Table, y);
  YCbCrToRGB(y, cb, cr, R, G, B);
  return RGB(RoundClampByte(R * 255), RoundClampByte(G * 255), RoundClampByte(B * 255));
}

void TBCGFilter::MapPixels(uint8_t* bgr, int count) {
  if (UseY) {
    MapThroughColorCache(bgr, count, [this](TRGB c) { return FilterColor(c); });
    return;
  }
  for (size_t i = 0, n = 3 * static_cast<size_t>(count); i < n; ++i) bgr[i] = Table[bgr[i]];
}

}  // namespace qv
