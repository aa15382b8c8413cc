// The EXIF orientation of a photograph: how the stored pixels must be turned and mirrored
// to look as the camera meant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class TPixelGraphic;

// Library-wide: JPEG files load turned as their EXIF orientation says. On by default.
extern bool JPEGExifOrientation;

// The orientation (1..8) in the payload of an APP1 marker ("Exif\0\0" and a TIFF structure),
// or 0 when it carries none or is damaged.
int ExifOrientation(const uint8_t* data, size_t size);

// Orientations 5..8 turn the picture by a quarter, swapping width and height.
constexpr bool OrientationSwapsAxes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Turns and mirrors an 8- or 24-bit graphic from orientation `orientation` to upright.
// Orientation 1 and values outside 2..8 leave it unchanged.
void ApplyOrientation(TPixelGraphic& graphic, int orientation);

}  // namespace qv
