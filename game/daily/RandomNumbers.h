// RandomNumbers: the game's own reproducible random source, an xorshift128
// generator (the published seed words for y, z and w). Everything that must
// come out the same for every player on the same day draws from it, and
// re-seeds it with the day value first: the daily level's groups and the
// dressing of the fish for a daily mission. Nothing else uses it.
// Depends on: engine/base/Ref only.
//
// Lifetime: one instance for the life of the process (getInstance, never
// destroyed). The generator state is shared by the class (static words), the
// instance keeps the last seed, the scratch word and the two bound
// attributes. Engine thread only; no lock.
#pragma once

#include <cstdint>

#include "engine/base/Ref.h"  // Required for: qe::Ref (base class)

class RandomNumbers : public qe::Ref {
 public:
  static constexpr std::uint32_t kDefaultMax = 3567587327u;

  // The single instance, made on the first call.
  static RandomNumbers* getInstance();

  // True; changes nothing.
  bool init();
  // Restarts the sequence: x = seed (123456789 for 0), y, z, w the fixed words.
  void setSeed(unsigned seed);
  // One step; the new w (w + 1 when it is below the lower bound attribute).
  // Callers reduce it themselves (getRandom() % n).
  unsigned getRandom();

  // Bound attributes: stored and reported, never used to scale a result.
  void setMin(unsigned value) { _min = value; }
  void setMax(unsigned value) { _max = value; }
  unsigned getMin() const { return _min; }
  unsigned getMax() const { return _max; }
  // The last value passed to setSeed, as passed.
  unsigned getSeed() const { return _seed; }

  // Shared generator state; 0 until the first setSeed.
  static std::uint32_t _x;
  static std::uint32_t _y;
  static std::uint32_t _z;
  static std::uint32_t _w;

  std::uint32_t _t = 0;
  std::uint32_t _seed = 0;
  std::uint32_t _max = kDefaultMax;
  std::uint32_t _min = 0;

 protected:
  RandomNumbers() = default;
  ~RandomNumbers() override;
};
