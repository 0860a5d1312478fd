/*
 * Cuts incoming bytes at newlines, carrying an unfinished line in _partial from one feed() to the
 * next.
 */
#include "engine/bridge/LineReader.h"

namespace qe {

std::vector<std::string> LineReader::feed(const char* data, std::size_t size) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    if (!_skipping) {
      _partial.append(data + start, i - start);
      if (!_partial.empty() && _partial.back() == '\r') _partial.pop_back();
      if (_partial.size() <= _max)
        lines.push_back(std::move(_partial));
      else
        ++_overlong;
    }
    _partial.clear();
    _skipping = false;
    start = i + 1;
  }
  if (!_skipping) {
    _partial.append(data + start, size - start);
    // With _max 4, the five bytes "abcd\r" are kept because a newline may follow; a sixth byte
    // discards the line and counts it once, here.
    if (_partial.size() > _max + 1) {  // +1: room for a trailing "\r"
      _partial.clear();
      _skipping = true;
      ++_overlong;
    }
  }
  return lines;
}

}  // namespace qe
