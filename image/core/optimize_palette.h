// Palettes chosen for an image's own colours: median cut over a 5-6-5 histogram for
// true-colour sources, an octree over the palette for palette sources.
#pragma once

namespace qv {

class TPixelGraphic;

// Sets target's palette to at most `count` colours (1..256) chosen for source's pixels,
// followed by the 16 system colours when withSystemColors is set (they take 16 of the
// `count` places). An empty source, or no place left for chosen colours, gives the system
// palette. Reports the counting pass through target's progress events; an abort uses the
// pixels counted so far.
void OptimizePalette(TPixelGraphic& target, TPixelGraphic& source, int count,
                     bool withSystemColors);

}  // namespace qv
