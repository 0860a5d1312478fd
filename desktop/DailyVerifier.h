// DailyVerifier: proves daily levels passable in the real game scene. For a
// server time it starts that day's mission as the title menu would
// (startDailyMission: dressing, intro, the run in daily mode), lets the
// DailyPlanner tap through the engine's touch path, and watches what the
// game's own physics and contacts make of it: the finish portal reached, or a
// hit. It measures the closest approach to a column body, the highest point
// of the fish and the taps per second, then brings the title screen back for
// the next level. A level the planner cannot pass at five taps a second is
// flown again with faster taps, to tell a level that needs more than five
// taps a second from one that cannot be passed at all.
// Depends on: desktop (DailyPlanner, Autopilot's tap), game scene
// (GameLayer, SpecialPlatform, LogoNode), engine input.
//
// Engine thread only. The caller owns the game and supplies the frame step.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class GameLayer;

namespace desktop {

// What one flight through a day's level showed.
struct DailyFlight {
  std::vector<int> sequence;  // the day's list of column sequences
  int dayValue = 0;
  int levelLength = 0;
  bool passed = false;
  bool tooFast = false;            // passable only with more than five taps a second
  int failedEntry = -1;            // entry of the list where the fish was stopped (-1: none)
  std::string failure;             // empty when passed
  float closestApproach = 0.0f;    // points between the fish's body and a column body
  float highestPoint = 0.0f;       // the fish's highest centre, points above the screen's bottom
  float peakTapsPerSecond = 0.0f;  // most taps within any one second
  float meanTapsPerSecond = 0.0f;
  int frames = 0;
  int taps = 0;
};

class DailyVerifier {
 public:
  using Step = std::function<void()>;  // advances the game by one frame

  DailyVerifier(GameLayer* game, Step step) : _game(game), _step(std::move(step)) {}

  // The day's list for a server time (the level itself is not built).
  std::vector<int> sequenceFor(std::time_t serverTime);
  // Flies the level of that day from the title screen and back.
  DailyFlight fly(std::time_t serverTime);
  // One flight with the given fewest frames between taps.
  DailyFlight flyOnce(std::time_t serverTime, int minFramesBetweenTaps);

  // Five taps a second at 60 frames a second.
  static constexpr int kPlayerTapFrames = 12;
  static constexpr float kMaxTapsPerSecond = 5.0f;

 private:
  bool _backToTitle();

  GameLayer* _game;
  Step _step;
};

// "passed", "FAILED: ..." and the figures of a flight on one line.
std::string describeFlight(const DailyFlight& flight);
// The list as "24,17,19,26,9,2,41".
std::string sequenceText(const std::vector<int>& sequence);

}  // namespace desktop
