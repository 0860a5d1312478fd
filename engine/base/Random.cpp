#include "engine/base/Random.h"

#include <chrono>

namespace qe {
namespace {
std::uint32_t g_seed =
    static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
std::mt19937& gen() {
  static std::mt19937 g(g_seed);
  return g;
}
}  // namespace

// The generator's top 31 bits. That is what libstdc++'s
// uniform_int_distribution<int>(0, INT_MAX) gives for a 32-bit generator,
// written out so that every standard library (libc++ in the web build takes
// the low bits instead) draws the same sequence from one seed.
int Random::next() { return static_cast<int>(gen()() >> 1); }

float Random::next01() { return static_cast<float>(next() >> 7) / static_cast<float>(1u << 24); }

void Random::seed(std::uint32_t seed) {
  g_seed = seed;
  gen().seed(seed);
}

std::uint32_t Random::currentSeed() { return g_seed; }
std::mt19937& Random::engine() { return gen(); }

}  // namespace qe
