// SaveHelper::importSaves: the earlier layout's fish level and rainbow flag
// become owned items, once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/data/ShopItem.h"

namespace {

// The order matters: a fish level of N grants the first N rows. Level 3 gives goldfin, rubycrown
// and redskin, and level 4 adds blackskin.
const std::vector<std::string> kByLevel = {
    "goldfin",      "rubycrown", "redskin",       "blackskin", "yellowglasses", "blackgreenskin",
    "whiteglasses", "greenskin", "greentripskin", "goldskin",  "longglasses",   "topazcrown"};

// Gives each test an empty in-memory store and no catalogue left from an earlier test, since both
// are shared by the whole process.
class ImportSavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::Store::openMemory();
    ShopData::purgeInstance();
  }
  void TearDown() override {
    // The catalogue is dropped and the autorelease pool emptied while the store is still open; the
    // store is closed last.
    ShopData::purgeInstance();
    qe::AutoreleasePool::getInstance().clear();
    qe::Store::close();
  }
  // The saved state of every item of the catalogue, gift skins included, by identifier.
  static std::map<std::string, int> allStates() {
    std::map<std::string, int> out;
    ShopData* shop = ShopData::getInstance();
    // The state is asked of SaveHelper by identifier, not read from the item, so the catalogue
    // serves only as a list of names.
    for (const auto& page : shop->_pages)
      for (ShopItem* item : page)
        out[item->identifier] = SaveHelper::getInstance()->getStateForShopItemId(item->identifier);
    for (ShopItem* item : shop->_giftSkins)
      out[item->identifier] = SaveHelper::getInstance()->getStateForShopItemId(item->identifier);
    // Leaves no catalogue behind, so a later getInstance builds a new one.
    ShopData::purgeInstance();
    return out;
  }
  static std::string id(const std::string& name) { return ShopItem::identifierForShortName(name); }
};

TEST_F(ImportSavesTest, GrantsByLevelAndFlag) {
  // The level is clamped to the table's twelve rows: 13 and 99 grant 12, and -4 grants none. The
  // rainbow flag is independent of it, so {-4, true} still grants the rainbow skin.
  struct Case {
    int fishLevel;
    bool rainbow;
    int granted;  // how many rows of the level table
  } cases[] = {{5, true, 5},   {12, false, 12}, {0, false, 0}, {1, false, 1},
               {13, true, 12}, {99, false, 12}, {-4, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("fish level " + std::to_string(c.fishLevel) + (c.rainbow ? " with" : " without") +
                 " rainbow");
    // Each case needs a new store, because the previous import left its done flag in the old one
    // and would turn this import into a no-op.
    qe::Store::openMemory();
    qe::Store& store = qe::Store::getInstance();
    SaveHelper* save = SaveHelper::getInstance();
    // Earlier states: an unrelated item equipped, a granted one equipped.
    save->setStateForShopItemId(2, id("cowboyhat"));
    // State 2 is equipped and 1 is owned. From level 1 up the import lowers goldfin from 2 to 1;
    // at level 0 or -4 it stays 2, as cowboyhat does in every case.
    save->setStateForShopItemId(2, id("goldfin"));
    store.setIntegerForKey("fishLevel", c.fishLevel);
    if (c.rainbow) store.setBoolForKey("isRainbowSkinUnlocked", true);
    // Taken before the import, as the expected state of each item that is not granted.
    std::map<std::string, int> before = allStates();

    save->importSaves();

    std::set<std::string> granted(kByLevel.begin(), kByLevel.begin() + c.granted);
    if (c.rainbow) granted.insert("rainbowskin");
    for (const auto& [identifier, was] : allStates()) {
      bool isGranted = false;
      for (const std::string& name : granted) isGranted |= identifier == id(name);
      // A granted item must end as exactly 1, even if it was equipped before; the others must keep
      // their earlier state.
      EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(identifier), isGranted ? 1 : was)
          << identifier;
    }
    // The flag is set even when nothing was granted, as at level 0.
    EXPECT_EQ(store.getIntegerForKey("migrationdone"), 1);
    EXPECT_EQ(save->getStringForFin(), "basefin") << "prop strings are not touched";
  }
}

TEST_F(ImportSavesTest, RunsOnlyOnce) {
  qe::Store& store = qe::Store::getInstance();
  SaveHelper* save = SaveHelper::getInstance();
  store.setIntegerForKey("fishLevel", 3);
  save->importSaves();
  EXPECT_EQ(save->getStateForShopItemId(id("redskin")), 1);
  // A second import would lower this to 1 again, so finding 2 afterwards proves that it did not
  // run.
  save->setStateForShopItemId(2, id("redskin"));  // equipped since
  // The higher level and the rainbow flag would grant topazcrown and rainbowskin if the import ran
  // again.
  store.setIntegerForKey("fishLevel", 12);
  store.setBoolForKey("isRainbowSkinUnlocked", true);
  save->importSaves();
  EXPECT_EQ(save->getStateForShopItemId(id("redskin")), 2);
  EXPECT_EQ(save->getStateForShopItemId(id("topazcrown")), 0);
  EXPECT_EQ(save->getStateForShopItemId(id("rainbowskin")), 0);

  // A new store that holds the done flag but no granted items: the flag alone is enough to stop
  // the import.
  qe::Store::openMemory();
  qe::Store::getInstance().setIntegerForKey("migrationdone", 1);
  qe::Store::getInstance().setIntegerForKey("fishLevel", 12);
  save->importSaves();
  EXPECT_EQ(save->getStateForShopItemId(id("goldfin")), 0);
}

TEST_F(ImportSavesTest, CatalogueBuiltAfterwardsSeesTheImportedStates) {
  qe::Store::getInstance().setIntegerForKey("fishLevel", 4);
  SaveHelper::getInstance()->importSaves();
  // SetUp purged the catalogue, so this call builds it, after the import. The order matters
  // because the items' own state fields are checked here, not SaveHelper.
  ShopData* shop = ShopData::getInstance();
  // The name is checked first, so that a change in the catalogue's order is not mistaken for a
  // wrong state.
  EXPECT_EQ(shop->_skins[1]->shortName, "blackskin");
  EXPECT_EQ(shop->_skins[1]->state, 1);
  EXPECT_EQ(shop->_accessories[1]->shortName, "goldfin");
  EXPECT_EQ(shop->_accessories[1]->state, 1);
}

}  // namespace
