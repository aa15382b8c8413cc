// HEIF files through libheif: HEIC (HEVC) and AVIF (AV1) pictures, read only. The primary
// image is read with the file's rotation, mirroring and cropping applied by libheif,
// transparency composed over the background colour, deeper samples reduced to 8 bits.
#pragma once

#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/formats/file_format.h"

namespace qv {

class EPGHEIFFileFormatReader : public EPixelGraphic {
 public:
  explicit EPGHEIFFileFormatReader(const std::string& message) : EPixelGraphic(message) {}
};

// One reader per extension; each recognises the major brands of its kind of file in the
// 'ftyp' box, so that a file is named for what it holds.
class THEIFFileFormatReader : public TFileFormatReader {
 public:
  THEIFFileFormatReader();
  bool CheckHeader(const THeader& header) override;
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  // From the container's boxes, without decoding: the size as shown (turned), the codec,
  // the bit depth and whether there is an alpha plane.
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;

 protected:
  std::vector<std::string> Brands;
};

class THEICFileFormatReader : public THEIFFileFormatReader {
 public:
  THEICFileFormatReader();
};

class TAVIFFileFormatReader : public THEIFFileFormatReader {
 public:
  TAVIFFileFormatReader();
};

}  // namespace qv
