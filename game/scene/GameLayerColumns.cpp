// GameLayer columns: the generation rhythm, scrolling and culling of the
// column pairs and the extreme-mode sign that rides with the 20th column.
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/data/FriendsData.h"
#include "game/data/Limits.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Friend.h"

// Keeps the supply of columns going. A single delayed call makes the first column; after that,
// each new one is triggered by how far the newest has moved from the right edge, so spacing
// depends on distance and not on time. New columns join the back of _columns and old ones leave
// from the front. _columnsGenerated decides when the sign and the friends' markers appear.
void GameLayer::startGeneratingColumns() {
  runAction(qe::Sequence::create(qe::DelayTime::create(0.7f),
                                 qe::CallFunc::create([this] { generateNewColumn(); })));
}

void GameLayer::generateNewColumn() {
  _columnsGenerated += 1;
  Column* column = Column::newColumnWithNode(this);
  _columns.pushBack(column);
  column->_upperPiece->getPhysicsBody()->setGravityEnable(false);
  column->_lowerPiece->getPhysicsBody()->setGravityEnable(false);
  column->_centreNode->getPhysicsBody()->setGravityEnable(false);

  if (!_extremeMode && _columnsGenerated == 20 && _saveHelper->getBestScore() <= 19) {
    // After a continue the twentieth column comes again: its new sign replaces the old one.
    if (_extremeSign) removeChild(_extremeSign, true);
    _extremeSign = qe::Sprite::createWithSpriteFrameName("cartello_extreme_rosso.png");
    _extremeSign->setAnchorPoint(qe::Vec2(0.5f, 0.0f));
    _extremeSign->setPosition(450.0f, 60.0f);
    addChild(_extremeSign, 4);
  }

  const FriendsData* friends = FriendsData::getInstance();
  for (std::size_t i = 0; i < friends->scores.size(); ++i) {
    if (_friendMarkers.size() >= quillo::limits::kMaxFriendMarkers) break;
    if (friends->scores[i] == _columnsGenerated)
      Friend::friendWithNodeXFriendItem(this, static_cast<float>(qe::Random::next() % 150 + 350),
                                        friends->friends.at(i));
  }
}

// Needs a column to measure from, so it does nothing until the delayed first call has filled
// _columns. With a visible width of 480, the next column comes once the last upper piece is at x
// 330 or less.
void GameLayer::generateNewColumnIfNeeded() {
  if (!_columns.empty() && _gameState == kStatePlaying &&
      _visibleSize.width - _columns.back()->_upperPiece->getPositionX() >= 150.0f) {
    generateNewColumn();
  }
}

void GameLayer::updateColumns(float /*dt*/) {
  if (_gameState != kStatePlaying) return;

  if (_extremeSign) {
    // A fixed step per call, since dt is ignored: at a _speedFactor of 1 the sign moves 126 / 60 =
    // 2.1 units.
    _extremeSign->setPositionX(_extremeSign->getPositionX() - 126.0f * _speedFactor / 60.0f);
    if (_extremeSign->getPositionX() < -_extremeSign->getContentSize().width) {
      removeChild(_extremeSign, true);
      _extremeSign = nullptr;
    }
  }

  bool columnLeft = false;
  for (Column* column : _columns) {
    for (qe::Node* moving : {static_cast<qe::Node*>(column->_upperPiece),
                             static_cast<qe::Node*>(column->_lowerPiece), column->_centreNode}) {
      moving->setPositionX(moving->getPositionX() - _scrollStep);
    }
    // Read after the centre node has moved, so the coin keeps pace with this frame's position.
    if (column->_coin) column->_coin->setPosition(column->getCentreNodeScenePosition());
    if (column->_upperPiece->getPositionX() + column->getPositionX() <
        -column->getContentSize().width / 2.0f) {
      // An uncollected coin goes with its column (it would otherwise stay in the batch for good).
      column->removeFromWorld();
      // The erase waits until the loop is over, because changing _columns here would invalidate
      // its iterators.
      columnLeft = true;
    }
  }
  if (columnLeft) {
    // Must run before the erase, while front() is still the departing column; otherwise
    // _lastPassedColumn would go on naming it.
    if (_lastPassedColumn == _columns.front()) _lastPassedColumn = nullptr;
    _columns.erase(0);
  }
}
