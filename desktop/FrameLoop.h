// FrameLoop: the three ways the host runs frames (in a window, headless, and
// headless ending in a screenshot), each frame behind the same guard so that
// no exception crosses the loop; and FrameStep, the one frame of real time,
// ticks and drawing that the window's loop and the web page's animation-frame
// callback both run.
// A window or a page ticks at exactly the director's animation interval (60
// per second) whatever the display's refresh rate, counted by a fixed-step
// accumulator over real time; after a stall at most a few catch-up ticks run
// and the rest of the backlog is dropped. With interpolation (the default of
// runWindowed and of the page) a frame is drawn at every display refresh,
// between the last two ticks (engine/scene/DrawInterpolation); without it the
// frame is drawn once after each batch of ticks. The window's loop sleeps
// until the next refresh or tick is due; the browser calls the page's step
// once per refresh. Depends on: desktop/Window.h,
// engine/render/sdl/WindowBackEnd.h, engine/app/Director.h,
// engine/scene/DrawInterpolation.h, SDL2 (performance counter).
// Engine thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/render/sdl/WindowBackEnd.h"  // Required for: qe::WindowBackEnd
#include "engine/scene/DrawInterpolation.h"   // Required for: qe::DrawInterpolation

namespace desktop {

class Window;

// Turns elapsed real time into a number of fixed steps.
class FixedStepAccumulator {
 public:
  // step in seconds; maxTicks per advance (the catch-up limit).
  FixedStepAccumulator(double step, int maxTicks) : _step(step), _maxTicks(maxTicks) {}
  // Adds elapsed seconds (negative counts as 0) and returns the ticks to run now.
  int advance(double elapsedSeconds);
  // Seconds carried towards the next tick.
  double pending() const { return _pending; }
  void primeOneTick() { _pending = _step; }

 private:
  double _step;
  int _maxTicks;
  double _pending = 0.0;
};

class FrameLoop {
 public:
  static constexpr int kMaxCatchUpTicks = 4;

  // interpolate: every display refresh draws the scene between the last two
  // ticks (DrawInterpolation), not only the refresh after a tick.
  explicit FrameLoop(Window& window, void (*firstFrame)() = nullptr, bool interpolate = false)
      : _window(window), _firstFrame(firstFrame), _interpolate(interpolate) {}
  // Runs until the window is closed, or until maxTicks ticks ran (< 0: no
  // limit). The first tick runs at once. Returns the ticks run.
  long long run(long long maxTicks = -1);

 private:
  Window& _window;
  void (*_firstFrame)();
  bool _interpolate;
};

// One frame of a window or a page: the real time since the previous frame
// becomes the ticks due (at most FrameLoop::kMaxCatchUpTicks, none past the
// run's limit), then the frame is drawn. With interpolation every frame after
// the first tick draws, each changed node as far from its place at the tick
// before towards the last tick's as real time has gone past the last tick;
// without it only a frame that ticked draws. The frame whose ticks end the run
// shows the last tick as it is (no tick follows to move towards). Nothing
// thrown leaves a frame (runFrameGuarded). Made once the game has set the
// director's animation interval.
class FrameStep {
 public:
  // maxTicks: the ticks of the whole run (< 0: no limit).
  FrameStep(long long maxTicks, bool interpolate);
  // The frame at now, in seconds on any steady clock: runs the ticks due and
  // calls draw when there is something to show; true when it drew. The
  // first frame runs one tick at once.
  bool run(double now, const std::function<void()>& draw);
  // The real time up to now is not played (the page was hidden).
  void skipTo(double now) {
    _last = now;
    _started = true;
  }
  long long ticks() const { return _ticks; }
  bool finished() const { return _maxTicks >= 0 && _ticks >= _maxTicks; }
  // Seconds of real time until the next tick is due.
  double untilNextTick() const { return _interval - _accumulator.pending(); }

 private:
  double _interval;
  FixedStepAccumulator _accumulator;
  long long _maxTicks;
  bool _interpolate;
  qe::DrawInterpolation _interpolation;
  long long _ticks = 0;
  bool _started = false;
  double _last = 0.0;
};

// Runs one frame's work (ticks, drawing) so that nothing thrown leaves it:
// the exception is logged once and the frame is lost.
void runFrameGuarded(const std::function<void()>& frame);

// How the frames of a run go.
struct RunSettings {
  long long frames = -1;           // ticks to run; < 0: until the window closes
  bool draw = false;               // headless: draw every frame with the engine's rasteriser
  bool realtime = false;           // headless: pace the frames at the animation interval
  void (*firstFrame)() = nullptr;  // called once the first frame is drawn
  qe::WindowBackEnd backEnd = qe::WindowBackEnd::Auto;  // the window's drawer
  // The window's size in screen coordinates (--window); 0: the default
  // 640 x 960, shrunk to fit the screen when it is smaller.
  int windowWidth = 0, windowHeight = 0;
  std::function<bool()> quitRequested;  // headless: ends the run early when true
  bool interpolate = true;              // window: draw between the last two ticks at every refresh
};

// The windowed run: opens the window (the director's frame becomes its
// drawable size), hands its input events to an InputMapper, and runs a
// FrameLoop until the window closes or run.frames ticks ran. 1 (said on
// stderr) when no window opens, else 0.
int runWindowed(const RunSettings& run);
// Ticks run.frames times as fast as it can (or at the animation interval
// when realtime), drawing off-screen when draw or firstFrame asks. 1 when no
// renderer could be made, else 0.
int runHeadless(const RunSettings& run);
// runHeadless, then the last frame drawn off-screen into a PNG at file (no
// display needed). 1 when the file could not be written.
int runScreenshot(const RunSettings& run, const std::string& file);

// "WxH" (the --window option), each from 100 to 8192; false for anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

// "auto", "gpu" or "software" (the --renderer option); false for anything else.
bool parseWindowBackEnd(const std::string& text, qe::WindowBackEnd& out);

}  // namespace desktop
