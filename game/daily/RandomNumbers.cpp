/*
 * Steps one four-word xorshift state shared by the whole class, so at the default lower bound a
 * draw depends only on the last seed and the number of draws since.
 */
#include "game/daily/RandomNumbers.h"

std::uint32_t RandomNumbers::_x = 0;
std::uint32_t RandomNumbers::_y = 0;
std::uint32_t RandomNumbers::_z = 0;
std::uint32_t RandomNumbers::_w = 0;

RandomNumbers::~RandomNumbers() = default;

RandomNumbers* RandomNumbers::getInstance() {
  // Never released: the instance lives until the process ends.
  static RandomNumbers* instance = [] {
    RandomNumbers* made = new RandomNumbers();
    made->init();
    return made;
  }();
  return instance;
}

bool RandomNumbers::init() { return true; }

void RandomNumbers::setSeed(unsigned seed) {
  _seed = seed;
  _y = 362436069u;
  _z = 521288629u;
  _w = 88675123u;
  _x = seed != 0 ? seed : 123456789u;
}

unsigned RandomNumbers::getRandom() {
  const std::uint32_t t = _x ^ (_x << 11);
  _t = t;
  _x = _y;
  _y = _z;
  _z = _w;
  _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
  // Only the returned value is raised; _w keeps the unadjusted word, so the bound does not alter
  // the sequence.
  return _w < _min ? _w + 1 : _w;
}
