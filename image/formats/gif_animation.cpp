/*
 * Turns a GIF into full-screen RGBA frames for playing, in two passes over the stream. Scan reads
 * it without pixels to count images, note any nonzero delay and the first looping block. The
 * stream is then rewound and each image is drawn onto one persistent canvas; the canvas is copied
 * out when that image ends a frame, and only then is the image's disposal applied. The memory of
 * the frames is checked against the limit before each one is kept.
 */
#include "image/formats/gif_animation.h"

#include <algorithm>
#include <string>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_bitmap.h"
#include "image/formats/gif_loader.h"

namespace qv {

namespace {

// What the player needs to know before drawing: how many images there are and whether the
// file has a delay or a looping block anywhere. Reads the file without decoding pixels.
struct TSummary {
  size_t Images = 0;
  bool AnyDelay = false;
  int LoopCount = -1;
};

TSummary Scan(TStream& stream) {
  TSummary s;
  TGIFHeader header;
  TGIFLoader loader(stream, nullptr);
  loader.ReadHeader(header);
  while (auto frame = loader.NextFrame(header, false)) {
    for (const auto& ext : frame->Extensions)
      if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(ext.get()))
        if (s.LoopCount < 0) s.LoopCount = loop->HasLoops ? loop->Loops : 0;
    // Extension-only blocks are not images and are not counted.
    if (!frame->HasImage) continue;
    ++s.Images;
    const auto* gce = frame->GraphicControl();
    if (gce && gce->Delay > 0) s.AnyDelay = true;
  }
  return s;
}

struct TRect16 {
  int Left, Top, Right, Bottom;  // clipped to the screen
};

TRect16 Clip(const TGIFSubImage& f, int width, int height) {
  // Left and Top are clamped too, so a frame starting past the screen gives Left == Right and
  // draws nothing. Example: width 100, Left 90, Width 20 gives 90..100.
  return {std::min<int>(f.Left, width), std::min<int>(f.Top, height),
          std::min(f.Left + f.Width, width), std::min(f.Top + f.Height, height)};
}

void Draw(std::vector<uint8_t>& canvas, int width, int height, const TGIFHeader& header,
          const TGIFSubImage& frame) {
  const std::vector<TGIFColor> palette = GIFFramePalette(header, frame);
  const TRect16 r = Clip(frame, width, height);
  const bool transparent = frame.Transparent();
  const uint8_t key = frame.TransparentIndex();
  for (int y = r.Top; y < r.Bottom; ++y) {
    // The source row is in the frame's own coordinates, y - Top, and its columns are x - Left.
    const uint8_t* src = frame.Data.data() + static_cast<size_t>(y - frame.Top) * frame.Width;
    uint8_t* dst = canvas.data() + (static_cast<size_t>(y) * width + r.Left) * 4;
    for (int x = r.Left; x < r.Right; ++x, dst += 4) {
      uint8_t index = src[x - frame.Left];
      // Transparent pixels leave the canvas as it was, so earlier images show through.
      if (transparent && index == key) continue;
      const TGIFColor& c = palette[index];
      dst[0] = c.Red, dst[1] = c.Green, dst[2] = c.Blue, dst[3] = 255;
    }
  }
}

void ClearArea(std::vector<uint8_t>& canvas, int width, int height, const TGIFSubImage& frame) {
  const TRect16 r = Clip(frame, width, height);
  for (int y = r.Top; y < r.Bottom; ++y) {
    auto row =
        canvas.begin() + static_cast<ptrdiff_t>((static_cast<size_t>(y) * width + r.Left) * 4);
    // All four bytes go to zero: transparent black.
    std::fill(row, row + static_cast<ptrdiff_t>(r.Right - r.Left) * 4, uint8_t{0});
  }
}

[[noreturn]] void TooMany(int width, int height, size_t frames) {
  throw EGIFError(FormatMessage1(27, std::to_string(frames) + " x " + std::to_string(width) +
                                         " x " + std::to_string(height) + " x 32 " +
                                         GetMessage(24)));
}

}  // namespace

TGIFAnimation LoadGIFAnimation(TStream& stream, const TGIFWarningEvent& warning,
                               uint64_t maxBytes) {
  // maxBytes 0 means the library limit alone; otherwise the smaller of the two.
  const uint64_t limit = maxBytes ? std::min<uint64_t>(maxBytes, MaxImageBytes) : MaxImageBytes;
  const int64_t start = stream.Position();
  const TSummary summary = Scan(stream);
  // Scan consumed the stream, so the second loader reads the header again from the start.
  stream.SetPosition(start);
  TGIFAnimation anim;
  anim.LoopCount = summary.LoopCount;
  TGIFLoader loader(stream, warning);
  TGIFHeader header;
  loader.ReadHeader(header);
  anim.Width = header.Width;
  anim.Height = header.Height;
  // A zero-sized screen gives the loop count and no frames.
  if (anim.Width == 0 || anim.Height == 0) return anim;
  try {
    // Size errors are rethrown as EGIFError so callers catch one type.
    CheckImageSize(anim.Width, anim.Height, 32);
  } catch (const EPGInvalidSize& e) {
    throw EGIFError(e.what());
  }
  // Example: a 100 x 50 screen gives 20,000 bytes per frame.
  const size_t frameBytes = size_t{header.Width} * header.Height * 4;
  const bool eachImage = !summary.AnyDelay && summary.LoopCount >= 0;
  std::vector<uint8_t> canvas(frameBytes, 0), saved;
  size_t image = 0;
  while (auto frame = loader.NextFrame(header, true)) {
    if (!frame->HasImage) continue;
    const auto* gce = frame->GraphicControl();
    const int disposal = gce ? gce->Disposal : 0;
    const int delay = gce ? gce->Delay : 0;
    // Snapshot taken before drawing, for restoring after the frame is kept.
    if (disposal == 3) saved = canvas;
    Draw(canvas, anim.Width, anim.Height, header, *frame);
    ++image;
    // The last image always closes a frame, so images after the last delay are not lost.
    if (eachImage || delay > 0 || image == summary.Images) {
      // Counts one frame-sized unit more than the frames after this push: with none kept yet, 2 x
      // (20,000 + the struct size) must fit within the limit.
      if ((anim.Frames.size() + 2) * (frameBytes + sizeof(TGIFAnimationFrame)) > limit)
        TooMany(anim.Width, anim.Height, anim.Frames.size() + 1);
      anim.Frames.push_back({canvas, delay});
    }
    // Disposal is applied after the copy, so it affects only the images that follow.
    if (disposal == 2) ClearArea(canvas, anim.Width, anim.Height, *frame);
    // The swap restores the canvas from before the drawing; saved then holds the drawn canvas
    // until the next disposal 3 overwrites it.
    if (disposal == 3) canvas.swap(saved);
  }
  return anim;
}

}  // namespace qv
