#include "image/formats/color_conversion.h"

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"

namespace qv {

// Colour reduction is not available yet, so a save that needs it refuses cleanly.
std::unique_ptr<TPixelGraphic> ConvertToColorResolution(TPixelGraphic&, TColorResolution current,
                                                        TColorResolution,
                                                        const TFileFormatWriter& writer) {
  throw EPGCannotWriteColorRes(FormatMessage2(18, writer.FormatName, ColorResolutionText(current)));
}

}  // namespace qv
