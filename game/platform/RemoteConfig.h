// RemoteConfig: the remote configuration (interstitial timing, or remote data
// switched off by the server) and the server-time request, both small HTTP
// GETs to the configuration server. Loaded values go to the key-value store;
// the scene re-reads them when "CONFIG_LOAD_NOTIFICATION" is posted.
// Depends on: engine/net (HttpClient), engine/store, engine/base
// (NotificationCenter, Log), RapidJSON, quillo/BuildSettings (the server's
// base address).
//
// Singleton, never destroyed. Engine thread only; responses arrive on it.
#pragma once

#include <string>

#include "engine/base/Ref.h"         // Required for: qe::Ref (base class)
#include "engine/net/HttpRequest.h"  // Required for: HttpRequest::ResponseCallback

namespace qe {
class HttpClient;
class HttpResponse;
}  // namespace qe

class RemoteConfig : public qe::Ref {
 public:
  static constexpr int kStateLoaded = 1;
  static constexpr int kStateNotLoaded = 2;
  static constexpr int kStateDisabled = 3;
  static constexpr int kStateLoading = 4;

  static constexpr const char* kConfigTag = "GET_REMOTE_CONFIG";
  static constexpr const char* kTimestampTag = "GET remote timestamp";
  static constexpr const char* kLoadedNotification = "CONFIG_LOAD_NOTIFICATION";

  // The one instance, created with state 2 on first use.
  static RemoteConfig* getInstance();
  // Does nothing (getInstance does not call it).
  bool init();

  // Starts a load when state is 2 or force is set.
  void loadRemoteConfig(bool force);
  // The load's response callback.
  void onHttpRequestCompleted(qe::HttpClient* client, qe::HttpResponse* response);

  // 1 loaded, 2 not loaded (initial, and after a failure), 3 disabled by the server, 4 loading.
  int state = kStateNotLoaded;

  // ----- the configuration server -------------------------------------------------
  // Scheme and host of the server; the build setting until the host changes it.
  static void setServerBaseUrl(const std::string& url);
  static const std::string& getServerBaseUrl();

  // ----- server time (the scene's getRemoteTimestamp uses these) --------------------
  // Sends GET /product/generic/timestamp.php tagged "GET remote timestamp"; no guard.
  static void sendTimestampRequest(qe::Ref* target, qe::HttpRequest::ResponseCallback callback);
  // True when response is a status-200 answer; timestamp is then its body read
  // as a plain decimal (leading digits; 0 when it does not start with a number).
  static bool readTimestampResponse(const qe::HttpResponse* response, int& timestamp);
  // The leading decimal number of text (optional blanks and sign), clamped to
  // the int range; 0 when text does not start with a number.
  static int parseTimestamp(const std::string& text);

  // The scene's two delays as the store holds them: "pre_loading_delay"
  // (default 0) and "vm_interstitialDelay" (default 0.5).
  static void readDelays(float& preLoadingDelay, float& interstitialDelay);

 private:
  RemoteConfig() = default;
};
