// Fuzz target: the host's command line, the arguments separated by NUL
// bytes. Any command line must be read or refused with a reason; one
// that is read holds only options of the table, with numbers in their range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = fuzz::splitInput(data, size, std::string_view("\0", 1));
  std::vector<const char*> argv = {"quillo"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  desktop::Options options;
  std::string error;
  if (!options.parse(static_cast<int>(argv.size()), argv.data(), error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const desktop::OptionSpec& spec : desktop::optionTable()) {
    if (!options.has(spec.name) || spec.kind != desktop::OptionKind::INT) continue;
    const long long n = options.getInt(spec.name, spec.min - 1);
    if (n < spec.min || n > spec.max) std::abort();
  }
  return 0;
}
