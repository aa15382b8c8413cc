// The frames of an animated WebP as they are shown one after another, in the form the GIF
// player takes (TGIFAnimation), so that one player serves both formats.
#pragma once

#include "image/formats/gif_animation.h"

namespace qv {

class TStream;

// Reads a whole WebP file: every frame composed on the canvas as libwebp's animation decoder
// shows it (a still picture gives one frame). Delays are rounded to hundredths of a second;
// LoopCount is the file's (0 for ever). All frames together may not exceed the library's
// image limit (EPGWebPFileFormatReaderWriter).
TGIFAnimation LoadWebPAnimation(TStream& stream);

}  // namespace qv
