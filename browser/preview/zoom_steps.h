// The preview's zoom steps (percent) and the rules that walk them.
#pragma once

#include <array>

#include "image/core/types.h"

namespace qv {

inline constexpr std::array<int, 19> kZoomSteps = {10,  11,  12,  14,  16,  20,  25,  33,  50,  100,
                                                   200, 300, 400, 500, 600, 700, 800, 900, 1000};

// One step up or down the table; the ends stay where they are. A value between steps goes to
// the neighbouring step in that direction.
int ZoomStepIn(int percent);
int ZoomStepOut(int percent);

// Pictures wider or taller than 1000 pixels are stretched with the medium mode, others fast.
TStretchMode ZoomStretchMode(int graphicWidth, int graphicHeight);

}  // namespace qv
