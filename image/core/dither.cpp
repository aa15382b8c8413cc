// Floyd-Steinberg error diffusion into a palette graphic. Callers visit even rows left to
// right and odd rows right to left, so the error always runs ahead of the scan.
#include <algorithm>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Limit M and soft flag S of the automatic setting, by how coarse each palette is.
int AutoErrorLimit(TPaletteIdent ident) {
  switch (ident) {
    case pBlackWhite:
      return 255;
    case pSysGray4:
    case pSys16:
    case pGray4:
      return 128;
    case pGray236:
      return 3;
    case pGray256:
      return 2;
    case pSpecial125:
    case pSpecial252:
      return 104;
    case pSpecial216:
      return 86;
    default:
      return 32;
  }
}

// The accumulated error of one channel, stored times 16, rounded half away from zero.
int ScaledError(int32_t e) {
  return e >= 0 ? (e + 8) / 16 : -((8 - e) / 16);
}

int Clamp255(int v) {
  return std::clamp(v, 0, 255);
}

}  // namespace

void TPixelGraphic::PrepareDither() {
  FreeDither();
  size_t cells = (static_cast<size_t>(width_) + 2) * 3;
  errorRowCurrent_.assign(cells, 0);
  errorRowNext_.assign(cells, 0);
  isGrayscale_ = true;
  for (TRGB c : entries_)
    if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) isGrayscale_ = false;
  ditherGray_ = isGrayscale_;

  int m = DitherErrorLimit;
  bool soft = DitherErrorLimitSoft;
  if (DitherErrorLimitAuto) {
    m = AutoErrorLimit(paletteIdent_);
    soft = true;
  }
  int32_t t[256];
  for (int e = 0; e <= 255; ++e) t[e] = e;
  if (m < 255)
    for (int e = m; e <= 255; ++e) t[e] = m;
  if (soft)
    for (int e = m / 2; e <= (3 * m) / 2 && e < 255; ++e) t[e] = e / 2 + m / 4;
  errorLimit_.assign(511, 0);
  for (int e = 0; e <= 255; ++e) {
    errorLimit_[255 + e] = t[e];
    errorLimit_[255 - e] = -t[e];
  }
}

void TPixelGraphic::NextDitherRow() {
  std::swap(errorRowCurrent_, errorRowNext_);
  std::fill(errorRowNext_.begin(), errorRowNext_.end(), 0);
}

void TPixelGraphic::FreeDither() {
  errorLimit_.clear();
  errorLimit_.shrink_to_fit();
  errorRowCurrent_.clear();
  errorRowCurrent_.shrink_to_fit();
  errorRowNext_.clear();
  errorRowNext_.shrink_to_fit();
}

void TPixelGraphic::DitherPixel(int x, int y, int red, int green, int blue) {
  SetPixel(x, y, DitherIndex(x, y, red, green, blue));
}

uint32_t TPixelGraphic::DitherIndex(int x, int y, int red, int green, int blue) {
  red = Clamp255(red);
  green = Clamp255(green);
  blue = Clamp255(blue);
  // Without prepared buffers (or outside the image) there is nowhere to keep an error.
  if (errorLimit_.size() != 511 || x < 0 || x >= width_ ||
      errorRowCurrent_.size() != (static_cast<size_t>(width_) + 2) * 3)
    return NearestIndex(RGB(red, green, blue));

  const int step = (y & 1) ? -3 : 3;  // towards the pixel "ahead" in this row's direction
  int32_t* cur = errorRowCurrent_.data() + (static_cast<size_t>(x) + 1) * 3;
  int32_t* next = errorRowNext_.data() + (static_cast<size_t>(x) + 1) * 3;
  auto limited = [&](int channel) {
    return errorLimit_[255 + std::clamp(ScaledError(cur[channel]), -255, 255)];
  };
  auto spread = [&](int channel, int d) {
    cur[step + channel] += 7 * d;
    next[step + channel] += d;
    next[channel] += 5 * d;
    next[-step + channel] += 3 * d;
  };

  if (ditherGray_) {
    int v = Clamp255(Luminance(RGB(red, green, blue), rgbWeighting_) / 3 + limited(1));
    uint32_t index = NearestIndex(RGB(v, v, v));
    spread(1, v - static_cast<int>(GetGValue(PaletteEntry(static_cast<int>(index)))));
    return index;
  }
  int r = Clamp255(red + limited(0));
  int g = Clamp255(green + limited(1));
  int b = Clamp255(blue + limited(2));
  uint32_t index = NearestIndex(RGB(r, g, b));
  TRGB e = PaletteEntry(static_cast<int>(index));
  spread(0, r - static_cast<int>(GetRValue(e)));
  spread(1, g - static_cast<int>(GetGValue(e)));
  spread(2, b - static_cast<int>(GetBValue(e)));
  return index;
}

}  // namespace qv
