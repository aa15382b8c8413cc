// The pixel work of the Image menu's filter and effect commands, as the document's worker
// runs it: on the whole picture, or on a 24-bit copy of the selected part that then goes
// back into the picture (which keeps its own colour resolution). No Qt widgets here.
#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "effects/dialogs/effect_catalog.h"

namespace qv {

class TPixelGraphic;
class TPGFilter;

// Reports progress (step of max) and asks whether to stop.
using TFilterProgress = std::function<void(int32_t step, int32_t max, bool& abort)>;

// A 24-bit copy of `rect` of `image`.
std::unique_ptr<TPixelGraphic> SelectionImage(TPixelGraphic& image, const QRect& rect);
// Writes `part` into `image` at the rectangle's corner, at most the rectangle's size.
void PutSelectionImage(TPixelGraphic& image, const QRect& rect, TPixelGraphic& part);

// The part of the image a selection covers; empty without a selection (the whole image).
QRect EffectiveRegion(const TPixelGraphic& image, const QRect& selection);

// A colour filter in place: on the whole image (palette images get a filtered palette), or
// on a 24-bit copy of the region that is written back.
void ApplyColorFilterTo(TPixelGraphic& image, TPGFilter& filter, const QRect& selection,
                        const TFilterProgress& progress = {});
// A convolution into a new 24-bit image of the source's size: the whole image's result is
// returned (it replaces the image); a region's result is written back into `image` and null
// is returned.
std::unique_ptr<TPixelGraphic> ApplyConvFilterTo(TPixelGraphic& image, TPGFilter& filter,
                                                 const QRect& selection,
                                                 const TFilterProgress& progress = {});
// An effect on a 24-bit copy: the whole image becomes 24-bit; a region's result is written
// back into the image, which keeps its resolution. `result`, when given, is the effect's
// finished result for the image or region (computed by the preview) and is used as it is.
void ApplyEffectTo(TPixelGraphic& image, const TEffectSpec& spec, const TEffectSettings& settings,
                   const QRect& selection, std::unique_ptr<TPixelGraphic> result = nullptr);

}  // namespace qv
