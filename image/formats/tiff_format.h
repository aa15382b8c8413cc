// The TIFF family (tif, tiff): strip images in bilevel, grey, palette, RGB and CMYK form.
#pragma once

#include <cstdint>

#include "image/formats/file_format.h"

namespace qv {

// Library-wide TIFF settings, set when the library starts and only read by the codec.
enum TTIFFResolutionUnit : uint8_t { truNone = 1, truInch = 2, truCentimetre = 3 };

struct TTIFFRational {
  uint32_t Numerator;
  uint32_t Denominator;
};

extern bool TIFFReadAllPages;       // walk the IFD chain to count and address pages
extern int TIFFMaxPages;            // page limit of that walk
extern uint16_t TIFFCompression;    // writer: 1 none or 32773 PackBits
extern bool TIFFWriteCMYK;          // writer stores 24-bit images as CMYK
extern bool TIFFWhiteIsZero;        // writer stores bilevel and grey images as WhiteIsZero
extern bool TIFFBigEndian;          // writer byte order "MM"
extern TTIFFResolutionUnit TIFFResolutionUnit;
extern TTIFFRational TIFFXResolution;
extern TTIFFRational TIFFYResolution;

class TTIFFileFormatReader : public TFileFormatReader {
 public:
  TTIFFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

class TTIFFFileFormatReader : public TTIFFileFormatReader {
 public:
  TTIFFFileFormatReader();
};

// Writes one IFD per WriteImage, chained after the previous one; Write holds one image.
class TTIFFileFormatWriter : public TFileFormatWriter {
 public:
  TTIFFileFormatWriter();
  void BeginWrite(TStream& stream) override;
  void WriteImage(TStream& stream, TPixelGraphic& graphic) override;
  void EndWrite(TStream& stream) override;

 private:
  int64_t start_ = 0;          // stream position of the header; file offsets count from here
  int64_t nextIFDField_ = -1;  // where the offset of the next IFD goes
};

class TTIFFFileFormatWriter : public TTIFFileFormatWriter {
 public:
  TTIFFFileFormatWriter();
};

}  // namespace qv
