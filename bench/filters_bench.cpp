// Every filter on a 6000 x 4000 24-bit image, plus the plain full-kernel loop that the
// convolution's row evaluation is measured against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "image/core/pixel_graphic.h"
#include "image/filters/apply_filter.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/conv_filter.h"
#include "image/filters/filter_tables.h"
#include "image/filters/grayscale_filter.h"
#include "image/filters/negative_filter.h"

namespace {

using namespace qv;

// Smooth gradients with fine noise, so that neither a colour cache nor a flat area flatters
// the figures.
qv::TPixelGraphic& BigImage() {
  // Filled only while still empty, so the first benchmark to call this pays for making 24,000,000
  // pixels and every later one reuses them.
  static TPixelGraphic image;
  if (image.Empty()) {
    image.SetSize(6000, 4000, 3);
    uint32_t state = 7;
    for (int y = 0; y < image.Height(); ++y) {
      uint8_t* p = image.ScanLine(y);
      for (int x = 0; x < image.Width(); ++x, p += 3) {
        // The 32-bit unsigned state wraps modulo 2^32; each channel adds a different 4-bit slice
        // of it as noise, bits 28 to 31, 24 to 27 and 20 to 23, each worth 0 to 15.
        state = state * 1664525u + 1013904223u;
        p[0] = static_cast<uint8_t>((x / 24 + (state >> 28)) & 0xFF);
        // >> binds tighter than &, so this reads (state >> 24) & 15.
        p[1] = static_cast<uint8_t>((y / 16 + (state >> 24 & 15)) & 0xFF);
        p[2] = static_cast<uint8_t>(((x + y) / 40 + (state >> 20 & 15)) & 0xFF);
      }
    }
  }
  return image;
}

// The filter is made once before the loop and target is reused, so each iteration times only
// ApplyFilter on the source; SetItemsProcessed counts 24,000,000 pixels per iteration.
void Run(benchmark::State& state, const std::function<std::unique_ptr<TPGFilter>()>& make,
         int threads = 0) {
  auto filter = make();
  TPixelGraphic& source = BigImage();  // made before the clock starts
  TPixelGraphic target;
  // FilterThreadCount is global, so it is set for this run only and put back to 0 afterwards,
  // leaving later benchmarks at 0 unless they pass their own count.
  FilterThreadCount = threads;
  for (auto _ : state) {
    ApplyFilter(target, *filter, source);
    benchmark::DoNotOptimize(target.Bits());
  }
  FilterThreadCount = 0;
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}

// Make<F> is a plain function, so Make<TNegativeFilter> can be handed to Run as the factory.
template <typename F>
std::unique_ptr<TPGFilter> Make() {
  return std::make_unique<F>();
}

// Builds a TConvFilter, lets setUp configure its kernel, and returns it as the base type that Run
// applies.
std::unique_ptr<TPGFilter> Conv(const std::function<void(TConvFilter&)>& setUp) {
  auto f = std::make_unique<TConvFilter>();
  setUp(*f);
  return f;
}

// One setup shared by BM_Smooth5x5, BM_Smooth5x5OneThread and BM_Smooth5x5PlainLoop, so all three
// time the same kernel.
void Smooth5x5(TConvFilter& f) { f.SetSmooth(dsGaussian, true, 1.0, 100); }

void BM_Negative(benchmark::State& s) { Run(s, Make<TNegativeFilter>); }
void BM_GrayScale(benchmark::State& s) { Run(s, Make<TGrayScaleFilter>); }
void BM_BCG(benchmark::State& s) {
  Run(s, [] {
    auto f = std::make_unique<TBCGFilter>();
    f->Brightness = 10;
    f->Contrast = 1.5;
    f->Gamma = 0.8;
    return f;
  });
}
void BM_BCGUseY(benchmark::State& s) {
  Run(s, [] {
    auto f = std::make_unique<TBCGFilter>();
    f->Gamma = 0.8;
    f->UseY = true;
    return f;
  });
}
// Instantiated once per filter type; Hue picks HueOffsetTable(30) for Table1, used by the HLS and
// HSV entries, and PercentOffsetTable(20) for the others.
template <typename F, bool Hue>
void BM_Tables(benchmark::State& s) {
  Run(s, [] {
    auto f = std::make_unique<F>();
    f->Table1 = Hue ? HueOffsetTable(30) : PercentOffsetTable(20);
    f->Table2 = PercentOffsetTable(-10);
    f->Table3 = PercentOffsetTable(15);
    return f;
  });
}
void BM_Smooth5x5(benchmark::State& s) { Run(s, [] { return Conv(Smooth5x5); }); }
// Passes 1 to Run, so FilterThreadCount is 1 for this run only.
void BM_Smooth5x5OneThread(benchmark::State& s) { Run(s, [] { return Conv(Smooth5x5); }, 1); }
void BM_Smooth7x7(benchmark::State& s) {
  Run(s, [] { return Conv([](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 1.3, 100); }); });
}
void BM_Sharpen(benchmark::State& s) {
  Run(s, [] { return Conv([](TConvFilter& f) { f.SetSharpen(dsGaussian, true, 0.75, 50); }); });
}
void BM_Detail(benchmark::State& s) {
  Run(s, [] { return Conv([](TConvFilter& f) { f.SetDetail(dsGaussian, true, 0.75, 75); }); });
}
void BM_Contour(benchmark::State& s) {
  Run(s, [] { return Conv([](TConvFilter& f) { f.SetContour(dsRect, true, 1.0, 100, true); }); });
}
void BM_RingBlur(benchmark::State& s) {
  Run(s, [] { return Conv([](TConvFilter& f) { f.SetBlur(2.5, 100); }); });
}

// What the convolution costs without the row evaluation: FilterPixel per pixel, one thread.
void BM_Smooth5x5PlainLoop(benchmark::State& state) {
  TConvFilter f;
  Smooth5x5(f);
  TPixelGraphic& source = BigImage();
  TPixelGraphic target;
  // target is sized once before the loop, since the loop only writes single pixels through
  // SetPixelColor.
  target.SetSize(source.Width(), source.Height(), 3);
  for (auto _ : state) {
    // Start and Finish bracket the per-pixel calls, and each iteration calls FilterPixel 6000 *
    // 4000 = 24,000,000 times.
    f.Start(&source);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) target.SetPixelColor(x, y, f.FilterPixel(x, y));
    f.Finish();
    benchmark::DoNotOptimize(target.Bits());
  }
  state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}

// Every benchmark below reports milliseconds and measures wall-clock time.
#define QV_FILTER_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()

QV_FILTER_BENCH(BM_Negative);
QV_FILTER_BENCH(BM_GrayScale);
QV_FILTER_BENCH(BM_BCG);
QV_FILTER_BENCH(BM_BCGUseY);
// The extra parentheses keep the comma in the template argument list from splitting the macro
// argument in two.
QV_FILTER_BENCH((BM_Tables<TRGBFilter, false>));
QV_FILTER_BENCH((BM_Tables<TCMYFilter, false>));
QV_FILTER_BENCH((BM_Tables<TYCbCrFilter, false>));
QV_FILTER_BENCH((BM_Tables<THLSFilter, true>));
QV_FILTER_BENCH((BM_Tables<THSVFilter, true>));
QV_FILTER_BENCH(BM_Smooth5x5);
QV_FILTER_BENCH(BM_Smooth5x5OneThread);
QV_FILTER_BENCH(BM_Smooth7x7);
QV_FILTER_BENCH(BM_Sharpen);
QV_FILTER_BENCH(BM_Detail);
QV_FILTER_BENCH(BM_Contour);
QV_FILTER_BENCH(BM_RingBlur);
// Iterations(1) fixes this benchmark at a single pass instead of letting the library choose the
// count.
QV_FILTER_BENCH(BM_Smooth5x5PlainLoop)->Iterations(1);

}  // namespace
