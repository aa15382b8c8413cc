// Anti-alias and the split and Gaussian blurs: in-place averages whose later pixels read
// earlier, already averaged ones.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/bitmap_effects.h"

namespace qv {

void AntiAlias(const TBitmapView& bitmap) {
  AntiAliasRect(bitmap, 0, 0, bitmap.Width(), bitmap.Height());
}

void AntiAliasRect(const TBitmapView& bitmap, int x1, int y1, int x2, int y2) {
  if (bitmap.Empty()) return;
  int left = std::max(1, std::min(x1, x2)), right = std::min(bitmap.Width() - 2, std::max(x1, x2));
  int top = std::max(1, std::min(y1, y2)), bottom = std::min(bitmap.Height() - 2, std::max(y1, y2));
  if (left > right) return;  // also keeps 3 x left from overflowing for corners far outside
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* above = bitmap.Row(y - 1);
    const uint8_t* below = bitmap.Row(y + 1);
    uint8_t* row = bitmap.Row(y);
    for (int i = 3 * left; i < 3 * (right + 1); ++i)
      row[i] = static_cast<uint8_t>((above[i] + below[i] + row[i - 3] + row[i + 3]) >> 2);
  }
}

namespace {

int ClampIndex(int64_t v, int size) {
  return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1));
}

// The sample index below and above i at distance `amount`: i - amount, or i when that is
// negative; i + amount, or size - i when that is past the end; then kept inside.
int LowSample(int64_t i, int64_t amount, int size) {
  return ClampIndex(i - amount < 0 ? i : i - amount, size);
}
int HighSample(int64_t i, int64_t amount, int size) {
  return ClampIndex(i + amount >= size ? size - i : i + amount, size);
}

struct TSplitColumns {
  std::vector<int> left, right;      // byte offsets of each column's two samples
  int plainBegin = 0, plainEnd = 0;  // columns whose samples are simply x -+ amount
};

TSplitColumns SplitColumns(int width, int amount) {
  TSplitColumns cols;
  cols.left.resize(width);
  cols.right.resize(width);
  for (int x = 0; x < width; ++x) {
    cols.left[x] = 3 * LowSample(x, amount, width);
    cols.right[x] = 3 * HighSample(x, amount, width);
  }
  if (amount > 0 && 2 * static_cast<int64_t>(amount) < width) {
    cols.plainBegin = amount;
    cols.plainEnd = width - amount;
  }
  return cols;
}

// A row whose samples all lie in other rows: nothing read is written, so any order serves.
void SplitRowFromOthers(const uint8_t* up, const uint8_t* down, uint8_t* out,
                        const TSplitColumns& cols, int width, int amount) {
  auto one = [&](int x) {
    int l = cols.left[x], r = cols.right[x];
    for (int c = 0; c < 3; ++c)
      out[3 * x + c] =
          static_cast<uint8_t>((up[l + c] + down[l + c] + up[r + c] + down[r + c]) >> 2);
  };
  for (int x = 0; x < cols.plainBegin; ++x) one(x);
  // Only set when 2 x amount < width, so 3 x amount cannot overflow.
  int shift = cols.plainEnd > cols.plainBegin ? 3 * amount : 0;
  for (int i = 3 * cols.plainBegin; i < 3 * cols.plainEnd; ++i)
    out[i] = static_cast<uint8_t>(
        (up[i - shift] + down[i - shift] + up[i + shift] + down[i + shift]) >> 2);
  for (int x = std::max(cols.plainBegin, cols.plainEnd); x < width; ++x) one(x);
}

// A row that samples itself: pixels are read as they stand when their turn comes.
void SplitRowFromItself(uint8_t* up, uint8_t* down, uint8_t* out, const TSplitColumns& cols,
                        int width) {
  for (int x = 0; x < width; ++x) {
    int l = cols.left[x], r = cols.right[x];
    for (int c = 0; c < 3; ++c)
      out[3 * x + c] =
          static_cast<uint8_t>((up[l + c] + down[l + c] + up[r + c] + down[r + c]) >> 2);
  }
}

}  // namespace

void SplitBlur(const TBitmapView& bitmap, int amount) {
  if (amount == 0 || bitmap.Empty()) return;
  int w = bitmap.Width(), h = bitmap.Height();
  TSplitColumns cols = SplitColumns(w, amount);
  for (int y = 0; y < h; ++y) {
    int up = LowSample(y, amount, h), down = HighSample(y, amount, h);
    if (up != y && down != y)
      SplitRowFromOthers(bitmap.Row(up), bitmap.Row(down), bitmap.Row(y), cols, w, amount);
    else
      SplitRowFromItself(bitmap.Row(up), bitmap.Row(down), bitmap.Row(y), cols, w);
  }
}

void GaussianBlur(const TBitmapView& bitmap, int amount) {
  for (int64_t i = 0; i <= amount; ++i) SplitBlur(bitmap, 3);
}

}  // namespace qv
