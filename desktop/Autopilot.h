// Autopilot: a player-like controller for the attract mode, demonstrations,
// benchmarks and soak runs. Once per frame it looks at the game scene as a
// player would (the fish, the next gap) and taps through the engine's real
// touch path (EventDispatcher::inject*), so every tap goes through the same
// listeners as a finger's. It starts runs from the title screen and, when
// the game-over panel is up, restarts with a tap on the panel.
// With playDaily it also takes today's daily mission from the mission
// panel's play button, flies the level with the DailyPlanner to the finish
// portal and collects the prize: the popup's button, or on the fifth day of
// the streak a present of the gift panel and then a tap to leave it.
// Depends on: engine input (EventDispatcher), physics (PhysicsBody), ui
// (Button, MenuItem); desktop (DailyPlanner); game scene (GameLayer, Column, Fish, LogoNode).
//
// Engine thread only. Call update() once per frame after the frame's
// updates; its taps are delivered in the next frame's input phase.
#pragma once

#include <cstdint>

#include "desktop/DailyPlanner.h"  // Required for: DailyPlanner (held by value)
#include "engine/base/Types.h"     // Required for: qe::Vec2

namespace qe {
class Node;
}

class GameLayer;
class Column;

namespace desktop {

// A finger's tap at p (design units): touch began and ended through the
// engine's touch path; delivered in the next frame's input phase.
void injectTap(const qe::Vec2& p, int touchId = 0);

class Autopilot {
 public:
  struct Settings {
    int startDelayFrames = 30;     // on the title screen before the first tap
    int restartDelayFrames = 120;  // after a run ends before the restart tap
    bool restart = true;           // tap the game-over panel to play again
    int giveUpAtScore = 0;         // > 0: stop jumping once a run reaches this score (soak runs)
    // Start today's daily mission with the mission panel's play button when
    // it is offered, fly it with the DailyPlanner and collect the prize.
    bool playDaily = false;
    int touchId = 0;  // the id of its touches
  };

  Autopilot() = default;
  explicit Autopilot(const Settings& settings) : _settings(settings) {}

  void update(GameLayer* game);

  // Taps made so far (jumps, starts and restarts).
  std::uint64_t taps() const { return _taps; }

  // The y the autopilot steers the fish towards: the centre of the gap of
  // the first column the fish has not cleared yet (0 when there is none).
  static float targetY(GameLayer* game);

 private:
  void _tap(float x, float y);
  void _tapOn(const qe::Node* node);
  bool _shouldJump(GameLayer* game) const;
  // The daily mission's steps: the play button, the run, the prize. True when one applied.
  bool _updateDaily(GameLayer* game);

  Settings _settings;
  int _framesInState = 0;
  int _lastState = -1;
  int _framesSinceJump = 1000;
  std::uint64_t _taps = 0;
  DailyPlanner _dailyPlanner;
};

}  // namespace desktop
