// Replay: recording and replaying a session's touches. A recording holds the
// random seed, the saved values the game started from, every touch phase
// with the frame it was delivered in, and what the session ended with (its
// final score and coin texts and the frames of its hits), in a small line
// format:
//
//   quillo-replay 1
//   seed 12345
//   time 1767225600             (the clock at launch, seconds since the epoch)
//   saved coins 10              (one line per saved value, see ReplaySaved)
//   touch 120 began 0 160 240   (frame, phase, touch id, x, y in design units)
//   end 950                     (the last frame, at most limits::kMaxReplayFrames)
//   expect scoreText ql7
//   expect coinsText ql17
//   expect hits 812
//   expect look hat=tophat glasses=baseglasses fin=basefin skin=baseskin bg=base fg=base
//
// Recorder listens first of all touch listeners (without claiming anything
// away from the others); Replayer injects the recorded phases so that each is
// delivered in the frame it was recorded in.
// Depends on: engine app (Director frame hooks), input (EventDispatcher,
// listeners), store; game data (SaveHelper).
//
// Engine thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qe {
class EventListenerTouchOneByOne;
}

namespace desktop {

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

struct RecordedTouch {
  std::uint64_t frame = 0;
  TouchPhase phase = TouchPhase::BEGAN;
  int id = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct Recording {
  std::uint32_t seed = 0;
  // The clock at launch (seconds since the epoch); 0 when not recorded.
  std::int64_t startTime = 0;
  // Saved values by name: "coins", "bestScore", "extremeBestScore", "difficulty",
  // "is8BitEnabled", "fishLevel", "hat", "glasses", "fin", "skin", "bg", "fg",
  // "halloweenLastYear", "christmasLastPreset", "plays", "mission", "item:ID".
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<RecordedTouch> touches;
  std::uint64_t endFrame = 0;
  // What the session ended with ("scoreText", "coinsText", "hits", "look").
  std::vector<std::pair<std::string, std::string>> expected;

  std::string toText() const;
  // false with a one-line error ("line 3: ...") when the text is not a recording.
  static bool parse(const std::string& text, Recording& out, std::string& error);
  const std::string* expectedValue(const std::string& name) const;
};

// Reads the saved values a replay must start from out of the current store:
// the balance, the bests, the settings and prop strings, the seasonal
// presets' keys, the run count, the mission record and every item's state
// ("item:" and the identifier).
std::vector<std::pair<std::string, std::string>> captureSavedValues();
// What the fish and the scene wear, from the prop strings: "hat=... glasses=...
// fin=... skin=... bg=... fg=..." (a default by its name, "basehat" and so on).
std::string captureLook();
// Writes them into the current store (with their digests), then flushes.
void applySavedValues(const std::vector<std::pair<std::string, std::string>>& saved);

// Records every touch phase delivered from now on into recording.touches.
class Recorder {
 public:
  explicit Recorder(Recording& recording) : _recording(recording) {}
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void start();
  void stop();

 private:
  void _add(TouchPhase phase, int id, float x, float y);
  Recording& _recording;
  qe::EventListenerTouchOneByOne* _listener = nullptr;
};

// Feeds recording.touches back into the touch path, frame by frame.
class Replayer {
 public:
  explicit Replayer(const Recording& recording) : _recording(recording) {}
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  // Injects what belongs to the coming frame now, then after every frame.
  void start();
  void stop();
  // Every touch has been handed to the dispatcher.
  bool finished() const { return _next >= _recording.touches.size(); }

 private:
  void _injectFor(std::uint64_t frame);
  const Recording& _recording;
  std::size_t _next = 0;
  int _hook = 0;
};

}  // namespace desktop
