// Between GIF frames and bitmaps: the bitmap of an image (its first frame, on the logical
// screen when the frame is smaller) and the one-frame image made from a bitmap.
#include <algorithm>
#include <limits>

#include "image/core/messages.h"
#include "image/formats/gif_bitmap.h"

namespace qv {

namespace {

// Returns 0 for empty data, so a frame with no pixels still asks for a one-entry palette (needed =
// 1) in GIFFramePalette.
uint8_t MaxIndex(const std::vector<uint8_t>& data) {
  return data.empty() ? 0 : *std::max_element(data.begin(), data.end());
}

// Squared distance in RGB space. It is only ever compared with other distances, so the square root
// is never taken.
int Distance(const TGIFColor& a, const TGIFColor& b) {
  int dr = a.Red - b.Red, dg = a.Green - b.Green, db = a.Blue - b.Blue;
  return dr * dr + dg * dg + db * db;
}

// The index of a colour in the palette: an exact entry, else a new entry while there is
// room, else the nearest one.
uint8_t IndexOf(std::vector<TGIFColor>& palette, const TGIFColor& color) {
  // An exact match is reused, so repeated lookups of one colour never add duplicate entries.
  auto it = std::find(palette.begin(), palette.end(), color);
  if (it != palette.end()) return static_cast<uint8_t>(it - palette.begin());
  // A GIF colour map holds at most 256 entries. Only once the palette is that full does the lookup
  // fall back to the nearest colour.
  if (palette.size() < 256) {
    palette.push_back(color);
    return static_cast<uint8_t>(palette.size() - 1);
  }
  // Ties keep the lowest index, because only a strictly smaller distance replaces best.
  size_t best = 0;
  for (size_t i = 1; i < palette.size(); ++i)
    if (Distance(palette[i], color) < Distance(palette[best], color)) best = i;
  return static_cast<uint8_t>(best);
}

// An index at or past the end of the global map, which includes every index when that map is
// empty, yields TGIFColor{}.
TGIFColor BackgroundColor(const TGIFHeader& header) {
  const auto& global = header.GlobalColorMap.Entries;
  return header.BackgroundIndex < global.size() ? global[header.BackgroundIndex] : TGIFColor{};
}

// Frames whose HasImage is false, such as entries the saver writes as extensions only, are
// skipped. The result is nullptr when no frame has an image.
const TGIFSubImage* FirstImage(const TGIFImage& image) {
  for (const auto& img : image.Images)
    if (img->HasImage) return img.get();
  return nullptr;
}

TGIFBitmap FrameBitmap(const TGIFHeader& header, const TGIFSubImage& frame) {
  TGIFBitmap bmp;
  bmp.SetSize(frame.Width, frame.Height);
  bmp.Palette = GIFFramePalette(header, frame);
  // Copies no more than the bitmap holds. Surplus data is dropped, and pixels the data does not
  // reach keep the value SetSize gave them.
  size_t n = std::min(frame.Data.size(), bmp.Pixels().size());
  std::copy_n(frame.Data.begin(), n, bmp.Row(0));
  return bmp;
}

}  // namespace

std::vector<TGIFColor> GIFFramePalette(const TGIFHeader& header, const TGIFSubImage& frame) {
  const TGIFColorMap& map = frame.ActiveColorMap(header);
  // One more than the largest index in the data, so every stored index gets a palette entry.
  const size_t needed = size_t{MaxIndex(frame.Data)} + 1;
  std::vector<TGIFColor> palette = map.Entries;
  if (palette.empty()) {
    // With no map at all, a grey ramp from 0 to 255 is built. The max(1, …) keeps levels at 2 or
    // more, so the division by levels - 1 below never divides by zero.
    const int levels = 1 << std::max(1, GIFBitSize(static_cast<int>(needed)));
    for (int i = 0; i < levels; ++i) {
      uint8_t v = static_cast<uint8_t>(i * 255 / (levels - 1));
      palette.push_back(TGIFColor{v, v, v});
    }
  }
  // Pads a short map with TGIFColor{} so that any index in the data stays a valid palette entry.
  if (palette.size() < needed) palette.resize(needed);
  return palette;
}

TGIFBitmap TGIFImage::Bitmap() const {
  const TGIFSubImage* frame = FirstImage(*this);
  if (!frame) return TGIFBitmap{};
  Progress("Rendering...", 0);
  TGIFBitmap bmp = FrameBitmap(Header, *frame);
  // A frame exactly the size of the logical screen is returned as it is. A smaller one is placed
  // at its Left/Top on a screen-sized canvas.
  if (frame->Width == Header.Width && frame->Height == Header.Height) return bmp;
  TGIFBitmap screen;
  screen.Palette = bmp.Palette;
  const bool transparent = frame->Transparent();
  // A transparent frame fills the canvas with its transparent index, so area outside the frame
  // reads as transparent. Otherwise the header's background colour is looked up in the palette,
  // which may append it.
  const uint8_t background =
      transparent ? frame->TransparentIndex() : IndexOf(screen.Palette, BackgroundColor(Header));
  screen.SetSize(Header.Width, Header.Height, background);
  const int x0 = frame->Left, y0 = frame->Top;
  // Clips the frame at the right edge. When the frame starts at or past that edge, w ≤ 0 and the
  // loop copies no row.
  const int w = std::min(bmp.Width(), screen.Width() - x0);
  for (int y = 0; y < bmp.Height() && y0 + y < screen.Height() && w > 0; ++y) {
    const uint8_t* src = bmp.Row(y);
    uint8_t* dst = screen.Row(y0 + y) + x0;
    for (int x = 0; x < w; ++x)
      if (!transparent || src[x] != background) dst[x] = src[x];
  }
  // The transparent index may lie beyond the palette. Padding keeps every canvas pixel a valid
  // palette index.
  if (screen.Palette.size() < size_t{background} + 1) screen.Palette.resize(background + 1);
  Progress("Rendering...", 100);
  return screen;
}

void TGIFImage::Assign(const TGIFBitmap& bitmap) {
  constexpr int kMaxSide = std::numeric_limits<uint16_t>::max();
  // Sides above 65535 are rejected before Clear runs, so the image is unchanged when this error is
  // raised.
  if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide)
    throw EGIFError(FormatMessage1(
        27, std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height())));
  Clear();
  Progress("Converting...", 0);
  auto frame = std::make_unique<TGIFSubImage>();
  frame->HasImage = true;
  frame->Width = static_cast<uint16_t>(bitmap.Width());
  frame->Height = static_cast<uint16_t>(bitmap.Height());
  const size_t colors = std::min<size_t>(bitmap.Palette.size(), 256);
  frame->LocalColorMap.Entries.assign(bitmap.Palette.begin(), bitmap.Palette.begin() + colors);
  frame->Data = bitmap.Pixels();
  // Computed in int before the frame is moved into Images, because frame is empty after the move.
  const int right = frame->Left + frame->Width, bottom = frame->Top + frame->Height;
  Images.push_back(std::move(frame));
  bool grown = false;
  // The logical screen only ever grows to hold the frame. Each side that grows warns on its own,
  // and kExceedsScreen follows once if either side grew.
  if (Header.Width < right) {
    Warning(gif_text::kWidthTooSmall);
    Header.Width = static_cast<uint16_t>(right);
    grown = true;
  }
  if (Header.Height < bottom) {
    Warning(gif_text::kHeightTooSmall);
    Header.Height = static_cast<uint16_t>(bottom);
    grown = true;
  }
  if (grown) Warning(gif_text::kExceedsScreen);
  Progress("Converting...", 100);
}

}  // namespace qv
