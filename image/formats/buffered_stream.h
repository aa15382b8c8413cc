// Buffered input and output for the codecs that work a byte at a time (PCX lines, portable
// anymap text, Targa run-length packets). When the stream has nothing left, the reader's next
// byte raises the format's own exception E with its "Unexpected end of file" text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/core/stream.h"

namespace qv {

template <class E>
class TBufferedReader {
 public:
  // The size of the buffer changes nothing but the number of stream calls.
  static constexpr size_t kBufferSize = 64 * 1024;

  TBufferedReader(TStream& stream, std::string endOfFileMessage)
      : stream_(stream),
        message_(std::move(endOfFileMessage)),
        position_(stream.Position()),
        size_(stream.Size()),
        buffer_(kBufferSize) {}

  uint8_t Byte() {
    if (pos_ == len_) Refill();
    return buffer_[pos_++];
  }

  // Copies n bytes; raises when the stream ends first.
  void Bytes(uint8_t* out, size_t n) {
    while (n > 0) {
      if (pos_ == len_) Refill();
      size_t take = std::min(n, len_ - pos_);
      std::memcpy(out, buffer_.data() + pos_, take);
      pos_ += take;
      out += take;
      n -= take;
    }
  }

  // True when no byte is left, in the buffer or in the stream.
  bool AtEnd() const { return pos_ == len_ && position_ >= size_; }

  // Bytes still to come: those in the buffer and those the stream has not yet given.
  int64_t Remaining() const {
    return static_cast<int64_t>(len_ - pos_) + std::max<int64_t>(size_ - position_, 0);
  }

  [[noreturn]] void Fail() const { throw E(message_); }

 private:
  void Refill() {
    int64_t left = size_ - position_;
    size_t want = left > 0 ? static_cast<size_t>(std::min<int64_t>(left, kBufferSize)) : 0;
    len_ = want > 0 ? stream_.Read(buffer_.data(), want) : 0;
    pos_ = 0;
    position_ += static_cast<int64_t>(len_);
    if (len_ == 0) {
      position_ = size_;
      Fail();
    }
  }

  TStream& stream_;
  std::string message_;
  int64_t position_;  // stream position after the buffered bytes
  int64_t size_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

// Collects output in a buffer and writes it to the stream when full and at Flush.
class TBufferedWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  explicit TBufferedWriter(TStream& stream) : stream_(stream) { buffer_.reserve(kBufferSize); }

  void Put(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (buffer_.size() + n > kBufferSize) Flush();
    if (n >= kBufferSize) {
      stream_.Write(p, n);
      return;
    }
    buffer_.insert(buffer_.end(), p, p + n);
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void Put(char c) {
    if (buffer_.size() == kBufferSize) Flush();
    buffer_.push_back(static_cast<uint8_t>(c));
  }

  void Flush() {
    if (!buffer_.empty()) stream_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  TStream& stream_;
  std::vector<uint8_t> buffer_;
};

}  // namespace qv
