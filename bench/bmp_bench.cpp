// Reading and writing a 6000 x 4000 24-bit BMP through the framework, in memory and on disk,
// next to a plain copy of the same bytes for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

namespace {

qv::TPixelGraphic& BigImage() {
  static qv::TPixelGraphic g;
  if (g.Empty()) {
    g.SetSize(6000, 4000, 3);
    uint32_t s = 1;
    for (int y = 0; y < g.Height(); ++y) {
      uint8_t* row = g.ScanLine(y);
      for (int i = 0; i < 3 * g.Width(); ++i) row[i] = static_cast<uint8_t>((s = s * 1103515245 + 12345) >> 16);
    }
  }
  return g;
}

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void BM_BmpWriteMemory(benchmark::State& state) {
  auto& g = BigImage();
  for (auto _ : state) {
    qv::TMemoryStream s;
    g.SaveToStream(s);
    benchmark::DoNotOptimize(s.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(g.ImageSize()));
}

void BM_BmpReadMemory(benchmark::State& state) {
  qv::TMemoryStream s;
  BigImage().SaveToStream(s);
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream in(s.Data().data(), s.Data().size());
    g.LoadFromStream(in);
    benchmark::DoNotOptimize(g.Bits());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(s.Data().size()));
}

void BM_BmpReadWriteFile(benchmark::State& state) {
  std::string in = BenchFile("qv-bench-in.bmp"), out = BenchFile("qv-bench-out.bmp");
  BigImage().SaveToFile(in);
  for (auto _ : state) {
    qv::TPixelGraphic g;
    g.LoadFromFile(in);
    g.SaveToFile(out);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(in)));
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

void BM_PlainFileCopy(benchmark::State& state) {
  std::string in = BenchFile("qv-bench-in.bmp"), out = BenchFile("qv-bench-out.bmp");
  BigImage().SaveToFile(in);
  for (auto _ : state) {
    std::filesystem::copy_file(in, out, std::filesystem::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(in)));
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}

BENCHMARK(BM_BmpWriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpReadWriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond);

}  // namespace
