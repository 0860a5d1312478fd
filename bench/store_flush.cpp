// Store flush: five changed keys committed to the SQLite file in one
// transaction, on a store that already holds a game's worth of keys.
#include <benchmark/benchmark.h>
#include <unistd.h>  // Required for: mkdtemp

#include <filesystem>
#include <string>

#include "engine/store/sqlite/SqliteStore.h"

namespace {

void BM_FlushFiveChangedKeys(benchmark::State& state) {
  char tmpl[] = "/tmp/quillo-bench-store-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path dir = tmpl;
  {
    qe::SqliteStore store((dir / "save.db").string());
    for (int i = 0; i < 150; ++i) {
      store.setIntegerForKey("org.example.item" + std::to_string(i), i % 3);
      store.setStringForKey("org.example.item" + std::to_string(i) + "Hash", std::string(40, 'A'));
    }
    store.flush();
    int n = 0;
    for (auto _ : state) {
      ++n;
      store.setIntegerForKey("coins", n);
      store.setStringForKey("hashedCoins", "3F2A" + std::to_string(n));
      store.setIntegerForKey("bestScore", n / 2);
      store.setStringForKey("hashedScore", "9B1C" + std::to_string(n));
      store.setIntegerForKey("plays", n);
      store.flush();
    }
    if (store.getPendingCount() != 0) state.SkipWithError("flush left changes pending");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_FlushFiveChangedKeys)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
