/*
 * Keeps coins, best scores, item states and the mission record in the store as integers, each
 * beside a salted SHA-1 digest, and reads a value as 0 when the two do not match. Reads and writes
 * share a few helpers, so a key or salt must change on both sides together. A best score without a
 * digest can still pass an older ratio check. The names of worn props are stored without a digest.
 * Salvage applies the same checks to values from a damaged save before copying them, and import
 * turns the earlier layout's fish level into item states once.
 */
#include "game/data/SaveHelper.h"

#include <algorithm>  // Required for: std::find
#include <cmath>      // Required for: std::isfinite, std::trunc, std::fabs
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/MemoryStore.h"
#include "engine/store/Store.h"
#include "game/data/SHA1.h"
#include "game/data/ShopItem.h"
#include "quillo/BuildSettings.h"

namespace {

qe::Store& store() { return qe::Store::getInstance(); }

// Items the earlier layout's fish level grants, by level from 1.
const char* const kLevelItems[] = {"goldfin",       "rubycrown",      "redskin",      "blackskin",
                                   "yellowglasses", "blackgreenskin", "whiteglasses", "greenskin",
                                   "greentripskin", "goldskin",       "longglasses",  "topazcrown"};

// Truncates a stored double towards zero; false when it has no integer value
// in range (NaN, infinity, beyond 2^62), which fails the legacy test.
bool truncated(double v, std::int64_t& out) {
  // NaN compares false with any bound, so isfinite has to catch it. The bound keeps the cast
  // defined, as converting a double outside the int64 range is not.
  if (!std::isfinite(v) || std::fabs(v) >= 4.6e18) return false;
  out = static_cast<std::int64_t>(std::trunc(v));
  return true;
}

// Tests a score against two stored numbers that should be near fixed multiples of it. The second
// division is an integer one and drops the remainder: 1999 / 100 gives 19. score must not be 0;
// the callers check for at least 1 first.
bool legacyNormalScoreHolds(qe::Store& from, int score) {
  using namespace quillo::settings;
  std::int64_t a, b;
  if (!truncated(from.getDoubleForKey(kLegacyScoreKeyA, 0.0), a)) return false;
  if (!truncated(from.getDoubleForKey(kLegacyScoreKeyB, 0.0), b)) return false;
  double first = static_cast<double>(a - kLegacyScoreOffset) / score;
  std::int64_t second = b / score;
  return std::fabs(first - kLegacyScoreRatioA) < 1.0 &&
         std::fabs(static_cast<double>(second - kLegacyScoreRatioB)) < 1.0;
}

// The same idea as the normal check, but on the doubles as stored, with no truncation before or
// after dividing. Here too the callers rule out a score below 1.
bool legacyExtremeScoreHolds(qe::Store& from, int score) {
  using namespace quillo::settings;
  double a = from.getDoubleForKey(kLegacyExtremeKeyA, 0.0);
  double b = from.getDoubleForKey(kLegacyExtremeKeyB, 0.0);
  double first = (a - kLegacyExtremeOffset) / score;
  double second = b / score;
  // NaN fails both comparisons, so non-finite values never pass.
  return std::fabs(first - kLegacyExtremeRatioA) < 1.0 &&
         std::fabs(second - kLegacyExtremeRatioB) < 1.0;
}

// Writes the word without leading zeros: 0x00000A1F gives "A1F", and 0 gives "0" because the loop
// stops at the last digit. Saved digests have this form, so padding to eight digits would make
// existing ones fail to match.
void appendHexWord(std::string& out, std::uint32_t word) {
  static const char kDigits[] = "0123456789ABCDEF";
  int shift = 28;
  while (shift > 0 && ((word >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(kDigits[(word >> shift) & 0xF]);
}

}  // namespace

SaveHelper* SaveHelper::getInstance() {
  static SaveHelper* instance = new SaveHelper();
  return instance;
}

SaveHelper::~SaveHelper() = default;

bool SaveHelper::init() { return true; }

// --- digests -----------------------------------------------------------------

std::string SaveHelper::getSHA1(std::string text) {
  SHA1 sha;
  sha.Reset();
  // Hashing stops at the first zero byte of the text, since only a C string is passed on.
  sha << text.c_str();
  std::uint32_t words[5];
  if (!sha.Result(words)) return std::string();
  std::string out;
  out.reserve(40);
  for (std::uint32_t w : words) appendHexWord(out, w);
  return out;
}

// Hashes the decimal value followed by the salt, so 12 with salt "x" hashes "12x". Recent results
// sit in a ring of slots where the oldest is overwritten first; an empty text marks an unused
// slot, which is why a failed hash is not kept.
std::string SaveHelper::getHashForIntWithKey(int value, std::string salt) {
  for (const Digest& digest : _digests)
    if (!digest.text.empty() && digest.value == value && digest.salt == salt) return digest.text;
  std::string text = getSHA1(std::to_string(value) + salt);
  if (!text.empty()) {
    Digest& slot = _digests[_nextDigest];
    _nextDigest = (_nextDigest + 1) % _digests.size();
    slot.value = value;
    // The salt is moved only now, after the hash above has used it.
    slot.salt = std::move(salt);
    slot.text = text;
  }
  return text;
}

// A missing digest reads as an empty string, which does not match, so a value stored without one
// counts as 0.
int SaveHelper::_verifiedRead(const std::string& key, const std::string& digestKey,
                              const std::string& salt) {
  int value = store().getIntegerForKey(key, 0);
  std::string stored = store().getStringForKey(digestKey, "");
  return stored == getHashForIntWithKey(value, salt) ? value : 0;
}

void SaveHelper::_hashedWrite(int value, const std::string& key, const std::string& digestKey,
                              const std::string& salt) {
  std::string hash = getHashForIntWithKey(value, salt);
  // Digest and value are both set before the one flush. Writing the value alone would make the
  // next verified read return 0.
  store().setStringForKey(digestKey, hash);
  store().setIntegerForKey(key, value);
  store().flush();
}

// --- coins and best scores --------------------------------------------------------

int SaveHelper::getNumberOfCoins() {
  return _verifiedRead("coins", "hashedCoins", quillo::settings::kCoinsSalt);
}

void SaveHelper::setNumberOfCoins(int coins) {
  _hashedWrite(coins, "coins", "hashedCoins", quillo::settings::kCoinsSalt);
}

int SaveHelper::_bestScoreRead(const std::string& key, const std::string& digestKey,
                               const std::string& salt, bool extreme) {
  int score = store().getIntegerForKey(key, 0);
  std::string stored = store().getStringForKey(digestKey, "");
  std::string computed = getHashForIntWithKey(score, salt);
  // Has to come before the legacy checks, which divide by the score.
  if (score < 1) return 0;
  // A stored digest decides alone. The legacy check is only for scores that have none, so a wrong
  // digest cannot be made good by it.
  if (!stored.empty()) return stored == computed ? score : 0;
  bool holds =
      extreme ? legacyExtremeScoreHolds(store(), score) : legacyNormalScoreHolds(store(), score);
  return holds ? score : 0;
}

int SaveHelper::getBestScore() {
  return _bestScoreRead("bestScore", "hashedScore", quillo::settings::kBestScoreSalt, false);
}

void SaveHelper::setBestScore(int score) {
  _hashedWrite(score, "bestScore", "hashedScore", quillo::settings::kBestScoreSalt);
}

int SaveHelper::getBestExtremeScore() {
  return _bestScoreRead("extremeBestScore", "hashedExtremeScore",
                        quillo::settings::kExtremeScoreSalt, true);
}

void SaveHelper::setBestExtremeScore(int score) {
  _hashedWrite(score, "extremeBestScore", "hashedExtremeScore",
               quillo::settings::kExtremeScoreSalt);
}

// --- item states --------------------------------------------------------------------

int SaveHelper::getStateForShopItemId(std::string identifier) {
  // The identifier is part of the salt as well as the key, so the digest of one item does not
  // verify the same state for another. Salvage finds items by the "Hash" suffix, so it must stay
  // the same there.
  return _verifiedRead(identifier, identifier + "Hash", identifier + quillo::settings::kItemSalt);
}

void SaveHelper::setStateForShopItemId(int state, std::string identifier) {
  _hashedWrite(state, identifier, identifier + "Hash", identifier + quillo::settings::kItemSalt);
}

// --- prop strings ---------------------------------------------------------------------

std::string SaveHelper::_propString(const std::string& key, const char* defaultName) {
  std::string value = store().getStringForKey(key, "");
  // An empty name counts as unset, so storing "" brings the default back.
  return value.empty() ? std::string(defaultName) : value;
}

void SaveHelper::_setPropString(const std::string& key, const std::string& value) {
  store().setStringForKey(key, value);
  store().flush();
}

std::string SaveHelper::getStringForHat() { return _propString("fishhat", "basehat"); }
std::string SaveHelper::getStringForGlasses() { return _propString("fishglasses", "baseglasses"); }
std::string SaveHelper::getStringForFin() { return _propString("fishfin", "basefin"); }
std::string SaveHelper::getStringForSkin() { return _propString("fishskin", "baseskin"); }
std::string SaveHelper::getStringForBg() { return _propString("fishbg", "base"); }
std::string SaveHelper::getStringForFg() { return _propString("fishfg", "base"); }

void SaveHelper::setStringForHat(std::string hat) { _setPropString("fishhat", hat); }
void SaveHelper::setStringForGlasses(std::string glasses) {
  _setPropString("fishglasses", glasses);
}
void SaveHelper::setStringForFin(std::string fin) { _setPropString("fishfin", fin); }
void SaveHelper::setStringForSkin(std::string skin) { _setPropString("fishskin", skin); }
void SaveHelper::setStringForBg(std::string bg) { _setPropString("fishbg", bg); }
void SaveHelper::setStringForFg(std::string fg) { _setPropString("fishfg", fg); }

// --- mission record --------------------------------------------------------------------

void SaveHelper::setLastMissionPlayed(const std::tm& date, int consecutive, int simplifierCounter,
                                      int hasCompleted) {
  // All six fields share this salt, so equal numbers have equal digests and the cache can serve
  // the second one.
  const char* salt = quillo::settings::kMissionSalt;
  std::string yearHash = getHashForIntWithKey(date.tm_year, salt);
  std::string monthHash = getHashForIntWithKey(date.tm_mon, salt);
  std::string dayHash = getHashForIntWithKey(date.tm_mday, salt);
  std::string consecutiveHash = getHashForIntWithKey(consecutive, salt);
  std::string completedHash = getHashForIntWithKey(hasCompleted, salt);
  std::string simplifierHash = getHashForIntWithKey(simplifierCounter, salt);

  qe::Store& s = store();
  // The date is kept as std::tm counts it: 15 March 2024 is stored as year 124, month 2, day 15.
  s.setIntegerForKey("missionYear", date.tm_year);
  s.setStringForKey("missionHashedYear", yearHash);
  s.setIntegerForKey("missionMonth", date.tm_mon);
  s.setStringForKey("missionHashedMonth", monthHash);
  s.setIntegerForKey("missionDay", date.tm_mday);
  s.setStringForKey("missionHashedDay", dayHash);
  s.setIntegerForKey("missionConsecutive", consecutive);
  s.setStringForKey("missionHashedConsecutive", consecutiveHash);
  s.setIntegerForKey("missionHasCompleted", hasCompleted);
  s.setStringForKey("missionHashedHasCompleted", completedHash);
  s.setIntegerForKey("missionSimplifierCounter", simplifierCounter);
  s.setStringForKey("missionHashedSimplifierCounter", simplifierHash);
  // One flush for the whole record, where _hashedWrite would flush once for each of the six
  // fields.
  s.flush();
}

int SaveHelper::_missionRead(const std::string& key, const std::string& digestKey) {
  std::string stored = store().getStringForKey(digestKey, "");
  // With no digest there is nothing to compare, so the hash is not computed.
  if (stored.empty()) return 0;
  int value = store().getIntegerForKey(key, 0);
  return stored == getHashForIntWithKey(value, quillo::settings::kMissionSalt) ? value : 0;
}

int SaveHelper::getLastMissionYear() {
  int year = _missionRead("missionYear", "missionHashedYear");
  return year < 1 ? 0 : year;
}
// std::tm months start at 0, so 0 means January as well as a record that is absent or does not
// verify.
int SaveHelper::getLastMissionMonth() { return _missionRead("missionMonth", "missionHashedMonth"); }
int SaveHelper::getLastMissionDay() { return _missionRead("missionDay", "missionHashedDay"); }
int SaveHelper::getLastMissionConsecutive() {
  return _missionRead("missionConsecutive", "missionHashedConsecutive");
}
int SaveHelper::getLastMissionSimplifierCounter() {
  return _missionRead("missionSimplifierCounter", "missionHashedSimplifierCounter");
}
int SaveHelper::getLastMissionHasCompleted() {
  return _missionRead("missionHasCompleted", "missionHashedHasCompleted");
}

std::tm SaveHelper::getLastMissionDate() {
  // Only day, month and year are filled in; the weekday and day of the year stay 0 and do not
  // match the date. Without a record the day is 0, which no real date has.
  std::tm date{};
  date.tm_mday = getLastMissionDay();
  date.tm_year = getLastMissionYear();
  date.tm_mon = getLastMissionMonth();
  return date;
}

// --- salvage of a damaged save -----------------------------------------------------------

namespace {

// Writes with the setter of the value's own type, so numbers do not turn into text; types not
// listed are stored as strings.
void copyValue(qe::Store& to, const std::string& key, const qe::Value& value) {
  switch (value.getType()) {
    case qe::Value::Type::INTEGER: to.setIntegerForKey(key, value.asInt()); break;
    case qe::Value::Type::BOOLEAN: to.setBoolForKey(key, value.asBool()); break;
    case qe::Value::Type::FLOAT: to.setFloatForKey(key, value.asFloat()); break;
    case qe::Value::Type::DOUBLE: to.setDoubleForKey(key, value.asDouble()); break;
    default: to.setStringForKey(key, value.asString()); break;
  }
}

}  // namespace

void SaveHelper::salvageDamagedSave() {
  const qe::ValueMap found = store().takeSalvaged();
  if (found.empty()) return;
  // A scratch store lets the checks use the same typed reads as on the live store, while nothing
  // unverified reaches the live one.
  qe::MemoryStore damaged;
  for (const auto& [key, value] : found) copyValue(damaged, key, value);
  qe::Store& s = store();
  int kept = 0;
  auto keep = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys)
      if (found.count(key)) copyValue(s, key, found.at(key));
    // Counts groups, not keys: coins and their digest add 1.
    ++kept;
  };
  // A hashed value verifies when its digest matches, as every read checks it.
  auto verifies = [&](const std::string& key, const std::string& digestKey,
                      const std::string& salt) {
    const std::string digest = damaged.getStringForKey(digestKey, "");
    return !digest.empty() &&
           digest == getHashForIntWithKey(damaged.getIntegerForKey(key, 0), salt);
  };
  using namespace quillo::settings;
  if (verifies("coins", "hashedCoins", kCoinsSalt)) keep({"coins", "hashedCoins"});
  // Best scores: by their digest, or without one by the legacy check.
  const int best = damaged.getIntegerForKey("bestScore", 0);
  // As in _bestScoreRead, a digest that is present but wrong rules out the legacy check. The score
  // is tested for at least 1 before that check divides by it, and the two legacy numbers are
  // copied too, because later reads need them.
  if (verifies("bestScore", "hashedScore", kBestScoreSalt))
    keep({"bestScore", "hashedScore"});
  else if (best >= 1 && !damaged.hasKey("hashedScore") && legacyNormalScoreHolds(damaged, best))
    keep({"bestScore", kLegacyScoreKeyA, kLegacyScoreKeyB});
  const int extreme = damaged.getIntegerForKey("extremeBestScore", 0);
  if (verifies("extremeBestScore", "hashedExtremeScore", kExtremeScoreSalt))
    keep({"extremeBestScore", "hashedExtremeScore"});
  else if (extreme >= 1 && !damaged.hasKey("hashedExtremeScore") &&
           legacyExtremeScoreHolds(damaged, extreme))
    keep({"extremeBestScore", kLegacyExtremeKeyA, kLegacyExtremeKeyB});
  // Item states: every key with a digest under key + "Hash".
  std::vector<std::string> equipped;
  // Goes over every salvaged key, but "coins" and the like drop out, as their digests are not
  // under key + "Hash". The worn props below depend on the equipped list filled here.
  for (const auto& [key, value] : found) {
    if (!found.count(key + "Hash") || !verifies(key, key + "Hash", key + kItemSalt)) continue;
    copyValue(s, key, value);
    copyValue(s, key + "Hash", found.at(key + "Hash"));
    ++kept;
    if (value.asInt() == 2) equipped.push_back(key);
  }
  // The mission record, field by field.
  const char* const mission[][2] = {{"missionYear", "missionHashedYear"},
                                    {"missionMonth", "missionHashedMonth"},
                                    {"missionDay", "missionHashedDay"},
                                    {"missionConsecutive", "missionHashedConsecutive"},
                                    {"missionHasCompleted", "missionHashedHasCompleted"},
                                    {"missionSimplifierCounter", "missionHashedSimplifierCounter"}};
  for (const auto& field : mission)
    if (verifies(field[0], field[1], kMissionSalt)) keep({field[0], field[1]});
  // What the fish wears, when it names an item whose salvaged state is equipped.
  const char* const props[][2] = {{"fishhat", ""},  {"fishglasses", ""}, {"fishfin", ""},
                                  {"fishskin", ""}, {"fishbg", "bg"},    {"fishfg", "fg"}};
  // Prop names have no digest of their own, so each is accepted only through its item's verified
  // state. Backgrounds and foregrounds add "bg" or "fg" to the identifier, which keeps equal short
  // names apart. A name that fails is not copied.
  for (const auto& [key, suffix] : props) {
    const std::string name = damaged.getStringForKey(key, "");
    const std::string id = ShopItem::identifierForShortName(name) + suffix;
    if (!name.empty() && std::find(equipped.begin(), equipped.end(), id) != equipped.end())
      keep({key});
  }
  s.flush();
  QE_LOGI("SAVE: %d saved values that still verify were taken from the damaged save", kept);
}

// --- import of the earlier layout --------------------------------------------------------

void SaveHelper::importSaves() {
  qe::Store& s = store();
  int migrationDone = s.getIntegerForKey("migrationdone", 0);
  int fishLevel = s.getIntegerForKey("fishLevel", 0);
  // A second run would set items back to kOwned, even one equipped since.
  if (migrationDone > 0) return;
  if (s.getBoolForKey("isRainbowSkinUnlocked", false))
    setStateForShopItemId(ShopItem::kOwned, ShopItem::identifierForShortName("rainbowskin"));
  // Grants one item per level reached: level 3 gives goldfin, rubycrown and redskin, level 0 gives
  // none, and a level above 12 gives all twelve.
  int level = 1;
  for (const char* item : kLevelItems) {
    if (fishLevel < level) break;
    setStateForShopItemId(ShopItem::kOwned, ShopItem::identifierForShortName(item));
    ++level;
  }
  // Set after the grants, so an import cut short before this point runs again in full.
  s.setIntegerForKey("migrationdone", 1);
}
