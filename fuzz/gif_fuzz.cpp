// Feeds arbitrary bytes to the GIF codec: whole-file loading, the first image's bitmap,
// saving what was loaded, the animation frames, and the bridge's information and reading.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_animation.h"
#include "image/formats/gif_bitmap.h"
#include "image/formats/gif_format.h"
#include "image/formats/gif_image.h"

namespace {

void Codec(const uint8_t* data, size_t size) {
  qv::TGIFImage gif;
  qv::TReadOnlyMemoryStream in(data, size);
  gif.LoadFromStream(in);
  qv::TGIFBitmap bmp = gif.Bitmap();
  qv::TMemoryStream out;
  gif.SaveToStream(out);
  out.SetPosition(0);
  qv::TGIFImage again;
  again.LoadFromStream(out);
}

void Animation(const uint8_t* data, size_t size) {
  qv::TReadOnlyMemoryStream in(data, size);
  qv::LoadGIFAnimation(in);
}

void Bridge(const uint8_t* data, size_t size) {
  qv::TGIFFileFormatReader reader;
  qv::TImageInfo info;
  qv::TReadOnlyMemoryStream in(data, size);
  reader.GetInfo(in, 0, info);
  qv::TPixelGraphic g;
  g.ReadWarningAction = qv::pgwaIgnore;
  qv::TReadOnlyMemoryStream again(data, size);
  g.LoadFromStream(again, "gif");
}

template <class Fn>
void Try(Fn fn, const uint8_t* data, size_t size) {
  try {
    fn(data, size);
  } catch (const std::exception&) {
    // Refusing a file is the expected outcome for most inputs.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::MaxImageBytes = 64u << 20;  // keep single inputs from exhausting the fuzzer's memory
  Try(Codec, data, size);
  Try(Animation, data, size);
  Try(Bridge, data, size);
  return 0;
}
