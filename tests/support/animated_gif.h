// A tiny animated GIF built byte by byte, for the players' tests: 2 x 1 pixels, one frame per
// entry of `colours` (0 red, 1 blue), each with `delay` hundredths of a second, and a looping
// block with `loops` repeats unless `loops` is negative.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

std::string AnimatedGif(const std::vector<int>& colours, int delay, int loops);

}  // namespace qvtest
