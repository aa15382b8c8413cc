// Row-level pixel access for the geometry operations: reading source colours and storing
// computed colours without a virtual call or a range check per pixel. Callers clip first.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"

namespace qv {

// Reads colours of a graphic as GetPixelColor would, straight from its rows.
class TSourcePixels {
 public:
  explicit TSourcePixels(TPixelGraphic& g)
      : bits_(g.Bits()),
        stride_(g.BytesPerRow()),
        width_(g.Width()),
        height_(g.Height()),
        bitCountNum_(g.BitCountNum()) {
    if (bitCountNum_ == 3) return;
    // An index past the palette is an error, as GetPixelColor reports it.
    bool identity = g.PaletteIdent() == pTrueColor;
    valid_ = identity ? 256 : std::min(g.PaletteCount(), 256);
    for (int i = 0; i < valid_; ++i)
      palette_[i] = identity ? static_cast<TRGB>(i) : g.PaletteEntry(i);
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool TrueColor() const { return bitCountNum_ == 3; }

  const uint8_t* RawRow(int y) const {
    return bits_ + static_cast<size_t>(height_ - 1 - y) * stride_;
  }
  uint32_t Index(const uint8_t* row, int x) const {
    switch (bitCountNum_) {
      case 0:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 1:
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
      default:
        return row[x];
    }
  }
  TRGB PaletteColor(uint32_t index) const {
    if (index >= static_cast<uint32_t>(valid_)) throw EPGInvalidPaletteIndex(GetMessage(3));
    return palette_[index];
  }
  // Colour at (x, y), both inside the graphic.
  TRGB At(int x, int y) const {
    const uint8_t* row = RawRow(y);
    if (bitCountNum_ == 3) {
      const uint8_t* p = row + 3 * static_cast<size_t>(x);
      return RGB(p[2], p[1], p[0]);
    }
    return PaletteColor(Index(row, x));
  }
  // Blue, green, red of columns x0..x1 of row y; 24-bit rows are returned in place, palette
  // rows are decoded into `scratch`.
  const uint8_t* RowBGR(int y, int x0, int x1, std::vector<uint8_t>& scratch) const {
    const uint8_t* row = RawRow(y);
    if (bitCountNum_ == 3) return row + 3 * static_cast<size_t>(x0);
    scratch.resize(3 * static_cast<size_t>(x1 - x0 + 1));
    uint8_t* out = scratch.data();
    for (int x = x0; x <= x1; ++x, out += 3) {
      TRGB c = PaletteColor(Index(row, x));
      out[0] = static_cast<uint8_t>(GetBValue(c));
      out[1] = static_cast<uint8_t>(GetGValue(c));
      out[2] = static_cast<uint8_t>(GetRValue(c));
    }
    return scratch.data();
  }

 private:
  const uint8_t* bits_;
  size_t stride_;
  int width_, height_, bitCountNum_;
  int valid_ = 0;
  std::array<TRGB, 256> palette_{};
};

// Stores computed colours into a target the way its resolution asks: directly (24 bits),
// through error diffusion (Dither set) or as the nearest palette index. Owns the dithering
// buffers for one operation and frees them on every path.
class TColorWriter {
 public:
  explicit TColorWriter(TPixelGraphic& target) : t_(target), bitCountNum_(target.BitCountNum()) {
    dither_ = bitCountNum_ != 3 && target.Dither;
    if (dither_)
      target.PrepareDither();
    else
      target.FreeDither();
  }
  ~TColorWriter() { t_.FreeDither(); }
  TColorWriter(const TColorWriter&) = delete;
  TColorWriter& operator=(const TColorWriter&) = delete;

  bool TrueColor() const { return bitCountNum_ == 3; }
  bool Dithering() const { return dither_; }
  // Palette targets visit odd rows right to left so the diffused error runs ahead.
  static bool Reversed(const TPixelGraphic& target, int y) {
    return target.BitCountNum() != 3 && (y & 1);
  }
  bool Reversed() const { return bitCountNum_ != 3 && (y_ & 1); }

  // Before each target row, also rows that end up writing nothing.
  void BeginRow(int y) {
    y_ = y;
    row_ = t_.ScanLine(y);
    if (dither_) t_.NextDitherRow();
  }
  uint8_t* Row() const { return row_; }

  void Put(int x, int r, int g, int b) {
    if (bitCountNum_ == 3) {
      uint8_t* p = row_ + 3 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      return;
    }
    uint32_t index = dither_ ? t_.DitherIndex(x, y_, r, g, b) : t_.NearestIndex(RGB(r, g, b));
    StoreIndex(x, index);
  }
  // The target's colour at (x, current row), as GetPixelColor gives it.
  TRGB Current(int x) { return t_.GetPixelColor(x, y_); }

 private:
  // As SetPixel stores a value: 1-bit pixels are set only by the value 1.
  void StoreIndex(int x, uint32_t v) {
    switch (bitCountNum_) {
      case 0: {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        row_[x >> 3] =
            v == 1 ? (row_[x >> 3] | mask) : (row_[x >> 3] & static_cast<uint8_t>(~mask));
        break;
      }
      case 1: {
        uint8_t& b = row_[x >> 1];
        uint8_t n = v & 0x0F;
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | n)
                    : static_cast<uint8_t>((b & 0x0F) | (n << 4));
        break;
      }
      default:
        row_[x] = static_cast<uint8_t>(v);
    }
  }

  TPixelGraphic& t_;
  int bitCountNum_;
  bool dither_ = false;
  int y_ = 0;
  uint8_t* row_ = nullptr;
};

// Reading from the graphic being written would see half-written rows: copy it first.
inline std::unique_ptr<TPixelGraphic> SnapshotIfSame(TPixelGraphic& target, TPixelGraphic& source) {
  if (&target != &source) return nullptr;
  auto copy = std::make_unique<TPixelGraphic>();
  copy->Assign(&source);
  return copy;
}

inline bool HasPixels(TPixelGraphic& g) {
  return g.Width() > 0 && g.Height() > 0 && g.Bits();
}

}  // namespace qv
