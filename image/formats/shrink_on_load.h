// Loading a picture no smaller than a requested size, for display copies and thumbnails:
// JPEG files decode at 1/2, 1/4 or 1/8 scale through libjpeg's DCT scaling, still WebP
// pictures through libwebp's scaling decoder, when that still covers the request; every other
// format loads in full.
#pragma once

#include <string>

namespace qv {

class TPixelGraphic;
class TStream;

// Loads image `index` so that it is at least minWidth x minHeight pixels as shown (or the
// whole picture when that is smaller). Returns the scale denominator used: 1, 2, 4 or 8.
int LoadFromFileAtLeast(TPixelGraphic& graphic, const std::string& fileName, int minWidth,
                        int minHeight, int index = 0);
int LoadFromStreamAtLeast(TPixelGraphic& graphic, TStream& stream, const std::string& extension,
                          int minWidth, int minHeight, int index = 0);

}  // namespace qv
