// Copies between TPixelGraphic and QImage for the platform layers that meet Qt images
// (clipboard, screen capture). The view control has its own zero-copy wrapper for drawing.
#pragma once

#include <QImage>

namespace qv {

class TPixelGraphic;

// 24-bit gives BGR888, 8-bit and 4-bit give Indexed8 with the palette, 1-bit gives Mono.
QImage ImageFromGraphic(TPixelGraphic& graphic);

// Mono images become 1-bit and indexed ones 8-bit with their colour table; anything else
// becomes 24-bit, with transparency laid over white. Raises EPGInvalidSize before
// allocating an image above the library's size limit.
void GraphicFromImage(const QImage& image, TPixelGraphic& graphic);

}  // namespace qv
