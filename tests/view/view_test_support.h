// Helpers for the view tests: one QApplication on the offscreen platform, synthetic mouse
// events on a view's viewport, and a view showing a small known image.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "image/view/pg_image.h"

namespace qvtest {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "qvtest";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing Qt down in static destructors at exit can crash.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A 24-bit image whose pixel (x, y) is RGB(x * 40, y * 40, 200).
inline std::unique_ptr<qv::TPixelGraphic> Gradient(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g->SetPixel(x, y, qv::RGB(x * 40 % 256, y * 40 % 256, 200));
  return g;
}

// Sends a mouse event at a point of the PicBox (in PicBox pixels).
inline void Mouse(qv::TPGImage& v, QEvent::Type type, QPoint picBoxPoint,
                  Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::LeftButton) {
  QPoint p = picBoxPoint + v.PicBoxClientRect().topLeft();
  QMouseEvent e(type, QPointF(p), QPointF(v.viewport()->mapToGlobal(p)), button, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(v.viewport(), &e);
}

// The viewport as drawn, pixel by pixel.
inline QImage Grab(qv::TPGImage& v) { return v.viewport()->grab().toImage(); }

inline qv::TRGB At(const QImage& img, int x, int y) {
  QRgb c = img.pixel(x, y);
  return qv::RGB(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace qvtest
