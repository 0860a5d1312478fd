// Fuzz target: the file given with --config-file, as the built-in
// configuration server reads it and the game takes its answer. Any file must
// end in a settled configuration state with delays in their range, without a
// crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>
#include <vector>

#include "desktop/configserver/ConfigServer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/store/Store.h"
#include "fuzz/ConfigAnswer.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/Limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static desktop::ConfigServer* server = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    qe::Store::openMemory();
    desktop::ConfigServer::Settings settings;
    settings.configFile = fuzz::scratchDir() + "/config.json";
    return new desktop::ConfigServer(settings);  // never started; only its file reading is used
  }();
  fuzz::writeScratch("config.json", data, size);
  const std::string body = server->configBody();

  fuzz::answerRemoteConfig(std::vector<char>(body.begin(), body.end()), true);
  // Whatever the file holds, the stored delays stay sane.
  qe::Store& store = qe::Store::getInstance();
  for (const char* key : {"pre_loading_delay", "post_loading_delay"}) {
    const float seconds = store.getFloatForKey(key, 0.0f);
    if (!(seconds >= quillo::limits::kMinRemoteDelaySeconds &&
          seconds <= quillo::limits::kMaxRemoteDelaySeconds))
      std::abort();
  }
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
