#include "browser/app/splash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace qv {

TBrowserSplash::TBrowserSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Splash"));
  setWindowTitle(QStringLiteral("Splash Screen"));
  setFixedSize(430, 96);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  timer_.setSingleShot(true);
  timer_.setInterval(750);
  timer_.start();
}

// No nested event loop: the main window may already be closed again while the splash waits,
// and the program's own loop must then still see that.
void TBrowserSplash::CloseWhenAllowed() {
  setAttribute(Qt::WA_DeleteOnClose);
  if (timer_.isActive())
    connect(&timer_, &QTimer::timeout, this, &QWidget::close);
  else
    close();
}

void TBrowserSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, width(), height());
  g.setColorAt(0, QColor(20, 60, 120));
  g.setColorAt(1, QColor(60, 140, 200));
  p.fillRect(rect(), g);
  p.setPen(Qt::white);
  QFont f = font();
  f.setPointSize(22);
  f.setBold(true);
  p.setFont(f);
  p.drawText(rect().adjusted(20, 0, 0, -20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("QvBrowser"));
  f.setPointSize(9);
  f.setBold(false);
  p.setFont(f);
  p.drawText(rect().adjusted(22, 40, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Version 5.1"));
}

}  // namespace qv
