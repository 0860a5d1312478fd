// GameSession: what the desktop host adds around a game session for players,
// tools and tests: the autopilot (--autoplay), recording (--record FILE) and
// replaying (--replay FILE) the touches of a session, and a JSON summary of
// the game's state at exit (--dump-state). The host calls beforeLaunch()
// before the application object launches, afterLaunch() once the game scene
// runs, and finish() after the last frame; everything in between runs from
// the director's frame hooks, so it works the same in a window and headless.
// Depends on: engine app (Director, frame hooks), base (Clock, Random),
// store; desktop (Autopilot, Replay); game scene (GameLayer), data (SaveHelper).
//
// Engine thread only. One session per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Replay.h"  // Required for: Recording (held by value)

class GameLayer;

namespace desktop {

class Autopilot;
class AttractMode;

struct SessionSettings {
  bool autoplay = false;
  int autoplayGiveUpAtScore = 0;  // > 0: the autopilot lets runs end at this score
  std::string recordFile;         // "" : no recording
  std::string replayFile;         // "" : no replay
  bool dumpState = false;
  bool hasSeed = false;  // a --seed was given
  std::uint32_t seed = 0;
  // Frame-driven engine milliseconds (1000/60 per frame) instead of the wall
  // clock, so that timings inside the game follow frames only.
  bool frameClock = false;
  // Seconds without input on the title before a demonstration run (0: never;
  // not with the autopilot, a recording or a replay).
  int attractIdleSeconds = 0;
};

class GameSession {
 public:
  explicit GameSession(const SessionSettings& settings);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Reads the replay (false with error on a bad file), seeds the shared
  // random generator and, for a replay, replaces the store with a memory
  // store holding the recorded saved values.
  bool beforeLaunch(std::string& error);
  // Installs the frame hooks (autopilot, replay, recorder, clock, hit log).
  void afterLaunch();
  // A replay stops after its recorded end frame: the frames to run, or -1 for no limit.
  long long frameLimit() const;
  // Writes the recording and checks a replay against what was recorded;
  // report gets the lines for the user. Returns the process status: 0, 1
  // when the recording cannot be written, 3 when a replay did not reproduce
  // its recording.
  int finish(std::string& report);

  // The game scene's layer under the running scene, or nullptr.
  static GameLayer* runningLayer();
  // One JSON object with the game's state (the keys of --dump-state).
  std::string stateJson() const;
  // Frames in which a run ended (the play state went from 1 to 2).
  const std::vector<std::uint64_t>& hitFrames() const { return _hitFrames; }
  const Recording& recording() const { return _recording; }

 private:
  void _afterFrame();
  std::string _hitsText() const;

  SessionSettings _settings;
  Recording _recording;
  std::unique_ptr<Recorder> _recorder;
  std::unique_ptr<Replayer> _replayer;
  std::unique_ptr<Autopilot> _autopilot;
  std::unique_ptr<AttractMode> _attract;
  std::vector<std::uint64_t> _hitFrames;
  int _lastState = -1;
  int _hook = 0;
  std::int64_t _startTime = 0;      // the clock at launch, seconds since the epoch
  std::int64_t _elapsedMillis = 0;  // frame milliseconds not yet counted into a fixed "now"
  double _millisCarry = 0.0;
};

}  // namespace desktop
