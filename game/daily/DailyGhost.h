// DailyGhost: a faint fish that flies the player's previous try at today's
// daily mission beside the real one, and a small marker where that try ended.
// Daily levels are the same for everyone on a day and the same on every
// retry, so the taps of a try (the frames at which the fish jumped, counted
// from the run's start) replay it: the ghost moves by the fish's own rule
// (a jump sets the vertical speed, gravity pulls, the height is kept in whole
// points) with no body of its own, so it touches nothing and changes nothing
// in the run, its score or its saves. Each daily run's taps are kept under
// keys of the ghost's own ("dailyGhost..."), replacing the try before; they
// are dropped as soon as the server's day is another one. The first try of a
// day has nothing to show; later tries show the ghost unless the player
// hid it (toggle(), kept under its own key as well).
// Depends on: engine scene graph, sprites, labels, store, clock; GameLayer
// (its fish, level node, server time and gravity).
//
// Lifetime: made by the game scene at set-up (createWithLayer adds it to the
// layer) and lives as long as the scene. Engine thread only; the scene calls
// the run hooks and step() from its own handlers and update.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"    // Required for: qe::RefPtr (the marker)
#include "engine/base/Types.h"  // Required for: qe::Vec2
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
class Label;
}  // namespace qe

class GameLayer;

class DailyGhost : public qe::Node {
 public:
  // Storage keys of the last try and of the player's choice.
  static constexpr const char* kDayKey = "dailyGhostDay";      // "YYYY-MM-DD" of the try
  static constexpr const char* kTapsKey = "dailyGhostTaps";    // frames of the taps, "0,31,52"
  static constexpr const char* kEndKey = "dailyGhostEnd";      // "frame x y": where the try ended
  static constexpr const char* kShownKey = "dailyGhostShown";  // false: the player hid the ghost
  static constexpr int kZOrder = 11;                           // just below the fish
  static constexpr std::uint8_t kOpacity = 90;

  static DailyGhost* createWithLayer(GameLayer* layer);

  // A daily run begins (before its first jump): the previous try of the day,
  // if any, starts flying, and this run's taps are recorded from here.
  void runStarted();
  // The fish jumped in a daily run.
  void tapped();
  // The daily run ended (a hit, or the portal): its taps become the day's last try.
  void runEnded();
  // Once per frame from the scene's update.
  void step();
  // The scene returns to the title after a daily run: the ghost and its marker go.
  void clear();

  // The player's choice: show the ghost on later tries (default) or not.
  bool isShown();
  void toggle();

  // The server's local date as kept under kDayKey ("" without a server time).
  std::string today() const;
  // True while a ghost flies this run.
  bool isFlying() const { return _flying; }
  qe::Sprite* getGhostSprite() const { return _sprite; }
  qe::Node* getEndMarker() const { return _marker.get(); }
  // The height the ghost's fish centre has now.
  float ghostY() const { return _y; }

 protected:
  DailyGhost() = default;
  ~DailyGhost() override;

 private:
  bool _init(GameLayer* layer);
  void _dropIfStale();
  void _apply();
  void _keepTry();

  GameLayer* _layer = nullptr;
  qe::Sprite* _sprite = nullptr;
  qe::RefPtr<qe::Node> _marker;  // child of the level node while a ghost flies
  qe::Vec2 _imageOffset;         // skin centre minus the fish's centre
  bool _recording = false;
  bool _endPending = false;  // the run ended this frame; its try is kept at step()
  bool _flying = false;
  int _frame = 0;
  std::vector<int> _taps;       // this run's
  std::vector<int> _ghostTaps;  // the try being shown
  std::size_t _nextGhostTap = 0;
  int _ghostEnd = 0;
  qe::Vec2 _ghostEndAt;  // level node coordinates
  float _y = 0.0f;
  float _vy = 0.0f;
  int _staleCheck = 0;
};
