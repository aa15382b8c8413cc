// Colour-space conversions on channel values 0..1 and the table lookups that the colour
// filters put between them.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

// Marks a colour without hue (a grey) in the HLS and HSV conversions.
constexpr double UndefinedHue = 1e10;

using TFilterTable = std::array<uint8_t, 256>;

void RGBToYCbCr(double r, double g, double b, double& y, double& cb, double& cr);
void YCbCrToRGB(double y, double cb, double cr, double& r, double& g, double& b);
void RGBToHLS(double r, double g, double b, double& h, double& l, double& s);
// Raises EPGSaturationHue for S = 0 with a defined hue.
void HLSToRGB(double h, double l, double s, double& r, double& g, double& b);
double HueValue(double m1, double m2, double h);
void RGBToHSV(double r, double g, double b, double& h, double& s, double& v);
// Raises EPGSaturationHue for S = 0 with a defined hue.
void HSVToRGB(double h, double s, double v, double& r, double& g, double& b);

// The straight line between the two table entries around v·255, as a value 0..1.
double InterpolatedLookup(const TFilterTable& table, double v);
// Hue in degrees through a table whose entry k stands for k·360/256 - 180 degrees, going
// the shorter way round the circle between neighbouring entries.
double CircularHueLookup(const TFilterTable& table, double hue);

}  // namespace qv
