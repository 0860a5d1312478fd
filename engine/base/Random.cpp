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

int Random::next() {
  std::uniform_int_distribution<int> dist(0, 2147483647);
  return dist(gen());
}

float Random::next01() { return static_cast<float>(next() >> 7) / static_cast<float>(1u << 24); }

void Random::seed(std::uint32_t seed) {
  g_seed = seed;
  gen().seed(seed);
}

std::uint32_t Random::currentSeed() { return g_seed; }
std::mt19937& Random::engine() { return gen(); }

}  // namespace qe
