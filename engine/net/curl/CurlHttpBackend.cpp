/*
 * Runs HTTP GETs on one worker thread that drives a curl multi handle. start() queues a Transfer
 * and wakes the worker; run() takes the queue, begin() sets up an easy handle, the curl callbacks
 * fill the Transfer, and finish() turns the outcome into an HttpResult for done. The queue, the
 * multi handle and the failure reason are shared under the mutex, while transfers in flight belong
 * to the worker alone. done runs on the worker, or on the caller's thread once libcurl is known to
 * be unavailable.
 */
#include "engine/net/curl/CurlHttpBackend.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <curl/curl.h>  // Required for: the types and constants (the functions are loaded)

#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace qe {

namespace {

// The libcurl functions this back end calls, loaded on the first request.
struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  std::string error;  // why it could not be loaded ("" when loaded)
};

// libcurl, loaded and initialised once per process (any thread); error set when it is missing.
const CurlApi& curl() {
  // The static's initialiser runs once while other callers wait for it. A failure is kept for the
  // life of the process, so the load is not tried again.
  static const CurlApi api = [] {
    CurlApi a;
    SharedLibrary library;
    if (!library.open({"libcurl.so.4", "libcurl.so"}, a.error)) return a;
    std::string missing;
    library.bind(a.global_init, "curl_global_init", missing);
    library.bind(a.easy_init, "curl_easy_init", missing);
    library.bind(a.easy_setopt, "curl_easy_setopt", missing);
    library.bind(a.easy_getinfo, "curl_easy_getinfo", missing);
    library.bind(a.easy_strerror, "curl_easy_strerror", missing);
    library.bind(a.easy_cleanup, "curl_easy_cleanup", missing);
    library.bind(a.multi_init, "curl_multi_init", missing);
    library.bind(a.multi_add_handle, "curl_multi_add_handle", missing);
    library.bind(a.multi_remove_handle, "curl_multi_remove_handle", missing);
    library.bind(a.multi_perform, "curl_multi_perform", missing);
    library.bind(a.multi_info_read, "curl_multi_info_read", missing);
    library.bind(a.multi_poll, "curl_multi_poll", missing);
    library.bind(a.multi_wakeup, "curl_multi_wakeup", missing);
    library.bind(a.multi_cleanup, "curl_multi_cleanup", missing);
    // One missing function is enough to refuse the library, so code past load() can call these
    // pointers without testing them.
    if (!missing.empty()) {
      a.error = "libcurl has no " + missing;
      return a;
    }
    a.global_init(CURL_GLOBAL_DEFAULT);
    return a;
  }();
  return api;
}

struct MultiDeleter {
  void operator()(CURLM* m) const { curl().multi_cleanup(m); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

struct EasyDeleter {
  void operator()(CURL* e) const { curl().easy_cleanup(e); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// One transfer in flight. Owned by the worker thread.
struct Transfer {
  HttpJob job;
  HttpBackend::Done done;
  EasyHandle easy;
  std::vector<char> body;
  std::size_t headerBytes = 0;
  bool tooLarge = false;
  bool headersTooLarge = false;
  // curl writes here during the transfer, so the buffer must live as long as the easy handle uses
  // it.
  char errorText[CURL_ERROR_SIZE] = {0};
};

// Appends one piece of the body, or refuses it by returning 0 instead of n. The test comes before
// the insert, so body never grows past the limit; a body of exactly the limit still passes.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->body.size() + n > limits::kMaxHttpBodyBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.insert(t->body.end(), data, data + n);
  return n;
}

// Counts every header line (of every answer in the exchange) against the limit.
std::size_t onHeader(char* /*data*/, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  t->headerBytes += n;
  if (t->headerBytes > limits::kMaxHttpHeaderBytes) {
    t->headersTooLarge = true;
    return 0;  // aborts the transfer
  }
  return n;
}

HttpResult failure(const HttpJob& job, std::string why) {
  HttpResult r;
  r.id = job.id;
  r.error = std::move(why);
  return r;
}

}  // namespace

// The worker thread starts with the first request: it loads libcurl (a
// process that never asks for anything never maps it), then drives every
// transfer.
struct CurlHttpBackend::Worker {
  std::mutex mutex;
  MultiHandle multi;                                // set by the worker (guarded by mutex)
  std::vector<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
  std::string unavailable;  // why requests fail at once (guarded by mutex; "" while usable)
  std::atomic<bool> stop{false};
  std::thread thread;

  // False (every waiting request failed) when libcurl or its multi handle cannot be had.
  bool load() {
    const CurlApi& api = curl();
    std::string why = api.error;
    MultiHandle made(why.empty() ? api.multi_init() : nullptr);
    if (why.empty() && !made) why = "could not create the curl multi handle";
    std::vector<std::unique_ptr<Transfer>> waiting;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (why.empty()) {
        multi = std::move(made);
        return true;
      }
      // Setting the reason and taking the queue under one lock leaves no gap: a request is either
      // in waiting and failed below, or start() sees the reason and fails it.
      unavailable = "HTTP client unavailable (" + why + ")";
      waiting.swap(incoming);
    }
    logOnce(LogLevel::Error, "HTTP: " + why + "; requests will fail");
    // Runs without the lock, since done may call start(), which takes the same mutex.
    for (auto& t : waiting) t->done(failure(t->job, unavailable));
    return false;
  }

  void run() {
    if (!load()) return;
    const CurlApi& api = curl();
    // Keyed by easy handle, which is what a curl message names. Only this thread uses the map, so
    // it needs no lock.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    while (!stop.load()) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex);
        fresh.swap(incoming);
      }
      for (auto& t : fresh) begin(std::move(t), active);

      int running = 0;
      api.multi_perform(multi.get(), &running);
      int queued = 0;
      while (CURLMsg* msg = api.multi_info_read(multi.get(), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active.find(msg->easy_handle);
        if (it == active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        api.multi_remove_handle(multi.get(), t->easy.get());
        finish(*t, msg->data.result);
      }
      // Sleeps until there is socket activity, a curl timer, a multi_wakeup or one second has
      // passed. A wakeup sent before the poll begins makes it return at once, so a request queued
      // after the swap above is not held up.
      api.multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    // Easy handles must leave the multi handle before their cleanup, which happens when active is
    // destroyed on return.
    for (auto& [easy, t] : active) api.multi_remove_handle(multi.get(), easy);
  }

  // Configures an easy handle and adds it to the multi handle; the next multi_perform starts it.
  // curl keeps raw pointers to the Transfer, which stay valid when the unique_ptr moves into
  // active because the object itself does not move.
  void begin(std::unique_ptr<Transfer> t,
             std::unordered_map<CURL*, std::unique_ptr<Transfer>>& active) {
    const CurlApi& api = curl();
    t->easy.reset(api.easy_init());
    CURL* e = t->easy.get();
    if (!e) {
      t->done(failure(t->job, "could not create a transfer"));
      return;
    }
    api.easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
    api.easy_setopt(e, CURLOPT_HTTPGET, 1L);
    api.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A redirect therefore completes as an ordinary answer, with code 301 for example.
    api.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->job.connectTimeoutMs);
    api.easy_setopt(e, CURLOPT_TIMEOUT_MS, t->job.totalTimeoutMs);
    api.easy_setopt(e, CURLOPT_USERAGENT, "quillo/" QUILLO_VERSION);
    api.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    api.easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    api.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    api.easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    api.easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // A declared length past the limit fails before the body is read.
    api.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                    static_cast<curl_off_t>(limits::kMaxHttpBodyBytes));
    if (api.multi_add_handle(multi.get(), e) != CURLM_OK) {
      t->done(failure(t->job, "could not start the transfer"));
      return;
    }
    active.emplace(e, std::move(t));
  }

  static void finish(Transfer& t, CURLcode code) {
    HttpResult r;
    r.id = t.job.id;
    long status = 0;
    curl().easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    r.code = status;
    r.body = std::move(t.body);
    // Any status counts as completed, so a 404 gives completed true and code 404. An abort from
    // onBody or onHeader arrives as a write error, so the flags are tested before curl's own text
    // is used. CURLE_FILESIZE_EXCEEDED covers a declared length past the limit.
    if (code == CURLE_OK) {
      r.completed = true;
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "response body larger than the limit";
    } else if (t.headersTooLarge) {
      r.error = "response headers larger than the limit";
    } else {
      r.error = t.errorText[0] ? t.errorText : curl().easy_strerror(code);
    }
    t.done(std::move(r));
  }
};

CurlHttpBackend::CurlHttpBackend() : _worker(std::make_unique<Worker>()) {}

CurlHttpBackend::~CurlHttpBackend() {
  if (!_worker->thread.joinable()) return;
  // Set before the wakeup, so the woken loop sees it. If multi is still unset the worker has not
  // reached its first poll, and it tests stop before that.
  _worker->stop.store(true);
  {
    std::lock_guard<std::mutex> lock(_worker->mutex);
    if (_worker->multi) curl().multi_wakeup(_worker->multi.get());
  }
  _worker->thread.join();
}

void CurlHttpBackend::start(HttpJob job, Done done) {
  auto t = std::make_unique<Transfer>();
  t->job = std::move(job);
  t->done = std::move(done);
  std::string unavailable;
  {
    std::lock_guard<std::mutex> lock(_worker->mutex);
    unavailable = _worker->unavailable;
    if (unavailable.empty()) {
      _worker->incoming.push_back(std::move(t));
      // The thread is started once; after a failed load it stays joinable, and unavailable turns
      // requests away. A joinable thread without multi is still in load() and takes the queue on
      // its first pass.
      if (!_worker->thread.joinable())
        _worker->thread = std::thread([w = _worker.get()] { w->run(); });
      else if (_worker->multi)
        curl().multi_wakeup(_worker->multi.get());
    }
  }
  // t was not moved in this case, so it still holds the job and done. The lock is released by now,
  // so done may start another request.
  if (!unavailable.empty()) t->done(failure(t->job, unavailable));
}

}  // namespace qe
