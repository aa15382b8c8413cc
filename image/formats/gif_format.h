// The GIF reader and writer of the format framework: a thin bridge that hands images to and
// from the GIF codec as bitmaps in the BMP file layout.
#pragma once

#include "image/formats/file_format.h"

namespace qv {

class TGIFFileFormatReader : public TFileFormatReader {
 public:
  TGIFFileFormatReader();
  // The first three bytes add up to 214, as "GIF" does.
  bool CheckHeader(const THeader& header) override;
  // Indices 0 and 1 both read the first image; only what that image needs is decoded.
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  // The logical screen's size; ImageCount is the number of images in the file, counted
  // without decoding them.
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
};

class TGIFFileFormatWriter : public TFileFormatWriter {
 public:
  TGIFFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

}  // namespace qv
