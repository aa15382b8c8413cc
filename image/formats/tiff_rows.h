// Turning one row as the file stores it into a row of the graphic.
#pragma once

#include <cstdint>

namespace qv {

struct TTIFFDirectory;

// src holds the file's row (samples in file order), dst the graphic's row of `width` pixels.
void ConvertTIFFRow(const uint8_t* src, uint8_t* dst, uint32_t width, const TTIFFDirectory& dir);

// The same for a row stored as horizontal differences of 8-bit samples. Grey and RGB rows are
// summed straight into the graphic's row; others are summed in `scratch` (a row's bytes) first.
void ConvertDifferencedTIFFRow(const uint8_t* src, uint8_t* dst, uint32_t width,
                               const TTIFFDirectory& dir, uint8_t* scratch);

}  // namespace qv
