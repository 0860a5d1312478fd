/*
 * Builds an obstacle in one pass: a bounded random walk picks the gap's height, then two pieces, a
 * scoring sensor and a spinning coin are placed around it. The pieces and coin go into the scene's
 * foreground batch while the sensor stays under the column node, so positions are converted
 * between the two spaces and removal has to visit both. Frames come from art cached on the scene,
 * which the first column fills.
 */
#include "game/world/Column.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/actions/Animate.h"
#include "engine/base/Random.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"

Column::~Column() = default;

float Column::nextGapCentre(float visibleHeight, bool first, float previousCentre, int d) {
  const float range = (visibleHeight - 15.0f) - 53.0f - kLowestGapCentre;  // H - 248
  const float centre = first ? visibleHeight / 2.0f : previousCentre;
  const float spread = first ? range : 100.0f;
  // The offset e runs from -spread up to just below +spread. The span test avoids a modulo by zero
  // when the band has no height.
  const int span = static_cast<int>(std::floor(2.0f * spread));
  const float e = (span > 0 ? static_cast<float>(d % span) : 0.0f) - spread;
  const float top = range + kLowestGapCentre;  // H - 68
  float y = centre + e;
  // A step past an edge is turned back into the band by its own length. With height 568 the band
  // is 180 to 500: from 200, a step of -70 reaches 130 and becomes 250; from 450, a step of 80
  // reaches 530 and becomes 420.
  if (y <= kLowestGapCentre) y = kLowestGapCentre + std::min(spread, std::fabs(e));
  if (y >= top) y = top - std::min(spread, std::fabs(e));
  // In a band narrower than the step, the second reflection can cross the lower edge again. Height
  // 300 gives 180 to 232: from 200, a step of -90 goes to 110, 270, then 142, and is held at 180.
  if (y <= kLowestGapCentre) return kLowestGapCentre;
  if (y >= top) return top;
  return y;
}

Column* Column::newColumnWithNode(GameLayer* scene) {
  const bool first = scene->_columns.empty();
  // The last entry must be the newest column, and its node's y is its gap centre. This method does
  // not append the new column to the list; the caller must, or the walk does not advance.
  const float previous = first ? 0.0f : scene->_columns.back()->getPositionY();
  const float y = nextGapCentre(scene->_visibleSize.height, first, previous, qe::Random::next());
  return columnWithNodePositionY(scene, y);
}

Column* Column::columnWithNodePositionY(GameLayer* scene, float y) {
  return qe::initialized(new Column(), &Column::initWithNodePositionY, scene, y);
}

namespace {

// The box covers three quarters of the piece's width, so grazing the picture's side edges does not
// count as a hit. Gravity and rotation are off to keep the piece upright and at its height.
qe::PhysicsBody* pieceBody(const qe::Size& size) {
  qe::PhysicsBody* body =
      qe::PhysicsBody::createBox(qe::Size(0.75f * size.width, size.height),
                                 qe::kPhysicsBodyMaterialDefault, qe::Vec2(1.0f, 0.0f));
  body->setGravityEnable(false);
  body->setRotationEnable(false);
  body->setCollisionBitmask(1);
  body->setContactTestBitmask(1);
  return body;
}

}  // namespace

bool Column::initWithNodePositionY(GameLayer* scene, float y) {
  if (!qe::Node::init()) return false;
  qe::SpriteFrameCache* frames = qe::SpriteFrameCache::getInstance();
  if (!scene->_columnArt) {
    auto art = std::make_unique<ColumnArt>();
    art->coin = frames->getSpriteFrameByName("gamecoin_1.png");
    qe::Vector<qe::SpriteFrame*> spin;
    for (int i = 1; i <= 6; ++i) {
      if (qe::SpriteFrame* frame =
              frames->getSpriteFrameByName("gamecoin_" + std::to_string(i) + ".png"))
        spin.pushBack(frame);
    }
    // Six frames at 0.1125 seconds make one turn in 0.675 seconds; the loop count makes the spin
    // practically endless.
    art->coinSpin = qe::Animation::createWithSpriteFrames(spin, 0.1125f, 9999999);
    scene->_columnArt = std::move(art);
  }
  ColumnArt& art = *scene->_columnArt;
  std::string theme = SaveHelper::getInstance()->getStringForFg();
  // A theme equipped during play reaches columns built afterwards; those already standing keep
  // their frame.
  if (!art.piece || theme != art.pieceTheme) {
    art.piece = frames->getSpriteFrameByName(theme + "column_up.png");
    art.pieceTheme = std::move(theme);
  }
  qe::SpriteFrame* pieceFrame = art.piece.get();

  setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  _upperPiece = qe::Sprite::createWithSpriteFrame(pieceFrame);
  _lowerPiece = qe::Sprite::createWithSpriteFrame(pieceFrame);
  _lowerPiece->setScaleY(-1.0f);
  _centreNode = qe::Node::create();

  const qe::Size piece = _upperPiece->getContentSize();
  const float w = piece.width;
  const float h = piece.height;
  setContentSize(qe::Size(w, 2.0f * h + kGapHeight));
  _upperPiece->setPosition(w / 2.0f, 1.5f * h + kGapHeight);
  _lowerPiece->setPosition(w / 2.0f, h / 2.0f);

  setPosition(kEntryX, y);
  const qe::Size box = getContentSize();
  // The pieces are children of the batch, not of this node, so their local positions are shifted
  // into scene space. With h = 400 and y = 284, the upper centre lands at 537 and the lower at 31,
  // leaving the gap from 231 to 337.
  for (qe::Sprite* sprite : {_upperPiece, _lowerPiece}) {
    sprite->setPosition(sprite->getPositionX() + kEntryX - box.width / 2.0f,
                        sprite->getPositionY() + y - box.height / 2.0f);
  }

  _centreNode->setContentSize(qe::Size(kSensorWidth, kSensorHeight));
  // Adding the node's left edge back gives a scene x of 670 minus the visible width: 350 on a
  // 320-point screen, level with the pieces.
  const double sensorX = static_cast<double>(getPositionX()) -
                         static_cast<double>(scene->_visibleSize.width) +
                         static_cast<double>(w) / 2.0 - 1.5 * static_cast<double>(kSensorWidth);
  _centreNode->setPosition(static_cast<float>(sensorX), box.height / 2.0f);
  _centreNode->setTag(GameLayer::kCenterNodeTag);
  _centreNode->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  qe::PhysicsBody* sensor = qe::PhysicsBody::createBox(qe::Size(kSensorWidth, kSensorHeight));
  sensor->setGravityEnable(false);
  // A zero collision mask lets bodies pass through, so the sensor only reports contacts.
  sensor->setCollisionBitmask(0);
  sensor->setContactTestBitmask(16);
  _centreNode->setPhysicsBody(sensor);

  _upperPiece->setPhysicsBody(pieceBody(piece));
  _lowerPiece->setPhysicsBody(pieceBody(piece));
  _upperPiece->setTag(GameLayer::kColumnPieceTag);
  _lowerPiece->setTag(GameLayer::kColumnPieceTag);

  scene->_foregroundsBatch->addChild(_upperPiece, 4);
  scene->_foregroundsBatch->addChild(_lowerPiece, 4);
  addChild(_centreNode);
  if (scene->_groundA) scene->_groundA->setLocalZOrder(8);
  if (scene->_groundB) scene->_groundB->setLocalZOrder(8);
  scene->addChild(this, 4);

  _coin = qe::Sprite::createWithSpriteFrame(art.coin.get());
  _coin->setPosition(getCentreNodeScenePosition());
  scene->_foregroundsBatch->addChild(_coin, 4);
  // A new sprite runs no action yet: the spin is its first.
  qe::Action* spin = qe::Animate::create(art.coinSpin.get());
  spin->setTag(kCoinAnimationTag);
  _coin->runAction(spin);
  return true;
}

// Adds the sensor's local position to the node's lower left corner, which holds while the column
// is a direct, unscaled and unrotated child of the scene.
qe::Vec2 Column::getCentreNodeScenePosition() const {
  const qe::Vec2 origin = getPosition() - getAnchorPointInPoints();
  return origin + _centreNode->getPosition();
}

void Column::removeCoin() {
  if (!_coin) return;
  _coin->removeFromParentAndCleanup(true);
  // Clearing the pointer makes a second call harmless and keeps removeFromWorld from touching a
  // sprite that may be gone.
  _coin = nullptr;
}

// The node itself goes last, since leaving its parent may drop a reference that keeps it alive.
// The piece pointers are not cleared, so call this once per column.
void Column::removeFromWorld() {
  _upperPiece->removeFromParent();
  _lowerPiece->removeFromParent();
  removeCoin();
  removeFromParent();
}
