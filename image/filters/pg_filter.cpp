#include "image/filters/pg_filter.h"

#include <cmath>
#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"

namespace qv {

// Rounding half to even, the processor's default mode: adding and taking away 1.5·2^52
// leaves no fraction bits, so the addition itself rounds. Cheaper than a call to rint on
// processors without a rounding instruction, and the same for |v| < 2^51.
uint8_t RoundClampByte(double v) {
  if (!(v > -1.0)) return 0;  // also NaN
  if (v >= 256.0) return 255;
  double r = (v + 0x1.8p52) - 0x1.8p52;  // IEEE arithmetic keeps both steps
  return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

uint8_t RoundClampByte(long double v) {
  if (!(v > -1.0L)) return 0;
  if (v >= 256.0L) return 255;
  long double r = std::rint(v);
  return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

// ---- source rows ----

void TSourceRows::Attach(TPixelGraphic& source) {
  bits_ = source.Bits();  // also flushes pending canvas drawing
  bpr_ = source.BytesPerRow();
  width_ = bits_ ? source.Width() : 0;
  height_ = bits_ ? source.Height() : 0;
  bitCountNum_ = source.BitCountNum();
  validEntries_ = 0;
  if (bitCountNum_ == 3) return;
  // A palette graphic whose identity says true colour answers indices as colours.
  bool indexIsColor = source.PaletteIdent() == pTrueColor;
  validEntries_ = indexIsColor ? 256 : source.PaletteCount();
  for (int i = 0; i < validEntries_; ++i) {
    TRGB c = indexIsColor ? static_cast<TRGB>(i) : source.PaletteEntry(i);
    palette_[3 * i] = static_cast<uint8_t>(GetBValue(c));
    palette_[3 * i + 1] = static_cast<uint8_t>(GetGValue(c));
    palette_[3 * i + 2] = static_cast<uint8_t>(GetRValue(c));
  }
}

void TSourceRows::Detach() {
  bits_ = nullptr;
  width_ = height_ = 0;
}

void TSourceRows::ReadRow(int y, uint8_t* bgr) const {
  const uint8_t* row = bits_ + static_cast<size_t>(height_ - 1 - y) * bpr_;
  if (bitCountNum_ == 3) {
    std::memcpy(bgr, row, 3 * static_cast<size_t>(width_));
    return;
  }
  for (int x = 0; x < width_; ++x) {
    int index;
    if (bitCountNum_ == 2)
      index = row[x];
    else if (bitCountNum_ == 1)
      index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    else
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (index >= validEntries_) throw EPGInvalidPaletteIndex(GetMessage(3));
    std::memcpy(bgr + 3 * x, &palette_[3 * index], 3);
  }
}

// ---- TPGFilter ----

void TPGFilter::Start(TPixelGraphic* source) {
  Source = source;
  if (source)
    rows_.Attach(*source);
  else
    rows_.Detach();
}

TRGB TPGFilter::FilterPixel(int, int) { return 0; }

void TPGFilter::Finish() {
  Source = nullptr;
  rows_.Detach();
}

void TPGFilter::FilterRow(int y, uint8_t* bgr) {
  int width = Source ? Source->Width() : 0;
  for (int x = 0; x < width; ++x) {
    TRGB c = FilterPixel(x, y);
    bgr[3 * x] = static_cast<uint8_t>(GetBValue(c));
    bgr[3 * x + 1] = static_cast<uint8_t>(GetGValue(c));
    bgr[3 * x + 2] = static_cast<uint8_t>(GetRValue(c));
  }
}

// ---- TPGColorFilter ----

TRGB TPGColorFilter::FilterPixel(int x, int y) { return FilterColor(Source->GetPixelColor(x, y)); }

void TPGColorFilter::FilterRow(int y, uint8_t* bgr) {
  Rows().ReadRow(y, bgr);
  MapPixels(bgr, Rows().Width());
}

void TPGColorFilter::MapPixels(uint8_t* bgr, int count) {
  for (int i = 0; i < count; ++i, bgr += 3) {
    TRGB c = FilterColor(RGB(bgr[2], bgr[1], bgr[0]));
    bgr[0] = static_cast<uint8_t>(GetBValue(c));
    bgr[1] = static_cast<uint8_t>(GetGValue(c));
    bgr[2] = static_cast<uint8_t>(GetRValue(c));
  }
}

}  // namespace qv
