// SaveHelper: verified reads and hashed writes, tampering, the best-score
// legacy check, prop strings, the mission record, and what reaches the store
// in which order.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: mkdtemp

#include <cctype>  // Required for: std::tolower
#include <cmath>
#include <cstdio>  // Required for: snprintf
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>  // Required for: std::exchange
#include <vector>

#include "engine/store/MemoryStore.h"
#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"
#include "game/data/SHA1.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopItem.h"
#include "quillo/BuildSettings.h"

namespace {

namespace settings = quillo::settings;

// Looks the instance up on each call, because tests replace the store halfway through and a kept
// reference would still mean the old one.
qe::Store& store() { return qe::Store::getInstance(); }

// Records every key written and every flush, in order.
class RecordingStore : public qe::MemoryStore {
 public:
  // Points at the test's own vector, so the record can be read after the store has been moved into
  // the singleton.
  std::vector<std::string>* events;
  explicit RecordingStore(std::vector<std::string>* e) : events(e) {}
  void flush() override { events->push_back("<flush>"); }

 protected:
  // Called by the base class for a changed key. Just the key is noted, so these tests check the
  // order of writes and not their values.
  void _didChange(const std::string& key) override { events->push_back(key); }
};

// Each test gets an empty memory store. SaveHelper itself is a singleton shared by the tests, and
// what it returns follows the store's current content.
class SaveHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { qe::Store::openMemory(); }
  void TearDown() override { qe::Store::close(); }
  SaveHelper* save = SaveHelper::getInstance();
};

TEST_F(SaveHelperTest, FreshInstallReadsDefaults) {
  EXPECT_EQ(save->getNumberOfCoins(), 0);
  EXPECT_EQ(save->getBestScore(), 0);
  EXPECT_EQ(save->getBestExtremeScore(), 0);
  EXPECT_EQ(save->getStateForShopItemId(ShopItem::identifierForShortName("goldfin")), 0);
  EXPECT_EQ(save->getStringForHat(), "basehat");
  EXPECT_EQ(save->getStringForGlasses(), "baseglasses");
  EXPECT_EQ(save->getStringForFin(), "basefin");
  EXPECT_EQ(save->getStringForSkin(), "baseskin");
  EXPECT_EQ(save->getStringForBg(), "base");
  EXPECT_EQ(save->getStringForFg(), "base");
  std::tm date = save->getLastMissionDate();
  // In a std::tm the year counts from 1900 and the month from 0, so three zeros mean that no date
  // was saved.
  EXPECT_EQ(date.tm_year + date.tm_mon + date.tm_mday, 0);
  EXPECT_EQ(save->getLastMissionConsecutive() + save->getLastMissionSimplifierCounter() +
                save->getLastMissionHasCompleted(),
            0);
  EXPECT_EQ(save->init(), true);
}

// Coins are stored as a number plus a digest of its decimal text and a salt. A read hashes the
// stored number again and returns 0 when the two texts differ.
TEST_F(SaveHelperTest, CoinsRoundTripAndTamperedCoinsReadZero) {
  save->setNumberOfCoins(250);
  EXPECT_EQ(save->getNumberOfCoins(), 250);
  const std::string digest = store().getStringForKey("hashedCoins");
  EXPECT_EQ(digest, save->getSHA1("250" + std::string(settings::kCoinsSalt)));

  std::string lower = digest;
  // Digests are written with capital hex digits and compared as text, so the same number in small
  // letters must fail.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string edited = digest;
  // Picks a digit that surely differs from the current one; writing a fixed 'A' could leave the
  // digest unchanged.
  edited[0] = edited[0] == 'A' ? 'B' : 'A';
  struct Tamper {
    const char* what;
    int coins;
    std::string digest;
  } cases[] = {
      {"value edited", 9999, digest}, {"value edited by one", 251, digest},
      {"digest edited", 250, edited}, {"digest in lower case", 250, lower},
      {"digest empty", 250, ""},      {"digest with a trailing character", 250, digest + "0"},
  };
  for (const Tamper& t : cases) {
    // Written straight to the store, past SaveHelper, so no new digest is made for the changed
    // value.
    store().setIntegerForKey("coins", t.coins);
    store().setStringForKey("hashedCoins", t.digest);
    EXPECT_EQ(save->getNumberOfCoins(), 0) << t.what;
    EXPECT_EQ(store().getIntegerForKey("coins"), t.coins) << "a failed read repairs nothing";
  }
  save->setNumberOfCoins(-40);  // negative values hash with their minus sign
  EXPECT_EQ(save->getNumberOfCoins(), -40);
}

// A digest text whose SHA-1 has a word with leading zero digits is shorter
// than 40 characters and verifies; its 8-digits-per-word form does not.
TEST_F(SaveHelperTest, ShortDigestVerifiesAndItsPaddedFormDoesNot) {
  // Looks for the first value whose digest is short. Each of the five words starts with a zero
  // digit in about 1 of 16 cases, so roughly one value in four qualifies and the limit of 10000 is
  // far away.
  int value = 1;
  std::string digest;
  for (; value < 10000; ++value) {
    digest = save->getHashForIntWithKey(value, settings::kCoinsSalt);
    if (digest.size() < 40) break;
  }
  // Stops the test if the loop ran out without finding a short digest, since the rest would prove
  // nothing.
  ASSERT_LT(digest.size(), 40u);
  save->setNumberOfCoins(value);
  EXPECT_EQ(store().getStringForKey("hashedCoins"), digest);
  EXPECT_EQ(save->getNumberOfCoins(), value);

  // Rebuild the padded form from the raw words.
  std::uint32_t words[5];
  {
    // Hashes the same text as getHashForIntWithKey(), the decimal value followed by the salt, but
    // keeps the five numbers instead of their text.
    SHA1 sha;
    sha << (std::to_string(value) + settings::kCoinsSalt).c_str();
    ASSERT_TRUE(sha.Result(words));
  }
  // Room for 40 digits and the closing zero.
  char padded[48];
  // %08X fills each word up to eight digits: 0x0ABC1234 becomes "0ABC1234", while the stored form
  // has the seven digits "ABC1234". Both name the same number, but the comparison is between
  // texts.
  std::snprintf(padded, sizeof padded, "%08X%08X%08X%08X%08X", words[0], words[1], words[2],
                words[3], words[4]);
  ASSERT_EQ(std::string(padded).size(), 40u);
  store().setStringForKey("hashedCoins", padded);
  EXPECT_EQ(save->getNumberOfCoins(), 0);
}

// The order is part of what is tested: a hashed setter writes the digest, then the value, and
// flushes once after both. The skin name has no digest and is followed by a flush of its own.
TEST_F(SaveHelperTest, HashedWriteStoresDigestThenValueThenFlushes) {
  std::vector<std::string> events;
  // Replaces the memory store from SetUp, so recording starts with the first setter below.
  qe::Store::setInstance(std::make_unique<RecordingStore>(&events));
  const std::string id = ShopItem::identifierForShortName("tophat");
  save->setNumberOfCoins(3);
  save->setBestScore(4);
  save->setBestExtremeScore(5);
  save->setStateForShopItemId(2, id);
  save->setStringForSkin("redskin");
  const std::vector<std::string> expected = {"hashedCoins",
                                             "coins",
                                             "<flush>",
                                             "hashedScore",
                                             "bestScore",
                                             "<flush>",
                                             "hashedExtremeScore",
                                             "extremeBestScore",
                                             "<flush>",
                                             id + "Hash",
                                             id,
                                             "<flush>",
                                             "fishskin",
                                             "<flush>"};
  EXPECT_EQ(events, expected);
}

TEST_F(SaveHelperTest, HashedWritesReachTheFile) {
  // mkdtemp() writes the real name over the X characters, so this must be a writable array, and
  // the path can be built only after the call.
  char tmpl[] = "/tmp/quillo-save-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/save.db";
  // Takes the place of the memory store from SetUp; the setters below now go to a database file.
  qe::SqliteStore::openFile(path);
  save->setNumberOfCoins(77);
  save->setStringForHat("tophat");
  std::tm date{};
  // Years count from 1900 and months from 0, so this is 23 December 2026.
  date.tm_year = 126;
  date.tm_mon = 11;
  date.tm_mday = 23;
  save->setLastMissionPlayed(date, 3, 1, 1);
  {
    // A second connection sees only what was committed.
    qe::SqliteStore other(path);
    // The first connection is still open here, so the values cannot have been written by closing
    // it; the setters themselves must have committed them.
    EXPECT_EQ(other.getIntegerForKey("coins"), 77);
    EXPECT_EQ(other.getStringForKey("fishhat"), "tophat");
    EXPECT_EQ(other.getIntegerForKey("missionDay"), 23);
    // This digest is the last key that setLastMissionPlayed() writes, so finding it means that the
    // record was committed to its end.
    EXPECT_FALSE(other.getStringForKey("missionHashedSimplifierCounter").empty());
  }
  // The database is closed before its directory is removed. The inner block has already closed the
  // second connection.
  qe::Store::close();
  std::filesystem::remove_all(tmpl);
}

TEST_F(SaveHelperTest, BestScoresWithDigests) {
  save->setBestScore(42);
  save->setBestExtremeScore(17);
  EXPECT_EQ(save->getBestScore(), 42);
  EXPECT_EQ(save->getBestExtremeScore(), 17);
  // The two scores have their own salts: swapping values and digests fails.
  store().setIntegerForKey("bestScore", 17);
  // 17 with this digest is a valid pair for the extreme score, so just the salt can make it fail
  // here.
  store().setStringForKey("hashedScore", store().getStringForKey("hashedExtremeScore"));
  EXPECT_EQ(save->getBestScore(), 0);

  save->setBestScore(0);
  EXPECT_EQ(save->getBestScore(), 0);
  // Coins of -40 are returned as they are, but a score below 1 reads as 0 even though its digest
  // matches.
  save->setBestExtremeScore(-3);  // valid digest, but below 1
  EXPECT_EQ(save->getBestExtremeScore(), 0);
  // A positive score with no digest and no legacy values.
  store().setIntegerForKey("bestScore", 12);
  // With the digest gone, the read turns to the older pair of values. Those are missing as well,
  // so the score is not believed.
  store().deleteValueForKey("hashedScore");
  EXPECT_EQ(save->getBestScore(), 0);
}

// A score without a digest is accepted if two older stored numbers both fit it. Each case starts
// from a pair that fits and spoils one number, so a failure points to the test that let it
// through.
TEST_F(SaveHelperTest, LegacyCheckOfBestScoresWithoutDigest) {
  using namespace settings;
  const int score = 37;
  // The added 0.75 has to disappear: the value is cut to a whole number before the offset and the
  // ratio are checked.
  const double normalA =
      kLegacyScoreOffset + double(score) * kLegacyScoreRatioA + 0.75;  // truncated first
  // With a score of 37 the extra is 36, the largest remainder that leaves the quotient unchanged.
  // One more makes it 37 and raises the quotient by one, which is the "off by one" case below.
  const double normalB =
      double(score) * kLegacyScoreRatioB + (score - 1) + 0.5;  // integer division
  // The extreme check tolerates a small difference in the ratio. 0.9 too much passes here, and 0.9
  // too little passes in the next line.
  const double extremeA = kLegacyExtremeOffset + double(score) * (kLegacyExtremeRatioA + 0.9);
  const double extremeB = double(score) * (kLegacyExtremeRatioB - 0.9);
  // In the extreme cases 0.2 * score moves the ratio from 0.9 to 1.1 away from its target, which
  // is too far. Infinity and NaN must be refused as well and not slip through a comparison or a
  // conversion to an integer.
  struct Case {
    const char* what;
    double a, b;
    bool extreme;
    int expected;
  } cases[] = {
      {"normal, both tests pass", normalA, normalB, false, score},
      {"normal, first ratio off by one", normalA + score, normalB, false, 0},
      {"normal, first value without the offset", normalA - kLegacyScoreOffset, normalB, false, 0},
      {"normal, second quotient off by one", normalA, normalB + 1, false, 0},
      {"normal, only the first value", normalA, 0.0, false, 0},
      {"normal, non-finite value", INFINITY, normalB, false, 0},
      {"extreme, both tests pass", extremeA, extremeB, true, score},
      {"extreme, first ratio off by one", extremeA + 0.2 * score, extremeB, true, 0},
      {"extreme, second ratio off by one", extremeA, extremeB - 0.2 * score, true, 0},
      {"extreme, not a number", NAN, extremeB, true, 0},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, so the older values of the previous one cannot help.
    qe::Store::openMemory();
    const char* keyA = c.extreme ? kLegacyExtremeKeyA : kLegacyScoreKeyA;
    const char* keyB = c.extreme ? kLegacyExtremeKeyB : kLegacyScoreKeyB;
    // Written directly, because setBestScore() would add a digest and the older values would then
    // not be looked at.
    store().setIntegerForKey(c.extreme ? "extremeBestScore" : "bestScore", score);
    store().setStringForKey(c.extreme ? "hashedExtremeScore" : "hashedScore",
                            "");  // present but empty
    store().setDoubleForKey(keyA, c.a);
    // 0.0 stands for "leave this key out", which is how the case with just the first value is
    // made.
    if (c.b != 0.0) store().setDoubleForKey(keyB, c.b);
    EXPECT_EQ(c.extreme ? save->getBestExtremeScore() : save->getBestScore(), c.expected) << c.what;
    // The legacy values of one difficulty do not vouch for the other.
    EXPECT_EQ(c.extreme ? save->getBestScore() : save->getBestExtremeScore(), 0) << c.what;
  }
  // Once a digest is stored the legacy values no longer count.
  qe::Store::openMemory();
  store().setDoubleForKey(kLegacyScoreKeyA, normalA);
  store().setDoubleForKey(kLegacyScoreKeyB, normalB);
  // No digest key exists at this point, so the older pair is enough and 37 is returned. The wrong
  // digest below then gives 0, with no way back to that pair.
  store().setIntegerForKey("bestScore", score);
  EXPECT_EQ(save->getBestScore(), score);
  store().setStringForKey("hashedScore", "0BAD");
  EXPECT_EQ(save->getBestScore(), 0);
}

TEST_F(SaveHelperTest, ItemStatesAreSaltedWithTheirIdentifier) {
  const std::string tophat = ShopItem::identifierForShortName("tophat");
  const std::string cowboy = ShopItem::identifierForShortName("cowboyhat");
  save->setStateForShopItemId(2, tophat);
  EXPECT_EQ(save->getStateForShopItemId(tophat), 2);
  // The hashed text is the state, then the identifier, then the salt, so a digest is bound to one
  // item as well as to one state.
  EXPECT_EQ(store().getStringForKey(tophat + "Hash"),
            save->getSHA1("2" + tophat + settings::kItemSalt));
  // A valid pair copied under another identifier does not verify there.
  store().setIntegerForKey(cowboy, 2);
  store().setStringForKey(cowboy + "Hash", store().getStringForKey(tophat + "Hash"));
  EXPECT_EQ(save->getStateForShopItemId(cowboy), 0);
  // The other half of the check: the right identifier, but the digest was made for state 2.
  store().setIntegerForKey(tophat, 1);
  EXPECT_EQ(save->getStateForShopItemId(tophat), 0);
}

TEST_F(SaveHelperTest, PropStrings) {
  using Setter = void (*)(const std::string&);
  using Getter = std::string (*)();
  // One row for each prop: how to write it, how to read it, its store key and the name returned
  // when nothing is set.
  struct Slot {
    Setter set;
    Getter get;
    const char* key;
    const char* fallback;
  } slots[] = {
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForHat(v); },
       [] { return SaveHelper::getInstance()->getStringForHat(); }, "fishhat", "basehat"},
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForGlasses(v); },
       [] { return SaveHelper::getInstance()->getStringForGlasses(); }, "fishglasses",
       "baseglasses"},
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForFin(v); },
       [] { return SaveHelper::getInstance()->getStringForFin(); }, "fishfin", "basefin"},
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForSkin(v); },
       [] { return SaveHelper::getInstance()->getStringForSkin(); }, "fishskin", "baseskin"},
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForBg(v); },
       [] { return SaveHelper::getInstance()->getStringForBg(); }, "fishbg", "base"},
      {[](const std::string& v) { SaveHelper::getInstance()->setStringForFg(v); },
       [] { return SaveHelper::getInstance()->getStringForFg(); }, "fishfg", "base"},
  };
  for (const Slot& slot : slots) {
    slot.set("space");
    EXPECT_EQ(slot.get(), "space") << slot.key;
    EXPECT_EQ(store().getStringForKey(slot.key), "space");
    // The fallback depends on the text being empty and not on the key being absent, so setting ""
    // takes a prop off.
    slot.set("");
    EXPECT_EQ(slot.get(), slot.fallback) << slot.key;
    EXPECT_TRUE(store().hasKey(slot.key)) << "an empty string is stored as given";
  }
}

// Here each value comes before its digest, the reverse of coins and scores, and the single flush
// follows all twelve writes, so the record is flushed as a whole.
TEST_F(SaveHelperTest, MissionRecordRoundTripAndWriteOrder) {
  std::vector<std::string> events;
  qe::Store::setInstance(std::make_unique<RecordingStore>(&events));
  std::tm date{};
  date.tm_year = 126;
  date.tm_mon = 7;
  date.tm_mday = 31;
  // Values other than 0 are set here, so the zeros expected when reading back show that these
  // fields were not saved.
  date.tm_hour = 13;  // ignored, like every other field
  date.tm_min = 14;
  date.tm_sec = 15;
  date.tm_wday = 3;
  date.tm_yday = 30;
  date.tm_isdst = 1;
  // The arguments are the date, the consecutive count, the simplifier counter and the completed
  // flag. The last two are written to the store in the opposite order, and their different values
  // 2 and 1 would reveal a mix-up.
  save->setLastMissionPlayed(date, 4, 2, 1);
  const std::vector<std::string> expected = {"missionYear",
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
                                             "<flush>"};
  EXPECT_EQ(events, expected);

  std::tm back = save->getLastMissionDate();
  EXPECT_EQ(back.tm_year, 126);
  EXPECT_EQ(back.tm_mon, 7);
  EXPECT_EQ(back.tm_mday, 31);
  // The OR of the six fields is 0 only if each of them is 0.
  EXPECT_EQ(back.tm_hour | back.tm_min | back.tm_sec | back.tm_wday | back.tm_yday | back.tm_isdst,
            0);
  EXPECT_EQ(save->getLastMissionConsecutive(), 4);
  EXPECT_EQ(save->getLastMissionSimplifierCounter(), 2);
  EXPECT_EQ(save->getLastMissionHasCompleted(), 1);

  // One bad field reads 0 while the others stand.
  store().setIntegerForKey("missionMonth", 5);
  back = save->getLastMissionDate();
  EXPECT_EQ(back.tm_mon, 0);
  EXPECT_EQ(back.tm_year, 126);
  EXPECT_EQ(back.tm_mday, 31);
  // An empty digest gives no second chance here: mission fields have no older values to fall back
  // on.
  store().setStringForKey("missionHashedDay", "");
  EXPECT_EQ(save->getLastMissionDay(), 0);
  // The fields share one salt but not their keys: each digest covers its own value.
  store().setIntegerForKey("missionConsecutive", 1);
  EXPECT_EQ(save->getLastMissionConsecutive(), 0);
}

TEST_F(SaveHelperTest, MissionValuesOfZeroAndEmptyDigests) {
  std::tm date{};  // year 0 (1900), month 0, day 0
  save->setLastMissionPlayed(date, 0, 0, 0);
  // A zero is hashed like any other number. The stored digest shows that the 0 read back was
  // saved, though a reader gets the same 0 for a missing field.
  EXPECT_FALSE(store().getStringForKey("missionHashedYear").empty());
  EXPECT_EQ(save->getLastMissionYear(), 0);
  // As with the scores, a matching digest does not make a negative number acceptable.
  date.tm_year = -5;  // valid digest, below 1
  save->setLastMissionPlayed(date, 0, 0, 0);
  EXPECT_EQ(save->getLastMissionYear(), 0);
  // A value with no digest at all.
  qe::Store::openMemory();
  // Written past SaveHelper, so the digest key does not exist at all.
  store().setIntegerForKey("missionDay", 12);
  EXPECT_EQ(save->getLastMissionDay(), 0);
}

}  // namespace

namespace {

// Collects every value written, as the file of a save would hold it.
class CapturingStore : public qe::MemoryStore {
 public:
  explicit CapturingStore(qe::ValueMap* out) : _out(out) {}

 protected:
  // Also called when a key is deleted. _find() then returns null and the entry leaves the copy
  // too, so the map keeps matching the store.
  void _didChange(const std::string& key) override {
    if (const qe::Value* v = _find(key))
      (*_out)[key] = *v;
    else
      _out->erase(key);
  }

 private:
  // Not owned; the test's map has to outlive the writes made through this store.
  qe::ValueMap* _out;
};

// A fresh store that holds what could be read back from a damaged file.
class SalvagedStore : public qe::MemoryStore {
 public:
  // The salvaged values are kept apart from the store's own content. Reads find nothing until
  // SaveHelper has taken the map and written back what it accepts.
  explicit SalvagedStore(qe::ValueMap salvaged) : _salvaged(std::move(salvaged)) {}
  // Returns the map and leaves an empty one in its place, so a second call has nothing to hand
  // over.
  qe::ValueMap takeSalvaged() override { return std::exchange(_salvaged, {}); }
  int flushes = 0;
  void flush() override { ++flushes; }

 private:
  qe::ValueMap _salvaged;
};

}  // namespace

// Builds a valid save, changes three values without touching their digests, and lets SaveHelper
// rebuild a store from it. What fails its check must stay absent, so hasKey() is used where a
// getter would show just a default.
TEST_F(SaveHelperTest, ADamagedSaveGivesBackWhatStillVerifiesAndNothingElse) {
  const std::string tophat = ShopItem::identifierForShortName("tophat");
  const std::string goldfin = ShopItem::identifierForShortName("goldfin");
  const std::string redskin = ShopItem::identifierForShortName("redskin");
  qe::ValueMap file;
  // The setters below write through this store, so the map ends up with values and digests just as
  // SaveHelper makes them.
  qe::Store::setInstance(std::make_unique<CapturingStore>(&file));
  save->setNumberOfCoins(420);
  save->setBestScore(30);
  save->setBestExtremeScore(12);
  save->setStateForShopItemId(2, tophat);
  save->setStringForHat("tophat");
  save->setStateForShopItemId(1, goldfin);
  save->setStringForFin("goldfin");  // named, but its item is not equipped
  save->setStateForShopItemId(2, redskin);
  save->setStringForSkin("redskin");
  std::tm date{};
  date.tm_year = 126;
  date.tm_mon = 11;
  date.tm_mday = 24;
  save->setLastMissionPlayed(date, 3, 1, 0);
  store().setIntegerForKey("difficulty", 1);  // a setting without a digest
  // What the damage changed: these no longer verify.
  file["extremeBestScore"] = qe::Value(99);
  file[redskin] = qe::Value(1);
  file["missionDay"] = qe::Value(25);

  auto fresh = std::make_unique<SalvagedStore>(file);
  // The raw pointer is taken before ownership moves to the singleton. It stays usable for reading
  // the flush count while this store is the current one.
  SalvagedStore* s = fresh.get();
  qe::Store::setInstance(std::move(fresh));
  save->salvageDamagedSave();
  // One flush for the whole salvage, unlike the ordinary setters, which flush for each value.
  EXPECT_EQ(s->flushes, 1);
  EXPECT_EQ(save->getNumberOfCoins(), 420);
  EXPECT_EQ(save->getBestScore(), 30);
  // The refused score is not written back as 0; its key is missing, as on a new install.
  EXPECT_FALSE(store().hasKey("extremeBestScore"));
  EXPECT_EQ(save->getStateForShopItemId(tophat), 2);
  EXPECT_EQ(save->getStringForHat(), "tophat");
  // State 1 verifies and is kept, but a prop name is restored only with its item in state 2. That
  // is why the hat comes back and the fin falls back to the base one.
  EXPECT_EQ(save->getStateForShopItemId(goldfin), 1);
  EXPECT_EQ(save->getStringForFin(), "basefin");
  EXPECT_FALSE(store().hasKey(redskin));
  EXPECT_EQ(save->getStringForSkin(), "baseskin") << "its item did not verify";
  // The date is checked field by field: year and month return although the day beside them is
  // dropped.
  EXPECT_EQ(save->getLastMissionYear(), 126);
  EXPECT_EQ(save->getLastMissionMonth(), 11);
  EXPECT_FALSE(store().hasKey("missionDay"));
  EXPECT_EQ(save->getLastMissionConsecutive(), 3);
  EXPECT_EQ(save->getLastMissionSimplifierCounter(), 1);
  // Nothing vouches for a value without a digest, so it is left behind even though it was not
  // changed.
  EXPECT_FALSE(store().hasKey("difficulty"));

  save->salvageDamagedSave();  // handed over once: nothing more happens
  // The first call emptied the salvaged map. With nothing handed over there is not even a flush.
  EXPECT_EQ(s->flushes, 1);
}
