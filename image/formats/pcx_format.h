// ZSoft Paintbrush (PCX): a reader only. 1-bit, 16-colour four-plane, 8-bit with the
// trailing 256-colour palette and 24-bit three-plane images, run-length encoded.
#pragma once

#include "image/formats/file_format.h"

namespace qv {

class TPCXFileFormatReader : public TFileFormatReader {
 public:
  TPCXFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

}  // namespace qv
