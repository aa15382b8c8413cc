// Converting a copy of a graphic to the colour resolution a writer can store.
#pragma once

#include <memory>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;
class TFileFormatWriter;

// A new graphic holding source's image in resolution `target` (a dithered or nearest-colour
// copy with default settings), sharing source's progress events.
std::unique_ptr<TPixelGraphic> ConvertToColorResolution(TPixelGraphic& source,
                                                        TColorResolution current,
                                                        TColorResolution target,
                                                        const TFileFormatWriter& writer);

}  // namespace qv
