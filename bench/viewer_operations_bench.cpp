// The image-operation commands on a 6000 x 4000 (24-megapixel) photograph-like picture: the
// rotate dialog's preview (the reduced copy it turns, each turn, and both together for the
// first preview) against turning the whole picture, and the four operations themselves as
// the document's worker runs them.
#include <benchmark/benchmark.h>

#include "image/core/pixel_graphic.h"
#include "viewer/commands/operation_images.h"
#include "viewer_bench_support.h"

namespace {

constexpr int kPreviewBox = 260;  // the dialog's preview is 260 x 136

qv::TPixelGraphic& Photo() {
  static qv::TPixelGraphic* g = qvbench::Photo().release();  // lives for the whole run
  return *g;
}

void BM_PreviewCopy24MP(benchmark::State& state) {
  qv::TPixelGraphic& photo = Photo();  // made before the timing starts
  for (auto _ : state) benchmark::DoNotOptimize(qv::PreviewCopy(photo, kPreviewBox));
}
BENCHMARK(BM_PreviewCopy24MP)->Unit(benchmark::kMillisecond);

// Every later preview: the copy turned to a new angle.
void BM_PreviewTurn(benchmark::State& state) {
  auto copy = qv::PreviewCopy(Photo(), kPreviewBox);
  int angle = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::RotatedPreview(*copy, angle));
    angle = (angle + 7) % 360;
  }
}
BENCHMARK(BM_PreviewTurn)->Unit(benchmark::kMillisecond);

// The first preview of a dialog: the copy and its first turn.
void BM_FirstPreview24MP(benchmark::State& state) {
  for (auto _ : state) {
    auto copy = qv::PreviewCopy(Photo(), kPreviewBox);
    benchmark::DoNotOptimize(qv::RotatedPreview(*copy, 30));
  }
}
BENCHMARK(BM_FirstPreview24MP)->Unit(benchmark::kMillisecond);

// For comparison: a preview made by turning the whole picture first.
void BM_PreviewByTurningTheWholePicture(benchmark::State& state) {
  for (auto _ : state) {
    auto turned = qv::RotatedPreview(Photo(), 30);
    benchmark::DoNotOptimize(qv::PreviewCopy(*turned, kPreviewBox));
  }
}
BENCHMARK(BM_PreviewByTurningTheWholePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the operations on the worker (no one asks them to stop)

void BM_Resize24MPLanczosToHalf(benchmark::State& state) {
  qv::TPixelGraphic source;
  source.Assign(&Photo());
  for (auto _ : state) benchmark::DoNotOptimize(qv::ResizedImage(source, 3000, 2000, 5, {}));
}
BENCHMARK(BM_Resize24MPLanczosToHalf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Rotate24MP(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::RotatedImage(Photo(), state.range(0), {}));
}
BENCHMARK(BM_Rotate24MP)->Arg(90)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Canvas24MP(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(qv::CanvasImage(Photo(), 6200, 4200, 100, 100, 0xC08040, {}));
}
BENCHMARK(BM_Canvas24MP)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColorDepth24MP(benchmark::State& state) {
  qv::TColorDepthChoice choice;
  choice.bitCountNum = static_cast<int>(state.range(0));
  choice.palette = choice.bitCountNum == 0 ? qv::pBlackWhite : qv::pNone;
  choice.colors = choice.bitCountNum == 2 ? 236 : 16;
  choice.systemColors = choice.bitCountNum == 2;
  for (auto _ : state) benchmark::DoNotOptimize(qv::ColorDepthImage(Photo(), choice, {}));
  state.SetLabel(choice.bitCountNum == 0   ? "black and white"
                 : choice.bitCountNum == 1 ? "16 optimised"
                                           : "236 optimised + 16 system");
}
BENCHMARK(BM_ColorDepth24MP)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
