// PNG files through libpng (with zlib).
#pragma once

#include "image/formats/file_format.h"

namespace qv {

// Library-wide codec settings, read at every read or write.
extern bool PNGUseFileBackground;  // true: compose transparency against the file's bKGD colour
extern bool PNGWriteGamma;         // true: written files carry a gAMA chunk

class TPNGFileFormatReader : public TFileFormatReader {
 public:
  TPNGFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

class TPNGFileFormatWriter : public TFileFormatWriter {
 public:
  TPNGFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

}  // namespace qv
