// Reading one scan from an opened SANE device: every frame (one RGB or grey frame, or the
// red, green and blue frames of a three-pass scanner), every depth (1, 8, 16 bits), rows
// of known or unknown count, each size checked before use. Internal to the scanner layer.
#pragma once

#include <cstdint>
#include <functional>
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

// The four driver calls a scan makes; a test can stand in for a driver with them.
struct TSaneCalls {
  std::function<SANE_Status()> start;
  std::function<SANE_Status(SANE_Parameters*)> parameters;
  std::function<SANE_Status(SANE_Byte*, SANE_Int, SANE_Int*)> read;
  std::function<void()> cancel;

  static TSaneCalls Of(SANE_Handle handle);
};

// Starts the scan and reads every frame into `image`. Progress and abort go through the
// graphic's progress events; an abort cancels the scan.
TScanStatus ReadScan(const TSaneCalls& driver, TPixelGraphic& progress, TScanImage& image);

}  // namespace qv
