#include "image/formats/tiff_strips.h"

#include <zlib.h>

#include "image/core/messages.h"
#include "image/core/stream.h"
#include "image/formats/tiff_ifd.h"
#include "image/formats/tiff_input.h"
#include "image/formats/tiff_lzw.h"
#include "image/formats/tiff_packbits.h"

namespace qv {

void TIFFEndOfData() { TIFFFail(GetMessage(32)); }

namespace {

// Common part: where each strip starts and how many bytes it may take.
class StripSource : public TTIFFRowSource {
 public:
  StripSource(TStream& stream, const TTIFFDirectory& dir, size_t cacheSize, bool useByteCounts)
      : dir_(dir), size_(stream.Size()), input_(stream, cacheSize), useByteCounts_(useByteCounts) {}

  void BeginStrip(uint32_t strip) override {
    int64_t position = dir_.Start + static_cast<int64_t>(dir_.StripOffsets[strip]);
    if (position > size_) TIFFFail(FormatMessage1(7, "StripOffsets"));
    int64_t length = size_ - position;
    // Uncompressed and PackBits data is taken as far as the rows need; the codecs with an
    // end marker are held to the strip's byte count where the file gives one.
    if (useByteCounts_ && strip < dir_.StripByteCounts.size() && dir_.StripByteCounts[strip] > 0)
      length = std::min<int64_t>(length, dir_.StripByteCounts[strip]);
    input_.Begin(position, length);
    Started();
  }

 protected:
  virtual void Started() {}
  const TTIFFDirectory& dir_;
  int64_t size_;
  TTIFFStripInput input_;
  bool useByteCounts_;
};

class RawSource : public StripSource {
 public:
  RawSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 64 * 1024, false) {}
  void ReadRow(uint8_t* row, size_t rowBytes, uint32_t) override { input_.Bytes(row, rowBytes); }
};

class PackBitsSource : public StripSource {
 public:
  PackBitsSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 4096, false) {}
  void ReadRow(uint8_t* row, size_t rowBytes, uint32_t y) override {
    PackBitsDecodeRow(input_, row, rowBytes, y);
  }
};

class LZWSource : public StripSource {
 public:
  LZWSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 64 * 1024, true) {}
  void ReadRow(uint8_t* row, size_t rowBytes, uint32_t) override {
    if (lzw_.Decode(row, rowBytes) < rowBytes) TIFFEndOfData();
  }

 private:
  void Started() override { lzw_.Begin(input_); }
  TTIFFLZWDecoder lzw_;
};

class DeflateSource : public StripSource {
 public:
  DeflateSource(TStream& s, const TTIFFDirectory& d) : StripSource(s, d, 64 * 1024, true) {
    if (inflateInit(&z_) != Z_OK) TIFFFail(FormatMessage1(31, "inflateInit"));
  }
  ~DeflateSource() override { inflateEnd(&z_); }

  void ReadRow(uint8_t* row, size_t rowBytes, uint32_t) override {
    z_.next_out = row;
    z_.avail_out = static_cast<uInt>(rowBytes);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !Feed()) TIFFEndOfData();
      int ret = inflate(&z_, Z_NO_FLUSH);
      if (ret == Z_STREAM_END && z_.avail_out > 0) TIFFEndOfData();
      // With input and room left, anything but progress means broken data.
      if (ret != Z_OK && ret != Z_STREAM_END) TIFFFail(FormatMessage1(7, "Deflate data"));
    }
  }

 private:
  void Started() override {
    inflateReset(&z_);
    z_.avail_in = 0;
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
};

// Horizontal differencing: each 8-bit sample was stored as the difference to the same
// sample of the pixel on its left.
class PredictorSource : public TTIFFRowSource {
 public:
  PredictorSource(std::unique_ptr<TTIFFRowSource> inner, size_t samples)
      : inner_(std::move(inner)), samples_(samples) {}
  void BeginStrip(uint32_t strip) override { inner_->BeginStrip(strip); }
  void ReadRow(uint8_t* row, size_t rowBytes, uint32_t y) override {
    inner_->ReadRow(row, rowBytes, y);
    for (size_t i = samples_; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samples_]);
  }

 private:
  std::unique_ptr<TTIFFRowSource> inner_;
  size_t samples_;
};

}  // namespace

std::unique_ptr<TTIFFRowSource> MakeTIFFRowSource(TStream& stream, const TTIFFDirectory& dir) {
  std::unique_ptr<TTIFFRowSource> source;
  switch (dir.Compression) {
    case tcNone: return std::make_unique<RawSource>(stream, dir);
    case tcPackBits: return std::make_unique<PackBitsSource>(stream, dir);
    case tcLZW: source = std::make_unique<LZWSource>(stream, dir); break;
    case tcAdobeDeflate:
    case tcDeflate: source = std::make_unique<DeflateSource>(stream, dir); break;
    default: TIFFFail("Unsupported compression " + std::to_string(dir.Compression));
  }
  if (dir.Predictor <= 1) return source;
  if (dir.Predictor != 2 || dir.BitsPerSample[0] != 8) TIFFFail(FormatMessage1(7, "Predictor"));
  return std::make_unique<PredictorSource>(std::move(source), dir.SamplesPerPixel);
}

}  // namespace qv
