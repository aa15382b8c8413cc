#include "image/formats/gif_lzw_decoder.h"

#include "image/formats/gif_image.h"

namespace qv {

namespace {

constexpr uint32_t kTableSize = 4096;
constexpr int kMaxCodeWidth = 12;

// Codes are packed least significant bit first; a 64-bit buffer is topped up a byte at a time.
class TCodeReader {
 public:
  TCodeReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  // False when the data holds fewer than width more bits.
  bool Next(int width, uint32_t& code) {
    if (bits_ < width) {
      Refill();
      if (bits_ < width) return false;
    }
    code = static_cast<uint32_t>(acc_) & ((1u << width) - 1);
    acc_ >>= width;
    bits_ -= width;
    return true;
  }

 private:
  void Refill() {
    while (bits_ <= 56 && p_ < end_) {
      acc_ |= static_cast<uint64_t>(*p_++) << bits_;
      bits_ += 8;
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

// The string table. Every entry's prefix is a smaller code, so chains always end at a root
// and are exactly Length long: walking them can neither loop nor leave the table.
struct TStringTable {
  uint16_t Prefix[kTableSize];
  uint8_t Suffix[kTableSize];
  uint8_t First[kTableSize];
  uint16_t Length[kTableSize];

  explicit TStringTable(uint32_t clear) {
    for (uint32_t c = 0; c < clear; ++c) {
      Prefix[c] = 0;
      // Roots above 255 (code sizes 9..11) cannot be 8-bit indices; they keep the low byte.
      Suffix[c] = First[c] = static_cast<uint8_t>(c);
      Length[c] = 1;
    }
  }

  // Writes the string of code at out[pos ..], dropping what would lie at or past count.
  size_t Write(uint32_t code, uint8_t* out, size_t pos, size_t count) const {
    size_t len = Length[code];
    if (len == 1) {
      out[pos] = Suffix[code];
      return pos + 1;
    }
    size_t end = pos + len;
    if (end > count) {
      for (size_t skip = end - count; skip > 0; --skip) code = Prefix[code];
      end = count;
    }
    uint8_t* dst = out + end - 1;
    for (uint8_t* stop = out + pos; dst > stop; --dst) {
      *dst = Suffix[code];
      code = Prefix[code];
    }
    *dst = Suffix[code];
    return end;
  }
};

[[noreturn]] void Corrupt() {
  throw EGIFError(gif_text::kCircularEntry);
}

}  // namespace

void CheckGIFCodeSize(int minCodeSize) {
  if (minCodeSize < 1 || minCodeSize > 11) Corrupt();
}

TLZWDecodeResult DecodeGIFLZW(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out,
                              size_t count) {
  CheckGIFCodeSize(minCodeSize);
  TLZWDecodeResult result;
  if (count == 0) return result;
  const uint32_t clear = 1u << minCodeSize, endCode = clear + 1;
  TStringTable table(clear);
  TCodeReader reader(data, size);
  uint32_t next = clear + 2;
  int width = minCodeSize + 1;
  int32_t prev = -1;
  size_t pos = 0;
  for (;;) {
    uint32_t code;
    if (!reader.Next(width, code)) {
      result.Underrun = true;
      break;
    }
    if (code == clear) {
      next = clear + 2;
      width = minCodeSize + 1;
      prev = -1;
      continue;
    }
    if (code == endCode) break;
    if (code > next || (prev < 0 && code >= next)) Corrupt();
    if (prev >= 0) {
      // The new entry is the previous string plus the first index of this one; for the code
      // that is being defined right now (code == next) that is the previous string's first.
      uint8_t first = code < next ? table.First[code] : table.First[prev];
      if (next < kTableSize) {
        table.Prefix[next] = static_cast<uint16_t>(prev);
        table.Suffix[next] = first;
        table.First[next] = table.First[prev];
        table.Length[next] = static_cast<uint16_t>(table.Length[prev] + 1);
        ++next;
      }
    }
    if (next >= (1u << width) && width < kMaxCodeWidth) ++width;
    pos = table.Write(code, out, pos, count);
    prev = static_cast<int32_t>(code);
    if (pos == count) break;
  }
  result.Pixels = pos;
  return result;
}

}  // namespace qv
