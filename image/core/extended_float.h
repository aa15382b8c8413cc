// The 80-bit extended float of the private temporary file, encoded portably: 64-bit mantissa
// with an explicit integer bit, then sign and 15-bit exponent, little-endian.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

std::array<uint8_t, 10> EncodeExtended(double value);
double DecodeExtended(const uint8_t bytes[10]);

}  // namespace qv
