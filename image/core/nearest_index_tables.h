// Lookup tables behind the constant-time colour mapping of the standard palettes.
#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Candidate system-colour indices of cell 16 (R div 64) + 4 (G div 64) + (B div 64).
const std::vector<uint8_t>& Sys16Candidates(int cell);
// Candidate indices of the 252-colour palette for cell 81 ((R+16) div 32) + 9 (...) + (...).
// Every colour of a cell has at least one nearest entry in its list.
const std::vector<uint8_t>& Special252Candidates(int cell);
// Index of the 236-grey level nearest to luminance / 3, the lower one on ties.
uint8_t Gray236Lookup(int luminance);

}  // namespace qv
