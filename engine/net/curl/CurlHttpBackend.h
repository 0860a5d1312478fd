// CurlHttpBackend: HTTP GET on libcurl. One worker thread drives every
// transfer at once through a curl multi handle, so a server that never
// answers holds up nobody else. Redirects are not followed, only http and
// https are allowed, TLS peers and host names are verified, and a body past
// kMaxBodyBytes aborts the transfer.
// Depends on: HttpBackend, libcurl.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/net/HttpBackend.h"

namespace qe {

class CurlHttpBackend : public HttpBackend {
 public:
  static constexpr std::size_t kMaxBodyBytes = 8u << 20;

  CurlHttpBackend();
  // Stops the worker; transfers still running are abandoned (their done never runs).
  ~CurlHttpBackend() override;
  void start(HttpJob job, Done done) override;

 private:
  struct Worker;
  std::unique_ptr<Worker> _worker;
};

}  // namespace qe
