#include <webp/encode.h>

#include <algorithm>
#include <exception>
#include <string>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/webp_format.h"
#include "image/formats/webp_input.h"

namespace qv {

int WebPQuality = 75;
bool WebPLossless = false;

namespace {

// What the encoder's callbacks need: the target, the graphic for progress, and anything the
// stream raised (it cannot travel through libwebp's C frames).
struct TEncodeContext {
  TStream* stream = nullptr;
  TPixelGraphic* graphic = nullptr;
  std::exception_ptr failure;
};

int WriteToStream(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* c = static_cast<TEncodeContext*>(picture->custom_ptr);
  try {
    c->stream->Write(data, size);
    return 1;
  } catch (...) {
    c->failure = std::current_exception();
    return 0;
  }
}

int ReportProgress(int percent, const WebPPicture* picture) {
  auto* c = static_cast<TEncodeContext*>(picture->custom_ptr);
  try {
    return c->graphic->Progress(percent, 100) ? 0 : 1;
  } catch (...) {
    c->failure = std::current_exception();
    return 0;
  }
}

std::string EncodingErrorText(WebPEncodingError error, const TPixelGraphic& g) {
  switch (error) {
    case VP8_ENC_ERROR_USER_ABORT:
      return GetMessage(29);
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return FormatMessage1(27, std::to_string(g.Width()) + " x " + std::to_string(g.Height()));
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "Out of memory";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "Partition overflow";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "File too big";
    default:
      return FormatMessage1(31, "WebPEncode");
  }
}

struct TPicture {
  WebPPicture p;
  TPicture() { WebPPictureInit(&p); }
  ~TPicture() { WebPPictureFree(&p); }
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
};

}  // namespace

void TWebPFileFormatWriter::Write(TStream& stream, TPixelGraphic& g) {
  if (g.BitCountNum() != 3) WebPFail(FormatMessage1(20, "BitCount"));
  if (g.Width() <= 0 || g.Height() <= 0) WebPFail(GetMessage(35));
  if (g.Width() > WEBP_MAX_DIMENSION || g.Height() > WEBP_MAX_DIMENSION)
    WebPFail(EncodingErrorText(VP8_ENC_ERROR_BAD_DIMENSION, g));
  WebPConfig config;
  if (!WebPConfigInit(&config)) WebPFail(FormatMessage1(31, "WebPConfigInit"));
  config.quality = static_cast<float>(std::clamp(WebPQuality, 0, 100));
  config.lossless = WebPLossless ? 1 : 0;
  if (!WebPValidateConfig(&config)) WebPFail(FormatMessage1(20, "WebPQuality"));

  TPicture picture;
  WebPPicture& p = picture.p;
  p.width = g.Width();
  p.height = g.Height();
  // Lossless files are made from ARGB samples, lossy ones from YUV: as cwebp imports them.
  p.use_argb = config.lossless;
  // Rows are stored bottom-up: the top row and a negative stride walk them top down.
  if (!WebPPictureImportBGR(&p, g.ScanLine(0), -static_cast<int>(g.BytesPerRow())))
    WebPFail(EncodingErrorText(p.error_code, g));
  TEncodeContext context{&stream, &g, nullptr};
  p.writer = WriteToStream;
  p.custom_ptr = &context;
  p.progress_hook = ReportProgress;

  // Nothing raises inside: the callbacks keep what the stream or the handler raised.
  g.ProgressStart();
  const int ok = WebPEncode(&config, &p);
  g.ProgressEnd();
  if (context.failure) std::rethrow_exception(context.failure);
  if (!ok) WebPFail(EncodingErrorText(p.error_code, g));
}

}  // namespace qv
