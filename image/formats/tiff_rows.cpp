/*
 * Turns one row as a TIFF stores it into the graphic's row. Packed 1-, 4- and 8-bit samples are
 * copied, and inverted for WhiteIsZero. RGB is reordered to blue, green, red. Four-sample rows
 * become three bytes per pixel, either through CMYK subtraction or by dropping the fourth sample.
 * Horizontally differenced rows are summed first: grey and RGB rows are summed straight into the
 * output, and others are summed in the caller's scratch row and then passed to ConvertTIFFRow.
 */
#include "image/formats/tiff_rows.h"

#include <algorithm>
#include <cstring>

#include "image/formats/tiff_ifd.h"

namespace qv {

namespace {

// Packed 1- and 4-bit rows already have the graphic's layout (first pixel in the high bits);
// WhiteIsZero inverts every value. Bits past the last pixel are cleared.
void CopyPacked(const uint8_t* src, uint8_t* dst, uint32_t width, int bits, bool invert) {
  uint64_t usedBits = static_cast<uint64_t>(width) * bits;
  size_t bytes = static_cast<size_t>((usedBits + 7) / 8);
  if (invert)
    for (size_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
  else
    std::memcpy(dst, src, bytes);
  // The padding left in the last byte is cleared. For example, width 3 at 4 bits uses 12 bits in 2
  // bytes, so spare is 4 and the mask is 0xF0.
  int spare = static_cast<int>(bytes * 8 - usedBits);
  if (spare > 0) dst[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
}

void CopyRGB(const uint8_t* src, uint8_t* dst, uint32_t width, int stride) {
  for (uint32_t x = 0; x < width; ++x, src += stride, dst += 3) {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}

void CopyCMYK(const uint8_t* src, uint8_t* dst, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
    int k = src[3];
    // Each channel is 255 minus its ink and black, clamped at zero. For example, Y=100 and K=200
    // would give -45, which is stored as 0. The file's C, M, Y order lands as blue, green, red.
    dst[0] = static_cast<uint8_t>(std::max(255 - src[2] - k, 0));
    dst[1] = static_cast<uint8_t>(std::max(255 - src[1] - k, 0));
    dst[2] = static_cast<uint8_t>(std::max(255 - src[0] - k, 0));
  }
}

// Undoes the differencing in place: each sample is the sum of the stored samples on its left.
void UndoDifferences(uint8_t* row, size_t bytes, size_t samples) {
  // Starting at index `samples` makes each byte add the byte of the same channel one pixel to the
  // left. For example, with 3 samples, 10 20 30 5 5 5 becomes 10 20 30 15 25 35.
  for (size_t i = samples; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - samples]);
}

}  // namespace

void ConvertDifferencedTIFFRow(const uint8_t* src, uint8_t* dst, uint32_t width,
                               const TTIFFDirectory& dir, uint8_t* scratch) {
  const uint32_t samples = dir.SamplesPerPixel;
  // The running sums wrap modulo 256, as the differencing does, and are written in blue, green,
  // red order.
  if (samples == 3) {
    uint8_t r = 0, g = 0, b = 0;
    for (uint32_t x = 0; x < width; ++x, src += 3, dst += 3) {
      r = static_cast<uint8_t>(r + src[0]);
      g = static_cast<uint8_t>(g + src[1]);
      b = static_cast<uint8_t>(b + src[2]);
      dst[0] = b;
      dst[1] = g;
      dst[2] = r;
    }
    return;
  }
  if (samples == 1) {
    // XOR with 0xFF complements each summed grey value for WhiteIsZero, and XOR with 0 leaves it
    // unchanged.
    const uint8_t invert = dir.Photometric == tpWhiteIsZero ? 0xFF : 0;
    uint8_t v = 0;
    for (uint32_t x = 0; x < width; ++x) {
      v = static_cast<uint8_t>(v + src[x]);
      dst[x] = v ^ invert;
    }
    return;
  }
  size_t bytes = static_cast<size_t>(width) * samples;
  // `scratch` must hold `width * samples` bytes, since the sums overwrite it in place.
  std::memcpy(scratch, src, bytes);
  UndoDifferences(scratch, bytes, samples);
  ConvertTIFFRow(scratch, dst, width, dir);
}

void ConvertTIFFRow(const uint8_t* src, uint8_t* dst, uint32_t width, const TTIFFDirectory& dir) {
  bool whiteIsZero = dir.Photometric == tpWhiteIsZero;
  // The bits per pixel choose the layout: 8-bit samples times 3 gives 24 (RGB), and times 4 gives
  // 32, which falls to the default case.
  uint32_t bits = dir.BitsPerSample[0] * dir.SamplesPerPixel;
  switch (bits) {
    case 1:
    case 4:
    case 8: CopyPacked(src, dst, width, static_cast<int>(bits), whiteIsZero); break;
    case 24: CopyRGB(src, dst, width, 3); break;
    default:
      if (dir.Photometric == tpSeparated)
        CopyCMYK(src, dst, width);
      else
        CopyRGB(src, dst, width, 4);  // the fourth sample is dropped
      break;
  }
}

}  // namespace qv
