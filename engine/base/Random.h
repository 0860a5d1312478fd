// Random: the engine's shared Mersenne-Twister generator. Gameplay and
// decoration draw from it; it is seeded from the clock unless a seed is set.
#pragma once

#include <cstdint>
#include <random>

namespace qe {

class Random {
 public:
  // A uniform integer in [0, 2^31 - 1].
  static int next();
  // A uniform float in [0, 1).
  static float next01();
  static void seed(std::uint32_t seed);
  static std::uint32_t currentSeed();
  static std::mt19937& engine();
};

}  // namespace qe
