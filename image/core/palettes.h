// The library's standard palettes. Entry order is part of each palette's definition.
#pragma once

#include <vector>

#include "image/core/types.h"

namespace qv {

// Entries of a standard identity (pBlackWhite .. pSpecial252); empty for any other identity.
const std::vector<TRGB>& StandardPalette(TPaletteIdent ident);

}  // namespace qv
