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

// Strips usually follow one another in the file: a strip that starts inside the bytes already
// cached is served from there, without seeking or reading again.
class TTIFFStripInput {
 public:
  TTIFFStripInput(TStream& stream, size_t cacheSize) : stream_(stream), cache_(cacheSize) {}

  // The strip's data starts at stream position `position` and holds at most `length` bytes.
  void Begin(int64_t position, int64_t length) {
    end_ = position + std::max<int64_t>(length, 0);
    if (position >= base_ && position <= base_ + static_cast<int64_t>(filled_)) {
      pos_ = static_cast<size_t>(position - base_);
    } else {
      base_ = position;
      filled_ = pos_ = 0;
    }
    Limit();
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

  // Bytes of the strip's data still to come, as far as the strip's length says.
  int64_t Available() const { return end_ - (base_ + static_cast<int64_t>(pos_)); }

  // Hands out every cached byte at once (for zlib); false at the end of the strip's data.
  bool Chunk(const uint8_t*& data, size_t& n) {
    if (pos_ == len_ && !Refill()) return false;
    data = cache_.data() + pos_;
    n = len_ - pos_;
    pos_ = len_;
    return true;
  }

 private:
  // The strip's bytes in the cache end at len_.
  void Limit() {
    int64_t strip = std::max<int64_t>(end_ - base_, 0);
    len_ = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(filled_), strip));
  }

  bool Refill() {
    int64_t at = base_ + static_cast<int64_t>(pos_);
    if (at >= end_) return false;
    if (pos_ == filled_) {  // the cache is used up: read on from here
      if (at != streamAt_) stream_.SetPosition(at);
      base_ = at;
      pos_ = 0;
      filled_ = stream_.Read(cache_.data(), cache_.size());
      streamAt_ = at + static_cast<int64_t>(filled_);
    }
    Limit();
    return pos_ < len_;
  }

  TStream& stream_;
  std::vector<uint8_t> cache_;
  int64_t base_ = 0;       // stream position of cache_[0]
  size_t filled_ = 0;      // bytes of the stream in the cache
  size_t pos_ = 0;         // next byte to hand out
  size_t len_ = 0;         // end of the current strip's bytes in the cache
  int64_t end_ = 0;        // stream position where the strip's data ends
  int64_t streamAt_ = -1;  // where the stream stands after the last read
};

}  // namespace qv
