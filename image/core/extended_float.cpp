#include "image/core/extended_float.h"

#include <cmath>
#include <limits>

namespace qv {

std::array<uint8_t, 10> EncodeExtended(double value) {
  std::array<uint8_t, 10> out{};
  // signbit also catches -0.0, which encodes as the sign bit alone and decodes back to -0.0.
  uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
  uint64_t mantissa = 0;
  double a = std::fabs(value);
  if (std::isnan(value)) {
    signExp |= 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    signExp |= 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (a != 0) {
    int exp = 0;
    // Example: 1.0 gives frac 0.5 and exp 1, so the mantissa is 0x8000000000000000 and the biased
    // exponent is 16383.
    double frac = std::frexp(a, &exp);  // a = frac * 2^exp, frac in [0.5, 1)
    // A double's 53 significant bits fit the 64-bit mantissa exactly.
    mantissa = static_cast<uint64_t>(std::ldexp(frac, 64));
    signExp |= static_cast<uint16_t>(exp - 1 + 16383);
  }
  // Little-endian: the lowest mantissa byte goes first and the sign and exponent go last.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  out[8] = static_cast<uint8_t>(signExp);
  out[9] = static_cast<uint8_t>(signExp >> 8);
  return out;
}

double DecodeExtended(const uint8_t bytes[10]) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  uint16_t signExp = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  bool negative = signExp & 0x8000;
  int exp = signExp & 0x7FFF;
  double value;
  if (exp == 0x7FFF) {
    // Shifting out the explicit integer bit leaves the fraction, which is zero for infinity and
    // nonzero for NaN.
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
  } else if (mantissa == 0) {
    value = 0;
  } else {
    // Denormal extended values have exponent 0 but the same scale as exponent 1.
    value = std::ldexp(static_cast<double>(mantissa), (exp == 0 ? 1 : exp) - 16383 - 63);
  }
  return negative ? -value : value;
}

}  // namespace qv
