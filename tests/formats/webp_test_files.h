// WebP files made in the tests with libwebp's own encoder and decoder: stills from RGBA
// pictures, an animation assembled chunk by chunk (so its frames are known exactly), and the
// error texts the reader gives for a file.
#pragma once

#include <webp/decode.h>
#include <webp/encode.h>

#include <exception>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/webp_format.h"
#include "webp_heif_fixtures.h"

namespace qvtest {

// Sets the writer's library-wide settings for a scope.
class TWebPSettings {
 public:
  TWebPSettings(int quality, bool lossless)
      : quality_(qv::WebPQuality), lossless_(qv::WebPLossless) {
    qv::WebPQuality = quality;
    qv::WebPLossless = lossless;
  }
  ~TWebPSettings() {
    qv::WebPQuality = quality_;
    qv::WebPLossless = lossless_;
  }

 private:
  int quality_;
  bool lossless_;
};

// An 8-bit RGB or RGBA picture encoded by libwebp; lossless files keep the colour of
// transparent pixels.
inline std::vector<uint8_t> EncodeWithLibwebp(const TRGBAPicture& p, bool lossless, float quality) {
  std::vector<uint8_t> rgba(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 4; ++c)
        rgba[(static_cast<size_t>(y) * p.width + x) * 4 + c] =
            static_cast<uint8_t>(c < p.channels ? p.At(x, y, c) : 255);
  WebPConfig config;
  WebPPicture picture;
  WebPMemoryWriter writer;
  EXPECT_TRUE(WebPConfigInit(&config) && WebPPictureInit(&picture));
  config.lossless = lossless;
  config.quality = quality;
  config.exact = 1;
  picture.use_argb = 1;
  picture.width = p.width;
  picture.height = p.height;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  bool ok = p.channels == 4 ? WebPPictureImportRGBA(&picture, rgba.data(), p.width * 4)
                            : WebPPictureImportRGBX(&picture, rgba.data(), p.width * 4);
  ok = ok && WebPEncode(&config, &picture);
  EXPECT_TRUE(ok) << picture.error_code;
  std::vector<uint8_t> file(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  return file;
}

// libwebp's one-shot decode of a still file, as RGBA.
inline TRGBAPicture DecodeWithLibwebp(const std::vector<uint8_t>& file) {
  TRGBAPicture p;
  uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &p.width, &p.height);
  if (!rgba) return {};
  p.channels = 4;
  p.samples.assign(rgba, rgba + static_cast<size_t>(p.width) * p.height * 4);
  WebPFree(rgba);
  return p;
}

// The text of what the reader raises for a file (its own exception), "" when it reads;
// any other exception is reported as such.
template <class Fn>
std::string ErrorText(Fn fn) {
  try {
    fn();
  } catch (const qv::EPGWebPFileFormatReaderWriter& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "";
}

inline std::string ReadError(const std::vector<uint8_t>& file, int index) {
  return ErrorText([&] {
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TPixelGraphic g;
    qv::TWebPFileFormatReader().Read(s, g, index);
  });
}

inline std::string InfoError(const std::vector<uint8_t>& file, int index) {
  return ErrorText([&] {
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TImageInfo info;
    qv::TWebPFileFormatReader().GetInfo(s, index, info);
  });
}

// ---- an animation assembled from chunks ----

constexpr int kAnimationWidth = 24, kAnimationHeight = 16;

struct TAnimationFrame {
  TRGBAPicture picture;  // RGBA
  int x = 0, y = 0;      // even
  int duration = 0;      // milliseconds
  bool blend = false;    // alpha-blend onto the canvas, else replace
  bool dispose = false;  // clear the frame's area to transparent after showing it
};

struct TTestAnimation {
  std::vector<uint8_t> file;
  std::vector<TRGBAPicture> shown;  // each frame as it is shown, RGBA
  std::vector<int> delays;          // hundredths of a second
  int loops = 0;
};

inline void PutLE(std::vector<uint8_t>& v, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> Chunk(const std::string& fourcc, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> c(fourcc.begin(), fourcc.end());
  PutLE(c, static_cast<uint32_t>(payload.size()), 4);
  c.insert(c.end(), payload.begin(), payload.end());
  if (payload.size() & 1) c.push_back(0);
  return c;
}

// A RIFF WebP file of an animation on a canvas; frames are lossless.
inline std::vector<uint8_t> BuildAnimation(int width, int height, int loops,
                                           const std::vector<TAnimationFrame>& frames) {
  std::vector<uint8_t> vp8x, anim, body;
  vp8x.push_back(0x10 | 0x02);  // alpha, animation
  PutLE(vp8x, 0, 3);
  PutLE(vp8x, width - 1, 3);
  PutLE(vp8x, height - 1, 3);
  PutLE(anim, 0xFFFFFFFF, 4);  // background colour: a hint players may ignore
  PutLE(anim, loops, 2);
  body = Chunk("VP8X", vp8x);
  auto a = Chunk("ANIM", anim);
  body.insert(body.end(), a.begin(), a.end());
  for (const auto& f : frames) {
    std::vector<uint8_t> anmf;
    PutLE(anmf, f.x / 2, 3);
    PutLE(anmf, f.y / 2, 3);
    PutLE(anmf, f.picture.width - 1, 3);
    PutLE(anmf, f.picture.height - 1, 3);
    PutLE(anmf, f.duration, 3);
    anmf.push_back(static_cast<uint8_t>((f.blend ? 0 : 2) | (f.dispose ? 1 : 0)));
    std::vector<uint8_t> still = EncodeWithLibwebp(f.picture, true, 75);
    anmf.insert(anmf.end(), still.begin() + 12, still.end());  // its image chunk
    auto c = Chunk("ANMF", anmf);
    body.insert(body.end(), c.begin(), c.end());
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  PutLE(file, static_cast<uint32_t>(body.size() + 4), 4);
  file.insert(file.end(), {'W', 'E', 'B', 'P'});
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Three frames: an opaque full canvas; a blended patch of opaque and fully transparent
// pixels, disposed afterwards; a replacing patch with half-transparent pixels.
inline TTestAnimation TestAnimation() {
  auto rgba = [](TRGBAPicture p) {
    if (p.channels == 4) return p;
    TRGBAPicture q = p;
    q.channels = 4;
    q.samples.clear();
    for (size_t i = 0; i < p.samples.size(); i += 3)
      q.samples.insert(q.samples.end(), {p.samples[i], p.samples[i + 1], p.samples[i + 2], 255});
    return q;
  };
  std::vector<TAnimationFrame> frames(3);
  frames[0].picture = rgba(MakeTestPicture(kAnimationWidth, kAnimationHeight, false));
  frames[0].duration = 100;
  frames[1].picture = rgba(MakeTestPicture(10, 6, false));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      frames[1].picture.At(x, y, 0) = static_cast<uint16_t>(200 - 10 * x);
      frames[1].picture.At(x, y, 3) = (x + y) % 2 ? 255 : 0;
    }
  frames[1].x = 4, frames[1].y = 2, frames[1].duration = 50;
  frames[1].blend = true, frames[1].dispose = true;
  frames[2].picture = MakeTestPicture(8, 8, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) frames[2].picture.At(x, y, 3) = static_cast<uint16_t>(128 + x);
  frames[2].x = 12, frames[2].y = 8, frames[2].duration = 70;

  TTestAnimation t;
  t.loops = 3;
  t.file = BuildAnimation(kAnimationWidth, kAnimationHeight, t.loops, frames);
  TRGBAPicture canvas = frames[0].picture;
  std::fill(canvas.samples.begin(), canvas.samples.end(), 0);
  const TAnimationFrame* disposed = nullptr;
  for (const auto& f : frames) {
    if (disposed)
      for (int y = 0; y < disposed->picture.height; ++y)
        for (int x = 0; x < disposed->picture.width; ++x)
          for (int c = 0; c < 4; ++c) canvas.At(disposed->x + x, disposed->y + y, c) = 0;
    for (int y = 0; y < f.picture.height; ++y)
      for (int x = 0; x < f.picture.width; ++x) {
        if (f.blend && f.picture.At(x, y, 3) == 0) continue;  // only 0 and 255 are blended
        for (int c = 0; c < 4; ++c) canvas.At(f.x + x, f.y + y, c) = f.picture.At(x, y, c);
      }
    t.shown.push_back(canvas);
    t.delays.push_back(f.duration / 10);
    disposed = f.dispose ? &f : nullptr;
  }
  return t;
}

}  // namespace qvtest
