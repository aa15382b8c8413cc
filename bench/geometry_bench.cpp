// Stretching a 6000 x 4000 photograph-like image to 1500 x 1000 and to twice its size in each
// stretch mode, rotating it by 30 degrees, and reducing it to an optimised 252-colour palette
// with dithering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/core/optimize_palette.h"
#include "image/core/pixel_graphic.h"

namespace {

// Smooth colour fields with a little grain, so stretches and palettes see photo-like data.
qv::TPixelGraphic& Photo() {
  static qv::TPixelGraphic* g = [] {
    auto* made = new qv::TPixelGraphic;  // lives for the whole run
    qv::TPixelGraphic& p = *made;
    p.SetSize(6000, 4000, 3);
    uint32_t s = 7;
    for (int y = 0; y < 4000; ++y) {
      uint8_t* row = p.ScanLine(y);
      for (int x = 0; x < 6000; ++x) {
        s = s * 1664525u + 1013904223u;
        int grain = static_cast<int>(s >> 29) - 4;
        double u = x / 600.0, v = y / 500.0;
        int r = static_cast<int>(128 + 100 * std::sin(u + 0.7 * v)) + grain;
        int g = static_cast<int>(128 + 90 * std::sin(1.3 * v - 0.4 * u + 1)) + grain;
        int b = static_cast<int>(128 + 110 * std::cos(0.8 * u * v / 3 + v)) + grain;
        row[3 * x] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      }
    }
    return made;
  }();
  return *g;
}

void Stretch(benchmark::State& state, int w, int h) {
  qv::TPixelGraphic& source = Photo();
  qv::TPixelGraphic target;
  target.StretchMode = static_cast<qv::TStretchMode>(state.range(0));
  target.SetSize(w, h, 3);
  target.StretchFrom(source);  // first touch of the target's pages stays out of the timing
  for (auto _ : state) {
    target.StretchFrom(source);
    benchmark::DoNotOptimize(target.ScanLine(0)[0]);
  }
  const char* names[] = {"fast", "medium", "precise"};
  state.SetLabel(names[state.range(0)]);
}

void BM_Stretch6000x4000To1500x1000(benchmark::State& state) {
  Stretch(state, 1500, 1000);
}
void BM_Stretch6000x4000To12000x8000(benchmark::State& state) {
  Stretch(state, 12000, 8000);
}

void BM_Rotate30Bilinear(benchmark::State& state) {
  qv::TPixelGraphic& source = Photo();
  for (auto _ : state) {
    qv::TPixelGraphic target;
    target.RotateMode = 1;
    target.Rotate(true, source, 30);
    benchmark::DoNotOptimize(target.ScanLine(0)[0]);
  }
}

// What saving as a 256-colour format does: optimised palette, then a dithered same-size copy.
void BM_OptimizedDithered252(benchmark::State& state) {
  qv::TPixelGraphic& source = Photo();
  for (auto _ : state) {
    qv::TPixelGraphic target;
    target.SetSize(0, 0, 2);
    qv::OptimizePalette(target, source, 252, true);
    target.SetSize(source.Width(), source.Height(), 2);
    target.StretchFrom(source);
    benchmark::DoNotOptimize(target.ScanLine(0)[0]);
  }
}

void BM_OptimizePaletteOnly(benchmark::State& state) {
  qv::TPixelGraphic& source = Photo();
  for (auto _ : state) {
    qv::TPixelGraphic target;
    qv::OptimizePalette(target, source, 252, true);
    benchmark::DoNotOptimize(target.PaletteCount());
  }
}

BENCHMARK(BM_Stretch6000x4000To1500x1000)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Stretch6000x4000To12000x8000)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Rotate30Bilinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptimizedDithered252)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptimizePaletteOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
