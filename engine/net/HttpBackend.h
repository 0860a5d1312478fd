// HttpBackend: what carries an HTTP exchange for the HttpClient. Plain data in
// and out, so a back end may run on any thread; HttpClient brings results back
// to the engine's thread. Back ends: curl (CurlHttpBackend, a worker thread)
// and null (every request fails at once: offline runs and tests).
// Depends on: the standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qe {

struct HttpJob {
  std::uint64_t id = 0;
  std::string url;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
};

struct HttpResult {
  std::uint64_t id = 0;
  bool completed = false;  // an HTTP answer arrived in full
  long code = 0;           // its status code (may be set by an answer cut short)
  std::vector<char> body;
  std::string error;  // why it did not complete; "" when it did
};

class HttpBackend {
 public:
  using Done = std::function<void(HttpResult)>;
  virtual ~HttpBackend() = default;
  // Starts the job; done runs exactly once, on any thread, unless the back
  // end is destroyed first. Must not block the caller.
  virtual void start(HttpJob job, Done done) = 0;
};

class NullHttpBackend : public HttpBackend {
 public:
  void start(HttpJob job, Done done) override {
    HttpResult r;
    r.id = job.id;
    r.error = "network disabled";
    done(std::move(r));
  }
};

}  // namespace qe
