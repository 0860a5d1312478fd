// BackgroundNode: the scrolling scenery behind the world: a background
// picture stretched over the screen, twenty small fishes swimming right to
// left at their own sizes and speeds, and a city skyline, all in a batch on
// "backgrounds.png" themed by the equipped background prop.
// Depends on: engine scene graph, sprites, director (window size); game/data
// (SaveHelper for the theme).
//
// Lifetime: made once by the scene (backgroundNodeWithNode adds it at
// z-order 0) and lives as long as it. The scene calls update every frame.
#pragma once

#include <string>

#include "engine/base/Ref.h"    // Required for: qe::Vector
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
class SpriteBatchNode;
}  // namespace qe

class GameLayer;

class BackgroundNode : public qe::Node {
 public:
  static constexpr int kFishCount = 20;

  static BackgroundNode* backgroundNodeWithNode(GameLayer* scene);
  bool initWithNode(GameLayer* scene);
  // Called by the scene's per-frame update: updateManyFishes.
  void update(float dt) override;
  void updateManyFishes(float dt);
  void startAnimatingFishes() { _fishesMoving = true; }
  void stopAnimatingFishes() { _fishesMoving = false; }
  // theme empty: the equipped background prop.
  void updateGraphics(const std::string& theme);

  // Fields, in declaration order.
  GameLayer* _gameLayer = nullptr;  // owner; not retained
  qe::Sprite* _bgSprite = nullptr;
  qe::Sprite* _citySprite = nullptr;
  qe::SpriteBatchNode* _batchNode = nullptr;
  bool _fishesMoving = false;
  qe::Size _winSize;
  qe::Vector<qe::Sprite*> _fishes;

 protected:
  BackgroundNode() = default;
  ~BackgroundNode() override;
};
