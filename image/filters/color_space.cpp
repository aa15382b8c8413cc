/*
 * Converts channel values 0..1 between RGB and the YCbCr, HLS and HSV spaces, and reads 256-entry
 * byte tables with linear interpolation, with hue lookups going the short way round the circle.
 * HLS and HSV share HueOf and mark greys with UndefinedHue. Their inverses throw when a zero
 * saturation meets a defined hue, so callers must reset a grey's hue before converting back.
 */
#include "image/filters/color_space.h"

#include <algorithm>
#include <cmath>

#include "image/core/exceptions.h"
#include "image/core/messages.h"

namespace qv {

namespace {

// Hue 0..360 of a colour with max > min; red wins ties, then green.
double HueOf(double r, double g, double b, double mx, double d) {
  double h;
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  // Example: r=1, g=0.5, b=0 gives mx=1 and d=1, so h=0.5, which becomes 30 degrees.
  h = 60 * h;
  // A red maximum with b > g gives a negative sector; r=1, g=0, b=0.5 gives -30, which becomes
  // 330.
  if (h < 0) h += 360;
  return h;
}

// Brings a finite angle into [0, 360); the exact subtraction for the values the filters
// produce, and no endless loop for any other.
double WrapDegrees(double h) {
  if (!std::isfinite(h)) return 0;
  if (h >= 360) h = std::fmod(h, 360.0);
  // std::fmod keeps the sign, so -30 gives -30 + 360 = 330.
  if (h < 0) h = std::fmod(h, 360.0) + 360;
  // fmod of a tiny negative angle plus 360 can round to exactly 360.
  return h >= 360 ? 0 : h;
}

}  // namespace

void RGBToYCbCr(double r, double g, double b, double& y, double& cb, double& cr) {
  y = 0.299 * r + 0.587 * g + 0.114 * b;
  cb = -0.169 * r - 0.331 * g + 0.5 * b;
  cr = 0.5 * r - 0.419 * g - 0.081 * b;
}

void YCbCrToRGB(double y, double cb, double cr, double& r, double& g, double& b) {
  r = y + 1.403 * cr;
  g = y - 0.344 * cb - 0.714 * cr;
  b = y + 1.773 * cb;
}

void RGBToHLS(double r, double g, double b, double& h, double& l, double& s) {
  double mx = std::max(r, std::max(g, b));
  double mn = std::min(r, std::min(g, b));
  l = (mx + mn) / 2;
  if (mx == mn) {
    s = 0;
    h = UndefinedHue;
    return;
  }
  double d = mx - mn;
  // Example: r=1, g=0.5, b=0 gives l=0.5 and d=1, so s=1.
  s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  h = HueOf(r, g, b, mx, d);
}

double HueValue(double m1, double m2, double h) {
  // A single turn is enough for h ± 120 with h in [0, 360).
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  // Ramp from m1 up to m2 over 0..60, flat to 180, back down by 240; m1=0, m2=1, h=30 gives 0.5.
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

void HLSToRGB(double h, double l, double s, double& r, double& g, double& b) {
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  if (s != 0) {
    r = HueValue(m1, m2, h + 120);
    g = HueValue(m1, m2, h);
    b = HueValue(m1, m2, h - 120);
    return;
  }
  if (h != UndefinedHue) throw EPGSaturationHue(GetMessage(40));
  r = g = b = l;
}

void RGBToHSV(double r, double g, double b, double& h, double& s, double& v) {
  double mx = std::max(r, std::max(g, b));
  double mn = std::min(r, std::min(g, b));
  v = mx;
  // Black has mx=0; it is treated as grey instead of dividing by zero.
  s = mx != 0 ? (mx - mn) / mx : 0;
  h = s == 0 ? UndefinedHue : HueOf(r, g, b, mx, mx - mn);
}

void HSVToRGB(double h, double s, double v, double& r, double& g, double& b) {
  if (s == 0) {
    if (h != UndefinedHue) throw EPGSaturationHue(GetMessage(40));
    r = g = b = v;
    return;
  }
  // Example: 90 degrees gives 1.5, so i=1, f=0.5, and the result is r=q, g=v, b=p.
  h = WrapDegrees(h) / 60;
  int i = static_cast<int>(h);  // floor, as h >= 0
  double f = h - i;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i % 6) {  // 6 only when h/60 rounds up to 6 just below 360 degrees
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
}

double InterpolatedLookup(const TFilterTable& table, double v) {
  // Rounding can carry a channel a hair outside 0..1; the table has no entry beyond.
  double x = std::clamp(v * 255, 0.0, 255.0);
  // std::clamp lets NaN through because both of its comparisons are false.
  if (std::isnan(x)) x = 0;
  int p = static_cast<int>(x);  // floor, as x >= 0
  // Entry 255 has no right neighbour.
  if (p >= 255) return table[255] / 255.0;
  // Example: v=0.5 gives x=127.5 and p=127, so entries 127 and 128 are weighted half each.
  return ((1 - x + p) * table[p] + (x - p) * table[p + 1]) / 255;
}

double CircularHueLookup(const TFilterTable& table, double hue) {
  // Example: 90 degrees gives 270·256/360 = 192. The result lies in [128, 384).
  double h = (WrapDegrees(hue) + 180) * 256 / 360;
  if (h >= 256) h -= 256;
  int p = std::clamp(static_cast<int>(h), 0, 255);  // floor, as h >= 0
  double a = table[p];
  double b = p >= 255 ? table[0] : table[p + 1];
  // Neighbours more than half a turn (128) apart: b moves by a full turn, e.g. a=250, b=5 becomes
  // b=261.
  if (a - b > 128) b += 256;
  if (a - b < -128) b -= 256;
  h = (1 - h + p) * a + (h - p) * b;
  // The interpolated index can fall outside the table, so the degrees are brought back into [0,
  // 360).
  double result = h * 360 / 256 - 180;
  while (result >= 360) result -= 360;
  while (result < 0) result += 360;
  return result;
}

}  // namespace qv
