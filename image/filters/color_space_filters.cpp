/*
 * Runs each pixel through one of three colour spaces: it converts RGB to YCbCr, HLS or HSV, passes
 * the three components through Table1..Table3, converts back and rounds each channel to a byte.
 * MapPixels sends a run of B,G,R pixels through MapThroughColorCache, using FilterColor as the
 * mapping.
 */
#include "image/filters/color_space_filters.h"

#include "image/filters/color_cache.h"

namespace qv {

namespace {

TRGB ToColor(double r, double g, double b) {
  // The back conversions can leave 0..1, so each channel is rounded and clamped to 0..255.
  return RGB(RoundClampByte(r * 255), RoundClampByte(g * 255), RoundClampByte(b * 255));
}

}  // namespace

TRGB TYCbCrFilter::FilterColor(TRGB color) {
  double y, cb, cr, r, g, b;
  RGBToYCbCr(GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, y,
             cb, cr);
  y = InterpolatedLookup(Table1, y);
  // Cb and Cr lie in -0.5..0.5; the shift maps them onto the table's 0..1 range and back.
  cb = InterpolatedLookup(Table2, cb + 0.5) - 0.5;
  cr = InterpolatedLookup(Table3, cr + 0.5) - 0.5;
  YCbCrToRGB(y, cb, cr, r, g, b);
  return ToColor(r, g, b);
}

void TYCbCrFilter::MapPixels(uint8_t* bgr, int count) {
  MapThroughColorCache(bgr, count, [this](TRGB c) { return FilterColor(c); });
}

TRGB THLSFilter::FilterColor(TRGB color) {
  double h, l, s, r, g, b;
  RGBToHLS(GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, h, l,
           s);
  // A grey keeps UndefinedHue, since that marker is not an angle for the table to wrap.
  if (h != UndefinedHue) h = CircularHueLookup(Table1, h);
  l = InterpolatedLookup(Table2, l);
  s = InterpolatedLookup(Table3, s);
  // Greys stay grey, and a zero saturation never meets a defined hue.
  if (s == 0 || h == UndefinedHue) {
    s = 0;
    h = UndefinedHue;
  }
  HLSToRGB(h, l, s, r, g, b);
  return ToColor(r, g, b);
}

void THLSFilter::MapPixels(uint8_t* bgr, int count) {
  MapThroughColorCache(bgr, count, [this](TRGB c) { return FilterColor(c); });
}

TRGB THSVFilter::FilterColor(TRGB color) {
  double h, s, v, r, g, b;
  RGBToHSV(GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0, h, s,
           v);
  if (h != UndefinedHue) h = CircularHueLookup(Table1, h);
  s = InterpolatedLookup(Table2, s);
  // Same rule as the HLS filter: a grey stays grey, and a zero saturation never reaches HSVToRGB
  // with a defined hue.
  if (s == 0 || h == UndefinedHue) {
    s = 0;
    h = UndefinedHue;
  }
  v = InterpolatedLookup(Table3, v);
  HSVToRGB(h, s, v, r, g, b);
  return ToColor(r, g, b);
}

void THSVFilter::MapPixels(uint8_t* bgr, int count) {
  MapThroughColorCache(bgr, count, [this](TRGB c) { return FilterColor(c); });
}

}  // namespace qv
