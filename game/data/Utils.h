// Utils: the props mask, the fish's four item ids (skin, hat, fin, glasses)
// packed into 5-bit fields of an unsigned 64-bit number. It travels with every
// submitted score and comes back with each friend's leaderboard entry.
// Depends on nothing but the standard library.
#pragma once

#include <cstdint>
#include <vector>

class Utils {
 public:
  // sum of ids[k] * 32^k for k = 0..3 (missing ids count as 0): skin + 32 hat +
  // 1024 fin + 32768 glasses. Each term is computed in double precision and
  // truncated, so ids of 32 or more spill into the next field.
  static std::uint64_t getInt64ForActiveMasks(const std::vector<int>& ids);
  // Four ids: (mask >> 5k) & 31 for k = 0..3; the inverse of the encoding
  // while every id is below 32.
  static std::vector<int> getActiveMasksFromInt64(std::uint64_t mask);
};
