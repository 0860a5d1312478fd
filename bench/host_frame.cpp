// A whole host frame in each scene of the game, as a machine without a GPU
// runs it: the frame's input (the autopilot's taps through the real touch
// path), the tick with the in-process SDK stand-in driven from its frame hook
// (its database in a real file), and the frame drawn at 640 x 960 by the
// engine's rasteriser, the back end such a machine gets. Scenes: the title,
// play on both difficulties, a burst of 30 friends' markers, the shop on each
// page, the coins panel and a daily mission played through.
// Each prints the median, 99th percentile and maximum of the whole frame
// (ms) and of the host tick without the drawing (us), in real time, and the
// frame's median and 99th percentile in the thread's CPU time (steadier on
// a busy machine). In play the host tick is also reported per kind of
// frame, as the p99 and maximum of each: "plain" (nothing below), "tap" (the
// autopilot's touch delivered), "spawn" (a column made), "cull" (a column
// gone off screen) and "pass" (a column passed: the score changes); a frame
// of several kinds counts in each. "frame" is a digest of the last frame's pixels: a change
// that should not change the picture keeps it.
// Targets: frame median <= 0.5 ms, p99 <= 1.5 ms, no frame over 4 ms; host
// tick median <= 4 us, p99 <= 15 us.
#include <benchmark/benchmark.h>

#include <time.h>  // Required for: clock_gettime (thread CPU time)

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Percentiles.h"
#include "desktop/Autopilot.h"
#include "desktop/Options.h"
#include "desktop/sdk/PlatformHost.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/SceneRenderer.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopNode.h"
#include "tests/support/GameHarness.h"

using desktop::PlatformHost;

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The game with the desktop's platform stand-ins around it, and the drawing back end.
class HostRig {
 public:
  explicit HostRig(const std::string& friends = "") {
    qe::test::GameHarnessOptions options;
    options.launch = false;
    options.fileStore = true;
    _harness = std::make_unique<qe::test::GameHarness>(options);
    std::vector<const char*> args = {"quillo", "--offline"};
    if (!friends.empty()) {
      args.push_back("--friends");
      args.push_back(friends.c_str());
    }
    desktop::Options parsed;
    std::string error;
    _ok = parsed.parse(static_cast<int>(args.size()), args.data(), error) &&
          _platform.start(parsed, _harness->dataDir(), error);
    _error = error;
    if (!_ok) return;
    _harness->launch();
    _renderer = qe::SoftwareRenderer::create(640, 960);
    _ok = _renderer && layer();
  }
  ~HostRig() {
    _platform.stop();
    _harness.reset();
  }

  bool ok() const { return _ok; }
  const std::string& error() const { return _error; }
  GameLayer* layer() const { return _harness->layer(); }

  // One frame: tick (input, stand-in, game) and the autopilot, then the drawing.
  void frame(desktop::Autopilot* pilot) {
    GameLayer* game = layer();
    const int columnsMade = game->_columnsGenerated;
    const auto columns = static_cast<int>(game->_columns.size());
    const int score = game->getScore();
    const std::uint64_t taps = pilot ? pilot->taps() : 0;
    const double cpuBegin = threadCpuMillis();
    const auto begin = Clock::now();
    _harness->step(1);
    if (pilot) pilot->update(game);
    const auto ticked = Clock::now();
    qe::drawRunningScene(*_renderer);
    const auto drawn = Clock::now();
    const double cpuEnd = threadCpuMillis();
    if (_measuring) {
      _frameCpuMillis.push_back(cpuEnd - cpuBegin);
      _tickMicros.push_back(std::chrono::duration<double, std::micro>(ticked - begin).count());
      _frameMillis.push_back(std::chrono::duration<double, std::milli>(drawn - begin).count());
      if (pilot) {
        // The autopilot's touch is queued after the tick and delivered in the next one.
        const bool tap = taps != _tapsDelivered;
        _tapsDelivered = taps;
        const int made = game->_columnsGenerated - columnsMade;
        const bool cull = static_cast<int>(game->_columns.size()) < columns + made;
        const bool pass = game->getScore() != score;
        const double tick = _tickMicros.back();
        if (tap) _tickByKind["tap"].push_back(tick);
        if (made > 0) _tickByKind["spawn"].push_back(tick);
        if (cull) _tickByKind["cull"].push_back(tick);
        if (pass) _tickByKind["pass"].push_back(tick);
        if (!tap && made == 0 && !cull && !pass) _tickByKind["plain"].push_back(tick);
      }
    }
  }
  void frames(int n, desktop::Autopilot* pilot = nullptr) {
    for (int i = 0; i < n; ++i) frame(pilot);
  }
  void measure(bool on) { _measuring = on; }

  void report(benchmark::State& state) const {
    const bench::Percentiles frame(_frameMillis), tick(_tickMicros), cpu(_frameCpuMillis);
    state.counters["frames"] = static_cast<double>(_frameMillis.size());
    state.counters["frame_median_ms"] = frame.median;
    state.counters["frame_p99_ms"] = frame.p99;
    state.counters["frame_max_ms"] = frame.max;
    state.counters["frame_cpu_median_ms"] = cpu.median;
    state.counters["frame_cpu_p99_ms"] = cpu.p99;
    state.counters["tick_median_us"] = tick.median;
    state.counters["tick_p99_us"] = tick.p99;
    state.counters["tick_max_us"] = tick.max;
    for (const auto& [kind, ticks] : _tickByKind) {
      const bench::Percentiles each(ticks);
      state.counters[kind + "_n"] = static_cast<double>(ticks.size());
      state.counters[kind + "_median_us"] = each.median;
      if (kind == "plain") state.counters[kind + "_p99_us"] = each.p99;
      state.counters[kind + "_max_us"] = each.max;
    }
    state.counters["triangles"] = _renderer->stats().triangles;
    state.counters["frame"] = static_cast<double>(_renderer->pixelDigest());
  }

 private:
  std::unique_ptr<qe::test::GameHarness> _harness;
  PlatformHost _platform;
  std::unique_ptr<qe::SoftwareRenderer> _renderer;
  std::vector<double> _frameMillis, _tickMicros, _frameCpuMillis;
  std::map<std::string, std::vector<double>> _tickByKind;
  std::uint64_t _tapsDelivered = 0;
  bool _measuring = false;
  bool _ok = false;
  std::string _error;
};

desktop::Autopilot::Settings soakPilot() {
  desktop::Autopilot::Settings s;
  s.giveUpAtScore = 40;
  s.restartDelayFrames = 90;
  return s;
}

// Builds the rig, lets `prepare` bring the scene up, then measures `frames` frames.
void runScene(benchmark::State& state, const std::string& friends,
              const std::function<void(HostRig&)>& prepare, int frames, bool autopilot) {
  for (auto _ : state) {
    HostRig rig(friends);
    if (!rig.ok()) {
      state.SkipWithError(("the host did not start: " + rig.error()).c_str());
      return;
    }
    desktop::Autopilot pilot(soakPilot());
    rig.frames(30);
    if (prepare) prepare(rig);
    rig.measure(true);
    rig.frames(frames, autopilot ? &pilot : nullptr);
    rig.measure(false);
    rig.report(state);
  }
}

void BM_HostFrameTitle(benchmark::State& state) { runScene(state, "", {}, 600, false); }

void BM_HostFramePlay(benchmark::State& state) {
  const bool extreme = state.range(0) != 0;
  runScene(
      state, "", [extreme](HostRig& rig) { rig.layer()->_extremeMode = extreme; }, 3000, true);
}

// Thirty friends on the same score: their markers come in together at the third column.
void BM_HostFrameFriendsBurst(benchmark::State& state) {
  std::string friends;
  for (int i = 0; i < 30; ++i)
    friends +=
        (i ? "," : "") + std::string("Friend") + std::to_string(i) + ":3:" + std::to_string(i % 4);
  runScene(state, friends, {}, 1200, true);
}

void BM_HostFrameShop(benchmark::State& state) {
  const int page = static_cast<int>(state.range(0));
  runScene(
      state, "",
      [page](HostRig& rig) {
        rig.layer()->_logo->didTapShop();
        rig.frames(60);
        rig.layer()->_shop->changeShopPage(page);
        rig.frames(10);
      },
      600, false);
}

void BM_HostFrameCoinsPanel(benchmark::State& state) {
  runScene(
      state, "",
      [](HostRig& rig) {
        rig.layer()->_logo->didTapFreeCoins();
        rig.frames(60);
      },
      600, false);
}

// The day's mission from its start to the end of the run (the autopilot plays it).
void BM_HostFrameDailyMission(benchmark::State& state) {
  runScene(
      state, "", [](HostRig& rig) { rig.layer()->startDailyMission(); }, 2400, true);
}

BENCHMARK(BM_HostFrameTitle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFramePlay)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("extreme")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFrameFriendsBurst)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFrameShop)
    ->Arg(ShopNode::kPageAccessories)
    ->Arg(ShopNode::kPageSkins)
    ->Arg(ShopNode::kPageBgs)
    ->ArgName("page")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFrameCoinsPanel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostFrameDailyMission)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
