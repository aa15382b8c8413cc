// Decoding the primary image of a HEIF session into a graphic.
#pragma once

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;
class THeifSession;

// Refuses pictures over the library's limit and files whose codec has no decoder before
// decoding; then sizes g and fills it with 8-bit blue, green, red rows, alpha composed over
// `background`. Progress covers the tiles of grid images and the rows; an abort keeps what
// was filled so far.
void DecodeHeifPrimary(THeifSession& session, TPixelGraphic& g, TRGB background);

}  // namespace qv
