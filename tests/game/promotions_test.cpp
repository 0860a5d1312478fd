// ShopData::checkSpecialPromotions: the Halloween and Christmas windows at
// their edges in local time (two time zones far apart), once per season, and
// what a preset equips and leaves alone.
#include <gtest/gtest.h>

#include <cstdlib>  // Required for: getenv
#include <ctime>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/data/ShopItem.h"

namespace {

// Reads its arguments as wall-clock time in the zone that is set at the moment of the call, so the
// same arguments give different instants under the two parameters. Call it only after SetUp has
// set the zone. Months count from 1.
std::time_t localAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return qe::Clock::makeLocalTime(year, month, day, hour, minute, second);
}

// The parameter is a time zone name, and every test runs once per zone. Clock, store and catalogue
// are reached through static calls and outlive a test, so SetUp and fresh() reset them and
// TearDown undoes the zone and the pinned time.
class PromotionsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Read before the zone changes and copied into a string, because a pointer from getenv may go
    // stale once the environment is modified.
    const char* tz = std::getenv("TZ");
    _savedTz = tz ? tz : "";
    // Tells a TZ that was set from one that was not, so that TearDown can pass nullptr instead of
    // a name when there was none.
    _hadTz = tz != nullptr;
    qe::Clock::setTimeZone(GetParam());
    fresh();
  }
  void TearDown() override {
    ShopData::purgeInstance();
    qe::AutoreleasePool::getInstance().clear();
    qe::Store::close();
    // checkAt leaves the clock pinned; without this, code run after the test would still see that
    // time.
    qe::Clock::clearNow();
    qe::Clock::setTimeZone(_hadTz ? _savedTz.c_str() : nullptr);
  }
  // A fresh install with an empty store and a catalogue built from it.
  void fresh() {
    // The old catalogue goes before the new store opens, so the next ShopData::getInstance()
    // cannot carry over item states from the previous case.
    ShopData::purgeInstance();
    qe::AutoreleasePool::getInstance().clear();
    qe::Store::openMemory();
  }
  // Returns 1 when a preset was applied and 0 when none was. An applied preset is recorded in the
  // store, so a second call in the same season gives 0 unless fresh() comes between.
  int checkAt(std::time_t t) {
    qe::Clock::setNow(t);
    return ShopData::getInstance()->checkSpecialPromotions();
  }
  // The saved state, not the catalogue's live one: 0 is not owned, 1 owned, 2 equipped.
  static int state(const std::string& id) {
    return SaveHelper::getInstance()->getStateForShopItemId(id);
  }
  static std::string id(const std::string& shortName) {
    return ShopItem::identifierForShortName(shortName);
  }

  std::string _savedTz;
  bool _hadTz = false;
};

// The window opens at 15 October 00:00:00 and its last second is 1 November 23:59:59; midnight of
// 2 November is already outside.
TEST_P(PromotionsTest, HalloweenWindowEdges) {
  struct Case {
    int month, day, hour, minute, second;
    int expected;
  } cases[] = {
      {10, 14, 23, 59, 59, 0}, {10, 15, 0, 0, 0, 1}, {10, 24, 12, 0, 0, 1},
      {11, 1, 23, 59, 59, 1},  {11, 2, 0, 0, 0, 0},  {11, 2, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Without a new store, the first case to apply the preset would make the later ones of that
    // year return 0.
    fresh();
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " +
                 std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                 std::to_string(c.second));
    EXPECT_EQ(checkAt(localAt(2026, c.month, c.day, c.hour, c.minute, c.second)), c.expected);
    // The year is recorded as years since 1900, so 2026 gives 126. The default of -1 shows that a
    // refused check wrote nothing.
    EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("vm_halloweenLastYear", -1),
              c.expected ? 126 : -1);
  }
}

// The store is kept throughout. 1 November 2026 is inside the window but 126 is already recorded;
// 14 October 2027 is a second too early; 20 October 2027 passes because its year, 127, differs.
TEST_P(PromotionsTest, HalloweenOncePerYear) {
  EXPECT_EQ(checkAt(localAt(2026, 10, 15)), 1);
  EXPECT_EQ(checkAt(localAt(2026, 10, 15, 18)), 0);
  EXPECT_EQ(checkAt(localAt(2026, 11, 1)), 0);
  EXPECT_EQ(checkAt(localAt(2027, 10, 14, 23, 59, 59)), 0);
  EXPECT_EQ(checkAt(localAt(2027, 10, 20)), 1);
  EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("vm_halloweenLastYear"), 127);
}

TEST_P(PromotionsTest, HalloweenPresetEquipsAndUnequips) {
  SaveHelper* save = SaveHelper::getInstance();
  save->setStateForShopItemId(2, id("tophat"));
  save->setStateForShopItemId(2, id("goldfin"));
  save->setStateForShopItemId(2, id("submask"));
  save->setStateForShopItemId(2, id("spacebg"));
  save->setStateForShopItemId(2, id("mariofg"));
  // Owned but not worn: the preset must leave it at 1, neither equipping it nor taking it away.
  save->setStateForShopItemId(1, id("cowboyhat"));
  save->setStateForShopItemId(2, id("goldskin"));
  save->setStringForFin("goldfin");
  save->setStringForGlasses("submask");
  save->setStringForSkin("goldskin");
  // Fetched after the saved states are written, so that the catalogue is built from them.
  ShopData* shop = ShopData::getInstance();

  ASSERT_EQ(checkAt(localAt(2026, 10, 15)), 1);
  EXPECT_EQ(state(id("witchhat")), 2) << "equipped, and so owned, though never bought";
  EXPECT_EQ(state(id("halloweenbg")), 2);
  EXPECT_EQ(state(id("halloweenfg")), 2);
  EXPECT_EQ(save->getStringForHat(), "witchhat");
  // Backgrounds and foregrounds are saved without the bg or fg ending of their short name, while a
  // hat keeps its whole name.
  EXPECT_EQ(save->getStringForBg(), "halloween");
  EXPECT_EQ(save->getStringForFg(), "halloween");
  EXPECT_EQ(state(id("tophat")), 1);
  EXPECT_EQ(state(id("spacebg")), 1);
  EXPECT_EQ(state(id("mariofg")), 1);
  EXPECT_EQ(state(id("cowboyhat")), 1);
  EXPECT_EQ(state(id("christmasbg")), 0);
  // Fins, glasses and skins are left as they were.
  EXPECT_EQ(state(id("goldfin")), 2);
  EXPECT_EQ(state(id("submask")), 2);
  EXPECT_EQ(state(id("goldskin")), 2);
  EXPECT_EQ(save->getStringForFin(), "goldfin");
  EXPECT_EQ(save->getStringForGlasses(), "submask");
  EXPECT_EQ(save->getStringForSkin(), "goldskin");
  // The catalogue's live states moved with the saved ones.
  for (const auto& page : shop->_pages)
    for (ShopItem* item : page) EXPECT_EQ(item->state, state(item->identifier)) << item->identifier;
}

// Unlike the Halloween end, the closing midnight counts: 8 January 00:00:00 still applies the
// preset and one second later does not. The window crosses the new year, so January dates are
// tried as well.
TEST_P(PromotionsTest, ChristmasWindowEdges) {
  struct Case {
    int month, day, hour, minute, second;
    int expected;
  } cases[] = {
      {11, 30, 23, 59, 59, 0}, {12, 1, 0, 0, 0, 1}, {12, 24, 20, 0, 0, 1}, {12, 31, 23, 59, 59, 1},
      {1, 1, 0, 0, 0, 1},      {1, 8, 0, 0, 0, 1},  {1, 8, 0, 0, 1, 0},    {1, 20, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    fresh();
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " +
                 std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                 std::to_string(c.second));
    std::time_t t = localAt(2026, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(checkAt(t), c.expected);
    // The mark is the full time of the check in seconds, not a year, since one season touches two
    // calendar years.
    EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("vm_christmasLastPreset", 0),
              c.expected ? t : 0);
  }
}

TEST_P(PromotionsTest, ChristmasOnceEvery310DaysAndOneSecond) {
  SaveHelper* save = SaveHelper::getInstance();
  std::time_t eve = localAt(2026, 12, 24, 10);
  ASSERT_EQ(checkAt(eve), 1);
  EXPECT_EQ(save->getStringForHat(), "santahat");
  EXPECT_EQ(save->getStringForBg(), "christmas");
  EXPECT_EQ(save->getStringForFg(), "christmas");
  EXPECT_EQ(state(id("santahat")), 2);
  EXPECT_EQ(state(id("christmasfg")), 2);
  EXPECT_EQ(checkAt(eve + 60), 0);
  EXPECT_EQ(checkAt(localAt(2027, 1, 5)), 0) << "less than 310 days later";
  // 1 December 2027 is about 341 days after the eve, past the 310-day limit of 310 * 86400 =
  // 26784000 seconds.
  EXPECT_EQ(checkAt(localAt(2027, 12, 1)), 1);

  // The interval itself: 26784000 seconds is too soon, 26784001 is enough.
  std::time_t now = localAt(2026, 12, 10, 12);
  for (auto [elapsed, expected] : {std::pair<std::time_t, int>{26784000, 0}, {26784001, 1}}) {
    fresh();
    // Writes the mark directly, as if a preset had been applied that many seconds before now.
    qe::Store::getInstance().setIntegerForKey("vm_christmasLastPreset",
                                              static_cast<int>(now - elapsed));
    EXPECT_EQ(checkAt(now), expected) << elapsed;
  }
}

TEST_P(PromotionsTest, HalloweenAlreadyAppliedDoesNotBlockLaterChecks) {
  // Halloween applied this year; inside its window the Christmas test runs and finds no window.
  qe::Store::getInstance().setIntegerForKey("vm_halloweenLastYear", 126);
  EXPECT_EQ(checkAt(localAt(2026, 10, 20)), 0);
  EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("vm_christmasLastPreset", 0), 0);
  // A Christmas preset replaces the Halloween items.
  fresh();
  ASSERT_EQ(checkAt(localAt(2026, 10, 20)), 1);
  ASSERT_EQ(checkAt(localAt(2026, 12, 2)), 1);
  // 1 rather than 0: the Halloween preset made the hat owned, and being replaced only unequips it.
  EXPECT_EQ(state(id("witchhat")), 1);
  EXPECT_EQ(state(id("halloweenbg")), 1);
  EXPECT_EQ(state(id("halloweenfg")), 1);
  EXPECT_EQ(state(id("santahat")), 2);
  EXPECT_EQ(SaveHelper::getInstance()->getStringForBg(), "christmas");
}

// UTC, and a zone far east of it with summer time in the southern hemisphere,
// so that a window computed in the wrong zone misses its edges.
INSTANTIATE_TEST_SUITE_P(TimeZones, PromotionsTest, ::testing::Values("UTC", "Pacific/Auckland"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // slash in the zone name rules it out as a suffix. The index follows
                           // the order in Values; a third zone would need its own name here.
                           return std::string(info.index == 0 ? "UTC" : "Auckland");
                         });

}  // namespace
