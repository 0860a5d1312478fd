// HttpRequest / HttpResponse: one GET exchange of the HTTP client. Both are
// reference counted, engine thread only; the worker never touches them.
// Depends on: base (Ref).
//
// A request holds its URL, a tag that comes back with the response, and a
// response callback with an optional target that the request retains until
// the callback has run (so the receiver outlives the exchange).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"  // Required for: Ref, RefPtr

namespace qe {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
 public:
  enum class Type { GET };
  using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

  // An autoreleased GET request with no URL, tag or callback.
  static HttpRequest* create();

  void setRequestType(Type type) { _type = type; }
  Type getRequestType() const { return _type; }
  void setUrl(std::string url) { _url = std::move(url); }
  const std::string& getUrl() const { return _url; }
  void setTag(std::string tag) { _tag = std::move(tag); }
  const std::string& getTag() const { return _tag; }

  // target (may be null) is retained until the callback has run or the client is destroyed.
  void setResponseCallback(Ref* target, ResponseCallback callback) {
    _target = target;
    _callback = std::move(callback);
  }
  const ResponseCallback& getResponseCallback() const { return _callback; }
  Ref* getTarget() const { return _target.get(); }

 private:
  HttpRequest() = default;
  Type _type = Type::GET;
  std::string _url;
  std::string _tag;
  RefPtr<Ref> _target;
  ResponseCallback _callback;
};

class HttpResponse : public Ref {
 public:
  // An autoreleased response to request (retained by the response).
  static HttpResponse* create(HttpRequest* request);

  HttpRequest* getHttpRequest() const { return _request.get(); }
  // True when the exchange completed with a 2xx status.
  bool isSucceed() const { return _succeed; }
  // The HTTP status code; 0 when no answer came (refused, time-out, bad URL).
  long getResponseCode() const { return _code; }
  // The body as received (possibly empty, never null).
  const std::vector<char>* getResponseData() const { return &_data; }
  std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
  // Why the exchange failed; "" when it succeeded.
  const char* getErrorBuffer() const { return _error.c_str(); }

  void setSucceed(bool s) { _succeed = s; }
  void setResponseCode(long code) { _code = code; }
  void setResponseData(std::vector<char> data) { _data = std::move(data); }
  void setErrorBuffer(std::string error) { _error = std::move(error); }

 private:
  explicit HttpResponse(HttpRequest* request) : _request(request) {}
  RefPtr<HttpRequest> _request;
  bool _succeed = false;
  long _code = 0;
  std::vector<char> _data;
  std::string _error;
};

}  // namespace qe
