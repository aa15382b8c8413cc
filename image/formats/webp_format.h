// WebP files through libwebp: still pictures lossy and lossless, the first frame (or any
// frame by index) of animations, transparency composed over the background colour; written
// lossy at a quality or lossless.
#pragma once

#include "image/core/exceptions.h"
#include "image/formats/file_format.h"

namespace qv {

class EPGWebPFileFormatReaderWriter : public EPixelGraphic {
 public:
  explicit EPGWebPFileFormatReaderWriter(const std::string& message) : EPixelGraphic(message) {}
};

// Library-wide codec settings, read at every write.
extern int WebPQuality;    // 0..100, 75 as cwebp; for lossless files the effort spent
extern bool WebPLossless;  // false: lossy files

class TWebPFileFormatReader : public TFileFormatReader {
 public:
  TWebPFileFormatReader();
  // "RIFF", four size bytes, "WEBP".
  bool CheckHeader(const THeader& header) override;
  // Index n > 0 reads the n-th frame of an animation as it is shown.
  void Read(TStream& stream, TPixelGraphic& graphic, int index) override;
  // From the file's chunk headers; ImageCount is the number of frames of an animation.
  void GetInfo(TStream& stream, int index, TImageInfo& info) override;
  // Still pictures decode scaled to 1/2, 1/4 or 1/8 when that still covers
  // minWidth x minHeight; returns the denominator used, 1 for a full-size read.
  int ReadAtLeast(TStream& stream, TPixelGraphic& graphic, int index, int minWidth, int minHeight);
};

class TWebPFileFormatWriter : public TFileFormatWriter {
 public:
  TWebPFileFormatWriter();
  void Write(TStream& stream, TPixelGraphic& graphic) override;
};

}  // namespace qv
