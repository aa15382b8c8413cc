/*
 * Clips rectangles to a picture and copies pixel values between pictures of one colour resolution.
 * Rows of whole-byte pixels are copied as bytes and other rows pixel by pixel. CopyArea and
 * PasteArea both flush and then go through CopyRows.
 */
#include "viewer/document/picture_area.h"

#include <algorithm>
#include <cstring>

#include "image/core/pixel_graphic.h"

namespace qv {

TArea ClipArea(const TArea& a, int width, int height) {
  // Computed in long long so that Left + Width cannot overflow int; area {-5, 2, 20, 100} on a
  // 10x50 picture gives l=0, t=2, r=10, b=50, so {0, 2, 10, 48}.
  long long l = std::max(0, a.Left), t = std::max(0, a.Top);
  long long r = std::min<long long>(width, (long long)a.Left + a.Width);
  long long b = std::min<long long>(height, (long long)a.Top + a.Height);
  if (r <= l || b <= t) return {};
  return {int(l), int(t), int(r - l), int(b - t)};
}

namespace {

// Rows of 8 and 24 bits move as bytes; 1 and 4 bits move pixel by pixel.
void CopyRows(TPixelGraphic& to, int toX, int toY, TPixelGraphic& from, int fromX, int fromY,
              int width, int height) {
  const int bpp = from.BitCount();
  for (int y = 0; y < height; ++y) {
    if (bpp >= 8) {
      // bpp / 8 bytes per pixel, so a pixel x lies x times that many bytes into its scanline.
      const size_t bytes = size_t(bpp / 8);
      std::memcpy(to.ScanLine(toY + y) + bytes * size_t(toX),
                  from.ScanLine(fromY + y) + bytes * size_t(fromX), bytes * size_t(width));
    } else {
      for (int x = 0; x < width; ++x)
        to.SetPixel(toX + x, toY + y, from.GetPixel(fromX + x, fromY + y));
    }
  }
}

}  // namespace

std::unique_ptr<TPixelGraphic> CopyArea(TPixelGraphic& source, const TArea& area) {
  auto piece = std::make_unique<TPixelGraphic>();
  piece->SetSize(area.Width, area.Height, source.BitCountNum());
  // The palette is copied for BitCountNum below 3, so the piece's indices keep their colours.
  if (source.BitCountNum() < 3) piece->CopyPalette(source);
  source.Flush();
  CopyRows(*piece, 0, 0, source, area.Left, area.Top, area.Width, area.Height);
  piece->Changed();
  return piece;
}

void PasteArea(TPixelGraphic& target, int left, int top, TPixelGraphic& piece) {
  TArea on = ClipArea({left, top, piece.Width(), piece.Height()}, target.Width(), target.Height());
  // Nothing is written between different colour resolutions, where the same pixel value would mean
  // a different colour.
  if (on.Empty() || piece.BitCountNum() != target.BitCountNum()) return;
  piece.Flush();
  target.Flush();
  // The source offset skips what was clipped off: pasting at left -3 starts reading the piece at
  // column 3.
  CopyRows(target, on.Left, on.Top, piece, on.Left - left, on.Top - top, on.Width, on.Height);
  target.Changed();
}

}  // namespace qv
