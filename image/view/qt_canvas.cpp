/*
 * Bridges the pixel graphic to Qt: converts colours, wraps a graphic's bottom-up rows as a QImage,
 * scales a graphic into a painter for display and supplies a QPainter-backed canvas. WrapBottomUp
 * shares the graphic's buffer except for 4-bit graphics, which it widens into an 8-bit copy; rows
 * stay bottom-up, so callers mirror or transform them. The canvas opens its painter on the first
 * drawing call and registers itself as a surface; Flush ends the painter, writes palette copies
 * back pixel by pixel and unregisters. InstallQtCanvas makes this canvas the factory's product.
 */
#include "image/view/qt_canvas.h"

#include <memory>

#include "image/core/display_scale.h"

namespace qv {

QColor ToQColor(TRGB c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

namespace {

// Colour table of a palette image padded to the capacity with entry 0, as the bitmap header is.
QVector<QRgb> ColorTable(const TPixelGraphic& g) {
  int capacity = PaletteCapacity(g.BitCountNum());
  QVector<QRgb> table(capacity, qRgb(0, 0, 0));
  for (int i = 0; i < capacity; ++i) {
    // Entries past the palette's count repeat entry 0; with an empty palette they all stay black.
    int from = i < g.PaletteCount() ? i : 0;
    if (g.PaletteCount() > 0) {
      TRGB c = g.PaletteEntry(from);
      table[i] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  return table;
}

QImage WidenFourBit(TPixelGraphic& g) {
  QImage out(g.Width(), g.Height(), QImage::Format_Indexed8);
  const uint8_t* bits = g.Bits();
  for (int r = 0; r < g.Height(); ++r) {
    const uint8_t* src = bits + static_cast<size_t>(r) * g.BytesPerRow();
    uchar* dst = out.scanLine(r);
    // The high nibble is the left pixel: byte 0xA3 gives 10 at even x and 3 at odd x.
    for (int x = 0; x < g.Width(); ++x) dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
  }
  return out;
}

}  // namespace

QImage WrapBottomUp(TPixelGraphic& g) {
  if (g.Empty()) return QImage();
  QImage img;
  switch (g.BitCountNum()) {
    case 0:
      // The QImage reads the graphic's memory in place, so it is only valid while the graphic's
      // buffer is.
      img = QImage(g.Bits(), g.Width(), g.Height(), g.BytesPerRow(), QImage::Format_Mono);
      break;
    case 1: img = WidenFourBit(g); break;
    case 2:
      img = QImage(g.Bits(), g.Width(), g.Height(), g.BytesPerRow(), QImage::Format_Indexed8);
      break;
    default:
      // Other bit counts are wrapped as 24-bit BGR and need no colour table.
      return QImage(g.Bits(), g.Width(), g.Height(), g.BytesPerRow(), QImage::Format_BGR888);
  }
  img.setColorTable(ColorTable(g));
  return img;
}

void DrawGraphicInto(QPainter& painter, TPixelGraphic& g, const QRect& target, bool flipH,
                     bool flipV, const QRect& clip) {
  // Only the visible part is scaled: target 1000x800 at (-200, 0) clipped to (0, 0, 400, 300)
  // renders 400x300 with Part (200, 0, 600, 300).
  QRect visible = target.intersected(clip);
  if (g.Empty() || visible.isEmpty()) return;
  QImage part(visible.size(), QImage::Format_RGB32);
  TScaleRequest rq;
  rq.TargetWidth = target.width();
  rq.TargetHeight = target.height();
  QRect inTarget = visible.translated(-target.topLeft());
  // Part is left, top, right, bottom, with right and bottom exclusive.
  rq.Part = {inTarget.left(), inTarget.top(), inTarget.left() + inTarget.width(),
             inTarget.top() + inTarget.height()};
  rq.FlipHorizontal = flipH;
  rq.FlipVertical = flipV;
  ScaleToDisplay(g, rq, reinterpret_cast<uint32_t*>(part.bits()),
                 static_cast<int>(part.bytesPerLine() / 4));
  painter.drawImage(visible.topLeft(), part);
}

namespace {

// Paints on a 24-bit graphic's own memory; palette graphics are painted on a true-colour copy
// that Flush maps back through the palette.
class TQtCanvas : public TPGCanvas {
 public:
  using TPGCanvas::TPGCanvas;
  ~TQtCanvas() override { ReleaseHandle(); }

  void SetPenColor(TRGB c) override { pen_ = ToQColor(c); }
  void SetBrushColor(TRGB c) override { brush_ = ToQColor(c); }
  void MoveTo(int x, int y) override { at_ = QPoint(x, y); }
  void LineTo(int x, int y) override {
    Painter().setPen(pen_);
    Painter().drawLine(at_, QPoint(x, y));
    at_ = QPoint(x, y);
    Touched();
  }
  void FillRect(const TRect& r) override {
    Painter().fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), brush_);
    Touched();
  }
  void Rectangle(const TRect& r) override {
    Painter().setPen(pen_);
    Painter().setBrush(brush_);
    // Less one because a one-pixel pen outlines one pixel past the rectangle's width and height.
    Painter().drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    Touched();
  }
  void TextOut(int x, int y, const std::string& text) override {
    Painter().setPen(pen_);
    // drawText takes a baseline, so the ascent is added to the top y.
    Painter().drawText(QPoint(x, y + Painter().fontMetrics().ascent()), QString::fromStdString(text));
    Touched();
  }
  void DrawGraphic(const TPixelGraphic& graphic, const TRect& rect, bool, TCopyMode) override {
    QRect target(rect.Left, rect.Top, rect.Width(), rect.Height());
    DrawGraphicInto(Painter(), const_cast<TPixelGraphic&>(graphic), target, false, false, target);
    Touched();
  }

  void Flush() override {
    if (!painter_) return;
    // The painter ends before the write-back so all drawing is in target_.
    painter_->end();
    painter_.reset();
    if (copy_) WriteBackCopy();
    UnregisterCanvasSurface(this);
  }
  void ReleaseHandle() override { Flush(); }

 private:
  QPainter& Painter() {
    if (!painter_) Begin();
    return *painter_;
  }

  void Begin() {
    TPixelGraphic& g = *Owner;
    painter_ = std::make_unique<QPainter>();
    // 24-bit graphics are painted in their own memory; other depths paint an RGB32 copy.
    if (g.BitCountNum() == 3) {
      // Direct painting on the buffer; the transform turns the bottom-up rows around.
      target_ = QImage(g.Bits(), g.Width(), g.Height(), g.BytesPerRow(), QImage::Format_BGR888);
      copy_ = false;
    } else {
      target_ = WrapBottomUp(g).convertToFormat(QImage::Format_RGB32);
      copy_ = true;
    }
    painter_->begin(&target_);
    // y maps to Height - y: with height 100, canvas row 0 fills scanline 99, the top row of
    // bottom-up storage.
    painter_->setTransform(QTransform(1, 0, 0, -1, 0, g.Height()));
    RegisterCanvasSurface(this);
  }

  void WriteBackCopy() {
    TPixelGraphic& g = *Owner;
    for (int y = 0; y < g.Height(); ++y) {
      // Canvas row y sits in scanline Height-1-y, matching the painting transform.
      const QRgb* row = reinterpret_cast<const QRgb*>(target_.constScanLine(g.Height() - 1 - y));
      for (int x = 0; x < g.Width(); ++x)
        g.SetPixelColor(x, y, RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
    }
    copy_ = false;
  }

  void Touched() {
    // The owner's OnChange runs after every drawing call.
    if (OnChange) OnChange(Owner);
  }

  std::unique_ptr<QPainter> painter_;
  QImage target_;
  bool copy_ = false;
  QColor pen_{Qt::black}, brush_{Qt::white};
  QPoint at_;
};

}  // namespace

void InstallQtCanvas() {
  // Each graphic that asks the factory gets its own canvas.
  SetCanvasFactory([](TPixelGraphic* owner) { return std::make_unique<TQtCanvas>(owner); });
}

}  // namespace qv
