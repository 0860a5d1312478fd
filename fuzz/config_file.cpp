// Fuzz target: the file given with --config-file, as the built-in
// configuration server reads it and the game takes its answer. Any file must
// end in a settled configuration state without a crash, a leak or undefined
// behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>
#include <vector>

#include "desktop/configserver/ConfigServer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/store/Store.h"
#include "fuzz/FuzzSupport.h"
#include "game/platform/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ConfigServer* server = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    qe::Store::openMemory();
    ConfigServer::Settings settings;
    settings.configFile = fuzz::scratchDir() + "/config.json";
    return new ConfigServer(settings);  // never started; only its file reading is used
  }();
  fuzz::writeScratch("config.json", data, size);
  const std::string body = server->configBody();

  qe::HttpRequest* request = qe::HttpRequest::create();
  request->setTag(RemoteConfig::kConfigTag);
  qe::HttpResponse* response = qe::HttpResponse::create(request);
  response->setSucceed(true);
  response->setResponseCode(200);
  response->setResponseData(std::vector<char>(body.begin(), body.end()));
  RemoteConfig* rc = RemoteConfig::getInstance();
  rc->state = RemoteConfig::kStateLoading;
  rc->onHttpRequestCompleted(nullptr, response);
  if (rc->state != RemoteConfig::kStateLoaded && rc->state != RemoteConfig::kStateNotLoaded &&
      rc->state != RemoteConfig::kStateDisabled)
    std::abort();
  float pre = 0, interstitial = 0;
  RemoteConfig::readDelays(pre, interstitial);
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
