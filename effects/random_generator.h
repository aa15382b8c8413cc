// The program-wide random generator of the effects: a 32-bit linear congruential generator
// (seed := seed * 134775813 + 1) whose Random(n) takes the high part of seed * n. Seeding it
// makes every noisy effect repeatable, which the tests rely on.
#pragma once

#include <cstdint>

namespace qv {

struct TRandomGenerator {
  uint32_t Seed = 0;

  // Uniform integer 0 .. n - 1; 0 when n <= 0. n may reach 2^32.
  uint32_t Next(int64_t n) {
    Seed = Seed * 134775813u + 1u;
    if (n <= 0) return 0;
    return static_cast<uint32_t>((static_cast<uint64_t>(Seed) * static_cast<uint64_t>(n)) >> 32);
  }
  // Advances the generator as `count` calls of Next would, in O(log count).
  void Skip(uint64_t count);
};

// The one generator the whole program shares.
TRandomGenerator& ProgramRandom();

// Random(n) of the program-wide generator.
uint32_t Random(int64_t n);
void SetRandomSeed(uint32_t seed);
uint32_t RandomSeed();
// Reseeds the program-wide generator from the clock.
void Randomize();

}  // namespace qv
