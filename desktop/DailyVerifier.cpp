/*
 * Flies a day's level in the live game by repeating one cycle: measure, ask the planner, perhaps
 * inject a tap, advance a frame. flyOnce() needs the title screen, which _backToTitle() restores
 * before and after each flight, and it reads success or failure from the game's own state. fly()
 * judges a level from one flight at the player's pace and, if that fails, a second with faster
 * taps. All of it works on the one GameLayer, so flights must run one after another.
 */
#include "desktop/DailyVerifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "desktop/Autopilot.h"
#include "desktop/DailyPlanner.h"
#include "engine/ui/Button.h"
#include "game/daily/SpecialPlatform.h"
#include "game/scene/GameLayer.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

constexpr float kTapX = 160.0f;
constexpr float kTapY = 240.0f;
constexpr int kFramesPerSecond = 60;
// Frames allowed for the intro, the restart curtain and the prize popup.
constexpr int kSettleFrames = 600;
// The fewest frames between taps of the second try: twenty taps a second.
constexpr int kFastTapFrames = 3;

// The entry of the list whose space holds level x `x` (-1 before the first).
int entryAt(const SpecialPlatform* level, float x) {
  // The first space that ends beyond x wins: with ends at 300 and 500, x 300 gives entry 1. An x
  // past the last end gives the last entry, and -1 comes only from an empty list.
  for (std::size_t i = 0; i < level->_spaces.size(); ++i)
    if (x < static_cast<float>(level->_spaces[i].end)) return static_cast<int>(i);
  return static_cast<int>(level->_spaces.size()) - 1;
}

}  // namespace

std::string sequenceText(const std::vector<int>& sequence) {
  std::string out;
  for (int s : sequence) out += (out.empty() ? "" : ",") + std::to_string(s);
  return out;
}

std::string describeFlight(const DailyFlight& f) {
  char figures[200];
  std::snprintf(
      figures, sizeof figures, "closest %.1f  highest %.0f  taps/s %.0f (mean %.2f, %d taps)",
      static_cast<double>(f.closestApproach), static_cast<double>(f.highestPoint),
      static_cast<double>(f.peakTapsPerSecond), static_cast<double>(f.meanTapsPerSecond), f.taps);
  return (f.passed ? std::string("passed  ") : "FAILED (" + f.failure + ")  ") + figures;
}

// Borrows the game's own generator, which writes into the level and reads the server time from the
// game. Both are saved and put back, so a call between flights leaves them unchanged.
std::vector<int> DailyVerifier::sequenceFor(std::time_t serverTime) {
  SpecialPlatform* level = _game->_specialPlatform;
  const int saved = _game->_remoteTimestamp;
  const std::vector<int> before = level->_sequence;
  _game->_remoteTimestamp = static_cast<int>(serverTime);
  level->_generateSequenceFromHash(level->_randomCount);
  std::vector<int> sequence = level->_sequence;
  level->_sequence = before;
  _game->_remoteTimestamp = saved;
  return sequence;
}

bool DailyVerifier::_backToTitle() {
  // Steps the game until the title is ready, up to 600 frames, ten seconds at 60 frames a second.
  // Readiness is tested before each step, so a game already at the title is not advanced.
  for (int i = 0; i < kSettleFrames; ++i) {
    const bool ready =
        _game->_gameState == GameLayer::kStateReady && !_game->_touchLocked && !_game->_dailyMode;
    if (ready) return true;
    // True at frames 60, 180, 300 and so on: the panel gets a second to appear, and each attempt
    // gets two seconds to take effect before the next.
    if (_game->_gameState == GameLayer::kStateOver && i % 120 == 60) {
      _game->restartGame();  // what the game-over panel's tap does
    } else if (_game->_dailyCompleted && i % 120 == 60) {
      // The prize popup's button (it acts when a touch begins) leads back to the title.
      if (auto* button = dynamic_cast<qe::ui::Button*>(_game->_rewardButton);
          button && button->isEnabled()) {
        const qe::Size size = button->getContentSize();
        // The button's centre is in its own coordinates, while the tap needs a place in the world.
        injectTap(button->convertToWorldSpace(qe::Vec2(size.width / 2, size.height / 2)));
      } else if (i > 300) {
        // Without a usable button the game is restarted directly, first at frame 420.
        _game->restartGame();
      }
    }
    _step();
  }
  return false;
}

DailyFlight DailyVerifier::flyOnce(std::time_t serverTime, int minFramesBetweenTaps) {
  DailyFlight flight;
  flight.dayValue = static_cast<int>(SpecialPlatform::getDayValue(static_cast<int>(serverTime)));
  if (!_backToTitle()) {
    flight.failure = "the title screen did not come back";
    return flight;
  }
  // Has to precede startDailyMission(), which builds the level for the time the game holds.
  _game->_remoteTimestamp = static_cast<int>(serverTime);
  _game->_simplifierCounter = 0;
  // A value left from an earlier flight would make the loop below report a pass on its first
  // round.
  _game->_dailyCompleted = false;
  _game->startDailyMission();
  for (int i = 0; i < kSettleFrames && _game->_gameState != GameLayer::kStatePlaying; ++i) _step();
  SpecialPlatform* level = _game->_specialPlatform;
  flight.sequence = level->_sequence;
  flight.levelLength = level->_levelLength - SpecialPlatform::kSequenceLead;
  if (_game->_gameState != GameLayer::kStatePlaying) {
    flight.failure = "the run did not start";
    return flight;
  }

  DailyPlanner::Settings settings;
  settings.minFramesBetweenTaps = minFramesBetweenTaps;
  DailyPlanner planner(settings);
  std::deque<int> recentTaps;  // frames of the taps within the last second
  flight.closestApproach = 1e9f;
  // The frames needed to scroll the whole level plus 600 spare: a length of 2100 gives 1000 + 600.
  // It ends a flight that would otherwise never finish.
  const int limit =
      static_cast<int>(static_cast<float>(flight.levelLength) / DailyPlanner::kLevelStep) + 600;
  // Measuring comes before the exit tests, so the final position counts too. Completion is tested
  // ahead of the playing state, since a finished run may have left that state.
  while (true) {
    const qe::Vec2 fish = DailyPlanner::fishCentre(_game);
    flight.highestPoint = std::max(flight.highestPoint, fish.y);
    flight.closestApproach = std::min(flight.closestApproach, DailyPlanner::clearance(_game));
    if (_game->_dailyCompleted) {
      flight.passed = true;
      break;
    }
    if (_game->_gameState != GameLayer::kStatePlaying || flight.frames > limit) {
      // The fish's leading edge in level coordinates. With the fish at 100 and the container at
      // -500, this is 100 + 15 + 500 = 615.
      const float levelX =
          fish.x + DailyPlanner::kFishRadius - _game->_dailyContainer->getPositionX();
      flight.failedEntry = entryAt(level, levelX);
      const int sequence = flight.failedEntry >= 0
                               ? flight.sequence[static_cast<std::size_t>(flight.failedEntry)]
                               : -1;
      flight.failure = std::string(flight.frames > limit ? "still flying" : "stopped") +
                       " in sequence " + std::to_string(sequence) + " (entry " +
                       std::to_string(flight.failedEntry + 1) + " of " +
                       std::to_string(flight.sequence.size()) + ")";
      break;
    }
    if (planner.shouldTap(_game)) {
      // Injected before the step, so the coming frame can act on it.
      injectTap(qe::Vec2(kTapX, kTapY));
      ++flight.taps;
      recentTaps.push_back(flight.frames);
    }
    // Keeps a window of 60 frames: at frame 100, taps at frame 40 or earlier are dropped. Taps 12
    // frames apart therefore never count more than five.
    while (!recentTaps.empty() && recentTaps.front() <= flight.frames - kFramesPerSecond)
      recentTaps.pop_front();
    flight.peakTapsPerSecond =
        std::max(flight.peakTapsPerSecond, static_cast<float>(recentTaps.size()));
    _step();
    ++flight.frames;
  }
  flight.meanTapsPerSecond =
      flight.frames > 0
          ? static_cast<float>(flight.taps) * kFramesPerSecond / static_cast<float>(flight.frames)
          : 0.0f;
  _backToTitle();
  return flight;
}

DailyFlight DailyVerifier::fly(std::time_t serverTime) {
  DailyFlight flight = flyOnce(serverTime, kPlayerTapFrames);
  // An empty list means the flight ended before the level was read, so a second try would tell
  // nothing about it.
  if (flight.passed || flight.sequence.empty()) return flight;
  // Passable with faster taps than a player's? Then that is what the level needs.
  const DailyFlight fast = flyOnce(serverTime, kFastTapFrames);
  // The shorter gap may be used now and then without exceeding five taps in any second; such a
  // flight still counts as a pass.
  if (fast.passed && fast.peakTapsPerSecond <= kMaxTapsPerSecond) return fast;
  if (fast.passed) {
    // The figures come from the fast flight, while the failed entry and the reason come from the
    // slower one.
    DailyFlight out = fast;
    out.passed = false;
    out.tooFast = true;
    char why[120];
    std::snprintf(why, sizeof why, "needs %.0f taps a second; at five it was %s",
                  static_cast<double>(fast.peakTapsPerSecond), flight.failure.c_str());
    out.failure = why;
    out.failedEntry = flight.failedEntry;
    return out;
  }
  flight.failure = "impassable: " + flight.failure;
  return flight;
}

}  // namespace desktop
