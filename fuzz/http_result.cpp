// Fuzz target: what an HTTP exchange can end with (completed or not, any
// status, any body, any transfer error), mapped by the HTTP client into the
// response the game's handlers read: the remote configuration and the server
// time. A response succeeds exactly when the exchange completed with a 2xx
// status; the server time is only taken from a successful answer; the
// configuration state always settles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/net/HttpBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "game/platform/RemoteConfig.h"

namespace {

// Answers every job at once with the result the input describes.
struct ScriptedBackend : qe::HttpBackend {
  qe::HttpResult next;
  void start(qe::HttpJob job, Done done) override {
    qe::HttpResult r = next;
    r.id = job.id;
    done(std::move(r));
  }
};

ScriptedBackend* gBackend = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    qe::Store::openMemory();
    auto backend = std::make_unique<ScriptedBackend>();
    gBackend = backend.get();
    qe::HttpClient::getInstance()->setBackend(std::move(backend));
    return true;
  }();
  (void)once;
  if (size < 4) return 0;
  // Bytes 0-1: status code (0 to 65535, as a broken server may send); byte 2:
  // completed flag and which request; the rest: the body, then after a NUL
  // the transfer error text.
  qe::HttpResult& r = gBackend->next;
  r.code = data[0] | (data[1] << 8);
  r.completed = data[2] & 1;
  const bool timestamp = data[2] & 2;
  std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t nul = rest.find('\0');
  r.body.assign(rest.begin(), nul == std::string::npos ? rest.end() : rest.begin() + nul);
  r.error = nul == std::string::npos ? "" : rest.substr(nul + 1);

  const bool ok = r.completed && r.code >= 200 && r.code < 300;
  bool answered = false;
  if (timestamp) {
    RemoteConfig::sendTimestampRequest(nullptr, [&](qe::HttpClient*, qe::HttpResponse* response) {
      answered = true;
      if (response->isSucceed() != ok) std::abort();
      int t = 7;
      const bool taken = RemoteConfig::readTimestampResponse(response, t);
      if (taken && !ok) std::abort();
      if (!taken && t != 7) std::abort();
    });
  } else {
    RemoteConfig* rc = RemoteConfig::getInstance();
    rc->loadRemoteConfig(true);
  }
  qe::Director::getInstance()->tick();
  if (timestamp && !answered) std::abort();
  const int state = RemoteConfig::getInstance()->state;
  if (state != RemoteConfig::kStateLoaded && state != RemoteConfig::kStateNotLoaded &&
      state != RemoteConfig::kStateDisabled)
    std::abort();
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
