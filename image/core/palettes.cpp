/*
 * Builds each standard palette once and matches a graphic's entries against them. Build fills a
 * vector for one identity, and StandardPalette caches the tables for identities 0 to 14 on first
 * use. SetPaletteIdent copies a table into a graphic. IdentifyPalette compares the graphic's
 * entries, order included, with the tables to name its identity. Both graphic methods invalidate
 * the graphic's colour lookups when the identity may have changed.
 */
#include "image/core/palettes.h"

#include <array>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

constexpr TRGB Gray(int v) { return RGB(v, v, v); }

// The 16 system colours, used as pSys16 and as the first 16 entries of the 252-colour palette.
const std::array<TRGB, 16> kSys16 = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Entries 125..251 of the 252-colour palette, after the 16 system colours and the 109
// remaining colours of the 5-level cube.
const uint8_t kSpecial252Tail[127][3] = {
    {32, 32, 32},    {96, 96, 96},    {160, 160, 160}, {224, 224, 224}, {255, 224, 255},
    {224, 224, 255}, {224, 255, 255}, {224, 255, 224}, {255, 255, 224}, {255, 224, 224},
    {255, 192, 224}, {224, 192, 255}, {192, 224, 255}, {192, 255, 224}, {224, 255, 192},
    {255, 224, 192}, {224, 192, 224}, {192, 192, 224}, {192, 224, 224}, {192, 224, 192},
    {224, 224, 192}, {224, 192, 192}, {255, 160, 192}, {255, 160, 224}, {255, 160, 255},
    {224, 160, 255}, {192, 160, 255}, {160, 160, 255}, {160, 192, 255}, {160, 224, 255},
    {160, 255, 255}, {160, 255, 224}, {160, 255, 192}, {160, 255, 160}, {192, 255, 160},
    {224, 255, 160}, {255, 255, 160}, {255, 224, 160}, {255, 192, 160}, {255, 160, 160},
    {224, 160, 192}, {224, 160, 224}, {192, 160, 224}, {160, 160, 224}, {160, 192, 224},
    {160, 224, 224}, {160, 224, 192}, {160, 224, 160}, {192, 224, 160}, {224, 224, 160},
    {224, 192, 160}, {224, 160, 160}, {255, 128, 160}, {255, 128, 224}, {224, 128, 255},
    {160, 128, 255}, {128, 160, 255}, {128, 224, 255}, {128, 255, 224}, {128, 255, 160},
    {160, 255, 128}, {224, 255, 128}, {255, 224, 128}, {255, 160, 128}, {192, 160, 192},
    {160, 160, 192}, {160, 192, 192}, {160, 192, 160}, {192, 192, 160}, {192, 160, 160},
    {224, 128, 160}, {224, 128, 192}, {224, 128, 224}, {192, 128, 224}, {160, 128, 224},
    {128, 128, 224}, {128, 160, 224}, {128, 192, 224}, {128, 224, 224}, {128, 224, 192},
    {128, 224, 160}, {128, 224, 128}, {160, 224, 128}, {192, 224, 128}, {224, 224, 128},
    {224, 192, 128}, {224, 160, 128}, {224, 128, 128}, {255, 96, 128},  {255, 96, 160},
    {255, 96, 192},  {255, 96, 224},  {255, 96, 255},  {224, 96, 255},  {192, 96, 255},
    {160, 96, 255},  {128, 96, 255},  {96, 96, 255},   {96, 128, 255},  {96, 160, 255},
    {96, 192, 255},  {96, 224, 255},  {96, 255, 255},  {96, 255, 224},  {96, 255, 192},
    {96, 255, 160},  {96, 255, 128},  {96, 255, 96},   {128, 255, 96},  {160, 255, 96},
    {192, 255, 96},  {224, 255, 96},  {255, 255, 96},  {255, 224, 96},  {255, 192, 96},
    {255, 160, 96},  {255, 128, 96},  {255, 96, 96},   {192, 128, 160}, {160, 128, 192},
    {128, 160, 192}, {128, 192, 160}, {160, 192, 128}, {192, 160, 128}, {224, 96, 128},
    {224, 96, 160},  {224, 96, 192}};

// All 16 system colours lie on the 5-level cube, so 125 - 16 = 109 cube colours follow them, then
// the 127 tail entries: 252 in all.
std::vector<TRGB> BuildSpecial252() {
  std::vector<TRGB> p(kSys16.begin(), kSys16.end());
  auto inSys16 = [](TRGB c) {
    for (TRGB s : kSys16)
      if (s == c) return true;
    return false;
  };
  for (int r = 0; r < 5; ++r)
    for (int g = 0; g < 5; ++g)
      for (int b = 0; b < 5; ++b) {
        // Rounds k * 255 / 4 up, giving levels 0, 64, 128, 192, 255.
        auto level = [](int k) { return (k * 255 + 3) / 4; };
        TRGB c = RGB(level(r), level(g), level(b));
        // Skipping the system colours keeps each colour once, and the rest keep their r, g, b loop
        // order.
        if (!inSys16(c)) p.push_back(c);
      }
  for (const auto& t : kSpecial252Tail) p.push_back(RGB(t[0], t[1], t[2]));
  return p;
}

// Identities without a case give an empty palette.
std::vector<TRGB> Build(TPaletteIdent ident) {
  std::vector<TRGB> p;
  switch (ident) {
    case pBlackWhite: p = {Gray(0), Gray(255)}; break;
    case pSysGray4: p = {Gray(0), Gray(128), Gray(192), Gray(255)}; break;
    case pSys16: p.assign(kSys16.begin(), kSys16.end()); break;
    case pGray4:
      // Gives 0, 85, 170, 255.
      for (int i = 0; i < 4; ++i) p.push_back(Gray(i * 255 / 3));
      break;
    case pGray16:
      for (int i = 0; i < 16; ++i) p.push_back(Gray(17 * i));
      break;
    case pGray236:
      // i * 255 / 235 never falls on a half, so plain rounding of the exact fraction is safe.
      for (int i = 0; i < 236; ++i) p.push_back(Gray((i * 255 * 2 + 235) / (2 * 235)));
      break;
    case pGray256:
      for (int i = 0; i < 256; ++i) p.push_back(Gray(i));
      break;
    case pSpecial125:
      for (int r = 0; r < 5; ++r)
        for (int g = 0; g < 5; ++g)
          for (int b = 0; b < 5; ++b)
            p.push_back(RGB((r * 255 + 3) / 4, (g * 255 + 3) / 4, (b * 255 + 3) / 4));
      break;
    case pSpecial216:
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            p.push_back(RGB((r * 255 + 4) / 5, (g * 255 + 4) / 5, (b * 255 + 4) / 5));
      break;
    case pSpecial252: p = BuildSpecial252(); break;
    default: break;
  }
  return p;
}

}  // namespace

// The tables are built once, by a static initializer on the first call; identities 15 and above
// fall back to table 0.
const std::vector<TRGB>& StandardPalette(TPaletteIdent ident) {
  static const std::array<std::vector<TRGB>, 15> kTables = [] {
    std::array<std::vector<TRGB>, 15> t;
    for (int i = 0; i < 15; ++i) t[i] = Build(static_cast<TPaletteIdent>(i));
    return t;
  }();
  return kTables[ident < 15 ? ident : 0];
}

void TPixelGraphic::SetPaletteIdent(TPaletteIdent ident) {
  // An unchanged identity returns early, without invalidating lookups.
  if (ident == paletteIdent_) return;
  switch (ident) {
    case pNone:
    case pTrueColor:
      SetPaletteCount(0);
      paletteIdent_ = ident;
      break;
    case pUnknown: paletteIdent_ = ident; break;
    case pOptimized252Sys16:
    // These identities leave the palette and identity untouched, though lookups are still
    // invalidated below.
    case pSource: break;  // requests only; nothing to build
    default: {
      const auto& table = StandardPalette(ident);
      SetPaletteCount(static_cast<int>(table.size()));
      for (size_t i = 0; i < table.size(); ++i) SetPaletteEntry(static_cast<int>(i), table[i]);
      // Set after the loop because each SetPaletteEntry marks the identity pUnknown.
      paletteIdent_ = ident;
    }
  }
  InvalidateLookups();
}

void TPixelGraphic::IdentifyPalette() {
  // A new identity maps colours differently: the remembered lookups no longer hold.
  struct TInvalidateOnChange {
    TPixelGraphic& g;
    TPaletteIdent before;
    ~TInvalidateOnChange() {
      if (g.paletteIdent_ != before) g.InvalidateLookups();
    }
  } guard{*this, paletteIdent_};
  // A 24-bit graphic is never grayscale; a palette graphic is grayscale when each entry has equal
  // channels, and an empty palette counts as grayscale.
  isGrayscale_ = bitCountNum_ != 3;
  if (isGrayscale_)
    for (TRGB c : entries_)
      if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) isGrayscale_ = false;

  // The order of the tests decides between palettes of equal length.
  static const TPaletteIdent kOrder[] = {pBlackWhite, pGray4,       pSysGray4,   pGray16,
                                         pGray236,    pGray256,     pSys16,      pSpecial216,
                                         pSpecial125, pSpecial252};
  for (TPaletteIdent ident : kOrder) {
    // Equality compares every entry in order, so only an exact copy of a table matches, and the
    // first such table wins.
    if (entries_ == StandardPalette(ident)) {
      paletteIdent_ = ident;
      return;
    }
  }
  // When no table matches, an empty palette means true colour at 24 bits and no palette otherwise.
  if (entries_.empty())
    paletteIdent_ = bitCountNum_ == 3 ? pTrueColor : pNone;
  else
    paletteIdent_ = pUnknown;
}

}  // namespace qv

