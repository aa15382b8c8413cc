// The pictures made by the Resize, Rotate, Canvas Size and Change Color Depth commands. Each
// takes the document's picture and the dialog's choices and gives the new picture; they run
// on the document's worker and report through a progress callback that may ask to stop, in
// which case they raise TOperationCanceled and the document keeps its picture.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "image/core/types.h"

namespace qv {

class TPixelGraphic;

// Step from 0 to Max; setting Abort asks the operation to stop.
using TOperationProgress = std::function<void(int32_t step, int32_t max, bool& abort)>;

struct TOperationCanceled : std::exception {
  const char* what() const noexcept override { return "Canceled"; }
};

// Empty when a picture of width x height at bitCount bits per pixel may exist (at least one
// pixel a side, within the library's buffer limit); otherwise the reason, for a message.
std::string ImageSizeProblem(int64_t width, int64_t height, int bitCount);

// ---- Resize: the two-pass resampler with one of the seven kernels (0 Box ... 6 Mitchell).
// The result is 24-bit. ResizeSizeProblem also covers the intermediate picture the
// resampler needs (new width by old height).
std::string ResizeSizeProblem(int sourceWidth, int sourceHeight, int64_t width, int64_t height);
std::unique_ptr<TPixelGraphic> ResizedImage(TPixelGraphic& source, int width, int height,
                                            int filterIndex, const TOperationProgress& progress);

// ---- Rotate: bilinear, the canvas grown to hold the turned picture, which keeps its depth
// and palette. Angles turn clockwise.
enum TRotateChoice { rc90 = 0, rc180, rc270, rcFree };
// Right turns by the choice; left by 360 minus it.
double RotationAngle(bool left, TRotateChoice choice, double freeAngle);
// The size Rotate(true, ...) gives a width x height picture.
std::pair<int64_t, int64_t> RotatedSize(int width, int height, double angle);
std::unique_ptr<TPixelGraphic> RotatedImage(TPixelGraphic& source, double angle,
                                            const TOperationProgress& progress);
// The preview's copy: 24-bit, its longer side at most `box` pixels, read by interpolation
// from only as many source pixels as it has; null for an empty source.
std::unique_ptr<TPixelGraphic> PreviewCopy(TPixelGraphic& source, int box);
// The preview itself, turned by nearest pixel.
std::unique_ptr<TPixelGraphic> RotatedPreview(TPixelGraphic& reduced, double angle);

// ---- Canvas Size: a 24-bit width x height picture filled with `fill`, the old picture's top
// left corner at (left, top); what falls outside is dropped.
std::unique_ptr<TPixelGraphic> CanvasImage(TPixelGraphic& source, int width, int height, int left,
                                           int top, TRGB fill, const TOperationProgress& progress);

// ---- Change Color Depth
struct TColorDepthChoice {
  int bitCountNum = 3;            // 0: 2 colours, 1: 16, 2: 256, 3: true colour
  TPaletteIdent palette = pNone;  // a standard palette, or pNone for one optimised for the image
  int colors = 2;                 // optimised palettes: how many colours
  bool systemColors = false;      // optimised palettes: the 16 system colours take 16 places
  bool dither = true;
  bool rgbWeighting = true;
};
std::unique_ptr<TPixelGraphic> ColorDepthImage(TPixelGraphic& source,
                                               const TColorDepthChoice& choice,
                                               const TOperationProgress& progress);

}  // namespace qv
