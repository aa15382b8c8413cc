#include "image/filters/conv_rows.h"

#include <algorithm>
#include <climits>

#include "image/filters/conv_filter.h"

namespace qv {

namespace {

// Above this many entries the table would cost more to build than it saves.
constexpr int64_t kMaxTable = int64_t{1} << 20;

// Sums a block of bytes at a time so that the partial sums stay in the first-level cache;
// the inner loop is plain enough for the compiler to vectorise.
template <typename Acc, typename Emit>
void SumTaps(const std::vector<const uint8_t*>& sources, const std::vector<int32_t>& weights,
             size_t n, Emit&& emit) {
  constexpr size_t kBlock = 1024;
  alignas(64) Acc acc[kBlock];
  for (size_t start = 0; start < n; start += kBlock) {
    size_t len = std::min(kBlock, n - start);
    std::fill(acc, acc + len, Acc(0));
    for (size_t t = 0; t < sources.size(); ++t) {
      const uint8_t* s = sources[t] + start;
      const Acc k = static_cast<Acc>(weights[t]);
      for (size_t j = 0; j < len; ++j) acc[j] = static_cast<Acc>(acc[j] + k * s[j]);
    }
    emit(start, acc, len);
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
  rowSums_.assign(kernelHeight_, 0);
  int64_t positive = 0, negative = 0;
  for (int r = 0; r < kernelHeight_; ++r)
    for (int c = 0; c < kw; ++c) {
      int32_t k = kernel[c + static_cast<size_t>(r) * kw];
      if (k == 0) continue;
      taps_.push_back({r, 3 * c, k});
      rowSums_[r] += k;
      (k > 0 ? positive : negative) += k;
    }
  for (int64_t s : rowSums_) fullSum_ += s;
  int64_t left = std::max<int64_t>(0, -static_cast<int64_t>(filter.XOffset));
  int64_t right = std::min<int64_t>(width_, static_cast<int64_t>(width_) - filter.XOffset - kw + 1);
  if (left < right) {
    interiorLeft_ = static_cast<int>(left);
    interiorRight_ = static_cast<int>(right);
  }
  lowest_ = 255 * negative;
  span_ = 255 * (positive - negative);
  if (span_ < 65536)
    sums_ = Sums::Wrap16;
  else if (255 * std::max(positive, -negative) <= INT32_MAX)
    sums_ = Sums::Int32;
  BuildTable();
}

void TConvRows::BuildTable() {
  if (sums_ == Sums::Wrap16) {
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
  bool whole = rowLo == 0 && rowHi == kernelHeight_;
  uint8_t* out = bgr + 3 * static_cast<size_t>(interiorLeft_);
  size_t n = 3 * static_cast<size_t>(interiorRight_ - interiorLeft_);
  if (sums_ == Sums::Wrap16) {
    SumTaps<uint16_t>(sources, weights, n, [&](size_t at, const uint16_t* acc, size_t len) {
      if (whole)
        for (size_t j = 0; j < len; ++j) out[at + j] = table_[acc[j]];
      else
        for (size_t j = 0; j < len; ++j)
          out[at + j] = filter_.ChannelValue(Decode16(acc[j]), weightSum);
    });
  } else {
    bool table = whole && !table_.empty();
    SumTaps<int32_t>(sources, weights, n, [&](size_t at, const int32_t* acc, size_t len) {
      if (table)
        for (size_t j = 0; j < len; ++j) out[at + j] = table_[static_cast<size_t>(acc[j] - lowest_)];
      else
        for (size_t j = 0; j < len; ++j) out[at + j] = filter_.ChannelValue(acc[j], weightSum);
    });
  }
}

}  // namespace qv
