// Truevision Targa: a reader for colour-mapped, true-colour and grey files (8, 16, 24 and 32
// bits, uncompressed or run-length encoded) and a writer for uncompressed 8-bit colour-mapped
// and 24-bit files. Targa has no signature: only the extension "tga" finds the reader.
#pragma once

#include "image/formats/file_format.h"

namespace qv {

class TTGAFileFormatReader : public TFileFormatReader {
 public:
  TTGAFileFormatReader();
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

class TTGAFileFormatWriter : public TFileFormatWriter {
 public:
  TTGAFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

}  // namespace qv
