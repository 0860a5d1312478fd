// HUDNode: the in-play display. The run's score at the top left, the coin
// balance at the top right, the best score of the current difficulty beside
// its crown in the middle, and the daily mission's progress bar across the
// top. Passive: the scene and the daily flow tell it what to show; it has no
// buttons.
// Depends on: engine scene graph (Node, Sprite, Label), SaveHelper (the saved
// normal best for the title set), GameLayer (its owner; the daily level for
// the progress).
//
// Lifetime: made once by hudNodeWithNode, owned by the scene's layer (child at
// z-order 10). The element getters return nodes owned by the display.
#pragma once

#include <cstdint>

#include "engine/scene/Node.h"  // Required for: qe::Node

namespace qe {
class Sprite;
class Label;
}  // namespace qe
class GameLayer;

class HUDNode : public qe::Node {
 public:
  // Creates and initialises the display, adds it to scene at z-order 10,
  // shows the title set and autoreleases it.
  static HUDNode* hudNodeWithNode(GameLayer* scene);
  bool initWithNode(GameLayer* scene);

  // Each sets its label's text to " %d".
  void updateScoreLabel(int score);
  void updateCoinsLabel(int coins);
  void updateBestScoreLabel(int best);
  void updateExtremeBestScoreLabel(int best);

  // Title set: the normal best and crown while the saved normal best is at
  // most 19; the extreme pair hidden.
  void showHudButtons();
  // Run set: the score, and the best and crown of the current difficulty.
  void hideHudButtons();
  // Ready state: both best labels, both crowns and the score hidden.
  void hideCrownButtonsInMenu();

  void showMissionProgressBar();
  void hideMissionProgressBar();
  // Scales the fill to the daily level's progress, in whole design units.
  void updateMissionProgress();
  // The same for a progress p in [0, 1] (clamped).
  void setMissionProgress(float progress);

  // Puts the score, coin, best and crown elements at one opacity (the daily
  // flow fades them out; a restart brings them back to 255).
  void setScoreElementsOpacity(std::uint8_t opacity);

  qe::Label* getScoreLabel() const { return _scoreLabel; }
  qe::Sprite* getCoinIcon() const { return _coinIcon; }
  qe::Label* getCoinsLabel() const { return _coinsLabel; }
  qe::Label* getBestLabel() const { return _bestLabel; }
  qe::Label* getExtremeBestLabel() const { return _extremeBestLabel; }
  qe::Sprite* getCrown() const { return _crown; }
  qe::Sprite* getExtremeCrown() const { return _extremeCrown; }
  qe::Sprite* getProgressBase() const { return _progressBase; }
  qe::Sprite* getProgressTrack() const { return _progressTrack; }
  qe::Sprite* getProgressFill() const { return _progressFill; }
  qe::Sprite* getProgressFrame() const { return _progressFrame; }

 protected:
  HUDNode() = default;
  ~HUDNode() override;

 private:
  GameLayer* _gameLayer = nullptr;  // owner; not retained
  qe::Label* _scoreLabel = nullptr;
  qe::Sprite* _coinIcon = nullptr;
  qe::Label* _coinsLabel = nullptr;
  qe::Label* _bestLabel = nullptr;
  qe::Label* _extremeBestLabel = nullptr;
  qe::Sprite* _crown = nullptr;
  qe::Sprite* _extremeCrown = nullptr;
  qe::Sprite* _progressBase = nullptr;  // opaque, under the track
  qe::Sprite* _progressTrack = nullptr;
  qe::Sprite* _progressFill = nullptr;
  qe::Sprite* _progressFrame = nullptr;
};
