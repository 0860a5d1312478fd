// Harness: boots the engine headless for a test — no window, no renderer —
// with a fixed clock, time zone and random seed, a temporary data directory
// and an in-memory (or file) store, and a running scene. Tests inject touches
// and key releases (queued, delivered in the next frame's input phase) and
// step frames. The destructor returns every engine singleton to a fresh state.
// Depends on: engine app/scene/input/store, base Clock/Random/NotificationCenter.
//
// One Harness at a time (assert). Later layers (the game, the SDK stand-in)
// extend it by deriving from it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/base/Types.h"   // Required for: Vec2, Size
#include "engine/input/Event.h"  // Required for: EventKeyboard::KeyCode

namespace qe {
class Scene;
}

namespace qe::test {

struct HarnessOptions {
  std::time_t now = 1767225600;   // 2026-01-01 00:00:00 UTC
  std::int64_t millis = 1000000;  // the engine's milliseconds at boot
  const char* timeZone = "UTC";
  std::uint32_t seed = 12345;
  Size frameSize{640.0f, 960.0f};  // window pixels; design 320 wide, fixed width
  float contentScaleFactor = 0.5f;
  bool fileStore = false;  // true: SQLite file "<dataDir>/quillo.db"
  bool runScene = true;    // start an empty running scene
};

class Harness {
 public:
  explicit Harness(const HarnessOptions& options = {});
  virtual ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // The running scene (nullptr when options.runScene was false and none ran).
  Scene* scene() const;
  // A fresh temporary directory, removed by the destructor.
  const std::string& dataDir() const { return _dataDir; }

  // Runs n director ticks; the clock's milliseconds advance with each tick
  // (the animation interval) and "now" follows whole seconds.
  void step(int frames = 1);
  // Steps enough frames to cover seconds (rounded up to whole frames).
  void stepSeconds(float seconds);

  // Input, queued for the next frame (design units).
  void touchBegan(const Vec2& p, int id = 0);
  void touchMoved(const Vec2& p, int id = 0);
  void touchEnded(const Vec2& p, int id = 0);
  // Began and ended queued together: both are delivered in the next frame.
  void tap(const Vec2& p, int id = 0);
  void keyReleased(EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_BACK);

 protected:
  HarnessOptions _options;

 private:
  std::string _dataDir;
  double _millisCarry = 0.0;
};

}  // namespace qe::test
