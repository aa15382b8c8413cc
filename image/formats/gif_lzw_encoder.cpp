#include "image/formats/gif_lzw_encoder.h"

#include <cstring>
#include <memory>
#include <vector>

#include "image/core/stream.h"

namespace qv {

namespace {

constexpr uint32_t kTableSize = 4096;
constexpr int kMaxCodeWidth = 12;

// Packs codes least significant bit first into sub-blocks of 255 bytes and hands them to the
// stream in large pieces.
class TCodeWriter {
 public:
  explicit TCodeWriter(TStream& stream) : stream_(stream) {
    buffer_.reserve(kFlushSize + 512);
    StartBlock();
  }

  void Put(uint32_t code, int width) {
    acc_ |= static_cast<uint64_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      PutByte(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }

  // Writes the last partial byte, the last block and the terminating empty block.
  void Finish() {
    if (bits_ > 0) PutByte(static_cast<uint8_t>(acc_));
    size_t used = buffer_.size() - blockStart_ - 1;
    if (used == 0)
      buffer_.pop_back();
    else
      buffer_[blockStart_] = static_cast<uint8_t>(used);
    buffer_.push_back(0);
    stream_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr size_t kFlushSize = 1 << 16;

  void StartBlock() {
    blockStart_ = buffer_.size();
    buffer_.push_back(255);
  }

  void PutByte(uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() - blockStart_ == 256) {
      if (buffer_.size() >= kFlushSize) {
        stream_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
      }
      StartBlock();
    }
  }

  TStream& stream_;
  std::vector<uint8_t> buffer_;
  size_t blockStart_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

// Open-addressing map from (prefix code, index) to the code of that string.
// A slot holds key << 12 | code; the key of a real entry never fills all 20 bits because a
// prefix is always below its entry's code.
class TStringHash {
 public:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  TStringHash() { Clear(); }
  void Clear() { std::memset(slots_, 0xFF, sizeof(slots_)); }

  // The code of the string, or -1 with `slot` set to where it can be added.
  int Find(uint32_t key, uint32_t& slot) const {
    uint32_t h = (key * 2654435761u) >> (32 - kBits);
    for (;;) {
      uint32_t v = slots_[h];
      if (v == kEmpty) {
        slot = h;
        return -1;
      }
      if ((v >> 12) == key) return static_cast<int>(v & 0xFFF);
      h = (h + 1) & (kSlots - 1);
    }
  }
  void Add(uint32_t slot, uint32_t key, uint32_t code) { slots_[slot] = (key << 12) | code; }

 private:
  static constexpr int kBits = 13;
  static constexpr uint32_t kSlots = 1u << kBits;
  uint32_t slots_[kSlots];
};

void WriteCodeSize(TStream& stream, int minCodeSize) {
  uint8_t b = static_cast<uint8_t>(minCodeSize);
  stream.Write(&b, 1);
}

}  // namespace

// The decoder defines each entry one code later than the encoder; widening after a code
// when the encoder's count before adding reaches the next power of two keeps both in step.
void EncodeGIFLZW(TStream& stream, int minCodeSize, const uint8_t* pixels, size_t count) {
  WriteCodeSize(stream, minCodeSize);
  const uint32_t clear = 1u << minCodeSize, endCode = clear + 1;
  TCodeWriter writer(stream);
  auto hash = std::make_unique<TStringHash>();
  uint32_t next = clear + 2;
  int width = minCodeSize + 1;
  writer.Put(clear, width);
  if (count > 0) {
    uint32_t prefix = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      uint32_t key = (prefix << 8) | pixels[i], slot;
      int found = hash->Find(key, slot);
      if (found >= 0) {
        prefix = static_cast<uint32_t>(found);
        continue;
      }
      writer.Put(prefix, width);
      if (next >= (1u << width) && width < kMaxCodeWidth) ++width;
      if (next < kTableSize) {
        hash->Add(slot, key, next++);
      } else {
        writer.Put(clear, width);
        hash->Clear();
        next = clear + 2;
        width = minCodeSize + 1;
      }
      prefix = pixels[i];
    }
    writer.Put(prefix, width);
    if (next >= (1u << width) && width < kMaxCodeWidth) ++width;
  }
  writer.Put(endCode, width);
  writer.Finish();
}

void EncodeGIFLiteral(TStream& stream, int minCodeSize, const uint8_t* pixels, size_t count) {
  WriteCodeSize(stream, minCodeSize);
  const uint32_t clear = 1u << minCodeSize, endCode = clear + 1;
  const int width = minCodeSize + 1;
  // After k codes the decoder's table reaches clear + 1 + k entries; it widens at 2 x clear.
  const size_t codesPerTable = clear - 2;
  TCodeWriter writer(stream);
  size_t sinceClear = codesPerTable;
  for (size_t i = 0; i < count; ++i) {
    if (sinceClear == codesPerTable) {
      writer.Put(clear, width);
      sinceClear = 0;
    }
    writer.Put(pixels[i], width);
    ++sinceClear;
  }
  writer.Put(endCode, width);
  writer.Finish();
}

}  // namespace qv
