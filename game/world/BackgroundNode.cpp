/*
 * Fills one sprite batch with a stretched picture, a shoal of small fish at random places and a
 * skyline, then drifts the fish leftwards on each update. Fish that leave on the left come back on
 * the right at a new height. Movement waits for the _fishesMoving flag, and a theme change swaps
 * frames only, leaving positions and sizes as they are.
 */
#include "game/world/BackgroundNode.h"

#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"

namespace {
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPowMinus32 = 1.0 / 4294967296.0;
}  // namespace

BackgroundNode* BackgroundNode::backgroundNodeWithNode(GameLayer* scene) {
  return qe::initialized(new BackgroundNode(), &BackgroundNode::initWithNode, scene);
}

BackgroundNode::~BackgroundNode() = default;

bool BackgroundNode::initWithNode(GameLayer* scene) {
  if (!qe::Node::init()) return false;
  qe::Director* director = qe::Director::getInstance();
  _winSize = director->getWinSize();
  _fishesMoving = false;
  _gameLayer = scene;
  _batchNode = qe::SpriteBatchNode::create("backgrounds.png", 29);
  if (_batchNode->getTexture()) _batchNode->getTexture()->setAliasTexParameters();
  addChild(_batchNode);

  SaveHelper* save = SaveHelper::getInstance();
  const std::string bg = save->getStringForBg();
  const qe::Size pixels = director->getWinSizeInPixels();
  _bgSprite = qe::Sprite::createWithSpriteFrameName(bg + "bg.png");
  // The scale is the window's pixel size itself, not a ratio to the frame, so the frame's own size
  // multiplies it: 2 points wide on a 640-pixel window spans 1280 points.
  _bgSprite->setScale(pixels.width, pixels.height);
  _bgSprite->setPosition(_winSize.width / 2.0f, _winSize.height / 2.0f);
  _batchNode->addChild(_bgSprite);

  for (int i = 0; i < kFishCount; ++i) {
    qe::Sprite* fish = qe::Sprite::createWithSpriteFrameName(bg + "fishes.png");
    const double r1 = qe::Random::next();
    const double r2 = qe::Random::next();
    // Maps a draw from [0, 2^31) onto the window: with width 320, a draw of 2^30 gives x = 160.
    fish->setPosition(static_cast<float>(r1 / (kTwoPow31 / _winSize.width)),
                      static_cast<float>(r2 / (kTwoPow31 / _winSize.height)));
    const double r3 = qe::Random::next();
    // The scale falls between 0.5 and 1 and doubles as the swimming speed in points per call, so
    // larger fish move faster.
    fish->setScale(static_cast<float>(r3 * kTwoPowMinus32 + 0.5));
    _batchNode->addChild(fish, 0);
    _fishes.pushBack(fish);
  }

  _citySprite = qe::Sprite::createWithSpriteFrameName(bg + "city.png");
  _citySprite->setPosition(scene->_visibleSize.width / 2.0f,
                           _citySprite->getContentSize().height / 2.0f - 40.0f);
  _batchNode->addChild(_citySprite);

  scene->addChild(this, 0);
  return true;
}

void BackgroundNode::update(float dt) { updateManyFishes(dt); }

void BackgroundNode::updateManyFishes(float /*dt*/) {
  if (!_fishesMoving) return;
  for (qe::Sprite* fish : _fishes) {
    const float halfWidth = fish->getContentSize().width / 2.0f;
    fish->setPositionX(fish->getPositionX() - fish->getScale());
    // Half the unscaled width is enough because no scale exceeds 1: the fish is wholly out of
    // sight before it is moved.
    if (fish->getPositionX() < -halfWidth) {
      const double r = qe::Random::next();
      fish->setPosition(_winSize.width + halfWidth,
                        static_cast<float>(r / (kTwoPow31 / _winSize.height)));
    }
  }
}

void BackgroundNode::updateGraphics(const std::string& theme) {
  const std::string t = theme.empty() ? SaveHelper::getInstance()->getStringForBg() : theme;
  _bgSprite->setSpriteFrame(t + "bg.png");
  for (qe::Sprite* fish : _fishes) fish->setSpriteFrame(t + "fishes.png");
  _citySprite->setSpriteFrame(t + "city.png");
}
