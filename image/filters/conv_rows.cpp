/*
 * Produces whole output rows of a TConvFilter. The constructor lists the non-zero taps, the weight
 * sum of each kernel row and the columns whose kernel lies inside the image. From the smallest and
 * largest possible channel sum it chooses 16-bit wrapping sums, 32-bit sums or the per-pixel rule,
 * then tabulates sum to channel value. Row sends border columns, and any row with no usable
 * interior, through TConvFilter::Convolve, and the rest through vector sums. Where only some
 * kernel rows lie inside, sums go through ChannelValue with those rows' weights instead of the
 * table. Row only reads state set by the constructor.
 */
#include "image/filters/conv_rows.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "image/filters/conv_filter.h"

namespace qv {

namespace {

// Above this many entries the table would cost more to build than it saves.
constexpr int64_t kMaxTable = int64_t{1} << 20;

// Vectors of the compilers' own extension (GCC and clang), so the sums stay in registers
// on every target without writing processor-specific code.
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint8_t U8x4 __attribute__((vector_size(4)));
typedef int32_t I32x4 __attribute__((vector_size(16)));

// Loads 8 unaligned bytes and zero-extends them to 16-bit lanes.
inline U16x8 Widen8(const uint8_t* p) {
  U8x8 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, U16x8);
}

// Loads 4 unaligned bytes and zero-extends them to 32-bit lanes.
inline I32x4 Widen4(const uint8_t* p) {
  U8x4 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, I32x4);
}

// Sums over all taps for n consecutive bytes, 32 at a time with the four partial vectors
// kept in registers across the taps; the remainder byte by byte. 16-bit sums wrap.
void SumWrap16(const std::vector<const uint8_t*>& sources, const std::vector<int32_t>& weights,
               size_t n, uint16_t* out) {
  const size_t taps = sources.size();
  size_t j = 0;
  for (; j + 32 <= n; j += 32) {
    U16x8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
    for (size_t t = 0; t < taps; ++t) {
      const uint8_t* s = sources[t] + j;
      // A negative weight becomes its value modulo 2^16, e.g. -1 as 65535. Since all arithmetic
      // wraps, the low 16 bits of the sum still come out right.
      const uint16_t w = static_cast<uint16_t>(weights[t]);
      const U16x8 k = {w, w, w, w, w, w, w, w};
      a0 += k * Widen8(s);
      a1 += k * Widen8(s + 8);
      a2 += k * Widen8(s + 16);
      a3 += k * Widen8(s + 24);
    }
    std::memcpy(out + j, &a0, sizeof a0);
    std::memcpy(out + j + 8, &a1, sizeof a1);
    std::memcpy(out + j + 16, &a2, sizeof a2);
    std::memcpy(out + j + 24, &a3, sizeof a3);
  }
  // 32-bit arithmetic truncated to 16 bits gives the same low bits as the vector path.
  for (; j < n; ++j) {
    uint32_t a = 0;
    for (size_t t = 0; t < taps; ++t) a += static_cast<uint32_t>(weights[t]) * sources[t][j];
    out[j] = static_cast<uint16_t>(a);
  }
}

// The same with exact 32-bit sums, 16 bytes at a time.
void SumInt32(const std::vector<const uint8_t*>& sources, const std::vector<int32_t>& weights,
              size_t n, int32_t* out) {
  const size_t taps = sources.size();
  size_t j = 0;
  // Every partial sum lies between 255·(sum of negative weights) and 255·(sum of positive
  // weights), which the constructor keeps within int32.
  for (; j + 16 <= n; j += 16) {
    I32x4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
    for (size_t t = 0; t < taps; ++t) {
      const uint8_t* s = sources[t] + j;
      const int32_t w = weights[t];
      const I32x4 k = {w, w, w, w};
      a0 += k * Widen4(s);
      a1 += k * Widen4(s + 4);
      a2 += k * Widen4(s + 8);
      a3 += k * Widen4(s + 12);
    }
    std::memcpy(out + j, &a0, sizeof a0);
    std::memcpy(out + j + 4, &a1, sizeof a1);
    std::memcpy(out + j + 8, &a2, sizeof a2);
    std::memcpy(out + j + 12, &a3, sizeof a3);
  }
  for (; j < n; ++j) {
    int32_t a = 0;
    for (size_t t = 0; t < taps; ++t) a += weights[t] * sources[t][j];
    out[j] = a;
  }
}

}  // namespace

TConvRows::TConvRows(const TConvFilter& filter, const std::vector<int32_t>& kernel,
                     std::vector<const uint8_t*> rows, int width)
    : filter_(filter),
      rows_(std::move(rows)),
      width_(width),
      height_(static_cast<int>(rows_.size())),
      kernelHeight_(filter.Height()) {
  const int kw = filter.Width();
  // Per-row weight sums give the divisor when only some kernel rows lie inside the image.
  rowSums_.assign(kernelHeight_, 0);
  int64_t positive = 0, negative = 0;
  for (int r = 0; r < kernelHeight_; ++r)
    for (int c = 0; c < kw; ++c) {
      int32_t k = kernel[c + static_cast<size_t>(r) * kw];
      if (k == 0) continue;
      // 3·c is the byte offset, since each pixel takes three bytes.
      taps_.push_back({r, 3 * c, k});
      rowSums_[r] += k;
      (k > 0 ? positive : negative) += k;
    }
  for (int64_t s : rowSums_) fullSum_ += s;
  // Interior columns x satisfy x + XOffset >= 0 and x + XOffset + kw - 1 < width. Example: width
  // 10, kw 3, XOffset -1 gives columns 1..8.
  int64_t left = std::max<int64_t>(0, -static_cast<int64_t>(filter.XOffset));
  int64_t right = std::min<int64_t>(width_, static_cast<int64_t>(width_) - filter.XOffset - kw + 1);
  // With no interior column both stay 0, and Row uses the per-pixel rule.
  if (left < right) {
    interiorLeft_ = static_cast<int>(left);
    interiorRight_ = static_cast<int>(right);
  }
  // The smallest sum puts 255 under every negative tap and 0 under every positive one. Example:
  // weights -1, 4, -1 give lowest -510 and span 1530, so Wrap16.
  lowest_ = 255 * negative;
  span_ = 255 * (positive - negative);
  // Wider sums leave sums_ at PerPixel.
  if (span_ < 65536)
    sums_ = Sums::Wrap16;
  else if (255 * std::max(positive, -negative) <= INT32_MAX)
    sums_ = Sums::Int32;
  BuildTable();
}

void TConvRows::BuildTable() {
  if (sums_ == Sums::Wrap16) {
    // A span below 65536 means each wrapped 16-bit index comes from exactly one true sum.
    table_.assign(65536, 0);
    for (int64_t a = lowest_; a <= lowest_ + span_; ++a)
      table_[static_cast<uint16_t>(a)] = filter_.ChannelValue(a, fullSum_);
  } else if (sums_ == Sums::Int32 && span_ < kMaxTable) {
    table_.resize(static_cast<size_t>(span_) + 1);
    for (int64_t a = lowest_; a <= lowest_ + span_; ++a)
      table_[static_cast<size_t>(a - lowest_)] = filter_.ChannelValue(a, fullSum_);
  }
}

void TConvRows::Row(int y, uint8_t* bgr) const {
  int64_t top = static_cast<int64_t>(y) + filter_.YOffset;  // source row under kernel row 0
  // Example: y=0, YOffset=-1 gives top=-1, so kernel row 0 is off the image and rowLo=1.
  int rowLo = static_cast<int>(std::clamp<int64_t>(-top, 0, kernelHeight_));
  int rowHi = static_cast<int>(std::clamp<int64_t>(height_ - top, 0, kernelHeight_));
  if (sums_ == Sums::PerPixel || interiorLeft_ >= interiorRight_ || rowLo >= rowHi) {
    for (int x = 0; x < width_; ++x) {
      TRGB c = filter_.Convolve(x, y);
      bgr[3 * x] = static_cast<uint8_t>(GetBValue(c));
      bgr[3 * x + 1] = static_cast<uint8_t>(GetGValue(c));
      bgr[3 * x + 2] = static_cast<uint8_t>(GetRValue(c));
    }
    return;
  }
  Border(y, bgr);
  Interior(y, rowLo, rowHi, bgr);
}

void TConvRows::Border(int y, uint8_t* bgr) const {
  auto put = [&](int x) {
    TRGB c = filter_.Convolve(x, y);
    bgr[3 * x] = static_cast<uint8_t>(GetBValue(c));
    bgr[3 * x + 1] = static_cast<uint8_t>(GetGValue(c));
    bgr[3 * x + 2] = static_cast<uint8_t>(GetRValue(c));
  };
  for (int x = 0; x < interiorLeft_; ++x) put(x);
  for (int x = interiorRight_; x < width_; ++x) put(x);
}

void TConvRows::Interior(int y, int rowLo, int rowHi, uint8_t* bgr) const {
  int64_t top = static_cast<int64_t>(y) + filter_.YOffset;
  // The byte of the source column under kernel column 0 for output column interiorLeft_. It is
  // non-negative because interiorLeft_ >= -XOffset.
  size_t firstByte = 3 * static_cast<size_t>(static_cast<int64_t>(interiorLeft_) + filter_.XOffset);
  std::vector<const uint8_t*> sources;
  std::vector<int32_t> weights;
  int64_t weightSum = 0;
  for (const Tap& t : taps_) {
    if (t.row < rowLo || t.row >= rowHi) continue;
    sources.push_back(rows_[static_cast<size_t>(top + t.row)] + firstByte + t.byteOffset);
    weights.push_back(t.weight);
  }
  for (int r = rowLo; r < rowHi; ++r) weightSum += rowSums_[r];
  // The table was built with fullSum_, the divisor only when every kernel row lies inside.
  bool whole = rowLo == 0 && rowHi == kernelHeight_;
  uint8_t* out = bgr + 3 * static_cast<size_t>(interiorLeft_);
  // Bytes, not pixels: taps move by whole pixels, so each channel byte is summed on its own.
  size_t n = 3 * static_cast<size_t>(interiorRight_ - interiorLeft_);
  if (sums_ == Sums::Wrap16) {
    std::vector<uint16_t> sums(n);
    SumWrap16(sources, weights, n, sums.data());
    // A partial kernel needs its own divisor. Decode16 moves the wrapped sum back into the window
    // that starts at lowest_.
    if (whole)
      for (size_t j = 0; j < n; ++j) out[j] = table_[sums[j]];
    else
      for (size_t j = 0; j < n; ++j) out[j] = filter_.ChannelValue(Decode16(sums[j]), weightSum);
  } else {
    std::vector<int32_t> sums(n);
    SumInt32(sources, weights, n, sums.data());
    // table_ is empty when the span reached kMaxTable.
    if (whole && !table_.empty())
      for (size_t j = 0; j < n; ++j) out[j] = table_[static_cast<size_t>(sums[j] - lowest_)];
    else
      for (size_t j = 0; j < n; ++j) out[j] = filter_.ChannelValue(sums[j], weightSum);
  }
}

}  // namespace qv
