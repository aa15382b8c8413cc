// What the viewer's benchmarks share: a scratch folder, an offscreen application with private
// settings folders, and a photograph-like 6000 x 4000 picture (smooth colour waves with grain,
// so JPEG works as hard as on a real photo).
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "image/core/pixel_graphic.h"

namespace qvbench {

inline QTemporaryDir& Scratch() {
  static QTemporaryDir* dir = new QTemporaryDir;
  return *dir;
}

// Made once, before any widget.
inline QApplication& App() {
  static QApplication* app = [] {
    QString root = Scratch().path();
    for (const char* name : {"config", "data", "runtime"}) QDir(root).mkpath(name);
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "viewer_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// `seed` varies the grain, so that pictures made with different seeds are different files.
inline std::unique_ptr<qv::TPixelGraphic> Photo(uint32_t seed = 7) {
  auto made = std::make_unique<qv::TPixelGraphic>();
  made->SetSize(6000, 4000, 3);
  uint32_t s = seed;
  for (int y = 0; y < 4000; ++y) {
    uint8_t* row = made->ScanLine(y);
    for (int x = 0; x < 6000; ++x) {
      s = s * 1664525u + 1013904223u;
      int grain = static_cast<int>(s >> 29) - 4;
      double u = x / 600.0, v = y / 500.0;
      row[3 * x + 2] =
          static_cast<uint8_t>(std::clamp(int(128 + 100 * std::sin(u + 0.7 * v)) + grain, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(
          std::clamp(int(128 + 90 * std::sin(1.3 * v - 0.4 * u + 1)) + grain, 0, 255));
      row[3 * x] = static_cast<uint8_t>(
          std::clamp(int(128 + 110 * std::cos(0.8 * u * v / 3 + v)) + grain, 0, 255));
    }
  }
  return made;
}

}  // namespace qvbench
