// The view on a 24-megapixel image: a repaint after a scroll at 100 %, painting at 800 %, and
// opening a large JPEG fitted to a 1600 x 1000 view until the first image is painted, next to a
// plain full-size decode of the same file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "image/view/pg_image.h"

namespace {

std::unique_ptr<qv::TPixelGraphic> Photo() {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(6000, 4000, 3);
  for (int y = 0; y < g->Height(); ++y) {
    uint8_t* row = g->ScanLine(y);
    for (int x = 0; x < g->Width(); ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 24);
      row[3 * x + 1] = static_cast<uint8_t>(y / 16);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xFF);
    }
  }
  return g;
}

std::string PhotoFile() {
  static std::string file = (std::filesystem::temp_directory_path() / "qv-bench-photo.jpg").string();
  if (!std::filesystem::exists(file)) Photo()->SaveToFile(file);
  return file;
}

void BM_RepaintAfterScrollAt100(benchmark::State& state) {
  qv::TPGImage view;
  view.resize(1600, 1000);
  view.AdoptPixelGraphic(Photo());
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  int pos = 0;
  for (auto _ : state) {
    pos = (pos + 64) % 4000;
    view.HorzScrollBar().SetPosition(pos);
    // Only the band that scrolled in is exposed.
    view.viewport()->render(&target, QPoint(), QRegion(view.viewport()->width() - 64, 0, 64, 1000));
  }
}

void BM_PaintWholeViewAt800(benchmark::State& state) {
  qv::TPGImage view;
  view.resize(1600, 1000);
  view.SetStretch(qv::sZoomKAR);
  view.AdoptPixelGraphic(Photo());
  view.SetZoomFactor(8);
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) view.viewport()->render(&target);
}

// From loading to the first painted fitted image, the display copy built smoothly on the
// worker thread (a reduced decode where the file allows it).
void BM_OpenJpegFittedUntilFirstImage(benchmark::State& state) {
  std::string file = PhotoFile();
  for (auto _ : state) {
    qv::TPGImage view;
    view.resize(1600, 1000);
    view.SetStretch(qv::sAlwaysKAR);
    view.SetCenter(true);
    view.SetStretchMode(qv::smMedium);
    view.LoadFromFile(file);
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&target);
    while (!view.PaintPixelGraphic()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view.viewport()->render(&target);
  }
}

void BM_FullDecodeOnly(benchmark::State& state) {
  std::string file = PhotoFile();
  for (auto _ : state) {
    qv::TPixelGraphic g;
    g.LoadFromFile(file);
    benchmark::DoNotOptimize(g.Bits());
  }
}

BENCHMARK(BM_RepaintAfterScrollAt100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWholeViewAt800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenJpegFittedUntilFirstImage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
