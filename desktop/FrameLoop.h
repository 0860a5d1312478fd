// FrameLoop: the windowed run. Simulation ticks run at exactly the director's
// animation interval (60 per second) whatever the display's refresh rate,
// counted by a fixed-step accumulator over real time; after a stall at most a
// few catch-up ticks run and the rest of the backlog is dropped. The frame is
// drawn once after each batch of ticks, then the loop sleeps until the next
// tick is due. Depends on: desktop/Window.h, engine/render/sdl/WindowBackEnd.h,
// engine/app/Director.h, SDL2 (performance counter).
// Engine thread only.
#pragma once

#include <string>

#include "engine/render/sdl/WindowBackEnd.h"  // Required for: qe::WindowBackEnd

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

  explicit FrameLoop(Window& window, void (*firstFrame)() = nullptr)
      : _window(window), _firstFrame(firstFrame) {}
  // Runs until the window is closed, or until maxTicks ticks ran (< 0: no
  // limit). The first tick runs at once. Returns the ticks run.
  long long run(long long maxTicks = -1);

 private:
  Window& _window;
  void (*_firstFrame)();
};

// The windowed run: opens the window (the director's frame becomes its
// drawable size), hands its input events to an InputMapper, and runs a
// FrameLoop until the window closes or maxTicks ticks ran; firstFrame (when
// set) is called once the first frame is shown. False when no window opens.
bool runInWindow(qe::WindowBackEnd backEnd, long long maxTicks = -1,
                 void (*firstFrame)() = nullptr);

// "auto", "gpu" or "software" (the --renderer option); false for anything else.
bool parseWindowBackEnd(const std::string& text, qe::WindowBackEnd& out);

}  // namespace desktop
