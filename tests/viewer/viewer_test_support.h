// What every test of the programs' windows needs: the offscreen application made before the
// first test, pixel comparison, driving a modal widget from inside its own loop, and letting
// queued deliveries run until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "../platform/platform_test_env.h"
#include "image/core/pixel_graphic.h"

namespace qvtest {

class TWindowAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApp(); }
};
inline ::testing::Environment* const kWindowAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TWindowAppEnvironment);

// Empty when both show the same colours at the same size and depth (and, with `stored`, hold
// the same palette indices too); else the first difference.
inline std::string PictureDifference(qv::TPixelGraphic& a, qv::TPixelGraphic& b, bool stored) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + "x" +
           std::to_string(a.BitCount()) + " against " + std::to_string(b.Width()) + "x" +
           std::to_string(b.Height()) + "x" + std::to_string(b.BitCount());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((stored && a.GetPixel(x, y) != b.GetPixel(x, y)) || a.GetPixelColor(x, y) != b.GetPixelColor(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {};
}

inline std::unique_ptr<qv::TPixelGraphic> CopyOf(qv::TPixelGraphic& g) {
  auto c = std::make_unique<qv::TPixelGraphic>();
  c->Assign(&g);
  return c;
}

// Runs `step` on the first modal widget of type T that shows up (the dialog a command opens,
// or a message box it raises), from inside that widget's own event loop.
template <class T>
void WhenModal(std::function<void(T&)> step) {
  auto* poll = new QTimer(qApp);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, step] {
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!w && clock->elapsed() < 20000) return;
    poll->stop();
    poll->deleteLater();
    if (w)
      step(*w);
    else
      ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
  });
  poll->start(5);
}

// Lets queued deliveries run until `done` holds or the time runs out.
inline bool ProcessUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace qvtest
