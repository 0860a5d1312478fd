#include "engine/net/curl/CurlHttpBackend.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "engine/base/Limits.h"
#include "engine/base/Log.h"

namespace qe {

namespace {

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer in flight. Owned by the worker thread.
struct Transfer {
  HttpJob job;
  HttpBackend::Done done;
  EasyHandle easy;
  std::vector<char> body;
  std::size_t headerBytes = 0;
  bool tooLarge = false;
  bool headersTooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {0};
};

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

}  // namespace

struct CurlHttpBackend::Worker {
  MultiHandle multi;
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
  std::atomic<bool> stop{false};
  std::thread thread;

  void run() {
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    while (!stop.load()) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex);
        fresh.swap(incoming);
      }
      for (auto& t : fresh) begin(std::move(t), active);

      int running = 0;
      curl_multi_perform(multi.get(), &running);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active.find(msg->easy_handle);
        if (it == active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi.get(), t->easy.get());
        finish(*t, msg->data.result);
      }
      curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : active) curl_multi_remove_handle(multi.get(), easy);
  }

  void begin(std::unique_ptr<Transfer> t,
             std::unordered_map<CURL*, std::unique_ptr<Transfer>>& active) {
    t->easy.reset(curl_easy_init());
    CURL* e = t->easy.get();
    if (!e) {
      HttpResult r;
      r.id = t->job.id;
      r.error = "could not create a transfer";
      t->done(std::move(r));
      return;
    }
    curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->job.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->job.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "quillo/" QUILLO_VERSION);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // A declared length past the limit fails before the body is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits::kMaxHttpBodyBytes));
    if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) {
      HttpResult r;
      r.id = t->job.id;
      r.error = "could not start the transfer";
      t->done(std::move(r));
      return;
    }
    active.emplace(e, std::move(t));
  }

  static void finish(Transfer& t, CURLcode code) {
    HttpResult r;
    r.id = t.job.id;
    long status = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    r.code = status;
    r.body = std::move(t.body);
    if (code == CURLE_OK) {
      r.completed = true;
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "response body larger than the limit";
    } else if (t.headersTooLarge) {
      r.error = "response headers larger than the limit";
    } else {
      r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    }
    t.done(std::move(r));
  }
};

CurlHttpBackend::CurlHttpBackend() : _worker(std::make_unique<Worker>()) {
  initCurlOnce();
  _worker->multi.reset(curl_multi_init());
  if (!_worker->multi) {
    logOnce(LogLevel::Error, "HTTP: could not create the curl multi handle; requests will fail");
    return;
  }
  _worker->thread = std::thread([w = _worker.get()] { w->run(); });
}

CurlHttpBackend::~CurlHttpBackend() {
  if (_worker->thread.joinable()) {
    _worker->stop.store(true);
    curl_multi_wakeup(_worker->multi.get());
    _worker->thread.join();
  }
}

void CurlHttpBackend::start(HttpJob job, Done done) {
  if (!_worker->multi) {
    HttpResult r;
    r.id = job.id;
    r.error = "HTTP client unavailable";
    done(std::move(r));
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->job = std::move(job);
  t->done = std::move(done);
  {
    std::lock_guard<std::mutex> lock(_worker->mutex);
    _worker->incoming.push_back(std::move(t));
  }
  curl_multi_wakeup(_worker->multi.get());
}

}  // namespace qe
