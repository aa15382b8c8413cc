/*
 * Builds the new pictures for Resize, Rotate, Canvas Size and Change Color Depth from a source
 * graphic and the dialog's choices, along with the size checks and a small rotated preview. Most
 * builders make a fresh target graphic and size it, then let the graphic library do the work.
 * TProgressLink carries the target's progress events to the caller's TOperationProgress and raises
 * TOperationCanceled once the library call has returned. Resize differs: its progress callback
 * throws from inside the resampler. ImageSizeProblem and ResizeSizeProblem turn the library's size
 * limit into a message a dialog can show before any work starts.
 */
#include "viewer/commands/operation_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "effects/resample_kernels.h"
#include "effects/resampler.h"
#include "image/core/exceptions.h"
#include "image/core/optimize_palette.h"
#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Routes a graphic's progress events to the job and remembers a request to stop, so the
// caller can raise once the library call has returned.
class TProgressLink {
 public:
  // Installs a lambda that captures this on the target's OnProgress, so the link must stay alive
  // for as long as the target can still report.
  TProgressLink(TPixelGraphic& target, const TOperationProgress& progress) : progress_(progress) {
    target.OnProgress = [this](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      Report(step, max, abort);
    };
  }
  // The event is passed on only when a callback is set. Any abort is then latched: once canceled_
  // is set, it stays set even if a later call leaves abort false.
  void Report(int32_t step, int32_t max, bool& abort) {
    if (progress_) progress_(step, max, abort);
    if (abort) canceled_ = true;
  }
  // Raises when the job asked to stop during the last call.
  void ThrowIfCanceled() const {
    if (canceled_) throw TOperationCanceled();
  }

 private:
  // This is a reference, not a copy, so the caller's callback must outlive the link.
  const TOperationProgress& progress_;
  bool canceled_ = false;
};

// Megabytes, or gigabytes once that reads better.
std::string Megabytes(double bytes) {
  char text[64];
  // Rounds up, so any partial megabyte counts: 1.5 MiB reads "2 MB". From 10240 MB upward the
  // value switches to gigabytes, again rounded up, so 10241 MB gives 11 GB.
  double mb = std::ceil(bytes / (1024.0 * 1024.0));
  if (mb < 10240)
    std::snprintf(text, sizeof text, "%.0f MB", mb);
  else
    std::snprintf(text, sizeof text, "%.0f GB", std::ceil(mb / 1024));
  return text;
}

// The angle as Rotate uses it: 0..360, quarter turns exact.
double NormalizedAngle(double angle) {
  // Angles above 360 wrap, but an exact multiple maps to 360 rather than 0: 720 gives 360.
  // Negative angles wrap into range, so -90 gives 270.
  if (angle > 360) {
    angle = std::fmod(angle, 360);
    if (angle == 0) angle = 360;
  } else if (angle < 0) {
    angle = std::fmod(angle, 360);
    if (angle < 0) angle += 360;
  }
  // An angle within 0.01 of the multiple of 90 at or below its rounded value snaps to that whole
  // degree. Both 89.995 and 90.004 become 90 and take the exact branch in RotatedSize. 45.004
  // stays as it is, because its multiple is 0.
  double rounded = std::nearbyint(angle);
  double multiple = std::trunc(rounded / 90) * 90;
  if (std::fabs(angle - multiple) <= 0.01) angle = rounded;
  return angle;
}

}  // namespace

// The checks run in order: first each side must be at least 1, then each side must fit in int32,
// and last the library's CheckImageSize must not raise EPGInvalidSize. Failing either of the last
// two gives the long message with the memory needed.
std::string ImageSizeProblem(int64_t width, int64_t height, int bitCount) {
  if (width < 1 || height < 1) return "The width and height must be at least 1 pixel.";
  std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  // The need is computed in double, so it cannot overflow. The width given to RowBytes is capped
  // at 2^40, so for wider requests the figure shown is a lower bound.
  double need =
      static_cast<double>(RowBytes(std::min<int64_t>(width, INT64_C(1) << 40), bitCount)) *
      static_cast<double>(height);
  bool tooBig =
      width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max();
  if (!tooBig) {
    try {
      CheckImageSize(width, height, bitCount);
    } catch (const EPGInvalidSize&) {
      tooBig = true;
    }
  }
  if (!tooBig) return {};
  // The limit shown is MaxImageBytes, but never more than 0xFFFFFFFF bytes.
  return "A picture of " + size + " is too large: it would need " + Megabytes(need) +
         ", and a picture may take at most " +
         Megabytes(static_cast<double>(std::min<uint64_t>(MaxImageBytes, 0xFFFFFFFFu))) + ".";
}

// ---- resize

std::string ResizeSizeProblem(int sourceWidth, int sourceHeight, int64_t width, int64_t height) {
  // A size that is fine in itself can still fail on the first pass, which is the new width by the
  // old height. Shrinking 100 x 50000 to 60000 x 10 passes for 60000 x 10 and is then checked
  // again as 60000 x 50000.
  std::string problem = ImageSizeProblem(width, height, 24);
  if (problem.empty() && !ImageSizeProblem(width, sourceHeight, 24).empty())
    problem = "A width of " + std::to_string(width) + " pixels is too large for a picture " +
              std::to_string(sourceHeight) +
              " pixels high: the first of the two passes of the "
              "resampling would not fit in memory.";
  (void)sourceWidth;
  return problem;
}

std::unique_ptr<TPixelGraphic> ResizedImage(TPixelGraphic& source, int width, int height,
                                            int filterIndex, const TOperationProgress& progress) {
  const auto& filters = ResampleFilters();
  // An out-of-range index takes the nearest end of the filter table rather than failing.
  const TResampleFilter& filter = filters[std::clamp(filterIndex, 0, kResampleFilterCount - 1)];
  // Raises EPGInvalidSize before anything is allocated when the library refuses the size.
  CheckImageSize(width, height, 24);
  auto target = std::make_unique<TPixelGraphic>();
  // Always 24-bit, whatever the source's depth.
  target->SetSize(width, height, 3);
  // The resampler never stops on its own; a request to stop unwinds from its progress call,
  // which always comes from this thread between two blocks of rows.
  TResampleProgress events;
  // If the callback throws, the partially made target is freed as the unique_ptr unwinds.
  events.OnProgress = [&progress](TPixelGraphic*, int32_t step, int32_t max, bool&) {
    bool abort = false;
    if (progress) progress(step, max, abort);
    if (abort) throw TOperationCanceled();
  };
  Resample(source, *target, filter, &events);
  return target;
}

// ---- rotate

double RotationAngle(bool left, TRotateChoice choice, double freeAngle) {
  // Anything other than the three quarter-turn choices uses freeAngle. A left turn becomes its
  // clockwise equivalent: left 90 gives 270, and left 30 gives 330.
  double right = choice == rc90 ? 90 : choice == rc180 ? 180 : choice == rc270 ? 270 : freeAngle;
  return left ? 360 - right : right;
}

std::pair<int64_t, int64_t> RotatedSize(int width, int height, double angle) {
  // Normalising first lets 450 or -90 reach the exact quarter-turn branch.
  angle = NormalizedAngle(angle);
  if (std::fmod(angle, 90) == 0) {
    // 90 and 270 swap the sides; 0, 180 and 360 keep them.
    if (angle == 90 || angle == 270) return {height, width};
    return {width, height};
  }
  // Other angles take the bounding box of the four turned corners, rounded outward to whole
  // pixels. For 100 x 50 at 45 degrees, x runs from -35.36 to 70.71, giving 71 - (-36) = 107. y
  // runs from 0 to 106.07, giving 107.
  double theta = angle * std::numbers::pi / 180, c = std::cos(theta), s = std::sin(theta);
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (double x : {0.0, static_cast<double>(width)})
    for (double y : {0.0, static_cast<double>(height)}) {
      minX = std::min(minX, x * c - y * s), maxX = std::max(maxX, x * c - y * s);
      minY = std::min(minY, x * s + y * c), maxY = std::max(maxY, x * s + y * c);
    }
  return {static_cast<int64_t>(std::ceil(maxX) - std::floor(minX)),
          static_cast<int64_t>(std::ceil(maxY) - std::floor(minY))};
}

std::unique_ptr<TPixelGraphic> RotatedImage(TPixelGraphic& source, double angle,
                                            const TOperationProgress& progress) {
  auto target = std::make_unique<TPixelGraphic>();
  // Linked before Rotate, so the turn's progress reaches the caller.
  TProgressLink link(*target, progress);
  target->RotateMode = 1;
  // Sized 0 x 0 only to take the source's depth; Rotate gives the final size.
  target->SetSize(0, 0, source.BitCountNum());
  // A palettized source hands over its palette so the colours match; a 24-bit source has none to
  // copy.
  if (source.BitCountNum() != 3) target->CopyPalette(source);
  target->Rotate(true, source, angle);
  // If the library stopped early on an abort, this raises instead of returning a partial picture.
  link.ThrowIfCanceled();
  return target;
}

std::unique_ptr<TPixelGraphic> PreviewCopy(TPixelGraphic& source, int box) {
  int w = source.Width(), h = source.Height();
  if (w <= 0 || h <= 0 || box <= 0) return nullptr;
  // The copy only ever shrinks, because the scale is capped at 1. A 200 x 100 source in a 400 box
  // stays 200 x 100, while 2000 x 1000 becomes 400 x 200.
  double scale = std::min(1.0, static_cast<double>(box) / std::max(w, h));
  // Each side is at least 1 pixel: 4000 x 1 in a 100 box gives 100 x 1 rather than 100 x 0.
  int tw = std::max(1, static_cast<int>(std::lround(w * scale)));
  int th = std::max(1, static_cast<int>(std::lround(h * scale)));
  auto copy = std::make_unique<TPixelGraphic>();
  // Interpolation reads at most four source pixels per copy pixel, however large the source.
  copy->StretchMode = smMedium;
  copy->SetSize(tw, th, 3);
  copy->StretchFrom(source);
  return copy;
}

std::unique_ptr<TPixelGraphic> RotatedPreview(TPixelGraphic& reduced, double angle) {
  auto preview = std::make_unique<TPixelGraphic>();
  preview->RotateMode = 0;
  preview->SetSize(0, 0, 3);
  // Turns the reduced copy rather than the source, so the cost depends only on the preview's size.
  preview->Rotate(true, reduced, angle);
  return preview;
}

// ---- canvas

std::unique_ptr<TPixelGraphic> CanvasImage(TPixelGraphic& source, int width, int height, int left,
                                           int top, TRGB fill, const TOperationProgress& progress) {
  CheckImageSize(width, height, 24);
  auto target = std::make_unique<TPixelGraphic>();
  TProgressLink link(*target, progress);
  target->SetBackgroundColor(fill);  // a 24-bit graphic: the colour itself
  target->SetSize(width, height, 3);
  // A single step is reported by hand before the copy, so a stop asked for at this point ends the
  // job before CopyRect runs.
  bool abort = false;
  link.Report(0, 1, abort);
  link.ThrowIfCanceled();
  // A negative offset puts the old corner off the canvas: left -10 drops the first 10 columns.
  target->CopyRect(left, top, source.Width(), source.Height(), source, 0, 0);
  link.ThrowIfCanceled();
  return target;
}

// ---- colour depth

std::unique_ptr<TPixelGraphic> ColorDepthImage(TPixelGraphic& source,
                                               const TColorDepthChoice& choice,
                                               const TOperationProgress& progress) {
  // An out-of-range choice is clamped to 2 colours or true colour rather than failing.
  int n = std::clamp(choice.bitCountNum, 0, 3);
  // The size is checked at the depth that will be allocated, not the source's depth.
  CheckImageSize(source.Width(), source.Height(), BitCountOf(n));
  auto target = std::make_unique<TPixelGraphic>();
  TProgressLink link(*target, progress);
  // Set to 0 x 0 at the new depth first, so the palette is built or chosen before any pixels
  // exist.
  target->SetSize(0, 0, n);
  if (n != 3) {
    if (choice.palette == pNone) {
      // The count is kept between 2 and PaletteCapacity(n).
      int count = std::clamp(choice.colors, 2, PaletteCapacity(n));
      // The system colours are reserved only at n == 2; the flag is ignored at other depths.
      OptimizePalette(*target, source, count, n == 2 && choice.systemColors);
      link.ThrowIfCanceled();
    } else {
      target->SetPaletteIdent(choice.palette);
    }
  }
  // Dither and weighting are set before StretchFrom draws the pixels.
  target->Dither = choice.dither;
  target->SetRGBWeighting(choice.rgbWeighting);
  target->SetSize(source.Width(), source.Height(), n);
  target->StretchFrom(source);
  link.ThrowIfCanceled();
  target->IdentifyPalette();
  return target;
}

}  // namespace qv
