/*
 * Pure integer geometry for a square thumbnail cell: its pixel size, its face, picture and text
 * rectangles, a picture fitted and centred without enlarging, and the grid's column and row
 * counts. No painting happens here.
 */
#include "browser/grid/cell_layout.h"

#include <algorithm>
#include <cmath>

namespace qv {

int CellSizeForIndex(int index) {
  switch (index) {
    case 1:
      return 150;
    case 2:
      return 200;
    default:
      return 100;
  }
}

// Example: cell (0,0,100,100) with textHeight 14 gives a face of (2,2) 96x96, a pictureArea of
// (6,8) 88x56, a textArea of (2,68) 96x28 and a textClip of (4,70) 92x24.
TCellGeometry CellGeometry(const QRect& cell, int textHeight) {
  TCellGeometry g;
  // QRect's right()/bottom() are inclusive; the arithmetic below works on edges.
  const int left = cell.x(), top = cell.y(), right = cell.x() + cell.width(),
            bottom = cell.y() + cell.height();
  g.face = QRect(QPoint(left + 2, top + 2), QPoint(right - 2 - 1, bottom - 2 - 1));
  const int l1 = left + 2, t1 = top + 4, r1 = right - 2, b1 = bottom - 4;
  const int textTop = b1 - 2 * textHeight;
  g.pictureArea = QRect(QPoint(l1 + 4, t1 + 4), QPoint(r1 - 4 - 1, textTop - 4 - 1));
  // A text height too tall for the cell leaves an empty picture area at the top-left corner, never
  // a negative one.
  if (!g.pictureArea.isValid()) g.pictureArea = QRect(l1 + 4, t1 + 4, 0, 0);
  g.textArea = QRect(QPoint(l1, textTop), QPoint(r1 - 1, b1 - 1));
  g.textClip = g.textArea.adjusted(2, 2, -2, -2);
  return g;
}

QSize ThumbnailSize(const QSize& area, int imageWidth, int imageHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || area.isEmpty()) return {0, 0};
  // Example: an 88x56 area and a 400x200 image give min(0.28, 0.22) = 0.22, so 88x44. A 50x30
  // image stays 50x30 because the scale is capped at 1.
  double scale = std::min(double(area.height()) / imageHeight, double(area.width()) / imageWidth);
  scale = std::min(scale, 1.0);
  int w = std::max(1, int(std::lround(imageWidth * scale)));
  int h = std::max(1, int(std::lround(imageHeight * scale)));
  return {w, h};
}

QRect ThumbnailRect(const QRect& area, int imageWidth, int imageHeight) {
  QSize s = ThumbnailSize(area.size(), imageWidth, imageHeight);
  return QRect(area.x() + (area.width() - s.width()) / 2,
               area.y() + (area.height() - s.height()) / 2, s.width(), s.height());
}

// Example: 350 / 100 gives 3 columns. A viewport narrower than one cell still gets 1.
int GridColumns(int clientWidth, int cellSize) {
  if (cellSize <= 0) return 1;
  return std::max(1, clientWidth / cellSize);
}

int GridRows(int files, int columns) {
  if (files <= 0 || columns <= 0) return 0;
  return (files + columns - 1) / columns;
}

}  // namespace qv
