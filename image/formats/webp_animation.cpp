/*
 * Decodes animated WebP files through libwebp's animation decoder. DecodeWebPFrame replays the
 * frames up to the requested index and composes that frame's canvas over a background colour into
 * a 24-bit graphic. LoadWebPAnimation reads the whole file and copies every RGBA canvas into a
 * TGIFAnimation frame, deriving each delay from successive end times. Both go through OpenDecoder,
 * which checks the size and rejects files with no frames before any frame is decoded.
 */
#include "image/formats/webp_animation.h"

#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/alpha_compose.h"
#include "image/formats/webp_decode.h"

namespace qv {

namespace {

using TAnimDecoder = std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)>;

// libwebp's animation decoder over the whole file, refused before it allocates its two
// canvases when they would exceed the library's limit.
TAnimDecoder OpenDecoder(const TWebPFile& file, WEBP_CSP_MODE mode, WebPAnimInfo& info) {
  CheckWebPSize(file.Features.width, file.Features.height, 32, 2);
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options))
    WebPFail(FormatMessage1(31, "WebPAnimDecoderOptionsInit"));
  options.color_mode = mode;
  // Decoding runs on the calling thread.
  options.use_threads = 0;
  WebPData data{file.Data.data(), file.Data.size()};
  TAnimDecoder dec(WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  // The decoder gives no reason; the file is whole (ReadWebPRest), so its data is bad.
  if (!dec) WebPFailStatus(VP8_STATUS_BITSTREAM_ERROR);
  if (!WebPAnimDecoderGetInfo(dec.get(), &info)) WebPFailStatus(VP8_STATUS_BITSTREAM_ERROR);
  if (info.frame_count == 0) WebPFail(GetMessage(32));
  return dec;
}

// The next frame's canvas (width x height x 4 bytes) and its end time in milliseconds.
const uint8_t* NextFrame(WebPAnimDecoder* dec, int& timestamp) {
  uint8_t* canvas = nullptr;
  // A false return or a null canvas is treated as broken data.
  if (!WebPAnimDecoderGetNext(dec, &canvas, &timestamp) || !canvas)
    WebPFailStatus(VP8_STATUS_BITSTREAM_ERROR);
  return canvas;
}

}  // namespace

void DecodeWebPFrame(const TWebPFile& file, TPixelGraphic& g, int index, TRGB background) {
  WebPAnimInfo info{};
  TAnimDecoder dec = OpenDecoder(file, MODE_BGRA, info);
  if (index < 0 || static_cast<uint32_t>(index) >= info.frame_count)
    WebPFail(FormatMessage1(7, "Index"));
  CheckWebPSize(info.canvas_width, info.canvas_height, 24);
  g.SetSize(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height), 3);
  g.ProgressStart();
  try {
    const uint8_t* canvas = nullptr;
    int timestamp = 0;
    bool aborted = false;
    // Every frame from the first up to `index` must be decoded, because each canvas builds on the
    // previous one. When Progress returns true, the loop stops and no pixels are composed.
    for (int i = 0; i <= index && !aborted; ++i) {
      canvas = NextFrame(dec.get(), timestamp);
      aborted = g.Progress(i + 1, index + 1);
    }
    if (!aborted) {
      const size_t stride = size_t{info.canvas_width} * 4;
      for (int y = 0; y < g.Height(); ++y)
        ComposeBGRARow(canvas + stride * y, g.ScanLine(y), g.Width(), background);
    }
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

TGIFAnimation LoadWebPAnimation(TStream& stream) {
  TWebPFile file = ReadWebPHead(stream);
  ReadWebPRest(stream, file);
  WebPAnimInfo info{};
  TAnimDecoder dec = OpenDecoder(file, MODE_RGBA, info);
  // The frame count used in the size check is capped at 2^20.
  CheckWebPSize(info.canvas_width, info.canvas_height, 32,
                static_cast<int>(std::min<uint32_t>(info.frame_count, 1u << 20)));
  TGIFAnimation anim;
  anim.Width = static_cast<int>(info.canvas_width);
  anim.Height = static_cast<int>(info.canvas_height);
  anim.LoopCount = static_cast<int>(info.loop_count);
  const size_t bytes = size_t{info.canvas_width} * info.canvas_height * 4;
  int previous = 0;
  anim.Frames.reserve(info.frame_count);
  while (WebPAnimDecoderHasMoreFrames(dec.get())) {
    int timestamp = 0;
    const uint8_t* canvas = NextFrame(dec.get(), timestamp);
    TGIFAnimationFrame frame;
    // The canvas belongs to the decoder and is reused on the next call, so its bytes are copied.
    frame.RGBA.assign(canvas, canvas + bytes);
    // Milliseconds are turned into hundredths of a second, rounded to nearest. End times of 100
    // and 250 give delays of 10 and 15. A decreasing timestamp gives a delay of 0.
    frame.Delay = (std::max(timestamp - previous, 0) + 5) / 10;
    previous = timestamp;
    anim.Frames.push_back(std::move(frame));
  }
  return anim;
}

}  // namespace qv
