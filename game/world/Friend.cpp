/*
 * Builds a friend's marker from a FriendItem, scrolls it left with the world and takes it down
 * again. Prop ids become item names through ShopData, the names become frame names, and the frames
 * become four sprites in one batch, with a text label added beside the batch. Building ends by
 * entering the marker in the scene's marker list and child tree. From then on updateView moves it
 * step by step and calls remove, which undoes both entries.
 */
#include "game/world/Friend.h"

#include <cstdio>  // Required for: std::snprintf (frame names)
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"

namespace {

constexpr int kZOrder = 8;
constexpr float kStandY = 90.0f;
constexpr float kScrollUnitsPerSecond = 126.0f;

std::string frameName(const char* format, const std::string& name) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, name.c_str());
  return buffer;
}

// A props list shorter than four entries is accepted: a missing slot reads as id 0 instead of
// running past the end.
int propAt(const FriendItem* item, std::size_t index) {
  return index < item->props.size() ? item->props[index] : 0;
}

}  // namespace

Friend* Friend::friendWithNodeXFriendItem(GameLayer* scene, float x, FriendItem* item) {
  return qe::initialized(new Friend(), &Friend::initWithNodeXFriendItem, scene, x, item);
}

bool Friend::initWithNodeXFriendItem(GameLayer* scene, float x, FriendItem* item) {
  Node::init();
  gameLayer = scene;
  friendItem = item;
  batchNode = qe::SpriteBatchNode::create("fish.png", 29);
  addChild(batchNode);

  ShopData* shop = ShopData::getInstance();
  // props: skin, hat, fin, glasses.
  const std::string skinName = shop->getStringForSkinFromId(propAt(item, 0));
  const std::string hatName = shop->getStringForHatFromId(propAt(item, 1));
  const std::string finName = shop->getStringForFinFromId(propAt(item, 2));
  const std::string glassesName = shop->getStringForGlassesFromId(propAt(item, 3));

  // Skin and fin names take a frame number, and the marker stays on the first: baseskin gives
  // prop_baseskin_1.png. Hat and glasses names take none.
  skin = qe::Sprite::createWithSpriteFrameName(frameName("prop_%s_1.png", skinName));
  fin = qe::Sprite::createWithSpriteFrameName(frameName("prop_%s_1.png", finName));
  hat = qe::Sprite::createWithSpriteFrameName(frameName("prop_%s.png", hatName));
  glasses = qe::Sprite::createWithSpriteFrameName(frameName("prop_%s.png", glassesName));
  for (qe::Sprite* image : {skin, fin, hat, glasses}) {
    image->setRotation(90.0f);
    batchNode->addChild(image);
  }

  // Scaled before the text is set, so the name is rendered once, at the size shown.
  nameLabel = qe::Label::createWithTTF("", "Minecraftia.ttf", 120.0f, qe::Size::ZERO,
                                       qe::TextHAlignment::CENTER, qe::TextVAlignment::TOP);
  nameLabel->setPosition(0.0f, 30.0f);
  nameLabel->setScale(0.1f);
  nameLabel->setString(item->name);
  addChild(nameLabel);

  scene->_friendMarkers.pushBack(this);
  setPosition(x, kStandY);
  scene->addChild(this, kZOrder);
  setScale(1.0f);
  return true;
}

void Friend::updateView() {
  if (gameLayer->_gameState != GameLayer::kStatePlaying) return;
  // At speed factor 1 a call moves the marker 126 / 60 = 2.1 units, however much time really
  // passed.
  setPositionX(getPositionX() - kScrollUnitsPerSecond * gameLayer->_speedFactor / 60.0f);
  // remove() may destroy this object, so it has to stay the last thing done here.
  if (getPositionX() < -skin->getContentSize().width) remove();
}

void Friend::remove() {
  // Keeps this marker alive until the end of the call: both owners let go below.
  qe::RefPtr<Friend> self(this);
  for (qe::Sprite* image : {skin, fin, hat, glasses}) batchNode->removeChild(image, true);
  gameLayer->_friendMarkers.eraseObject(this);
  removeFromParentAndCleanup(true);
}
