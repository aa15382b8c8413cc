#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

int RunConvert(const Args& args) {
  args.Allow({});
  if (args.positional.size() != 2) throw UsageError("convert takes IN and OUT");
  qv::TPixelGraphic g;
  LoadImage(g, args.At(0), args);
  SaveImage(g, args.At(1), args);
  return 0;
}

}  // namespace qvtool
