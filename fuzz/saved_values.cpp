// Fuzz target: saved values as the store hands them back: any key of the
// save layout (or any other) holding any type and value, with or without a
// digest, read through the game's save access (verified coins, best scores
// with the legacy check, item states, prop strings, the mission record) and
// the one-time import of the earlier layout. Reads must never crash, and a
// value that reads as verified must match its stored digest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <cstring>  // Required for: memcpy
#include <string>

#include "engine/base/Log.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "quillo/BuildSettings.h"

namespace {

const char* const kKeys[] = {"coins",
                             "hashedCoins",
                             "bestScore",
                             "hashedScore",
                             "extremeBestScore",
                             "hashedExtremeScore",
                             quillo::settings::kLegacyScoreKeyA,
                             quillo::settings::kLegacyScoreKeyB,
                             quillo::settings::kLegacyExtremeKeyA,
                             quillo::settings::kLegacyExtremeKeyB,
                             "missionYear",
                             "missionHashedYear",
                             "missionMonth",
                             "missionHashedMonth",
                             "missionDay",
                             "missionHashedDay",
                             "missionConsecutive",
                             "missionHashedConsecutive",
                             "missionHasCompleted",
                             "missionHashedHasCompleted",
                             "missionSimplifierCounter",
                             "missionHashedSimplifierCounter",
                             "fishhat",
                             "fishglasses",
                             "fishfin",
                             "fishskin",
                             "fishbg",
                             "fishfg",
                             "migrationdone",
                             "fishLevel",
                             "isRainbowSkinUnlocked",
                             "difficulty",
                             "is8BitEnabled"};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Reads records of: key byte, type byte, value (4 or 8 bytes, or a string
// up to the next 0xFF byte).
void fill(qe::Store& store, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t keyByte = data[at++], type = data[at++];
    std::string key = keyByte < kKeyCount ? kKeys[keyByte] : "";
    if (key.empty()) {  // an item's state or digest: a name from the input
      while (at < size && data[at] != 0xFF) key += static_cast<char>(data[at++]);
      ++at;
    }
    auto take = [&](void* out, std::size_t n) {
      std::memset(out, 0, n);
      std::memcpy(out, data + at, std::min(n, size - std::min(at, size)));
      at += n;
    };
    switch (type % 5) {
      case 0: {
        int v;
        take(&v, sizeof v);
        store.setIntegerForKey(key, v);
        break;
      }
      case 1: store.setBoolForKey(key, type & 0x80); break;
      case 2: {
        float v;
        take(&v, sizeof v);
        store.setFloatForKey(key, v);
        break;
      }
      case 3: {
        double v;
        take(&v, sizeof v);
        store.setDoubleForKey(key, v);
        break;
      }
      default: {
        std::string v;
        while (at < size && data[at] != 0xFF) v += static_cast<char>(data[at++]);
        ++at;
        store.setStringForKey(key, v);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (qe::setLogLevel(qe::LogLevel::Silent), true);
  (void)once;
  qe::Store::openMemory();
  qe::Store& store = qe::Store::getInstance();
  fill(store, data, size);
  SaveHelper* save = SaveHelper::getInstance();

  const int coins = save->getNumberOfCoins();
  if (coins != 0 && store.getStringForKey("hashedCoins") !=
                        save->getHashForIntWithKey(coins, quillo::settings::kCoinsSalt))
    std::abort();
  if (save->getBestScore() < 0 || save->getBestExtremeScore() < 0) std::abort();
  (void)save->getLastMissionDate();
  (void)save->getLastMissionConsecutive();
  (void)save->getLastMissionSimplifierCounter();
  (void)save->getLastMissionHasCompleted();
  for (const std::string& prop :
       {save->getStringForHat(), save->getStringForGlasses(), save->getStringForFin(),
        save->getStringForSkin(), save->getStringForBg(), save->getStringForFg()}) {
    if (prop.empty()) std::abort();
  }
  ShopData* shop = ShopData::getInstance();
  (void)shop->getIdForSkinFromString(save->getStringForSkin());
  (void)shop->getIdForHatFromString(save->getStringForHat());
  (void)shop->getIdForFinFromString(save->getStringForFin());
  (void)shop->getIdForGlassesFromString(save->getStringForGlasses());
  save->importSaves();
  return 0;
}
