#include "image/formats/tiff_strips.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/tiff_ifd.h"
#include "image/formats/tiff_input.h"
#include "image/formats/tiff_lzw.h"
#include "image/formats/tiff_packbits.h"

namespace qv {

void TIFFEndOfData() {
  TIFFFail(GetMessage(32));
}

uint64_t TIFFFileRowBytes(const TTIFFDirectory& d) {
  return (static_cast<uint64_t>(d.BitsPerSample[0]) * d.SamplesPerPixel * d.Width + 7) / 8;
}

bool TIFFRowsDifferenced(const TTIFFDirectory& d) {
  bool codec =
      d.Compression == tcLZW || d.Compression == tcAdobeDeflate || d.Compression == tcDeflate;
  return codec && d.Predictor == 2;
}

namespace {

// Common part: where each strip starts, how many bytes it may take and how many rows it holds.
class StripSource : public TTIFFRowSource {
 public:
  StripSource(TStream& stream, const TTIFFDirectory& dir, size_t cacheSize, bool useByteCounts)
      : dir_(dir),
        size_(stream.Size()),
        rowBytes_(static_cast<size_t>(TIFFFileRowBytes(dir))),
        input_(stream, cacheSize),
        useByteCounts_(useByteCounts) {}

  void BeginStrip(uint32_t strip) override {
    int64_t position = dir_.Start + static_cast<int64_t>(dir_.StripOffsets[strip]);
    if (position > size_) TIFFFail(FormatMessage1(7, "StripOffsets"));
    int64_t length = size_ - position;
    // Uncompressed and PackBits data is taken as far as the rows need; the codecs with an
    // end marker are held to the strip's byte count where the file gives one.
    if (useByteCounts_ && strip < dir_.StripByteCounts.size() && dir_.StripByteCounts[strip] > 0)
      length = std::min<int64_t>(length, dir_.StripByteCounts[strip]);
    input_.Begin(position, length);
    uint64_t first = static_cast<uint64_t>(strip) * dir_.RowsPerStrip;
    uint64_t rows = std::min<uint64_t>(dir_.RowsPerStrip, dir_.Height - first);
    rowsGiven_ = 0;
    Started(static_cast<size_t>(rows * rowBytes_));
  }

 protected:
  virtual void Started(size_t /*stripBytes*/) {}
  const TTIFFDirectory& dir_;
  int64_t size_;
  size_t rowBytes_;
  size_t rowsGiven_ = 0;  // rows of the strip handed out
  TTIFFStripInput input_;
  bool useByteCounts_;
};

// Sources that decode a row at a time into a buffer of their own. The buffer is taken when
// the first row is decoded and is not cleared: only the bytes the data fills are ever touched.
class RowBufferSource : public StripSource {
 public:
  RowBufferSource(TStream& s, const TTIFFDirectory& d, size_t cacheSize, bool useByteCounts)
      : StripSource(s, d, cacheSize, useByteCounts) {}

 protected:
  uint8_t* Row() {
    if (!row_) row_.reset(new uint8_t[rowBytes_]);
    return row_.get();
  }

 private:
  std::unique_ptr<uint8_t[]> row_;
};

class RawSource : public RowBufferSource {
 public:
  RawSource(TStream& s, const TTIFFDirectory& d) : RowBufferSource(s, d, 64 * 1024, false) {}
  const uint8_t* NextRow() override {
    // A row the file cannot hold fails before its buffer is taken.
    if (input_.Available() < static_cast<int64_t>(rowBytes_)) TIFFEndOfData();
    uint8_t* row = Row();
    input_.Bytes(row, rowBytes_);
    return row;
  }
};

class PackBitsSource : public RowBufferSource {
 public:
  PackBitsSource(TStream& s, const TTIFFDirectory& d) : RowBufferSource(s, d, 64 * 1024, false) {}
  const uint8_t* NextRow() override {
    uint8_t* row = Row();
    PackBitsDecodeRow(input_, row, rowBytes_, y_++);
    return row;
  }
  void BeginStrip(uint32_t strip) override {
    RowBufferSource::BeginStrip(strip);
    y_ = static_cast<uint32_t>(static_cast<uint64_t>(strip) * dir_.RowsPerStrip);
  }

 private:
  uint32_t y_ = 0;
};

// Rows come out of the decoder's own buffer, which later codes copy from.
class LZWSource : public StripSource {
 public:
  LZWSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 64 * 1024, true) {}
  const uint8_t* NextRow() override {
    size_t start = rowBytes_ * rowsGiven_++, end = start + rowBytes_;
    if (lzw_.DecodeUntil(end, start) < end) TIFFEndOfData();
    return lzw_.At(start);
  }

 private:
  void Started(size_t stripBytes) override { lzw_.Begin(input_, stripBytes); }
  TTIFFLZWDecoder lzw_;
};

// Inflates into a buffer of a row and a megabyte, so that zlib runs its fast loop over long
// stretches; rows are handed out from there. The buffer is not cleared: only what the data
// fills is touched.
class DeflateSource : public StripSource {
 public:
  DeflateSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 64 * 1024, true) {
    if (inflateInit(&z_) != Z_OK) TIFFFail(FormatMessage1(31, "inflateInit"));
  }
  ~DeflateSource() override { inflateEnd(&z_); }

  const uint8_t* NextRow() override {
    if (filled_ - next_ < rowBytes_) Fill();
    const uint8_t* row = buffer_.get() + next_;
    next_ += rowBytes_;
    return row;
  }

 private:
  static constexpr size_t kStep = 1 << 20;

  void Started(size_t stripBytes) override {
    inflateReset(&z_);
    z_.avail_in = 0;
    left_ = stripBytes;
    next_ = filled_ = 0;
    if (!buffer_) {
      capacity_ = rowBytes_ + kStep;
      buffer_.reset(new uint8_t[capacity_]);
    }
  }

  // Moves the start of the next row to the front and inflates behind it, as far as the buffer
  // and the strip go; raises when the row cannot be completed.
  void Fill() {
    uint8_t* b = buffer_.get();
    std::memmove(b, b + next_, filled_ - next_);
    filled_ -= next_;
    next_ = 0;
    while (filled_ < rowBytes_) {
      size_t room = std::min(capacity_ - filled_, left_);
      if (room == 0 || (z_.avail_in == 0 && !Feed())) TIFFEndOfData();
      z_.next_out = b + filled_;
      z_.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT32_MAX));
      int ret = inflate(&z_, Z_NO_FLUSH);
      size_t got = static_cast<size_t>(z_.next_out - (b + filled_));
      filled_ += got;
      left_ -= got;
      if (ret == Z_STREAM_END && filled_ < rowBytes_) TIFFEndOfData();
      // With input and room left, anything but progress means broken data.
      if (ret != Z_OK && ret != Z_STREAM_END) TIFFFail(FormatMessage1(7, "Deflate data"));
    }
  }

  bool Feed() {
    const uint8_t* data;
    size_t n;
    if (!input_.Chunk(data, n)) return false;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    return true;
  }

  z_stream z_{};
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t left_ = 0;    // bytes of the strip still to inflate
  size_t next_ = 0;    // start of the next row in the buffer
  size_t filled_ = 0;  // inflated bytes in the buffer
};

}  // namespace

std::unique_ptr<TTIFFRowSource> MakeTIFFRowSource(TStream& stream, const TTIFFDirectory& dir) {
  std::unique_ptr<TTIFFRowSource> source;
  switch (dir.Compression) {
    case tcNone:
      return std::make_unique<RawSource>(stream, dir);
    case tcPackBits:
      return std::make_unique<PackBitsSource>(stream, dir);
    case tcLZW:
      source = std::make_unique<LZWSource>(stream, dir);
      break;
    case tcAdobeDeflate:
    case tcDeflate:
      source = std::make_unique<DeflateSource>(stream, dir);
      break;
    default:
      TIFFFail("Unsupported compression " + std::to_string(dir.Compression));
  }
  if (dir.Predictor <= 1) return source;
  if (dir.Predictor != 2 || dir.BitsPerSample[0] != 8) TIFFFail(FormatMessage1(7, "Predictor"));
  return source;
}

}  // namespace qv
