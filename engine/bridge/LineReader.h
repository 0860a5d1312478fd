// LineReader: splits a byte stream into lines ("\n", an optional "\r"
// before it is dropped) with a length limit; a line past the limit is
// discarded whole, up to its newline. Used by the socket transports, where
// each line is one envelope. Plain data; one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qe {

class LineReader {
 public:
  explicit LineReader(std::size_t maxLine) : _max(maxLine) {}

  // Appends bytes; returns the lines they complete, in order.
  std::vector<std::string> feed(const char* data, std::size_t size);
  // Lines discarded for their length so far.
  std::size_t overlongCount() const { return _overlong; }

 private:
  std::size_t _max;
  std::string _partial;
  bool _skipping = false;
  std::size_t _overlong = 0;
};

}  // namespace qe
