// The Fill tool's pixel work: the connected surface of one pixel value around a point takes
// a new colour. No Qt: runs on a worker.
#pragma once

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// Fills the 4-connected region of pixels whose stored value equals the one at (x, y) with
// `color` (its nearest palette entry in a palette picture). False when (x, y) lies off the
// picture or the region already has that value.
bool FloodFillSurface(TPixelGraphic& graphic, int x, int y, TRGB color);

}  // namespace qv
