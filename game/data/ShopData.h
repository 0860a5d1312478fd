// ShopData: the shop catalogue, built once from fixed tables on first use and
// kept for the life of the process. The same items appear in several lists:
// the three shop pages, the accessories, the skins on sale (plus the gift
// skins owned when the catalogue was built), the themes, the gift skins, and
// the short names by slot (_fishArray). Also the seasonal presets that dress
// the fish for Halloween and Christmas. Engine thread only.
//
// Depends on: ShopItem, SaveHelper, qe::Store (preset keys), qe::Clock (local time).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "game/data/ShopItem.h"

class ShopData : public qe::Ref {
 public:
  // The catalogue; the first call builds it (init).
  static ShopData* getInstance();
  // Drops the catalogue so that the next getInstance builds it again from the
  // saved state. For tests and the headless harness only: pointers to the old
  // catalogue's lists become invalid.
  static void purgeInstance();

  ShopData() = default;
  ~ShopData() override;
  // Builds the lists from the tables, reading each item's saved state; true.
  bool init();

  // Prop id to short name; the slot's default ("baseskin", ...) when none matches.
  std::string getStringForSkinFromId(int propId);
  std::string getStringForFinFromId(int propId);
  std::string getStringForHatFromId(int propId);
  std::string getStringForGlassesFromId(int propId);
  // Short name to prop id; 0 when no item of that kind has the name.
  int getIdForSkinFromString(std::string name);
  int getIdForFinFromString(std::string name);
  int getIdForHatFromString(std::string name);
  int getIdForGlassesFromString(std::string name);

  // True when some item not owned costs at most coins.
  bool canBuyAnyItemWithCoins(int coins);
  // Does nothing.
  void refresh();
  // Applies the Halloween or Christmas preset when its season has come and it
  // has not been applied this season; 1 when a preset was applied now, else 0.
  int checkSpecialPromotions();

  // The shop pages: 0 accessories, 1 skins, 2 bgs.
  std::vector<qe::Vector<ShopItem*>> _pages;
  qe::Vector<ShopItem*> _accessories;
  qe::Vector<ShopItem*> _skins;
  qe::Vector<ShopItem*> _bgs;
  qe::Vector<ShopItem*> _giftSkins;
  // Short names by slot: 0 hats, 1 fins, 2 glasses, 3 skins; 4 and 5 empty.
  std::vector<std::vector<std::string>> _fishArray;

 private:
  void _organizeFishArray();
  std::string _nameFromId(const qe::Vector<ShopItem*>& list, int kind, int propId,
                          const char* defaultName);
  int _idFromName(const qe::Vector<ShopItem*>& list, int kind, const std::string& name);
  void _applyPreset(const std::string& hat, const std::string& theme);
};
