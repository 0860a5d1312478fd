#include "engine/net/HttpClient.h"

#include <utility>

#include "engine/base/MainThread.h"  // Required for: postToMainThread

namespace qe {

// Requests waiting for their answer, by id. Shared with the posted deliveries
// through a weak pointer, so a delivery after destroyInstance() does nothing.
struct HttpClient::Pending {
  std::unordered_map<std::uint64_t, RefPtr<HttpRequest>> requests;
  HttpClient* owner = nullptr;
};

namespace {
HttpClient* gInstance = nullptr;
}

HttpClient* HttpClient::getInstance() {
  if (!gInstance) gInstance = new HttpClient();
  return gInstance;
}

void HttpClient::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

HttpClient::HttpClient()
    : _pending(std::make_shared<Pending>()), _backend(std::make_unique<NullHttpBackend>()) {
  _pending->owner = this;
}

HttpClient::~HttpClient() {
  _backend.reset();  // joins the worker before the pending requests go
  _pending->owner = nullptr;
}

void HttpClient::setBackend(std::unique_ptr<HttpBackend> backend) {
  _backend = backend ? std::move(backend) : std::make_unique<NullHttpBackend>();
  _pending->owner = nullptr;
  _pending = std::make_shared<Pending>();
  _pending->owner = this;
}

std::size_t HttpClient::pendingCount() const { return _pending->requests.size(); }

void HttpClient::send(HttpRequest* request) {
  if (!request) return;
  HttpJob job;
  job.id = _nextId++;
  job.url = request->getUrl();
  job.connectTimeoutMs = _connectMs;
  job.totalTimeoutMs = _totalMs;
  _pending->requests.emplace(job.id, RefPtr<HttpRequest>(request));
  std::weak_ptr<Pending> weak = _pending;
  _backend->start(std::move(job), [weak](HttpResult result) {
    postToMainThread([weak, r = std::move(result)]() mutable {
      if (auto pending = weak.lock(); pending && pending->owner)
        pending->owner->_deliver(std::move(r));
    });
  });
}

void HttpClient::_deliver(HttpResult result) {
  auto it = _pending->requests.find(result.id);
  if (it == _pending->requests.end()) return;
  RefPtr<HttpRequest> request = it->second;
  _pending->requests.erase(it);

  // Only a transfer that completed is an answer: one cut short (a body or
  // headers past the limits, a reset mid-body) has no status and no body,
  // whatever status line came before the failure.
  RefPtr<HttpResponse> response(HttpResponse::create(request.get()));
  response->setResponseCode(result.completed ? result.code : 0);
  if (result.completed) response->setResponseData(std::move(result.body));
  const bool ok = result.completed && result.code >= 200 && result.code < 300;
  response->setSucceed(ok);
  if (!ok) {
    response->setErrorBuffer(result.completed ? "HTTP status " + std::to_string(result.code)
                                              : result.error);
  }
  if (const auto& callback = request->getResponseCallback()) callback(this, response.get());
}

}  // namespace qe
