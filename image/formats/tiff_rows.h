// Turning one row as the file stores it into a row of the graphic.
#pragma once

#include <cstdint>

namespace qv {

struct TTIFFDirectory;

// src holds the file's row (samples in file order), dst the graphic's row of `width` pixels.
void ConvertTIFFRow(const uint8_t* src, uint8_t* dst, uint32_t width, const TTIFFDirectory& dir);

}  // namespace qv
