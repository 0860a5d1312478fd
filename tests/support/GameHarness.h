// GameHarness: boots the whole game headless for a test, on top of Harness
// (fixed clock, time zone and seed, temporary store): the generated assets,
// a silent audio engine that records what is played, no network (every HTTP
// request fails at once), the bridge transport as the test left it (the null
// one, or a ScriptedSdkPeer the test made before the harness), then the game's application object
// launches and runs the one game scene. Tests tap the play area, step frames
// and read the GameLayer's fields.
// Depends on: tests/support/Harness, game/app (QuilloApp), game/scene (GameLayer).
//
// One at a time, like Harness. The destructor ends the scene, drops the
// bridge's callbacks and the game's catalogue, and destroys the application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Harness.h"  // Required for: Harness (base class), HarnessOptions

class GameLayer;
class Fish;
class QuilloApp;

namespace desktop {
class Autopilot;
}

namespace qe::test {

struct GameHarnessOptions : HarnessOptions {
  // Runs against the store before the game launches (saved best scores, coins, settings...).
  std::function<void()> prepareStore;
  // Launches the game at once; false lets the test prepare more and call launch().
  bool launch = true;
};

class GameHarness : public Harness {
 public:
  explicit GameHarness(const GameHarnessOptions& options = {});
  ~GameHarness() override;

  // Launches the application (once).
  void launch();

  // The application object (nullptr before launch).
  QuilloApp* app() const { return _app.get(); }
  GameLayer* layer() const;
  Fish* fish() const;

  // A tap in the middle of the play area (above the banner strip).
  void tapPlay(int id = 0);
  // Steps frames until pred() holds (checked after each frame) or maxFrames
  // pass; returns the frames stepped, or -1 when pred never held.
  int stepUntil(const std::function<bool()>& pred, int maxFrames);

  // Steps frames with the autopilot playing (no restarts) until pred() holds
  // or maxFrames pass; returns the frames stepped, or -1.
  int autoplayUntil(const std::function<bool()>& pred, int maxFrames);

  // Files the audio engine was asked to play, oldest first, and how often one was.
  std::vector<std::string> playedSounds() const;
  int countPlayed(const std::string& file) const;
  void clearPlayedSounds();

 private:
  std::unique_ptr<QuilloApp> _app;
  std::unique_ptr<desktop::Autopilot> _autopilot;
  bool _launched = false;
};

}  // namespace qe::test
