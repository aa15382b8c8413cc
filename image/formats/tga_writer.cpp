// The Targa writer: uncompressed, 8-bit colour-mapped or 24-bit, rows bottom-up.
#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/buffered_stream.h"
#include "image/formats/tga_format.h"

namespace qv {

namespace {

const char kTag[] = "TGA: ";
constexpr int kMaxSide = 65535;  // the header's 16-bit fields

// Only what the header can describe: 8-bit palette or 24-bit images of at most 65535 a side.
void CheckWritable(TPixelGraphic& g) {
  // Only bit count numbers 2 and 3 are accepted.
  if (g.BitCountNum() != 2 && g.BitCountNum() != 3)
    throw EPGTGAFileFormatReader(kTag + GetMessage(36));
  if (g.Width() > kMaxSide || g.Height() > kMaxSide)
    throw EPGTGAFileFormatReader(
        kTag + FormatMessage1(27, std::to_string(g.Width()) + " x " + std::to_string(g.Height())));
}

// An 18-byte header, zero except for: byte 1 map type, byte 2 image type (1 mapped, 2 true
// colour), bytes 5-6 map length little-endian, byte 7 entry size, bytes 12-15 width and height,
// and byte 16 depth. The zero descriptor means bottom-up, left-to-right rows.
std::vector<uint8_t> Header(TPixelGraphic& g, bool trueColor) {
  std::vector<uint8_t> h(18, 0);
  if (trueColor) {
    h[2] = 2;
    h[16] = 24;
  } else {
    h[1] = 1;
    h[2] = 1;
    // A 256-entry palette gives bytes 0 and 1.
    h[5] = static_cast<uint8_t>(g.PaletteCount());
    h[6] = static_cast<uint8_t>(g.PaletteCount() >> 8);
    h[7] = 24;
    h[16] = 8;
  }
  h[12] = static_cast<uint8_t>(g.Width());
  h[13] = static_cast<uint8_t>(g.Width() >> 8);
  h[14] = static_cast<uint8_t>(g.Height());
  h[15] = static_cast<uint8_t>(g.Height() >> 8);
  return h;
}

void PutColorMap(TBufferedWriter& out, TPixelGraphic& g) {
  for (int i = 0; i < g.PaletteCount(); ++i) {
    TRGB c = g.PaletteEntry(i);
    // Entries are written blue, green, red, the order the reader expects for 24-bit entries.
    uint8_t bgr[3] = {static_cast<uint8_t>(GetBValue(c)), static_cast<uint8_t>(GetGValue(c)),
                      static_cast<uint8_t>(GetRValue(c))};
    out.Put(bgr, 3);
  }
}

// Bottom row first (descriptor 0); the progress handler's Abort is not consulted.
void PutRows(TBufferedWriter& out, TPixelGraphic& g, bool trueColor) {
  // Scanlines are written unchanged, since they already have the byte layout the reader copies
  // straight in.
  size_t rowBytes = static_cast<size_t>(g.Width()) * (trueColor ? 3 : 1);
  const int height = g.Height();
  for (int c = 0; c < height; ++c) {
    // c = 0 writes the last scanline, matching the bottom-up descriptor.
    out.Put(g.ScanLine(height - 1 - c), rowBytes);
    g.Progress(c, height);
  }
}

}  // namespace

TTGAFileFormatWriter::TTGAFileFormatWriter() {
  Extension = "tga";
  FormatName = "Truevision Targa";
  ClassName = "TTGAFileFormatWriter";
  CanWriteResolutions = ResolutionBit(cr256Colors) | ResolutionBit(crTrueColor);
}

void TTGAFileFormatWriter::Write(TStream& stream, TPixelGraphic& g) {
  CheckWritable(g);
  bool trueColor = g.BitCountNum() == 3;
  TBufferedWriter out(stream);
  std::vector<uint8_t> header = Header(g, trueColor);
  out.Put(header.data(), header.size());
  if (!trueColor) PutColorMap(out, g);
  // A zero-height graphic gets only the header and the map, without progress calls.
  if (g.Height() == 0) {
    out.Flush();
    return;
  }
  g.ProgressStart();
  try {
    PutRows(out, g, trueColor);
    // Flushing inside the try makes a failing write still end the progress.
    out.Flush();
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

}  // namespace qv
