// Reading and writing a 6000 x 4000 24-bit BMP through the framework, in memory and on disk,
// next to plain copies of the same bytes for scale: a 72 MB BMP written into a memory stream
// should cost about one copy of its bytes into memory of the same kind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "image/core/pixel_buffer.h"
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

// The same write into a stream that reserves the file's size first, as the clipboard does.
void BM_BmpWriteMemoryReserved(benchmark::State& state) {
  auto& g = BigImage();
  const size_t size = 54 + g.ImageSize();
  for (auto _ : state) {
    qv::TMemoryStream s;
    s.Reserve(size);
    g.SaveToStream(s);
    benchmark::DoNotOptimize(s.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(size));
}

// Into a stream that already holds a file of this size: the writer's own cost, without
// fresh memory.
void BM_BmpWriteMemoryReused(benchmark::State& state) {
  auto& g = BigImage();
  qv::TMemoryStream s;
  g.SaveToStream(s);
  for (auto _ : state) {
    s.SetPosition(0);
    g.SaveToStream(s);
    benchmark::DoNotOptimize(s.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(s.Data().size()));
}

// For scale: a copy of the same bytes into fresh memory taken as the stream takes it ...
void BM_MemcpyFresh(benchmark::State& state) {
  auto& g = BigImage();
  const size_t size = 54 + g.ImageSize();
  for (auto _ : state) {
    std::vector<uint8_t> copy;
    copy.reserve(size);
    qv::AdviseHugePages(copy.data(), size);
    copy.insert(copy.end(), g.Bits(), g.Bits() + g.ImageSize());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(size));
}

// ... and into memory that is already there.
void BM_MemcpyReused(benchmark::State& state) {
  auto& g = BigImage();
  std::vector<uint8_t> copy(54 + g.ImageSize());
  for (auto _ : state) {
    std::memcpy(copy.data() + 54, g.Bits(), g.ImageSize());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(copy.size()));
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
BENCHMARK(BM_BmpWriteMemoryReserved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpWriteMemoryReused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyReused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpReadWriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond);

}  // namespace
