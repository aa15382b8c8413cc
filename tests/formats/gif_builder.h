// Builds small GIF files byte by byte for the codec tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/core/stream.h"
#include "image/formats/gif_image.h"
#include "image/formats/gif_lzw_decoder.h"
#include "image/formats/gif_lzw_encoder.h"

namespace gifbuild {

// ColorOf gives every index a fixed colour, so the tests can compare read-back palettes with
// ColorOf(i). The casts wrap values above 255.
inline qv::TGIFColor ColorOf(int i) {
  return {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
          static_cast<uint8_t>(i * 5 + 3)};
}

// GifBuilder appends to b_ in file order: the header and logical screen in the constructor, then
// blocks in call order. Done adds the trailer ';'. Bytes returns b_ without the trailer so tests
// can cut or extend the data.
class GifBuilder {
 public:
  // globalBits 0 writes no global colour table; else 2^globalBits entries ColorOf(i).
  GifBuilder(int width, int height, int globalBits, const char* version = "89a",
             uint8_t background = 0) {
    Put("GIF");
    Put(version);
    U16(width);
    U16(height);
    // The global table flag is 0x80 and the colour resolution is 0x70. The size field is bits - 1,
    // so the table holds 2^bits entries. With 0 the whole byte is 0.
    b_.push_back(static_cast<uint8_t>(globalBits ? 0x80 | 0x70 | (globalBits - 1) : 0));
    b_.push_back(background);
    b_.push_back(0);
    Table(globalBits);
    globalBits_ = globalBits;
  }

  GifBuilder& Gce(int disposal, bool transparent, int index, int delay) {
    // The disposal method goes in bits 2-4 and the transparency flag in bit 0. The delay is stored
    // low byte first, and the final 0 ends the block.
    Raw({0x21, 0xF9, 4, static_cast<uint8_t>((disposal << 2) | (transparent ? 1 : 0)),
         static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
         static_cast<uint8_t>(index), 0});
    return *this;
  }

  GifBuilder& Comment(const std::string& text) {
    // The text goes out as one sub-block whose length byte is text.size(), so the text must be at
    // most 255 bytes long.
    Raw({0x21, 0xFE, static_cast<uint8_t>(text.size())});
    Put(text.c_str());
    b_.push_back(0);
    return *this;
  }

  GifBuilder& Loop(int count) {
    Raw({0x21, 0xFF, 11});
    Put("NETSCAPE2.0");
    // One 3-byte sub-block holds 1 and the loop count, low byte first; the final 0 ends the
    // extension.
    Raw({3, 1, static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8), 0});
    return *this;
  }

  // pixels in display order; stored interlaced when asked.
  GifBuilder& Image(int left, int top, int width, int height, const std::vector<uint8_t>& pixels,
                    int localBits = 0, bool interlaced = false, int codeSize = 0) {
    b_.push_back(',');
    U16(left);
    U16(top);
    U16(width);
    U16(height);
    // The local table flag and size field work as in the screen descriptor, with 0x40 marking
    // interlace.
    b_.push_back(
        static_cast<uint8_t>((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0)));
    Table(localBits);
    std::vector<uint8_t> stored = pixels;
    if (interlaced) {
      stored.clear();
      // Rows are stored in interlace pass order, so tests can pass pixels in display order and
      // expect display order back.
      qv::ForEachInterlacedRow(height, [&](int y) {
        stored.insert(stored.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
      });
    }
    qv::TMemoryStream s;
    // The LZW code size comes from the local table, else the global one, and is at least 2. A
    // non-zero codeSize overrides it so pixels can hold indices beyond the table.
    int bits = localBits ? localBits : globalBits_;
    qv::EncodeGIFLZW(s, codeSize ? codeSize : (bits < 2 ? 2 : bits), stored.data(), stored.size());
    Raw(s.Data());
    return *this;
  }

  GifBuilder& Raw(const std::vector<uint8_t>& bytes) {
    b_.insert(b_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  std::vector<uint8_t> Done() {
    b_.push_back(';');
    return b_;
  }
  // Bytes returns the data without the trailer; tests use it to cut data or add blocks after the
  // image.
  std::vector<uint8_t> Bytes() const { return b_; }

 private:
  void Put(const char* s) {
    for (; *s; ++s) b_.push_back(static_cast<uint8_t>(*s));
  }
  void U16(int v) {
    b_.push_back(static_cast<uint8_t>(v & 0xFF));
    b_.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  void Table(int bits) {
    if (!bits) return;
    for (int i = 0; i < (1 << bits); ++i) {
      qv::TGIFColor c = ColorOf(i);
      Raw({c.Red, c.Green, c.Blue});
    }
  }

  std::vector<uint8_t> b_;
  int globalBits_ = 0;
};

}  // namespace gifbuild
