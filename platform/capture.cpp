/*
 * Captures the screen into a new TPixelGraphic. When a window is asked for, CaptureScreenImage
 * first finds the active window's frame. It then composes every screen into one virtual-desktop
 * image with GrabDesktop, crops it to that frame, and converts the result through
 * GraphicFromImage. Each failure returns null and gives its message through Fail.
 */
#include "platform/capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "image/core/pixel_graphic.h"
#include "platform/qimage_bridge.h"
#include "platform/x11_session.h"

namespace qv {

namespace {

std::unique_ptr<TPixelGraphic> Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return nullptr;
}

// Every screen's picture at its place on the virtual desktop; null when any is refused.
QImage GrabDesktop(QRect* area) {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return QImage();
  *area = primary->virtualGeometry();
  QImage desktop(area->size(), QImage::Format_RGB32);
  // The black fill covers parts of the virtual rectangle that no screen occupies.
  desktop.fill(Qt::black);
  QPainter painter(&desktop);
  for (QScreen* screen : primary->virtualSiblings()) {
    QPixmap shot = screen->grabWindow(0);
    // One refused screen fails the whole capture instead of leaving a hole.
    if (shot.isNull()) return QImage();
    // Screen positions are made relative to the area's corner: with the area starting at x −1920,
    // a screen at (−1920, 0) is drawn at x 0.
    painter.drawImage(screen->geometry().topLeft() - area->topLeft(), shot.toImage());
  }
  return desktop;
}

}  // namespace

std::unique_ptr<TPixelGraphic> CaptureScreenImage(TCaptureType type, QString* error) {
  std::optional<QRect> window;
  if (type == ctWindow) {
    // The window is checked before grabbing, so a missing X11 session or window costs no capture.
    if (!X11Connection())
      return Fail(error, QStringLiteral("Capturing the active window needs an X11 session."));
    window = X11ActiveWindowFrame();
    if (!window) return Fail(error, QStringLiteral("No active window was found to capture."));
  }
  QRect area;
  QImage desktop = GrabDesktop(&area);
  if (desktop.isNull())
    return Fail(error, QStringLiteral("This desktop session does not allow screen capture."));
  QImage shot = desktop;
  if (window) {
    // The frame moves into image coordinates and is clipped, so a partly off-screen window yields
    // its visible part.
    QRect part = window->translated(-area.topLeft()).intersected(desktop.rect());
    if (part.isEmpty()) return Fail(error, QStringLiteral("The active window is not on the screen."));
    shot = desktop.copy(part);
  }
  auto graphic = std::make_unique<TPixelGraphic>();
  try {
    // A conversion exception becomes the returned message.
    GraphicFromImage(shot, *graphic);
  } catch (const std::exception& e) {
    return Fail(error, QString::fromStdString(e.what()));
  }
  return graphic;
}

}  // namespace qv
