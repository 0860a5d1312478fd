// Friend: a friend's marker in the world, a small fish dressed in the
// friend's items with the friend's name above it, standing at the bottom of
// the scene from the column that matches the friend's score and scrolling
// out to the left with the world.
// Depends on: engine scene graph (Node, Sprite, SpriteBatchNode, Label);
// FriendItem (the entry shown), ShopData (item names), GameLayer (state,
// speed and the list of live markers).
//
// Lifetime: the scene retains a marker twice, as its child (z-order 8) and in
// GameLayer::_friendMarkers; remove() drops both. Engine thread only.
#pragma once

#include "engine/base/Ref.h"    // Required for: qe::RefPtr
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)
#include "game/data/FriendItem.h"

namespace qe {
class Label;
class Sprite;
class SpriteBatchNode;
}  // namespace qe
class GameLayer;

class Friend : public qe::Node {
 public:
  // A new marker for item at (x, 90), added to scene and to its list of live
  // markers; autoreleased (the scene holds it).
  static Friend* friendWithNodeXFriendItem(GameLayer* scene, float x, FriendItem* item);
  // Builds the marker's images and name and puts it in the world; true.
  bool initWithNodeXFriendItem(GameLayer* scene, float x, FriendItem* item);

  // One frame of scrolling while the scene is playing: left by 126 units per
  // second times the scene's speed factor, at a fixed 60 frames per second;
  // out of sight on the left, the marker removes itself.
  void updateView();
  // Takes the marker out of the scene and out of its list. The marker may be
  // destroyed on return: callers walk a copy of the list.
  void remove();

  GameLayer* gameLayer = nullptr;     // not retained: the scene outlives its markers
  qe::RefPtr<FriendItem> friendItem;  // the entry shown
  qe::Label* nameLabel = nullptr;
  qe::SpriteBatchNode* batchNode = nullptr;  // on "fish.png"
  // Children of batchNode in this order.
  qe::Sprite* skin = nullptr;
  qe::Sprite* fin = nullptr;
  qe::Sprite* hat = nullptr;
  qe::Sprite* glasses = nullptr;

 protected:
  Friend() = default;
  ~Friend() override = default;
};
