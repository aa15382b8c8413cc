// Helpers of the document-window tests: small pictures with known pixels, pixel-for-pixel
// comparison, a frame with the document commands bound, and answering modal windows.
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
#include "test_support.h"

namespace qvtest {

class TDocumentAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApp(); }
};
inline ::testing::Environment* const kDocumentAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new TDocumentAppEnvironment);

// A 24-bit picture whose every pixel differs from its neighbours: (x * 7 + y, x + y * 5, x ^ y).
inline std::unique_ptr<qv::TPixelGraphic> Gradient(int w, int h) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      g->SetPixelColor(x, y, qv::RGB((x * 7 + y) & 255, (x + y * 5) & 255, (x ^ y) & 255));
  return g;
}

// A palette picture of `bitCountNum` (0, 1 or 2) with pixel values cycling through the palette.
inline std::unique_ptr<qv::TPixelGraphic> PalettePicture(int w, int h, int bitCountNum) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, bitCountNum);
  int colours = qv::PaletteCapacity(bitCountNum);
  g->SetPaletteCount(colours);
  for (int i = 0; i < colours; ++i)
    g->SetPaletteEntry(i, qv::RGB((i * 37) & 255, (i * 91 + 40) & 255, (255 - i * 13) & 255));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g->SetPixel(x, y, uint32_t((x * 3 + y * 5) % colours));
  return g;
}

// Empty when both hold the same stored values at the same depth; else the first difference.
inline std::string Difference(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCountNum() != b.BitCountNum())
    return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + "x" +
           std::to_string(a.BitCount()) + " against " + std::to_string(b.Width()) + "x" +
           std::to_string(b.Height()) + "x" + std::to_string(b.BitCount());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y) || a.GetPixelColor(x, y) != b.GetPixelColor(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return {};
}

inline std::unique_ptr<qv::TPixelGraphic> Copy(qv::TPixelGraphic& g) {
  auto c = std::make_unique<qv::TPixelGraphic>();
  c->Assign(&g);
  return c;
}

// Runs `step` on the first modal widget of type T that shows up, from inside its own loop.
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
