// GIF kernels on a 4000 x 3000 8-bit image: LZW decoding and encoding alone, the codec's
// whole-file load and save, and the framework's read and write through the bridge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_bitmap.h"
#include "image/formats/gif_image.h"
#include "image/formats/gif_lzw_decoder.h"
#include "image/formats/gif_lzw_encoder.h"

namespace {

// Shared by the picture, the decode buffer and SetPixels, which counts 4000 * 3000 = 12,000,000
// pixels as items per iteration.
constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like indexed image: smooth gradients of 256 colours with a little noise, so
// that LZW finds strings of moderate length as in real pictures.
const qv::TGIFBitmap& Picture() {
  // Built once, on the first call, and returned by reference from then on.
  static const qv::TGIFBitmap bmp = [] {
    qv::TGIFBitmap b;
    b.SetSize(kWidth, kHeight);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = b.Row(y);
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        double v =
            96 + 60 * std::sin(x / 170.0) * std::cos(y / 130.0) + 40 * std::sin((x + y) / 60.0);
        // v spans about 96 - 60 - 40 = -4 to 196 and the noise adds 0 to 6; & 0xFF wraps negatives
        // into a byte, so a sum of -4 gives 252.
        row[x] = static_cast<uint8_t>(static_cast<int>(v + ((noise >> 16) % 7)) & 0xFF);
      }
    }
    // All 256 entries are pushed, covering every byte value a pixel can hold; i * 7 is cut to a
    // byte, so i = 40 gives 280 - 256 = 24.
    for (int i = 0; i < 256; ++i)
      b.Palette.push_back(
          {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    return b;
  }();
  return bmp;
}

// Encodes Picture() once through TGIFImage into a memory stream and keeps those bytes for every
// benchmark.
const std::vector<uint8_t>& GifFile() {
  static const std::vector<uint8_t> file = [] {
    qv::TGIFImage gif;
    gif.Assign(Picture());
    qv::TMemoryStream s;
    gif.SaveToStream(s);
    return s.Data();
  }();
  return file;
}

// The joined data sub-blocks of the single image of GifFile().
std::vector<uint8_t> CodeStream(int& codeSize) {
  const auto& f = GifFile();
  // Skips a fixed prefix of 13 + 10 + 3 * 256 = 791 bytes to reach the code size byte, so it fits
  // only a file laid out as GifFile() produces; then it appends each length-prefixed sub-block
  // until a zero length ends the list.
  size_t p = 13 + 10 + 3 * 256;
  codeSize = f[p++];
  std::vector<uint8_t> data;
  while (size_t len = f[p++]) {
    data.insert(data.end(), f.begin() + p, f.begin() + p + len);
    p += len;
  }
  return data;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
  // ratio is file bytes per pixel: a 6,000,000-byte file would give 0.5.
  state.counters["ratio"] = static_cast<double>(GifFile().size()) / (double(kWidth) * kHeight);
}

void BM_LZWDecode(benchmark::State& state) {
  int codeSize = 0;
  std::vector<uint8_t> data = CodeStream(codeSize);
  // The output buffer holds exactly one byte per pixel, and its size is the room DecodeGIFLZW is
  // given.
  std::vector<uint8_t> out(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    auto r = qv::DecodeGIFLZW(codeSize, data.data(), data.size(), out.data(), out.size());
    benchmark::DoNotOptimize(r);
  }
  SetPixels(state);
}
BENCHMARK(BM_LZWDecode)->Unit(benchmark::kMillisecond);

void BM_LZWEncode(benchmark::State& state) {
  const auto& px = Picture().Pixels();
  for (auto _ : state) {
    qv::TMemoryStream s;
    // Reserving more than the whole file's size keeps vector growth out of the timing; 8 is the
    // code size passed with the 8-bit pixels.
    s.Data().reserve(GifFile().size() + 4096);
    qv::EncodeGIFLZW(s, 8, px.data(), px.size());
    benchmark::DoNotOptimize(s.Data().data());
  }
  SetPixels(state);
}
BENCHMARK(BM_LZWEncode)->Unit(benchmark::kMillisecond);

void BM_CodecLoad(benchmark::State& state) {
  const auto& f = GifFile();
  for (auto _ : state) {
    qv::TGIFImage gif;
    qv::TReadOnlyMemoryStream s(f.data(), f.size());
    gif.LoadFromStream(s);
    benchmark::DoNotOptimize(gif.Images.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_CodecLoad)->Unit(benchmark::kMillisecond);

void BM_BridgeRead(benchmark::State& state) {
  const auto& f = GifFile();
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream s(f.data(), f.size());
    g.LoadFromStream(s, "gif");
    benchmark::DoNotOptimize(g.Bits());
  }
  SetPixels(state);
}
BENCHMARK(BM_BridgeRead)->Unit(benchmark::kMillisecond);

void BM_BridgeWrite(benchmark::State& state) {
  // g is loaded once in its own block, so its input stream is gone before timing and only
  // SaveToStreamAs runs inside the loop.
  qv::TPixelGraphic g;
  {
    const auto& f = GifFile();
    qv::TReadOnlyMemoryStream s(f.data(), f.size());
    g.LoadFromStream(s, "gif");
  }
  for (auto _ : state) {
    qv::TMemoryStream s;
    g.SaveToStreamAs(s, "gif");
    benchmark::DoNotOptimize(s.Data().data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BridgeWrite)->Unit(benchmark::kMillisecond);

}  // namespace
