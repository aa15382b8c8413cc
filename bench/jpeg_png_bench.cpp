// Decoding and encoding a 6000 x 4000 picture (24 megapixels) as JPEG and PNG in memory, and
// the 1/8 shrink-on-load against a full JPEG decode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/shrink_on_load.h"

namespace {

// Smooth shading in several scales with a little grain, so both codecs meet what a
// photograph gives them rather than flat areas or pure noise.
qv::TPixelGraphic& BigImage() {
  // Built on the first call and shared by every row; Empty() is the only test, so the picture
  // stays filled for the rest of the run.
  static qv::TPixelGraphic g;
  if (g.Empty()) {
    g.SetSize(6000, 4000, 3);
    uint32_t noise = 12345;
    auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (int y = 0; y < g.Height(); ++y) {
      uint8_t* row = g.ScanLine(y);
      for (int x = 0; x < g.Width(); ++x) {
        // Each pixel advances the same 32-bit generator from a fixed seed, so every run encodes
        // identical data.
        noise = noise * 1664525u + 1013904223u;
        double grain = noise >> 30;  // 0..3
        // The three waves add at most ±0.45 to 0.5, so v stays within 0.05..0.95; with that, each
        // channel below stays inside 0..255 (green spans about 19..244), so clamp mostly rounds.
        double v = 0.5 + 0.2 * std::sin(x * 0.0031 + y * 0.0017) +
                   0.15 * std::sin(x * 0.013 - y * 0.021) + 0.1 * std::sin((x + 2 * y) * 0.047);
        row[3 * x] = clamp(90 + 60 * std::sin(x * 0.002 + v) + grain);
        row[3 * x + 1] = clamp((1 - v) * 180 + 30 * std::sin(y * 0.004) + 40 + grain);
        row[3 * x + 2] = clamp(v * 200 + grain);
      }
    }
  }
  return g;
}

const std::vector<uint8_t>& Encoded(const std::string& extension) {
  static std::vector<uint8_t> jpeg, png;
  // Any extension other than "jpg" shares the PNG slot, so only "jpg" and "png" are meant here;
  // each file is encoded once and kept.
  std::vector<uint8_t>& file = extension == "jpg" ? jpeg : png;
  if (file.empty()) {
    qv::TMemoryStream s;
    BigImage().SaveToStreamAs(s, extension);
    file = s.Data();
  }
  return file;
}

void Decode(benchmark::State& state, const std::string& extension) {
  const auto& file = Encoded(extension);
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream in(file.data(), file.size());
    g.LoadFromStream(in, extension);
    benchmark::DoNotOptimize(g.Bits());
  }
  // Throughput counts the decoded pixel bytes, not the file's size, so the JPEG and PNG rows
  // compare on the same work.
  state.SetBytesProcessed(state.iterations() * int64_t(BigImage().ImageSize()));
}

void Encode(benchmark::State& state, const std::string& extension) {
  auto& g = BigImage();
  for (auto _ : state) {
    qv::TMemoryStream out;
    // Reserving the encoded size keeps the vector's growth out of the timing; Encoded is cached
    // after its first call.
    out.Data().reserve(Encoded(extension).size());
    g.SaveToStreamAs(out, extension);
    benchmark::DoNotOptimize(out.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(g.ImageSize()));
}

void BM_JpegDecode(benchmark::State& state) { Decode(state, "jpg"); }
void BM_JpegEncode(benchmark::State& state) { Encode(state, "jpg"); }
void BM_PngDecode(benchmark::State& state) { Decode(state, "png"); }
void BM_PngEncode(benchmark::State& state) { Encode(state, "png"); }

// A thumbnail-sized request: libjpeg decodes at 1/8 scale (750 x 500).
void BM_JpegShrinkEighth(benchmark::State& state) {
  const auto& file = Encoded("jpg");
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream in(file.data(), file.size());
    // 6000 x 4000 reduced by 8 is 750 x 500, still at least 160 x 120, so the loader should pick
    // denominator 8; any other choice marks the row as failed.
    int denominator = qv::LoadFromStreamAtLeast(g, in, "jpg", 160, 120);
    if (denominator != 8) state.SkipWithError("expected a 1/8 decode");
    benchmark::DoNotOptimize(g.Bits());
  }
}

BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegShrinkEighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
