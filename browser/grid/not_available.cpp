/*
 * Paints a fixed grey card with a red cross for files whose picture cannot be made.
 */
#include "browser/grid/not_available.h"

#include <QPainter>

namespace qv {

QImage NotAvailablePicture(QSize size) {
  // Never smaller than 8x8. The cross is a third of the shorter side, and its pen is at least 2
  // pixels wide.
  QImage image(size.expandedTo(QSize(8, 8)), QImage::Format_RGB32);
  image.fill(QColor(224, 224, 224));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  const int side = std::min(image.width(), image.height()) / 3;
  QRect cross(image.width() / 2 - side / 2, image.height() / 2 - side / 2, side, side);
  p.setPen(QPen(QColor(200, 0, 0), std::max(2, side / 8), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(cross.topLeft(), cross.bottomRight());
  p.drawLine(cross.topRight(), cross.bottomLeft());
  return image;
}

}  // namespace qv
