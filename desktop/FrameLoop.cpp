#include "desktop/FrameLoop.h"

#include <SDL.h>  // Required for: SDL_GetPerformanceCounter, SDL_Delay

#include <cmath>  // Required for: std::floor
#include <exception>
#include <memory>
#include <string>

#include "desktop/InputMapper.h"
#include "desktop/Window.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"

namespace desktop {

int FixedStepAccumulator::advance(double elapsedSeconds) {
  if (elapsedSeconds > 0) _pending += elapsedSeconds;
  // A hair of tolerance so that exactly one step of real time gives one tick.
  int ticks = static_cast<int>(std::floor(_pending / _step + 1e-9));
  if (ticks > _maxTicks) {
    _pending = 0.0;  // drop the backlog of a stall
    return _maxTicks;
  }
  _pending -= ticks * _step;
  if (_pending < 0) _pending = 0;
  return ticks;
}

long long FrameLoop::run(long long maxTicks) {
  qe::Director* director = qe::Director::getInstance();
  FixedStepAccumulator accumulator(director->getAnimationInterval(), kMaxCatchUpTicks);
  accumulator.primeOneTick();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  long long ticks = 0;
  while (!_window.quitRequested() && (maxTicks < 0 || ticks < maxTicks)) {
    _window.pollEvents();
    const Uint64 now = SDL_GetPerformanceCounter();
    int due = accumulator.advance(static_cast<double>(now - last) / frequency);
    last = now;
    try {
      for (int i = 0; i < due && (maxTicks < 0 || ticks < maxTicks); ++i) {
        ++ticks;
        director->tick();
      }
      if (due > 0) _window.drawFrame();  // blocks for vsync when the renderer has it
    } catch (const std::exception& e) {
      // Nothing thrown inside a frame leaves the loop; the frame is lost.
      qe::logOnce(qe::LogLevel::Error,
                  std::string("FRAME: exception escaped a frame: ") + e.what());
    }
    if (due == 0) {
      // Ahead of the next tick: give the time back instead of spinning.
      const double wait = director->getAnimationInterval() - accumulator.pending();
      SDL_Delay(wait > 0.002 ? 1 : 0);
    }
    if (_window.isMinimised()) SDL_Delay(10);
  }
  return ticks;
}

bool runInWindow(long long maxTicks) {
  std::unique_ptr<Window> window = Window::open();
  if (!window) return false;
  qe::Director::getInstance()->setFrameSize(static_cast<float>(window->frameWidth()),
                                            static_cast<float>(window->frameHeight()));
  InputMapper input;
  // The window hands mouse and finger events over in frame pixels (SDL maps
  // them through the letterbox), so the mapper sees a window of the frame's size.
  input.setWindowSize(window->frameWidth(), window->frameHeight());
  input.enableGameControllers();
  window->addEventCallback([&input](const SDL_Event& event) { return input.handleEvent(event); });
  FrameLoop(*window).run(maxTicks);
  return true;
}

}  // namespace desktop
