// Helpers of the filter and effect dialog tests: the offscreen application, pictures with
// known pixels, pixel comparison, and driving a modal form from inside its own loop.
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

class TFilterAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApp(); }
};
inline ::testing::Environment* const kFilterAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFilterAppEnvironment);

// A 24-bit picture whose neighbouring pixels all differ.
inline std::unique_ptr<qv::TPixelGraphic> Pattern(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = g->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
      row[3 * x + 1] = static_cast<uint8_t>((x * 2 + y * 11 + 40) & 255);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ (y * 5)) & 255);
    }
  }
  return g;
}

// An 8-bit palette picture.
inline std::unique_ptr<qv::TPixelGraphic> PalettePattern(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 2);
  g->SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) g->SetPaletteEntry(i, qv::RGB(i, (i * 3) & 255, 255 - i));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g->SetPixel(x, y, uint32_t((x * 5 + y * 3) & 255));
  return g;
}

inline std::unique_ptr<qv::TPixelGraphic> CopyOf(qv::TPixelGraphic& g) {
  auto c = std::make_unique<qv::TPixelGraphic>();
  c->Assign(&g);
  return c;
}

// Empty when both show the same colours at the same size and depth; else the first difference.
inline std::string Difference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + "x" +
           std::to_string(a.BitCount()) + " against " + std::to_string(b.Width()) + "x" +
           std::to_string(b.Height()) + "x" + std::to_string(b.BitCount());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {};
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

// Runs `step` on the first modal widget of type T that shows, from inside its own loop.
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

}  // namespace qvtest
