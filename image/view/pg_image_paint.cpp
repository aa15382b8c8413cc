// TPGImage painting: margins, tiles with flips, the empty frame and its progress clocks.
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "image/view/pg_image.h"
#include "image/view/qt_canvas.h"

namespace qv {

namespace {

// Integer division that truncates toward zero, as the tile arithmetic expects.
int Div(int a, int b) { return a / b; }

struct TileFlip {
  bool h, v;
};

TileFlip FlipOf(TTiling tiling, bool flipH, bool flipV, int i, int j) {
  bool oddI = (i % 2) != 0, oddJ = (j % 2) != 0;  // -1 counts as odd
  bool h = flipH != ((tiling == tMirrorHorizontal || tiling == tMirror) && oddI);
  bool v = flipV != ((tiling == tMirrorVertical || tiling == tMirror) && oddJ);
  return {h, v};
}

bool Meets(const QRect& tile, const QRect& clip) {
  // Touching counts: tiles are compared with exclusive right and bottom edges.
  int tr = tile.left() + tile.width(), tb = tile.top() + tile.height();
  int cr = clip.left() + clip.width(), cb = clip.top() + clip.height();
  return tb >= clip.top() && tr >= clip.left() && cb >= tile.top() && cr >= tile.left();
}

// Where a display copy covering `part` of the PicBox lands inside a tile, with flips.
QRect PartInTile(const QRect& tile, const QRect& part, int w, int h, TileFlip f) {
  int x = f.h ? w - (part.left() + part.width()) : part.left();
  int y = f.v ? h - (part.top() + part.height()) : part.top();
  return QRect(tile.left() + x, tile.top() + y, part.width(), part.height());
}

}  // namespace

void TPGImage::paintEvent(QPaintEvent* e) {
  if (rearranging_) return;
  QPainter p(viewport());
  QRect r = PicBoxClientRect();
  QRect clip = e->rect();
  p.setClipRect(clip);
  TPixelGraphic* g = UpdatePaintPixelGraphic() ? paintImage_.get() : image_.get();
  if (OnPainting) OnPainting(this);
  try {
    if (tiling_ == tNone || !g) PaintMargins(p, r);
    if (g) {
      PaintTiles(p, *g, r, clip);
    } else {
      p.setPen(PicBoxFrameColor);
      p.setBrush(picBox_.Color);
      if (r.width() > 0 && r.height() > 0) p.drawRect(r.adjusted(0, 0, -1, -1));
      DrawProgressClocks(p);
    }
    p.translate(r.topLeft());
    if (picBox_.OwnPaint) picBox_.OwnPaint(this, p);
    if (picBox_.OnPaint) picBox_.OnPaint(this, p);
  } catch (...) {
    // A failed paint still ends with OnPaint; the next paint tries again.
  }
  if (OnPaint) OnPaint(this);
}

void TPGImage::PaintMargins(QPainter& p, const QRect& r) {
  int cw = viewport()->width(), ch = viewport()->height();
  int right = r.left() + r.width(), bottom = r.top() + r.height();
  if (r.top() > 0) p.fillRect(QRect(0, 0, cw, r.top()), Color);
  if (bottom < ch) p.fillRect(QRect(0, bottom, cw, ch - bottom), Color);
  if (r.left() > 0) p.fillRect(QRect(0, 0, r.left(), ch), Color);
  if (right < cw) p.fillRect(QRect(right, 0, cw - right, ch), Color);
}

void TPGImage::PaintTiles(QPainter& p, TPixelGraphic& g, const QRect& r, const QRect& clip) {
  const int w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return;
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (tiling_ != tNone) {
    int cw = viewport()->width(), ch = viewport()->height();
    int right = r.left() + w, bottom = r.top() + h;
    if (r.top() > 0) j0 = Div(1 - bottom, h);
    if (bottom < ch) j1 = Div(ch - r.top() - 1, h);
    if (r.left() > 0) i0 = Div(1 - right, w);
    if (right < cw) i1 = Div(cw - r.left() - 1, w);
  }
  // A display copy may cover only part of the PicBox (far zoomed in); it sits at its place.
  bool partial = &g == paintImage_.get() && stretchMode_ != smFast &&
                 paintCopyRect_.size() != QSize(w, h);
  int64_t tiles = (int64_t{i1} - i0 + 1) * (int64_t{j1} - j0 + 1);
  if (tiles > 64 && !partial) {
    // Many small tiles: draw one 2 x 2 block (all flip combinations) and fill with it.
    QImage block(2 * w, 2 * h, QImage::Format_RGB32);
    QPainter bp(&block);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        TileFlip f = FlipOf(tiling_, flipH_, flipV_, i, j);
        DrawGraphicInto(bp, g, QRect(i * w, j * h, w, h), f.h, f.v, block.rect());
      }
    bp.end();
    QBrush brush(block);
    // Even tiles line up with the block's origin.
    brush.setTransform(QTransform::fromTranslate(r.left(), r.top()));
    p.fillRect(clip, brush);
    return;
  }
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      QRect tile(r.left() + i * w, r.top() + j * h, w, h);
      if (!Meets(tile, clip)) continue;
      TileFlip f = FlipOf(tiling_, flipH_, flipV_, i, j);
      QRect dest = partial ? PartInTile(tile, paintCopyRect_, w, h, f) : tile;
      DrawGraphicInto(p, g, dest, f.h, f.v, clip);
    }
}

void TPGImage::DrawProgressClocks(QPainter& p) {
  if (!ProgressClockVisible) return;
  QRect r = PicBoxClientRect();
  const double a = clockPercent_ * M_PI / 50;
  const double b = ((clockStep_ - 1) * 2 * M_PI + a) / 12;
  auto Round = [](double v) { return static_cast<int>(std::nearbyint(v)); };  // halves to even
  auto clock = [&](int x, int y) {
    p.setPen(ProgressClockLineColor);
    p.setBrush(ProgressClockBkColor);
    p.drawEllipse(QRect(x, y, 15, 15));
    int cx = x + 7, cy = y + 7;
    p.drawLine(cx, cy, cx + Round(6 * std::sin(b)), cy - Round(6 * std::cos(b)));
    p.drawLine(cx, cy, cx + Round(7 * std::sin(a)), cy - Round(7 * std::cos(a)));
  };
  if (r.width() > 20 && r.height() > 20)
    clock(r.left() + r.width() / 2 - 7, r.top() + r.height() / 2 - 7);
  if (Progress5Clocks && r.width() > 100 && r.height() > 100) {
    int right = r.left() + r.width(), bottom = r.top() + r.height();
    clock(r.left() + 5, r.top() + 5);
    clock(right - 20, r.top() + 5);
    clock(r.left() + 5, bottom - 20);
    clock(right - 20, bottom - 20);
  }
}

}  // namespace qv
