/*
 * Works directly on the packed rows of pixel graphics for the undo code. It captures a graphic's
 * pixels and settings, rebuilds a graphic from them, finds the smallest rectangle in which two
 * rasters differ, tests for and applies a mirror of a rectangle, and copies or cuts out rectangles
 * of pixels. At 1, 4 and 8 bits, GetPix and SetPix put the leftmost pixel in the highest bits, and
 * they read any other depth as 3 bytes, lowest first. The raster helpers take both rasters to
 * share width, height and bit count, and take every rectangle to lie inside them.
 */
#include "viewer/edit/undo_raster.h"

#include <algorithm>
#include <cstring>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// At 1 bit, pixel 0 is bit 7 of byte 0 and pixel 9 is bit 6 of byte 1. At 4 bits, even pixels take
// the high nibble, so pixel 3 is the low half of byte 1.
uint32_t GetPix(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8:
      return row[x];
    default:
      return row[3 * x] | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
  }
}

// Only the pixel's own bits are written and its neighbours in the same byte are kept; v is cut to
// 1, 4, 8 or 24 bits.
void SetPix(uint8_t* row, int x, int bpp, uint32_t v) {
  switch (bpp) {
    case 1: {
      uint8_t mask = uint8_t(0x80u >> (x & 7));
      row[x >> 3] = uint8_t((row[x >> 3] & ~mask) | (v & 1 ? mask : 0));
      break;
    }
    case 4: {
      int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << shift)) | ((v & 0xF) << shift));
      break;
    }
    case 8:
      row[x] = uint8_t(v);
      break;
    default:
      row[3 * x] = uint8_t(v);
      row[3 * x + 1] = uint8_t(v >> 8);
      row[3 * x + 2] = uint8_t(v >> 16);
  }
}

// Returns the bytes a row's pixels actually use, rounded up: 10 pixels take 5 bytes at 4 bits and
// 2 bytes at 1 bit. The rest of the stride is padding.
size_t UsedBytes(int width, int bitCount) {
  return (size_t(width) * size_t(bitCount) + 7) / 8;
}

// Widens [left, right] to the first and last byte in which two rows differ; only the bytes
// outside the known range are searched.
void WidenByRow(const uint8_t* a, const uint8_t* b, size_t used, size_t& left, long long& right) {
  // A single memcmp runs first, and bytes are scanned one by one only when the prefix below left
  // does differ; the right side is scanned backwards from the end down to right + 1.
  if (left > 0 && std::memcmp(a, b, left) != 0) {
    for (size_t i = 0; i < left; ++i)
      if (a[i] != b[i]) {
        left = i;
        break;
      }
  }
  size_t from = size_t(right + 1);
  if (from < used && std::memcmp(a + from, b + from, used - from) != 0) {
    for (size_t i = used; i-- > from;)
      if (a[i] != b[i]) {
        right = (long long)i;
        break;
      }
  }
}

}  // namespace

// Takes g's bits, row stride, width, height and bit count, which is all the raster helpers below
// read.
TRaster RasterOf(const TPixelGraphic& g) {
  return {g.Bits(), g.BytesPerRow(), g.Width(), g.Height(), g.BitCount()};
}

TLook LookOf(const TPixelGraphic& g) {
  TLook l;
  l.BitCountNum = g.BitCountNum();
  l.Ident = g.PaletteIdent();
  for (int i = 0; i < g.PaletteCount(); ++i) l.Palette.push_back(g.PaletteEntry(i));
  l.BackgroundPixel = g.BackgroundPixel;
  l.TransparentColor = g.TransparentColor;
  l.Dither = g.Dither;
  l.DitherErrorLimitAuto = g.DitherErrorLimitAuto;
  l.DitherErrorLimitSoft = g.DitherErrorLimitSoft;
  l.DitherErrorLimit = g.DitherErrorLimit;
  l.RotateMode = g.RotateMode;
  l.Gamma = g.Gamma;
  l.StretchMode = g.StretchMode;
  l.ReadWarningAction = g.ReadWarningAction;
  l.SaveColorResWarningAction = g.SaveColorResWarningAction;
  l.RangeCheck = g.RangeCheck;
  l.Transparent = g.Transparent();
  l.UseColorMap = g.UseColorMap();
  l.RGBWeighting = g.RGBWeighting();
  return l;
}

// In the order the library's own Assign sets them, so a copy made here equals one made there.
void ApplyLook(const TLook& l, TPixelGraphic& g) {
  // BeginUpdate and EndUpdate bracket every change. The palette count is set before any entry is
  // written, and IdentifyPalette runs only after all entries are in.
  g.BeginUpdate();
  g.SetPaletteIdent(l.Ident);
  g.SetPaletteCount(int(l.Palette.size()));
  g.BackgroundPixel = l.BackgroundPixel;
  g.Dither = l.Dither;
  g.DitherErrorLimit = l.DitherErrorLimit;
  g.DitherErrorLimitAuto = l.DitherErrorLimitAuto;
  g.DitherErrorLimitSoft = l.DitherErrorLimitSoft;
  g.SetUseColorMap(l.UseColorMap);
  g.Gamma = l.Gamma;
  g.SetRGBWeighting(l.RGBWeighting);
  g.RotateMode = l.RotateMode;
  g.StretchMode = l.StretchMode;
  g.ReadWarningAction = l.ReadWarningAction;
  g.SetTransparent(l.Transparent);
  g.TransparentColor = l.TransparentColor;
  g.RangeCheck = l.RangeCheck;
  g.SaveColorResWarningAction = l.SaveColorResWarningAction;
  for (size_t i = 0; i < l.Palette.size(); ++i) g.SetPaletteEntry(int(i), l.Palette[i]);
  g.IdentifyPalette();
  g.EndUpdate();
}

std::unique_ptr<TPixelGraphic> MakeGraphic(const TRaster& r, const TLook& look) {
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(r.Width, r.Height, look.BitCountNum);
  if (g->ImageSize() > 0) {
    // When the strides are equal, the whole image is copied at once; otherwise each row copies
    // only its used bytes, so neither stride's padding matters. A zero ImageSize copies nothing.
    if (g->BytesPerRow() == r.Stride) {
      std::memcpy(g->Bits(), r.Bits, size_t(g->ImageSize()));
    } else {
      size_t used = UsedBytes(r.Width, r.BitCount);
      for (int y = 0; y < r.Height; ++y) std::memcpy(g->ScanLine(y), r.Row(y), used);
    }
  }
  ApplyLook(look, *g);
  return g;
}

TPixelRect DifferingArea(const TRaster& a, const TRaster& b) {
  if (a.Width <= 0 || a.Height <= 0) return {};
  // Whole bytes by memcmp; the bits of a last, partly used byte under a mask, since the bits
  // past the last pixel are no part of the picture.
  const size_t full = size_t(a.Width) * size_t(a.BitCount) / 8;
  // For width 11 at 1 bit: full is 1 byte and spare is 3, and 0xFF00 >> 3 leaves 0xE0 in the low
  // byte. Those are the top 3 bits, which hold pixels 8, 9 and 10.
  const int spare = int((size_t(a.Width) * size_t(a.BitCount)) % 8);
  const uint8_t mask = uint8_t(0xFF00u >> spare);
  auto rowsDiffer = [&](int y) {
    const uint8_t* ra = a.Row(y);
    const uint8_t* rb = b.Row(y);
    return std::memcmp(ra, rb, full) != 0 || (spare && ((ra[full] ^ rb[full]) & mask));
  };
  int top = 0;
  while (top < a.Height && !rowsDiffer(top)) ++top;
  if (top == a.Height) return {};
  int bottom = a.Height - 1;
  while (bottom > top && !rowsDiffer(bottom)) --bottom;
  int x0 = a.Width, x1 = 0;
  // At whole-byte depths, the byte range over all differing rows is converted to pixels: bytes 7
  // .. 13 at 24 bits give 7 / 3 = 2 and 13 / 3 + 1 = 5, so pixels 2 .. 4.
  if (a.BitCount >= 8) {
    size_t left = full;
    long long right = -1;
    for (int y = top; y <= bottom; ++y) WidenByRow(a.Row(y), b.Row(y), full, left, right);
    const size_t bytes = size_t(a.BitCount / 8);
    x0 = int(left / bytes);
    x1 = int(size_t(right) / bytes) + 1;
  } else {
    // Several pixels share a byte: pixel by pixel, each row only outside the columns known.
    for (int y = top; y <= bottom; ++y) {
      const uint8_t* ra = a.Row(y);
      const uint8_t* rb = b.Row(y);
      // x0 starts at Width and x1 at 0, so the first differing row is scanned in full; later rows
      // scan only outside the columns already found.
      for (int x = 0; x < x0; ++x)
        if (GetPix(ra, x, a.BitCount) != GetPix(rb, x, a.BitCount)) {
          x0 = x;
          break;
        }
      for (int x = a.Width - 1; x >= x1; --x)
        if (GetPix(ra, x, a.BitCount) != GetPix(rb, x, a.BitCount)) {
          x1 = x + 1;
          break;
        }
    }
  }
  // When only bits past the last pixel differ the area still holds one real pixel, so every
  // caller gets a rectangle it can use.
  x0 = std::min(x0, a.Width - 1);
  x1 = std::max(x1, x0 + 1);
  return {x0, top, x1 - x0, bottom - top + 1};
}

// Returns true when, inside r, b is a's content flipped left to right or top to bottom; pixels
// outside r are not looked at.
bool IsMirrorOf(const TRaster& a, const TRaster& b, const TPixelRect& r, bool leftRight) {
  const int bpp = a.BitCount;
  if (leftRight) {
    // For Left 2 and Width 4, last is 7, which pairs column 2 with 5 and column 3 with 4.
    const int last = r.Left + r.Left + r.Width - 1;  // x and last - x are partners
    for (int y = r.Top; y < r.Top + r.Height; ++y) {
      const uint8_t* ra = a.Row(y);
      const uint8_t* rb = b.Row(y);
      if (bpp == 24) {
        for (int x = r.Left; x < r.Left + r.Width; ++x) {
          const uint8_t* p = rb + 3 * size_t(x);
          const uint8_t* q = ra + 3 * size_t(last - x);
          if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) return false;
        }
      } else if (bpp == 8) {
        for (int x = r.Left; x < r.Left + r.Width; ++x)
          if (rb[x] != ra[last - x]) return false;
      } else {
        for (int x = r.Left; x < r.Left + r.Width; ++x)
          if (GetPix(rb, x, bpp) != GetPix(ra, last - x, bpp)) return false;
      }
    }
    return true;
  }
  for (int i = 0; i < r.Height; ++i) {
    const uint8_t* rb = b.Row(r.Top + i);
    const uint8_t* ra = a.Row(r.Top + r.Height - 1 - i);
    if (bpp >= 8) {
      const size_t bytes = size_t(bpp / 8);
      if (std::memcmp(rb + bytes * size_t(r.Left), ra + bytes * size_t(r.Left),
                      bytes * size_t(r.Width)) != 0)
        return false;
    } else {
      for (int x = r.Left; x < r.Left + r.Width; ++x)
        if (GetPix(rb, x, bpp) != GetPix(ra, x, bpp)) return false;
    }
  }
  return true;
}

// Pairs are swapped from the outside in until i and j meet, so with an odd count the middle row or
// column stays put. Flush comes before the rows are written through ScanLine, as it does in
// CopyPixels.
void MirrorArea(TPixelGraphic& g, const TPixelRect& r, bool leftRight) {
  const int bpp = g.BitCount();
  g.Flush();
  if (leftRight) {
    for (int y = r.Top; y < r.Top + r.Height; ++y) {
      uint8_t* row = g.ScanLine(y);
      for (int i = 0, j = r.Width - 1; i < j; ++i, --j) {
        const int x = r.Left + i, w = r.Left + j;
        if (bpp == 24) {
          std::swap_ranges(row + 3 * size_t(x), row + 3 * size_t(x) + 3, row + 3 * size_t(w));
        } else {
          uint32_t p = GetPix(row, x, bpp);
          SetPix(row, x, bpp, GetPix(row, w, bpp));
          SetPix(row, w, bpp, p);
        }
      }
    }
    return;
  }
  // Whole-byte depths swap the rectangle's byte span of two rows in one call. Smaller depths go
  // pixel by pixel, because the span may start or end inside a byte.
  for (int i = 0, j = r.Height - 1; i < j; ++i, --j) {
    uint8_t* a = g.ScanLine(r.Top + i);
    uint8_t* b = g.ScanLine(r.Top + j);
    if (bpp >= 8) {
      const size_t bytes = size_t(bpp / 8);
      std::swap_ranges(a + bytes * size_t(r.Left), a + bytes * size_t(r.Left + r.Width),
                       b + bytes * size_t(r.Left));
    } else {
      for (int x = r.Left; x < r.Left + r.Width; ++x) {
        uint32_t p = GetPix(a, x, bpp);
        SetPix(a, x, bpp, GetPix(b, x, bpp));
        SetPix(b, x, bpp, p);
      }
    }
  }
}

// source's bit count is used for both graphics, so target must have the same depth, and both
// rectangles must lie inside their graphics.
void CopyPixels(TPixelGraphic& target, int toX, int toY, const TRaster& source, int fromX,
                int fromY, int width, int height) {
  const int bpp = source.BitCount;
  target.Flush();
  for (int y = 0; y < height; ++y) {
    uint8_t* to = target.ScanLine(toY + y);
    const uint8_t* from = source.Row(fromY + y);
    if (bpp >= 8) {
      const size_t bytes = size_t(bpp / 8);
      std::memcpy(to + bytes * size_t(toX), from + bytes * size_t(fromX), bytes * size_t(width));
    } else {
      for (int x = 0; x < width; ++x) SetPix(to, toX + x, bpp, GetPix(from, fromX + x, bpp));
    }
  }
}

// Returns a new graphic of the rectangle's size at bitCountNum, with the rectangle's pixels placed
// at its origin; no palette or other settings are applied here.
std::unique_ptr<TPixelGraphic> ExtractArea(const TRaster& source, int bitCountNum,
                                           const TPixelRect& r) {
  auto piece = std::make_unique<TPixelGraphic>();
  piece->SetSize(r.Width, r.Height, bitCountNum);
  CopyPixels(*piece, 0, 0, source, r.Left, r.Top, r.Width, r.Height);
  return piece;
}

}  // namespace qv
