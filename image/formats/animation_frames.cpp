#include "image/formats/animation_frames.h"

#include <cctype>
#include <exception>

#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_animation.h"
#include "image/formats/webp_animation.h"

namespace qv {

TAnimationFrames::TAnimationFrames() = default;
TAnimationFrames::~TAnimationFrames() = default;
TAnimationFrames::TAnimationFrames(TAnimationFrames&&) noexcept = default;
TAnimationFrames& TAnimationFrames::operator=(TAnimationFrames&&) noexcept = default;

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

// Converted once, on the reading thread, so that showing a frame is a copy and not a
// per-pixel blend 50 times a second.
std::unique_ptr<TPixelGraphic> Blended(const std::vector<uint8_t>& rgba, int w, int h) {
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(w, h, 3);
  const uint8_t* src = rgba.data();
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

int PlaysOf(int loopCount, bool gif) {
  // GIF counts the repeats after the first play, WebP the plays; 0 is for ever in both.
  if (loopCount < 0) return 1;
  if (loopCount == 0) return 0;
  return gif ? loopCount + 1 : loopCount;
}

}  // namespace

bool MayAnimate(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  return ext == "gif" || ext == "webp";
}

int ShownDelayMs(int hundredths) {
  return hundredths < 2 ? 100 : hundredths * 10;
}

TAnimationFrames LoadAnimationFrames(const std::string& fileName, uint64_t budget,
                                     const std::atomic<bool>* cancel) {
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
  try {
    for (auto& f : anim.Frames) {
      if (cancel && cancel->load()) return TAnimationFrames{};
      out.Pictures.push_back(Blended(f.RGBA, anim.Width, anim.Height));
      out.DelaysMs.push_back(ShownDelayMs(f.Delay));
      std::vector<uint8_t>().swap(f.RGBA);  // the read frame goes as its picture comes
    }
  } catch (const std::exception&) {
    return TAnimationFrames{};  // no memory for the pictures: the still picture stays
  }
  out.Width = anim.Width;
  out.Height = anim.Height;
  out.Plays = PlaysOf(anim.LoopCount, gif);
  return out;
}

std::unique_ptr<TPixelGraphic> FramePicture(const TAnimationFrames& frames, size_t index) {
  auto g = std::make_unique<TPixelGraphic>();
  if (index < frames.Pictures.size()) g->Assign(frames.Pictures[index].get());
  return g;
}

}  // namespace qv
