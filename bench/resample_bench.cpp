// Each resampling filter shrinking 6000 x 4000 to 1500 x 1000 and enlarging 1000 x 750 to
// 4000 x 3000, on noise-like 24-bit pixels.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "effects/bitmap_view.h"
#include "effects/resampler.h"

namespace {

qv::TBitmap24 Source(int w, int h) {
  qv::TBitmap24 b(w, h);
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < 3 * w; ++i) {
      s = s * 1103515245u + 12345u;
      b.Row(y)[i] = static_cast<uint8_t>(s >> 23);
    }
  return b;
}

void Run(benchmark::State& state, int sw, int tw, int th) {
  // range(0) picks the filter; DenseRange registers one row per entry of the table, 0 to
  // kResampleFilterCount - 1.
  const auto& f = qv::ResampleFilters()[state.range(0)];
  // Both sources are built once, on the first row, and shared by every filter and both directions.
  static qv::TBitmap24 big = Source(6000, 4000), small = Source(1000, 750);
  // Only a source width of 6000 selects the large picture; any other width uses the 1000 x 750
  // one.
  qv::TBitmap24& src = sw == 6000 ? big : small;
  // The target is allocated once, outside the timing, and overwritten by each pass.
  qv::TBitmap24 out(tw, th);
  for (auto _ : state) {
    qv::Resample(src.View(), out.View(), f.Filter, f.Width);
    benchmark::DoNotOptimize(out.Row(0)[0]);
  }
  state.SetLabel(f.Name);
}

void BM_Shrink6000x4000To1500x1000(benchmark::State& state) {
  Run(state, 6000, 1500, 1000);
}
void BM_Enlarge1000x750To4000x3000(benchmark::State& state) {
  Run(state, 1000, 4000, 3000);
}

BENCHMARK(BM_Shrink6000x4000To1500x1000)
    ->DenseRange(0, qv::kResampleFilterCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Enlarge1000x750To4000x3000)
    ->DenseRange(0, qv::kResampleFilterCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
