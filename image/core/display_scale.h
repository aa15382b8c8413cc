// Nearest-neighbour scaling of a graphic into 32-bit display pixels, for the part of the target
// that is actually painted. Whole lines are dropped or repeated, never blended.
#pragma once

#include <cstdint>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

struct TScaleRequest {
  int TargetWidth = 0, TargetHeight = 0;  // the whole image's displayed size
  TRect Part;                             // the part of the target to produce, clipped to it
  bool FlipHorizontal = false, FlipVertical = false;
};

// Writes Part.Width() x Part.Height() pixels as 0xFFRRGGBB into `out` (row stride in pixels).
// Target pixel t takes source pixel t * source size div target size, mirrored when asked.
void ScaleToDisplay(TPixelGraphic& source, const TScaleRequest& request, uint32_t* out,
                    int stride);

}  // namespace qv
