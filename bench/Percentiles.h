// Percentiles: the median, 99th percentile and maximum of a set of timings,
// as the benchmarks report them. Header only; the standard library only.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

struct Percentiles {
  double median = 0, p99 = 0, max = 0;

  explicit Percentiles(std::vector<double> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    median = samples[samples.size() / 2];
    p99 = samples[samples.size() * 99 / 100];
    max = samples.back();
  }
};

}  // namespace bench
