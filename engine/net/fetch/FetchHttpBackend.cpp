#include "engine/net/fetch/FetchHttpBackend.h"

#include <emscripten/emscripten.h>

#include "engine/base/Limits.h"  // Required for: kMaxHttpBodyBytes

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace qe {
namespace {

// Jobs started and not answered yet, by the id the JavaScript side echoes back.
std::unordered_map<double, HttpBackend::Done>& pendingJobs() {
  static std::unordered_map<double, HttpBackend::Done> jobs;
  return jobs;
}
double gNextTicket = 1;

}  // namespace

// Starts fetch(url); answers through qe_fetch_done(ticket, completed, code,
// body, size, error). The body is read in pieces, so that an answer past
// maxBody is dropped as soon as it passes it. (No comments inside: the body
// becomes one line of JavaScript.)
// clang-format off
EM_JS(void, qe_fetch_start,
      (double ticket, const char* urlText, double connectMs, double totalMs, double maxBody), {
  const url = UTF8ToString(urlText);
  const abort = new AbortController();
  let why = "";
  const stop = (reason) => { if (!why) { why = reason; abort.abort(); } };
  const connectTimer = connectMs > 0 ? setTimeout(() => stop("connection timed out"), connectMs) : 0;
  const totalTimer = totalMs > 0 ? setTimeout(() => stop("timed out"), totalMs) : 0;
  const finish = (completed, code, bytes, error) => {
    clearTimeout(connectTimer);
    clearTimeout(totalTimer);
    const size = bytes ? bytes.length : 0;
    const body = size ? _malloc(size) : 0;
    if (size) HEAPU8.set(bytes, body);
    const errorText = stringToNewUTF8(error || "");
    try {
      _qe_fetch_done(ticket, completed ? 1 : 0, code, body, size, errorText);
    } finally {
      if (body) _free(body);
      _free(errorText);
    }
  };
  fetch(url, {signal: abort.signal, cache: "no-store"})
      .then((response) => {
        clearTimeout(connectTimer);
        const reader = response.body.getReader();
        const chunks = [];
        let size = 0;
        const pump = () => reader.read().then((piece) => {
          if (piece.done) {
            const bytes = new Uint8Array(size);
            let at = 0;
            for (const c of chunks) { bytes.set(c, at); at += c.length; }
            finish(true, response.status, bytes, "");
            return;
          }
          size += piece.value.length;
          if (size > maxBody) {
            stop("the answer is larger than " + maxBody + " bytes");
            throw new Error(why);
          }
          chunks.push(piece.value);
          return pump();
        });
        return pump();
      })
      .catch((e) => finish(false, 0, null, why || ("cannot connect: " + ((e && e.message) || e))));
});
// clang-format on

FetchHttpBackend::FetchHttpBackend() = default;
FetchHttpBackend::~FetchHttpBackend() { pendingJobs().clear(); }

void FetchHttpBackend::start(HttpJob job, Done done) {
  const double ticket = gNextTicket++;
  pendingJobs()[ticket] = [id = job.id, done = std::move(done)](HttpResult result) {
    result.id = id;
    done(std::move(result));
  };
  qe_fetch_start(ticket, job.url.c_str(), static_cast<double>(job.connectTimeoutMs),
                 static_cast<double>(job.totalTimeoutMs),
                 static_cast<double>(limits::kMaxHttpBodyBytes));
}

}  // namespace qe

extern "C" EMSCRIPTEN_KEEPALIVE void qe_fetch_done(double ticket, int completed, int code,
                                                   const char* body, int size, const char* error) {
  auto& jobs = qe::pendingJobs();
  auto it = jobs.find(ticket);
  if (it == jobs.end()) return;  // the back end was replaced meanwhile
  qe::HttpBackend::Done done = std::move(it->second);
  jobs.erase(it);
  qe::HttpResult result;
  result.completed = completed != 0;
  result.code = completed ? code : 0;
  if (size > 0) result.body.assign(body, body + size);
  if (!result.completed) result.error = error ? error : "failed";
  done(std::move(result));
}
