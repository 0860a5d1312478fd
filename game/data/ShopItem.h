// ShopItem: one cosmetic item of the shop catalogue (names, kind, price, the
// id that stands for it in the props mask) and its item state as last read
// from or written to the saved state. Reference counted; the catalogue's
// lists retain it.
//
// Depends on: qe::Ref, SaveHelper (reads the state), quillo/BuildSettings.h (prefix).
#pragma once

#include <string>

#include "engine/base/Ref.h"

class ShopItem : public qe::Ref {
 public:
  // Item kinds.
  enum Kind { kSkin = 0, kHat = 1, kFin = 2, kGlasses = 3, kBg = 4, kFg = 5 };
  // Item states, saved as these numbers.
  enum State { kNotOwned = 0, kOwned = 1, kEquipped = 2 };

  // A new item, initialised and autoreleased.
  static ShopItem* shopItem(std::string identifier, std::string shortName, std::string displayName,
                            int kind, int price, int propId);
  // The item identifier of a short name: the item prefix, a dot and the name
  // (theme items append "bg" or "fg" to it). Also the key of the item's state.
  static std::string identifierForShortName(const std::string& shortName);

  ShopItem() = default;
  ~ShopItem() override;
  // Copies the arguments and reads state from the saved state; true.
  bool init(std::string identifier, std::string shortName, std::string displayName, int kind,
            int price, int propId);

  int propId = 0;
  std::string identifier;
  std::string shortName;
  std::string displayName;
  int kind = 0;
  int state = kNotOwned;
  int price = 0;
};
