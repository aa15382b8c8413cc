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
// code becomes its whole string in one copy.
class TTIFFLZWDecoder {
 public:
  // Starts a strip of `stripBytes` decoded bytes: the table is cleared and the bit order is
  // taken from the first bytes.
  void Begin(TTIFFStripInput& in, size_t stripBytes);
  // Decodes until at least `until` bytes of the strip are there or the data ends; returns how
  // many there are (at most the strip's size). Raises on a code the table does not hold.
  size_t DecodeUntil(size_t until);
  // The strip's decoded bytes.
  const uint8_t* Data() const { return out_.data(); }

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
  size_t pos_ = 0;  // decoded so far; may pass stripBytes_ by the tail of a string
  std::vector<uint8_t> out_;
  std::array<Entry, kTableSize> table_{};
};

}  // namespace qv
