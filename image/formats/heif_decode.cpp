/*
 * Decodes the primary image of a HEIF file through libheif into a three-byte-per-pixel graphic.
 * The size and codec are checked first. libheif is then asked for interleaved RGB or RGBA at 8 or
 * 16 bits, and its warnings pass through the graphic's warning action. Each row is converted to
 * blue-green-red bytes, with any alpha composed onto a given background colour. TTileProgress maps
 * libheif's callbacks onto the first half of the graphic's progress and the row loop fills the
 * second half; ProgressEnd follows ProgressStart on success and on failure.
 */
#include "image/formats/heif_decode.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/alpha_compose.h"
#include "image/formats/heif_session.h"
#include "image/formats/warnings.h"

namespace qv {

namespace {

using TOptions = std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)>;
using TImage = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// Progress in percent: the first half for decoding (libheif reports the tiles of grid
// images), the second for the rows.
constexpr int kProgressMax = 100;
constexpr int kDecodedPercent = 50;

// Only calls on the reading thread reach the graphic's handler (libheif may decode tiles on
// threads of its own); an abort asked for while decoding takes effect once libheif returns.
struct TTileProgress {
  TPixelGraphic* graphic;
  // Captured when the struct is built on the reading thread. Step ignores calls from any other
  // thread.
  std::thread::id owner = std::this_thread::get_id();
  int max = 0;
  bool aborted = false;

  static void Start(heif_progress_step, int max, void* self) {
    static_cast<TTileProgress*>(self)->max = max;
  }
  static void Step(heif_progress_step, int progress, void* self) {
    auto* p = static_cast<TTileProgress*>(self);
    // A max of zero or less, or no Start call yet, means no progress can be reported.
    if (std::this_thread::get_id() != p->owner || p->max <= 0) return;
    try {
      int percent =
          static_cast<int>(int64_t{std::clamp(progress, 0, p->max)} * kDecodedPercent / p->max);
      // A true result from Progress is recorded as an abort, which DecodeHeifPrimary checks once
      // libheif returns.
      if (p->graphic->Progress(percent, kProgressMax)) p->aborted = true;
    } catch (...) {
      p->aborted = true;  // nothing may raise through libheif
    }
  }
};

// How the decoded samples are laid out: 8 bits or 16-bit little-endian words holding `bits`
// bits, three or four channels, red first.
struct TLayout {
  bool deep = false;
  bool alpha = false;
  bool premultiplied = false;
  std::vector<uint8_t> reduce;  // deep samples to 8 bits, rounded
};

TLayout LayoutOf(const heif_image* img, bool deep, bool alpha) {
  TLayout l;
  l.deep = deep;
  l.alpha = alpha;
  l.premultiplied = alpha && heif_image_is_premultiplied_alpha(const_cast<heif_image*>(img));
  if (deep) {
    int bits = heif_image_get_bits_per_pixel_range(img, heif_channel_interleaved);
    // Deep samples must carry 9 to 16 bits.
    if (bits <= 8 || bits > 16) HeifFail(GetMessage(30));
    const uint32_t max = (1u << bits) - 1;
    // The table has an entry for every 16-bit word, and values above max are clamped, so any
    // sample indexes inside it. For 10 bits, max is 1023 and 512 maps to (512·255 + 511)/1023 =
    // 128.
    l.reduce.resize(size_t{1} << 16);
    for (uint32_t v = 0; v < l.reduce.size(); ++v)
      l.reduce[v] = static_cast<uint8_t>((std::min(v, max) * 255 + max / 2) / max);
  }
  return l;
}

void ConvertRow(const uint8_t* src, uint8_t* dst, int width, const TLayout& l, TRGB background) {
  const int channels = l.alpha ? 4 : 3;
  const uint32_t bg[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
  for (int x = 0; x < width; ++x, dst += 3) {
    uint32_t s[4];
    if (l.deep) {
      // Each channel is a little-endian word, reduced to 8 bits through the table.
      for (int c = 0; c < channels; ++c, src += 2) s[c] = l.reduce[src[0] | (src[1] << 8)];
    } else {
      for (int c = 0; c < channels; ++c) s[c] = *src++;
    }
    // Opaque pixels skip composition. Any other alpha blends each colour channel onto the
    // background, using the premultiplied form when libheif reports premultiplied alpha.
    if (l.alpha && s[3] != 255) {
      for (int c = 0; c < 3; ++c)
        s[c] = l.premultiplied ? ComposePremultipliedSample(s[c], s[3], bg[c])
                               : ComposeSample(s[c], s[3], bg[c]);
    }
    // Output bytes are ordered blue, green, red.
    dst[0] = static_cast<uint8_t>(s[2]);
    dst[1] = static_cast<uint8_t>(s[1]);
    dst[2] = static_cast<uint8_t>(s[0]);
  }
}

// Decoder warnings go through the graphic's warning action, as libpng's do.
void PassOnWarnings(heif_image* img, TPGWarningAction action) {
  heif_error warning;
  // Fetches warnings one at a time until libheif returns fewer than one.
  for (int i = 0; heif_image_get_decoding_warnings(img, i, &warning, 1) == 1; ++i) {
    const std::string text = warning.message ? warning.message : "";
    // Continue moves on to the next warning. Aborted fails with a fixed message, and Raise fails
    // with the warning's own text.
    switch (HandleReaderWarning(action, "HEIF ", text)) {
      case TWarningOutcome::Continue:
        break;
      case TWarningOutcome::Aborted:
        HeifFail(GetMessage(29));
      case TWarningOutcome::Raise:
        HeifFail(text);
    }
  }
}

void CheckSize(int64_t width, int64_t height) {
  // Zero or negative sides fail first. EPGInvalidSize from CheckImageSize is then turned into a
  // HEIF failure carrying the same text.
  if (width <= 0 || height <= 0) HeifFail(GetMessage(35));
  try {
    CheckImageSize(width, height, 24);
  } catch (const EPGInvalidSize& e) {
    HeifFail(e.what());
  }
}

}  // namespace

void DecodeHeifPrimary(THeifSession& session, TPixelGraphic& g, TRGB background) {
  const heif_image_handle* handle = session.Primary();
  CheckSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
  if (MissingDecoder(session.Coding())) HeifFailCodec(session.Coding());
  // Whether to ask for 16-bit output is decided from the luma bit depth.
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  const heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);

  TOptions options(heif_decoding_options_alloc(), heif_decoding_options_free);
  if (!options) HeifFail(FormatMessage1(31, "heif_decoding_options_alloc"));
  // options points at tiles, so tiles has to outlive the heif_decode_image call.
  TTileProgress tiles{&g};
  options->start_progress = TTileProgress::Start;
  options->on_progress = TTileProgress::Step;
  options->progress_user_data = &tiles;

  g.ProgressStart();
  try {
    heif_image* decoded = nullptr;
    heif_error error =
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get());
    // Wrapped before the error is checked, so an image libheif did return is released even when
    // Check throws.
    TImage img(decoded, heif_image_release);
    session.Check(error);
    PassOnWarnings(img.get(), g.ReadWarningAction);
    const int width = heif_image_get_width(img.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(img.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(img.get(), heif_channel_interleaved, &stride);
    // libheif converts to what was asked for or fails; anything else is not read.
    if (!plane || stride <= 0 || heif_image_get_chroma_format(img.get()) != chroma)
      HeifFail(GetMessage(30));
    // The decoded plane's size is checked in its own right, because the rows are read from it
    // rather than from the handle.
    CheckSize(width, height);
    const TLayout layout = LayoutOf(img.get(), deep, alpha);
    // A row needs width × channels × 1 or 2 bytes. For example, 100 deep RGBA pixels need 800
    // bytes.
    if (static_cast<int64_t>(stride) < int64_t{width} * (alpha ? 4 : 3) * (deep ? 2 : 1))
      HeifFail(GetMessage(30));
    g.SetSize(width, height, 3);
    int percent = kDecodedPercent;
    // An abort during tile decoding stops before any row is converted.
    bool aborted = tiles.aborted || g.Progress(percent, kProgressMax);
    for (int y = 0; y < height && !aborted; ++y) {
      ConvertRow(plane + static_cast<size_t>(stride) * y, g.ScanLine(y), width, layout, background);
      // Maps rows onto 50..100, and Progress is called only when the percentage changes. For
      // height 400, row 8 (y + 1 = 8) gives 50 + 8·50/400 = 51.
      const int now = kDecodedPercent +
                      static_cast<int>(int64_t{y + 1} * (kProgressMax - kDecodedPercent) / height);
      if (now != percent) aborted = g.Progress(percent = now, kProgressMax);
    }
  } catch (...) {
    g.ProgressEnd();
    throw;
  }
  g.ProgressEnd();
}

}  // namespace qv
