// The game as a whole process, measured from outside: from fork to the first
// frame drawn (the process prints "first-frame" once it is drawn by the
// engine's rasteriser: quillo --headless --report-first-frame) and to its
// exit, and the peak resident memory of a process that plays: 3,000 frames of
// autopilot runs, each frame drawn (--headless --draw). The dynamic linker,
// the sheets' decoding and everything else a launch does are in the figures.
// Real time suffers on a busy machine: the process's CPU time (to its exit)
// is printed beside it.
// Targets: first drawn frame <= 25 ms; peak memory in play <= 40 MB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>  // Required for: rusage
#include <sys/wait.h>      // Required for: wait4
#include <unistd.h>        // Required for: fork, execv, pipe

#include <chrono>
#include <cstdlib>  // Required for: mkdtemp
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Percentiles.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double firstFrameMs = -1;  // -1: the process never said it drew a frame
  double exitMs = 0;
  long peakKb = 0;
  double cpuMs = 0;  // user and system time of the whole process
  int status = -1;
};

// Runs build/quillo with args (stdout read, stderr dropped) and times it.
Run runGame(const std::vector<std::string>& args) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  const auto begin = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
    close(out[0]);
    std::vector<char*> argv;
    static std::string binary = QUILLO_BINARY_DIR "/quillo";
    argv.push_back(binary.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(n));
    if (run.firstFrameMs < 0 && seen.find("first-frame") != std::string::npos)
      run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  }
  close(out[0]);
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  run.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  run.peakKb = usage.ru_maxrss;
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
  };
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string freshDataDir() {
  std::string dir = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
  return mkdtemp(dir.data()) ? dir : std::string();
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  std::vector<double> first, exit, cpu;
  long peakKb = 0;
  const std::string dir = freshDataDir();
  for (auto _ : state) {
    // The first launch makes the saved files; the timed ones find them, as a player's would.
    Run run = runGame(
        {"--headless", "--offline", "--report-first-frame", "--frames", "1", "--data-dir", dir});
    if (run.status != 0 || run.firstFrameMs < 0) {
      state.SkipWithError("quillo did not draw its first frame (is it built?)");
      break;
    }
    first.push_back(run.firstFrameMs);
    exit.push_back(run.exitMs);
    cpu.push_back(run.cpuMs);
    peakKb = std::max(peakKb, run.peakKb);
  }
  std::filesystem::remove_all(dir);
  const bench::Percentiles f(first), e(exit), c(cpu);
  state.counters["first_frame_median_ms"] = f.median;
  state.counters["first_frame_p99_ms"] = f.p99;
  state.counters["first_frame_max_ms"] = f.max;
  state.counters["exit_median_ms"] = e.median;
  state.counters["process_cpu_median_ms"] = c.median;
  state.counters["peak_kb"] = static_cast<double>(peakKb);
}
BENCHMARK(BM_ProcessStartToFirstFrame)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ProcessPeakMemoryInPlay(benchmark::State& state) {
  const std::string dir = freshDataDir();
  Run run;
  for (auto _ : state) {
    run = runGame({"--headless", "--draw", "--offline", "--autoplay", "--autoplay-give-up", "40",
                   "--frames", "3000", "--data-dir", dir});
    if (run.status != 0) state.SkipWithError("quillo did not play (is it built?)");
  }
  std::filesystem::remove_all(dir);
  state.counters["peak_kb"] = static_cast<double>(run.peakKb);
  state.counters["frames_per_second"] = 3000.0 / (run.exitMs / 1000.0);
}
BENCHMARK(BM_ProcessPeakMemoryInPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
