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
  // Fills the next row of the strip (image row y); raises when the data is broken or short.
  virtual void ReadRow(uint8_t* row, size_t rowBytes, uint32_t y) = 0;
};

// The source for the directory's compression (none, PackBits, LZW, Deflate), with the
// horizontal predictor undone where the directory asks for it. The directory must outlive it.
std::unique_ptr<TTIFFRowSource> MakeTIFFRowSource(TStream& stream, const TTIFFDirectory& dir);

}  // namespace qv
