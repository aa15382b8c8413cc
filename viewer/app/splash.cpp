/*
 * Builds the start-up splash as a fixed-size, frameless, always-on-top window centred on the
 * primary screen. All of its content is painted in paintEvent: a diagonal gradient, the title in
 * large bold type and a small loading line near the lower right.
 */
#include "viewer/app/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace qv {

TSplash::TSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(tr("Splash Screen"));
  setFixedSize(430, 96);
  // When there is no primary screen, the window keeps its default position.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(24, 48, 96));
  g.setColorAt(1, QColor(70, 110, 170));
  p.fillRect(rect(), g);
  QFont title = font();
  title.setPointSize(24);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(20, 10, width() - 40, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QvViewer"));
  QFont small = font();
  small.setPointSize(8);
  small.setBold(true);
  p.setFont(small);
  p.drawText(QPoint(362, 76 + p.fontMetrics().ascent()), tr("Loading..."));
}

}  // namespace qv
