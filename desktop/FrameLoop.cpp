#include "desktop/FrameLoop.h"

#include <SDL.h>  // Required for: SDL_GetPerformanceCounter, SDL_Delay

#include <chrono>  // Required for: std::chrono::duration (the sleep)
#include <cmath>   // Required for: std::floor
#include <exception>
#include <memory>
#include <string>
#include <thread>  // Required for: std::this_thread::sleep_for

#include "desktop/InputMapper.h"
#include "desktop/PlayerKeys.h"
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
  const double interval = director->getAnimationInterval();
  FixedStepAccumulator accumulator(interval, kMaxCatchUpTicks);
  accumulator.primeOneTick();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  long long ticks = 0;
  bool shown = false;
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
      if (due > 0) {
        _window.drawFrame();  // blocks for vsync when the renderer has it
        if (!shown && _firstFrame) _firstFrame();
        shown = true;
      }
    } catch (const std::exception& e) {
      // Nothing thrown inside a frame leaves the loop; the frame is lost.
      qe::logOnce(qe::LogLevel::Error,
                  std::string("FRAME: exception escaped a frame: ") + e.what());
    }
    if (_window.isMinimised()) {
      SDL_Delay(10);
      continue;
    }
    // Sleep until the next tick is due (what the frame's work took counts towards it).
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
    const double wait = interval - accumulator.pending() - spent;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return ticks;
}

bool parseWindowBackEnd(const std::string& text, qe::WindowBackEnd& out) {
  if (text == "auto") {
    out = qe::WindowBackEnd::Auto;
  } else if (text == "gpu") {
    out = qe::WindowBackEnd::Gpu;
  } else if (text == "software") {
    out = qe::WindowBackEnd::Software;
  } else {
    return false;
  }
  return true;
}

bool runInWindow(qe::WindowBackEnd backEnd, long long maxTicks, void (*firstFrame)()) {
  WindowConfig config;
  config.backEnd = backEnd;
  std::unique_ptr<Window> window = Window::open(config);
  if (!window) return false;
  qe::Director::getInstance()->setFrameSize(static_cast<float>(window->frameWidth()),
                                            static_cast<float>(window->frameHeight()));
  InputMapper input;
  // The window hands mouse and finger events over in frame pixels, so the
  // mapper sees a window of the frame's size.
  input.setWindowSize(window->frameWidth(), window->frameHeight());
  input.enableGameControllers();
  window->addEventCallback([&input](const SDL_Event& event) { return input.handleEvent(event); });
  window->addEventCallback(handlePlayerKey);
  FrameLoop(*window, firstFrame).run(maxTicks);
  return true;
}

}  // namespace desktop
