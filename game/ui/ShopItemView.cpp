// ShopItemView: the card's set-up, its button for the item state, and
// buying, equipping and unequipping.
#include "game/ui/ShopItemView.h"

#include <cassert>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "game/ui/NotificationNode.h"
#include "game/ui/ShopNode.h"

namespace {

// Draws one shop item and turns taps on it into purchases and equipment changes. The item's state
// decides which button is on the card: each change writes the state to the item and to the save,
// then calls updateView to bring the card in line. Taps on equip and unequip go through the shop,
// which calls back equip or unequip on the cards concerned and then refreshes its preview. A
// purchase takes the same road after paying, so a bought item ends up equipped.
constexpr const char* kFont = "Minecraftia8.fnt";
constexpr int kPriceZOrder = 2000;

// A button whose normal image is `normal` and whose pressed and disabled image is `pressed`.
qe::ui::Button* cardButton(const char* normal, const char* pressed) {
  return qe::ui::Button::create(normal, pressed, pressed, qe::ui::Widget::TextureResType::PLIST);
}

void playEffect(const char* file) {
  qe::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

// Positions are relative to the card's top left corner, with y negative downward.
const qe::Vec2 ShopItemView::kButtonPosition(253.6f, -24.0f);
const qe::Vec2 ShopItemView::kOffCard(10000.0f, 10000.0f);

ShopItemView* ShopItemView::shopItemViewWithShopItem(ShopItem* item) {
  return qe::initialized(new ShopItemView(), &ShopItemView::initWithShopItem, item);
}

ShopItemView::~ShopItemView() = default;

bool ShopItemView::initWithShopItem(ShopItem* shopItem) {
  // The widget gets no content size here; the shop's list spaces the cards by their layout
  // margins.
  Widget::init();
  item = shopItem;

  background = qe::Sprite::createWithSpriteFrameName("shop_item_bg.png");
  background->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  background->setPosition(0, 0);
  addChild(background);

  icon = qe::Sprite::createWithSpriteFrameName("prop_shop_" + item->shortName + ".png");
  icon->setPosition(22.4f, -24.0f);
  addChild(icon);

  nameLabel = qe::Label::createWithBMFont(kFont, item->displayName);
  nameLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  nameLabel->setPosition(53.6f, -24.0f);
  nameLabel->setScale(0.8f);
  addChild(nameLabel);

  buyButton = cardButton("shop_item_button_buy.png", "shop_item_button_buy_h.png");
  buyButton->addTouchEventListener(
      [this](qe::Ref* sender, TouchEventType type) { didTapBuy(sender, type); });
  buyButton->setPosition(kButtonPosition);
  addChild(buyButton);

  equipButton = cardButton("shop_item_button_equip.png", "shop_item_button_equip_h.png");
  equipButton->addTouchEventListener(
      [this](qe::Ref* sender, TouchEventType type) { didTapEquip(sender, type); });
  equipButton->setPosition(buyButton->getPosition());
  addChild(equipButton);

  unequipButton = cardButton("shop_item_button_unequip.png", "shop_item_button_unequip_h.png");
  unequipButton->addTouchEventListener(
      [this](qe::Ref* sender, TouchEventType type) { didTapUnequip(sender, type); });
  unequipButton->setPosition(buyButton->getPosition());
  addChild(unequipButton);

  // Anchored at its right edge, so a longer price grows to the left from the button's centre and
  // the last digit stays in place. The high z-order keeps it above the button image.
  priceLabel = qe::Label::createWithBMFont(kFont, std::to_string(item->price));
  priceLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  priceLabel->setPosition(buyButton->getPosition());
  priceLabel->setScale(0.8f);
  addChild(priceLabel, kPriceZOrder);

  updateView();
  return true;
}

// All three buttons are parked first and one is brought back, so a card can't show two at once. A
// state other than 0, 1 or 2 leaves the card without a button.
void ShopItemView::updateView() {
  buyButton->setPosition(kOffCard);
  equipButton->setPosition(kOffCard);
  unequipButton->setPosition(kOffCard);
  switch (item->state) {
    case 0: buyButton->setPosition(kButtonPosition); break;
    case 1: equipButton->setPosition(kButtonPosition); break;
    case 2: unequipButton->setPosition(kButtonPosition); break;
    default: break;
  }
  // The price copies the buy button's position, so it leaves the card with that button once the
  // item is owned.
  priceLabel->setPosition(buyButton->getPosition());
}

void ShopItemView::didTapBuy(qe::Ref* /*sender*/, TouchEventType type) {
  assert(gameLayer && "ShopItemView: set gameLayer right after shopItemViewWithShopItem");
  // The state check keeps a second touch-ended event from charging again for an item already
  // bought.
  if (type != TouchEventType::ENDED || item->state != ShopItem::kNotOwned) return;
  SaveHelper* save = SaveHelper::getInstance();
  const int balance = save->getNumberOfCoins();
  // A balance equal to the price is enough: 100 coins buy an item at 100 and leave 0. One coin
  // less brings up the notice, and neither coins nor item change.
  if (balance < item->price) {
    NotificationNode::notificationNodeWithNode(gameLayer);
    playEffect("F_wrong.wav");
    return;
  }
  // Arms the title menu's shop pulse again, so it can start once more if something is still
  // affordable.
  if (gameLayer->_logo) gameLayer->_logo->setShopPulsePending(true);
  item->state = ShopItem::kOwned;
  gameLayer->setCoins(balance - item->price);
  // The new balance is worked out from the value read at the top: 120 coins and a price of 100
  // give 20 to both the game layer and the save. The flush follows once balance and ownership are
  // both set.
  save->setNumberOfCoins(balance - item->price);
  save->setStateForShopItemId(ShopItem::kOwned, item->identifier);
  qe::Store::getInstance().flush();
  updateView();
  // The item must already count as owned here; equipItem then raises it to equipped and redraws
  // the card.
  if (gameLayer->_shop) gameLayer->_shop->equipItem(this);
  playEffect("F_buy.wav");
  gameLayer->updateCoinsLabels();
}

void ShopItemView::didTapEquip(qe::Ref* /*sender*/, TouchEventType type) {
  assert(gameLayer && "ShopItemView: set gameLayer right after shopItemViewWithShopItem");
  if (type != TouchEventType::ENDED) return;
  if (gameLayer->_shop) gameLayer->_shop->equipItem(this);
  playEffect("F_equip.wav");
}

void ShopItemView::didTapUnequip(qe::Ref* /*sender*/, TouchEventType type) {
  assert(gameLayer && "ShopItemView: set gameLayer right after shopItemViewWithShopItem");
  if (type != TouchEventType::ENDED) return;
  if (gameLayer->_shop) gameLayer->_shop->unequipItem(this);
  playEffect("F_unequip.wav");
}

// Changes this card only. Call it through ShopNode::equipItem, which first takes off the equipped
// item of the same kind.
void ShopItemView::equip() {
  item->state = ShopItem::kEquipped;
  SaveHelper::getInstance()->setStateForShopItemId(ShopItem::kEquipped, item->identifier);
  _setPropString(item->shortName);
  updateView();
}

void ShopItemView::unequip() {
  item->state = ShopItem::kOwned;
  SaveHelper::getInstance()->setStateForShopItemId(ShopItem::kOwned, item->identifier);
  // Empties the slot for the whole kind, not just for this item, so when items are swapped this
  // must run before the new item's equip.
  _setPropString("");
  updateView();
}

// Each kind has a single saved string, so writing one item's name replaces that of the item worn
// before. An unknown kind writes nothing.
void ShopItemView::_setPropString(const std::string& value) {
  SaveHelper* save = SaveHelper::getInstance();
  switch (item->kind) {
    case ShopItem::kSkin: save->setStringForSkin(value); break;
    case ShopItem::kHat: save->setStringForHat(value); break;
    case ShopItem::kFin: save->setStringForFin(value); break;
    case ShopItem::kGlasses: save->setStringForGlasses(value); break;
    case ShopItem::kBg: save->setStringForBg(value); break;
    case ShopItem::kFg: save->setStringForFg(value); break;
    default: break;
  }
}
