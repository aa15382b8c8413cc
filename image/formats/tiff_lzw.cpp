#include "image/formats/tiff_lzw.h"

#include <algorithm>
#include <cstring>

#include "image/core/messages.h"
#include "image/formats/tiff_ifd.h"
#include "image/formats/tiff_input.h"

namespace qv {

void TTIFFLZWDecoder::Begin(TTIFFStripInput& in) {
  in_ = &in;
  for (int i = 0; i < 256; ++i) {
    suffix_[i] = first_[i] = static_cast<uint8_t>(i);
    length_[i] = 1;
    prefix_[i] = 0;
  }
  Reset();
  bits_ = 0;
  bitCount_ = 0;
  ended_ = false;
  pendingPos_ = pendingLen_ = 0;
  // A standard stream starts with a Clear code high bit first (0x80); the old order puts
  // its low bits first, giving a zero byte followed by one with bit 0 set.
  leadCount_ = leadPos_ = 0;
  uint8_t b;
  while (leadCount_ < 2 && in.NextByte(b)) lead_[leadCount_++] = b;
  oldBitOrder_ = leadCount_ == 2 && lead_[0] == 0 && (lead_[1] & 1);
}

void TTIFFLZWDecoder::Reset() {
  width_ = 9;
  free_ = kFirstFree;
  old_ = -1;
}

bool TTIFFLZWDecoder::NextInputByte(uint32_t& b) {
  if (leadPos_ < leadCount_) {
    b = lead_[leadPos_++];
    return true;
  }
  uint8_t v;
  if (!in_->NextByte(v)) return false;
  b = v;
  return true;
}

bool TTIFFLZWDecoder::NextCode(int& code) {
  while (bitCount_ < width_) {
    uint32_t b;
    if (!NextInputByte(b)) return false;
    if (oldBitOrder_)
      bits_ |= b << bitCount_;
    else
      bits_ = (bits_ << 8) | b;
    bitCount_ += 8;
  }
  uint32_t mask = (1u << width_) - 1;
  if (oldBitOrder_) {
    code = static_cast<int>(bits_ & mask);
    bits_ >>= width_;
  } else {
    code = static_cast<int>((bits_ >> (bitCount_ - width_)) & mask);
  }
  bitCount_ -= width_;
  if (!oldBitOrder_) bits_ &= (1u << bitCount_) - 1;
  return true;
}

void TTIFFLZWDecoder::Emit(int code, bool repeatFirst, uint8_t* out, size_t n,
                           size_t& produced) {
  size_t len = length_[code];
  size_t total = len + (repeatFirst ? 1 : 0);
  bool direct = total <= n - produced;
  uint8_t* dst = direct ? out + produced : pending_.data();
  for (size_t i = len; i-- > 0;) {
    dst[i] = suffix_[code];
    code = prefix_[code];
  }
  if (repeatFirst) dst[len] = dst[0];
  if (direct) {
    produced += total;
    return;
  }
  size_t take = n - produced;
  std::memcpy(out + produced, pending_.data(), take);
  produced = n;
  pendingPos_ = take;
  pendingLen_ = total;
}

size_t TTIFFLZWDecoder::Decode(uint8_t* out, size_t n) {
  size_t produced = std::min(n, pendingLen_ - pendingPos_);
  std::memcpy(out, pending_.data() + pendingPos_, produced);
  pendingPos_ += produced;
  int code;
  while (produced < n && !ended_) {
    if (!NextCode(code) || code == kEndOfInformation) {
      ended_ = true;
      break;
    }
    if (code == kClear) {
      Reset();
      continue;
    }
    if (old_ < 0) {  // the first code after a Clear stands for itself
      if (code > 255) TIFFFail(FormatMessage1(7, "LZW code"));
      Emit(code, false, out, n, produced);
      old_ = code;
      continue;
    }
    if (code > free_ || (code == free_ && free_ >= kTableSize))
      TIFFFail(FormatMessage1(7, "LZW code"));
    bool known = code < free_;
    Emit(known ? code : old_, !known, out, n, produced);
    if (free_ < kTableSize) {
      prefix_[free_] = static_cast<uint16_t>(old_);
      suffix_[free_] = first_[known ? code : old_];
      first_[free_] = first_[old_];
      length_[free_] = static_cast<uint16_t>(length_[old_] + 1);
      ++free_;
    }
    // The standard order widens the codes one entry early; the old order does not.
    int limit = (1 << width_) - (oldBitOrder_ ? 0 : 1);
    if (free_ >= limit && width_ < 12) ++width_;
    old_ = code;
  }
  return produced;
}

}  // namespace qv
