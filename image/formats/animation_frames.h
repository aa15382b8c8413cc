// The frames of an animated picture (GIF, WebP) ready to be shown one after another: read
// whole within a memory budget, each frame already a 24-bit picture, with the delays people
// see and the number of plays. Both programs' players take this.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TPixelGraphic;

// All frames together stay under this many bytes as read (RGBA); a larger animation is shown
// still.
constexpr uint64_t kAnimationBudgetBytes = 256ull << 20;

struct TAnimationFrames {
  TAnimationFrames();
  ~TAnimationFrames();
  TAnimationFrames(TAnimationFrames&&) noexcept;
  TAnimationFrames& operator=(TAnimationFrames&&) noexcept;

  int Width = 0, Height = 0;
  // Empty when the file does not animate. Uncovered (transparent) pixels show white.
  std::vector<std::unique_ptr<TPixelGraphic>> Pictures;
  std::vector<int> DelaysMs;  // as shown, one per frame
  int Plays = 1;              // 0: for ever
  bool TooLarge = false;      // beyond the budget or the library's limit

  size_t Count() const { return Pictures.size(); }
};

// True for the names whose files may animate (GIF, WebP).
bool MayAnimate(const std::string& fileName);

// Reads every frame of `fileName`. A file with one frame gives no frames; a file over
// `budget` gives none with TooLarge set; a damaged file gives none. `cancel`, when given and
// set meanwhile, stops the conversion early (the result is then empty). Never throws.
TAnimationFrames LoadAnimationFrames(const std::string& fileName,
                                     uint64_t budget = kAnimationBudgetBytes,
                                     const std::atomic<bool>* cancel = nullptr);

// A stored delay in hundredths of a second as shown: under 20 ms becomes 100 ms, as
// browsers do, so a file saying "as fast as possible" does not spin.
int ShownDelayMs(int hundredths);

// A copy of frame `index` for a view to own; an empty picture beyond the last.
std::unique_ptr<TPixelGraphic> FramePicture(const TAnimationFrames& frames, size_t index);

}  // namespace qv
