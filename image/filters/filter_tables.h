// How the filter settings that users see (percent offsets, hue in degrees, slider positions)
// become filter tables and parameters.
#pragma once

#include "image/filters/color_space.h"

namespace qv {

// Entry i = i + (percent·255) div 100, limited to 0..255; percent -100..100 in use.
TFilterTable PercentOffsetTable(int percent);
// A hue shift in degrees, first wrapped into -180..180; entry i = i + (degrees·256) div 360,
// wrapped into 0..255.
TFilterTable HueOffsetTable(int degrees);
// Brings any whole number of degrees into -180..180 by adding or subtracting 360.
int WrapHueSetting(int degrees);
// 5 raised to position/100: the contrast and gamma of a slider position -100..100.
double PowerOfFive(int position);

}  // namespace qv
