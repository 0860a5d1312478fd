// Fuzz target: the remote configuration's answer handling with any body, on
// success and failure responses. The state must always end as 1, 2 or 3.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/store/Store.h"
#include "fuzz/ConfigAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    qe::Store::openMemory();
    return true;
  }();
  (void)once;
  const bool failed = size > 0 && data[0] == 0xFF;  // one input byte picks a failed exchange
  fuzz::answerRemoteConfig(std::vector<char>(data, data + size), !failed);
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
