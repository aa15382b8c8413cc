// Decoding WebP pictures into a graphic: stills through libwebp's incremental decoder (so
// that progress is reported and an abort stops it), frames of animations through its
// animation decoder. Transparent pixels are composed over a background colour.
#pragma once

#include "image/core/types.h"
#include "image/formats/webp_input.h"

namespace qv {

class TPixelGraphic;

// Decodes a still picture into g, which is already sized: at full size, or scaled by libwebp
// to g's size when that differs. An abort from the progress handler keeps the rows so far.
void DecodeWebPStill(const TWebPFile& file, TPixelGraphic& g, TRGB background);

// Sizes g for frame `index` of the whole file and draws the frame as the animation shows it.
void DecodeWebPFrame(const TWebPFile& file, TPixelGraphic& g, int index, TRGB background);

}  // namespace qv
