// LZW decoding of TIFF strips, in the standard bit order and in the old one that early
// TIFF writers used (low bit first, code width growing one code later).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class TTIFFStripInput;

// Decodes a strip into a buffer of its own. Every string of the table is a run of bytes
// already decoded, so the table holds only where each run starts and how long it is, and a
// code becomes its whole string in one copy. A Clear code empties the table, so the bytes the
// caller is done with are dropped from the buffer there: it holds about what was decoded since
// the last Clear, not the whole strip.
class TTIFFLZWDecoder {
 public:
  // Starts a strip of `stripBytes` decoded bytes: the table is cleared and the bit order is
  // taken from the first bytes.
  void Begin(TTIFFStripInput& in, size_t stripBytes);
  // Decodes until at least `until` bytes of the strip are there or the data ends; returns how
  // many there are (at most the strip's size). The caller no longer needs the bytes before
  // `keepFrom`. Raises on a code the table does not hold.
  size_t DecodeUntil(size_t until, size_t keepFrom);
  // Byte `at` of the strip, which must be one the caller still keeps.
  const uint8_t* At(size_t at) const { return out_.data() + (at - base_); }

 private:
  static constexpr uint32_t kClear = 256;
  static constexpr uint32_t kEndOfInformation = 257;
  static constexpr uint32_t kFirstFree = 258;
  static constexpr uint32_t kTableSize = 4096;
  // Room past the last string: short strings are copied sixteen bytes at a time.
  static constexpr size_t kSlack = 16;

  struct Entry {
    uint32_t start;   // where the string was decoded
    uint32_t length;  // its length
  };

  template <bool kOldOrder>
  void Run(size_t until);
  template <bool kOldOrder>
  bool Refill();
  bool NextChunk();
  void MakeRoom(size_t end);
  // Drops the bytes before keepFrom_ once they are worth moving the rest for; only while the
  // table is empty, since its entries point into the buffer.
  size_t Compact(size_t pos);

  TTIFFStripInput* in_ = nullptr;
  const uint8_t* next_ = nullptr;  // unread input of the current chunk
  const uint8_t* end_ = nullptr;
  bool oldBitOrder_ = false;
  uint64_t bits_ = 0;  // standard order: left-aligned; old order: right-aligned
  int bitCount_ = 0;
  uint32_t width_ = 9;
  uint32_t free_ = kFirstFree;
  bool havePrevious_ = false;
  size_t previousStart_ = 0;
  size_t previousLength_ = 0;
  bool ended_ = false;
  size_t stripBytes_ = 0;
  size_t base_ = 0;      // strip position of out_[0]
  size_t keepFrom_ = 0;  // strip position of the first byte the caller still needs
  size_t pos_ = 0;       // end of the decoded bytes in out_; may pass the strip by a string's tail
  std::vector<uint8_t> out_;
  std::array<Entry, kTableSize> table_{};
};

}  // namespace qv
