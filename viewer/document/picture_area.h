// Exact copies of a rectangle of a picture, in the picture's own format: crop, and the flips
// that act on the selection only, move pixel values (palette indices or colours) unchanged.
// No Qt: runs on a worker.
#pragma once

#include <memory>

namespace qv {

class TPixelGraphic;

struct TArea {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The part of `area` that lies on a width x height picture (empty when none).
TArea ClipArea(const TArea& area, int width, int height);

// A picture of the area's size with the source's colour resolution and palette holding the
// area's pixels. The area must lie on the source (see ClipArea).
std::unique_ptr<TPixelGraphic> CopyArea(TPixelGraphic& source, const TArea& area);

// Writes `piece` (same colour resolution as `target`) into the target with its top left at
// (left, top); what falls off the target is dropped.
void PasteArea(TPixelGraphic& target, int left, int top, TPixelGraphic& piece);

}  // namespace qv
