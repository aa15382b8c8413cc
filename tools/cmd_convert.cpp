/*
 * Converts IN to OUT, running the image through colour reduction first when the options ask for
 * it. The output format settings are taken from the options before anything is loaded.
 */
#include "image/core/pixel_graphic.h"
#include "image/formats/jpeg_format.h"
#include "image/formats/webp_format.h"
#include "tools/color_reduction.h"
#include "tools/commands.h"

namespace qvtool {

int RunConvert(const Args& args) {
  args.Allow({"--bits", "--palette", "--colors", "--no-dither", "--quality", "--lossless"});
  if (args.positional.size() != 2) throw UsageError("convert takes IN and OUT");
  // JPEG and WebP output quality, library-wide settings for the rest of the run.
  qv::JPEGQuality = args.IntOption("--quality", qv::JPEGQuality, 1, 100);
  // Takes the same --quality value as the JPEG line above; when it is absent, each keeps its
  // current value. WebPLossless below is reset to false whenever --lossless is not given.
  qv::WebPQuality = args.IntOption("--quality", qv::WebPQuality, 1, 100);
  qv::WebPLossless = args.Has("--lossless");
  qv::TPixelGraphic g;
  LoadImage(g, args.At(0), args);
  if (WantsColorReduction(args)) {
    auto reduced = ReduceColors(g, args);
    SaveImage(*reduced, args.At(1), args);
    return 0;
  }
  SaveImage(g, args.At(1), args);
  return 0;
}

}  // namespace qvtool
