/*
 * Reads single-image PCX files. The 128-byte header is parsed and checked into one of four
 * layouts, and a 256-colour palette is fetched from the stream's tail when needed. The graphic is
 * then sized and given its palette before any pixel data is decoded. Each line is run-length
 * decoded into a plane-by-plane buffer and converted to the graphic's row format, with progress
 * reported per row and ended on every path. GetInfo reuses the header parsing but checks only the
 * common fields.
 */
#include "image/formats/pcx_format.h"

#include <algorithm>
#include <array>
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

const char kTag[] = "PCX: ";
constexpr int kHeaderSize = 128;
constexpr int kPaletteSize = 769;  // marker byte 12 and 256 triples
// A run byte holds its count in the low six bits, so 63 is the longest run.
constexpr int kMaxRun = 63;

[[noreturn]] void Fail(const std::string& text) {
  throw EPGPCXFileFormatReader(kTag + text);
}

struct PCXHeader {
  uint8_t version = 0, encoding = 0, bitsPerPixel = 0, reserved = 0, planes = 0;
  uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  uint16_t bytesPerLine = 0, paletteInfo = 0;
  std::array<uint8_t, 48> palette{};

  // Computed in 64 bits, so xmax below xmin gives a non-positive width instead of wrapping; for
  // example xmin 10 and xmax 9 give 0.
  int64_t Width() const { return static_cast<int64_t>(xmax) - xmin + 1; }
  int64_t Height() const { return static_cast<int64_t>(ymax) - ymin + 1; }
  size_t LineSize() const { return static_cast<size_t>(planes) * bytesPerLine; }
};

// The four layouts the reader knows; anything else is refused.
enum class Layout { Mono, Planar16, Indexed256, RGB };

PCXHeader ReadHeader(TStream& stream) {
  std::vector<uint8_t> bytes(kHeaderSize);
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) Fail(GetMessage(32));
  TByteReader r(bytes);
  PCXHeader h;
  r.Skip(1);  // manufacturer, already tested by the signature
  h.version = r.U8();
  h.encoding = r.U8();
  h.bitsPerPixel = r.U8();
  h.xmin = r.U16LE();
  h.ymin = r.U16LE();
  h.xmax = r.U16LE();
  h.ymax = r.U16LE();
  r.Skip(4);  // resolution
  for (uint8_t& b : h.palette) b = r.U8();
  h.reserved = r.U8();
  h.planes = r.U8();
  h.bytesPerLine = r.U16LE();
  h.paletteInfo = r.U16LE();
  return h;
}

// The checks GetInfo shares with Read.
void CheckCommonFields(const PCXHeader& h) {
  // A paletteInfo above 2, a non-zero reserved byte, or any encoding other than run-length 1 is
  // refused.
  if (h.paletteInfo > 2 || h.reserved != 0 || h.encoding != 1) Fail(GetMessage(33));
}

Layout CheckLayout(const PCXHeader& h) {
  Layout layout;
  if (h.bitsPerPixel == 1 && h.planes == 1)
    layout = Layout::Mono;
  else if (h.bitsPerPixel == 1 && h.planes == 4)
    layout = Layout::Planar16;
  else if (h.bitsPerPixel == 8 && h.planes == 1)
    layout = Layout::Indexed256;
  else if (h.bitsPerPixel == 8 && h.planes == 3)
    layout = Layout::RGB;
  else
    Fail(GetMessage(33));
  // Each plane's line must hold the row, or the conversion would read past the line.
  int64_t width = h.Width();
  int64_t needed = h.bitsPerPixel == 1 ? (width + 7) / 8 : width;
  if (width > 0 && h.bytesPerLine < needed) Fail(GetMessage(33));
  return layout;
}

// Maps a layout to the bit-count number that BitCountOf and SetSize take, from 0 for Mono up to 3
// for RGB.
int BitCountNumOfLayout(Layout layout) {
  switch (layout) {
    case Layout::Mono:
      return 0;
    case Layout::Planar16:
      return 1;
    case Layout::Indexed256:
      return 2;
    case Layout::RGB:
      break;
  }
  return 3;
}

// The trailing 256-colour palette; the stream position is restored on every path.
std::vector<TRGB> ReadTrailingPalette(TStream& stream, int64_t headerStart) {
  int64_t back = stream.Position();
  // The palette is taken as the last 769 bytes of the stream. Example: with the header at 0, an
  // 800-byte stream puts it at 31, inside the header, so the file is refused.
  int64_t at = stream.Size() - kPaletteSize;
  // A palette that would overlap the header means the stream cannot hold one.
  if (at < headerStart + kHeaderSize) Fail(GetMessage(33));
  std::vector<uint8_t> bytes(kPaletteSize);
  stream.SetPosition(at);
  size_t got = stream.Read(bytes.data(), bytes.size());
  // The position is restored before the checks below, so a failure also leaves it where it was.
  stream.SetPosition(back);
  // Byte 12 must lead the palette; the entries follow as red, green, blue triples.
  if (got != bytes.size() || bytes[0] != 12) Fail(GetMessage(33));
  std::vector<TRGB> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = RGB(bytes[1 + 3 * i], bytes[2 + 3 * i], bytes[3 + 3 * i]);
  return palette;
}

void ApplyPalette(TPixelGraphic& g, const PCXHeader& h, Layout layout,
                  const std::vector<TRGB>& trailing) {
  // paletteInfo 2 marks grayscale. For 256 colours, Read then never loads the trailing palette, so
  // trailing stays empty and is not indexed.
  bool gray = h.paletteInfo == 2;
  switch (layout) {
    case Layout::Mono:
      g.SetPaletteIdent(pBlackWhite);
      break;
    case Layout::Planar16:
      if (gray) {
        g.SetPaletteIdent(pGray16);
      } else if (h.version == 3) {
        g.SetPaletteIdent(pSys16);  // version 3 files carry no meaningful header palette
      } else {
        g.SetPaletteCount(16);
        for (int i = 0; i < 16; ++i)
          g.SetPaletteEntry(i, RGB(h.palette[3 * i], h.palette[3 * i + 1], h.palette[3 * i + 2]));
      }
      break;
    case Layout::Indexed256:
      if (gray) {
        g.SetPaletteIdent(pGray256);
      } else {
        g.SetPaletteCount(256);
        for (int i = 0; i < 256; ++i) g.SetPaletteEntry(i, trailing[i]);
      }
      break;
    case Layout::RGB:
      break;
  }
}

// Sizes the graphic after checking that the stream could hold the image at all: every line
// needs at least one code byte for each 63 bytes it holds.
void SizeGraphic(TStream& stream, TPixelGraphic& g, const PCXHeader& h, Layout layout) {
  int64_t width = h.Width(), height = h.Height();
  if (width <= 0 || height <= 0) Fail(GetMessage(35));
  int bitCountNum = BitCountNumOfLayout(layout);
  try {
    CheckImageSize(width, height, BitCountOf(bitCountNum));
  } catch (const EPGInvalidSize& e) {
    Fail(e.what());
  }
  // Example: a 640-byte line needs at least (640 + 62) / 63 = 11 bytes, so 480 such lines need
  // 5280 remaining bytes before anything is allocated.
  int64_t perLine = (static_cast<int64_t>(h.LineSize()) + kMaxRun - 1) / kMaxRun;
  if (perLine * height > stream.Remaining()) Fail(GetMessage(32));
  g.SetSize(static_cast<int>(width), static_cast<int>(height), bitCountNum);
}

// One run-length line: a run never continues into the next line, its excess is dropped.
void DecodeLine(TBufferedReader<EPGPCXFileFormatReader>& in, uint8_t* line, size_t size) {
  size_t n = 0;
  while (n < size) {
    uint8_t value = in.Byte();
    size_t count = 1;
    // Values of 192 and above are run markers: 0xC5 repeats the next byte 5 times. Smaller values
    // are one literal byte. A marker of 0xC0 gives count 0 and writes nothing.
    if (value >= 192) {
      count = value & 63;
      value = in.Byte();
    }
    // Clipping to the line end drops the run's excess, so 0xFF (a run of 63) with 10 bytes left
    // writes 10.
    count = std::min(count, size - n);
    std::memset(line + n, value, count);
    n += count;
  }
}

void ConvertMono(const uint8_t* line, uint8_t* row, int width, size_t rowBytes) {
  size_t used = (static_cast<size_t>(width) + 7) / 8;
  std::memcpy(row, line, used);
  // Clears the padding bits after the last pixel. Width 13 gives 13 % 8 = 5, and 0xFF00 >> 5 =
  // 0x7F8 is kept as 0xF8, which holds the first five bits.
  if (width % 8 != 0) row[used - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
  std::memset(row + used, 0, rowBytes - used);
}

void ConvertPlanar16(const uint8_t* line, uint8_t* row, int width, size_t bytesPerLine) {
  for (int x = 0; x < width; ++x) {
    size_t at = static_cast<size_t>(x) >> 3;
    // Pixel x is bit 7 - x % 8 of byte x / 8 in each plane, and plane p supplies bit p of the
    // 4-bit index.
    int shift = 7 - (x & 7);
    uint8_t v = 0;
    for (int p = 0; p < 4; ++p)
      v |= static_cast<uint8_t>(((line[p * bytesPerLine + at] >> shift) & 1) << p);
    // Two pixels share each output byte, even x in the high nibble and odd x in the low one; the
    // other nibble is kept.
    uint8_t& out = row[x >> 1];
    out = (x & 1) ? static_cast<uint8_t>((out & 0xF0) | v)
                  : static_cast<uint8_t>((out & 0x0F) | (v << 4));
  }
}

void ConvertRGB(const uint8_t* line, uint8_t* row, int width, size_t bytesPerLine) {
  const uint8_t* red = line;
  const uint8_t* green = line + bytesPerLine;
  const uint8_t* blue = line + 2 * bytesPerLine;
  for (int x = 0; x < width; ++x) {
    // The planes come red, green, blue, while the graphic's rows store each pixel blue first.
    row[3 * x] = blue[x];
    row[3 * x + 1] = green[x];
    row[3 * x + 2] = red[x];
  }
}

void DecodeRows(TStream& stream, TPixelGraphic& g, const PCXHeader& h, Layout layout) {
  TBufferedReader<EPGPCXFileFormatReader> in(stream, kTag + GetMessage(32));
  std::vector<uint8_t> line(h.LineSize());
  const int width = g.Width(), height = g.Height();
  for (int y = 0; y < height; ++y) {
    DecodeLine(in, line.data(), line.size());
    uint8_t* row = g.ScanLine(y);
    switch (layout) {
      case Layout::Mono:
        ConvertMono(line.data(), row, width, g.BytesPerRow());
        break;
      case Layout::Planar16:
        ConvertPlanar16(line.data(), row, width, h.bytesPerLine);
        break;
      case Layout::Indexed256:
        std::memcpy(row, line.data(), static_cast<size_t>(width));
        break;
      case Layout::RGB:
        ConvertRGB(line.data(), row, width, h.bytesPerLine);
        break;
    }
    // A true result from Progress stops decoding, and the remaining lines are not read.
    if (g.Progress(y, height)) break;
  }
}

std::string SubFormatText(uint8_t version) {
  switch (version) {
    case 0:
      return "Version 2.5 (0)";
    case 2:
      return "Version 2.8 (2) with Palette";
    case 3:
      return "Version 2.8 (3) without Palette";
    case 5:
      return "Version 3.0 (5)";
    default:
      return "";
  }
}

// 2 to the power of bitCount in decimal; header fields can ask for more than 64 bits.
std::string ColorsText(int bitCount) {
  if (bitCount == 24) return "16.7M";
  if (bitCount < 64) return std::to_string(uint64_t{1} << bitCount);
  return "2^" + std::to_string(bitCount);
}

}  // namespace

TPCXFileFormatReader::TPCXFileFormatReader() {
  Extension = "pcx";
  FormatName = "Paintbrush";
  ClassName = "TPCXFileFormatReader";
  HasSignature = true;
}

bool TPCXFileFormatReader::CheckHeader(const THeader& header) {
  uint8_t version = header[1];
  // Byte 0 must be 10, byte 1 one of versions 0, 2, 3 or 5, and byte 2 encoding 1.
  return header[0] == 10 && (version == 0 || version == 2 || version == 3 || version == 5) &&
         header[2] == 1;
}

void TPCXFileFormatReader::Read(TStream& stream, TPixelGraphic& g, int index) {
  // Only one image per file, so any index other than 0 fails.
  if (index != 0) Fail(FormatMessage1(7, "Index"));
  g.Gamma = DisplayGamma;
  // Recorded before the header so the trailing-palette check can tell whether the palette would
  // overlap it.
  int64_t headerStart = stream.Position();
  PCXHeader h = ReadHeader(stream);
  g.SetHeight(0);
  CheckCommonFields(h);
  Layout layout = CheckLayout(h);
  std::vector<TRGB> trailing;
  if (layout == Layout::Indexed256 && h.paletteInfo != 2)
    trailing = ReadTrailingPalette(stream, headerStart);
  // The trailing palette is read before sizing, so a missing one fails first; the palette is set
  // only after SetSize.
  SizeGraphic(stream, g, h, layout);
  ApplyPalette(g, h, layout, trailing);
  g.ProgressStart();
  try {
    DecodeRows(stream, g, h, layout);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

void TPCXFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) Fail(FormatMessage1(20, "Index"));
  PCXHeader h = ReadHeader(stream);
  CheckCommonFields(h);
  // No layout check here, so the bit count is planes times bits per pixel as stored; for example,
  // 3 planes of 8 give 24.
  info.BitCount = h.planes * h.bitsPerPixel;
  info.Width = static_cast<int>(h.Width());
  info.Height = static_cast<int>(h.Height());
  info.Colors = ColorsText(info.BitCount);
  info.SubFormat = SubFormatText(h.version);
}

void RegisterPCXFormats() {
  RegisterReader(std::make_unique<TPCXFileFormatReader>());
}

}  // namespace qv
