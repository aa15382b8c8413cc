// The BMP family (bmp, dib, rle): the library's native format.
#pragma once

#include "image/formats/file_format.h"

namespace qv {

// Recognises BMP files by their leading 'B' and 'M' and reads the single picture or its details.
class TBMPFileFormatReader : public TFileFormatReader {
 public:
  TBMPFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

// Reads exactly as the BMP reader, under the dib extension.
class TDIBFileFormatReader : public TBMPFileFormatReader {
 public:
  TDIBFileFormatReader();
};

// The same again under the rle extension.
class TRLEFileFormatReader : public TDIBFileFormatReader {
 public:
  TRLEFileFormatReader();
};

class TBMPFileFormatWriter : public TFileFormatWriter {
 public:
  TBMPFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

// Writes exactly what the BMP writer writes.
class TDIBFileFormatWriter : public TBMPFileFormatWriter {
 public:
  TDIBFileFormatWriter();
};

}  // namespace qv
