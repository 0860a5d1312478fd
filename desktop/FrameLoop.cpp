/*
 * Turns real time into fixed director ticks and draws, and builds the windowed and headless runs
 * on top. In a window, each pass of the loop polls events and gives a clock reading to
 * FrameStep::run, which asks the accumulator how many ticks are due, runs them and draws; the loop
 * then sleeps off the time left. The headless run leaves the accumulator out and ticks once per
 * pass, so its tick count does not depend on timing. The director's animation interval is read
 * once as a run starts, so it has to be set before then.
 */
#include "desktop/FrameLoop.h"

#include <cctype>  // Required for: isdigit

#include <SDL.h>  // Required for: SDL_GetPerformanceCounter, SDL_Delay

#include <algorithm>
#include <chrono>  // Required for: std::chrono::duration (the sleep)
#include <cmath>   // Required for: std::floor
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>  // Required for: std::this_thread::sleep_for

#include "desktop/InputMapper.h"
#include "desktop/PlayerKeys.h"
#include "desktop/Window.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"

namespace desktop {

int FixedStepAccumulator::advance(double elapsedSeconds) {
  if (elapsedSeconds > 0) _pending += elapsedSeconds;
  // A hair of tolerance so that exactly one step of real time gives one tick.
  int ticks = static_cast<int>(std::floor(_pending / _step + 1e-9));
  // Only more than the limit counts as a stall. With a limit of 4, 0.1 s at 1/60 is 6 ticks: 4 are
  // returned and the fraction goes too, while exactly 4 ticks keep their remainder.
  if (ticks > _maxTicks) {
    _pending = 0.0;  // drop the backlog of a stall
    return _maxTicks;
  }
  _pending -= ticks * _step;
  // The tolerance can grant a tick when the pending time is a hair short of a whole step, which
  // would leave a tiny negative remainder.
  if (_pending < 0) _pending = 0;
  return ticks;
}

// _accumulator is built from _interval, so _interval has to stay declared before it in the class:
// members are initialised in declaration order.
FrameStep::FrameStep(long long maxTicks, bool interpolate)
    : _interval(qe::Director::getInstance()->getAnimationInterval()),
      _accumulator(_interval, FrameLoop::kMaxCatchUpTicks),
      _maxTicks(maxTicks),
      _interpolate(interpolate) {
  // The first run() passes 0 elapsed seconds, so this full step is what makes its one tick due.
  _accumulator.primeOneTick();
}

bool FrameStep::run(double now, const std::function<void()>& draw) {
  // Before the first frame _last holds no clock reading, and now may count from an arbitrary
  // origin, so their difference is used only once _started is set.
  const int due = _accumulator.advance(_started ? now - _last : 0.0);
  _started = true;
  _last = now;
  bool drawn = false;
  runFrameGuarded([&] {
    qe::Director* director = qe::Director::getInstance();
    int ran = 0;
    // The limit is tested before each tick, so a batch cannot overrun it: with a limit of 10, 9
    // ticks done and 4 due, one runs.
    for (; ran < due && !finished(); ++ran) {
      // Counted before the tick runs, so a tick that throws still brings a limited run closer to
      // its end.
      ++_ticks;
      director->tick();
      if (_interpolate) _interpolation.recordTick(director->getRunningScene());
    }
    // Waits for a first tick, as nothing has been recorded before it. With 0.005 s pending at an
    // interval of 1/60 s, alpha is 0.3.
    if (_interpolate && _ticks > 0) {
      // What the last tick left, drawn as far towards it from the one before
      // as real time has gone past the last tick.
      const float alpha =
          finished() ? 1.0f : static_cast<float>(_accumulator.pending() / _interval);
      _interpolation.drawBetween(alpha, draw);
      // Set after the draw, so a frame that throws while ticking or drawing reports false.
      drawn = true;
    } else if (ran > 0) {
      draw();  // blocks for vsync when the renderer has it
      drawn = true;
    }
  });
  return drawn;
}

long long FrameLoop::run(long long maxTicks) {
  const double interval = qe::Director::getInstance()->getAnimationInterval();
  FrameStep step(maxTicks, _interpolate);
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto seconds = [frequency] {
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
  };
  bool shown = false;
  // With interpolation a frame is drawn at every display refresh.
  double refresh = interval;
  // If SDL cannot tell the rate, refresh stays at the tick interval. A 144 Hz display gives about
  // 6.9 ms; a 30 Hz one still gives the tick interval, the smaller of the two.
  if (SDL_DisplayMode mode;
      _interpolate && SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refresh = std::min(interval, 1.0 / mode.refresh_rate);
  while (!_window.quitRequested() && !step.finished()) {
    _window.pollEvents();
    const double now = seconds();
    // The callback waits for the first frame that really drew, so a first frame lost to an
    // exception does not set it off.
    if (step.run(now, [this] { _window.drawFrame(); }) && !shown) {
      shown = true;
      if (_firstFrame) _firstFrame();
    }
    if (_window.isMinimised()) {
      SDL_Delay(10);
      continue;
    }
    // Sleep until the next refresh or tick is due (what the frame's work took counts towards it).
    const double wait =
        std::min(step.untilNextTick(), _interpolate ? refresh : interval) - (seconds() - now);
    // At 60 ticks per second with 5 ms pending, a 144 Hz refresh and 3 ms of work, the wait is
    // min(11.7, 6.9) - 3, about 3.9 ms. It is zero or less when the work or vsync used up the
    // time.
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return step.ticks();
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

bool parseWindowSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  // Leaves one to four characters on each side of the x, so the std::stoi calls below cannot
  // overflow. For "640x960", x is 3 and size minus x is 4.
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 4 || text.size() - x > 5)
    return false;
  // Also turns down signs, spaces and a second x. The cast matters because isdigit is undefined
  // for negative char values.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
  if (w < 100 || h < 100 || w > 8192 || h > 8192) return false;
  // Written only after every check has passed, so a rejected text leaves the caller's values
  // alone.
  width = w;
  height = h;
  return true;
}

void runFrameGuarded(const std::function<void()>& frame) {
  try {
    frame();
  } catch (const std::exception& e) {
    qe::logOnce(qe::LogLevel::Error, std::string("FRAME: exception escaped a frame: ") + e.what());
  } catch (...) { qe::logOnce(qe::LogLevel::Error, "FRAME: exception escaped a frame"); }
}

int runWindowed(const RunSettings& run) {
  WindowConfig config;
  config.backEnd = run.backEnd;
  // Both sizes must be given for either to count; fitScreen is then turned off.
  if (run.windowWidth > 0 && run.windowHeight > 0) {
    config.width = run.windowWidth;
    config.height = run.windowHeight;
    config.fitScreen = false;
  }
  std::unique_ptr<Window> window = Window::open(config);
  if (!window) {
    std::fprintf(stderr,
                 "quillo: no window could open (no display?); try --headless or --screenshot "
                 "FILE\n");
    return 1;
  }
  qe::Director::getInstance()->setFrameSize(static_cast<float>(window->frameWidth()),
                                            static_cast<float>(window->frameHeight()));
  InputMapper input;
  // The window hands mouse and finger events over in frame pixels, so the
  // mapper sees a window of the frame's size.
  input.setWindowSize(window->frameWidth(), window->frameHeight());
  input.enableGameControllers();
  // The callback holds input by reference, so input has to outlive the loop that polls the events.
  window->addEventCallback([&input](const SDL_Event& event) { return input.handleEvent(event); });
  window->addEventCallback(handlePlayerKey);
  FrameLoop(*window, run.firstFrame, run.interpolate).run(run.frames);
  return 0;
}

int runHeadless(const RunSettings& run) {
  qe::Director* director = qe::Director::getInstance();
  std::unique_ptr<qe::SoftwareRenderer> renderer;
  // A firstFrame callback needs a renderer even without draw, because frame 0 is drawn for it.
  if (run.draw || run.firstFrame) {
    const qe::Size frame = director->getFrameSize();
    renderer =
        qe::SoftwareRenderer::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
    if (!renderer) return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::duration<double> interval(director->getAnimationInterval());
  // A negative frame count runs no frames here, since there is no window whose closing could end
  // the run.
  for (long long i = 0; i < run.frames && !(run.quitRequested && run.quitRequested()); ++i) {
    // Each frame's due time is counted from the start, not from the frame before, so lateness does
    // not add up: at 60 per second, frame 90 is due 1.5 s after the start.
    if (run.realtime)
      std::this_thread::sleep_until(start +
                                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        interval * static_cast<double>(i)));
    runFrameGuarded([&] {
      director->tick();
      if (renderer && (run.draw || i == 0)) qe::drawRunningScene(*renderer);
      if (i == 0 && run.firstFrame) run.firstFrame();
    });
  }
  return 0;
}

int runScreenshot(const RunSettings& run, const std::string& file) {
  runHeadless(run);
  if (!qe::saveSceneScreenshot(file)) return 1;
  std::fprintf(stderr, "quillo: wrote %s\n", file.c_str());
  return 0;
}

}  // namespace desktop
