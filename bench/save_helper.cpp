// SaveHelper: a verified read of the coin balance (what the coin labels do on
// every redraw) and a hashed write with its flush, on a SQLite store file.
#include <benchmark/benchmark.h>
#include <unistd.h>  // Required for: mkdtemp

#include <filesystem>
#include <string>

#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"
#include "game/data/SaveHelper.h"

namespace {

// Ties a store in a fresh temporary directory to one benchmark's scope. The directory path stays
// empty when mkdtemp fails, and that is what ok() reports.
class StoreFile {
 public:
  StoreFile() {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/quillo-bench-save-XXXXXX";
    if (mkdtemp(tmpl)) {
      _dir = tmpl;
      qe::SqliteStore::openFile((_dir / "save.db").string());
    }
  }
  ~StoreFile() {
    // The store is closed before its directory is deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    qe::Store::close();
    std::error_code ec;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ec);
  }
  bool ok() const { return !_dir.empty(); }

 private:
  std::filesystem::path _dir;
};

void BM_VerifiedCoinRead(benchmark::State& state) {
  StoreFile file;
  if (!file.ok()) return state.SkipWithError("mkdtemp failed");
  SaveHelper* save = SaveHelper::getInstance();
  // Written before the loop so that the reads have a known balance to find; the check after the
  // loop compares against the same number.
  save->setNumberOfCoins(123456);
  for (auto _ : state) benchmark::DoNotOptimize(save->getNumberOfCoins());
  if (save->getNumberOfCoins() != 123456) state.SkipWithError("coin balance did not verify");
}
BENCHMARK(BM_VerifiedCoinRead)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_HashedCoinWriteWithFlush(benchmark::State& state) {
  StoreFile file;
  if (!file.ok()) return state.SkipWithError("mkdtemp failed");
  SaveHelper* save = SaveHelper::getInstance();
  int coins = 0;
  // Counting up makes each write store a new value, and leaves in coins the balance that the last
  // write should have saved.
  for (auto _ : state) save->setNumberOfCoins(++coins);
  if (save->getNumberOfCoins() != coins) state.SkipWithError("coin balance did not verify");
}
BENCHMARK(BM_HashedCoinWriteWithFlush)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
