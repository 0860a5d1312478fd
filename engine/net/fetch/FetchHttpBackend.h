// FetchHttpBackend: the browser's HTTP back end (WebAssembly builds). Each job
// is one fetch() of the page's JavaScript, abandoned (AbortController) when
// no answer has begun after the connect time-out or the whole exchange is not
// over after the total time-out, so a hung server costs no frame: the browser
// runs the exchange on its own and hands the result back to the page's event
// loop, where done() runs. An answer with any status counts as completed
// (HttpClient judges the code); a refused connection, a network error or a
// time-out completes nothing and says why.
// Depends on: HttpBackend, engine/base/Limits, Emscripten (EM_JS). Main thread only (the web
// build has no threads); one back end per process.
#pragma once

#include "engine/net/HttpBackend.h"

namespace qe {

class FetchHttpBackend : public HttpBackend {
 public:
  FetchHttpBackend();
  ~FetchHttpBackend() override;  // pending jobs are dropped: their done() never runs
  void start(HttpJob job, Done done) override;
};

}  // namespace qe
