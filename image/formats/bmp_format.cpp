/*
 * Reads BMP streams into a TPixelGraphic and writes them back. Read and GetInfo start with
 * PeekHeaders, which takes the pixel offset from the file header and leaves the stream at the DIB
 * header. That header's size picks the 12-byte core path or the 40-byte info path. ReadDIBAt
 * brackets either path with progress calls, and each path sizes the graphic, fills its palette,
 * moves to the pixels and then copies, unpacks or run-length decodes them. Writing emits the file
 * header, then WriteDIB's info header, palette and rows.
 */
#include "image/formats/bmp_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/format_registry.h"

namespace qv {

namespace {

const char kTag[] = "BMP: ";

[[noreturn]] void Fail(const std::string& text) { throw EPGBMPFileFormatReader(kTag + text); }

// The core header's unsigned height has no sign, so this path never flips rows.
struct CoreHeader {
  uint32_t size;
  uint16_t width, height, planes, bitCount;
};

struct InfoHeader {
  uint32_t size;
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, imageSize, colorsUsed;
};

// Short streams read as zeros: a truncated header then fails its own field checks.
std::vector<uint8_t> ReadPadded(TStream& stream, size_t n) {
  std::vector<uint8_t> bytes(n, 0);
  stream.Read(bytes.data(), n);
  return bytes;
}

CoreHeader ReadCoreHeader(TStream& stream) {
  auto bytes = ReadPadded(stream, 12);
  TByteReader r(bytes);
  // Braced initialisation evaluates left to right, so the fields are read in file order.
  CoreHeader h{r.U32LE(), r.U16LE(), r.U16LE(), r.U16LE(), r.U16LE()};
  if (h.planes != 1) Fail(FormatMessage1(7, "BitmapCoreHeader.bcPlanes"));
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24)
    Fail(FormatMessage1(7, "BitmapCoreHeader.bcBitCount"));
  return h;
}

InfoHeader ReadInfoHeader(TStream& stream) {
  auto bytes = ReadPadded(stream, 40);
  TByteReader r(bytes);
  InfoHeader h{};
  h.size = r.U32LE();
  h.width = r.I32LE();
  h.height = r.I32LE();
  h.planes = r.U16LE();
  h.bitCount = r.U16LE();
  h.compression = r.U32LE();
  h.imageSize = r.U32LE();
  r.Skip(8);  // resolutions
  h.colorsUsed = r.U32LE();
  if (h.planes != 1) Fail(FormatMessage1(7, "BitmapInfoHeader.biPlanes"));
  static const int kBits[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kBits), std::end(kBits), h.bitCount) == std::end(kBits))
    Fail(FormatMessage1(7, "BitmapInfoHeader.biBitCount"));
  // Uncompressed data takes any listed depth, and compression 3 takes only 16 or 32 bits. The
  // run-length forms take only 4-bit (2) or 8-bit (1) data stored bottom-up, so an 8-bit
  // run-length file with height -10 fails here.
  bool ok = h.compression == 0 ||
            (h.compression == 3 && (h.bitCount == 16 || h.bitCount == 32)) ||
            (h.compression == 2 && h.bitCount == 4 && h.height >= 0) ||
            (h.compression == 1 && h.bitCount == 8 && h.height >= 0);
  if (!ok) Fail(FormatMessage1(7, "BitmapInfoHeader.biCompression"));
  return h;
}

struct FileHeader {
  int64_t pixelStart;  // absolute stream position of the pixel data
  uint32_t dibHeaderSize;
};

// Reads the file header and peeks at the DIB header's size field.
FileHeader PeekHeaders(TStream& stream) {
  int64_t start = stream.Position();
  auto bytes = ReadPadded(stream, 18);
  TByteReader r(bytes);
  r.Skip(10);
  // Bytes 10 to 13 give the pixel offset from the file header's start, and bytes 14 to 17 give the
  // DIB header's size.
  FileHeader h{start + r.U32LE(), r.U32LE()};
  // The DIB reader then reads that size again as its own first field.
  stream.SetPosition(start + 14);  // a short stream may have ended before the size field
  return h;
}

// Files may leave a gap between the colour table and the pixels; the file header's offset says
// where they start. An offset that points back into the headers or past the end is ignored.
void SeekPixels(TStream& stream, int64_t pixelStart) {
  // Only forward moves within the stream are made, so the -1 from ReadDIB leaves the stream where
  // it is.
  if (pixelStart > stream.Position() && pixelStart <= stream.Size()) stream.SetPosition(pixelStart);
}

// SetSize with the reader's own error text; refuses sizes over the limit before allocating.
void SizeGraphic(TPixelGraphic& g, int64_t width, int64_t height, int bitCountNum) {
  try {
    CheckImageSize(width, height, BitCountOf(bitCountNum));
    g.SetSize(static_cast<int>(width), static_cast<int>(height), bitCountNum);
  } catch (const EPGInvalidSize& e) {
    Fail(e.what());
  }
}

// Reads len bytes in ten chunks with progress; short data leaves the rest as it was. Returns
// how many bytes were read.
size_t ChunkedRead(TStream& stream, TPixelGraphic& g, uint8_t* buffer, size_t len) {
  if (len < 101) return stream.Read(buffer, len);
  size_t chunk = len / 10, done = 0;
  for (int k = 1; k <= 10; ++k) {
    // The last chunk takes the remainder: len 1005 gives nine chunks of 100 and one of 105.
    size_t n = k < 10 ? chunk : len - 9 * chunk;
    size_t got = stream.Read(buffer + done, n);
    done += got;
    // A true from Progress or a short read ends the loop, and the count then covers only what
    // arrived.
    if (g.Progress(k, 10) || got < n) break;
  }
  return done;
}

// One colour channel of a 16- or 32-bit pixel: the mask's top bit lands on bit 7.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t low = 0;  // added to non-zero 16-bit values so that the maximum reaches 255

  // For the 16-bit red mask 0x7C00, the first loop gives m 0x1F and shift -10, and the second
  // gives m 0xF8 and shift -7.
  Channel(uint32_t m, bool sixteenBit) : mask(m) {
    if (m == 0) return;  // no position: the channel reads as 0
    while ((m & 1) == 0) {
      m >>= 1;
      --shift;
    }
    while ((m & 0x80) == 0) {
      m <<= 1;
      ++shift;
    }
    // low is the lowest set bit of the moved mask, 0x08 for 0xF8: full red decodes to 248 + 8,
    // clamped to 255, and the smallest non-zero red to 8 + 8.
    if (sixteenBit) low = m & (~m + 1);
  }

  uint32_t Decode(uint32_t pixel) const {
    uint32_t v = pixel & mask;
    if (v == 0) return 0;
    uint64_t c = shift >= 0 ? static_cast<uint64_t>(v) << shift : v >> -shift;
    return static_cast<uint32_t>(std::min<uint64_t>(low + c, 255));
  }
};

// The stored rows are read a piece at a time, so a row the file claims to be gigabytes wide
// costs memory only for the bytes that are really there.
void ReadMaskedPixels(TStream& stream, TPixelGraphic& g, int bitCount, const uint32_t masks[3],
                      bool topDown) {
  if (g.Width() == 0 || g.Height() == 0) return;  // no pixels, nothing to read
  bool sixteen = bitCount == 16;
  Channel red(masks[0], sixteen), green(masks[1], sixteen), blue(masks[2], sixteen);
  const uint64_t rowBytes = RowBytes(g.Width(), bitCount);
  const size_t pixelBytes = bitCount / 8;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(rowBytes, 64 * 1024)));
  const size_t width = static_cast<size_t>(g.Width());
  for (int r = 0; r < g.Height(); ++r) {
    // Bottom-up files fill the last scanline first.
    uint8_t* out = g.ScanLine(topDown ? r : g.Height() - 1 - r);
    size_t x = 0;
    bool shortData = false;
    // The whole stored row is consumed, padding included, so each row starts at its own offset.
    for (uint64_t left = rowBytes; left > 0 && !shortData;) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
      size_t got = stream.Read(piece.data(), want);
      shortData = got < want;
      left -= got;
      // Pieces hold whole pixels: their size and the row's are multiples of four.
      for (size_t i = 0; i + pixelBytes <= got && x < width; i += pixelBytes, ++x) {
        const uint8_t* p = piece.data() + i;
        uint32_t v =
            sixteen ? (p[0] | (p[1] << 8))
                    : (p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
        out[3 * x] = static_cast<uint8_t>(blue.Decode(v));
        out[3 * x + 1] = static_cast<uint8_t>(green.Decode(v));
        out[3 * x + 2] = static_cast<uint8_t>(red.Decode(v));
      }
    }
    // A true from Progress or a short read stops here, and rows not reached are left as they were.
    if (g.Progress(r, g.Height()) || shortData) return;
  }
}

// Run-length data for 8-bit (RLE8) or 4-bit (RLE4) images, bottom row first.
void DecodeRLE(TPixelGraphic& g, const std::vector<uint8_t>& data, bool rle4) {
  const size_t size = data.size();
  const size_t progressStep = size / 10;
  int64_t x = 0, y = g.Height() - 1;
  // Pixels outside the picture are dropped but x still advances, so later commands stay aligned.
  auto put = [&](uint32_t v) {
    if (x >= 0 && x < g.Width() && y >= 0 && y < g.Height())
      g.SetPixel(static_cast<int>(x), static_cast<int>(y), v);
    ++x;
  };
  size_t p = 0;
  while (p + 1 < size) {
    uint8_t n = data[p], second = data[p + 1];
    if (n > 0) {
      // An encoded run repeats second n times; RLE4 alternates its nibbles, so n 5 with 0x3A gives
      // 3, A, 3, A, 3.
      for (int i = 0; i < n; ++i) put(rle4 ? ((i & 1) ? second & 0x0F : second >> 4) : second);
      p += 2;
    } else if (second == 0) {
      x = 0;
      --y;
      p += 2;
    } else if (second == 1) {
      break;
    } else if (second == 2) {
      if (p + 3 >= size) break;
      x += data[p + 2];
      y -= data[p + 3];
      p += 4;
    } else {
      // An absolute run of second pixels; RLE4 packs two per byte, so second 5 takes 3 bytes.
      size_t bytes = rle4 ? (second + 1) / 2 : second;
      size_t available = std::min(bytes, size - (p + 2));
      const uint8_t* src = data.data() + p + 2;
      for (int i = 0; i < second; ++i) {
        size_t at = rle4 ? i / 2 : i;
        if (at >= available) break;
        put(rle4 ? ((i & 1) ? src[at] & 0x0F : src[at] >> 4) : src[at]);
      }
      if (available < bytes) break;  // the command runs past the data
      p += 2 + bytes;
      // Runs are padded to an even offset: a 3-byte run starting at p 10 ends at 15, and decoding
      // resumes at 16.
      if (p & 1) ++p;
    }
    // Progress is reported only when p lands exactly on a multiple of a tenth of the data, and a
    // true result stops decoding.
    if (progressStep > 0 && p % progressStep == 0 &&
        g.Progress(static_cast<int32_t>(p / progressStep), 10))
      break;
  }
}

std::string ColorsText(int bitCount) {
  switch (bitCount) {
    case 1: return "2";
    case 4: return "16";
    case 8: return "256";
    case 16: return "64K";
    default: return "16.7M";
  }
}

// A top-down file was read into the buffer in file order; only the rows that data reached
// need to move, the others all hold the background.
void SwapRows(TPixelGraphic& g, size_t bytesRead) {
  if (g.BytesPerRow() == 0) return;
  // With 300-byte rows, 650 bytes read give 3 rows; a 10-row picture swaps at most 5 pairs, and an
  // odd middle row stays put.
  size_t rowsRead = (bytesRead + g.BytesPerRow() - 1) / g.BytesPerRow();
  int pairs = static_cast<int>(std::min<size_t>(rowsRead, static_cast<size_t>(g.Height() / 2)));
  std::vector<uint8_t> tmp(g.BytesPerRow());
  for (int y = 0; y < pairs; ++y) {
    uint8_t* a = g.ScanLine(y);
    uint8_t* b = g.ScanLine(g.Height() - 1 - y);
    std::memcpy(tmp.data(), a, tmp.size());
    std::memcpy(a, b, tmp.size());
    std::memcpy(b, tmp.data(), tmp.size());
  }
}

void ReadPalette(TStream& stream, TPixelGraphic& g, int count, int entryBytes) {
  std::vector<uint8_t> bytes = ReadPadded(stream, static_cast<size_t>(count) * entryBytes);
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + static_cast<size_t>(i) * entryBytes;
    g.SetPaletteEntry(i, RGB(e[2], e[1], e[0]));
  }
}

void ReadCoreDIB(TStream& stream, TPixelGraphic& g, int64_t pixelStart) {
  CoreHeader h = ReadCoreHeader(stream);
  SizeGraphic(g, h.width, h.height, BitCountNumOf(h.bitCount));
  // The core path reads a full table for the depth, and a depth with no table is marked true
  // colour.
  g.SetPaletteCount(PaletteCapacity(g.BitCountNum()));
  if (g.PaletteCount() == 0)
    g.SetPaletteIdent(pTrueColor);
  else
    ReadPalette(stream, g, g.PaletteCount(), 3);
  SeekPixels(stream, pixelStart);
  if (g.ImageSize()) ChunkedRead(stream, g, g.Bits(), g.ImageSize());
}

void ReadInfoDIB(TStream& stream, TPixelGraphic& g, int64_t pixelStart) {
  InfoHeader h = ReadInfoHeader(stream);
  // The height is widened before negating, so -2147483648 still becomes positive.
  int64_t height = h.height < 0 ? -static_cast<int64_t>(h.height) : h.height;
  size_t bytesRead = 0;
  // Above 8 bits every depth becomes a true-colour graphic, filled by mask decoding or, for 24
  // bits, by a raw copy.
  if (h.bitCount > 8) {
    SizeGraphic(g, h.width, height, 3);
    g.SetPaletteIdent(pTrueColor);
    uint32_t masks[3] = {0, 0, 0};
    if (h.bitCount == 16) {
      // These are the defaults when no masks are stored: five bits per channel for 16-bit, one
      // byte each for 32-bit.
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    if (h.compression == 3) {
      auto bytes = ReadPadded(stream, 12);
      TByteReader r(bytes);
      for (uint32_t& m : masks) m = r.U32LE();
    }
    // Colour-table entries in a true-colour file are stepped over, four bytes each.
    stream.Seek(4 * static_cast<int64_t>(h.colorsUsed), TSeekOrigin::Current);
    SeekPixels(stream, pixelStart);
    if (h.bitCount != 24) {  // stored in the graphic's own order: no rows to swap
      ReadMaskedPixels(stream, g, h.bitCount, masks, h.height < 0);
      return;
    }
    if (g.ImageSize()) bytesRead = ChunkedRead(stream, g, g.Bits(), g.ImageSize());
  } else {
    SizeGraphic(g, h.width, height, BitCountNumOf(h.bitCount));
    int capacity = PaletteCapacity(g.BitCountNum());
    // Entries beyond what the resolution can index are skipped in the stream.
    int64_t stored = h.colorsUsed != 0 ? h.colorsUsed : capacity;
    // colorsUsed 0 means a full table; an 8-bit file claiming 300 keeps 256 and skips the other 44
    // entries, 176 bytes.
    int count = static_cast<int>(std::min<int64_t>(stored, capacity));
    g.SetPaletteCount(count);
    if (count == 0)
      g.SetPaletteIdent(pNone);
    else
      ReadPalette(stream, g, count, 4);
    if (stored > count) stream.Seek(4 * (stored - count), TSeekOrigin::Current);
    SeekPixels(stream, pixelStart);
    if (h.compression == 0) {
      if (g.ImageSize()) bytesRead = ChunkedRead(stream, g, g.Bits(), g.ImageSize());
    } else {
      // Run-length data is read whole: all that is left, or imageSize bytes when that is fewer.
      int64_t remaining = std::max<int64_t>(stream.Remaining(), 0);
      int64_t want = h.imageSize != 0 ? std::min<int64_t>(h.imageSize, remaining) : remaining;
      std::vector<uint8_t> data(static_cast<size_t>(want));
      // A short read leaves zeros at the tail, which DecodeRLE takes as end-of-line commands.
      ChunkedRead(stream, g, data.data(), data.size());
      DecodeRLE(g, data, h.compression == 2);
    }
  }
  // Top-down rows were copied in file order and are flipped now.
  if (h.height < 0) SwapRows(g, bytesRead);
}

// pixelStart < 0: the pixels follow the colour table directly (clipboard blocks).
void ReadDIBAt(TPixelGraphic& g, TStream& stream, bool coreHeader, int64_t pixelStart) {
  g.Flush();
  g.ProgressStart();
  // A failure still ends the progress report before going up, so start and end stay paired.
  try {
    if (coreHeader)
      ReadCoreDIB(stream, g, pixelStart);
    else
      ReadInfoDIB(stream, g, pixelStart);
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

}  // namespace

// ---- TPixelGraphic's DIB routines ----

void TPixelGraphic::ReadDIB(TStream& stream, bool coreHeader) {
  ReadDIBAt(*this, stream, coreHeader, -1);
}

void TPixelGraphic::WriteDIB(TStream& stream) {
  Flush();
  // Never more entries than the colour table of this resolution has slots.
  int count = std::min(PaletteCount(), PaletteCapacity(bitCountNum_));
  std::vector<uint8_t> h;
  h.reserve(40 + 4 * count);
  // The info header goes out in order: size 40, width, height, one plane, bit count, no
  // compression, image size, two zero resolutions, colours used and important colours 0.
  PutU32LE(h, 40);
  PutU32LE(h, static_cast<uint32_t>(width_));
  PutU32LE(h, static_cast<uint32_t>(height_));
  PutU16LE(h, 1);
  PutU16LE(h, static_cast<uint16_t>(BitCount()));
  PutU32LE(h, 0);
  PutU32LE(h, imageSize_);
  PutU32LE(h, 0);
  PutU32LE(h, 0);
  PutU32LE(h, static_cast<uint32_t>(count));
  PutU32LE(h, 0);
  for (int i = 0; i < count; ++i) {
    TRGB c = entries_[i];
    h.push_back(static_cast<uint8_t>(GetBValue(c)));
    h.push_back(static_cast<uint8_t>(GetGValue(c)));
    h.push_back(static_cast<uint8_t>(GetRValue(c)));
    h.push_back(0);
  }
  stream.Write(h.data(), h.size());
  // Rows go out as held, the uncompressed layout the readers copy straight back.
  if (imageSize_) stream.Write(bits_.get(), imageSize_);
}

// ---- readers ----

TBMPFileFormatReader::TBMPFileFormatReader() {
  Extension = "bmp";
  FormatName = "Bitmap";
  ClassName = "TBMPFileFormatReader";
  HasSignature = true;
}

TDIBFileFormatReader::TDIBFileFormatReader() {
  // The base constructor runs first, so this reader keeps FormatName, HasSignature and all
  // reading; only the extension and class name differ.
  Extension = "dib";
  ClassName = "TDIBFileFormatReader";
}

TRLEFileFormatReader::TRLEFileFormatReader() {
  Extension = "rle";
  ClassName = "TRLEFileFormatReader";
}

bool TBMPFileFormatReader::CheckHeader(const THeader& header) {
  return header[0] == 'B' && header[1] == 'M';
}

void TBMPFileFormatReader::Read(TStream& stream, TPixelGraphic& graphic, int index) {
  if (index != 0) Fail(FormatMessage1(7, "Index"));
  FileHeader file = PeekHeaders(stream);
  // A size of 12 is the core header and 40 the info header; any other DIB header size is refused.
  if (file.dibHeaderSize == 12)
    ReadDIBAt(graphic, stream, true, file.pixelStart);
  else if (file.dibHeaderSize == 40)
    ReadDIBAt(graphic, stream, false, file.pixelStart);
  else
    Fail(FormatMessage1(27, "BitmapInfoHeader/BitmapCoreHeader"));
}

void TBMPFileFormatReader::GetInfo(TStream& stream, int index, TImageInfo& info) {
  TFileFormatReader::GetInfo(stream, index, info);
  if (index != 0) Fail(FormatMessage1(20, "Index"));
  uint32_t size = PeekHeaders(stream).dibHeaderSize;
  if (size == 12) {
    info.SubFormat = "OS/2";
    CoreHeader h = ReadCoreHeader(stream);
    info.Width = h.width;
    info.Height = h.height;
    info.BitCount = h.bitCount;
  } else if (size == 40) {
    info.SubFormat = "Windows";
    InfoHeader h = ReadInfoHeader(stream);
    info.Width = h.width;
    // Height keeps its sign, so a top-down file also reports a negative height.
    info.Height = h.height;
    info.BitCount = h.bitCount;
    static const char* kCompression[] = {", RGB", ", RLE8", ", RLE4"};
    if (h.compression < 3) info.SubFormat += kCompression[h.compression];
    if (h.height < 0) info.SubFormat += ", Top-Down";
  } else {
    Fail(FormatMessage1(27, "BitmapInfoHeader/BitmapCoreHeader"));
  }
  info.Colors = ColorsText(info.BitCount);
}

// ---- writers ----

TBMPFileFormatWriter::TBMPFileFormatWriter() {
  Extension = "bmp";
  FormatName = "Bitmap";
  ClassName = "TBMPFileFormatWriter";
  CanWriteResolutions = 255;
}

TDIBFileFormatWriter::TDIBFileFormatWriter() {
  Extension = "dib";
  ClassName = "TDIBFileFormatWriter";
  // This writer writes through the inherited Write, so DIB output carries the same file header.
  Listed = false;
}

void TBMPFileFormatWriter::Write(TStream& stream, TPixelGraphic& graphic) {
  graphic.Flush();
  uint32_t count = std::min(graphic.PaletteCount(), PaletteCapacity(graphic.BitCountNum()));
  // The rows start after 14 file-header bytes, 40 info-header bytes and 4 per palette entry, 1078
  // for 256 entries; count matches WriteDIB's.
  uint32_t offset = 54 + 4 * count;
  std::vector<uint8_t> h{'B', 'M'};
  PutU32LE(h, offset + graphic.ImageSize());
  PutU32LE(h, 0);
  PutU32LE(h, offset);
  stream.Write(h.data(), h.size());
  graphic.WriteDIB(stream);
}

TFileFormatWriter& DefaultBMPWriter() {
  // One writer, built on first call and shared by every caller.
  static TBMPFileFormatWriter writer;
  return writer;
}

void RegisterBMPFormats() {
  RegisterReader(std::make_unique<TBMPFileFormatReader>());
  RegisterReader(std::make_unique<TDIBFileFormatReader>());
  RegisterReader(std::make_unique<TRLEFileFormatReader>());
  RegisterWriter(std::make_unique<TBMPFileFormatWriter>());
  RegisterWriter(std::make_unique<TDIBFileFormatWriter>());
}

}  // namespace qv
