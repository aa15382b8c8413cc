// The two-pass separable resampler of the resize command: horizontally from the source into
// an intermediate bitmap of the target's width, then vertically into the target.
#pragma once

#include "effects/bitmap_view.h"
#include "effects/resample_kernels.h"
#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// The three progress events of whoever shows the work; each is called with no sender.
// Abort is not consulted: a resample always runs to the end.
struct TResampleProgress {
  TNotifyEvent OnProgressStart;
  TPGProgressEvent OnProgress;
  TNotifyEvent OnProgressEnd;
};

// Scales the whole source to the size the target already has, with kernel `filter` of
// support `width`. Raises std::runtime_error "Source bitmap too small" for an empty source
// (progress start and end are still reported); a target of width or height 0 gets nothing.
void Resample(const TBitmapView& source, const TBitmapView& target, TFilterProc filter, float width,
              const TResampleProgress* owner = nullptr);

// The same on graphics: both become 24-bit first; the target keeps its size.
void Resample(TPixelGraphic& source, TPixelGraphic& target, const TResampleFilter& filter,
              const TResampleProgress* owner = nullptr);

}  // namespace qv
