// Reading and writing a 6000 x 4000 image as PCX, portable anymap and Targa, in memory: every
// layout the readers take their own path for, and both variants of each writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/pcx_format.h"
#include "image/formats/pnm_format.h"
#include "image/formats/tga_format.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// A photograph-like picture: smooth gradients with a little noise, so runs stay short.
qv::TPixelGraphic& Picture(int bitCountNum) {
  // One cached picture per bit-count number, indexed by it, so only 0 to 3 are valid; this file
  // uses 0, 2 and 3, each built on first use.
  static qv::TPixelGraphic pictures[4];
  qv::TPixelGraphic& g = pictures[bitCountNum];
  if (!g.Empty()) return g;
  g.SetSize(kWidth, kHeight, bitCountNum);
  if (bitCountNum == 0) g.SetPaletteIdent(qv::pBlackWhite);
  if (bitCountNum == 2) g.SetPaletteIdent(qv::pGray256);
  uint32_t s = 7;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = g.ScanLine(y);
    size_t n = g.BytesPerRow();
    for (size_t i = 0; i < n; ++i) {
      s = s * 1103515245 + 12345;
      // The gradient rises about one step every 24 bytes across and 16 rows down, plus 0..7 of
      // noise: at i = 300, y = 100 it is (100 + 50) / 8 = 18 plus noise, and the byte wraps past
      // 255.
      row[i] = static_cast<uint8_t>((i / 3 + y / 2) / 8 + ((s >> 16) & 7));
    }
  }
  return g;
}

std::vector<uint8_t> Saved(qv::TPixelGraphic& g, const char* ext, bool binary = false) {
  // PxMWriteBinary is a shared global, set only around this save and put back to false, so every
  // other write in the run produces the text form.
  qv::PxMWriteBinary = binary;
  qv::TMemoryStream s;
  g.SaveToStreamAs(s, ext);
  qv::PxMWriteBinary = false;
  return s.Data();
}

void Put16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A run-length PCX file of the picture: 8-bit with the trailing palette or 24-bit planes.
std::vector<uint8_t> PcxFile(qv::TPixelGraphic& g) {
  int planes = g.BitCountNum() == 3 ? 3 : 1;
  std::vector<uint8_t> b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = static_cast<uint8_t>(planes);
  // The header holds the last column and row index, 5999 and 3999, not the sizes.
  Put16(b, 8, kWidth - 1);
  Put16(b, 10, kHeight - 1);
  Put16(b, 66, kWidth);
  Put16(b, 68, 1);
  std::vector<uint8_t> line(static_cast<size_t>(planes) * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = g.ScanLine(y);
    // Splits each pixel into planes, taking its bytes in reverse order: with three planes, plane 0
    // gets the pixel's third byte and plane 2 its first.
    for (int x = 0; x < kWidth; ++x)
      for (int p = 0; p < planes; ++p) line[p * kWidth + x] = row[planes * x + planes - 1 - p];
    // Encoding restarts on each scan line, so no run crosses from one line into the next.
    for (size_t i = 0; i < line.size();) {
      // Runs are capped at 63 because the count shares its byte with the 192 flag: a run of five
      // equal bytes becomes 197, then the value.
      size_t run = 1;
      while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
      // A lone byte of 192 or more still gets a count byte (193), or it would be read as a count
      // itself.
      if (run > 1 || line[i] >= 192) b.push_back(static_cast<uint8_t>(192 | run));
      b.push_back(line[i]);
      i += run;
    }
  }
  // Only the one-plane file gets the trailing palette: a 12 marker, then 256 grey RGB triples.
  if (planes == 1) {
    b.push_back(12);
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  }
  return b;
}

// A Targa file written here, turned into the variant the reader handles on its general path.
std::vector<uint8_t> TgaVariant(const std::string& kind) {
  std::vector<uint8_t> b = Saved(Picture(3), "tga");
  if (kind == "mirrored") b[17] = 16;
  if (kind == "32-bit" || kind == "run-length") {
    // The 18-byte header is kept; the pixel data after it is re-emitted three bytes at a time, so
    // only whole triples are copied.
    std::vector<uint8_t> out(b.begin(), b.begin() + 18);
    bool rle = kind == "run-length";
    // Either variant adds one byte to each copied triple, so every pixel becomes four bytes.
    out[2] = rle ? 10 : 2;
    if (!rle) out[16] = 32;
    for (size_t i = 18; i + 3 <= b.size(); i += 3) {
      if (rle) out.push_back(0);  // one literal pixel a packet: the worst case
      out.insert(out.end(), b.begin() + i, b.begin() + i + 3);
      if (!rle) out.push_back(255);
    }
    return out;
  }
  return b;
}

// The file is built by the caller before the loop, so only the reader's work is timed; each
// iteration starts from a fresh graphic and stream.
void Read(benchmark::State& state, qv::TFileFormatReader&& reader,
          const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream in(file.data(), file.size());
    reader.Read(in, g, 0);
    benchmark::DoNotOptimize(g.Bits());
  }
  // Throughput is counted on the input file's size, so text and raw anymaps, or run-length and
  // plain Targa, report different byte counts for the same picture.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// The output buffer is reserved up front, so the figures are the writer's, not the growth of
// a 100-megabyte vector.
void Write(benchmark::State& state, int bitCountNum, const char* ext, bool binary) {
  qv::TPixelGraphic& g = Picture(bitCountNum);
  // One untimed save measures the output size, which also builds the picture before timing starts.
  size_t size = Saved(g, ext, binary).size();
  for (auto _ : state) {
    std::vector<uint8_t> buffer;
    buffer.reserve(size);
    // The stream takes over the reserved vector, so the writer appends into storage already sized
    // for the whole file.
    qv::TMemoryStream s(std::move(buffer));
    // Set inside the loop and cleared after each save, as in Saved, so the flag is false whenever
    // another row runs.
    qv::PxMWriteBinary = binary;
    g.SaveToStreamAs(s, ext);
    qv::PxMWriteBinary = false;
    benchmark::DoNotOptimize(s.Data().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_PcxRead24(benchmark::State& s) {
  Read(s, qv::TPCXFileFormatReader(), PcxFile(Picture(3)));
}
void BM_PcxRead8(benchmark::State& s) {
  Read(s, qv::TPCXFileFormatReader(), PcxFile(Picture(2)));
}
void BM_PpmReadRaw(benchmark::State& s) {
  Read(s, qv::TPPMFileFormatReader(), Saved(Picture(3), "ppm", true));
}
void BM_PpmReadText(benchmark::State& s) {
  Read(s, qv::TPPMFileFormatReader(), Saved(Picture(3), "ppm"));
}
void BM_PgmReadRaw(benchmark::State& s) {
  Read(s, qv::TPGMFileFormatReader(), Saved(Picture(2), "pgm", true));
}
void BM_PgmReadText(benchmark::State& s) {
  Read(s, qv::TPGMFileFormatReader(), Saved(Picture(2), "pgm"));
}
void BM_PbmReadRaw(benchmark::State& s) {
  Read(s, qv::TPBMFileFormatReader(), Saved(Picture(0), "pbm", true));
}
void BM_PbmReadText(benchmark::State& s) {
  Read(s, qv::TPBMFileFormatReader(), Saved(Picture(0), "pbm"));
}
void BM_PpmWriteRaw(benchmark::State& s) {
  Write(s, 3, "ppm", true);
}
void BM_PpmWriteText(benchmark::State& s) {
  Write(s, 3, "ppm", false);
}
void BM_PgmWriteRaw(benchmark::State& s) {
  Write(s, 2, "pgm", true);
}
void BM_PgmWriteText(benchmark::State& s) {
  Write(s, 2, "pgm", false);
}
void BM_PbmWriteText(benchmark::State& s) {
  Write(s, 0, "pbm", false);
}
void BM_TgaRead24(benchmark::State& s) {
  Read(s, qv::TTGAFileFormatReader(), TgaVariant("plain"));
}
void BM_TgaRead24Mirrored(benchmark::State& s) {
  Read(s, qv::TTGAFileFormatReader(), TgaVariant("mirrored"));
}
void BM_TgaRead32(benchmark::State& s) {
  Read(s, qv::TTGAFileFormatReader(), TgaVariant("32-bit"));
}
void BM_TgaReadRunLength(benchmark::State& s) {
  Read(s, qv::TTGAFileFormatReader(), TgaVariant("run-length"));
}
void BM_TgaWrite24(benchmark::State& s) {
  Write(s, 3, "tga", false);
}

}  // namespace

BENCHMARK(BM_PcxRead24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxRead8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpmReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpmReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgmReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgmReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbmReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbmReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpmWriteRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpmWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgmWriteRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgmWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbmWriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRead24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRead24Mirrored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaRead32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaReadRunLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaWrite24)->Unit(benchmark::kMillisecond);
