// Helpers of the browser's tests: waiting for a condition while Qt delivers queued events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <functional>

#include "image/core/pixel_graphic.h"
#include "platform/platform_test_env.h"
#include "test_support.h"

namespace qvtest {

// Processes events until cond() holds or `ms` pass; returns cond().
inline bool WaitFor(const std::function<bool()>& cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return cond();
}

// Writes a w x h true-colour picture of FillPattern(seed), in the format of its extension.
inline QString PatternPicture(const QString& path, int w, int h, uint32_t seed = 1) {
  qv::TPixelGraphic g;
  g.SetSize(w, h, 3);
  FillPattern(g, seed);
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  g.SaveToFile(QFile::encodeName(path).toStdString());
  return path;
}

}  // namespace qvtest
