// LZW decoding of TIFF strips, in the standard bit order and in the old one that early
// TIFF writers used (low bit first, code width growing one code later).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

class TTIFFStripInput;

class TTIFFLZWDecoder {
 public:
  // Starts a strip: the table is cleared and the bit order is taken from the first bytes.
  void Begin(TTIFFStripInput& in);
  // Fills out[0..n) and returns how many bytes it could give: fewer only when the data ended.
  size_t Decode(uint8_t* out, size_t n);

 private:
  static constexpr int kClear = 256;
  static constexpr int kEndOfInformation = 257;
  static constexpr int kFirstFree = 258;
  static constexpr int kTableSize = 4096;

  void Reset();
  bool NextCode(int& code);
  bool NextInputByte(uint32_t& b);
  // Writes the string of `code` followed by `extra` bytes' worth of its first byte.
  void Emit(int code, bool repeatFirst, uint8_t* out, size_t n, size_t& produced);

  TTIFFStripInput* in_ = nullptr;
  bool oldBitOrder_ = false;
  std::array<uint8_t, 2> lead_{};  // the bytes read to tell the bit order
  int leadCount_ = 0;
  int leadPos_ = 0;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  int width_ = 9;
  int free_ = kFirstFree;
  int old_ = -1;
  bool ended_ = false;

  std::array<uint16_t, kTableSize> prefix_{};
  std::array<uint8_t, kTableSize> suffix_{};
  std::array<uint8_t, kTableSize> first_{};
  std::array<uint16_t, kTableSize> length_{};

  // Bytes of a string that did not fit into the previous call's output.
  std::array<uint8_t, kTableSize + 1> pending_{};
  size_t pendingPos_ = 0;
  size_t pendingLen_ = 0;
};

}  // namespace qv
