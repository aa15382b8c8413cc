// The TIFF writer: one IFD per image, chained after the previous one, strips of at most
// 32767 bytes, uncompressed or PackBits.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/buffered_stream.h"
#include "image/formats/tiff_format.h"
#include "image/formats/tiff_packbits.h"

namespace qv {

namespace {

[[noreturn]] void WriterFail(const std::string& text) {
  throw EPGTIFFileFormatWriter("TIFF: " + text);
}

// Numbers in the chosen byte order, appended to a buffer.
class Out {
 public:
  explicit Out(bool big) : big_(big) {}
  // Only the low 16 bits of v are written. They are laid out low byte first and swapped for
  // big-endian, so 0x1234 becomes 34 12 or 12 34.
  void U16(uint32_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    if (big_) std::swap(b[0], b[1]);
    bytes.insert(bytes.end(), b, b + 2);
  }
  // For big-endian the high half goes first, so 0x00010002 gives 00 01 00 02; otherwise it gives
  // 02 00 01 00.
  void U32(uint32_t v) {
    if (big_) {
      U16(v >> 16);
      U16(v & 0xFFFF);
    } else {
      U16(v & 0xFFFF);
      U16(v >> 16);
    }
  }
  // Appends one 12-byte IFD entry: tag, type, count, and a 4-byte field holding either the value
  // itself or an offset to it.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    if (type == 3 && count == 1) {  // a SHORT stands left-aligned in the value field
      U16(value);
      U16(0);
    } else {
      U32(value);
    }
  }
  std::vector<uint8_t> bytes;

 private:
  bool big_;
};

enum { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };

// TIFF offsets are 32-bit and counted from the header at `start`. A position farther than that
// raises instead of wrapping.
uint32_t Rel(int64_t position, int64_t start) {
  int64_t rel = position - start;
  if (rel > static_cast<int64_t>(UINT32_MAX)) WriterFail(FormatMessage1(27, "file"));
  return static_cast<uint32_t>(rel);
}

// Patches a 4-byte field already written at absolute position `at`, in the file's byte order. It
// then returns the stream to where it was so writing can continue at the end.
void WriteU32At(TStream& s, int64_t at, uint32_t v) {
  Out o(TIFFBigEndian);
  o.U32(v);
  int64_t back = s.Position();
  s.SetPosition(at);
  s.Write(o.bytes.data(), 4);
  s.SetPosition(back);
}

struct Layout {
  int bits = 0;            // 1, 4, 8 or 24
  bool cmyk = false;
  size_t rowBytes = 0;
  uint32_t rowsPerStrip = 0;
  uint32_t strips = 0;
  uint32_t photometric = 0;
  bool invert = false;     // WhiteIsZero storage of a black-and-white or grey graphic
  bool colorMap = false;
};

Layout MakeLayout(TPixelGraphic& g) {
  Layout l;
  l.bits = g.BitCount();
  l.cmyk = l.bits == 24 && TIFFWriteCMYK;
  uint64_t w = static_cast<uint64_t>(g.Width());
  // 1-bit rows round up to whole bytes and 4-bit rows to whole pixel pairs. For example, width 10
  // gives 2, 5 and 10 bytes, and 30 bytes as RGB or 40 as CMYK.
  l.rowBytes = static_cast<size_t>(l.bits == 1 ? (w + 7) / 8 : l.bits == 4 ? (w + 1) / 2
                                   : l.bits == 8 ? w : w * (l.cmyk ? 4 : 3));
  // Strip size is planned on twice the row for PackBits. For example, 1000-byte rows give 32 rows
  // per strip uncompressed and 16 with PackBits. A row over 32767 bytes still gets one row per
  // strip.
  size_t worst = TIFFCompression == 32773 ? 2 * l.rowBytes : l.rowBytes;
  uint64_t rps = std::max<uint64_t>(32767 / worst, 1);
  l.rowsPerStrip = static_cast<uint32_t>(std::min<uint64_t>(rps, g.Height()));
  // The count is rounded up, so the last strip may be short. For example, height 100 at 32 rows
  // per strip gives 4 strips, the last holding 4 rows.
  l.strips = (g.Height() + l.rowsPerStrip - 1) / l.rowsPerStrip;
  TPaletteIdent grey = l.bits == 1 ? pBlackWhite : l.bits == 4 ? pGray16 : pGray256;
  // The photometric codes are 2 for RGB, 5 for separated (CMYK), 0 for WhiteIsZero, 1 for
  // BlackIsZero and 3 for palette.
  if (l.bits == 24) {
    l.photometric = l.cmyk ? 5 : 2;
  } else if (l.bits == 1 || g.PaletteIdent() == grey) {
    l.photometric = TIFFWhiteIsZero ? 0 : 1;
    // Bytes are inverted only for a graphic whose palette is the grey ramp of its depth.
    l.invert = TIFFWhiteIsZero && g.PaletteIdent() == grey;
  } else {
    l.photometric = 3;
    l.colorMap = true;
  }
  return l;
}

// The IFD and the values it points to, with every offset worked out in advance.
struct Directory {
  std::vector<uint8_t> bytes;
  int64_t stripOffsetsAt = 0;     // the StripOffsets value field, or its list
  int64_t stripByteCountsAt = 0;  // the same for StripByteCounts
};

Directory BuildDirectory(TPixelGraphic& g, const Layout& l, uint32_t ifd) {
  uint32_t samples = l.bits == 24 ? (l.cmyk ? 4 : 3) : 1;
  // There are 13 entries, plus ColorMap for palette images. The Entry calls below emit the tags in
  // ascending order.
  uint32_t entries = l.colorMap ? 14 : 13;
  // The map holds three channels of 2^bits values: 48 for 4-bit and 768 for 8-bit.
  uint32_t mapCount = l.colorMap ? 3u << l.bits : 0;
  // Data after the IFD, in order: ColorMap, BitsPerSample, resolutions, strip lists.
  uint32_t at = ifd + 2 + 12 * entries + 4;
  // For example, an 8-bit palette IFD at offset 8 has its data start at 8 + 2 + 168 + 4 = 182. The
  // 1536-byte map puts the resolutions at 1718 and 1726 and the strip lists at 1734.
  uint32_t mapAt = at;
  at += 2 * mapCount;
  uint32_t bitsAt = at;
  // One BitsPerSample value fits in the entry itself; three or four need a list of SHORTs.
  at += samples > 1 ? 2 * samples : 0;
  uint32_t xResAt = at, yResAt = at + 8;
  at += 16;
  uint32_t offsetsAt = at, countsAt = at + 4 * l.strips;
  // With a single strip, the offset and byte count fit in their entries' value fields. Zeros are
  // written there now and patched in WriteImage.
  bool lists = l.strips > 1;

  Out o(TIFFBigEndian);
  o.U16(entries);
  o.Entry(254, kLong, 1, 0);
  o.Entry(256, kLong, 1, static_cast<uint32_t>(g.Width()));
  o.Entry(257, kLong, 1, static_cast<uint32_t>(g.Height()));
  o.Entry(258, kShort, samples, samples > 1 ? bitsAt : static_cast<uint32_t>(l.bits));
  o.Entry(259, kShort, 1, TIFFCompression);
  o.Entry(262, kShort, 1, l.photometric);
  o.Entry(273, kLong, l.strips, lists ? offsetsAt : 0);
  o.Entry(277, kShort, 1, samples);
  o.Entry(278, kLong, 1, l.rowsPerStrip);
  o.Entry(279, kLong, l.strips, lists ? countsAt : 0);
  o.Entry(282, kRational, 1, xResAt);
  o.Entry(283, kRational, 1, yResAt);
  o.Entry(296, kShort, 1, TIFFResolutionUnit);
  if (l.colorMap) o.Entry(320, kShort, mapCount, mapAt);
  o.U32(0);  // next IFD
  // Full intensity is 65535: channel x 257 reads back exactly here and in other readers.
  for (int channel = 0; channel < 3 && l.colorMap; ++channel)
    for (int i = 0; i < (1 << l.bits); ++i) {
      // Slots past PaletteCount are written as black, so the map always has 2^bits entries per
      // channel.
      TRGB c = i < g.PaletteCount() ? g.PaletteEntry(i) : 0;
      uint32_t v = channel == 0 ? GetRValue(c) : channel == 1 ? GetGValue(c) : GetBValue(c);
      o.U16(v * 257);
    }
  for (uint32_t i = 0; samples > 1 && i < samples; ++i) o.U16(8);
  for (const TTIFFRational& r : {TIFFXResolution, TIFFYResolution}) {
    o.U32(r.Numerator);
    o.U32(r.Denominator);
  }
  // Reserves zeroed room for both strip lists, which WriteImage overwrites once the strips are
  // written.
  if (lists) o.bytes.resize(o.bytes.size() + 8 * l.strips, 0);

  Directory d;
  d.bytes = std::move(o.bytes);
  // Entry 273 is at index 6 and entry 279 at index 9, and each value field lies 8 bytes into its
  // 12-byte entry. The positions are relative to the header.
  d.stripOffsetsAt = lists ? offsetsAt : ifd + 2 + 12 * 6 + 8;
  d.stripByteCountsAt = lists ? countsAt : ifd + 2 + 12 * 9 + 8;
  return d;
}

void BuildRow(TPixelGraphic& g, const Layout& l, int y, uint8_t* out) {
  const uint8_t* src = g.ScanLine(y);
  uint32_t w = static_cast<uint32_t>(g.Width());
  if (l.bits == 24) {
    for (uint32_t x = 0; x < w; ++x, src += 3) {
      // The graphic's 24-bit scan lines hold blue, green, red; the file stores red, green, blue.
      int b = src[0], gr = src[1], r = src[2];
      if (!l.cmyk) {
        *out++ = static_cast<uint8_t>(r), *out++ = static_cast<uint8_t>(gr);
        *out++ = static_cast<uint8_t>(b);
        continue;
      }
      // Black is taken out as the smallest of C, M and Y. For example, r=200, g=100, b=50 gives
      // C=55, M=155, Y=205 and K=55, stored as 0, 100, 150, 55.
      int c = 255 - r, m = 255 - gr, ye = 255 - b, k = std::min({c, m, ye});
      *out++ = static_cast<uint8_t>(c - k), *out++ = static_cast<uint8_t>(m - k);
      *out++ = static_cast<uint8_t>(ye - k), *out++ = static_cast<uint8_t>(k);
    }
    return;
  }
  for (size_t i = 0; i < l.rowBytes; ++i) out[i] = l.invert ? ~src[i] : src[i];
  // Bits past the last pixel are cleared. For example, width 10 at 1 bit leaves 6 spare bits,
  // giving a mask of 0xC0.
  uint64_t spare = l.rowBytes * 8 - static_cast<uint64_t>(w) * l.bits;
  if (spare > 0) out[l.rowBytes - 1] &= static_cast<uint8_t>(0xFF << spare);
}

// Writes every row, strip by strip, each strip starting on an even offset. The strips go out
// through a buffer, and their positions are counted here rather than asked of the stream: a
// file of small strips then costs few system calls.
void WriteStrips(TStream& stream, TPixelGraphic& graphic, const Layout& l, int64_t start,
                 std::vector<uint32_t>& offsets, std::vector<uint32_t>& counts) {
  TBufferedWriter out(stream);
  // Read once, before anything is buffered. From then on it advances by hand for each byte put.
  int64_t position = stream.Position();
  std::vector<uint8_t> row(l.rowBytes), strip;
  int height = graphic.Height();
  for (int y = 0; y < height; ++y) {
    uint32_t s = static_cast<uint32_t>(y) / l.rowsPerStrip;
    bool first = static_cast<uint32_t>(y) % l.rowsPerStrip == 0;
    if (first) {
      // The pad byte is not counted in any strip's byte count.
      if ((position - start) & 1) {
        out.Put('\0');
        ++position;
      }
      offsets[s] = Rel(position, start);
      strip.clear();
    }
    BuildRow(graphic, l, y, row.data());
    if (TIFFCompression == 32773)
      PackBitsEncodeRow(row.data(), row.size(), strip);
    else
      strip.insert(strip.end(), row.begin(), row.end());
    // A strip is emitted after its last row or after the image's last row, so the final strip may
    // hold fewer rows.
    if (static_cast<uint32_t>(y) % l.rowsPerStrip == l.rowsPerStrip - 1 || y == height - 1) {
      out.Put(strip.data(), strip.size());
      position += static_cast<int64_t>(strip.size());
      counts[s] = static_cast<uint32_t>(strip.size());
    }
    graphic.Progress(y, height - 1);  // the writer always finishes the file
  }
  // The buffered bytes must reach the stream before WriteImage moves the position to patch the
  // lists.
  out.Flush();
}

}  // namespace

// Writes the header: II or MM, the number 42, and a zero first-IFD offset at start_ + 4, which the
// first WriteImage patches.
void TTIFFileFormatWriter::BeginWrite(TStream& stream) {
  start_ = stream.Position();
  Out o(TIFFBigEndian);
  o.bytes = {TIFFBigEndian ? uint8_t('M') : uint8_t('I'), TIFFBigEndian ? uint8_t('M') : uint8_t('I')};
  o.U16(42);
  o.U32(0);
  stream.Write(o.bytes.data(), o.bytes.size());
  nextIFDField_ = start_ + 4;
}

// Nothing is left to write, since each IFD's next-IFD field is already 0, which ends the chain.
void TTIFFileFormatWriter::EndWrite(TStream&) {}

void TTIFFileFormatWriter::WriteImage(TStream& stream, TPixelGraphic& graphic) {
  graphic.Flush();
  // Only uncompressed (1) and PackBits (32773) are produced.
  if (TIFFCompression != 1 && TIFFCompression != 32773) WriterFail("Internal Error");
  if (graphic.Width() == 0 || graphic.Height() == 0) WriterFail(GetMessage(35));
  // A negative nextIFDField_ makes the header get written first.
  if (nextIFDField_ < 0) BeginWrite(stream);
  Layout l = MakeLayout(graphic);
  // An IFD begins on a word boundary; a previous image may have ended on an odd byte.
  static const uint8_t kZero = 0;
  if ((stream.Position() - start_) & 1) stream.Write(&kZero, 1);
  uint32_t ifd = Rel(stream.Position(), start_);
  // Links this IFD into the header's first-IFD field or into the previous image's next-IFD field.
  WriteU32At(stream, nextIFDField_, ifd);
  Directory dir = BuildDirectory(graphic, l, ifd);
  stream.Write(dir.bytes.data(), dir.bytes.size());
  uint32_t entries = l.colorMap ? 14 : 13;
  // This IFD's next-IFD field follows the count and entries; the next image patches it.
  nextIFDField_ = start_ + ifd + 2 + 12 * entries;

  std::vector<uint32_t> offsets(l.strips), counts(l.strips);
  graphic.ProgressStart();
  // ProgressEnd runs on both paths, so a failure inside the strips still closes the progress begun
  // above.
  try {
    WriteStrips(stream, graphic, l, start_, offsets, counts);
  } catch (...) {
    graphic.ProgressEnd();
    throw;
  }
  graphic.ProgressEnd();

  Out lists(TIFFBigEndian);
  for (uint32_t v : offsets) lists.U32(v);
  for (uint32_t v : counts) lists.U32(v);
  int64_t end = stream.Position();
  // With one strip, the offset and count go into the entry fields. With several, both lists are
  // written back to back at offsetsAt, where BuildDirectory placed the counts right after the
  // offsets.
  if (l.strips == 1) {
    WriteU32At(stream, start_ + dir.stripOffsetsAt, offsets[0]);
    WriteU32At(stream, start_ + dir.stripByteCountsAt, counts[0]);
  } else {
    stream.SetPosition(start_ + dir.stripOffsetsAt);
    stream.Write(lists.bytes.data(), lists.bytes.size());
  }
  // Moves back to the end of the strips, so the next image's IFD follows them.
  stream.SetPosition(end);
}

}  // namespace qv
