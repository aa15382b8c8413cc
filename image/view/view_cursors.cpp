/*
 * Builds each of the view's four cursors once, as a function-local static drawn into a transparent
 * 32x32 pixmap with its own hot spot. The hand shapes share Hand and Outlined, which fill a path
 * white with a one-pixel black edge. ViewCursor returns a reference to the stored cursor, and
 * every value but the first three gets the arrow.
 */
#include "image/view/view_cursors.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <QPixmap>

namespace qv {

namespace {

QCursor MakeCursor(const std::function<void(QPainter&)>& draw, int hotX, int hotY) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  draw(p);
  // The painter is ended before the pixmap goes into QCursor, so the drawing is finished.
  p.end();
  return QCursor(pixmap, hotX, hotY);
}

void Outlined(QPainter& p, const QPainterPath& path) {
  // Without antialiasing the outline stays hard-edged.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(path);
}

QPainterPath Hand(bool closed) {
  QPainterPath path;
  path.addRoundedRect(QRectF(9, 12, 14, 12), 3, 3);
  // The closed hand starts its fingers at y 9 instead of 5. Each finger is 17 − fingerTop high, so
  // both hands end their fingers at y 17, at x 10, 13.2, 16.4 and 19.6.
  int fingerTop = closed ? 9 : 5;
  for (int i = 0; i < 4; ++i) path.addRoundedRect(QRectF(10 + 3.2 * i, fingerTop, 3, 12 - fingerTop + 5), 1.5, 1.5);
  path.addRoundedRect(QRectF(5, closed ? 14 : 12, 6, 3), 1.5, 1.5);  // thumb
  // Simplifying merges the overlapping rectangles into one outline, so the pen draws no seams
  // between palm and fingers.
  return path.simplified();
}

}  // namespace

const QCursor& ViewCursor(TViewCursor which) {
  static const QCursor open = MakeCursor([](QPainter& p) { Outlined(p, Hand(false)); }, 16, 12);
  static const QCursor closed = MakeCursor([](QPainter& p) { Outlined(p, Hand(true)); }, 16, 12);
  static const QCursor cross = MakeCursor(
      [](QPainter& p) {
        // Dashed arms that stop short of the centre leave the target pixel visible.
        for (const QColor& c : {QColor(Qt::white), QColor(Qt::black)}) {
          // White solid lines go first, and black dashed ones are drawn one pixel left of or above
          // them, so each arm stays visible on light and dark images.
          p.setPen(QPen(c, 1, c == Qt::black ? Qt::DashLine : Qt::SolidLine));
          int o = c == Qt::black ? 0 : 1;
          // Arms span 2–11 and 19–28, leaving pixels 12–18 around the hot spot at 15 undrawn.
          p.drawLine(15 + o, 2, 15 + o, 11);
          p.drawLine(15 + o, 19, 15 + o, 28);
          p.drawLine(2, 15 + o, 11, 15 + o);
          p.drawLine(19, 15 + o, 28, 15 + o);
        }
      },
      15, 15);
  // The four-headed path is symmetric about x 16 and y 15, which is where the hot spot sits.
  static const QCursor arrow = MakeCursor(
      [](QPainter& p) {
        QPainterPath path;
        path.moveTo(16, 2);
        path.lineTo(21, 8), path.lineTo(18, 8), path.lineTo(18, 13), path.lineTo(23, 13);
        path.lineTo(23, 10), path.lineTo(29, 15), path.lineTo(23, 20), path.lineTo(23, 17);
        path.lineTo(18, 17), path.lineTo(18, 22), path.lineTo(21, 22), path.lineTo(16, 28);
        path.lineTo(11, 22), path.lineTo(14, 22), path.lineTo(14, 17), path.lineTo(9, 17);
        path.lineTo(9, 20), path.lineTo(3, 15), path.lineTo(9, 10), path.lineTo(9, 13);
        path.lineTo(14, 13), path.lineTo(14, 8), path.lineTo(11, 8);
        path.closeSubpath();
        Outlined(p, path);
      },
      16, 15);
  switch (which) {
    case TViewCursor::OpenHand: return open;
    case TViewCursor::ClosedHand: return closed;
    case TViewCursor::DashedCross: return cross;
    // The default covers MoveArrow.
    default: return arrow;
  }
}

}  // namespace qv
