// The --filter branch of qvtool resize: the two-pass resampler with a named kernel.
#include <string>

#include "effects/resampler.h"
#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

// Always resamples into a 24-bit target of the requested size, whatever the source depth, and
// drives the target's progress handlers from inside the resampler.
int ResizeWithFilter(const Args& args, int width, int height) {
  // Checked before loading, so a conflicting command line fails without reading IN.
  if (args.Has("--stretch")) throw UsageError("--filter and --stretch exclude each other");
  const qv::TResampleFilter* filter = qv::FindResampleFilter(args.Option("--filter"));
  if (!filter)
    throw UsageError("--filter must be box, triangle, hermite, bell, bspline, lanczos or mitchell");
  qv::TPixelGraphic source;
  LoadImage(source, args.At(0), args);
  qv::CheckImageSize(width, height, 24);
  qv::TPixelGraphic target;
  AttachProgress(target, args);
  target.SetSize(width, height, 3);
  // Takes the handlers that AttachProgress set just above, so that call must come first for the
  // bar to move.
  qv::TResampleProgress progress{target.OnProgressStart, target.OnProgress, target.OnProgressEnd};
  qv::Resample(source, target, *filter, &progress);
  SaveImage(target, args.At(1), args);
  return 0;
}

}  // namespace qvtool
