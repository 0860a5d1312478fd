// The desktop window on SDL's dummy video driver (no display): drawing through
// its renderer, window keys, the application life cycle, event callbacks; and
// the fixed-step accumulator of the frame loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include "desktop/FrameLoop.h"
#include "desktop/Window.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Layer.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

TEST(FixedStep, TicksFollowRealTimeWithABoundedCatchUp) {
  const double step = 1.0 / 60.0;
  desktop::FixedStepAccumulator acc(step, 4);
  EXPECT_EQ(acc.advance(step * 0.5), 0);
  EXPECT_EQ(acc.advance(step * 0.5), 1);  // two halves make one tick
  // A 144 Hz display: 1 s of frames still gives 60 ticks.
  int ticks = 0;
  for (int i = 0; i < 144; ++i) ticks += acc.advance(1.0 / 144.0);
  EXPECT_NEAR(ticks, 60, 1);
  // A 30 Hz display: two ticks per frame.
  EXPECT_EQ(acc.advance(2 * step), 2);
  // A one-second stall: only the catch-up limit runs, and the backlog is dropped.
  EXPECT_EQ(acc.advance(1.0), 4);
  EXPECT_EQ(acc.advance(0.0), 0);
  EXPECT_EQ(acc.advance(-5.0), 0);  // clocks going backwards add nothing
  acc.primeOneTick();
  EXPECT_EQ(acc.advance(0.0), 1);
}

class LifeCycleApp : public Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
  int background = 0, foreground = 0;
};

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class WindowTest : public DrawingTest {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    window = desktop::Window::open();
    if (!window) GTEST_SKIP() << "the dummy video driver gives no window";
  }
  std::unique_ptr<desktop::Window> window;
};

TEST_F(WindowTest, DrawsTheRunningSceneIntoItsFrame) {
  EXPECT_EQ(window->frameWidth(), 640);
  EXPECT_EQ(window->frameHeight(), 960);
  scene()->addChild(LayerColor::create(Color4B(10, 200, 30, 255)));
  window->drawFrame();
  SurfaceOwner shot = window->renderer().readPixels();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(colorNear(pixelAt(shot.get(), shot->w / 2, shot->h / 2), Color4B(10, 200, 30, 255)));
  EXPECT_EQ(window->renderer().stats().frames, 1);
  EXPECT_EQ(window->renderer().stats().batches, 1);
}

TEST_F(WindowTest, TranslucentSolidColoursBlendOverTheFrame) {
  scene()->addChild(LayerColor::create(Color4B(200, 200, 200, 255)));
  scene()->addChild(LayerColor::create(Color4B(0, 0, 0, 128)));  // a dimming backdrop
  window->drawFrame();
  SurfaceOwner shot = window->renderer().readPixels();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(
      colorNear(pixelAt(shot.get(), shot->w / 2, shot->h / 2), Color4B(100, 100, 100, 255)));
  // SDL's software back end blends plain-colour rectangles by itself; the GPU ones
  // use the draw blend mode, which the frame's clear must leave blending.
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(window->renderer().sdlRenderer(), &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

TEST_F(WindowTest, ResizingLetterboxesTheWholeFrame) {
  // A window twice as wide as the frame's shape: the frame keeps its shape,
  // centred between bars, and still shows the whole visible area.
  SDL_SetWindowSize(window->sdlWindow(), 1280, 960);
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e)) window->handleEvent(e);
  window->drawFrame();
  SDL_Rect viewport;
  float sx = 0, sy = 0;
  SDL_RenderGetViewport(window->renderer().sdlRenderer(), &viewport);
  SDL_RenderGetScale(window->renderer().sdlRenderer(), &sx, &sy);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(window->renderer().sdlRenderer(), &outW, &outH);
  if (outW != 1280) GTEST_SKIP() << "the dummy driver did not resize the window";
  EXPECT_FLOAT_EQ(sx, 1.0f);
  EXPECT_FLOAT_EQ(sy, 1.0f);
  EXPECT_EQ(viewport.w, 640);
  EXPECT_EQ(viewport.h, 960);
  EXPECT_EQ(viewport.x, 320);                        // bars of 320 pixels on each side
  EXPECT_EQ(window->renderer().outputWidth(), 640);  // the game's frame is unchanged
}

TEST_F(WindowTest, FocusAndMinimiseDeliverTheLifeCycleOnce) {
  LifeCycleApp app;
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // already in the background
  EXPECT_EQ(app.background, 1);
  EXPECT_TRUE(window->inBackground());
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));  // still without focus
  EXPECT_EQ(app.foreground, 0);
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(app.foreground, 1);
  EXPECT_FALSE(window->inBackground());
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  window->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(app.background, 2);
  EXPECT_EQ(app.foreground, 2);
}

TEST_F(WindowTest, WindowKeysAndEventCallbacks) {
  AudioEngine::setInstance(nullptr);
  window->handleEvent(keyDown(SDLK_m));
  EXPECT_TRUE(AudioEngine::getInstance()->isMuted());
  window->handleEvent(keyDown(SDLK_m));
  EXPECT_FALSE(AudioEngine::getInstance()->isMuted());

  std::vector<int> calls;
  int first = window->addEventCallback([&](const SDL_Event&) {
    calls.push_back(1);
    return false;
  });
  window->addEventCallback([&](const SDL_Event& e) {
    calls.push_back(2);
    return e.type == SDL_KEYDOWN;
  });
  window->addEventCallback([&](const SDL_Event&) {
    calls.push_back(3);
    return false;
  });
  window->handleEvent(keyDown(SDLK_SPACE));  // the second callback stops the chain
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  window->removeEventCallback(first);
  calls.clear();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  window->handleEvent(quit);
  EXPECT_EQ(calls, (std::vector<int>{2, 3}));
  EXPECT_TRUE(window->quitRequested());

  // The frame loop stops at once when the window was asked to close.
  EXPECT_EQ(desktop::FrameLoop(*window).run(10), 0);
}

}  // namespace
}  // namespace qe::test
