// HttpClient: the engine's HTTP client. send() hands a GET request to the
// back end the host installed (curl on a worker thread; until then the null
// one) and returns at once; the response callback runs later on the engine's
// thread, at the start of a frame, through postToMainThread. No request ever
// blocks a frame.
// Depends on: base (Ref, MainThread), HttpRequest, HttpBackend.
//
// Every sent request gets exactly one callback (success, HTTP error, refused
// connection, time-out), unless the client is destroyed first. Only a
// transfer that completed carries a status code and a body: one that failed
// part-way (too large, cut off) has status 0 and no body. Engine thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/base/Ref.h"         // Required for: RefPtr (pending requests)
#include "engine/net/HttpBackend.h"  // Required for: HttpBackend
#include "engine/net/HttpRequest.h"  // Required for: HttpRequest, HttpResponse

namespace qe {

class HttpClient {
 public:
  static HttpClient* getInstance();
  // Abandons pending requests (their callbacks never run) and stops the worker.
  static void destroyInstance();

  // Retains the request until its callback has run.
  void send(HttpRequest* request);

  // Seconds to wait for a connection / for the whole exchange. Defaults 10 and 20.
  void setTimeoutForConnect(int seconds) { _connectMs = seconds * 1000L; }
  void setTimeoutForRead(int seconds) { _totalMs = seconds * 1000L; }
  int getTimeoutForConnect() const { return static_cast<int>(_connectMs / 1000); }
  int getTimeoutForRead() const { return static_cast<int>(_totalMs / 1000); }
  // The same in milliseconds (tests use short ones).
  void setTimeoutsMs(long connectMs, long totalMs) {
    _connectMs = connectMs;
    _totalMs = totalMs;
  }

  // Replaces the back end; nullptr installs the null one (every request fails
  // with "network disabled"). Pending requests of the old one are abandoned.
  void setBackend(std::unique_ptr<HttpBackend> backend);

  // Requests sent whose callback has not run yet.
  std::size_t pendingCount() const;

 private:
  HttpClient();
  ~HttpClient();

  struct Pending;
  void _deliver(HttpResult result);

  std::shared_ptr<Pending> _pending;
  std::unique_ptr<HttpBackend> _backend;
  std::uint64_t _nextId = 1;
  long _connectMs = 10000;
  long _totalMs = 20000;
};

}  // namespace qe
