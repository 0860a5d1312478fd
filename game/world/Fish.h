// Fish: the player's character. A node carrying four layered sprites (skin,
// fin, hat, glasses) in a batch on "fish.png", dressed from the equipped
// props, with the skin and fin animated; it is moved by the scene's physics
// world (the scene attaches its circle body). Also the jump, the fish level
// that follows the best score, and the ids of the equipped items.
// Depends on: engine scene graph, sprites, actions, physics, store;
// game/data (SaveHelper, ShopData); GameLayer (its _speedFactor).
//
// Lifetime: made once by the scene (fishWithNode, autoreleased, added by the
// scene at z-order 12) and lives as long as it. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
class SpriteBatchNode;
}  // namespace qe

class GameLayer;

class Fish : public qe::Node {
 public:
  // Jump speed unit: round(sqrt(|-1150| * 100)) points per second.
  static constexpr int kJumpSpeedUnit = 339;
  static constexpr float kFrameDelay = 0.1125f;
  static constexpr unsigned kAnimationLoops = 9999999;
  static constexpr int kFinAnimationTag = 100177;
  static constexpr int kSkinAnimationTag = 100178;

  static Fish* fishWithNode(GameLayer* scene);
  bool initWithNode(GameLayer* scene);

  void createFishImage();
  // Shows the equipped props again and restarts the animations.
  void updateFishImage();
  // Empty names mean the equipped skin / fin.
  void startAnimatingFish(const std::string& skinName, const std::string& finName);
  // Puts _batchNode back at the image offset.
  void resetFishNodePosition();
  // Vertical speed <- _speedFactor * 339, keeping the horizontal speed.
  void jump();

  static int getFishLevelForScore(int score);
  // Stores a higher level under "fishLevel" (never a lower one) and refreshes the images.
  void checkAndUpdateFishLevelIfNeededForBestScore(int score);
  int getFishLevel();
  void setFishLevel(int level);

  // Ids of the equipped skin, hat, fin and glasses, in that order.
  static std::vector<int> getPropsVector();

  // Fields, in declaration order.
  qe::SpriteBatchNode* _batchNode = nullptr;
  qe::Sprite* _skin = nullptr;
  qe::Sprite* _fin = nullptr;
  qe::Sprite* _hat = nullptr;
  qe::Sprite* _glasses = nullptr;
  double _blinkTime = 0.0;          // seconds of blinking left after a continue
  GameLayer* _gameLayer = nullptr;  // owner; not retained

 protected:
  Fish() = default;
  ~Fish() override;

 private:
  qe::Vec2 _imageOffset() const;
};
