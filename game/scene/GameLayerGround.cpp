// GameLayer ground and environment: the two ground sprites that tile the
// sand, the ground items riding on it, and the theme refresh operations.
#include <cstdio>

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Fish.h"

namespace {
constexpr float kGroundStep = 2.4f;
constexpr float kGroundOverlap = 1.0f;
constexpr int kFramesBetweenGroundItems = 200;
}  // namespace

void GameLayer::updateGroundAndItems(float /*dt*/) {
  if (!_groundMoving) return;
  const float step = _extremeMode ? kGroundStep * _speedFactor : kGroundStep;
  _groundA->setPositionX(_groundA->getPositionX() - step);
  _groundB->setPositionX(_groundB->getPositionX() - step);

  // The left sprite moves behind the other as soon as all it still shows is the overlap,
  // and after this frame's step rather than before the next one: a tile as wide as the
  // screen would otherwise leave up to the step's width bare at the right edge.
  qe::Sprite* left = _groundA->getPositionX() < _groundB->getPositionX() ? _groundA : _groundB;
  qe::Sprite* other = left == _groundA ? _groundB : _groundA;
  const float leftWidth = left->getContentSize().width;
  if (left->getPositionX() + leftWidth / 2.0f <= kGroundOverlap)
    left->setPositionX(other->getPositionX() + other->getContentSize().width / 2.0f +
                       leftWidth / 2.0f);

  if (_groundA->getPositionX() < _groundB->getPositionX())
    _groundB->setPositionX(_groundA->getPositionX() + _groundA->getContentSize().width -
                           kGroundOverlap);
  else if (_groundB->getPositionX() < _groundA->getPositionX())
    _groundA->setPositionX(_groundB->getPositionX() + _groundB->getContentSize().width -
                           kGroundOverlap);

  _groundItemCountdown -= 1;
  for (qe::Sprite* item : _groundItems) item->setPositionX(item->getPositionX() - step);
  if (!_groundItems.empty()) {
    qe::Sprite* oldest = _groundItems.front();
    if (oldest->getPositionX() < -oldest->getContentSize().width / 2.0f) {
      oldest->removeFromParent();
      _groundItems.erase(0);
    }
  }
}

void GameLayer::generateNewGroundItem() {
  if (_dailyMode) return;
  const int a = qe::Random::next() % 10;
  char frame[96];
  const std::string fg = _saveHelper->getStringForFg();
  if (a < 7)
    std::snprintf(frame, sizeof frame, "%sitem_%d.png", fg.c_str(), a + 1);
  else
    std::snprintf(frame, sizeof frame, "%salga_%d.png", fg.c_str(), a - 6);
  qe::Sprite* item = qe::Sprite::createWithSpriteFrameName(frame);
  item->setAnchorPoint(qe::Vec2(0.5f, 0.0f));
  const int r = qe::Random::next();
  item->setPosition(_visibleSize.width + item->getContentSize().width / 2.0f,
                    static_cast<float>(r % 50 - 10));
  _foregroundsBatch->addChild(item, 9);
  _groundItems.pushBack(item);
}

void GameLayer::generateNewGroundItemIfNeeded() {
  if (_groundItems.empty() || _groundItemCountdown < 1) {
    _groundItemCountdown = kFramesBetweenGroundItems;
    generateNewGroundItem();
  }
}

void GameLayer::startGeneratingGroundItems() { generateNewGroundItemIfNeeded(); }

void GameLayer::_clearGroundItems() {
  for (qe::Sprite* item : _groundItems) item->removeFromParent();
  _groundItems.clear();
}

void GameLayer::updateEnvironment(const std::string& name) {
  const std::string theme = name.empty() ? _saveHelper->getStringForFg() : name;
  _groundA->setSpriteFrame(theme + "sand.png");
  _groundB->setSpriteFrame(theme + "sand.png");
  _background->updateGraphics(name);
}

void GameLayer::_resetTexture() {
  _fish->updateFishImage();
  _background->updateGraphics("");
  updateEnvironment("");
}
