#include <climits>
#include <string>

#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

namespace {

qv::TStretchMode ParseStretchMode(const std::string& name) {
  if (name == "fast") return qv::smFast;
  if (name == "medium") return qv::smMedium;
  if (name == "precise") return qv::smPrecise;
  throw UsageError("--stretch must be fast, medium or precise");
}

}  // namespace

// The result keeps the source's depth and palette; colours that a palette image gains from
// averaging are dithered back into that palette.
int RunResize(const Args& args) {
  args.Allow({"--stretch", "--filter"});
  if (args.positional.size() != 4) throw UsageError("resize takes IN, OUT, W and H");
  int width = ParseInt(args.At(2), "W", 1, INT_MAX);
  int height = ParseInt(args.At(3), "H", 1, INT_MAX);
  if (args.Has("--filter")) return ResizeWithFilter(args, width, height);
  qv::TStretchMode mode = ParseStretchMode(args.Option("--stretch", "precise"));
  qv::TPixelGraphic source;
  LoadImage(source, args.At(0), args);
  qv::TPixelGraphic target;
  AttachProgress(target, args);
  target.StretchMode = mode;
  qv::CheckImageSize(width, height, source.BitCount());
  target.SetSize(width, height, source.BitCountNum());
  if (source.BitCountNum() != 3) target.CopyPalette(source);
  target.StretchFrom(source);
  SaveImage(target, args.At(1), args);
  return 0;
}

}  // namespace qvtool
