// LogoNode: set-up, presentation and the buttons of the title menu.
#include "game/ui/LogoNode.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/app/QuilloApp.h"
#include "game/data/ShopData.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/BankNode.h"
#include "game/ui/ShopNode.h"

namespace {

constexpr int kZOrder = 11;
constexpr const char* kDifficultyKey = "difficulty";
constexpr const char* kBestFont = "RidozIdavirad18.ivu";
const qe::Vec2 kOffScreen(-10000, -10000);

// " %d": a space, then the number.
void setNumber(qe::Label* label, int n) { label->setString(" " + std::to_string(n)); }

qe::Label* bestLabel(int best) {
  qe::Label* label = qe::Label::createWithBMFont(kBestFont, "");
  setNumber(label, best);
  label->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  label->setScale(0.5f);
  return label;
}

}  // namespace

LogoNode* LogoNode::logoNodeWithNode(GameLayer* layer) {
  auto* logo = new LogoNode();
  logo->initWithNode(layer);
  logo->autorelease();
  return logo;
}

LogoNode::~LogoNode() = default;

qe::MenuItemSprite* LogoNode::_menuItem(const char* normalFrame, const char* selectedFrame,
                                        void (LogoNode::*handler)()) {
  return qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName(normalFrame),
                                    qe::Sprite::createWithSpriteFrameName(selectedFrame),
                                    [this, handler](qe::Ref*) { (this->*handler)(); });
}

void LogoNode::_setItemImages(qe::MenuItemSprite* item, const char* frameName) {
  item->setNormalImage(qe::Sprite::createWithSpriteFrameName(frameName));
  item->setSelectedImage(qe::Sprite::createWithSpriteFrameName(frameName));
}

void LogoNode::_placeCrownAndLabel(qe::Sprite* crown, qe::Label* label, const qe::Vec2& crownPosition) {
  crown->setPosition(crownPosition);
  label->setPosition(crownPosition.x + 20, crownPosition.y - 2);
}

bool LogoNode::initWithNode(GameLayer* layer) {
  Node::init();
  qe::Director* director = qe::Director::getInstance();
  _winSize = director->getWinSize();
  _winSizeInPixels = director->getWinSizeInPixels();
  _visibleSize = director->getVisibleSize();
  _parentNode = layer;
  _gameLayer = layer;
  const float w = _visibleSize.width, h = _visibleSize.height;

  _title = qe::Sprite::createWithSpriteFrameName("title@2x.png");
  _title->setPosition(w * 0.5f, h - 150);
  addChild(_title);

  // The daily mission panel is built here, between the title and the menu.

  _normalButton = _menuItem("hud_btn_normal_off.png", "hud_btn_normal_off.png", &LogoNode::didTapStart);
  _normalButton->setPosition(w * 0.5f - 70, 140);
  _extremeButton = _menuItem("hud_btn_extreme_off.png", "hud_btn_extreme_off.png", &LogoNode::didTapExtreme);
  _extremeButton->setPosition(w * 0.5f + 70, 140);
  _freeCoinsButton =
      _menuItem("hud_button_more_coins.png", "hud_button_more_coins_h.png", &LogoNode::didTapFreeCoins);
  _freeCoinsButton->setPosition(kOffScreen);
  _shopButton = _menuItem("hud_btn_shop.png", "hud_btn_shop_h.png", &LogoNode::didTapShop);
  _shopButton->setPosition(_shopButton->getContentSize().width * 0.5f + 2, h - 30);

  _menu = qe::Menu::create({_normalButton, _extremeButton, _shopButton, _freeCoinsButton});
  _menu->setPosition(0, 0);
  addChild(_menu);

  _tapToStart = qe::Sprite::createWithSpriteFrameName("tap_to_start.png");
  _tapToStart->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  _tapToStart->setPosition(_winSize.width, _title->getPositionY() - 120);
  addChild(_tapToStart);

  SaveHelper* save = SaveHelper::getInstance();
  _normalCrown = qe::Sprite::createWithSpriteFrameName("hud_crown_normal.png");
  _normalBestLabel = bestLabel(save->getBestScore());
  _placeCrownAndLabel(_normalCrown, _normalBestLabel,
                      qe::Vec2(_normalButton->getPositionX() - 20, _normalButton->getPositionY() - 40));
  addChild(_normalCrown);
  addChild(_normalBestLabel);

  _extremeCrown = qe::Sprite::createWithSpriteFrameName("hud_crown_extreme.png");
  _extremeBestLabel = bestLabel(save->getBestExtremeScore());
  _placeCrownAndLabel(_extremeCrown, _extremeBestLabel,
                      qe::Vec2(_extremeButton->getPositionX() - 20, _extremeButton->getPositionY() - 40));
  addChild(_extremeCrown);
  addChild(_extremeBestLabel);

  layer->addChild(this, kZOrder);
  updateDiffButton();
  present();

  const float appButtonsX = _freeCoinsButton->getContentSize().width + _shopButton->getContentSize().width + 26;
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) {
    helper->setAppButtonsPosition(qe::Vec2(appButtonsX, h - 30), w, h);
  }
  return true;
}

void LogoNode::present() {
  const float w = _visibleSize.width;
  SaveHelper* save = SaveHelper::getInstance();
  checkForFreeCoinsButtonShow();
  setPosition(0, 0);
  const int best = save->getBestScore();
  setNumber(_normalBestLabel, best);
  setNumber(_extremeBestLabel, save->getBestExtremeScore());
  _tapToStart->setPosition(_winSize.width, _title->getPositionY() - 120);

  if (best < DIFFICULTY_CHOICE_BEST) {
    for (qe::Node* node : std::initializer_list<qe::Node*>{_normalButton, _normalCrown, _normalBestLabel,
                                                           _extremeButton, _extremeCrown, _extremeBestLabel}) {
      node->setPosition(kOffScreen);
    }
  } else {
    _normalButton->setPosition(w * 0.5f - 70, 90);
    _placeCrownAndLabel(_normalCrown, _normalBestLabel,
                        qe::Vec2(_normalButton->getPositionX() - 20, _normalButton->getPositionY() + 40));
    _extremeButton->setPosition(w * 0.5f + 70, 90);
    _placeCrownAndLabel(_extremeCrown, _extremeBestLabel,
                        qe::Vec2(_extremeButton->getPositionX() - 20, _extremeButton->getPositionY() + 40));
  }
  updateDiffButton();
  // The daily mission panel refreshes itself here.
}

void LogoNode::dismiss() {
  setPosition(0, _visibleSize.height);
  // The daily panel's timer label stops here.
}

void LogoNode::updateDiffButton() {
  if (qe::Store::getInstance().getIntegerForKey(kDifficultyKey, 0) != 0) {
    _setItemImages(_normalButton, "hud_btn_normal_off.png");
    _setItemImages(_extremeButton, "hud_btn_extreme_h.png");
    _gameLayer->_extremeMode = true;
  } else {
    _setItemImages(_normalButton, "hud_btn_normal_h.png");
    _setItemImages(_extremeButton, "hud_btn_extreme_off.png");
    _gameLayer->_extremeMode = false;
  }
}

void LogoNode::didTapStart() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  qe::Store::getInstance().setIntegerForKey(kDifficultyKey, 0);
  updateDiffButton();
}

void LogoNode::didTapExtreme() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  qe::Store::getInstance().setIntegerForKey(kDifficultyKey, 1);
  updateDiffButton();
}

void LogoNode::didTapShop() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  // Without a shop screen there is nothing to open, and entering the shop
  // state would leave the title menu with no way back.
  if (_gameLayer->_shop == nullptr) return;
  _gameLayer->_gameState = GameLayer::kStateShop;
  _gameLayer->_shop->present();
  _enabled = false;
  stopPulsingShop();
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->hideAppButtons();
}

void LogoNode::didTapFreeCoins() {
  if (!_enabled) return;
  _gameLayer->playClickSound();
  // As with the shop: no coins panel, nothing to open.
  if (_gameLayer->_bank == nullptr) return;
  _gameLayer->_gameState = GameLayer::kStateBank;
  _gameLayer->_bank->present();
  _enabled = false;
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->hideAppButtons();
}

void LogoNode::checkForFreeCoinsButtonShow() {
  _freeCoinsButton->setPosition(
      _freeCoinsButton->getContentSize().width * 0.5f + _shopButton->getContentSize().width + 6,
      _visibleSize.height - 30);
}

void LogoNode::pulseShopButtonIfNeeded() {
  if (!_shopPulsePending) return;
  if (!ShopData::getInstance()->canBuyAnyItemWithCoins(_gameLayer->getCoins())) return;
  stopPulsingShop();
  _shopPulsePending = false;
  auto* pulse = qe::RepeatForever::create(
      qe::Sequence::create(qe::EaseSineInOut::create(qe::ScaleTo::create(0.4f, 0.8f)),
                           qe::EaseSineInOut::create(qe::ScaleTo::create(0.4f, 1.0f))));
  pulse->setTag(SHOP_PULSE_TAG);
  _shopButton->runAction(pulse);
}

void LogoNode::stopPulsingShop() {
  _shopButton->stopActionByTag(SHOP_PULSE_TAG);
  _shopButton->setScale(1.0f);
}

void LogoNode::hideHudButtons() { _menu->setVisible(false); }
void LogoNode::showHudButtons() { _menu->setVisible(true); }
void LogoNode::dismissed(qe::Node*) {}
