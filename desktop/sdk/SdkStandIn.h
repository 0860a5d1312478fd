// SdkStandIn: the desktop's platform SDK, the other end of the message
// bridge. It takes the game's envelopes, answers with envelopes of the same
// protocol (never by calling game code), and keeps what a player should see
// (an interstitial or a video playing, alerts, the banner, the app buttons,
// due notifications, an open leaderboard) in a View that the overlay draws.
// Leaderboards, friends and notifications live in SdkDatabase; analytics
// events are appended as JSON lines to "analytics.log", crash messages to
// "crash.log", both in the data directory.
// Depends on: SdkSettings, SdkDatabase, engine/bridge (Envelope, JsonValue,
// SdkProxy), engine/store (the app-buttons keys), engine/base (Clock, Log).
//
// Time: answers that take a while (an ad loading, a video playing) are due
// after the seconds that update() has advanced, so a headless run behaves the
// same every time. One thread (the engine's, in process).
#pragma once

#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/sdk/SdkDatabase.h"  // Required for: SdkDatabase
#include "desktop/sdk/SdkSettings.h"  // Required for: SdkSettings
#include "engine/base/Value.h"        // Required for: qe::Value

namespace desktop {

class SdkStandIn {
 public:
  using Reply = std::function<void(const std::string& envelope)>;

  // What the overlays show. Times are seconds left.
  struct View {
    enum class Ad { None, Interstitial, Video };
    Ad ad = Ad::None;
    float adRemaining = 0.0f;
    struct Alert {
      std::string title, message;
      float remaining = 0.0f;
    };
    std::vector<Alert> alerts;  // the first is shown
    bool bannerShown = false;
    float bannerHeight = 0.0f;
    bool appButtonsShown = false;
    float appButtonsX = 0.0f, appButtonsY = 0.0f, visibleWidth = 0.0f, visibleHeight = 0.0f;
    std::vector<std::string> toasts;  // notifications that came due, newest last
    float toastRemaining = 0.0f;
    int leaderboardShown = -1;  // -1 none, 0 or 1 one board, 2 all
    float leaderboardRemaining = 0.0f;
    bool quitAsked = false;  // the platform's own "Quit Quillo?" alert, with Yes and No
  };
  static constexpr const char* kQuitQuestion = "Quit Quillo?";

  // dataDir "" keeps everything in memory and writes no log files.
  SdkStandIn(SdkSettings settings, std::string dataDir, Reply reply);
  ~SdkStandIn();
  SdkStandIn(const SdkStandIn&) = delete;
  SdkStandIn& operator=(const SdkStandIn&) = delete;

  // One envelope from the game. Malformed or unknown ones are logged and ignored.
  void onEnvelope(const std::string& text);
  // Advances the stand-in's clock by dt seconds: due answers go out, overlays
  // count down, due local notifications are shown.
  void update(float dt);

  // Offers the SDK proxy class (direct calls) under the build's class path
  // until destruction.
  void offerProxy();

  const View& view() const { return _view; }
  // A tap on the alert box / on an open leaderboard closes it.
  void dismissAlert();
  void dismissLeaderboard();
  // With quitting allowed, "backButtonReceiver" asks first, as a platform
  // does: it shows the quit alert, and a second one while it is up confirms.
  // The handler runs on a confirmation.
  void setQuitHandler(std::function<void()> quit) { _quit = std::move(quit); }
  // The quit alert's Yes (quit) or No (back to the game).
  void answerQuit(bool quit);

  SdkDatabase& database() { return *_db; }
  const SdkSettings& settings() const { return _settings; }
  bool pushRegistered() const { return _pushRegistered; }

 private:
  void _send(const std::string& name, const qe::Value& params = qe::Value());
  void _after(float seconds, std::function<void()> action);
  void _appendLine(const char* file, const std::string& line);
  // Runs the handler of the message name (an unknown name is logged once).
  void _handle(const std::string& name, const qe::Value& params);
  using Handler = std::function<void(const std::string& name, const qe::Value& params)>;
  void _on(std::initializer_list<const char*> names, const Handler& handler);
  void _addHandlers();
  void _showAlert(const std::string& title, const std::string& message);
  void _readAppButtonsPosition();

  struct Timer {
    double due;
    std::uint64_t order;
    std::function<void()> action;
  };

  SdkSettings _settings;
  std::string _dataDir;
  Reply _reply;
  std::unique_ptr<SdkDatabase> _db;
  View _view;
  std::vector<Timer> _timers;
  std::uint64_t _timerOrder = 0;
  double _time = 0.0;
  bool _interstitialLoaded = false;
  bool _interstitialLoading = false;
  bool _pushRegistered = false;
  bool _proxyOffered = false;
  std::function<void()> _quit;
  std::unordered_map<std::string, Handler> _handlers;  // by message name
};

}  // namespace desktop
