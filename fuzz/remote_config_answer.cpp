// Fuzz target: the remote configuration's answer handling with any body, on
// success and failure responses. The state must always end as 1, 2 or 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/store/Store.h"
#include "game/platform/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    qe::Store::openMemory();
    return true;
  }();
  (void)once;
  qe::HttpRequest* request = qe::HttpRequest::create();
  request->setTag(RemoteConfig::kConfigTag);
  qe::HttpResponse* response = qe::HttpResponse::create(request);
  const bool failed = size > 0 && data[0] == 0xFF;  // one input byte picks a failed exchange
  response->setSucceed(!failed);
  response->setResponseCode(failed ? 500 : 200);
  response->setResponseData(std::vector<char>(data, data + size));
  RemoteConfig* rc = RemoteConfig::getInstance();
  rc->state = RemoteConfig::kStateLoading;
  rc->onHttpRequestCompleted(nullptr, response);
  if (rc->state != RemoteConfig::kStateLoaded && rc->state != RemoteConfig::kStateNotLoaded &&
      rc->state != RemoteConfig::kStateDisabled)
    std::abort();
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
