/*
 * One shared generator sits behind ProgramRandom; the free functions draw from it, seed it or
 * reseed it, and Skip jumps it forward without calling Next.
 */
#include "effects/random_generator.h"

#include <chrono>

namespace qv {

void TRandomGenerator::Skip(uint64_t count) {
  // Composes the affine step s -> a s + c with itself by squaring.
  uint32_t a = 134775813u, c = 1u;
  uint32_t totalA = 1u, totalC = 0u;
  while (count > 0) {
    if (count & 1u) {
      totalA = totalA * a;
      totalC = totalC * a + c;
    }
    // Doubles the step: applying s -> a s + c twice gives a*a s + (a c + c), wrapping modulo 2^32
    // like Next does.
    c = c * a + c;
    a = a * a;
    count >>= 1;
  }
  Seed = Seed * totalA + totalC;
}

TRandomGenerator& ProgramRandom() {
  static TRandomGenerator generator;
  return generator;
}

uint32_t Random(int64_t n) {
  return ProgramRandom().Next(n);
}

void SetRandomSeed(uint32_t seed) {
  ProgramRandom().Seed = seed;
}

uint32_t RandomSeed() {
  return ProgramRandom().Seed;
}

void Randomize() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  ProgramRandom().Seed = static_cast<uint32_t>(ms);
}

}  // namespace qv
