// AttractMode: after a stretch without input on the title screen the
// autopilot plays a demonstration run, with a "DEMO" sign over it; the first
// touch (or key) ends it and brings the title back at once, and that touch
// does nothing else. A demonstration leaves no trace: the store is in scratch
// (every value written meanwhile is dropped at the end, nothing reaches the
// disk), and no message reaches the platform SDK except the app buttons'
// showing and hiding and analytics events, which carry "demo": true. When the run is over and the autopilot has
// restarted it, the demonstration ends by itself and the idle count begins
// again. Only the title screen with nothing on it counts as idle (no panel,
// no daily mission, nothing locked).
// Depends on: engine input (EventDispatcher, listeners at a fixed priority
// before the scene's), store (scratch), bridge (send filter), scene (Label);
// desktop (Autopilot); game scene (GameLayer and its panels).
//
// Engine thread only. Call update() once per frame after the frame's updates.
#pragma once

#include <memory>

#include "engine/base/Ref.h"  // Required for: RefPtr (the listeners, the sign)

namespace qe {
class EventListener;
class Node;
}  // namespace qe

class GameLayer;

namespace desktop {

class Autopilot;

class AttractMode {
 public:
  static constexpr int kDefaultIdleSeconds = 30;
  // A demonstration run ends at this score (the autopilot stops jumping).
  static constexpr int kDemoScore = 12;
  // The touch id of the autopilot's taps in a demonstration (not a player's).
  static constexpr int kDemoTouchId = 9;

  explicit AttractMode(int idleFrames);
  ~AttractMode();
  AttractMode(const AttractMode&) = delete;
  AttractMode& operator=(const AttractMode&) = delete;

  void update(GameLayer* game);
  bool isRunning() const { return _running; }
  // Frames the title screen has been idle.
  int idleFrames() const { return _idle; }

 private:
  void _start(GameLayer* game);
  // Ends the demonstration; `interrupted`: a touch cut it short, the title comes back now.
  void _stop(GameLayer* game, bool interrupted);
  bool _titleIsIdle(GameLayer* game) const;

  int _idleFrames;
  int _idle = 0;
  bool _running = false;
  bool _inputSeen = false;
  bool _played = false;  // the demonstration's run has started
  GameLayer* _game = nullptr;
  std::unique_ptr<Autopilot> _pilot;
  qe::RefPtr<qe::EventListener> _touches;
  qe::RefPtr<qe::EventListener> _keys;
  qe::RefPtr<qe::Node> _sign;
};

}  // namespace desktop
