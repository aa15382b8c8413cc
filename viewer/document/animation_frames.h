// The frames of an animated picture for the document window's player: decoded whole on a
// worker within a memory budget, with the delays people see and the number of plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/formats/gif_animation.h"

namespace qv {

class TPixelGraphic;

// All frames together stay under this many bytes (RGBA); a larger animation is shown still.
constexpr uint64_t kAnimationBudgetBytes = 256ull << 20;

struct TAnimationFrames {
  int Width = 0, Height = 0;
  std::vector<TGIFAnimationFrame> Frames;  // empty when the file does not animate
  std::vector<int> DelaysMs;               // as shown, one per frame
  int Plays = 1;                           // 0: for ever
  bool TooLarge = false;                   // beyond the budget or the library's limit
};

// True for the names whose files may animate (GIF, WebP).
bool MayAnimate(const std::string& fileName);

// Reads every frame of `fileName`. A file with one frame gives no frames; a file over
// `budget` gives none with TooLarge set; a damaged file gives none. Never throws.
TAnimationFrames LoadAnimationFrames(const std::string& fileName,
                                     uint64_t budget = kAnimationBudgetBytes);

// A stored delay in hundredths of a second as shown: under 20 ms becomes 100 ms, as
// browsers do, so a file saying "as fast as possible" does not spin.
int ShownDelayMs(int hundredths);

// A frame as a 24-bit picture; uncovered (transparent) pixels show white.
std::unique_ptr<TPixelGraphic> FramePicture(const TAnimationFrames& frames, size_t index);

}  // namespace qv
