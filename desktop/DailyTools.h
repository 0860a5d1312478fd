// DailyTools: the desktop's tools for daily levels, run instead of the game
// from the command line. --daily-preview DATE draws the whole level of a day
// as one long strip (each space of the list tinted and numbered, every column
// pair with its motion drawn as faint copies along its path, the finish
// portal, the day's themes and the fish in the day's dressing) into a PNG and
// prints the day's list, length, day value and dressing. --verify-daily FROM
// TO flies every distinct level of the days FROM to TO with the DailyVerifier
// and prints one line per day and a summary. Both boot the game headless on
// a memory store with no network and no platform SDK (ToolGame), so nothing
// saved is touched; the day follows the local calendar (TZ).
// Depends on: desktop (Options, DailyVerifier, ServerTime), engine (Director,
// Store, HttpClient, audio, SceneRenderer, SoftwareRenderer), game (QuilloApp,
// GameLayer, SpecialPlatform).
//
// Main thread only; one tool per process.
#pragma once

#include <ctime>
#include <memory>
#include <string>

class GameLayer;
class QuilloApp;

namespace desktop {

class Options;

// The game booted headless for a tool: memory store, silent audio, every
// HTTP request failing at once, no SDK peer.
class ToolGame {
 public:
  ToolGame();
  ~ToolGame();
  ToolGame(const ToolGame&) = delete;
  ToolGame& operator=(const ToolGame&) = delete;

  // False when the game did not start.
  bool boot();
  GameLayer* layer() const;
  void step(int frames = 1);

 private:
  std::unique_ptr<QuilloApp> _app;
};

// A local date "YYYY-MM-DD" (or any form --server-time takes that names a
// fixed time) as a time; false with a message otherwise.
bool parseDay(const std::string& text, std::time_t& out, std::string& error);
// "YYYY-MM-DD" of t in the local calendar.
std::string dayText(std::time_t t);

// The command-line tools; return the process status.
int runDailyPreview(const Options& options);
int runVerifyDaily(const Options& options);

}  // namespace desktop
