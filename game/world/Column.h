// Column: one obstacle of normal and extreme runs: an upper and a lower piece
// with a 106-point gap between them, a spinning coin in the gap and an
// invisible centre sensor that scores the column when the fish enters it.
// The pieces and the coin live in the scene's _foregroundsBatch; the column
// node itself (a child of the scene at z-order 4) only carries the sensor and
// is never moved after its set-up.
// Depends on: engine scene graph, sprites, actions, physics; game/data
// (SaveHelper for the foreground theme); GameLayer (its batch and sizes).
//
// Lifetime: made by GameLayer::generateNewColumn, held in GameLayer::_columns
// until it scrolls off or the world is reset. Engine thread only.
#pragma once

#include <string>

#include "engine/base/Ref.h"    // Required for: qe::RefPtr
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Animation;
class Sprite;
class SpriteFrame;
}  // namespace qe

class GameLayer;

// The art every column of a scene shows: the piece's frame with the
// foreground theme it was looked up for, the coin's first frame and its spin.
// The scene keeps one (GameLayer::_columnArt), made with its first column;
// the piece's frame is looked up again when the theme changes.
struct ColumnArt {
  std::string pieceTheme;
  qe::RefPtr<qe::SpriteFrame> piece;
  qe::RefPtr<qe::SpriteFrame> coin;
  qe::RefPtr<qe::Animation> coinSpin;
};

class Column : public qe::Node {
 public:
  static constexpr float kGapHeight = 106.0f;
  static constexpr float kSensorWidth = 20.0f;
  static constexpr float kSensorHeight = 104.0f;
  static constexpr float kEntryX = 350.0f;
  static constexpr float kLowestGapCentre = 180.0f;
  static constexpr int kCoinAnimationTag = 100789;

  // Picks the gap centre from the newest column of scene->_columns (or the
  // middle of the screen for the first) and builds the column.
  static Column* newColumnWithNode(GameLayer* scene);
  static Column* columnWithNodePositionY(GameLayer* scene, float y);
  bool initWithNodePositionY(GameLayer* scene, float y);

  // The gap-centre walk: the next centre for a visible height, the previous
  // centre (ignored when first) and a random integer d in [0, 2^31 - 1].
  // Stays in [180, visibleHeight - 68], a step reflected back into the band.
  static float nextGapCentre(float visibleHeight, bool first, float previousCentre, int d);

  // Takes the coin out of the batch (with clean-up); the column has none afterwards.
  void removeCoin();
  // Detaches both pieces, the coin if any, and the column node from the scene.
  void removeFromWorld();

  // The centre sensor's position in the scene layer's coordinates.
  qe::Vec2 getCentreNodeScenePosition() const;

  // Fields, in declaration order.
  qe::Sprite* _upperPiece = nullptr;
  qe::Sprite* _lowerPiece = nullptr;
  qe::Sprite* _coin = nullptr;  // none once collected
  qe::Node* _centreNode = nullptr;

 protected:
  Column() = default;
  ~Column() override;
};
