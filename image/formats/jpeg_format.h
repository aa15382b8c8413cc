// JPEG files (jpg, jpeg, jif) through libjpeg's version 6 interface.
#pragma once

#include <cstdint>

#include "image/formats/file_format.h"

namespace qv {

// The DCT methods of libjpeg, with its values.
enum TJPEGDCTMethod : uint8_t { dctAccurateInteger = 0, dctFastInteger = 1, dctFloat = 2 };

// Library-wide codec settings, read at every read or write.
extern TJPEGDCTMethod JPEGReadDCTMethod;   // accurate integer; FastRead graphics use the fast one
extern TJPEGDCTMethod JPEGWriteDCTMethod;  // floating point
extern int JPEGQuality;                    // 80, with baseline-compatible tables
extern bool JPEGProgressive;               // false: sequential files

class TJPGFileFormatReader : public TFileFormatReader {
 public:
  TJPGFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
  // Reads at 1/2, 1/4 or 1/8 scale when the result still covers minWidth x minHeight (as
  // shown, after any EXIF turn); returns the denominator used, 1 for a full-size read.
  int ReadAtLeast(TStream& stream, TPixelGraphic& graphic, int index, int minWidth,
                  int minHeight);
};

class TJPEGFileFormatReader : public TJPGFileFormatReader {
 public:
  TJPEGFileFormatReader();
};

class TJIFFileFormatReader : public TJPGFileFormatReader {
 public:
  TJIFFileFormatReader();
};

class TJPGFileFormatWriter : public TFileFormatWriter {
 public:
  TJPGFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

class TJPEGFileFormatWriter : public TJPGFileFormatWriter {
 public:
  TJPEGFileFormatWriter();
};

class TJIFFileFormatWriter : public TJPGFileFormatWriter {
 public:
  TJIFFileFormatWriter();
};

}  // namespace qv
