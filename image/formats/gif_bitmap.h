// TGIFBitmap: the indexed bitmap the GIF codec exchanges with the rest of the library, one
// byte per pixel with a palette. It travels as a file in the BMP layout.
#pragma once

#include <cstdint>
#include <vector>

#include "image/formats/gif_image.h"

namespace qv {

class TStream;

class TGIFBitmap {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Refuses sizes over the library's image limit with EGIFError before allocating.
  void SetSize(int width, int height, uint8_t fill = 0);
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  std::vector<TGIFColor> Palette;

  // A BMP file of 8 bits per pixel with the palette (at least one entry), rows bottom-up.
  void SaveToStream(TStream& stream) const;
  // A BMP file with a 40-byte information header, 1, 4 or 8 bits per pixel, uncompressed;
  // anything else raises EGIFError "Object type not supported for operation".
  void LoadFromStream(TStream& stream);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;  // rows top to bottom
};

// The colours a frame's indices stand for: its local map, else the global one, padded with
// black so that every index the frame holds has an entry. A file without any colour table
// gets a grey ramp.
std::vector<TGIFColor> GIFFramePalette(const TGIFHeader& header, const TGIFSubImage& frame);

}  // namespace qv
