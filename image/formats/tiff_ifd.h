// Header and image file directory (IFD) parsing, shared by reading and information.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TStream;

extern const char kTIFFTag[];  // "TIFF: "
[[noreturn]] void TIFFFail(const std::string& text);

enum TTIFFCompressionCode : uint32_t {
  tcNone = 1,
  tcCCITT1D = 2,
  tcGroup3 = 3,
  tcGroup4 = 4,
  tcLZW = 5,
  tcOldJPEG = 6,
  tcAdobeDeflate = 8,
  tcPackBits = 32773,
  tcDeflate = 32946
};

enum TTIFFPhotometric : uint32_t {
  tpWhiteIsZero = 0,
  tpBlackIsZero = 1,
  tpRGB = 2,
  tpPalette = 3,
  tpSeparated = 5
};

// The tags of the chosen IFD that the codec reads; a missing tag reads as 0 or an empty list.
struct TTIFFDirectory {
  bool BigEndian = false;
  int64_t Start = 0;  // stream position of the header: every offset counts from here
  int ImageCount = 1;
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::vector<uint32_t> BitsPerSample;
  uint32_t Compression = 0;
  uint32_t Photometric = 0;
  uint32_t SamplesPerPixel = 0;
  uint32_t RowsPerStrip = 0;  // 0 with one strip offset already replaced by the height
  uint32_t PlanarConfiguration = 0;
  uint32_t Predictor = 0;
  std::vector<uint32_t> StripOffsets;
  std::vector<uint32_t> StripByteCounts;
  std::vector<uint32_t> ColorMap;  // empty when longer than any image can use
  uint32_t ColorMapCount = 0;       // the tag's value count

  uint32_t BitCountSum() const;
  // Strips the image needs at RowsPerStrip, in 64 bits.
  uint64_t StripsNeeded() const;
};

// Reads the header at the stream position, walks the pages when TIFFReadAllPages is set and
// reads image `index`'s directory with its checks. Raises EPGTIFFileFormatReader.
TTIFFDirectory ParseTIFFDirectory(TStream& stream, int index);

}  // namespace qv
