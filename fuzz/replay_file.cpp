// Fuzz target: a replay file. Any text must be read or refused with a reason;
// a recording that is read must write back to text that reads again to the
// same text, and its saved values must apply to a memory store.
#include <cstddef>
#include <cstdint>
#include <cstdio>   // Required for: fprintf
#include <cstdlib>  // Required for: abort
#include <string>

#include "desktop/Replay.h"
#include "engine/base/Log.h"
#include "engine/store/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (qe::setLogLevel(qe::LogLevel::Silent), true);
  (void)once;
  const std::string text(reinterpret_cast<const char*>(data), size);
  desktop::Recording first;
  std::string error;
  if (!desktop::Recording::parse(text, first, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string written = first.toText();
  desktop::Recording second;
  if (!desktop::Recording::parse(written, second, error)) std::abort();
  if (const std::string again = second.toText(); again != written) {
    std::fprintf(stderr, "written:\n%s\nread back and written again:\n%s\n", written.c_str(),
                 again.c_str());
    std::abort();
  }
  qe::Store::openMemory();
  desktop::applySavedValues(first.saved);
  return 0;
}
