// Every bitmap effect on a 6000 x 4000 24-bit bitmap. Each iteration starts from the same
// pixels (copied outside the timing), so in-place effects never work on their own output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/bitmap_effects.h"
#include "effects/random_generator.h"

namespace {

using View = const qv::TBitmapView&;

// Built once, on the first call, by the lambda in the static initialiser; every later call returns
// the same bitmap, so only the first benchmark to run pays for making its 24,000,000 pixels.
const qv::TBitmap24& Original() {
  static const qv::TBitmap24 image = [] {
    qv::TBitmap24 b(6000, 4000);
    // Smooth gradients with some noise: areas of colour like a photograph's.
    uint32_t s = 7;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        // The 32-bit unsigned state wraps instead of overflowing; s >> 29 keeps only its top three
        // bits, so n runs from 0 to 7.
        s = s * 1103515245u + 12345u;
        int n = static_cast<int>(s >> 29);
        uint8_t* p = b.Row(y) + 3 * x;
        // The & 255 wraps each sum into a byte: at x = 5999, x / 24 is 249, and with n = 7 the sum
        // 256 becomes 0.
        p[0] = static_cast<uint8_t>((x / 24 + n) & 255);
        p[1] = static_cast<uint8_t>((y / 16 + n) & 255);
        p[2] = static_cast<uint8_t>(((x + y) / 40 + n) & 255);
      }
    return b;
  }();
  return image;
}

// work is allocated once before the loop and kept across iterations, so only the effect call and
// ClobberMemory fall inside the timing.
void RunEffect(benchmark::State& state, const std::function<void(View)>& effect) {
  qv::TBitmap24 work(6000, 4000);
  size_t bytes = 3ull * 6000 * 4000;
  for (auto _ : state) {
    // One memcpy of 3 * 6000 * 4000 = 72,000,000 bytes from Row(0) refills the whole bitmap, which
    // relies on all rows of both bitmaps lying in one block that starts at that row.
    state.PauseTiming();
    std::memcpy(work.Row(0), Original().Row(0), bytes);
    // Resetting the seed every iteration makes any effect that draws from qv's generator repeat
    // the same sequence on each run.
    qv::SetRandomSeed(1);
    state.ResumeTiming();
    effect(work.View());
    // ClobberMemory makes the effect's writes count as observed, so the compiler cannot drop them
    // as unused.
    benchmark::ClobberMemory();
  }
}

// target is allocated once and never reset, so each iteration writes over the last one's output
// while RunEffect refreshes only the source.
void SourceTarget(benchmark::State& state, void (*f)(View, View, int), int v) {
  qv::TBitmap24 target(6000, 4000);
  RunEffect(state, [&](View b) { f(b, target.View(), v); });
}

struct Entry {
  const char* name;
  std::function<void(benchmark::State&)> run;
};

void Register() {
  // in adapts an effect that takes the view and one int; f and v are captured by value because the
  // returned callable outlives this call inside an Entry, and the inner [&] then refers to those
  // copies.
  auto in = [](void (*f)(View, int), int v) {
    return [f, v](benchmark::State& s) { RunEffect(s, [&](View b) { f(b, v); }); };
  };
  // plain hands the function pointer straight to RunEffect, where it converts to the std::function
  // parameter.
  auto plain = [](void (*f)(View)) { return [f](benchmark::State& s) { RunEffect(s, f); }; };
  // Each name becomes the suffix after BM_Effect6000x4000/; effects whose signature fits neither
  // in nor plain, such as Twist, Shake and ShakeDown, which are given the same view twice, are
  // written out as their own lambdas.
  std::vector<Entry> entries = {
      {"AddColorNoise/50", in(qv::AddColorNoise, 50)},
      {"AddMonoNoise/50", in(qv::AddMonoNoise, 50)},
      {"AntiAlias", plain(qv::AntiAlias)},
      {"SplitBlur/5", in(qv::SplitBlur, 5)},
      {"GaussianBlur/3", in(qv::GaussianBlur, 3)},
      {"Grayscale", plain(qv::Grayscale)},
      {"Darkness/128", in(qv::Darkness, 128)},
      {"Spray/5", in(qv::Spray, 5)},
      {"Mosaic/16", in(qv::Mosaic, 16)},
      {"Twist/20", [](benchmark::State& s) { RunEffect(s, [](View b) { qv::Twist(b, b, 20); }); }},
      {"Wave/10", [](benchmark::State& s) { RunEffect(s, [](View b) { qv::Wave(b, 10, 3, 2); }); }},
      {"SpotLight/128",
       [](benchmark::State& s) {
         RunEffect(s, [](View b) { qv::SpotLight(b, 128, qv::TRect{500, 500, 5000, 3500}, 0); });
       }},
      {"Trace/2", in(qv::Trace, 2)},
      {"Shake/0.1",
       [](benchmark::State& s) { RunEffect(s, [](View b) { qv::Shake(b, b, 0.1f); }); }},
      {"ShakeDown/0.1",
       [](benchmark::State& s) { RunEffect(s, [](View b) { qv::ShakeDown(b, b, 0.1f); }); }},
      {"Emboss", plain(qv::Emboss)},
      {"Triangles/10", in(qv::Triangles, 10)},
      {"RippleTooth/10", in(qv::RippleTooth, 10)},
      {"RippleTriangle/10", in(qv::RippleTriangle, 10)},
      {"RippleRandom/10", in(qv::RippleRandom, 10)},
      {"TexturizeOverlap/500", in(qv::TexturizeOverlap, 500)},
      {"TexturizeTile/500", in(qv::TexturizeTile, 500)},
      {"HeightMap/10", in(qv::HeightMap, 10)},
      {"Solarize/128", [](benchmark::State& s) { SourceTarget(s, qv::Solarize, 128); }},
      {"Posterize/4", [](benchmark::State& s) { SourceTarget(s, qv::Posterize, 4); }},
      {"MakeSeamless/100",
       [](benchmark::State& s) { RunEffect(s, [](View b) { qv::MakeSeamless(b, 100); }); }},
      {"Buttonize/50",
       [](benchmark::State& s) { RunEffect(s, [](View b) { qv::Buttonize(b, 50, 128); }); }},
      {"Oval", [](benchmark::State& s) { RunEffect(s, [](View b) { qv::Oval(b, 0); }); }},
  };
  // Each registration reports milliseconds and measures wall-clock time rather than CPU time.
  for (auto& e : entries)
    benchmark::RegisterBenchmark((std::string("BM_Effect6000x4000/") + e.name).c_str(), e.run)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Initialising this namespace-scope constant calls Register during static initialisation, before
// the benchmark main runs; the comma operator discards Register's void result and yields true.
const bool registered = (Register(), true);

}  // namespace
