#include "viewer/document/animation_frames.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/webp_animation.h"

namespace qv {

namespace {

std::string LowerExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const size_t slash = fileName.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

uint64_t BytesOf(const TGIFAnimation& a) {
  return uint64_t(a.Width) * uint64_t(a.Height) * 4 * a.Frames.size();
}

}  // namespace

bool MayAnimate(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  return ext == "gif" || ext == "webp";
}

int ShownDelayMs(int hundredths) {
  return hundredths < 2 ? 100 : hundredths * 10;
}

TAnimationFrames LoadAnimationFrames(const std::string& fileName, uint64_t budget) {
  TAnimationFrames out;
  const bool gif = LowerExtension(fileName) == "gif";
  TGIFAnimation anim;
  try {
    TFileStream stream(fileName, TFileMode::OpenRead);
    // GIF stops decoding at the budget; WebP is checked once read, within the library's limit.
    anim = gif ? LoadGIFAnimation(stream, {}, budget) : LoadWebPAnimation(stream);
  } catch (const std::exception& e) {
    // The still reader already showed what it could, or said why not. A refusal for size
    // (message 27 names the size "... x 32 ...") is worth telling apart from damage.
    out.TooLarge = std::string(e.what()).find(" x 32") != std::string::npos;
    return out;
  }
  if (BytesOf(anim) > budget) {
    out.TooLarge = true;
    return out;
  }
  if (anim.Frames.size() < 2) return out;
  out.Width = anim.Width;
  out.Height = anim.Height;
  // GIF counts the repeats after the first play, WebP the plays; 0 is for ever in both.
  if (anim.LoopCount < 0)
    out.Plays = 1;
  else if (anim.LoopCount == 0)
    out.Plays = 0;
  else
    out.Plays = gif ? anim.LoopCount + 1 : anim.LoopCount;
  out.DelaysMs.reserve(anim.Frames.size());
  for (const auto& f : anim.Frames) out.DelaysMs.push_back(ShownDelayMs(f.Delay));
  out.Frames = std::move(anim.Frames);
  return out;
}

std::unique_ptr<TPixelGraphic> FramePicture(const TAnimationFrames& frames, size_t index) {
  auto g = std::make_unique<TPixelGraphic>();
  if (index >= frames.Frames.size()) return g;
  const int w = frames.Width, h = frames.Height;
  g->SetSize(w, h, 3);
  const uint8_t* src = frames.Frames[index].RGBA.data();
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = g->ScanLine(y);
    for (int x = 0; x < w; ++x, src += 4, dst += 3) {
      // Partial alpha (WebP) blends over white; the rows are stored blue, green, red.
      const int a = src[3], white = 255 * (255 - a);
      dst[0] = uint8_t((src[2] * a + white + 127) / 255);
      dst[1] = uint8_t((src[1] * a + white + 127) / 255);
      dst[2] = uint8_t((src[0] * a + white + 127) / 255);
    }
  }
  return g;
}

}  // namespace qv
