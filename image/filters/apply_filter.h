// ApplyFilter: runs a filter from a source graphic into a target graphic, recolouring only
// the palette where that suffices and computing every pixel otherwise.
#pragma once

namespace qv {

class TPixelGraphic;
class TPGFilter;

// Threads used for 24-bit targets; 0 means one per processor. The result is the same for
// every count.
extern int FilterThreadCount;

// Filters source into target (which may be the source itself for colour filters only;
// otherwise raises EPGFilter). The target keeps its own colour resolution, except on the
// palette path, where it becomes a copy of the source with a filtered palette.
void ApplyFilter(TPixelGraphic& target, TPGFilter& filter, TPixelGraphic& source);

}  // namespace qv
