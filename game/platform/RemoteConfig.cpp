/*
 * Fetches the configuration and the server time over HTTP. A configuration load moves state to
 * loading, and its answer must pass the transport, tag, JSON and status checks before a delay is
 * stored. A failed check puts state back to not loaded, so a later unforced call tries again,
 * while a "KO" answer parks it as disabled. Time requests leave state alone: the caller supplies
 * the callback and hands the response to readTimestampResponse.
 */
#include "game/platform/RemoteConfig.h"

#include <cctype>
#include <climits>
#include <cmath>   // Required for: std::isfinite
#include <cstdio>  // Required for: std::snprintf

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>  // Required for: GetParseError_En

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/net/HttpClient.h"
#include "engine/store/Store.h"
#include "game/data/Limits.h"
#include "quillo/BuildSettings.h"  // Required for: kConfigServer

namespace {

// A function-local static is set up on first use, so it does not depend on the initialisation
// order of other files. The reference lets setServerBaseUrl write through it.
std::string& serverBaseUrl() {
  static std::string url = quillo::settings::kConfigServer;
  return url;
}

// The body is logged whole up to this many bytes.
constexpr int kLoggedBodyBytes = 4096;

// A delay of the answer: a finite number of seconds within the limits, else
// false. HasMember and operator[] rather than FindMember: comparing
// RapidJSON's member iterators is ambiguous under C++20's reversed operators.
bool readDelay(const rapidjson::Document& doc, const char* key, float& seconds) {
  if (!doc.HasMember(key) || !doc[key].IsNumber()) return false;
  const double value = doc[key].GetDouble();
  // The finite test is needed because NaN makes both range comparisons false and would pass as
  // valid. On false, seconds keeps its old value.
  if (!std::isfinite(value) || value < quillo::limits::kMinRemoteDelaySeconds ||
      value > quillo::limits::kMaxRemoteDelaySeconds)
    return false;
  seconds = static_cast<float>(value);
  return true;
}

}  // namespace

RemoteConfig* RemoteConfig::getInstance() {
  static RemoteConfig* instance = new RemoteConfig();
  return instance;
}

bool RemoteConfig::init() { return true; }

void RemoteConfig::setServerBaseUrl(const std::string& url) { serverBaseUrl() = url; }
const std::string& RemoteConfig::getServerBaseUrl() { return serverBaseUrl(); }

void RemoteConfig::loadRemoteConfig(bool force) {
  // Without force, a load in progress, a finished one and a server that answered "KO" each stop a
  // new request.
  if (state != kStateNotLoaded && !force) return;
  qe::HttpRequest* request = qe::HttpRequest::create();
  request->setRequestType(qe::HttpRequest::Type::GET);
  request->setUrl(getServerBaseUrl() + "/product/QL/config.php?os=and");
  request->setTag(kConfigTag);
  request->setResponseCallback(
      this, [this](qe::HttpClient* c, qe::HttpResponse* r) { onHttpRequestCompleted(c, r); });
  // Set before sending, so that this line can never overwrite the result of an answer.
  state = kStateLoading;
  qe::HttpClient::getInstance()->send(request);
}

void RemoteConfig::onHttpRequestCompleted(qe::HttpClient*, qe::HttpResponse* response) {
  if (!response) {
    QE_LOGI("CONNECTION ERROR");
    state = kStateNotLoaded;
    return;
  }
  const qe::HttpRequest* request = response->getHttpRequest();
  if (!request || request->getTag() != kConfigTag) {
    QE_LOGI("ERROR LOADING REMOTE CONFIG");
    state = kStateNotLoaded;
    return;
  }
  QE_LOGI("REMOTE CONFIG LOADED");
  if (!response->isSucceed()) {
    QE_LOGI("response failed: %s", response->getErrorBuffer());
    state = kStateNotLoaded;
    return;
  }
  const std::string body = response->getResponseDataString();
  rapidjson::Document doc;
  // The iterative parser keeps its stack on the heap, so a deeply nested body cannot exhaust the
  // call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
  // Logged before the error check, so that a body that fails to parse can still be seen.
  QE_LOGI("remoteConfig: %.*s", kLoggedBodyBytes, body.c_str());
  if (doc.HasParseError()) {
    QE_LOGI("parse error: %s", rapidjson::GetParseError_En(doc.GetParseError()));
    state = kStateNotLoaded;
    return;
  }
  std::string status;
  // A missing or non-string status leaves the text empty, which matches neither word and ends as
  // "unknown error". The type tests come first because RapidJSON asserts on a wrong-typed access.
  if (doc.IsObject() && doc.HasMember("status") && doc["status"].IsString())
    status.assign(doc["status"].GetString(), doc["status"].GetStringLength());
  if (status == "KO") {
    QE_LOGI("remote data disable");
    // Delays stored by an earlier load are kept.
    state = kStateDisabled;
    return;
  }
  if (status != "OK") {
    QE_LOGI("unknown error");
    state = kStateNotLoaded;
    return;
  }
  qe::Store& store = qe::Store::getInstance();
  // Each delay is judged alone: a bad or absent one keeps its stored value and does not hold back
  // the other. The names serve as both JSON members and store keys.
  for (const char* key : {"pre_loading_delay", "post_loading_delay"}) {
    float seconds = 0.0f;
    if (readDelay(doc, key, seconds)) {
      store.setFloatForKey(key, seconds);
    } else {
      char line[160];
      std::snprintf(line, sizeof line,
                    "remoteConfig: %s is not a number of seconds from %g to %g; the stored "
                    "value stays",
                    key, quillo::limits::kMinRemoteDelaySeconds,
                    quillo::limits::kMaxRemoteDelaySeconds);
      qe::logOnce(qe::LogLevel::Info, line);
    }
  }
  // The values are stored and flushed before the notification, because its receivers read them
  // back from the store.
  store.flush();
  qe::NotificationCenter::getInstance()->postNotification(kLoadedNotification);
  state = kStateLoaded;
}

void RemoteConfig::sendTimestampRequest(qe::Ref* target,
                                        qe::HttpRequest::ResponseCallback callback) {
  qe::HttpRequest* request = qe::HttpRequest::create();
  request->setRequestType(qe::HttpRequest::Type::GET);
  request->setUrl(getServerBaseUrl() + "/product/generic/timestamp.php");
  request->setTag(kTimestampTag);
  request->setResponseCallback(target, std::move(callback));
  qe::HttpClient::getInstance()->send(request);
}

// On false, timestamp is untouched. True vouches only for the status code: a 200 answer whose body
// is not a number still gives true, with timestamp 0.
bool RemoteConfig::readTimestampResponse(const qe::HttpResponse* response, int& timestamp) {
  if (!response || response->getResponseCode() != 200) return false;
  timestamp = parseTimestamp(response->getResponseDataString());
  return true;
}

// Reads blanks, at most one sign, then digits up to the first other character: " -12ab" gives -12
// and "-+5" gives 0.
int RemoteConfig::parseTimestamp(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    // Stopping here keeps n far from overflowing, however many digits follow. The limit is one
    // above INT_MAX so that "-2147483648" is read exactly; without the minus sign the same digits
    // clamp to 2147483647.
    if (n > static_cast<long long>(INT_MAX) + 1) break;  // clamped below
  }
  if (negative) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

void RemoteConfig::readDelays(float& preLoadingDelay, float& interstitialDelay) {
  qe::Store& store = qe::Store::getInstance();
  preLoadingDelay = store.getFloatForKey("pre_loading_delay", 0.0f);
  interstitialDelay = store.getFloatForKey("vm_interstitialDelay", 0.5f);
}
