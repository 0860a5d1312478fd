// GameLayer daily rewards: the prize popups shown over the floating fish once
// a daily mission is completed. Days 1 to 4 of the streak pay a coin prize
// (saved when the popup appears, collected with the first touch on its
// button); day 5 opens the gift panel, nine wrapped presents over the nine gift
// skins, of which the player opens one (or 250 coins when all are owned).
// Both popups lead back to the title through the scene's restart.
//
// The popups live in _rewardLayer (z-order 13): the coin prize in
// _rewardPanel, the fifth-day popup and its gift panel in _superRewardPanel,
// both raised by the banner strip (_safeAreaBottom). Their element fields are
// cleared when the popup's children are removed.
#include <algorithm>  // Required for: std::min
#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "game/ui/ShopNode.h"
#include "game/world/Fish.h"

namespace {

// Builds two reward popups and takes each from its entry to the restart. The coin path adds the
// money first, then a touch on the button only replays the count in the HUD, fades the elements
// and restarts. The gift path hides a skin preview behind each present; choosing one equips it and
// sets _giftChosen, without which goBackToGame ignores taps. The element fields connect these
// steps: drawing fills them, the later callbacks read them, and the last callback of each path
// clears them together with the nodes.
constexpr float kFrameDelay = 0.1125f;
// Practically endless: six frames of 0.1125 s make a 0.675 s loop, which would take about 78 days
// to run out.
constexpr unsigned kLoops = 9999999;
constexpr int kGiftCount = 9;
constexpr int kEffectZOrder = 2;
// Places of the presents in the gift panel (menu coordinates), top row first.
constexpr float kPresentX[3] = {-90.0f, 0.0f, 90.0f};
constexpr float kPresentY[3] = {170.0f, 85.0f, 0.0f};

// Row by row, three to a row: i = 4 gives column 1 and row 1, so (0, 85). i must stay within 0 to
// 8, the extent of the two tables.
qe::Vec2 presentPosition(int i) { return qe::Vec2(kPresentX[i % 3], kPresentY[i / 3]); }

// A sprite-frame animation of the frames named by format with 1..count.
qe::Action* frameAnimation(const char* format, int count) {
  qe::Vector<qe::SpriteFrame*> frames;
  for (int i = 1; i <= count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, format, i);
    // A frame that isn't in the cache is skipped, so the animation gets shorter and no null enters
    // the list.
    if (qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
      frames.pushBack(frame);
  }
  return qe::Animate::create(qe::Animation::createWithSpriteFrames(frames, kFrameDelay, kLoops));
}

// The gift panel's back item: covers the presents, invisible but tappable.
qe::MenuItemSprite* backItem(GameLayer* layer) {
  qe::MenuItemSprite* item =
      qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName("hero_bg.png"),
                                 qe::Sprite::createWithSpriteFrameName("hero_bg.png"),
                                 [layer](qe::Ref* sender) { layer->goBackToGame(sender); });
  item->setPositionY(25.0f);
  item->setScale(2.0f);
  item->setOpacity(0);
  return item;
}

// An item has a single state, and equipping it overwrites kOwned, so both values have to count as
// owned.
bool isOwned(const ShopItem* item) {
  return item->state == ShopItem::kOwned || item->state == ShopItem::kEquipped;
}

// The start of both popups in panel: raised above the banner strip, the
// full-screen dimmer fading in, the title sprite centred. Returns the title's height.
float openPopup(GameLayer* layer, qe::Node* panel) {
  const qe::Size visible = layer->_visibleSize;
  panel->setPositionY(layer->_safeAreaBottom);
  qe::Sprite* dimmer =
      qe::Sprite::create("blackDot.png", qe::Rect(0.0f, 0.0f, visible.width, visible.height));
  dimmer->setOpacity(192);
  dimmer->setPosition(visible.width * 0.5f, visible.height * 0.5f);
  // Hidden on purpose: _fadeElement picks its direction from visibility, and a visible dimmer
  // would fade out. The fade also replaces the opacity set above, starting from 0 and ending at
  // 180.
  dimmer->setVisible(false);
  panel->addChild(dimmer);
  layer->_rewardDimmer = dimmer;
  layer->_fadeElement(dimmer, 0.5f, 0.0f);

  qe::Sprite* congratulations = qe::Sprite::createWithSpriteFrameName("congratulations.png");
  congratulations->setPositionX(visible.width * 0.5f);
  congratulations->setVisible(true);
  panel->addChild(congratulations);
  layer->_congratulationsSprite = congratulations;
  return congratulations->getContentSize().height;
}

}  // namespace

// Toggles by current visibility: a visible node fades to 0 and is then hidden, a hidden one is
// shown and fades in to 180, not to full opacity. Null is accepted, so callers can pass element
// fields that have been cleared.
void GameLayer::_fadeElement(qe::Node* node, float duration, float delay) {
  if (!node) return;
  if (node->isVisible()) {
    node->runAction(qe::Sequence::create(qe::DelayTime::create(delay),
                                         qe::FadeTo::create(duration, 0), qe::Hide::create()));
  } else {
    node->setOpacity(0);
    node->setVisible(true);
    node->runAction(
        qe::Sequence::create(qe::DelayTime::create(delay), qe::FadeTo::create(duration, 180)));
  }
}

// Drops a node from y = 1000 to its target with a bounce. A target of (0, 0) stands for the middle
// of the screen, so that corner can't be used as a real destination. Only y is preset; a node
// whose x differs from the target's also travels sideways.
void GameLayer::_slideDownElement(qe::Node* node, const qe::Vec2& target) {
  if (!node) return;
  const qe::Vec2 place = (target.x == 0.0f && target.y == 0.0f)
                             ? qe::Vec2(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f)
                             : target;
  node->setPositionY(1000.0f);
  node->runAction(qe::EaseBounceOut::create(qe::MoveTo::create(0.8f, place)));
}

void GameLayer::_drawDailyPrize(int amount) {
  const float w = _visibleSize.width, h = _visibleSize.height;
  const float c = openPopup(this, _rewardPanel);
  qe::Node* congratulations = _congratulationsSprite;

  _audio->playEffect("bouncy.wav", false, 1.0f, 0.0f, 1.0f);
  // The balance includes the prize from here on. _hideRewardPopup relies on that when it subtracts
  // amount to find the old total, so it must not add the coins again.
  addCoinsNumber(amount);
  _saveHelper->setNumberOfCoins(getCoins());
  _touchLocked = true;

  qe::ui::Button* button =
      qe::ui::Button::create("reward_coins.png", "", "", qe::ui::Widget::TextureResType::PLIST);
  // amount is captured by value because the listener runs long after this method has returned.
  button->addTouchEventListener(
      [this, amount](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
        _hideRewardPopup(sender, type, amount);
      });
  const qe::Vec2 buttonPlace(w * 0.5f, h * 0.5f - c * 0.5f);
  button->setPosition(buttonPlace);
  _rewardPanel->addChild(button);
  _rewardButton = button;

  qe::Label* label =
      qe::Label::createWithBMFont("quillo_minercraftory_numbers.fnt", std::to_string(amount));
  label->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  label->setPosition(0.0f, 0.0f);
  _rewardPanel->addChild(label);
  _rewardAmountLabel = label;

  qe::Sprite* coin = qe::Sprite::createWithSpriteFrameName("gamecoin_1.png");
  coin->setPosition(label->getPosition());
  _rewardPanel->addChild(coin);
  _rewardCoinIcon = coin;
  coin->runAction(frameAnimation("gamecoin_%d.png", 6));

  _slideDownElement(label, qe::Vec2(w * 0.5f - 10.0f, h * 0.5f - c * 0.5f - 28.0f));
  // Half the button's height plus half the title's puts the title directly above the button, with
  // a gap of 10 between their edges.
  _slideDownElement(congratulations,
                    qe::Vec2(w * 0.5f, buttonPlace.y + button->getContentSize().height * 0.5f +
                                           c * 0.5f + 10.0f));
  _slideDownElement(button, buttonPlace);
  _slideDownElement(coin, qe::Vec2(w * 0.5f + label->getContentSize().width * 0.5f + 12.0f,
                                   h * 0.5f - c * 0.5f - 23.0f));
}

void GameLayer::_hideRewardPopup(qe::Ref* /*sender*/, qe::ui::Widget::TouchEventType type,
                                 int amount) {
  // A touch reports several event types; reacting to its start alone runs the payout display once
  // per touch.
  if (type != qe::ui::Widget::TouchEventType::BEGAN) return;
  const int before = getCoins() - amount;
  // Five equal steps lead from the old total to the new one. With a prize of 50 and a balance now
  // at 120, before is 70 and the label shows 80, 90, 100, 110 and 120. The division drops
  // remainders, so amount has to be a multiple of 5 for the last step to reach the balance.
  const int step = amount / 5;
  if (_hud) {
    HUDNode* hud = _hud;
    auto show = [hud](int coins) {
      return qe::CallFunc::create([hud, coins] { hud->updateCoinsLabel(coins); });
    };
    _hud->runAction(qe::Sequence::create(
        show(before + step), qe::DelayTime::create(0.2f), show(before + 2 * step),
        qe::DelayTime::create(0.2f), show(before + 3 * step), qe::DelayTime::create(0.2f),
        show(before + 4 * step), qe::DelayTime::create(0.2f), show(before + 5 * step)));
  }
  _audio->playEffect("coin.wav", false, 1.0f, 0.0f, 1.0f);
  // Stops a second touch during the fade from starting the count and the restart again.
  if (auto* button = dynamic_cast<qe::ui::Button*>(_rewardButton)) button->setEnabled(false);
  _fadeElement(_rewardDimmer, 0.5f, 0.0f);
  _fadeElement(_rewardButton, 0.5f, 0.0f);
  _fadeElement(_congratulationsSprite, 0.5f, 0.0f);
  _fadeElement(_rewardCoinIcon, 0.5f, 0.0f);
  _fadeElement(_rewardAmountLabel, 0.5f, 0.0f);
  if (!_congratulationsSprite) return;
  // The 1.1 s wait outlasts both the 0.5 s fades and the 0.8 s coin count. The sequence runs on
  // the title, which its own last callback removes, so the fields are set to null in that same
  // callback.
  _congratulationsSprite->runAction(
      qe::Sequence::create(qe::DelayTime::create(1.1f), qe::CallFunc::create([this] {
                             restartGame();
                             updateCoinsLabels();
                             _rewardPanel->removeAllChildrenWithCleanup(true);
                             _rewardDimmer = _rewardButton = _congratulationsSprite =
                                 _rewardCoinIcon = _rewardAmountLabel = nullptr;
                           })));
}

void GameLayer::_drawDailyPrize5() {
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->hideAppButtons();
  ShopData* shop = ShopData::getInstance();
  // Stays true when _giftSkins is empty, so that case also ends in the coin prize and not in an
  // empty panel.
  bool allOwned = true;
  for (ShopItem* gift : shop->_giftSkins) allOwned = allOwned && gift->state != ShopItem::kNotOwned;
  if (allOwned) {
    _drawDailyPrize(250);
    return;
  }

  const float w = _visibleSize.width, h = _visibleSize.height;
  const qe::Vec2 middle(w * 0.5f, h * 0.5f);
  const float c = openPopup(this, _superRewardPanel);
  qe::Node* congratulations = _congratulationsSprite;

  _audio->playEffect("super_hero_mod_a.wav", false, 1.0f, 0.0f, 1.0f);

  qe::Sprite* halo = qe::Sprite::createWithSpriteFrameName("hero_bg.png");
  halo->setScale(1.5f);
  halo->setPosition(middle);
  _superRewardPanel->addChild(halo, kEffectZOrder);
  // Four full turns in 1.1 s, slightly longer than the hero's 1.0 s of scaling, so the halo is
  // still turning when the hero's last step removes it.
  halo->runAction(qe::RotateBy::create(1.1f, 1440.0f));

  qe::Sprite* hero = qe::Sprite::createWithSpriteFrameName("superhero.png");
  hero->setScale(0.0f);
  hero->setPosition(middle);
  _superRewardPanel->addChild(hero, kEffectZOrder);
  _superheroSprite = hero;
  hero->runAction(qe::Sequence::create(qe::CallFunc::create([this] {
                                         // goBackToGame leaves this layer faded out, so its
                                         // opacity and visibility are restored before the panel
                                         // has to be seen.
                                         _rewardLayer->setOpacity(255);
                                         _rewardLayer->setVisible(true);
                                       }),
                                       qe::ScaleTo::create(0.5f, 1.0f),
                                       qe::ScaleTo::create(0.5f, 0.0f),
                                       qe::CallFunc::create([this, halo, hero] {
                                         halo->removeFromParent();
                                         hero->removeFromParent();
                                         // Clears the field only while it still names this hero,
                                         // so a later popup's sprite is not forgotten.
                                         if (_superheroSprite == hero) _superheroSprite = nullptr;
                                       })));

  qe::Sprite* panel = qe::Sprite::createWithSpriteFrameName("reward_panel.png");
  panel->setPosition(w * 0.5f, h * 0.5f - c * 0.5f);
  _superRewardPanel->addChild(panel);
  _rewardPanelSprite = panel;

  congratulations->setPositionY(panel->getPositionY() + panel->getContentSize().height * 0.5f +
                                c * 0.5f + 2.0f);
  _drawPrizeGiftPanel();
}

// Lays out two sets at matching indices: presents in a menu, and skin previews in plain nodes. For
// each gift just one of the pair is visible, the preview if the skin is owned and the present if
// not. The index links the present's tag, _giftButtons and _giftSkins, so all three must keep the
// same order.
void GameLayer::_drawPrizeGiftPanel() {
  _touchLocked = true;
  const float w = _visibleSize.width, h = _visibleSize.height;
  ShopData* shop = ShopData::getInstance();

  // A menu stands at the middle of the window unless placed elsewhere.
  const qe::Size window = qe::Director::getInstance()->getWinSize();
  qe::Menu* menu = qe::Menu::create();
  menu->setPosition(window.width * 0.5f, window.height * 0.5f);
  menu->setCascadeOpacityEnabled(true);
  _giftPanel = menu;

  // Capped at nine because presentPosition has no further places; a shorter skin list simply
  // leaves some empty.
  const int gifts = std::min(kGiftCount, static_cast<int>(shop->_giftSkins.size()));
  for (int i = 0; i < gifts; ++i) {
    qe::MenuItemSprite* present =
        qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName("present.png"),
                                   qe::Sprite::createWithSpriteFrameName("present.png"),
                                   [this](qe::Ref* sender) { _giftSelected(sender); });
    present->setPosition(presentPosition(i));
    present->setTag(i);
    const bool owned = isOwned(shop->_giftSkins.at(static_cast<std::size_t>(i)));
    present->setVisible(!owned);
    present->setEnabled(!owned);
    menu->addChild(present);
  }
  // Cleared before the back item can be tapped, so taps on it do nothing until a gift is chosen.
  _giftChosen = false;

  // On top of the presents for 1.5 s, so that early taps only reach it; then behind them.
  qe::MenuItemSprite* back = backItem(this);
  menu->addChild(back, 1);
  back->runAction(qe::Sequence::create(qe::DelayTime::create(1.5f),
                                       qe::CallFunc::create([back] { back->setLocalZOrder(-1); })));

  _giftButtons.clear();
  for (int j = 0; j < gifts; ++j) {
    ShopItem* gift = shop->_giftSkins.at(static_cast<std::size_t>(j));
    qe::Node* preview = qe::Node::create();
    _superRewardPanel->addChild(preview);
    const qe::Vec2 place = presentPosition(j);
    qe::Sprite* skin =
        qe::Sprite::createWithSpriteFrameName("prop_shop_" + gift->shortName + ".png");
    // Previews are not children of the menu, so the menu-relative place is shifted into panel
    // coordinates: j = 4 at (0, 85) becomes (w / 2, h / 2 - 45).
    skin->setPosition(place.x + w * 0.5f, place.y + h * 0.5f - 130.0f);
    preview->addChild(skin);
    qe::Sprite* fin = qe::Sprite::createWithSpriteFrameName("prop_basefin_1.png");
    fin->setPosition(skin->getPositionX() + 4.0f, skin->getPositionY());
    preview->addChild(fin);
    fin->runAction(frameAnimation("prop_basefin_%d.png", 3));
    preview->setVisible(isOwned(gift));
    _giftButtons.pushBack(preview);
  }

  const float panelY = _rewardPanelSprite ? _rewardPanelSprite->getPositionY() : h * 0.5f;
  menu->setPositionY(panelY - 100.0f);
  _superRewardPanel->addChild(menu);
}

void GameLayer::_giftSelected(qe::Ref* sender) {
  auto* present = dynamic_cast<qe::Node*>(sender);
  ShopData* shop = ShopData::getInstance();
  if (!present) return;
  const int i = present->getTag();
  // The tag indexes both lists, so it is checked against each before any state changes.
  if (i < 0 || i >= static_cast<int>(_giftButtons.size()) ||
      i >= static_cast<int>(shop->_giftSkins.size()))
    return;

  _giftChosen = true;
  _audio->playEffect("harp_1.wav", false, 1.0f, 0.0f, 1.0f);
  present->setVisible(false);
  _giftButtons.at(static_cast<std::size_t>(i))->setVisible(true);
  // This second back item lies above the remaining presents: no other gift can be picked, and with
  // _giftChosen set a tap now leads back to the game.
  if (_giftPanel) _giftPanel->addChild(backItem(this), 1);

  // Whatever was equipped drops back to owned, in memory and in the save, before the gift takes
  // over as the equipped skin.
  for (ShopItem* skin : shop->_skins) {
    if (skin->state != ShopItem::kEquipped) continue;
    skin->state = ShopItem::kOwned;
    _saveHelper->setStateForShopItemId(ShopItem::kOwned, skin->identifier);
  }
  ShopItem* gift = shop->_giftSkins.at(static_cast<std::size_t>(i));
  gift->state = ShopItem::kEquipped;
  _saveHelper->setStateForShopItemId(ShopItem::kEquipped, gift->identifier);
  _saveHelper->setStringForSkin(gift->shortName);
  qe::Store::getInstance().flush();
  if (shop->_pages.size() > 1) shop->_pages[1].pushBack(gift);

  _fish->updateFishImage();
  if (_shop) _shop->updatePreviewFish();
}

void GameLayer::goBackToGame(qe::Ref* /*sender*/) {
  if (!_giftChosen) return;
  // Reset at once, so further taps during the closing sequence can't start another restart.
  _giftChosen = false;
  // The restart goes with the 0.2 s fade, after a 0.7 s pause. The popup's children are removed
  // about 1.2 s after the tap, when the layer is already transparent, and the fields naming them
  // are cleared in the same step.
  _rewardLayer->runAction(qe::Sequence::create(
      qe::DelayTime::create(0.7f),
      qe::Spawn::create(qe::FadeOut::create(0.2f), qe::CallFunc::create([this] {
                          _fish->stopAllActions();
                          restartGame();
                        })),
      qe::DelayTime::create(0.3f), qe::CallFunc::create([this] {
        _touchLocked = false;
        _superRewardPanel->removeAllChildrenWithCleanup(true);
        _giftPanel = nullptr;
        _giftButtons.clear();
        _rewardDimmer = _congratulationsSprite = _rewardPanelSprite = _superheroSprite = nullptr;
      })));
}
