// convert's colour options: --bits, --palette, --colors and --no-dither.
#pragma once

#include <memory>

namespace qv {
class TPixelGraphic;
}

namespace qvtool {

struct Args;

// True when the command line asks for a colour reduction.
bool WantsColorReduction(const Args& args);
// A copy of source in the bit depth and palette the options ask for; UsageError for
// combinations that cannot be met (a palette larger than the depth holds, ...).
std::unique_ptr<qv::TPixelGraphic> ReduceColors(qv::TPixelGraphic& source, const Args& args);

}  // namespace qvtool
