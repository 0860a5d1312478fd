// DailyPlanner: flies the fish through a daily level. After every frame it
// reads the level as the scene holds it (every column body with its place,
// its turn and the swing it is in: slide, rise, open and close), predicts
// where each body will be over the next frames, and searches the taps that
// keep the fish's body clear of them and of the ground, preferring fewer and
// later taps and a wider berth. Only the first step of the plan is used; the
// search runs again after the next frame, so a small mismatch between the
// prediction and the game's own physics is corrected at once. Whether the
// fish passes is decided by the game's physics and contacts, not here.
// Depends on: engine scene graph, actions (the running swings), physics
// (the world's gravity, the fish's velocity); game scene (GameLayer,
// SpecialPlatform, Fish).
//
// Engine thread only. Call shouldTap() once per frame after the frame's
// updates while a daily run is being played; a tap it asks for belongs to
// the next frame's input.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/base/Types.h"  // Required for: qe::Vec2

class GameLayer;

namespace desktop {

class DailyPlanner {
 public:
  struct Settings {
    // The fewest frames between two taps: 12 is five taps a second.
    int minFramesBetweenTaps = 12;
    // How far ahead the search looks, in frames.
    int horizonFrames = 100;
  };

  // One column body as the planner sees it (world coordinates, design units).
  struct Body {
    qe::Vec2 centre;
    qe::Vec2 axisX, axisY;  // unit vectors of the box's sides
    float halfWidth = 0.0f, halfHeight = 0.0f;
    // Up to two swings move the body (the holder's slide or rise, the column's opening).
    struct Swing {
      qe::Vec2 direction;    // world displacement at the far end of the swing
      double elapsed = 0.0;  // seconds into the running cycle
      double swingSeconds = 1.0;
    };
    std::vector<Swing> swings;
    // The body's centre after `seconds` more, with the level moved by `scroll` points.
    qe::Vec2 centreAfter(double seconds, float scroll) const;
    // Distance from p to the box (negative inside).
    float distanceTo(const qe::Vec2& p, const qe::Vec2& atCentre) const;
  };

  DailyPlanner() = default;
  explicit DailyPlanner(const Settings& settings) : _settings(settings) {}

  // True when the fish should be tapped now. Counts the taps it asks for.
  bool shouldTap(GameLayer* game);
  // Forgets the frames since the last tap (a new run).
  void reset();

  // The column bodies of the daily level now.
  static std::vector<Body> levelBodies(GameLayer* game);
  // The gap between the fish's body and the nearest column body now
  // (points; 0 or less: touching); a large value when there is none.
  static float clearance(GameLayer* game);
  // The fish's centre in world coordinates.
  static qe::Vec2 fishCentre(GameLayer* game);

  static constexpr float kFishRadius = 15.0f;
  static constexpr float kLevelStep = 2.1f;  // points the level moves per frame

 private:
  bool _search(int k, int y, float vy, int sinceTap, float margin);
  bool _hits(int k, int y, float margin) const;

  Settings _settings;
  int _framesSinceTap = 1000;
  // Scratch of one search.
  std::vector<Body> _bodies;
  std::vector<std::vector<qe::Vec2>> _centres;  // [frame][body]
  std::vector<float> _reach;                    // bounding radius of each body
  float _fishX = 0.0f;
  float _groundTop = 0.0f;
  float _ceiling = 0.0f;
  float _gravity = 0.0f;
  float _jumpSpeed = 0.0f;
  float _dt = 1.0f / 60.0f;
  long _budget = 0;
  std::unordered_set<unsigned> _visited;
  std::vector<bool> _plan;  // tap at step k
  int _deepest = -1;        // the most frames any plan of this search stayed clear
  bool _deepestFirstTap = false;
};

}  // namespace desktop
