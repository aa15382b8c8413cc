// Arranging the document windows inside the MDI area.
#pragma once

#include <QList>
#include <QRect>

namespace qv {

// Rectangles for n windows in `area`: one above the other (horizontal tiling) or side by
// side (vertical tiling), covering the area without gaps.
QList<QRect> TileRects(const QRect& area, int n, bool horizontally);

}  // namespace qv
