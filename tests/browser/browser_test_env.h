// Helpers of the browser's tests: waiting for a condition while Qt delivers queued events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "platform/platform_test_env.h"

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

}  // namespace qvtest
