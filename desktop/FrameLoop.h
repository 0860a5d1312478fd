// FrameLoop: the windowed run. Simulation ticks run at exactly the director's
// animation interval (60 per second) whatever the display's refresh rate,
// counted by a fixed-step accumulator over real time; after a stall at most a
// few catch-up ticks run and the rest of the backlog is dropped. The frame is
// drawn once after each batch of ticks. Depends on: desktop/Window.h,
// engine/app/Director.h, SDL2 (performance counter).
// Engine thread only.
#pragma once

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

  explicit FrameLoop(Window& window) : _window(window) {}
  // Runs until the window is closed, or until maxTicks ticks ran (< 0: no
  // limit). The first tick runs at once. Returns the ticks run.
  long long run(long long maxTicks = -1);

 private:
  Window& _window;
};

// The windowed run: opens the window (the director's frame becomes its
// drawable size), hands its input events to an InputMapper, and runs a
// FrameLoop until the window closes or maxTicks ticks ran. False when no
// window opens.
bool runInWindow(long long maxTicks = -1);

}  // namespace desktop
