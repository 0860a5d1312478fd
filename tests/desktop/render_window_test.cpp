// The desktop window on SDL's dummy video driver (no display): the choice of
// its back end, drawing through it and letterboxing, window keys, the application life cycle, event callbacks; and
// the fixed-step accumulator and the frame step of the frame loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <fstream>

#include "desktop/FrameLoop.h"
#include "desktop/GlProbe.h"
#include "desktop/Window.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/WindowBackEnd.h"
#include "engine/render/sdl/WindowSurfaceRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "tests/engine/render_fixture.h"
#include "tests/support/Harness.h"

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

// The frame step of the window and of the page, with a node that moves one
// unit a tick: at 120 refreshes a second it ticks 60 times a second; with
// interpolation every refresh draws, each half a unit on from the one before
// (no frame shown twice), without it only the refreshes that ticked draw, a
// unit apart. A stall runs only the catch-up ticks, time skipped (a hidden
// page) none, and the frame that ends a run of N ticks shows tick N as it is.
TEST(FrameStep, TicksSixtyTimesASecondAndDrawsEveryRefreshBetweenTheLastTwoTicks) {
  for (const bool interpolate : {true, false}) {
    SCOPED_TRACE(interpolate ? "interpolating" : "drawing the ticks only");
    Harness h;
    Node* node = Node::create();
    h.scene()->addChild(node);
    Director* director = Director::getInstance();
    const int hook = director->addFrameHook(
        FramePhase::Input, [node](float) { node->setPositionX(node->getPositionX() + 1.0f); });
    desktop::FrameStep step(130, interpolate);
    std::vector<float> drawn;
    const auto draw = [&] { drawn.push_back(node->getPositionX()); };
    const double refresh = 1.0 / 120.0;
    double now = 1000.0;
    for (int i = 0; i < 240; ++i, now += refresh) step.run(now, draw);
    EXPECT_NEAR(step.ticks(), 120, 1);
    EXPECT_EQ(drawn.size(), interpolate ? 240u : static_cast<std::size_t>(step.ticks()));
    // The first tick has no tick before it to start from.
    for (std::size_t i = 3; i < drawn.size(); ++i)
      ASSERT_NEAR(drawn[i] - drawn[i - 1], interpolate ? 0.5f : 1.0f, 1e-3f) << "frame " << i;

    const long long before = step.ticks();
    step.run(now + 1.0, draw);  // a second without a frame
    EXPECT_EQ(step.ticks(), before + desktop::FrameLoop::kMaxCatchUpTicks);
    now += 60.0;
    step.skipTo(now);  // a minute hidden
    step.run(now + 0.001, draw);
    EXPECT_EQ(step.ticks(), before + desktop::FrameLoop::kMaxCatchUpTicks);

    for (int i = 0; i < 100 && !step.finished(); ++i) step.run(now += refresh, draw);
    EXPECT_TRUE(step.finished());
    EXPECT_EQ(step.ticks(), 130);
    EXPECT_EQ(drawn.back(), 130.0f) << "the last frame is not the last tick";
    step.run(now + 1.0, draw);
    EXPECT_EQ(step.ticks(), 130);
    EXPECT_EQ(node->getPositionX(), 130.0f);
    director->removeFrameHook(hook);
  }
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
    desktop::WindowConfig config;
    config.fitScreen = false;  // the dummy screen, 1024 x 768, is smaller than the window
    window = desktop::Window::open(config);
    if (!window) GTEST_SKIP() << "the dummy video driver gives no window";
  }
  std::unique_ptr<desktop::Window> window;
};

// 640 x 960 does not fit a 768-pixel-high screen: the window opens smaller,
// its shape kept, with room left for the panels.
TEST_F(WindowTest, TheDefaultSizeShrinksToFitTheScreenShapeKept) {
  window.reset();
  window = desktop::Window::open();
  ASSERT_TRUE(window);
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  ASSERT_LT(usable.h, 960) << "the dummy screen is small";
  EXPECT_LE(window->frameHeight(), usable.h);
  EXPECT_NEAR(static_cast<double>(window->frameWidth()) / window->frameHeight(), 640.0 / 960.0,
              0.01);
}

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

TEST_F(WindowTest, WithoutAGpuTheEnginesRasteriserDrawsIntoTheWindowSurface) {
  // The dummy driver has no accelerated renderer: never SDL's software one.
  EXPECT_NE(dynamic_cast<WindowSurfaceRenderer*>(&window->renderer()), nullptr);
  scene()->addChild(LayerColor::create(Color4B(200, 200, 200, 255)));
  scene()->addChild(LayerColor::create(Color4B(0, 0, 0, 128)));  // a dimming backdrop
  window->drawFrame();
  SDL_Surface* shown = SDL_GetWindowSurface(window->sdlWindow());
  ASSERT_NE(shown, nullptr);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(static_cast<Uint32*>(shown->pixels)[480 * shown->pitch / 4 + 320], shown->format, &r,
             &g, &b);
  EXPECT_TRUE(colorNear(Color4B(r, g, b, 255), Color4B(100, 100, 100, 255)));
}

TEST_F(WindowTest, ResizingLetterboxesTheWholeFrameAndEventsFollowIt) {
  auto* surface = dynamic_cast<WindowSurfaceRenderer*>(&window->renderer());
  ASSERT_NE(surface, nullptr);
  // A window twice as wide as the frame's shape: the frame keeps its shape,
  // centred between bars, and still shows the whole visible area.
  SDL_SetWindowSize(window->sdlWindow(), 1280, 960);
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e)) window->handleEvent(e);
  scene()->addChild(LayerColor::create(Color4B(10, 200, 30, 255)));
  window->drawFrame();
  SDL_Surface* shown = SDL_GetWindowSurface(window->sdlWindow());
  ASSERT_NE(shown, nullptr);
  if (shown->w != 1280) GTEST_SKIP() << "the dummy driver did not resize the window";
  EXPECT_EQ(surface->viewport().x, 320);  // bars of 320 pixels on each side
  EXPECT_EQ(surface->viewport().w, 640);
  EXPECT_EQ(surface->viewport().h, 960);
  auto at = [shown](int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(static_cast<Uint32*>(shown->pixels)[y * shown->pitch / 4 + x], shown->format, &r, &g,
               &b);
    return Color4B(r, g, b, 255);
  };
  EXPECT_TRUE(colorNear(at(100, 480), Color4B::BLACK));
  EXPECT_TRUE(colorNear(at(640, 480), Color4B(10, 200, 30, 255)));
  EXPECT_EQ(window->renderer().outputWidth(), 640);  // the game's frame is unchanged

  // A click in the middle of the window is the middle of the frame; a finger
  // at the window's right edge is at the frame's right edge.
  std::vector<SDL_Event> seen;
  window->addEventCallback([&seen](const SDL_Event& ev) {
    seen.push_back(ev);
    return false;
  });
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.x = 640;
  click.button.y = 480;
  window->handleEvent(click);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.75f;
  finger.tfinger.y = 0.5f;
  window->handleEvent(finger);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].button.x, 320);
  EXPECT_EQ(seen[0].button.y, 480);
  EXPECT_FLOAT_EQ(seen[1].tfinger.x, 1.0f);
  EXPECT_FLOAT_EQ(seen[1].tfinger.y, 0.5f);
}

TEST(WindowBackEnds, TheChoiceAndTheDriversThatDrawOnTheCpu) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SdlSubsystem video(SDL_INIT_VIDEO);
  ASSERT_TRUE(video.ok());
  WindowOwner sdlWindow(SDL_CreateWindow("t", 0, 0, 64, 96, 0));
  ASSERT_TRUE(sdlWindow);
  {
    WindowRenderer gpu = createWindowRenderer(sdlWindow.get(), 64, 96, false, WindowBackEnd::Gpu);
    EXPECT_EQ(gpu.renderer, nullptr);  // no accelerated renderer, and no stand-in for one
    EXPECT_NE(gpu.description.find("no accelerated renderer"), std::string::npos);
  }
  WindowRenderer automatic =
      createWindowRenderer(sdlWindow.get(), 64, 96, false, WindowBackEnd::Auto);
  EXPECT_NE(dynamic_cast<WindowSurfaceRenderer*>(automatic.renderer.get()), nullptr);
  EXPECT_NE(automatic.description.find("rasteriser"), std::string::npos);
  EXPECT_NE(automatic.description.find("no GPU"), std::string::npos);

  for (const char* cpu : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Google SwiftShader",
                          "Software Rasterizer"})
    EXPECT_TRUE(isCpuGlRenderer(cpu)) << cpu;
  for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                          "AMD Radeon RX 6600 (radeonsi)", "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
    EXPECT_FALSE(isCpuGlRenderer(gpu)) << gpu;
}

// The probe's child: its one line is the answer; an error, more lines or no
// answer in time give none (a child that hangs is killed at the time limit).
TEST(WindowBackEnds, TheGlDriverIsAskedInAChildProcess) {
  const std::string dir = ::testing::TempDir();
  struct Case {
    const char* name;
    const char* script;
    std::string answer;
  } cases[] = {
      {"answers", "echo \"opengl: llvmpipe (LLVM 15.0.6, 256 bits)\"",
       "opengl: llvmpipe (LLVM 15.0.6, 256 bits)"},
      {"fails", "echo \"opengl: llvmpipe\"; exit 1", ""},
      {"two lines", "echo one; echo two", ""},
      {"hangs", "echo -n opengl; exec sleep 30", ""},
  };
  for (const Case& c : cases) {
    const std::string program = dir + "/probe-" + std::to_string(&c - cases);
    std::ofstream(program) << "#!/bin/sh\n[ \"$1\" = --probe-gl ] || exit 3\n" << c.script << "\n";
    ASSERT_EQ(std::system(("chmod +x " + program).c_str()), 0);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop::probeGlRenderer(program, 300), c.answer) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5)) << c.name;
  }
  EXPECT_EQ(desktop::probeGlRenderer(dir + "/no-such-program", 300), "");
  // The game itself on the dummy video driver has no accelerated renderer to report.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_EQ(desktop::probeGlRenderer(std::string(QUILLO_BINARY_DIR) + "/quillo", 5000), "");
}

class SdlRendererTest : public DrawingTest {};

TEST_F(SdlRendererTest, TranslucentSolidColoursBlendAndResizingLetterboxes) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SdlSubsystem video(SDL_INIT_VIDEO);
  ASSERT_TRUE(video.ok());
  WindowOwner sdlWindow(SDL_CreateWindow("t", 0, 0, 640, 960, SDL_WINDOW_RESIZABLE));
  ASSERT_TRUE(sdlWindow);
  // SDL's software renderer stands in for a GPU's here (the only one the dummy driver has).
  auto renderer = SdlRenderer::createForWindow(sdlWindow.get(), 640, 960, false, true);
  ASSERT_NE(renderer, nullptr);
  scene()->addChild(LayerColor::create(Color4B(200, 200, 200, 255)));
  scene()->addChild(LayerColor::create(Color4B(0, 0, 0, 128)));
  drawRunningScene(*renderer);
  SurfaceOwner shot = renderer->readPixels();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(
      colorNear(pixelAt(shot.get(), shot->w / 2, shot->h / 2), Color4B(100, 100, 100, 255)));
  // SDL's software back end blends plain-colour rectangles by itself; the GPU ones
  // use the draw blend mode, which the frame's clear must leave blending.
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(renderer->sdlRenderer(), &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
  EXPECT_TRUE(renderer->glRendererString().empty());  // not drawing through GL

  SDL_SetWindowSize(sdlWindow.get(), 1280, 960);
  SDL_PumpEvents();
  drawRunningScene(*renderer);
  SDL_Rect viewport;
  float sx = 0, sy = 0;
  SDL_RenderGetViewport(renderer->sdlRenderer(), &viewport);
  SDL_RenderGetScale(renderer->sdlRenderer(), &sx, &sy);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer->sdlRenderer(), &outW, &outH);
  if (outW != 1280) GTEST_SKIP() << "the dummy driver did not resize the window";
  EXPECT_FLOAT_EQ(sx, 1.0f);
  EXPECT_EQ(viewport.w, 640);
  EXPECT_EQ(viewport.x, 320);
  EXPECT_EQ(renderer->outputWidth(), 640);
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
