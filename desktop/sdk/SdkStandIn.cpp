/*
 * Plays the part of the mobile SDK on the desktop. An envelope is decoded in onEnvelope and
 * dispatched by name to a handler from _addHandlers, which changes _view, uses the database or
 * queues a timer; answers leave through _send as encoded envelopes. update() is the only clock:
 * delayed answers, ad endings and countdowns happen there, so nothing timed moves unless the host
 * keeps calling it. offerProxy adds a second way in, direct method calls through SdkProxy, which
 * work on the same settings and database.
 */
#include "desktop/sdk/SdkStandIn.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>  // Required for: strtoll, strtoull
#include <fstream>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/bridge/Envelope.h"
#include "engine/bridge/JsonValue.h"
#include "engine/bridge/SdkProxy.h"
#include "engine/store/Store.h"
#include "quillo/BuildSettings.h"  // Required for: kSdkProxyClass

using qe::Value;
using qe::ValueMap;
using qe::ValueVector;

namespace desktop {

namespace {

constexpr float kBannerDelay = 0.5f;
constexpr float kFriendsDelay = 0.3f;
constexpr float kLeaderboardSeconds = 4.0f;
constexpr float kToastSeconds = 4.0f;
constexpr std::size_t kMaxAlerts = 8;

// The decimal text of a signed / unsigned 64-bit number; false when it is not one.
bool parseInt64(const Value& v, std::int64_t& out) {
  // The number is read from text so that 64-bit values keep their full precision. Empty text,
  // trailing characters and out-of-range values all fail.
  std::string s = v.asString();
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return !errno && !*end;
}

bool parseUint64(const Value& v, std::uint64_t& out) {
  std::string s = v.asString();
  // Without the '-' check, strtoull would turn "-1" into 18446744073709551615 and report no error.
  if (s.empty() || s[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoull(s.c_str(), &end, 10);
  return !errno && !*end;
}

// A leaderboard index the stand-in knows (0 or 1); -1 otherwise.
int leaderboardOf(const Value& params) {
  const Value& v = params["leaderboard"];
  if (!v.isNumber()) return -1;
  int lb = v.asInt();
  return lb == 0 || lb == 1 ? lb : -1;
}

// Lets a request name the message it wants its answer under; a missing, empty or non-string name
// gives the fallback.
std::string callbackOf(const Value& params, const char* fallback) {
  const Value& v = params["callback"];
  return v.getType() == Value::Type::STRING && !v.asString().empty() ? v.asString() : fallback;
}

}  // namespace

SdkStandIn::SdkStandIn(SdkSettings settings, std::string dataDir, Reply reply)
    : _settings(std::move(settings)), _dataDir(std::move(dataDir)), _reply(std::move(reply)) {
  _db = std::make_unique<SdkDatabase>(_dataDir.empty() ? std::string() : _dataDir + "/sdk.db");
  _db->setFriends(_settings.friends);
  _addHandlers();
}

SdkStandIn::~SdkStandIn() {
  if (_proxyOffered) qe::SdkProxy::getInstance()->removeClass(quillo::settings::kSdkProxyClass);
}

void SdkStandIn::_send(const std::string& name, const Value& params) {
  if (_reply) _reply(qe::encodeEnvelope(name, params));
}

void SdkStandIn::_after(float seconds, std::function<void()> action) {
  _timers.push_back(Timer{_time + std::max(0.0f, seconds), _timerOrder++, std::move(action)});
}

void SdkStandIn::_appendLine(const char* file, const std::string& line) {
  if (_dataDir.empty()) return;
  std::ofstream out(_dataDir + "/" + file, std::ios::app);
  if (!out) {
    qe::logOnce(qe::LogLevel::Warn, std::string("SDK: cannot write ") + _dataDir + "/" + file);
    return;
  }
  out << line << '\n';
}

// Timers run before the countdowns, so an alert or leaderboard delay is charged with dt only after
// this frame's timed actions are done. Notifications come last, so a new toast starts with its
// full time.
void SdkStandIn::update(float dt) {
  _time += dt;
  // Due timers in order of due time, then of scheduling; a timer may add more.
  while (true) {
    // The search restarts after each action because an action may queue more timers. With dt 0.5
    // and timers due in 0.3 and 0.2 seconds, the 0.2 one runs first; a zero-delay timer queued by
    // an action still runs in this same call, so an action must not requeue itself without a
    // delay.
    auto next =
        std::min_element(_timers.begin(), _timers.end(), [](const Timer& a, const Timer& b) {
          return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    if (next == _timers.end() || next->due > _time) break;
    // The action is moved out and its timer erased before the call, since a push into _timers
    // during the call could invalidate the iterator.
    std::function<void()> action = std::move(next->action);
    _timers.erase(next);
    action();
  }
  // Only the front alert counts down; those behind it wait with their time untouched.
  if (!_view.alerts.empty() && (_view.alerts.front().remaining -= dt) <= 0.0f) dismissAlert();
  if (_view.leaderboardShown >= 0 && (_view.leaderboardRemaining -= dt) <= 0.0f)
    dismissLeaderboard();
  // This value is only the countdown shown. The timer queued when the ad started is what ends it
  // and sends the callbacks.
  if (_view.ad != View::Ad::None) _view.adRemaining = std::max(0.0f, _view.adRemaining - dt);
  // Toasts share one countdown and vanish together. Each new one restarts it: a toast arriving 3
  // seconds after another keeps both up for 4 more.
  if (!_view.toasts.empty() && (_view.toastRemaining -= dt) <= 0.0f) _view.toasts.clear();
  for (const SdkDatabase::Notification& n : _db->takeDueNotifications(qe::Clock::now())) {
    QE_LOGI("SDK: notification [%s] %s", n.tag.c_str(), n.text.c_str());
    _view.toasts.push_back(n.text);
    _view.toastRemaining = kToastSeconds;
  }
}

// Removes the front alert and gives the next one a full alertDuration from now. Does nothing when
// the list is empty.
void SdkStandIn::dismissAlert() {
  if (!_view.alerts.empty()) _view.alerts.erase(_view.alerts.begin());
  if (!_view.alerts.empty()) _view.alerts.front().remaining = _settings.alertDuration;
}

void SdkStandIn::dismissLeaderboard() { _view.leaderboardShown = -1; }

// Ignored unless the question is up, so a late or repeated answer cannot quit. The flag is cleared
// before _quit runs, so the question is already closed if the callback looks at the view.
void SdkStandIn::answerQuit(bool quit) {
  if (!_view.quitAsked) return;
  _view.quitAsked = false;
  if (!quit || !_quit) return;
  QE_LOGI("SDK: back button: quitting");
  _quit();
}

void SdkStandIn::_showAlert(const std::string& title, const std::string& message) {
  QE_LOGI("SDK: alert \"%s\": %s", title.c_str(), message.c_str());
  if (_view.alerts.size() >= kMaxAlerts) return;  // a flood of alerts shows the first ones
  _view.alerts.push_back(View::Alert{title, message, _settings.alertDuration});
}

// Copies the positions out of the store once per call; a later change to the keys shows only after
// another app-button message. Missing keys read as 0.
void SdkStandIn::_readAppButtonsPosition() {
  qe::Store& store = qe::Store::getInstance();
  _view.appButtonsX = store.getFloatForKey("vm_appButtonsPositionX", 0.0f);
  _view.appButtonsY = store.getFloatForKey("vm_appButtonsPositionY", 0.0f);
  _view.visibleHeight = store.getFloatForKey("vm_visibleScreenHeight", 0.0f);
  _view.visibleWidth = store.getFloatForKey("vm_visibleScreenWidth", 0.0f);
}

void SdkStandIn::onEnvelope(const std::string& text) {
  qe::Envelope e;
  std::string error;
  if (!qe::decodeEnvelope(text, e, &error)) {
    qe::logOnce(qe::LogLevel::Warn, "SDK: ignoring a malformed envelope (" + error + ")");
    return;
  }
  _handle(e.name, e.params);
}

void SdkStandIn::_handle(const std::string& name, const Value& p) {
  auto handler = _handlers.find(name);
  if (handler == _handlers.end()) {
    // The name comes from the sender, so the log takes at most 64 characters of it.
    qe::logOnce(qe::LogLevel::Warn, "SDK: unhandled message " + name.substr(0, 64));
    return;
  }
  handler->second(name, p);
}

// Registering a name again replaces its earlier handler.
void SdkStandIn::_on(std::initializer_list<const char*> names, const Handler& handler) {
  for (const char* name : names) _handlers[name] = handler;
}

// One handler per message the stand-in understands; a handler registered
// under several names reads the name it was called by.
void SdkStandIn::_addHandlers() {
  // At start-up the banner appears 0.5 seconds after didInitReceiver; for displayBanner the delay
  // is 0, so it appears in the next update() and not inside this call. With the banner setting
  // off, neither message gets an answer.
  _on({"didInitReceiver", "displayBanner"}, [this](const std::string& name, const Value&) {
    const SdkSettings& s = _settings;
    if (!s.banner) return;
    _after(name == "didInitReceiver" ? kBannerDelay : 0.0f, [this] {
      _view.bannerShown = true;
      _view.bannerHeight = _settings.bannerHeight;
      _send("bannerLoadCallback", Value(ValueMap{{"h", Value(_settings.bannerHeight)}}));
      _send("didShowBannerCallback");
    });
  });
  _on({"hideBanner"}, [this](const std::string&, const Value&) {
    if (!_view.bannerShown) return;
    _view.bannerShown = false;
    _send("didHideBannerCallback");
  });
  _on({"getBannerH"}, [this](const std::string&, const Value& p) {
    // A hidden banner reports height 0, whatever height it last had.
    _send(callbackOf(p, "getBannerHCallback"),
          Value(ValueMap{{"h", Value(_view.bannerShown ? _view.bannerHeight : 0.0f)}}));
  });
  _on({"displayAlertReceiver"}, [this](const std::string&, const Value& p) {
    _showAlert(p["title"].asString(), p["message"].asString());
  });
  _on({"backButtonReceiver"}, [this](const std::string&, const Value&) {
    const SdkSettings& s = _settings;
    if (!s.quitOnBack || !_quit) return;
    // A second back press while the question is up counts as Yes.
    if (_view.quitAsked) {
      answerQuit(true);
      return;
    }
    QE_LOGI("SDK: back button: %s", kQuitQuestion);
    _view.quitAsked = true;
  });
  _on({"submitScoreReceiver"}, [this](const std::string&, const Value& p) {
    std::int64_t score = 0;
    std::uint64_t context = 0;
    int lb = leaderboardOf(p);
    // All three values must parse before anything is stored, so a half-valid message leaves the
    // scores alone.
    if (lb < 0 || !parseInt64(p["score"], score) || !parseUint64(p["context"], context)) {
      qe::logOnce(qe::LogLevel::Warn, "SDK: ignoring a malformed submitScoreReceiver");
      return;
    }
    _db->submitScore(lb, score, context);
  });
  _on({"getMyScoreForLeaderboardReceiver"}, [this](const std::string&, const Value& p) {
    int lb = leaderboardOf(p);
    auto best = lb < 0 ? std::nullopt : _db->bestScore(lb);
    // The answer carries a plain int, so a 64-bit best is clamped: 3000000000 is sent as
    // 2147483647. No score, or an unknown leaderboard, sends status false with score 0.
    long long score = best ? std::clamp<long long>(best->score, -2147483648LL, 2147483647LL) : 0;
    _send("didGetMyScore", Value(ValueMap{{"status", Value(best.has_value())},
                                          {"score", Value(static_cast<int>(score))},
                                          {"leaderboard", Value(lb)}}));
  });
  _on({"getFriendsScoreAndNamesReceiver"}, [this](const std::string&, const Value& p) {
    int lb = leaderboardOf(p);
    // The callback name and index are taken now and captured by value, because the params
    // reference may be gone when the timer fires. The friends are read at that later moment.
    std::string callback = callbackOf(p, "getFriendsScoreCallback");
    _after(kFriendsDelay, [this, lb, callback] {
      ValueVector scores;
      if (lb >= 0) {
        for (const SdkFriend& f : _db->friends(lb)) {
          // Scores and skin ids travel as decimal text, which keeps all 64 bits.
          scores.push_back(Value(ValueMap{{"name", Value(f.name)},
                                          {"score", Value(std::to_string(f.score))},
                                          {"skinId", Value(std::to_string(f.skinId))}}));
        }
      }
      _send(callback,
            Value(ValueMap{{"status", Value(lb >= 0)}, {"scores", Value(std::move(scores))}}));
    });
  });
  _on({"openLeaderboardReceiver", "openAllLeaderboardsReceiver"},
      [this](const std::string& name, const Value& p) {
        // 2 stands for all leaderboards together and is set only here; leaderboardOf gives just 0,
        // 1 or -1.
        int lb = name == "openAllLeaderboardsReceiver" ? 2 : leaderboardOf(p);
        if (lb < 0) return;
        _view.leaderboardShown = lb;
        _view.leaderboardRemaining = kLeaderboardSeconds;
      });
  _on({"loadInterstitial"}, [this](const std::string&, const Value&) {
    const SdkSettings& s = _settings;
    // One load runs at a time: a request during a load is dropped, and the callback of the load
    // under way serves both.
    if (!s.interstitialLoads || _interstitialLoading) return;
    _interstitialLoading = true;
    _after(s.interstitialLoadDelay, [this] {
      _interstitialLoading = false;
      _interstitialLoaded = true;
      _send("interstitialLoadCallback");
    });
  });
  _on({"displayInterstitial"}, [this](const std::string&, const Value&) {
    const SdkSettings& s = _settings;
    // Also refuses while another ad is up, since there is one ad slot and its end timer would
    // close whichever ad was in it. No callback is sent on refusal.
    if (!_interstitialLoaded || _view.ad != View::Ad::None) {
      QE_LOGI("SDK: displayInterstitial with no interstitial loaded");
      return;
    }
    // Showing uses up the loaded ad, so each display needs a new loadInterstitial before it.
    _interstitialLoaded = false;
    _view.ad = View::Ad::Interstitial;
    _view.adRemaining = s.interstitialDuration;
    _after(s.interstitialDuration, [this] {
      _view.ad = View::Ad::None;
      _send("didHideInterstitialCallback");
    });
  });
  _on({"canShowAds"}, [this](const std::string&, const Value& p) {
    const SdkSettings& s = _settings;
    std::string callback = callbackOf(p, "canShowAdsCallback");
    _after(s.canShowAdsDelay, [this, callback] {
      // adsAllowed is read when the answer is sent, not when it was asked for.
      _send(callback, Value(ValueMap{{"canShowAds", Value(_settings.adsAllowed)}}));
    });
  });
  _on({"showIncentVideo"}, [this](const std::string&, const Value&) {
    const SdkSettings& s = _settings;
    // Unlike an interstitial, a video needs no loading step, and a refusal is answered at once.
    if (!s.adsAllowed || _view.ad != View::Ad::None) {
      _send("unityAdsFetchFailedCallback");
      return;
    }
    _view.ad = View::Ad::Video;
    _view.adRemaining = s.videoDuration;
    _after(s.videoDuration, [this] {
      _view.ad = View::Ad::None;
      // The reward goes out before the hide message, so a game that settles up on the hide already
      // knows whether it was paid.
      if (_settings.videoPays)
        _send("unityAdsRewardCallback", Value(ValueMap{{"reward", Value(_settings.videoReward)}}));
      _send("unityAdsDidHideCallback");
    });
  });
  _on({"trackEvent"}, [this](const std::string&, const Value& p) {
    ValueMap line = p.asValueMap();
    // Stamps the copy of the params, replacing any "time" the game sent, before it is written as
    // one JSON line.
    line["time"] = Value(static_cast<double>(qe::Clock::now()));
    _appendLine("analytics.log", qe::jsonFromValue(Value(std::move(line))));
  });
  _on({"showAppButtons", "hideAppButtons", "updateButtonsPositions"},
      [this](const std::string& name, const Value&) {
        _readAppButtonsPosition();
        // All three messages refresh the position; only show and hide change visibility.
        if (name != "updateButtonsPositions") _view.appButtonsShown = name == "showAppButtons";
      });
  _on({"openUrlReceiver", "openAppUrlReceiver", "shareReceiver", "setScreenViewName",
       "showReviewPopup", "increaseReviewCounterAndShow", "loginGameNetworkReceiver"},
      [](const std::string& name, const Value& p) {
        QE_LOGI("SDK: %s %s", name.c_str(), p.isNull() ? "" : qe::jsonFromValue(p).c_str());
      });
}

// Registers an object whose methods the game looks up by name and JNI signature, so both strings
// must match the caller's exactly. The lambdas capture this, and the destructor withdraws the
// class for that reason.
void SdkStandIn::offerProxy() {
  auto instance = std::make_shared<qe::SdkObject>();
  instance->setMethod("checkInstalledApp", "(Ljava/lang/String;)Z", [this](const ValueVector& a) {
    const std::string id = a.empty() ? std::string() : a[0].asString();
    return Value(std::find(_settings.installedApps.begin(), _settings.installedApps.end(), id) !=
                 _settings.installedApps.end());
  });
  instance->setMethod("registerForPushNotifications", "()V", [this](const ValueVector&) {
    _pushRegistered = true;
    return Value();
  });
  instance->setMethod("deregisterForPushNotifications", "()V", [this](const ValueVector&) {
    _pushRegistered = false;
    return Value();
  });
  instance->setMethod("scheduleLocalNotification",
                      "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
                      [this](const ValueVector& a) {
                        // A call with any other number of arguments is ignored, which keeps the
                        // indexing below in range.
                        if (a.size() == 4)
                          _db->scheduleNotification(a[0].asString(), a[1].asInt(), a[2].asString(),
                                                    a[3].asString());
                        return Value();
                      });
  instance->setMethod("unscheduleLocalNotifications", "(Ljava/lang/String;)V",
                      [this](const ValueVector& a) {
                        if (!a.empty()) _db->unscheduleNotifications(a[0].asString());
                        return Value();
                      });
  instance->setMethod("addCrashMessage", "(Ljava/lang/String;)V", [this](const ValueVector& a) {
    if (!a.empty()) _appendLine("crash.log", a[0].asString());
    return Value();
  });
  qe::SdkProxy::getInstance()->setStaticObjectMethod(quillo::settings::kSdkProxyClass,
                                                     "getJniInstance", "()Ljava/lang/Object;",
                                                     [instance] { return instance; });
  _proxyOffered = true;
}

}  // namespace desktop
