/*
 * Reads Targa files. The 18-byte little-endian header is parsed, the image ID is skipped and the
 * colour map is read when used, and the graphic is sized only after checking that the stream can
 * still hold the pixel data. ReadPixels then chooses one of three paths: a straight copy into
 * scanlines, a RowEmitter path for other uncompressed rows, or a run-length decoder that assembles
 * whole rows and hands them to the same RowEmitter. RowEmitter maps file rows to scanlines by the
 * descriptor's orientation bits and converts 16- and 32-bit pixels to the graphic's blue-green-red
 * bytes. GetInfo reads only the header.
 */
#include "image/formats/tga_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/buffered_stream.h"
#include "image/formats/format_registry.h"

namespace qv {

namespace {

const char kTag[] = "TGA: ";
constexpr int kHeaderSize = 18;
// Image-type bit set for the run-length types: 9 = 1 | 8, 10 = 2 | 8, 11 = 3 | 8.
constexpr uint8_t kRunLengthBit = 8;
// Descriptor bit for rows stored right to left; it sends even 8- and 24-bit files through
// RowEmitter.
constexpr uint8_t kRightToLeft = 16;
// Descriptor bit for top row first; without it the first file row is the bottom scanline.
constexpr uint8_t kTopToBottom = 32;
// The most pixels one packet can cover (count field 0x7F plus one), used for SizeGraphic's lower
// bound.
constexpr int kPacketPixels = 128;

[[noreturn]] void Fail(const std::string& text) {
  throw EPGTGAFileFormatReader(kTag + text);
}

struct TGAHeader {
  uint8_t idLength = 0, colorMapType = 0, imageType = 0;
  uint16_t firstEntry = 0, mapLength = 0;
  uint8_t entrySize = 0;
  uint16_t width = 0, height = 0;
  uint8_t depth = 0, descriptor = 0;

  // A map entry occupies whole bytes: 15-bit entries are stored in two.
  int64_t EntryBytes() const { return (entrySize + 7) / 8; }
};

TGAHeader ReadHeader(TStream& stream) {
  uint8_t bytes[kHeaderSize];
  if (stream.Read(bytes, kHeaderSize) != kHeaderSize) Fail(GetMessage(32));
  TByteReader r(bytes, kHeaderSize);
  TGAHeader h;
  h.idLength = r.U8();
  h.colorMapType = r.U8();
  h.imageType = r.U8();
  h.firstEntry = r.U16LE();
  h.mapLength = r.U16LE();
  h.entrySize = r.U8();
  r.Skip(4);  // origin, not used
  h.width = r.U16LE();
  h.height = r.U16LE();
  h.depth = r.U8();
  h.descriptor = r.U8();
  return h;
}

// A 16-bit entry is x-5-5-5 with red highest, each 5-bit value moved to the top of its byte, so
// 0x7FFF gives 0xF8 for all three; other entries are blue, green, red bytes, with any fourth byte
// ignored.
TRGB MapEntryColor(const uint8_t* e, int entrySize) {
  if (entrySize == 16) {
    uint32_t v = e[0] | (e[1] << 8);
    return RGB((v & 0x7C00) >> 7, (v & 0x3E0) >> 2, (v & 0x1F) << 3);
  }
  return RGB(e[2], e[1], e[0]);
}

// The used part of the colour map: palette index i is the file's entry first + i.
std::vector<TRGB> ReadColorMap(TStream& stream, const TGAHeader& h, int64_t mapStart, int count) {
  if (h.entrySize != 16 && h.entrySize != 24 && h.entrySize != 32) Fail(GetMessage(30));
  int64_t bytesPerEntry = h.EntryBytes();
  std::vector<uint8_t> bytes(static_cast<size_t>(count * bytesPerEntry));
  // The seek skips the entries before firstEntry: with firstEntry 2 and 3-byte entries, reading
  // starts 6 bytes into the map.
  stream.SetPosition(mapStart + h.firstEntry * bytesPerEntry);
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) Fail(GetMessage(32));
  std::vector<TRGB> colors(count);
  for (int i = 0; i < count; ++i) colors[i] = MapEntryColor(&bytes[i * bytesPerEntry], h.entrySize);
  return colors;
}

// Checks the header's size against the limit and against the bytes the stream still holds.
void SizeGraphic(TStream& stream, TPixelGraphic& g, const TGAHeader& h) {
  if (h.width == 0 || h.height == 0) Fail(GetMessage(35));
  // Eight-bit files stay one byte per pixel (bit count number 2); 16-, 24- and 32-bit files all
  // become number 3.
  int bitCountNum = h.depth == 8 ? 2 : 3;
  try {
    CheckImageSize(h.width, h.height, BitCountOf(bitCountNum));
  } catch (const EPGInvalidSize& e) {
    Fail(e.what());
  }
  int64_t pixels = static_cast<int64_t>(h.width) * h.height;
  int64_t bytesPerPixel = h.depth / 8;
  // A lower bound for run-length data: each packet covers at most 128 pixels and costs a count
  // byte plus at least one pixel, so 1000 pixels at 24 bits need at least 8 packets of 4 bytes,
  // which is 32 bytes.
  int64_t needed = (h.imageType & kRunLengthBit)
                       ? (pixels + kPacketPixels - 1) / kPacketPixels * (1 + bytesPerPixel)
                       : pixels * bytesPerPixel;
  if (needed > stream.Remaining()) Fail(GetMessage(32));
  g.SetSize(h.width, h.height, bitCountNum);
}

// Turns complete file rows into image rows, honouring the two orientation bits.
class RowEmitter {
 public:
  RowEmitter(TPixelGraphic& g, const TGAHeader& h)
      : g_(g),
        width_(h.width),
        height_(h.height),
        depth_(h.depth),
        mirror_(h.descriptor & kRightToLeft),
        topDown_(h.descriptor & kTopToBottom) {}

  // Emits row r; false once the last row is done or the handler asked to stop.
  bool Emit(const uint8_t* p) {
    if (row_ >= height_) return false;
    // Bottom-up files fill from the last scanline: with height 4, file row 0 goes to scanline 3.
    uint8_t* out = g_.ScanLine(topDown_ ? row_ : height_ - 1 - row_);
    for (int x = 0; x < width_; ++x) {
      int dx = mirror_ ? width_ - 1 - x : x;
      DecodePixel(p, out, dx);
      p += depth_ / 8;
    }
    // A true result from Progress asks to stop; the reported row still counts as done.
    bool abort = g_.Progress(row_, height_);
    ++row_;
    return !abort && row_ < height_;
  }

  int Row() const { return row_; }

 private:
  void DecodePixel(const uint8_t* p, uint8_t* out, int dx) const {
    uint8_t* o = out + 3 * dx;
    switch (depth_) {
      case 8:
        // Eight-bit pixels take one byte each, so the offset is dx, not 3 * dx.
        out[dx] = p[0];
        break;
      case 16:  // x-5-5-5, the top bit ignored
        // Red is bits 6-2 of the high byte, shifted to the top of its output byte; green takes two
        // bits from the high byte and three from the low byte.
        o[2] = static_cast<uint8_t>((p[1] & 0x7C) << 1);
        o[1] = static_cast<uint8_t>(((p[1] & 3) << 6) | ((p[0] & 0xE0) >> 2));
        o[0] = static_cast<uint8_t>((p[0] & 0x1F) << 3);
        break;
      default:  // blue, green, red and for 32 bits an ignored fourth byte
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
    }
  }

  TPixelGraphic& g_;
  int width_, height_, depth_;
  bool mirror_, topDown_;
  int row_ = 0;
};

void ReadRowBytes(TStream& stream, uint8_t* out, size_t n) {
  if (stream.Read(out, n) != n) Fail(GetMessage(32));
}

// Uncompressed 8- and 24-bit rows already have the graphic's byte layout.
void ReadDirect(TStream& stream, TPixelGraphic& g, const TGAHeader& h) {
  size_t rowBytes = static_cast<size_t>(h.width) * (h.depth / 8);
  for (int i = 0; i < h.height; ++i) {
    // The same orientation mapping as RowEmitter, but the file row is read straight into the
    // scanline.
    ReadRowBytes(stream, g.ScanLine((h.descriptor & kTopToBottom) ? i : h.height - 1 - i),
                 rowBytes);
    if (g.Progress(i, h.height)) return;
  }
}

void ReadUncompressed(TStream& stream, TPixelGraphic& g, const TGAHeader& h) {
  std::vector<uint8_t> row(static_cast<size_t>(h.width) * (h.depth / 8));
  RowEmitter emitter(g, h);
  // SizeGraphic refuses a zero height, so at least one row is always read; Emit returns false
  // after the last row or on a stop request.
  do {
    ReadRowBytes(stream, row.data(), row.size());
  } while (emitter.Emit(row.data()));
}

// Packets may run on into the next row; whatever follows the last row is never read.
void ReadRunLength(TStream& stream, TPixelGraphic& g, const TGAHeader& h) {
  const size_t bpp = h.depth / 8;
  std::vector<uint8_t> row(static_cast<size_t>(h.width) * bpp);
  RowEmitter emitter(g, h);
  // The buffered reader is given the same short-read message as the other checks.
  TBufferedReader<EPGTGAFileFormatReader> in(stream, kTag + GetMessage(32));
  size_t fill = 0;
  uint8_t value[4];
  for (;;) {
    uint8_t packet = in.Byte();
    // The top bit marks a repeat packet, whose single pixel value follows; the low seven bits give
    // the count minus one, so a packet covers 1 to 128 pixels.
    bool repeat = packet & 0x80;
    size_t left = (packet & 0x7F) + 1;
    if (repeat) in.Bytes(value, bpp);
    while (left > 0) {
      // A full row is emitted here only when the packet still has pixels left, which is how a
      // packet runs on into the next row.
      if (fill == row.size()) {
        if (!emitter.Emit(row.data())) return;
        fill = 0;
      }
      // Example: width 3 at 24 bits gives a 9-byte row; a 5-pixel repeat packet into an empty row
      // fills 3 pixels, the row is emitted, and the other 2 start the next row.
      size_t n = std::min(left, (row.size() - fill) / bpp);
      if (repeat)
        for (size_t k = 0; k < n; ++k) std::memcpy(&row[fill + k * bpp], value, bpp);
      else
        in.Bytes(&row[fill], n * bpp);
      fill += n * bpp;
      left -= n;
    }
    // Emitting as soon as a packet completes a row lets the last row end the loop before another
    // packet byte is read.
    if (fill == row.size()) {
      if (!emitter.Emit(row.data())) return;
      fill = 0;
    }
  }
}

void ReadPixels(TStream& stream, TPixelGraphic& g, const TGAHeader& h) {
  bool runLength = h.imageType & kRunLengthBit;
  // Uncompressed, unmirrored 8- and 24-bit rows already have the graphic's layout; mirrored rows
  // and 16- or 32-bit pixels need RowEmitter.
  if (runLength)
    ReadRunLength(stream, g, h);
  else if ((h.depth == 8 || h.depth == 24) && !(h.descriptor & kRightToLeft))
    ReadDirect(stream, g, h);
  else
    ReadUncompressed(stream, g, h);
}

std::string ColorsText(int depth) {
  // Below 24 bits the count is 2 to the power of the depth: 8 gives 256, 16 gives 65536.
  if (depth < 24) return std::to_string(1 << depth);
  return depth == 24 ? "16.7M" : "16.7M ?";
}

}  // namespace

TTGAFileFormatReader::TTGAFileFormatReader() {
  Extension = "tga";
  FormatName = "Truevision Targa";
  ClassName = "TTGAFileFormatReader";
  HasSignature = false;
}

void TTGAFileFormatReader::Read(TStream& stream, TPixelGraphic& g, int index) {
  // Targa holds a single image, so any other index is refused.
  if (index != 0) Fail(FormatMessage1(7, "Index"));
  TGAHeader h = ReadHeader(stream);
  if (h.depth != 8 && h.depth != 16 && h.depth != 24 && h.depth != 32) Fail(GetMessage(30));
  // The colour map is used only for 8-bit pixels with map type 1; in any other file it is skipped,
  // not read.
  bool useMap = h.depth == 8 && h.colorMapType == 1;
  if (useMap && h.firstEntry > h.mapLength) Fail(GetMessage(30));
  // The palette holds the entries from firstEntry to the end of the map; firstEntry equal to
  // mapLength gives 0, and the image is then read as grey.
  int mapCount = useMap ? h.mapLength - h.firstEntry : 0;
  int64_t mapStart = stream.Position() + h.idLength;
  // All mapLength entries are skipped, whether or not the map is used.
  int64_t pixelStart = mapStart + h.mapLength * h.EntryBytes();
  if (mapCount > 0 && h.entrySize != 16 && h.entrySize != 24 && h.entrySize != 32)
    Fail(GetMessage(30));
  if (pixelStart > stream.Size()) Fail(GetMessage(32));  // image ID or colour map cut short
  std::vector<TRGB> map;
  // At most 256 entries are read, the most an 8-bit index can reach.
  if (mapCount > 0) map = ReadColorMap(stream, h, mapStart, std::min(mapCount, 256));
  // ReadColorMap leaves the stream inside the map, so the position is reset before SizeGraphic
  // measures the bytes that remain.
  stream.SetPosition(pixelStart);
  SizeGraphic(stream, g, h);
  if (h.depth == 8) {
    if (map.empty()) {
      g.SetPaletteIdent(pGray256);
    } else {
      g.SetPaletteCount(static_cast<int>(map.size()));
      for (size_t i = 0; i < map.size(); ++i) g.SetPaletteEntry(static_cast<int>(i), map[i]);
    }
  }
  g.ProgressStart();
  try {
    ReadPixels(stream, g, h);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

void TTGAFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) Fail(FormatMessage1(20, "Index"));
  TGAHeader h = ReadHeader(stream);
  // The low bits choose the kind and the run-length bit is added on top, so 1 and 9 are both
  // colour-mapped.
  switch (h.imageType) {
    case 1:
    case 9:
      info.Details = "Color-mapped";
      break;
    case 2:
    case 10:
      info.Details = "True-color";
      break;
    case 3:
    case 11:
      info.Details = "\"Black-and-white\"";
      break;
    default:
      Fail(FormatMessage1(20, "ImageType"));
  }
  info.SubFormat = (h.imageType & kRunLengthBit) ? "Run-length encoded" : "Uncompressed";
  info.Width = h.width;
  info.Height = h.height;
  // This is the file's depth: a 16-bit file reports 16 although Read turns it into 24-bit pixels.
  info.BitCount = h.depth;
  info.Colors = ColorsText(h.depth);
}

void RegisterTGAFormats() {
  RegisterReader(std::make_unique<TTGAFileFormatReader>());
  RegisterWriter(std::make_unique<TTGAFileFormatWriter>());
}

}  // namespace qv
