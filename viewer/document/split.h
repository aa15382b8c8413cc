// The Split commands' pixel work: three pictures, one per colour component (red, green,
// blue; cyan, magenta, yellow; hue, saturation, value), grey or in the component's own
// colour. Every kind reads a 24-bit copy of the source, so a 1-, 4- or 8-bit picture is
// split as the colours it shows. No Qt: runs on a worker.
#pragma once

#include <array>
#include <functional>
#include <memory>

namespace qv {

class TPixelGraphic;

enum class TSplitKind { skRGBMono, skRGBFull, skCMYMono, skCMYFull, skHSV };

// Caption stems of the three new windows ("RValues", "GValues", "BValues", ...).
std::array<const char*, 3> SplitCaptions(TSplitKind kind);

// Integer hue 0..359, saturation and value 0..255.
struct THSV {
  int H = 0, S = 0, V = 0;
};
THSV HSVOf(int r, int g, int b);

// The three 24-bit component pictures. `progress(row, rows)` may return true to stop, which
// raises; a stopped split gives nothing.
std::array<std::unique_ptr<TPixelGraphic>, 3> SplitImage(
    TPixelGraphic& source, TSplitKind kind, const std::function<bool(int, int)>& progress = {});

}  // namespace qv
