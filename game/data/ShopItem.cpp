/*
 * Creates catalogue items and fills in their state from the save, so a new object begins with what
 * was last stored.
 */
#include "game/data/ShopItem.h"

#include <utility>

#include "game/data/SaveHelper.h"
#include "quillo/BuildSettings.h"

ShopItem* ShopItem::shopItem(std::string identifier, std::string shortName, std::string displayName,
                             int kind, int price, int propId) {
  return qe::initialized(new ShopItem(), &ShopItem::init, std::move(identifier),
                         std::move(shortName), std::move(displayName), kind, price, propId);
}

std::string ShopItem::identifierForShortName(const std::string& shortName) {
  // This text is also the key of the saved state, so a changed prefix would leave earlier
  // purchases unread.
  return std::string(quillo::settings::kItemPrefix) + "." + shortName;
}

ShopItem::~ShopItem() = default;

bool ShopItem::init(std::string identifier_, std::string shortName_, std::string displayName_,
                    int kind_, int price_, int propId_) {
  identifier = std::move(identifier_);
  shortName = std::move(shortName_);
  displayName = std::move(displayName_);
  kind = kind_;
  price = price_;
  propId = propId_;
  // Uses the member, because identifier_ has already been moved from.
  state = SaveHelper::getInstance()->getStateForShopItemId(identifier);
  return true;
}
