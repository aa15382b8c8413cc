/*
 * Checks the three arguments and the direction before loading, so a bad direction fails without
 * reading IN, then mirrors the image in place and saves it to OUT.
 */
#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

int RunFlip(const Args& args) {
  args.Allow({});
  if (args.positional.size() != 3) throw UsageError("flip takes IN, OUT and a direction");
  const std::string& direction = args.At(2);
  if (direction != "horizontal" && direction != "vertical")
    throw UsageError("the direction must be horizontal or vertical");
  qv::TPixelGraphic g;
  LoadImage(g, args.At(0), args);
  AttachProgress(g, args);
  if (direction == "horizontal")
    g.FlipHorizontal();
  else
    g.FlipVertical();
  SaveImage(g, args.At(1), args);
  return 0;
}

}  // namespace qvtool
