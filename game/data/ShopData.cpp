/*
 * Makes each ShopItem once from the tables and places the same pointer in several lists, so a
 * state changed through one list shows in the others. The constructor leaves the lists empty; init
 * fills the member lists first, then the pages from them, then the slot names from the pages, and
 * each stage needs the one before it. Lookups and the affordability test read these lists and the
 * states held in memory, not the store. The seasonal presets therefore change the item and its
 * saved state side by side, or the two would disagree until the next build.
 */
#include "game/data/ShopData.h"

#include <cassert>
#include <ctime>

#include "engine/base/Clock.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"

namespace {

struct ItemRow {
  // Becomes part of the identifier under which the item's state is saved, and is itself saved as
  // the prop string. Renaming a row would make an owned item read as not owned.
  const char* shortName;
  const char* displayName;
  int kind;
  int price;
  // Starts at 1, because _nameFromId takes 0 as nothing worn. Ids repeat across kinds (2 is a fin,
  // a pair of glasses and a hat), so an id means something only together with its kind. Ids of
  // skins, hats, fins and glasses must stay below 32 to fit the 5-bit fields of Utils.
  int propId;
};

// One row yields two items that share the short name, price and prop id; each is priced, owned and
// equipped separately, so both halves of a theme listed at 40 cost 80.
struct ThemeRow {
  const char* shortName;
  const char* bgName;
  const char* fgName;
  int price;
  int propId;
};

constexpr int kHat = ShopItem::kHat, kFin = ShopItem::kFin, kGlasses = ShopItem::kGlasses;

// Shop order of page 0.
const ItemRow kAccessories[] = {
    {"silverfin", "Silver Fin", kFin, 10, 2},
    {"goldfin", "Gold Fin", kFin, 20, 1},
    {"whiteglasses", "White Glasses", kGlasses, 20, 2},
    {"rubycrown", "Ruby Crown", kHat, 30, 1},
    {"flounderfin", "Flounder Fin", kFin, 60, 6},
    {"bluebandana", "Blue Bandana", kHat, 60, 7},
    {"tophat", "Top Hat", kHat, 60, 6},
    {"yellowglasses", "Yellow Glasses", kGlasses, 60, 3},
    {"baseballhat", "Baseball Hat", kHat, 60, 5},
    {"ninjaheadbandblue", "Ninja Blue", kHat, 70, 19},
    {"ninjaheadband", "Ninja Black", kHat, 80, 8},
    {"ninjaheadbandred", "Ninja Red", kHat, 90, 18},
    {"blackfin", "Black Fin", kFin, 100, 4},
    {"chinesehat", "Chinese Hat", kHat, 100, 21},
    {"longglasses", "Long Glasses", kGlasses, 100, 1},
    {"walkhat", "Walk Hat", kHat, 100, 16},
    {"baseballbackhat", "Baseball Backhat", kHat, 110, 17},
    {"countryhat", "Country Hat", kHat, 110, 11},
    {"cowboyhat", "Cowboy Hat", kHat, 120, 4},
    {"nemofin", "Nemo Fin", kFin, 120, 7},
    {"bowlerhat", "Bowler Hat", kHat, 130, 15},
    {"platinumfin", "Platinum Fin", kFin, 140, 3},
    {"bluelongglasses", "Bluelong Glasses", kGlasses, 140, 4},
    {"rangerhat", "Ranger Hat", kHat, 150, 12},
    {"minerhat", "Miner Hat", kHat, 170, 14},
    {"vikinghelm", "Viking Helm", kHat, 180, 20},
    {"witchhat", "Witch Hat", kHat, 180, 22},
    {"submask", "Sub Mask", kGlasses, 180, 8},
    {"firefin", "Fire Fin", kFin, 200, 5},
    {"topazcrown", "Topaz Crown", kHat, 240, 2},
    {"aviatorhat", "Aviator Hat", kHat, 340, 9},
    {"aviatorgoggles", "Aviator Glasses", kGlasses, 400, 9},
    {"piratebandana", "Pirate Bandana", kHat, 460, 10},
    {"robinhoodhat", "Robin Hood Hat", kHat, 480, 3},
    {"santahat", "Santa Hat", kHat, 600, 13},
};

// Skins on sale, in shop order.
const ItemRow kSkins[] = {
    {"redskin", "Red Skin", ShopItem::kSkin, 10, 2},
    {"blackskin", "Black Skin", ShopItem::kSkin, 50, 1},
    {"greenskin", "Green Skin", ShopItem::kSkin, 60, 4},
    {"pinkskin", "Pink Skin", ShopItem::kSkin, 60, 10},
    {"blackgreenskin", "Black Green Skin", ShopItem::kSkin, 80, 5},
    {"greentripskin", "Green Trip Skin", ShopItem::kSkin, 90, 6},
    {"blueskin", "Blue Skin", ShopItem::kSkin, 100, 11},
    {"goldskin", "Gold Skin", ShopItem::kSkin, 120, 3},
    {"rainbowskin", "Rainbow Skin", ShopItem::kSkin, 220, 7},
    {"flounderskin", "Flounder Skin", ShopItem::kSkin, 250, 14},
    {"nemoskin", "Nemo Skin", ShopItem::kSkin, 400, 13},
    {"batmanskin", "Batfish Skin", ShopItem::kSkin, 600, 12},
    {"ironmanskin", "Iron Fish Skin", ShopItem::kSkin, 900, 8},
    {"robocopskin", "Robocop Skin", ShopItem::kSkin, 1000, 15},
};

// Gift skins: never sold, listed on the skins page only once owned.
const ItemRow kGiftSkins[] = {
    {"supermanskin", "Superfish Skin", ShopItem::kSkin, 0, 15},
    {"thethingskin", "The Thing Skin", ShopItem::kSkin, 0, 16},
    {"spidermanskin", "Spiderfish Skin", ShopItem::kSkin, 0, 17},
    {"wolverineskin", "Wolverine Skin", ShopItem::kSkin, 0, 18},
    {"hulkskin", "Hulk Skin", ShopItem::kSkin, 0, 19},
    {"greenlanternskin", "Green Lantern", ShopItem::kSkin, 0, 20},
    {"flashskin", "Flash Skin", ShopItem::kSkin, 0, 21},
    {"daredevilskin", "Daredevil Skin", ShopItem::kSkin, 0, 22},
    {"captainamericaskin", "Captain America", ShopItem::kSkin, 0, 23},
};

// Themes: each gives a background item and a foreground item.
const ThemeRow kThemes[] = {
    {"mario", "Arcade Scenario", "Arcade Elements", 40, 2},
    {"space", "Space Scenario", "Space Elements", 100, 1},
    {"medieval", "Epic Scenario", "Epic Elements", 120, 6},
    {"future", "Future Scenario", "Future Elements", 200, 5},
    {"halloween", "Halloween Scenario", "Halloween Elements", 300, 7},
    {"christmas", "Christmas Scenario", "Christmas Elements", 400, 8},
};

// The state is not an argument: ShopItem::init reads it from SaveHelper, so building the catalogue
// also loads what is owned and equipped.
ShopItem* makeItem(const ItemRow& row) {
  return ShopItem::shopItem(ShopItem::identifierForShortName(row.shortName), row.shortName,
                            row.displayName, row.kind, row.price, row.propId);
}

// Between two applications of the Christmas preset: 310 days and 1 second.
constexpr std::time_t kChristmasInterval = 26784001;

// Holds the reference that came with new; purgeInstance gives it back.
ShopData* g_instance = nullptr;

}  // namespace

ShopData* ShopData::getInstance() {
  if (!g_instance) {
    g_instance = new ShopData();
    g_instance->init();
  }
  return g_instance;
}

// Clearing the pointer is what makes the next getInstance build again; without it, callers would
// get the released object. Calling this with no catalogue is harmless.
void ShopData::purgeInstance() {
  if (g_instance) g_instance->release();
  g_instance = nullptr;
}

ShopData::~ShopData() = default;

// Meant to run once per object: the lists are appended to and never cleared, so a second run would
// enter the items twice.
bool ShopData::init() {
  if (_pages.empty()) _pages.resize(3);

  // These local lists hold the new items, which shopItem returns autoreleased, until the member
  // lists have taken them.
  qe::Vector<ShopItem*> accessories, skins, gifts, themes;
  for (const ItemRow& row : kAccessories) accessories.pushBack(makeItem(row));
  for (const ItemRow& row : kSkins) skins.pushBack(makeItem(row));
  for (const ItemRow& row : kGiftSkins) gifts.pushBack(makeItem(row));
  for (const ThemeRow& row : kThemes) {
    // The suffixes keep the two halves apart, since they share a short name and would otherwise
    // share one saved state. _applyPreset builds the same two identifiers.
    std::string id = ShopItem::identifierForShortName(row.shortName);
    themes.pushBack(ShopItem::shopItem(id + "bg", row.shortName, row.bgName, ShopItem::kBg,
                                       row.price, row.propId));
    themes.pushBack(ShopItem::shopItem(id + "fg", row.shortName, row.fgName, ShopItem::kFg,
                                       row.price, row.propId));
  }

  for (ShopItem* item : gifts) _giftSkins.pushBack(item);
  for (ShopItem* item : accessories) _accessories.pushBack(item);
  for (ShopItem* item : skins) _skins.pushBack(item);
  // Owned gifts go after the skins on sale, and before page 1 is copied from _skins below. A gift
  // that becomes owned later stays out of both lists until the catalogue is built again.
  for (ShopItem* item : _giftSkins)
    if (item->state == ShopItem::kOwned || item->state == ShopItem::kEquipped)
      _skins.pushBack(item);
  for (ShopItem* item : themes) _bgs.pushBack(item);

  for (ShopItem* item : _accessories) _pages[0].pushBack(item);
  for (ShopItem* item : _skins) _pages[1].pushBack(item);
  for (ShopItem* item : _bgs) _pages[2].pushBack(item);

  // Must come last, as it reads pages 0 and 1.
  _organizeFishArray();
  return true;
}

void ShopData::_organizeFishArray() {
  // All six slots are created up front because the loops below index them directly.
  for (int i = 0; i < 6; ++i) _fishArray.emplace_back();
  for (ShopItem* item : _pages[0]) {
    // The index below is kind - 1: a hat (1) goes to slot 0, a fin (2) to slot 1, glasses (3) to
    // slot 2. A skin has kind 0 and would give a huge unsigned index, and the assert is absent
    // from builds with NDEBUG.
    assert(item->kind >= ShopItem::kHat && item->kind <= ShopItem::kGlasses &&
           "page 0 holds only hats, fins and glasses: fix the accessories table");
    _fishArray[static_cast<std::size_t>(item->kind - 1)].push_back(item->shortName);
  }
  for (ShopItem* item : _pages[1]) _fishArray[3].push_back(item->shortName);
}

// --- lookups ---------------------------------------------------------------------

std::string ShopData::_nameFromId(const qe::Vector<ShopItem*>& list, int kind, int propId,
                                  const char* defaultName) {
  // The kind is compared as well because hats, fins and glasses share one list: id 2 with kGlasses
  // gives "whiteglasses", though "silverfin" with the same id stands earlier. The first match in
  // list order wins.
  if (propId != 0) {
    for (ShopItem* item : list)
      if (item->kind == kind && item->propId == propId) return item->shortName;
  }
  return defaultName;
}

int ShopData::_idFromName(const qe::Vector<ShopItem*>& list, int kind, const std::string& name) {
  for (ShopItem* item : list)
    if (item->kind == kind && item->shortName == name) return item->propId;
  // A default name such as "basehat" is in no table, so it ends here as 0, which _nameFromId turns
  // back into the default.
  return 0;
}

std::string ShopData::getStringForSkinFromId(int propId) {
  // _skins is searched, not _giftSkins, so the id of a gift not owned when the catalogue was built
  // gives "baseskin".
  return _nameFromId(_skins, ShopItem::kSkin, propId, "baseskin");
}
std::string ShopData::getStringForFinFromId(int propId) {
  return _nameFromId(_accessories, ShopItem::kFin, propId, "basefin");
}
std::string ShopData::getStringForHatFromId(int propId) {
  return _nameFromId(_accessories, ShopItem::kHat, propId, "basehat");
}
std::string ShopData::getStringForGlassesFromId(int propId) {
  return _nameFromId(_accessories, ShopItem::kGlasses, propId, "baseglasses");
}

int ShopData::getIdForSkinFromString(std::string name) {
  return _idFromName(_skins, ShopItem::kSkin, name);
}
int ShopData::getIdForFinFromString(std::string name) {
  return _idFromName(_accessories, ShopItem::kFin, name);
}
int ShopData::getIdForHatFromString(std::string name) {
  return _idFromName(_accessories, ShopItem::kHat, name);
}
int ShopData::getIdForGlassesFromString(std::string name) {
  return _idFromName(_accessories, ShopItem::kGlasses, name);
}

// Gift skins cost 0 but are on a page only when already owned, so they cannot make this true by
// themselves. A price equal to coins counts: with nothing owned, 10 coins are enough for the
// Silver Fin and 9 buy nothing.
bool ShopData::canBuyAnyItemWithCoins(int coins) {
  for (const auto& page : _pages)
    for (ShopItem* item : page)
      if (item->state != ShopItem::kOwned && item->state != ShopItem::kEquipped &&
          item->price <= coins)
        return true;
  return false;
}

void ShopData::refresh() {}

// --- seasonal presets ---------------------------------------------------------------

void ShopData::_applyPreset(const std::string& hat, const std::string& theme) {
  SaveHelper* save = SaveHelper::getInstance();
  const std::string hatId = ShopItem::identifierForShortName(hat);
  const std::string bgId = ShopItem::identifierForShortName(theme) + "bg";
  const std::string fgId = ShopItem::identifierForShortName(theme) + "fg";

  for (ShopItem* item : _pages[0]) {
    // The state and the prop string are saved together: the state marks the item in the shop, the
    // string names what the fish wears.
    if (item->identifier == hatId) {
      item->state = ShopItem::kEquipped;
      save->setStateForShopItemId(ShopItem::kEquipped, item->identifier);
      save->setStringForHat(item->shortName);
    } else if (item->kind == ShopItem::kHat && item->state == ShopItem::kEquipped) {
      item->state = ShopItem::kOwned;
      save->setStateForShopItemId(ShopItem::kOwned, item->identifier);
    }
  }
  for (ShopItem* item : _pages[2]) {
    // Compared by identifier, because both halves of a theme have the same short name.
    if (item->identifier == bgId) {
      item->state = ShopItem::kEquipped;
      save->setStateForShopItemId(ShopItem::kEquipped, item->identifier);
      save->setStringForBg(item->shortName);
    } else if (item->identifier == fgId) {
      item->state = ShopItem::kEquipped;
      save->setStateForShopItemId(ShopItem::kEquipped, item->identifier);
      save->setStringForFg(item->shortName);
    } else if (item->state == ShopItem::kEquipped) {
      item->state = ShopItem::kOwned;
      save->setStateForShopItemId(ShopItem::kOwned, item->identifier);
    }
  }
}

int ShopData::checkSpecialPromotions() {
  qe::Store& store = qe::Store::getInstance();
  const std::time_t now = qe::Clock::now();
  const std::tm today = qe::Clock::localTime(now);
  // A local time of the current year.
  auto at = [&](int month, int day, int hour, int minute, int second) {
    // The callers pass months from 0 as std::tm counts them, while makeLocalTime gets the full
    // year and a month from 1: at(9, 15, ...) asks for month 10.
    return qe::Clock::makeLocalTime(today.tm_year + 1900, month + 1, day, hour, minute, second);
  };

  const int halloweenLastYear = store.getIntegerForKey("vm_halloweenLastYear", -1);
  const std::time_t halloweenStart = at(9, 15, 0, 0, 0);  // 15 October
  const std::time_t halloweenEnd = at(10, 2, 0, 0, 0);    // 2 November, excluded
  // Years are stored as tm_year, so 2024 is kept as 124 and blocks a second run until tm_year is
  // 125. The default of -1 lets the first season through.
  if (halloweenLastYear < today.tm_year && now >= halloweenStart && now < halloweenEnd) {
    _applyPreset("witchhat", "halloween");
    // Recording the year keeps later calls in the season from putting the witch hat back on after
    // the player has changed it.
    store.setIntegerForKey("vm_halloweenLastYear", today.tm_year);
    store.flush();
    return 1;
  }

  // With no preset applied yet this is 0, so the interval test below passes for a present-day
  // clock.
  const std::time_t christmasLast = store.getIntegerForKey("vm_christmasLastPreset", 0);
  const std::time_t decemberStart = at(11, 1, 0, 0, 0);
  const std::time_t decemberEnd = at(11, 31, 23, 59, 59);
  const std::time_t januaryStart = at(0, 1, 0, 0, 0);
  const std::time_t januaryEnd = at(0, 8, 0, 0, 0);
  // The season crosses New Year, so a year number would not do. A preset of 20 December blocks 5
  // January (16 days) but not the following 1 December (346 days). Even one applied on 8 January
  // is at least 327 days old by then.
  if (now - christmasLast < kChristmasInterval) return 0;
  const bool inDecember = now >= decemberStart && now <= decemberEnd;
  // Tested apart from December because at() builds dates of the current year only: in January,
  // decemberStart lies eleven months ahead.
  const bool inJanuary = now >= januaryStart && now <= januaryEnd;
  if (!inDecember && !inJanuary) return 0;

  _applyPreset("santahat", "christmas");
  store.setIntegerForKey("vm_christmasLastPreset", static_cast<int>(now));
  store.flush();
  return 1;
}
