#include "image/formats/tiff_lzw.h"

#include <algorithm>
#include <cstring>

#include "image/core/messages.h"
#include "image/formats/tiff_ifd.h"
#include "image/formats/tiff_input.h"

namespace qv {

namespace {

uint64_t Load64BigEndian(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

uint64_t Load64LittleEndian(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Copies a string of at most sixteen bytes that ends at or before dst: both halves are loaded
// before anything is stored, so bytes past the string's end may be overwritten freely.
void CopyShort(uint8_t* dst, const uint8_t* src) {
  uint64_t a, b;
  std::memcpy(&a, src, 8);
  std::memcpy(&b, src + 8, 8);
  std::memcpy(dst, &a, 8);
  std::memcpy(dst + 8, &b, 8);
}

[[noreturn]] void BadCode() {
  TIFFFail(FormatMessage1(7, "LZW code"));
}

}  // namespace

void TTIFFLZWDecoder::Begin(TTIFFStripInput& in, size_t stripBytes) {
  in_ = &in;
  next_ = end_ = nullptr;
  bits_ = 0;
  bitCount_ = 0;
  width_ = 9;
  free_ = kFirstFree;
  havePrevious_ = false;
  ended_ = false;
  stripBytes_ = stripBytes;
  base_ = keepFrom_ = pos_ = 0;
  // A standard stream starts with a Clear code high bit first (0x80); the old order puts
  // its low bits first, giving a zero byte followed by one with bit 0 set.
  uint8_t lead[2];
  int n = 0;
  while (n < 2 && (next_ != end_ || NextChunk())) lead[n++] = *next_++;
  oldBitOrder_ = n == 2 && lead[0] == 0 && (lead[1] & 1);
  // The two bytes read start the bit buffer.
  for (int i = 0; i < n; ++i, bitCount_ += 8)
    bits_ |= oldBitOrder_ ? uint64_t{lead[i]} << bitCount_ : uint64_t{lead[i]} << (56 - bitCount_);
}

bool TTIFFLZWDecoder::NextChunk() {
  size_t n = 0;
  const uint8_t* data = nullptr;
  if (!in_->Chunk(data, n)) return false;
  next_ = data;
  end_ = data + n;
  return true;
}

// Fills the bit buffer to at least 57 bits where the input allows: eight bytes at once inside
// a chunk, one at a time across chunk ends. False when no more input is left.
template <bool kOldOrder>
bool TTIFFLZWDecoder::Refill() {
  if (end_ - next_ >= 8) {
    if (kOldOrder)
      bits_ |= Load64LittleEndian(next_) << bitCount_;
    else
      bits_ |= Load64BigEndian(next_) >> bitCount_;
    next_ += (63 - bitCount_) >> 3;
    bitCount_ |= 56;
    return true;
  }
  while (bitCount_ <= 56) {
    if (next_ == end_ && !NextChunk()) return bitCount_ > 0;
    uint64_t b = *next_++;
    bits_ |= kOldOrder ? b << bitCount_ : b << (56 - bitCount_);
    bitCount_ += 8;
  }
  return true;
}

void TTIFFLZWDecoder::MakeRoom(size_t end) {
  if (end + kSlack <= out_.size()) return;
  // Grows with what is decoded, so broken data claiming a huge strip costs no memory.
  size_t size =
      std::min(std::max<size_t>(2 * out_.size(), 64 * 1024), stripBytes_ + 2 * kTableSize);
  size = std::max(size, end + kSlack);
  out_.resize(size);
}

size_t TTIFFLZWDecoder::Compact(size_t pos) {
  constexpr size_t kWorthMoving = 64 * 1024;
  if (keepFrom_ < base_ + kWorthMoving) return pos;
  size_t drop = std::min(keepFrom_ - base_, pos);
  std::memmove(out_.data(), out_.data() + drop, pos - drop);
  base_ += drop;
  return pos - drop;
}

template <bool kOldOrder>
void TTIFFLZWDecoder::Run(size_t until) {
  // The state lives in locals for the loop and goes back to the members at every exit.
  uint64_t bits = bits_;
  int bitCount = bitCount_;
  uint32_t width = width_, free = free_;
  size_t pos = pos_, prevStart = previousStart_, prevLength = previousLength_;
  bool havePrevious = havePrevious_;
  auto save = [&] {
    bits_ = bits;
    bitCount_ = bitCount;
    width_ = width;
    free_ = free;
    pos_ = pos;
    previousStart_ = prevStart;
    previousLength_ = prevLength;
    havePrevious_ = havePrevious;
  };
  until -= base_;
  while (pos < until) {
    if (bitCount < static_cast<int>(width)) {
      bits_ = bits;
      bitCount_ = bitCount;
      bool more = Refill<kOldOrder>();
      bits = bits_;
      bitCount = bitCount_;
      if (!more || bitCount < static_cast<int>(width)) {  // the data ends without a code
        ended_ = true;
        break;
      }
    }
    uint32_t code;
    if (kOldOrder) {
      code = static_cast<uint32_t>(bits) & ((1u << width) - 1);
      bits >>= width;
    } else {
      code = static_cast<uint32_t>(bits >> (64 - width));
      bits <<= width;
    }
    bitCount -= static_cast<int>(width);

    size_t length;
    if (code >= kFirstFree) {
      if (code < free) {
        const Entry e = table_[code];
        length = e.length;
        if (pos + length + kSlack > out_.size()) {
          save();
          MakeRoom(pos + length);
        }
        uint8_t* out = out_.data();
        if (length <= kSlack)
          CopyShort(out + pos, out + e.start);
        else
          std::memcpy(out + pos, out + e.start, length);
      } else if (code == free && havePrevious) {
        // The string being defined: the previous one and its own first byte.
        length = prevLength + 1;
        if (pos + length + kSlack > out_.size()) {
          save();
          MakeRoom(pos + length);
        }
        uint8_t* out = out_.data();
        if (prevLength <= kSlack)
          CopyShort(out + pos, out + prevStart);
        else
          std::memcpy(out + pos, out + prevStart, prevLength);
        out[pos + prevLength] = out[prevStart];
      } else {
        save();
        BadCode();
      }
    } else if (code < kClear) {
      length = 1;
      if (pos + 1 + kSlack > out_.size()) {
        save();
        MakeRoom(pos + 1);
      }
      out_[pos] = static_cast<uint8_t>(code);
    } else if (code == kClear) {
      width = 9;
      free = kFirstFree;
      havePrevious = false;
      size_t kept = Compact(pos);
      until -= pos - kept;
      pos = kept;
      continue;
    } else {
      ended_ = true;
      break;
    }
    if (havePrevious && free < kTableSize) {
      // The previous string followed by this one's first byte lies just before `pos + 1`.
      table_[free] = {static_cast<uint32_t>(prevStart), static_cast<uint32_t>(prevLength + 1)};
      ++free;
      // The standard order widens the codes one entry early; the old order does not.
      if (free >= (1u << width) - (kOldOrder ? 0 : 1) && width < 12) ++width;
    }
    prevStart = pos;
    prevLength = length;
    havePrevious = true;
    pos += length;
  }
  save();
}

size_t TTIFFLZWDecoder::DecodeUntil(size_t until, size_t keepFrom) {
  until = std::min(until, stripBytes_);
  keepFrom_ = std::max(keepFrom_, std::min(keepFrom, base_ + pos_));
  if (!ended_ && base_ + pos_ < until) {
    // Table positions are 32-bit: a strip must fit.
    if (stripBytes_ > 0xFFFF0000u) TIFFFail(FormatMessage1(27, "StripByteCounts"));
    if (oldBitOrder_)
      Run<true>(until);
    else
      Run<false>(until);
  }
  return std::min(base_ + pos_, stripBytes_);
}

}  // namespace qv
