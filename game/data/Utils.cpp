/*
 * Packs ids with powers of 32 and unpacks them by shifting: {2, 6, 1, 3} gives 2 + 192 + 1024 +
 * 98304 = 99522.
 */
#include "game/data/Utils.h"

#include <cmath>

std::uint64_t Utils::getInt64ForActiveMasks(const std::vector<int>& ids) {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 4 && k < ids.size(); ++k) {
    const double term = static_cast<double>(ids[k]) * std::pow(32.0, static_cast<double>(k));
    // Goes through a signed type because converting a negative double straight to unsigned is
    // undefined.
    mask += static_cast<std::uint64_t>(static_cast<std::int64_t>(term));
  }
  return mask;
}

std::vector<int> Utils::getActiveMasksFromInt64(std::uint64_t mask) {
  std::vector<int> ids(4);
  for (int k = 0; k < 4; ++k)
    ids[static_cast<std::size_t>(k)] = static_cast<int>((mask >> (5 * k)) & 31u);
  return ids;
}
