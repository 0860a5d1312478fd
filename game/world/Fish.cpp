/*
 * Draws the player's fish as four layered sprites whose frame names are built from the saved
 * props, and loops frame animations on the skin and fin. Changing a prop takes effect when
 * updateFishImage reads the saved strings again and restarts both loops. The file also sets the
 * jump velocity and keeps a stored level that rises with the best score. Creating the fish neither
 * adds it to the scene nor gives it a physics body.
 */
#include "game/world/Fish.h"

#include <cstdio>

#include "engine/actions/Animate.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"

namespace {

// Prop "blue" with number 2 gives "prop_blue_2.png". Results longer than 127 characters are cut
// off, and a cut name would match no frame.
std::string framedName(const std::string& prop, int number) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "prop_%s_%d.png", prop.c_str(), number);
  return buffer;
}

std::string plainName(const std::string& prop) { return "prop_" + prop + ".png"; }

bool isAnimatedSkin(int skinId) { return skinId == 6 || skinId == 7 || skinId == 8; }

// A sprite-frame animation of the named frames, repeated kAnimationLoops times.
qe::Action* frameAnimation(const std::vector<std::string>& names, int tag) {
  qe::Vector<qe::SpriteFrame*> frames;
  for (const std::string& name : names) {
    // Names without a frame are skipped, which shortens the loop instead of putting a null frame
    // in it. Repeated names stay as separate steps.
    if (qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
      frames.pushBack(frame);
  }
  qe::Animation* animation =
      qe::Animation::createWithSpriteFrames(frames, Fish::kFrameDelay, Fish::kAnimationLoops);
  qe::Action* action = qe::Animate::create(animation);
  action->setTag(tag);
  return action;
}

}  // namespace

Fish* Fish::fishWithNode(GameLayer* scene) {
  return qe::initialized(new Fish(), &Fish::initWithNode, scene);
}

Fish::~Fish() = default;

bool Fish::initWithNode(GameLayer* scene) {
  if (!qe::Node::init()) return false;
  setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  setContentSize(qe::Size(42.0f, 38.0f));
  _gameLayer = scene;
  _batchNode = qe::SpriteBatchNode::create("fish.png", 29);
  _batchNode->setCascadeOpacityEnabled(true);
  // The order matters: the sprites need the batch, updateFishImage needs the sprites, and the
  // offset below reads the skin's size.
  createFishImage();
  updateFishImage();
  _batchNode->setPosition(_imageOffset());
  addChild(_batchNode);
  setTag(1001);
  return true;
}

// Places the batch from the skin's size: a 58 by 50 skin gives (21, 19), the middle of the 42 by
// 38 node. Without a skin sprite the result is (-8, -6).
qe::Vec2 Fish::_imageOffset() const {
  const qe::Size skin = _skin ? _skin->getContentSize() : qe::Size();
  return qe::Vec2(skin.width / 2.0f - 8.0f, skin.height / 2.0f - 6.0f);
}

void Fish::createFishImage() {
  SaveHelper* save = SaveHelper::getInstance();
  const std::string names[4] = {
      framedName(save->getStringForSkin(), 1), framedName(save->getStringForFin(), 1),
      plainName(save->getStringForHat()), plainName(save->getStringForGlasses())};
  // Must match the order of names above. All four sprites share the batch's origin, so the art
  // itself has to line the parts up.
  qe::Sprite** sprites[4] = {&_skin, &_fin, &_hat, &_glasses};
  for (int i = 0; i < 4; ++i) {
    qe::Sprite* sprite = qe::Sprite::createWithSpriteFrameName(names[i]);
    sprite->setPosition(qe::Vec2::ZERO);
    _batchNode->addChild(sprite);
    *sprites[i] = sprite;
  }
}

void Fish::updateFishImage() {
  SaveHelper* save = SaveHelper::getInstance();
  _skin->setSpriteFrame(framedName(save->getStringForSkin(), 1));
  _fin->setSpriteFrame(framedName(save->getStringForFin(), 1));
  _hat->setSpriteFrame(plainName(save->getStringForHat()));
  _glasses->setSpriteFrame(plainName(save->getStringForGlasses()));
  startAnimatingFish("", "");
}

// An empty name means the saved prop; a given name is shown without being saved. The hat and
// glasses are untouched.
void Fish::startAnimatingFish(const std::string& skinName, const std::string& finName) {
  SaveHelper* save = SaveHelper::getInstance();
  const std::string skin = skinName.empty() ? save->getStringForSkin() : skinName;
  const bool animated = isAnimatedSkin(ShopData::getInstance()->getIdForSkinFromString(skin));
  const std::string fin = finName.empty() ? save->getStringForFin() : finName;

  const std::vector<std::string> finFrames = {framedName(fin, 1), framedName(fin, 2),
                                              framedName(fin, 3)};
  std::vector<std::string> skinFrames;
  // An animated skin plays frames 1, 2, 3, 2, swinging back without a jump. Other skins repeat
  // frame 1 four times, so they look still while running the same kind of action.
  for (int i = 1; i <= 3; ++i) skinFrames.push_back(framedName(skin, animated ? i : 1));
  skinFrames.push_back(framedName(skin, animated ? 2 : 1));

  // The old loop is stopped by its tag first; otherwise two loops would set frames on the same
  // sprite.
  _fin->stopActionByTag(kFinAnimationTag);
  _fin->runAction(frameAnimation(finFrames, kFinAnimationTag));
  _skin->stopActionByTag(kSkinAnimationTag);
  _skin->runAction(frameAnimation(skinFrames, kSkinAnimationTag));
}

// Moves the batch inside the node, not the fish in the world. Needed after the skin's size or the
// batch's position has changed.
void Fish::resetFishNodePosition() { _batchNode->setPosition(_imageOffset()); }

void Fish::jump() {
  qe::PhysicsBody* body = getPhysicsBody();
  if (!body) return;
  const qe::Vec2 velocity = body->getVelocity();
  // The vertical speed is replaced, not added to, so a jump starts equally fast whether the fish
  // was falling or rising. Horizontal speed is kept.
  body->setVelocity(
      qe::Vec2(velocity.x, _gameLayer->_speedFactor * static_cast<float>(kJumpSpeedUnit)));
}

// One level per ten points, capped at 12: 9 gives 0, 10 gives 1, 119 gives 11, and 120 or more
// gives 12. Negative scores give 0.
int Fish::getFishLevelForScore(int score) {
  if (score >= 120) return 12;
  if (score < 10) return 0;
  return score / 10;
}

void Fish::checkAndUpdateFishLevelIfNeededForBestScore(int score) {
  const int level = getFishLevelForScore(score);
  // The level only goes up here; a lower score leaves both the stored value and the running
  // animations alone.
  if (level > getFishLevel()) {
    setFishLevel(level);
    updateFishImage();
  }
}

int Fish::getFishLevel() { return qe::Store::getInstance().getIntegerForKey("fishLevel", 0); }

void Fish::setFishLevel(int level) {
  qe::Store& store = qe::Store::getInstance();
  store.setIntegerForKey("fishLevel", level);
  store.flush();
}

std::vector<int> Fish::getPropsVector() {
  SaveHelper* save = SaveHelper::getInstance();
  ShopData* shop = ShopData::getInstance();
  // The order is skin, hat, fin, glasses, unlike the skin, fin, hat, glasses order of the sprites;
  // callers depend on the positions.
  return {shop->getIdForSkinFromString(save->getStringForSkin()),
          shop->getIdForHatFromString(save->getStringForHat()),
          shop->getIdForFinFromString(save->getStringForFin()),
          shop->getIdForGlassesFromString(save->getStringForGlasses())};
}
