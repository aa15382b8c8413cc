/*
 * Converts TGIFBitmap to and from an uncompressed BMP layout. SaveToStream always writes 8 bits
 * per pixel, rows bottom-up, with the palette in front. LoadFromStream accepts 1-, 4- and 8-bit
 * files and expands packed rows to one byte per pixel, top to bottom. Both paths size the pixels
 * through SetSize, which runs the library's size check before allocating.
 */
#include "image/formats/gif_bitmap.h"

#include <algorithm>
#include <cstring>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"

namespace qv {

namespace {

constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

[[noreturn]] void NotSupported() {
  throw EGIFError(gif_text::kNotSupported);
}

void ReadExactly(TStream& stream, void* out, size_t n) {
  // A short read raises the premature-end error instead of leaving stale bytes.
  if (stream.Read(out, n) != n) throw EGIFError(gif_text::kPrematureEnd);
}

// Expands one stored row of 1, 4 or 8 bits per pixel to one index per byte.
void ExpandRow(const uint8_t* src, int bits, int width, uint8_t* dst) {
  if (bits == 8) {
    std::memcpy(dst, src, static_cast<size_t>(width));
    return;
  }
  // Pixels are packed from the high bits down: at 4 bits x = 0 takes shift 4 and x = 1 shift 0; at
  // 1 bit x = 0 takes bit 7.
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int x = 0; x < width; ++x) {
    int shift = 8 - bits * (x % perByte + 1);
    dst[x] = static_cast<uint8_t>((src[x / perByte] >> shift) & mask);
  }
}

}  // namespace

void TGIFBitmap::SetSize(int width, int height, uint8_t fill) {
  try {
    CheckImageSize(width, height, 8);
  } catch (const EPGInvalidSize& e) {
    throw EGIFError(e.what());
  }
  // Any earlier contents are replaced by `fill`.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  width_ = width;
  height_ = height;
}

void TGIFBitmap::SaveToStream(TStream& stream) const {
  std::vector<TGIFColor> palette = Palette;
  if (palette.empty()) palette.resize(1);  // 0 colours used would mean a full table
  if (palette.size() > 256) palette.resize(256);
  const uint32_t rowBytes = static_cast<uint32_t>(RowBytes(width_, 8));
  // Pixels start after both headers and the table: 256 colours give 14 + 40 + 1024 = 1078.
  const uint32_t offset =
      kFileHeaderSize + kInfoHeaderSize + 4 * static_cast<uint32_t>(palette.size());
  const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height_);
  std::vector<uint8_t> h{'B', 'M'};
  PutU32LE(h, offset + imageSize);
  PutU32LE(h, 0);
  PutU32LE(h, offset);
  // A positive height marks the rows as stored bottom-up.
  for (uint32_t v :
       {kInfoHeaderSize, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_)})
    PutU32LE(h, v);
  PutU16LE(h, 1);
  PutU16LE(h, 8);
  // Compression 0, image size, both resolution fields 0, colours used, important colours 0.
  for (uint32_t v : {0u, imageSize, 0u, 0u, static_cast<uint32_t>(palette.size()), 0u})
    PutU32LE(h, v);
  // BMP stores each entry as blue, green, red and a reserved zero.
  for (const TGIFColor& c : palette) h.insert(h.end(), {c.Blue, c.Green, c.Red, 0});
  stream.Write(h.data(), h.size());
  // Zeroed once; only the first width bytes are overwritten, so the padding stays zero.
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    std::memcpy(row.data(), Row(y), static_cast<size_t>(width_));
    stream.Write(row.data(), row.size());
  }
}

void TGIFBitmap::LoadFromStream(TStream& stream) {
  uint8_t head[kFileHeaderSize + kInfoHeaderSize];
  ReadExactly(stream, head, sizeof(head));
  TByteReader r(head, sizeof(head));
  if (r.U8() != 'B' || r.U8() != 'M') NotSupported();
  // Skips file size, reserved and data offset; pixels are read straight after the colour table.
  r.Skip(12);
  uint32_t headerSize = r.U32LE();
  int32_t width = r.I32LE(), height = r.I32LE();
  uint16_t planes = r.U16LE(), bits = r.U16LE();
  uint32_t compression = r.U32LE();
  r.Skip(12);
  uint32_t used = r.U32LE();
  // INT32_MIN is refused because negating it overflows.
  if (headerSize != kInfoHeaderSize || planes != 1 || compression != 0 ||
      (bits != 1 && bits != 4 && bits != 8) || width < 0 || height == INT32_MIN)
    NotSupported();
  const uint32_t capacity = 1u << bits;
  // All stored entries are read to reach the pixels, but only as many as the bit depth can index
  // are kept: 1 bit with 4 used reads 16 bytes and keeps 2 colours.
  const uint32_t stored = used != 0 ? used : capacity;
  if (stored > 256) NotSupported();
  std::vector<uint8_t> table(4 * static_cast<size_t>(stored));
  ReadExactly(stream, table.data(), table.size());
  Palette.resize(std::min(stored, capacity));
  for (size_t i = 0; i < Palette.size(); ++i)
    Palette[i] = TGIFColor{table[4 * i + 2], table[4 * i + 1], table[4 * i]};
  // A negative height means the rows are stored top-down.
  const bool topDown = height < 0;
  const int rows = topDown ? -height : height;
  SetSize(width, rows);
  std::vector<uint8_t> row(static_cast<size_t>(RowBytes(width, bits)));
  for (int i = 0; i < rows; ++i) {
    ReadExactly(stream, row.data(), row.size());
    ExpandRow(row.data(), bits, width, Row(topDown ? i : rows - 1 - i));
  }
}

}  // namespace qv
