// Pixel work of the undo history, on plain memory so that a worker can read the document's
// picture while the window keeps it: where two pictures differ, whether one is the other
// mirrored, and copies of rectangles in and out. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// A rectangle of image pixels; right and bottom exclusive.
struct TPixelRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool operator==(const TPixelRect&) const = default;
};

// Read-only rows of a picture in the library's layout (bottom-up, padded rows).
struct TRaster {
  const uint8_t* Bits = nullptr;
  size_t Stride = 0;
  int Width = 0, Height = 0, BitCount = 24;
  const uint8_t* Row(int y) const { return Bits + size_t(Height - 1 - y) * Stride; }
};
TRaster RasterOf(const TPixelGraphic& graphic);

// Everything of a picture but its pixels: resolution, palette and the settings the library
// keeps with it. Taken on the GUI thread, so a worker never asks the shown picture for it.
struct TLook {
  int BitCountNum = 3;
  TPaletteIdent Ident = pTrueColor;
  std::vector<TRGB> Palette;
  uint32_t BackgroundPixel = 0, TransparentColor = 0;
  bool Dither = true, DitherErrorLimitAuto = true, DitherErrorLimitSoft = true;
  uint8_t DitherErrorLimit = 32, RotateMode = 1;
  double Gamma = 0;
  TStretchMode StretchMode = smPrecise;
  TPGWarningAction ReadWarningAction = pgwaOKCancelBox, SaveColorResWarningAction = pgwaOKCancelBox;
  bool RangeCheck = false, Transparent = false, UseColorMap = true, RGBWeighting = true;
  bool operator==(const TLook&) const = default;
};
TLook LookOf(const TPixelGraphic& graphic);
void ApplyLook(const TLook& look, TPixelGraphic& graphic);

// A new picture with the raster's pixels and the look.
std::unique_ptr<TPixelGraphic> MakeGraphic(const TRaster& raster, const TLook& look);

// The smallest rectangle outside which two rasters of one size and depth agree; empty when
// they are equal.
TPixelRect DifferingArea(const TRaster& a, const TRaster& b);

// Whether `b` is `a` with `area` mirrored left-right (or top-bottom), given that the two
// agree outside the area.
bool IsMirrorOf(const TRaster& a, const TRaster& b, const TPixelRect& area, bool leftRight);
void MirrorArea(TPixelGraphic& graphic, const TPixelRect& area, bool leftRight);

// Copies a w x h block of pixel values from (fromX, fromY) of `source` to (toX, toY) of
// `target`; both of one depth, the block inside both.
void CopyPixels(TPixelGraphic& target, int toX, int toY, const TRaster& source, int fromX,
                int fromY, int width, int height);
// The area's pixel values as a picture of their own (same depth, no palette).
std::unique_ptr<TPixelGraphic> ExtractArea(const TRaster& source, int bitCountNum,
                                           const TPixelRect& area);

}  // namespace qv
