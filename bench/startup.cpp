// Start-up to the first drawn frame: the game's application launches (search
// paths, design resolution, all five sprite sheets with their textures, fonts,
// sounds preloaded into the silent engine, the scene and its panels), one tick
// runs, and the frame is drawn by the software back end at 640 x 960. Caches
// are emptied before each run so every sheet is read and decoded again; the
// headless harness around the game is made and torn down outside the timing.
// Target: <= 300 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/BitmapFont.h"
#include "engine/render/TextureCache.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/GameHarness.h"

namespace {

using namespace qe;

void emptyCaches() {
  SpriteFrameCache::getInstance()->removeSpriteFrames();
  TextureCache::getInstance()->removeAllTextures();
  BitmapFont::purgeCache();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  std::size_t frames = 0, textures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptyCaches();
    test::GameHarnessOptions options;
    options.launch = false;
    auto harness = std::make_unique<test::GameHarness>(options);
    state.ResumeTiming();

    harness->launch();
    harness->step(1);
    auto renderer = SoftwareRenderer::create(640, 960);
    drawRunningScene(*renderer);
    benchmark::DoNotOptimize(renderer->stats().triangles);

    state.PauseTiming();
    frames = SpriteFrameCache::getInstance()->size();
    textures = TextureCache::getInstance()->size();
    renderer.reset();
    harness.reset();
    state.ResumeTiming();
  }
  state.counters["sprite_frames"] = static_cast<double>(frames);
  state.counters["textures"] = static_cast<double>(textures);
  emptyCaches();
}
BENCHMARK(BM_StartupToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
