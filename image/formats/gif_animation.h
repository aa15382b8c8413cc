// The frames of an animated GIF as they are shown one after another, for playing it.
#pragma once

#include <cstdint>
#include <vector>

#include "image/formats/gif_image.h"

namespace qv {

class TStream;

struct TGIFAnimationFrame {
  // Width x Height x 4 bytes red, green, blue, alpha; rows top to bottom. Pixels that no
  // image has covered, or that a disposal cleared, are transparent black.
  std::vector<uint8_t> RGBA;
  int Delay = 0;  // hundredths of a second as stored; 0 when the file gives none
};

struct TGIFAnimation {
  int Width = 0, Height = 0;  // the logical screen
  int LoopCount = -1;         // -1 without a looping block, 0 for ever, else as stored
  std::vector<TGIFAnimationFrame> Frames;
};

// Reads a whole GIF, decoding one image at a time. Images without a delay are drawn
// together with the images that follow them, up to the next image with a delay (or the
// last); a looping file that has no delay anywhere shows every image as a frame of its own.
// Disposal: 2 clears the image's area to transparent, 3 restores what was there before.
// The frames kept may not exceed the library's image limit together, nor `maxBytes` when it
// is given (EGIFError), so a player can hold a smaller budget without decoding beyond it.
TGIFAnimation LoadGIFAnimation(TStream& stream, const TGIFWarningEvent& warning = {},
                               uint64_t maxBytes = 0);

}  // namespace qv
