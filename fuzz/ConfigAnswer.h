// ConfigAnswer: hands a body to the game's remote-configuration handler as
// the answer to its request, and stops the run when the configuration state
// does not settle (loaded, not loaded or disabled). Shared by the targets that
// reach the handler from different inputs.
// Depends on: engine net (HttpRequest), game/platform/RemoteConfig.
//
// Engine thread (the fuzz target's one thread).
#pragma once

#include <cstdlib>  // Required for: abort
#include <vector>

#include "engine/net/HttpRequest.h"
#include "game/platform/RemoteConfig.h"

namespace fuzz {

inline void answerRemoteConfig(std::vector<char> body, bool succeeded) {
  qe::HttpRequest* request = qe::HttpRequest::create();
  request->setTag(RemoteConfig::kConfigTag);
  qe::HttpResponse* response = qe::HttpResponse::create(request);
  response->setSucceed(succeeded);
  response->setResponseCode(succeeded ? 200 : 500);
  response->setResponseData(std::move(body));
  RemoteConfig* rc = RemoteConfig::getInstance();
  rc->state = RemoteConfig::kStateLoading;
  rc->onHttpRequestCompleted(nullptr, response);
  if (rc->state != RemoteConfig::kStateLoaded && rc->state != RemoteConfig::kStateNotLoaded &&
      rc->state != RemoteConfig::kStateDisabled)
    std::abort();
}

}  // namespace fuzz
