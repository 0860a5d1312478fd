// Fuzz target: the --server-time text. Any text must be read or refused with
// a reason; a time that is read stays within what the game's 32-bit
// timestamp can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>

#include "desktop/configserver/ServerTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  desktop::ServerTime t;
  std::string error;
  if (!desktop::ServerTime::parse(text, t, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::time_t now = t.now();
  if (now < 0 || now > desktop::ServerTime::kLatest) std::abort();
  return 0;
}
