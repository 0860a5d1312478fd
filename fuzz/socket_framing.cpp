// Fuzz target: the SDK socket's line framing with the stream cut into reads
// at any points. The lines must be exactly those of the whole stream read at
// once, by a plain reference: split at "\n", one "\r" before it dropped,
// lines longer than the limit discarded whole and counted.
#include <algorithm>  // Required for: std::min
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>
#include <vector>

#include "engine/bridge/LineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 0: the line limit (0 to 63); byte 1: seeds the read sizes; the rest is the stream.
  const std::size_t limit = data[0] % 64;
  unsigned cut = data[1] | 1u;
  const char* stream = reinterpret_cast<const char*>(data + 2);
  const std::size_t length = size - 2;

  std::vector<std::string> expected;
  std::size_t overlong = 0, start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (stream[i] != '\n') continue;
    std::string line(stream + start, i - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > limit)
      ++overlong;
    else
      expected.push_back(line);
    start = i + 1;
  }
  // A partial line already past the limit is known to be overlong as well.
  const bool tailOverlong = length - start > limit + 1;

  qe::LineReader reader(limit);
  std::vector<std::string> got;
  for (std::size_t at = 0; at < length;) {
    cut = cut * 1103515245u + 12345u;
    std::size_t n = std::min<std::size_t>(length - at, (cut >> 16) % 9);
    for (std::string& line : reader.feed(stream + at, n)) got.push_back(std::move(line));
    at += n;
  }
  if (got != expected) std::abort();
  if (reader.overlongCount() != overlong + (tailOverlong ? 1 : 0)) std::abort();
  return 0;
}
