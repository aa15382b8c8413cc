#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

// Bilinear unless --nearest; the canvas grows to hold the turned image unless --keep-size.
// New corners take the background (black, or palette entry 0).
int RunRotate(const Args& args) {
  args.Allow({"--nearest", "--keep-size"});
  if (args.positional.size() != 3) throw UsageError("rotate takes IN, OUT and DEGREES");
  double degrees = ParseDouble(args.At(2), "DEGREES");
  qv::TPixelGraphic source;
  LoadImage(source, args.At(0), args);
  qv::TPixelGraphic target;
  AttachProgress(target, args);
  target.RotateMode = args.Has("--nearest") ? 0 : 1;
  target.SetSize(0, 0, source.BitCountNum());
  if (source.BitCountNum() != 3) target.CopyPalette(source);
  if (args.Has("--keep-size")) {
    target.SetSize(source.Width(), source.Height(), source.BitCountNum());
    target.Rotate(false, source, degrees);
  } else {
    target.Rotate(true, source, degrees);
  }
  SaveImage(target, args.At(1), args);
  return 0;
}

}  // namespace qvtool
