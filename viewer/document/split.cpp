/*
 * Splits a picture into three 24-bit pictures of the source's size. SplitImage reads a 24-bit view
 * of the source row by row, hands each pixel to SplitPixel for the chosen kind, and writes the
 * three results into the matching row of each output. HSVOf supplies integer hue, saturation and
 * value for the HSV kind, and SplitCaptions names the three windows.
 */
#include "viewer/document/split.h"

#include <algorithm>
#include <stdexcept>

#include "image/core/pixel_graphic.h"

namespace qv {

std::array<const char*, 3> SplitCaptions(TSplitKind kind) {
  switch (kind) {
    case TSplitKind::skRGBMono:
    case TSplitKind::skRGBFull:
      return {"RValues", "GValues", "BValues"};
    case TSplitKind::skCMYMono:
    case TSplitKind::skCMYFull:
      return {"CValues", "MValues", "YValues"};
    case TSplitKind::skHSV:
      // HSV, and any value outside the listed cases, falls through to the H, S, V captions.
      break;
  }
  return {"HValues", "SValues", "VValues"};
}

THSV HSVOf(int r, int g, int b) {
  THSV out;
  out.V = std::max({r, g, b});
  const int m = std::min({r, g, b});
  // Example: (255, 128, 0) gives V = 255, m = 0 and S = 255; red is largest, so H = 128 × 60 / 255
  // = 30.
  out.S = out.V == 0 ? 0 : (out.V - m) * 255 / out.V;
  // Greys and black have no hue, so H stays 0.
  if (out.S == 0) return out;
  const int d = out.V - m;
  if (out.V == r)
    out.H = (g - b) * 60 / d;
  else if (out.V == g)
    out.H = (b - r) * 60 / d + 120;
  else
    out.H = (r - g) * 60 / d + 240;
  // Integer division truncates toward zero, so (255, 0, 128) gives -30 here and 330 after the
  // wrap.
  if (out.H < 0) out.H += 360;
  return out;
}

namespace {

struct TBGR {
  uint8_t b, g, r;
};

// The three output pixels of one source pixel, in stored (blue, green, red) order.
void SplitPixel(TSplitKind kind, int r, int g, int b, TBGR out[3]) {
  auto grey = [](int v) { return TBGR{uint8_t(v), uint8_t(v), uint8_t(v)}; };
  switch (kind) {
    case TSplitKind::skRGBMono:
      out[0] = grey(r), out[1] = grey(g), out[2] = grey(b);
      return;
    case TSplitKind::skRGBFull:
      out[0] = {0, 0, uint8_t(r)}, out[1] = {0, uint8_t(g), 0}, out[2] = {uint8_t(b), 0, 0};
      return;
    case TSplitKind::skCMYMono:
      out[0] = grey(255 - r), out[1] = grey(255 - g), out[2] = grey(255 - b);
      return;
    case TSplitKind::skCMYFull: {
      uint8_t c = uint8_t(255 - r), m = uint8_t(255 - g), y = uint8_t(255 - b);
      out[0] = {c, c, 0};  // (0, C, C)
      out[1] = {m, 0, m};  // (M, 0, M)
      out[2] = {0, y, y};  // (Y, Y, 0)
      return;
    }
    case TSplitKind::skHSV: {
      THSV hsv = HSVOf(r, g, b);
      // H x 255 / 359 to the nearest integer.
      out[0] = grey((hsv.H * 255 * 2 + 359) / (2 * 359));
      out[1] = grey(hsv.S), out[2] = grey(hsv.V);
      return;
    }
  }
}

}  // namespace

std::array<std::unique_ptr<TPixelGraphic>, 3> SplitImage(
    TPixelGraphic& source, TSplitKind kind, const std::function<bool(int, int)>& progress) {
  const int w = source.Width(), h = source.Height();
  // Three bytes per pixel are read below: anything else is widened first.
  std::unique_ptr<TPixelGraphic> wide;
  TPixelGraphic* src = &source;
  if (source.BitCountNum() != 3) {
    wide = std::make_unique<TPixelGraphic>();
    wide->SetSize(w, h, 3);
    wide->CopyRect(0, 0, w, h, source, 0, 0);
    src = wide.get();
  }
  std::array<std::unique_ptr<TPixelGraphic>, 3> out;
  for (auto& o : out) {
    o = std::make_unique<TPixelGraphic>();
    o->SetSize(w, h, 3);
  }
  src->Flush();
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = src->ScanLine(y);
    uint8_t* rows[3] = {out[0]->ScanLine(y), out[1]->ScanLine(y), out[2]->ScanLine(y)};
    for (int x = 0; x < w; ++x, in += 3) {
      TBGR px[3] = {};  // every kind writes all three; zeroed for the compiler's sake
      // Pixels are stored blue, green, red, so in[2] is red.
      SplitPixel(kind, in[2], in[1], in[0], px);
      for (int k = 0; k < 3; ++k) {
        // Converting to size_t before multiplying keeps the byte offset from overflowing int on
        // wide rows.
        uint8_t* p = rows[k] + 3 * size_t(x);
        p[0] = px[k].b, p[1] = px[k].g, p[2] = px[k].r;
      }
    }
    // Checked once per row. The throw releases the three half-written outputs and any widened copy
    // as the array and pointers unwind.
    if (progress && progress(y, h)) throw std::runtime_error("The split was stopped.");
  }
  // Changed is called only after every row has been written.
  for (auto& o : out) o->Changed();
  return out;
}

}  // namespace qv
