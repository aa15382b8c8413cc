// Reading one scan from an opened SANE device: every frame (one RGB or grey frame, or the
// red, green and blue frames of a three-pass scanner), every depth (1, 8, 16 bits), rows
// of known or unknown count, each size checked before use. Internal to the scanner layer.
#pragma once

#include <cstdint>
#include <vector>

#include <sane/sane.h>

#include "platform/scanner.h"

namespace qv {

// The picture as it arrives: 8-bit RGB rows, top row first.
class TScanImage {
 public:
  int Width() const { return width_; }
  int Height() const { return rows_; }
  void SetWidth(int width) { width_ = width; }
  // Makes row `y` exist; false when that would pass the library's image size limit.
  bool EnsureRow(int y);
  uint8_t* Row(int y) { return rgb_.data() + size_t(y) * size_t(width_) * 3; }
  // Gives `target` the picture as a 24-bit image.
  void CopyTo(TPixelGraphic& target) const;

 private:
  int width_ = 0;
  int rows_ = 0;
  std::vector<uint8_t> rgb_;
};

// Starts the scan and reads every frame into `image`. Progress and abort go through the
// graphic's progress events; an abort cancels the scan.
TScanStatus ReadScan(SANE_Handle handle, TPixelGraphic& progress, TScanImage& image);

}  // namespace qv
