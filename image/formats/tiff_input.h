// The compressed or raw bytes of one strip, read from the stream through a cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/core/stream.h"

namespace qv {

// Raises "TIFF: Unexpected end of file": a strip's data ended before its rows were complete.
[[noreturn]] void TIFFEndOfData();

class TTIFFStripInput {
 public:
  TTIFFStripInput(TStream& stream, size_t cacheSize) : stream_(stream), cache_(cacheSize) {}

  // The strip's data starts at stream position `position` and holds at most `length` bytes.
  void Begin(int64_t position, int64_t length) {
    stream_.SetPosition(position);
    left_ = std::max<int64_t>(length, 0);
    pos_ = len_ = 0;
  }

  uint8_t Byte() {
    if (pos_ == len_ && !Refill()) TIFFEndOfData();
    return cache_[pos_++];
  }

  // False at the end of the strip's data.
  bool NextByte(uint8_t& b) {
    if (pos_ == len_ && !Refill()) return false;
    b = cache_[pos_++];
    return true;
  }

  void Bytes(uint8_t* out, size_t n) {
    while (n > 0) {
      if (pos_ == len_ && !Refill()) TIFFEndOfData();
      size_t take = std::min(n, len_ - pos_);
      std::memcpy(out, cache_.data() + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
  }

  // Hands out every cached byte at once (for zlib); false at the end of the strip's data.
  bool Chunk(const uint8_t*& data, size_t& n) {
    if (pos_ == len_ && !Refill()) return false;
    data = cache_.data() + pos_;
    n = len_ - pos_;
    pos_ = len_;
    return true;
  }

 private:
  bool Refill() {
    size_t want = static_cast<size_t>(std::min<int64_t>(left_, static_cast<int64_t>(cache_.size())));
    len_ = want > 0 ? stream_.Read(cache_.data(), want) : 0;
    pos_ = 0;
    left_ = len_ > 0 ? left_ - static_cast<int64_t>(len_) : 0;
    return len_ > 0;
  }

  TStream& stream_;
  std::vector<uint8_t> cache_;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t left_ = 0;
};

}  // namespace qv
