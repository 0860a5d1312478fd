// ShopData: the catalogue as built on a fresh install and with a gift skin
// owned, the id and name lookups with their first-match rules, and
// canBuyAnyItemWithCoins.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/data/ShopItem.h"
#include "quillo/BuildSettings.h"

namespace {

// Each test gets an in-memory store of its own and a catalogue built anew from it. SetUp opens the
// store and drops the ShopData singleton, so the first getInstance() in a test builds the pages,
// lists and items from the states saved by then. Tests therefore call own() before they ask for
// the catalogue; one that has already built it must purge it first. The lookups and the coin check
// then run on the built items, whose state fields can differ from the store afterwards.
class ShopDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::Store::openMemory();
    ShopData::purgeInstance();
  }
  // The catalogue goes first, then the pool is drained so that objects waiting in it are not
  // carried into the next test, and the store closes last.
  void TearDown() override {
    ShopData::purgeInstance();
    qe::AutoreleasePool::getInstance().clear();
    qe::Store::close();
  }
  // State 1 means owned and 2 means owned and equipped; an item without a saved state reads as 0.
  // The key is the item's full identifier, so themes need their "bg" or "fg" ending in shortName.
  static void own(const std::string& shortName, int state = 1) {
    SaveHelper::getInstance()->setStateForShopItemId(state,
                                                     ShopItem::identifierForShortName(shortName));
  }
};

TEST_F(ShopDataTest, FreshInstallCatalogue) {
  ShopData* shop = ShopData::getInstance();
  // The size is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(shop->_pages.size(), 3u);
  EXPECT_EQ(shop->_pages[0].size(), 35u);
  EXPECT_EQ(shop->_pages[1].size(), 14u);
  EXPECT_EQ(shop->_pages[2].size(), 12u);
  EXPECT_EQ(shop->_accessories.size(), 35u);
  EXPECT_EQ(shop->_skins.size(), 14u);
  EXPECT_EQ(shop->_bgs.size(), 12u);
  EXPECT_EQ(shop->_giftSkins.size(), 9u);
  // The name lists split the goods by kind: 22 hats, 7 fins and 6 glasses add up to the 35
  // accessories of page 0, and list 3 holds the 14 skins.
  ASSERT_EQ(shop->_fishArray.size(), 6u);
  EXPECT_EQ(shop->_fishArray[0].size(), 22u);
  EXPECT_EQ(shop->_fishArray[1].size(), 7u);
  EXPECT_EQ(shop->_fishArray[2].size(), 6u);
  EXPECT_EQ(shop->_fishArray[3].size(), 14u);
  EXPECT_TRUE(shop->_fishArray[4].empty());
  EXPECT_TRUE(shop->_fishArray[5].empty());
  EXPECT_EQ(ShopData::getInstance(), shop) << "built once";
  // This compares pointers: a state changed through a page is also seen through the list, which
  // the coin test relies on.
  EXPECT_EQ(shop->_pages[0][0], shop->_accessories[0]) << "pages share the items of the lists";

  // Ends of each table, and the order of page-0 names within their slot lists.
  EXPECT_EQ(shop->_accessories[0]->shortName, "silverfin");
  EXPECT_EQ(shop->_accessories[34]->displayName, "Santa Hat");
  EXPECT_EQ(shop->_accessories[34]->price, 600);
  EXPECT_EQ(shop->_fishArray[0].front(), "rubycrown");
  EXPECT_EQ(shop->_fishArray[0].back(), "santahat");
  EXPECT_EQ(shop->_fishArray[1].front(), "silverfin");
  EXPECT_EQ(shop->_fishArray[2].back(), "aviatorgoggles");
  EXPECT_EQ(shop->_fishArray[3].back(), "robocopskin");
  EXPECT_EQ(shop->_skins[13]->price, 1000);
  EXPECT_EQ(shop->_giftSkins[0]->shortName, "supermanskin");
  EXPECT_EQ(shop->_giftSkins[8]->displayName, "Captain America");

  // Identifiers, kinds, prices and ids of the theme items.
  const std::string prefix = std::string(quillo::settings::kItemPrefix) + ".";
  // A theme's identifier ends in its kind but its short name does not, so the two halves of one
  // theme can share a short name and only the identifier tells them apart.
  ShopItem* halloweenFg = shop->_bgs[9];
  EXPECT_EQ(halloweenFg->identifier, prefix + "halloweenfg");
  EXPECT_EQ(halloweenFg->shortName, "halloween");
  EXPECT_EQ(halloweenFg->displayName, "Halloween Elements");
  EXPECT_EQ(halloweenFg->kind, ShopItem::kFg);
  EXPECT_EQ(halloweenFg->price, 300);
  EXPECT_EQ(halloweenFg->propId, 7);
  EXPECT_EQ(shop->_bgs[0]->identifier, prefix + "mariobg");
  EXPECT_EQ(shop->_bgs[0]->kind, ShopItem::kBg);

  // The tables' own invariants: accessories and sold skins in price order;
  // prop ids unique within a kind (hats 1-22, fins 1-7, sold skins 1-15 without 9).
  std::map<int, std::set<int>> idsByKind;
  int lastPrice = 0;
  for (ShopItem* item : shop->_accessories) {
    EXPECT_EQ(item->identifier, prefix + item->shortName);
    EXPECT_GE(item->price, lastPrice) << item->shortName;
    lastPrice = item->price;
    // The insert reports false for an id already in the set. Sets are kept per kind because ids
    // repeat across kinds: 9 is both a hat and a pair of glasses.
    EXPECT_TRUE(idsByKind[item->kind].insert(item->propId).second) << item->shortName;
  }
  lastPrice = 0;
  for (ShopItem* item : shop->_skins) {
    EXPECT_EQ(item->kind, ShopItem::kSkin);
    EXPECT_GE(item->price, lastPrice) << item->shortName;
    lastPrice = item->price;
    EXPECT_TRUE(idsByKind[ShopItem::kSkin].insert(item->propId).second) << item->shortName;
  }
  EXPECT_EQ(idsByKind[ShopItem::kHat].size(), 22u);
  EXPECT_EQ(*idsByKind[ShopItem::kHat].rbegin(), 22);
  EXPECT_EQ(*idsByKind[ShopItem::kFin].rbegin(), 7);
  EXPECT_EQ(idsByKind[ShopItem::kSkin].count(9), 0u);
  EXPECT_EQ(*idsByKind[ShopItem::kSkin].rbegin(), 15);
  // Gift ids run from 15 to 23. The first equals the highest sold skin id, so gift skins stay out
  // of the uniqueness check above.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(shop->_giftSkins[static_cast<std::size_t>(i)]->propId, 15 + i);
    EXPECT_EQ(shop->_giftSkins[static_cast<std::size_t>(i)]->price, 0);
  }
}

TEST_F(ShopDataTest, ItemsReadTheirSavedStateAndOwnedGiftSkinsJoinTheSkinsPage) {
  own("hulkskin");
  own("flashskin", 2);
  own("tophat", 2);
  ShopData* shop = ShopData::getInstance();
  // Both owned and equipped gift skins count, so 14 sold skins plus 2 make 16, with the gifts at
  // indexes 14 and 15.
  ASSERT_EQ(shop->_pages[1].size(), 16u);
  EXPECT_EQ(shop->_skins[14]->shortName, "hulkskin");  // gift skins in their table order
  EXPECT_EQ(shop->_skins[15]->shortName, "flashskin");
  EXPECT_EQ(shop->_pages[1][15], shop->_skins[15]);
  EXPECT_EQ(shop->_fishArray[3].size(), 16u);
  EXPECT_EQ(shop->_fishArray[3].back(), "flashskin");
  EXPECT_EQ(shop->_giftSkins[4]->state, 1);
  EXPECT_EQ(shop->_giftSkins[6]->state, 2);
  EXPECT_EQ(shop->_accessories[6]->shortName, "tophat");
  EXPECT_EQ(shop->_accessories[6]->state, 2);
  EXPECT_EQ(shop->_accessories[5]->state, 0);
}

TEST_F(ShopDataTest, OnlyHulkskinOwned) {
  own("hulkskin");
  ShopData* shop = ShopData::getInstance();
  EXPECT_EQ(shop->_pages[1].size(), 15u);
  EXPECT_EQ(shop->_pages[1].back()->shortName, "hulkskin");
}

TEST_F(ShopDataTest, LookupsByIdAndByName) {
  ShopData* shop = ShopData::getInstance();
  EXPECT_EQ(shop->getStringForSkinFromId(15), "robocopskin");
  EXPECT_EQ(shop->getIdForSkinFromString("supermanskin"), 0)
      << "a gift skin not owned is not listed";
  // Id 19 belongs to hulkskin (15 + 4), which is not owned here, so the lookup falls back to the
  // default name just as it does for id 0.
  EXPECT_EQ(shop->getStringForSkinFromId(19), "baseskin");
  EXPECT_EQ(shop->getStringForSkinFromId(0), "baseskin");
  EXPECT_EQ(shop->getStringForHatFromId(0), "basehat");
  EXPECT_EQ(shop->getStringForHatFromId(5), "baseballhat");
  EXPECT_EQ(shop->getIdForHatFromString("baseballhat"), 5);
  EXPECT_EQ(shop->getIdForHatFromString("basehat"), 0);
  EXPECT_EQ(shop->getIdForHatFromString("goldfin"), 0) << "a fin is not a hat";
  EXPECT_EQ(shop->getStringForGlassesFromId(2), "whiteglasses");
  EXPECT_EQ(shop->getStringForFinFromId(2), "silverfin");
  EXPECT_EQ(shop->getStringForFinFromId(99), "basefin");
  EXPECT_EQ(shop->getIdForFinFromString("firefin"), 5);
  EXPECT_EQ(shop->getIdForGlassesFromString("aviatorgoggles"), 9);
  EXPECT_EQ(shop->getIdForGlassesFromString("aviatorhat"), 0);
  EXPECT_EQ(shop->getStringForHatFromId(9), "aviatorhat") << "same id, other kind";
  EXPECT_EQ(shop->getIdForSkinFromString("Gold Skin"), 0) << "display names are not short names";
}

TEST_F(ShopDataTest, OwnedGiftSkinIsFoundButTheSoldSkinWinsItsId) {
  own("supermanskin");
  ShopData* shop = ShopData::getInstance();
  EXPECT_EQ(shop->getIdForSkinFromString("supermanskin"), 15);
  // Both skins have id 15, and gift skins are appended after the sold ones, so the first match by
  // id is robocopskin. Going from name to id and back does not return supermanskin.
  EXPECT_EQ(shop->getStringForSkinFromId(15), "robocopskin");
}

TEST_F(ShopDataTest, CanBuyAnyItemWithCoins) {
  ShopData* shop = ShopData::getInstance();
  EXPECT_FALSE(shop->canBuyAnyItemWithCoins(9));
  // The price itself is enough: the cheapest item costs 10, so 9 coins fail and 10 succeed.
  EXPECT_TRUE(shop->canBuyAnyItemWithCoins(10));
  shop->refresh();
  ShopData::purgeInstance();
  own("silverfin");
  own("redskin", 2);
  // The rebuilt catalogue reads the two states just saved, and the cheapest item still for sale
  // now costs 20.
  shop = ShopData::getInstance();
  EXPECT_FALSE(shop->canBuyAnyItemWithCoins(10));
  EXPECT_FALSE(shop->canBuyAnyItemWithCoins(19));
  EXPECT_TRUE(shop->canBuyAnyItemWithCoins(20));
  // The live state fields decide, not the store.
  for (const auto& page : shop->_pages)
    for (ShopItem* item : page) item->state = 1;
  EXPECT_FALSE(shop->canBuyAnyItemWithCoins(100000));
  shop->_bgs[11]->state = 0;
  EXPECT_FALSE(shop->canBuyAnyItemWithCoins(399));
  EXPECT_TRUE(shop->canBuyAnyItemWithCoins(400));
}

}  // namespace
