#include "tools/color_reduction.h"

#include <string>

#include "image/core/optimize_palette.h"
#include "image/core/pixel_graphic.h"
#include "tools/commands.h"

namespace qvtool {

namespace {

struct TPaletteChoice {
  const char* name;
  qv::TPaletteIdent ident;  // pNone: optimised for the image
  int bits;                 // the smallest depth that holds it; the default for optimized
};

const TPaletteChoice kPalettes[] = {
    {"bw", qv::pBlackWhite, 1},   {"gray4", qv::pGray4, 4},    {"gray16", qv::pGray16, 4},
    {"gray256", qv::pGray256, 8}, {"sys16", qv::pSys16, 4},    {"216", qv::pSpecial216, 8},
    {"252", qv::pSpecial252, 8},  {"optimized", qv::pNone, 8},
};

const TPaletteChoice& ParsePalette(const std::string& name) {
  for (const auto& p : kPalettes)
    if (name == p.name) return p;
  throw UsageError("--palette must be bw, gray4, gray16, gray256, sys16, 216, 252 or optimized");
}

int ParseBits(const std::string& text) {
  if (text == "1" || text == "4" || text == "8" || text == "24") return std::stoi(text);
  throw UsageError("--bits must be 1, 4, 8 or 24");
}

// Without --palette: a depth alone gives black and white for 1 bit and an optimised palette
// for 4 and 8 bits, --colors an optimised one; 24 bits none.
const TPaletteChoice* DefaultPalette(const Args& args) {
  std::string bits = args.Option("--bits");
  if (bits == "24") return nullptr;
  if (bits == "1" && !args.Has("--colors")) return &kPalettes[0];
  return &kPalettes[7];
}

}  // namespace

bool WantsColorReduction(const Args& args) {
  return args.Has("--bits") || args.Has("--palette") || args.Has("--colors");
}

std::unique_ptr<qv::TPixelGraphic> ReduceColors(qv::TPixelGraphic& source, const Args& args) {
  const TPaletteChoice* palette =
      args.Has("--palette") ? &ParsePalette(args.Option("--palette")) : DefaultPalette(args);
  int bits = args.Has("--bits") ? ParseBits(args.Option("--bits")) : palette ? palette->bits : 24;
  if (palette && bits == 24) throw UsageError("--bits 24 takes no palette");
  bool optimized = palette && palette->ident == qv::pNone;  // fits any depth
  if (palette && !optimized && palette->bits > bits)
    throw UsageError(std::string("--palette ") + palette->name + " needs --bits " +
                     std::to_string(palette->bits) + " or more");
  if (args.Has("--colors") && !optimized) throw UsageError("--colors needs --palette optimized");

  auto target = std::make_unique<qv::TPixelGraphic>();
  AttachProgress(*target, args);
  target->SetSize(0, 0, qv::BitCountNumOf(bits));
  if (optimized && args.Has("--colors")) {
    qv::OptimizePalette(*target, source, args.IntOption("--colors", 2, 2, 1 << bits), false);
  } else if (optimized) {
    // As the save path does: 8 bits keep the 16 system colours beside 236 of the image's own.
    if (bits == 8)
      qv::OptimizePalette(*target, source, 252, true);
    else
      qv::OptimizePalette(*target, source, 1 << bits, false);
  } else if (palette) {
    target->SetPaletteIdent(palette->ident);
  }
  target->Dither = !args.Has("--no-dither");
  target->SetSize(source.Width(), source.Height(), qv::BitCountNumOf(bits));
  target->StretchFrom(source);
  target->IdentifyPalette();
  return target;
}

}  // namespace qvtool
