#include "viewer/frame/window_arrangement.h"

namespace qv {

QList<QRect> TileRects(const QRect& area, int n, bool horizontally) {
  QList<QRect> out;
  if (n <= 0) return out;
  int extent = horizontally ? area.height() : area.width();
  for (int i = 0; i < n; ++i) {
    // Integer edges from the running sum: the last window ends exactly at the area's edge.
    int from = extent * i / n, to = extent * (i + 1) / n;
    out << (horizontally ? QRect(area.left(), area.top() + from, area.width(), to - from)
                         : QRect(area.left() + from, area.top(), to - from, area.height()));
  }
  return out;
}

}  // namespace qv
