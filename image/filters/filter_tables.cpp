#include "image/filters/filter_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

TFilterTable PercentOffsetTable(int percent) {
  // 64 bits: any int setting stays exact before the clamp.
  int64_t offset = static_cast<int64_t>(percent) * 255 / 100;
  TFilterTable t;
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(std::clamp<int64_t>(i + offset, 0, 255));
  return t;
}

int WrapHueSetting(int degrees) {
  int64_t h = degrees % 360;  // the same as repeated steps of 360, without the loop
  if (h > 180) h -= 360;
  if (h < -180) h += 360;
  return static_cast<int>(h);
}

TFilterTable HueOffsetTable(int degrees) {
  int offset = WrapHueSetting(degrees) * 256 / 360;
  TFilterTable t;
  for (int i = 0; i < 256; ++i) {
    int v = i + offset;
    if (v < 0) v += 256;
    if (v > 255) v -= 256;
    t[i] = static_cast<uint8_t>(v);
  }
  return t;
}

double PowerOfFive(int position) { return std::pow(5.0, position / 100.0); }

}  // namespace qv
