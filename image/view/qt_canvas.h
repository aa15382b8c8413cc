// The bridge between TPixelGraphic buffers and Qt painting: wrapping a buffer as a QImage
// without copying, drawing it into a rectangle, and the QPainter-backed TPGCanvas.
#pragma once

#include <QImage>
#include <QPainter>

#include "image/core/canvas.h"
#include "image/core/pixel_graphic.h"

namespace qv {

// The graphic's buffer as a QImage whose row 0 is the image's bottom row (no copy, except that
// 4-bit images are widened to 8 bits). Valid while the graphic's buffer lives unchanged.
QImage WrapBottomUp(TPixelGraphic& graphic);

// Draws the graphic stretched over `target`, mirrored as asked, computing only the pixels inside
// `clip`. Lines are dropped or repeated, never blended.
void DrawGraphicInto(QPainter& painter, TPixelGraphic& graphic, const QRect& target, bool flipH,
                     bool flipV, const QRect& clip);

// Installs the Qt binding as the factory of every graphic's Canvas.
void InstallQtCanvas();

QColor ToQColor(TRGB color);

}  // namespace qv
