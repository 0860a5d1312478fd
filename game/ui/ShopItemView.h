// ShopItemView: one card of the shop's list: the item's icon, name and
// price and the one button its item state calls for (buy when not owned,
// equip when owned, unequip when equipped). Buying spends the saved coins
// and equips the item at once; equipping and unequipping change the item
// state and the prop string of the item's kind, through the shop so that
// the other item of the same kind and the preview follow.
// Depends on: engine UI widgets (Button), scene graph (Sprite, Label), audio;
// game data (ShopItem, SaveHelper, qe::Store flush); GameLayer (coins, the
// title menu, the shop); NotificationNode (coins short).
//
// Lifetime: made by the shop's list builder, owned by the shop's list; the
// card retains its item (shared with the catalogue, so the catalogue sees
// every state change). gameLayer is set by the shop right after the card is
// made and is not retained. Engine thread only.
#pragma once

#include "engine/base/Ref.h"     // Required for: qe::RefPtr (the item)
#include "engine/ui/Widget.h"    // Required for: qe::ui::Widget (base class)
#include "game/data/ShopItem.h"  // Required for: ShopItem (held)

namespace qe {
class Sprite;
class Label;
namespace ui {
class Button;
}
}  // namespace qe
class GameLayer;

class ShopItemView : public qe::ui::Widget {
 public:
  // Where the card's one button and the price stand, below the card's origin.
  static const qe::Vec2 kButtonPosition;
  // Where the unused buttons are parked, off the card.
  static const qe::Vec2 kOffCard;

  // A card for item, autoreleased.
  static ShopItemView* shopItemViewWithShopItem(ShopItem* item);
  // Builds the card (everything drawn downward from its origin); true.
  bool initWithShopItem(ShopItem* item);

  // Touch handlers of the three buttons; they act on the touch-ended event only.
  void didTapBuy(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  void didTapEquip(qe::Ref* sender, qe::ui::Widget::TouchEventType type);
  void didTapUnequip(qe::Ref* sender, qe::ui::Widget::TouchEventType type);

  // Puts the one button that fits the item state on the card (the price
  // beside the buy button only); parks the other two.
  void updateView();
  // Item state 2 (saved) and the kind's prop string set to the short name.
  void equip();
  // Item state 1 (saved) and the kind's prop string emptied (the slot's default).
  void unequip();

  // ----- fields ---------------------------------------------------------------
  qe::RefPtr<ShopItem> item;
  GameLayer* gameLayer = nullptr;  // not retained
  qe::Sprite* background = nullptr;
  qe::Sprite* icon = nullptr;
  qe::Label* nameLabel = nullptr;
  qe::Label* priceLabel = nullptr;
  qe::ui::Button* buyButton = nullptr;
  qe::ui::Button* equipButton = nullptr;
  qe::ui::Button* unequipButton = nullptr;

 protected:
  ShopItemView() = default;
  ~ShopItemView() override;

 private:
  // Sets the prop string of the item's kind (skin, hat, fin, glasses, bg, fg).
  void _setPropString(const std::string& value);
};
