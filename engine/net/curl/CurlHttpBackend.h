// CurlHttpBackend: HTTP GET on libcurl. One worker thread drives every
// transfer at once through a curl multi handle, so a server that never
// answers holds up nobody else. Redirects are not followed, only http and
// https are allowed, TLS peers and host names are verified, and a body or
// headers past limits::kMaxHttpBodyBytes / kMaxHttpHeaderBytes abort the
// transfer (it does not complete). libcurl is loaded at run time by the
// worker, which starts with the first request: a run that asks for nothing
// never maps it, and without it every request fails with the reason.
// Depends on: HttpBackend, base/Limits, base/SharedLibrary, libcurl (loaded).
#pragma once

#include <memory>

#include "engine/net/HttpBackend.h"

namespace qe {

class CurlHttpBackend : public HttpBackend {
 public:
  CurlHttpBackend();
  // Stops the worker; transfers still running are abandoned (their done never runs).
  ~CurlHttpBackend() override;
  void start(HttpJob job, Done done) override;

 private:
  struct Worker;
  std::unique_ptr<Worker> _worker;
};

}  // namespace qe
