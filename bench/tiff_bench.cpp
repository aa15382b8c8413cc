// Reading and writing a 6000 x 4000 RGB TIFF (24 megapixels) in memory: uncompressed and
// PackBits as written here, and LZW and Deflate as other programs write them.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/tiff_format.h"

namespace {

// Smooth areas with flat bands, like a scanned picture: PackBits finds runs, as it would.
qv::TPixelGraphic& BigImage() {
  static qv::TPixelGraphic g;
  if (g.Empty()) {
    g.SetSize(6000, 4000, 3);
    for (int y = 0; y < g.Height(); ++y) {
      uint8_t* row = g.ScanLine(y);
      for (int x = 0; x < g.Width(); ++x) {
        // One block in three of 400 x 300 pixels is flat: x = 0, y = 0 gives 0 and is flat, while
        // x = 400 gives 1 and is not.
        bool flat = (x / 400 + y / 300) % 3 == 0;
        row[3 * x] = static_cast<uint8_t>(flat ? 40 : (x + y) / 40);
        row[3 * x + 1] = static_cast<uint8_t>(flat ? 90 : x / 25);
        row[3 * x + 2] = static_cast<uint8_t>(flat ? 200 : y / 17 + (x & 3));
      }
    }
  }
  return g;
}

std::vector<uint8_t> Written(uint16_t compression) {
  // TIFFCompression is a global read by the writer; it is set for this save and put back to 1, so
  // later writes are not affected.
  qv::TIFFCompression = compression;
  qv::TMemoryStream s;
  qv::TTIFFileFormatWriter().Write(s, BigImage());
  qv::TIFFCompression = 1;
  return s.Data();
}

void BM_TiffWrite(benchmark::State& state) {
  auto& g = BigImage();
  // The global stays set for the whole timed loop and is reset only after it; each of the two Args
  // runs as its own row.
  qv::TIFFCompression = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    qv::TMemoryStream s;
    qv::TTIFFileFormatWriter().Write(s, g);
    benchmark::DoNotOptimize(s.Data().data());
  }
  qv::TIFFCompression = 1;
  state.SetBytesProcessed(state.iterations() * int64_t(g.ImageSize()));
}

void Read(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream in(file.data(), file.size());
    g.LoadFromStream(in, "tif");
    benchmark::DoNotOptimize(g.Bits());
  }
  // Throughput is the raw pixel size for every compression, so rows compare by picture, not by
  // file size.
  state.SetBytesProcessed(state.iterations() * int64_t(BigImage().ImageSize()));
}

void BM_TiffRead(benchmark::State& state) {
  Read(state, Written(static_cast<uint16_t>(state.range(0))));
}

// The same picture stored with Deflate, as other programs write it.
void BM_TiffReadDeflate(benchmark::State& state) {
  // A single-strip file built by hand: RGB samples with Deflate, no predictor.
  auto& g = BigImage();
  std::vector<uint8_t> raw;
  raw.reserve(g.ImageSize());
  for (int y = 0; y < g.Height(); ++y) {
    const uint8_t* row = g.ScanLine(y);
    // Each pixel's three bytes are written in reverse order of the scan line.
    for (int x = 0; x < g.Width(); ++x) raw.insert(raw.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(n);
  compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
  z.resize(n);
  std::vector<uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](uint32_t v) { file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The data follows the 8-byte header, the 2-byte entry count, ten 12-byte entries, the 4-byte
  // zero link and six bytes of three 8s: 8 + 2 + 120 + 4 + 6 = 140.
  uint32_t dataAt = 8 + 2 + 12 * 10 + 4 + 6;
  u16(10);
  // The count-3 entry points at dataAt - 6 = 134, where the three 16-bit 8s are written just
  // before the compressed data; the whole 4000-row picture is one strip.
  struct E { uint16_t tag, type; uint32_t count, value; } entries[] = {
      {256, 4, 1, 6000}, {257, 4, 1, 4000}, {258, 3, 3, dataAt - 6}, {259, 3, 1, 8},
      {262, 3, 1, 2},    {273, 4, 1, dataAt}, {277, 3, 1, 3},        {278, 4, 1, 4000},
      {279, 4, 1, static_cast<uint32_t>(z.size())}, {284, 3, 1, 1}};
  for (const E& e : entries) u16(e.tag), u16(e.type), u32(e.count), u32(e.value);
  u32(0);
  u16(8), u16(8), u16(8);
  file.insert(file.end(), z.begin(), z.end());
  Read(state, file);
}

}  // namespace

BENCHMARK(BM_TiffWrite)->Arg(1)->Arg(32773)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffRead)->Arg(1)->Arg(32773)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffReadDeflate)->Unit(benchmark::kMillisecond);
