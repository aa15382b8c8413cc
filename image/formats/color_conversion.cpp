#include "image/formats/color_conversion.h"

#include "image/core/optimize_palette.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"

namespace qv {

namespace {

// Gives an empty graphic the bit depth and palette of a colour resolution.
void PrepareResolution(TPixelGraphic& copy, TPixelGraphic& source, TColorResolution target) {
  switch (target) {
    case crBlackWhite:
      copy.SetBitCountNum(0);
      copy.SetPaletteIdent(pBlackWhite);
      break;
    case cr2Colors:
      copy.SetBitCountNum(0);
      OptimizePalette(copy, source, 2, false);
      break;
    case cr16Grays:
      copy.SetBitCountNum(1);
      copy.SetPaletteIdent(pGray16);
      break;
    case cr16SysColors:
      copy.SetBitCountNum(1);
      copy.SetPaletteIdent(pSys16);
      break;
    case cr16Colors:
      copy.SetBitCountNum(1);
      OptimizePalette(copy, source, 16, false);
      break;
    case cr256Grays:
      copy.SetBitCountNum(2);
      copy.SetPaletteIdent(pGray256);
      break;
    case cr256Colors:
      copy.SetBitCountNum(2);
      OptimizePalette(copy, source, 252, true);
      break;
    case crTrueColor:
      copy.SetBitCountNum(3);
      break;
  }
}

}  // namespace

// The copy keeps its own default dithering settings, not the source's, so a save converts
// the same way whatever the image's view settings are.
std::unique_ptr<TPixelGraphic> ConvertToColorResolution(TPixelGraphic& source, TColorResolution,
                                                        TColorResolution target,
                                                        const TFileFormatWriter&) {
  auto copy = std::make_unique<TPixelGraphic>();
  copy->OnProgress = source.OnProgress;
  copy->OnProgressStart = source.OnProgressStart;
  copy->OnProgressEnd = source.OnProgressEnd;
  PrepareResolution(*copy, source, target);
  copy->SetWidth(source.Width());
  copy->SetHeight(source.Height());
  copy->StretchFrom(source);
  copy->IdentifyPalette();
  return copy;
}

}  // namespace qv
