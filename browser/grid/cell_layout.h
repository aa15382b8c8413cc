// Where a thumbnail cell draws its face, its picture and its name, as plain arithmetic so that
// it can be checked without a window. A cell of S x S pixels: the face 2 pixels in; the
// picture area above two text lines, 4 more pixels in; the picture never enlarged.
#pragma once

#include <QRect>
#include <QSize>

namespace qv {

enum class TCellStyle { csButton = 0, csStandard = 1 };

// 100, 150 or 200 pixels for the size index 0, 1 or 2; 100 for anything else.
int CellSizeForIndex(int index);

struct TCellGeometry {
  QRect face;         // filled (Standard) or bevelled (Button)
  QRect pictureArea;  // the thumbnail is centred in here
  QRect textArea;     // the two lines under the picture
  QRect textClip;     // the name is clipped to this
};

TCellGeometry CellGeometry(const QRect& cell, int textHeight);

// The picture's size in the area: scaled by the smaller ratio, never above 1.
QSize ThumbnailSize(const QSize& area, int imageWidth, int imageHeight);
// That size centred in the area.
QRect ThumbnailRect(const QRect& area, int imageWidth, int imageHeight);

// Columns of a grid `clientWidth` wide (at least one) and the rows that `files` cells need:
// the ceiling, never a spare row.
int GridColumns(int clientWidth, int cellSize);
int GridRows(int files, int columns);

}  // namespace qv
