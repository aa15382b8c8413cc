// Buffered byte input over a stream for the GIF loader: peeks, single bytes and short-read
// aware block reads, without a virtual call per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class TStream;

class TGIFInput {
 public:
  explicit TGIFInput(TStream& stream);
  // Leaves the stream at the logical position (right after the last byte consumed).
  ~TGIFInput();
  TGIFInput(const TGIFInput&) = delete;
  TGIFInput& operator=(const TGIFInput&) = delete;

  // The next byte without consuming it; -1 at the end of the stream.
  int Peek();
  // The next byte; -1 at the end of the stream.
  int Byte();
  // Reads up to n bytes and returns how many there were.
  size_t Read(uint8_t* out, size_t n);
  // Skips up to n bytes and returns how many there were.
  size_t Skip(size_t n);

  int64_t Position() const { return bufferStart_ + static_cast<int64_t>(pos_); }
  int64_t Size() const { return size_; }
  void SetPosition(int64_t position);

 private:
  bool Fill();

  TStream& stream_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0, end_ = 0;
  int64_t bufferStart_ = 0;  // stream position of buffer_[0]
  int64_t size_ = 0;
};

}  // namespace qv
