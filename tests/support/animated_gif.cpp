#include "animated_gif.h"

namespace qvtest {

std::string AnimatedGif(const std::vector<int>& colours, int delay, int loops) {
  std::string b("GIF89a");
  b += std::string("\x02\x00\x01\x00\x80\x00\x00", 7);  // 2 x 1, global table of 2
  b += std::string("\xff\x00\x00\x00\x00\xff", 6);      // red, blue
  if (loops >= 0) {
    b += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    b += char(loops & 255);
    b += char(loops >> 8);
    b += char(0);
  }
  for (int c : colours) {
    b += std::string("\x21\xf9\x04\x00", 4);
    b += char(delay & 255);
    b += char(delay >> 8);
    b += std::string("\x00\x00", 2);
    b += std::string("\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10);
    // Code size 2: clear (4), the pixel twice, end (5), three bits each.
    const int bits = 4 | (c << 3) | (c << 6) | (5 << 9);
    b += char(2);
    b += char(2);
    b += char(bits & 255);
    b += char(bits >> 8);
    b += char(0);
  }
  b += char(0x3b);
  return b;
}

}  // namespace qvtest
