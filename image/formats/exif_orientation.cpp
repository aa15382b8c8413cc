#include "image/formats/exif_orientation.h"

#include <cstring>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

namespace qv {

bool JPEGExifOrientation = true;

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// TByteReader with the byte order the TIFF header chose.
struct TiffReader {
  TByteReader r;
  bool bigEndian;
  uint16_t U16() { return bigEndian ? r.U16BE() : r.U16LE(); }
  uint32_t U32() { return bigEndian ? r.U32BE() : r.U32LE(); }
};

// Where each pixel of the upright picture comes from: source x = x0 + xx * x + xy * y and
// source y = y0 + yx * x + yy * y, with x and y counted in the upright picture.
struct Mapping {
  int x0, xx, xy, y0, yx, yy;
};

Mapping MappingOf(int orientation, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1, -1, 0, 0, 0, 1};        // mirrored left to right
    case 3: return {w - 1, -1, 0, h - 1, 0, -1};   // turned half way
    case 4: return {0, 1, 0, h - 1, 0, -1};        // mirrored top to bottom
    case 5: return {0, 0, 1, 0, 1, 0};             // mirrored across the main diagonal
    case 6: return {0, 0, 1, h - 1, -1, 0};        // stored a quarter turn anticlockwise
    case 7: return {w - 1, 0, -1, h - 1, -1, 0};   // mirrored across the other diagonal
    default: return {w - 1, 0, -1, 0, 1, 0};       // 8: stored a quarter turn clockwise
  }
}

uint32_t SubBytePixel(const uint8_t* row, int x, int bitCount) {
  if (bitCount == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

}  // namespace

int ExifOrientation(const uint8_t* data, size_t size) {
  static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 + 8 || std::memcmp(data, kExif, 6) != 0) return 0;
  TiffReader t{TByteReader(data + 6, size - 6), false};
  uint8_t a = t.r.U8(), b = t.r.U8();
  if (a != b || (a != 'I' && a != 'M')) return 0;
  t.bigEndian = a == 'M';
  if (t.U16() != 42) return 0;
  uint32_t ifd = t.U32();
  if (ifd < 8 || ifd >= t.r.Size()) return 0;
  t.r.Seek(ifd);
  uint16_t count = t.U16();
  for (uint16_t i = 0; i < count && !t.r.Truncated(); ++i) {
    uint16_t tag = t.U16(), type = t.U16();
    uint32_t n = t.U32();
    uint16_t value = t.U16();
    t.r.Skip(2);
    if (t.r.Truncated()) return 0;
    if (tag == kOrientationTag)
      return type == kTypeShort && n == 1 && value >= 1 && value <= 8 ? value : 0;
  }
  return 0;
}

void ApplyOrientation(TPixelGraphic& g, int orientation) {
  if (orientation < 2 || orientation > 8 || g.Empty()) return;
  const int w = g.Width(), h = g.Height(), bitCount = g.BitCount();
  const size_t srcRowBytes = g.BytesPerRow();
  std::vector<uint8_t> src(g.Bits(), g.Bits() + g.ImageSize());
  if (OrientationSwapsAxes(orientation)) g.SetSize(h, w, g.BitCountNum());
  const Mapping m = MappingOf(orientation, w, h);
  // Image row sy lives at storage row h-1-sy: rows are kept bottom-up.
  auto sourceRow = [&](int sy) { return src.data() + static_cast<size_t>(h - 1 - sy) * srcRowBytes; };
  for (int y = 0; y < g.Height(); ++y) {
    uint8_t* out = g.ScanLine(y);
    if (bitCount >= 8) {
      const ptrdiff_t bpp = bitCount / 8;
      // An offset, not a pointer, walks the source: it may step outside after the last pixel.
      ptrdiff_t at = sourceRow(m.y0 + m.yy * y) - src.data() + (m.x0 + m.xy * y) * bpp;
      const ptrdiff_t step = m.xx * bpp - m.yx * static_cast<ptrdiff_t>(srcRowBytes);
      for (int x = 0; x < g.Width(); ++x, at += step, out += bpp)
        std::memcpy(out, src.data() + at, bpp);
    } else {
      for (int x = 0; x < g.Width(); ++x) {
        int sx = m.x0 + m.xx * x + m.xy * y, sy = m.y0 + m.yx * x + m.yy * y;
        g.SetPixel(x, y, SubBytePixel(sourceRow(sy), sx, bitCount));
      }
    }
  }
  g.Changed();
}

}  // namespace qv
