// Headless ticks of the whole game while the autopilot plays: normal and
// extreme runs, each run given up at a score so that runs end, the game-over
// panel comes and the autopilot restarts through it. Reports the median and
// the 99th percentile of one tick, and the resident memory before and after
// 100,000 ticks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "desktop/Autopilot.h"
#include "engine/app/Director.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"

namespace {

// Resident set size in kilobytes.
long residentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

void BM_GameTicksAutoplay(benchmark::State& state) {
  const bool extreme = state.range(0) != 0;
  constexpr int kTicks = 100000;
  constexpr int kWarmUp = 3000;
  double median = 0, p99 = 0, worst = 0;
  long rssStart = 0, rssEnd = 0;
  int runs = 0;
  for (auto _ : state) {
    qe::test::GameHarness h;
    GameLayer* game = h.layer();
    game->_extremeMode = extreme;
    desktop::Autopilot::Settings settings;
    settings.giveUpAtScore = 40;
    settings.restartDelayFrames = 90;
    desktop::Autopilot pilot(settings);
    std::vector<double> micros(kTicks);  // touched now, so that it does not count as growth
    int lastState = game->_gameState;
    for (int i = 0; i < kWarmUp + kTicks; ++i) {
      if (i == kWarmUp) rssStart = residentKb();
      const auto begin = std::chrono::steady_clock::now();
      h.step(1);
      pilot.update(game);
      const auto end = std::chrono::steady_clock::now();
      if (i >= kWarmUp)
        micros[static_cast<std::size_t>(i - kWarmUp)] =
            std::chrono::duration<double, std::micro>(end - begin).count();
      if (lastState == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver)
        ++runs;
      lastState = game->_gameState;
    }
    rssEnd = residentKb();
    std::sort(micros.begin(), micros.end());
    median = micros[micros.size() / 2];
    p99 = micros[micros.size() * 99 / 100];
    worst = micros.back();
  }
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  state.counters["max_us"] = worst;
  state.counters["rss_start_kb"] = static_cast<double>(rssStart);
  state.counters["rss_growth_kb"] = static_cast<double>(rssEnd - rssStart);
  state.counters["runs_ended"] = runs;
}

BENCHMARK(BM_GameTicksAutoplay)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("extreme")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
