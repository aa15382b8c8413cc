#include <algorithm>
#include <memory>
#include <vector>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/alpha_compose.h"
#include "image/formats/webp_decode.h"

namespace qv {

namespace {

// The data reaches the decoder in steps, so that rows come out (and progress is reported)
// while the rest waits; a step is never smaller than this.
constexpr size_t kMinStep = 256 * 1024;
constexpr size_t kSteps = 32;

using TIDecoder = std::unique_ptr<WebPIDecoder, decltype(&WebPIDelete)>;

// Where libwebp writes: straight into the graphic's rows (bottom-up, hence the negative
// stride), or for pictures with alpha into a blue, green, red, alpha buffer that is composed
// into the rows as they arrive.
struct TOutput {
  std::vector<uint8_t> bgra;
  bool alpha = false;
};

void PointOutput(WebPDecBuffer& out, TPixelGraphic& g, TOutput& o) {
  out.is_external_memory = 1;
  out.colorspace = o.alpha ? MODE_BGRA : MODE_BGR;
  if (o.alpha) {
    o.bgra.resize(static_cast<size_t>(g.Width()) * 4 * g.Height());
    out.u.RGBA.rgba = o.bgra.data();
    out.u.RGBA.stride = g.Width() * 4;
    out.u.RGBA.size = o.bgra.size();
  } else {
    out.u.RGBA.rgba = g.ScanLine(0);
    out.u.RGBA.stride = -static_cast<int>(g.BytesPerRow());
    out.u.RGBA.size = g.ImageSize();
  }
}

void ComposeRows(TOutput& o, TPixelGraphic& g, int from, int to, TRGB background) {
  if (!o.alpha) return;
  const size_t stride = static_cast<size_t>(g.Width()) * 4;
  for (int y = from; y < to; ++y)
    ComposeBGRARow(o.bgra.data() + stride * y, g.ScanLine(y), g.Width(), background);
}

}  // namespace

void DecodeWebPStill(const TWebPFile& file, TPixelGraphic& g, TRGB background) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) WebPFail(FormatMessage1(31, "WebPInitDecoderConfig"));
  if (g.Width() != file.Features.width || g.Height() != file.Features.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = g.Width();
    config.options.scaled_height = g.Height();
  }
  TOutput o;
  o.alpha = file.Features.has_alpha != 0;
  PointOutput(config.output, g, o);
  TIDecoder dec(WebPIDecode(nullptr, 0, &config), WebPIDelete);
  if (!dec) WebPFailStatus(VP8_STATUS_OUT_OF_MEMORY);

  const size_t total = file.Data.size();
  const size_t step = std::max(kMinStep, total / kSteps);
  int done = 0;
  g.ProgressStart();
  try {
    for (size_t fed = 0;;) {
      fed = std::min(total, fed + step);
      VP8StatusCode status = WebPIUpdate(dec.get(), file.Data.data(), fed);
      int lastY = 0;
      if (!WebPIDecGetRGB(dec.get(), &lastY, nullptr, nullptr, nullptr)) lastY = 0;
      lastY = std::clamp(lastY, done, g.Height());
      ComposeRows(o, g, done, lastY, background);
      done = lastY;
      if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) WebPFailStatus(status);
      if (status == VP8_STATUS_SUSPENDED && fed == total)
        WebPFailStatus(VP8_STATUS_NOT_ENOUGH_DATA);
      // An abort keeps the rows decoded so far, as the other readers do.
      if (g.Progress(done, g.Height()) || status == VP8_STATUS_OK) break;
    }
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

}  // namespace qv
