// Fetching the rows of a TIFF image strip by strip, whatever the compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

class TStream;
struct TTIFFDirectory;

class TTIFFRowSource {
 public:
  virtual ~TTIFFRowSource() = default;
  // Moves to strip `strip`: checks its offset against the stream and starts reading there.
  virtual void BeginStrip(uint32_t strip) = 0;
  // The strip's next row as the file stores it (still differenced where the file uses the
  // predictor), valid until the next call. Raises when the data is broken or short.
  virtual const uint8_t* NextRow() = 0;
};

// The source for the directory's compression (none, PackBits, LZW, Deflate). The directory
// must outlive it.
std::unique_ptr<TTIFFRowSource> MakeTIFFRowSource(TStream& stream, const TTIFFDirectory& dir);

// True when the rows are stored as horizontal differences (predictor 2 with LZW or Deflate).
bool TIFFRowsDifferenced(const TTIFFDirectory& dir);

// Bytes of one stored row.
uint64_t TIFFFileRowBytes(const TTIFFDirectory& dir);

}  // namespace qv
