/*
 * Carries calls both ways between the game and the platform SDK. Outgoing operations pack their
 * arguments into a string-keyed map and leave through _send; requests that expect an answer go
 * through _sendWithCallback, which first registers a one-shot callback; a few reach a Java object
 * straight through _callDirect. Incoming messages arrive at the handlers that initCallbacks
 * registers, and these post notifications, so listeners such as GameLayer need not know the
 * bridge. Until initCallbacks has run, the handlers receive nothing.
 */
#include "game/platform/VelmoFWHelper.h"

#include <string>

#include "engine/base/Boxed.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/SdkProxy.h"
#include "engine/store/Store.h"
#include "quillo/BuildSettings.h"  // Required for: kSdkProxyClass

using qe::Value;
using qe::ValueMap;
using qe::ValueVector;

namespace {

qe::MessageBridge* bridge() { return qe::MessageBridge::getInstance(); }

// The object defaults to null for events that carry no data, so an observer that expects a payload
// must check for one.
void post(const char* name, qe::Ref* object = nullptr) {
  qe::NotificationCenter::getInstance()->postNotification(name, object);
}

}  // namespace

// ----- standing callbacks ----------------------------------------------------------

void VelmoFWHelper::initCallbacks() {
  using Handler = void (VelmoFWHelper::*)(qe::Ref*, const Value&);
  struct Entry {
    const char* name;
    Handler handler;
  };
  // These names are matched against messages from the platform side, so renaming one here alone
  // cuts that message off. Some differ from the notification the handler posts: bannerLoadCallback
  // posts bannerLoad.
  static const Entry kEntries[] = {
      {"didGetMyScore", &VelmoFWHelper::didGetMyScore},
      {"bannerLoadCallback", &VelmoFWHelper::bannerLoadCallback},
      {"didHideBannerCallback", &VelmoFWHelper::didHideBannerCallback},
      {"didShowBannerCallback", &VelmoFWHelper::didShowBannerCallback},
      {"interstitialLoadCallback", &VelmoFWHelper::interstitialLoadCallback},
      {"didHideInterstitialCallback", &VelmoFWHelper::didHideInterstitialCallback},
      {"unityAdsFetchCompletedCallback", &VelmoFWHelper::unityAdsFetchCompletedCallback},
      {"unityAdsFetchFailedCallback", &VelmoFWHelper::unityAdsFetchFailedCallback},
      {"unityAdsRewardCallback", &VelmoFWHelper::unityAdsRewardCallback},
      {"unityAdsDidHideCallback", &VelmoFWHelper::unityAdsDidHideCallback},
      {"orientationChanged", &VelmoFWHelper::orientationChanged},
  };
  // The helper is a member of the application object, not a heap object the
  // bridge could retain: the entries bind it by pointer, and the destructor
  // removes them so none can outlive it.
  for (const Entry& e : kEntries) {
    // Copied out of the table so that the lambda holds the member pointer by value.
    Handler h = e.handler;
    bridge()->addCallback(
        kStandingGroup, e.name, [this, h](qe::Ref* o, const Value& v) { (this->*h)(o, v); },
        nullptr, qe::MessageBridge::Lifetime::Standing, this);
  }
}

VelmoFWHelper::~VelmoFWHelper() { bridge()->removeCallbacksOf(this); }

// Posts the same three keys on success and failure, so observers need not test for their presence.
// A reply with status true, score 42 and leaderboard 1 is passed on with those values; a missing
// or false status gives false, 0 and -1. A value that is not a map is dropped without a
// notification.
void VelmoFWHelper::didGetMyScore(qe::Ref*, const Value& value) {
  if (value.getType() != Value::Type::MAP) return;
  const Value& status = value["status"];
  ValueMap result;
  if (!status.isNull() && status.asBool()) {
    result["status"] = Value(true);
    result["score"] = Value(value["score"].asInt());
    result["leaderboard"] = Value(value["leaderboard"].asInt());
  } else {
    result["status"] = Value(false);
    result["score"] = Value(0);
    result["leaderboard"] = Value(-1);
  }
  post("getMyScoreCallback", qe::Dictionary::create(std::move(result)));
}

// The height is boxed as a float because GameLayer's bannerLoad observer casts to that type and
// ignores any other.
void VelmoFWHelper::bannerLoadCallback(qe::Ref*, const Value& value) {
  if (value.getType() != Value::Type::MAP) return;
  post("bannerLoad", qe::Float::create(value["h"].asFloat()));
}

void VelmoFWHelper::unityAdsRewardCallback(qe::Ref*, const Value& value) {
  if (value.getType() != Value::Type::MAP) return;
  post("unityAdsRewardCallback", qe::Float::create(value["reward"].asFloat()));
}

// Forwards the whole map without picking out keys, so whatever the SDK puts in it reaches the
// observers.
void VelmoFWHelper::orientationChanged(qe::Ref*, const Value& value) {
  if (value.getType() != Value::Type::MAP) return;
  post("orientationChanged", qe::Dictionary::create(value.asValueMap()));
}

// From here to unityAdsDidHideCallback the handlers ignore the value: the event itself is the
// news, and the notification goes out with a null object.
void VelmoFWHelper::didHideBannerCallback(qe::Ref*, const Value&) { post("didHideBanner"); }
void VelmoFWHelper::didShowBannerCallback(qe::Ref*, const Value&) { post("didShowBanner"); }
void VelmoFWHelper::interstitialLoadCallback(qe::Ref*, const Value&) { post("interstitialLoad"); }
void VelmoFWHelper::didHideInterstitialCallback(qe::Ref*, const Value&) {
  post("didHideInterstitial");
}
void VelmoFWHelper::unityAdsFetchCompletedCallback(qe::Ref*, const Value&) {
  post("unityAdsFetchCompleted");
}
void VelmoFWHelper::unityAdsFetchFailedCallback(qe::Ref*, const Value&) {
  post("unityAdsFetchFailed");
}
void VelmoFWHelper::unityAdsDidHideCallback(qe::Ref*, const Value&) { post("unityAdsDidHide"); }

// ----- messages --------------------------------------------------------------------

void VelmoFWHelper::_send(const char* name, const Value& params) {
  bridge()->sendMessage(name, params);
}

void VelmoFWHelper::_sendWithCallback(const char* name, const char* callbackName, ValueMap params,
                                      Callback callback, qe::Ref* target) {
  // Registered before the message goes out, because an answer that came during the send would
  // otherwise find no callback.
  bridge()->addCallback(kOneShotGroup, callbackName, std::move(callback), target,
                        qe::MessageBridge::Lifetime::OneShot);
  // Tells the SDK which name to answer to. Written last, it replaces an entry the caller may have
  // put under the same key.
  params["callback"] = Value(callbackName);
  _send(name, Value(std::move(params)));
}

void VelmoFWHelper::didInit() { _send("didInitReceiver"); }

void VelmoFWHelper::displayAlert(const std::string& title, const std::string& message) {
  _send("displayAlertReceiver",
        Value(ValueMap{{"title", Value(title)}, {"message", Value(message)}}));
}

void VelmoFWHelper::openUrl(const std::string& url) {
  _send("openUrlReceiver", Value(ValueMap{{"url", Value(url)}}));
}

void VelmoFWHelper::openAppUrl(const std::string& category, const std::string& url,
                               const std::string& id) {
  _send("openAppUrlReceiver",
        Value(ValueMap{{"category", Value(category)}, {"url", Value(url)}, {"id", Value(id)}}));
}

void VelmoFWHelper::setScreenViewName(const std::string& name) {
  _send("setScreenViewName", Value(ValueMap{{"name", Value(name)}}));
}

void VelmoFWHelper::backButtonPressed() { _send("backButtonReceiver"); }
void VelmoFWHelper::loginGameNetwork() { _send("loginGameNetworkReceiver"); }

// Score and context travel as decimal text, which keeps all 64 bits: a score of 5000000000 does
// not fit a 32-bit int but survives as a string.
void VelmoFWHelper::submitScore(std::int64_t score, int leaderboard, std::uint64_t context) {
  _send("submitScoreReceiver", Value(ValueMap{{"leaderboard", Value(leaderboard)},
                                              {"score", Value(std::to_string(score))},
                                              {"context", Value(std::to_string(context))}}));
}

void VelmoFWHelper::openLeaderboard(int leaderboard) {
  _send("openLeaderboardReceiver", Value(ValueMap{{"leaderboard", Value(leaderboard)}}));
}

void VelmoFWHelper::openAllLeaderboards() { _send("openAllLeaderboardsReceiver"); }

void VelmoFWHelper::getFriendsScoreAndNames(int leaderboard, Callback callback, qe::Ref* target) {
  _sendWithCallback("getFriendsScoreAndNamesReceiver", "getFriendsScoreCallback",
                    ValueMap{{"leaderboard", Value(leaderboard)}}, std::move(callback), target);
}

// Takes no callback, unlike getFriendsScoreAndNames: the score comes back through the standing
// didGetMyScore handler and reaches the game as the getMyScoreCallback notification.
void VelmoFWHelper::getMyScoreForLeaderboard(int leaderboard) {
  _send("getMyScoreForLeaderboardReceiver", Value(ValueMap{{"leaderboard", Value(leaderboard)}}));
}

void VelmoFWHelper::loadInterstitial() { _send("loadInterstitial"); }
void VelmoFWHelper::displayInterstitial() { _send("displayInterstitial"); }

void VelmoFWHelper::displayBanner(bool bottom, bool animated) {
  _send("displayBanner", Value(ValueMap{{"bottom", Value(bottom)}, {"animated", Value(animated)}}));
}

void VelmoFWHelper::hideBanner(bool animated) {
  _send("hideBanner", Value(ValueMap{{"animated", Value(animated)}}));
}

void VelmoFWHelper::getBannerH(Callback callback, qe::Ref* target) {
  _sendWithCallback("getBannerH", "getBannerHCallback", ValueMap{}, std::move(callback), target);
}

void VelmoFWHelper::trackEvent(const std::string& category, const std::string& action,
                               const std::string& label, int value) {
  ValueMap params{{"category", Value(category)}, {"action", Value(action)}};
  if (!label.empty()) params["label"] = Value(label);
  // Zero is a real value and is sent as text; just the smallest int is held back, so that one
  // number cannot be tracked.
  if (value != kNoValue) params["value"] = Value(std::to_string(value));
  _send("trackEvent", Value(std::move(params)));
}

void VelmoFWHelper::canShowAds(Callback callback, qe::Ref* target) {
  _sendWithCallback("canShowAds", "canShowAdsCallback", ValueMap{}, std::move(callback), target);
}

void VelmoFWHelper::showIncentVideo() { _send("showIncentVideo"); }

void VelmoFWHelper::shareScreen(const std::string& message, const std::string& title) {
  _send("shareReceiver", Value(ValueMap{{"message", Value(message)}, {"title", Value(title)}}));
}

void VelmoFWHelper::showReviewMenu() { _send("showReviewPopup"); }

void VelmoFWHelper::increaseReviewCounterAndShow(bool canShow) {
  _send("increaseReviewCounterAndShow", Value(ValueMap{{"canShow", Value(canShow)}}));
}

void VelmoFWHelper::showAppButtons() { _send("showAppButtons"); }
void VelmoFWHelper::hideAppButtons() { _send("hideAppButtons"); }

// The position travels through the store and not in the message, so the writes must come first:
// sending earlier would let the SDK read the previous values. The key names are shared with the
// platform side.
void VelmoFWHelper::setAppButtonsPosition(const qe::Vec2& position, float visibleWidth,
                                          float visibleHeight) {
  qe::Store& store = qe::Store::getInstance();
  store.setFloatForKey("vm_appButtonsPositionX", position.x);
  store.setFloatForKey("vm_appButtonsPositionY", position.y);
  store.setFloatForKey("vm_visibleScreenHeight", visibleHeight);
  store.setFloatForKey("vm_visibleScreenWidth", visibleWidth);
  _send("updateButtonsPositions");
}

// ----- direct calls ----------------------------------------------------------------

bool VelmoFWHelper::_callDirect(const char* method, const char* signature, const ValueVector& args,
                                Value* result) {
  // The instance is asked for on each call, so a direct call that finds none fails without
  // stopping a later one from succeeding.
  std::shared_ptr<qe::SdkObject> instance = qe::SdkProxy::getInstance()->callStaticObjectMethod(
      quillo::settings::kSdkProxyClass, "getJniInstance", "()Ljava/lang/Object;");
  if (!instance) {
    qe::logOnce(qe::LogLevel::Warn, "SDK: no proxy instance; direct calls do nothing");
    return false;
  }
  // The method is looked up by name and JNI signature together, so the signature must match the
  // Java parameter and return types exactly.
  if (!instance->call(method, signature, args, result)) {
    qe::logOnce(qe::LogLevel::Warn, std::string("SDK: no method ") + method + signature);
    return false;
  }
  return true;
}

// The Z in the signature is a Java boolean, which lands in result; it is read just when the call
// went through.
bool VelmoFWHelper::checkAppInstallation(const std::string& appId) {
  Value result;
  if (!_callDirect("checkInstalledApp", "(Ljava/lang/String;)Z", {Value(appId)}, &result))
    return false;
  return result.asBool();
}

// V means no return value, so no result pointer is passed. The success flag is dropped, and a
// failure shows up in the log alone.
void VelmoFWHelper::registerForPushNotifications() {
  _callDirect("registerForPushNotifications", "()V", {});
}
void VelmoFWHelper::deregisterForPushNotifications() {
  _callDirect("deregisterForPushNotifications", "()V", {});
}

// The argument list must follow the signature in order: string, int (the I), string, string.
// Swapping two of the strings would still match the signature and go unnoticed.
void VelmoFWHelper::scheduleLocalNotification(const std::string& text, int fireTime,
                                              const std::string& tag, const std::string& extra) {
  _callDirect("scheduleLocalNotification",
              "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
              {Value(text), Value(fireTime), Value(tag), Value(extra)});
}

void VelmoFWHelper::unscheduleLocalNotifications(const std::string& tag) {
  _callDirect("unscheduleLocalNotifications", "(Ljava/lang/String;)V", {Value(tag)});
}

void VelmoFWHelper::addCrashMessage(const std::string& text) {
  _callDirect("addCrashMessage", "(Ljava/lang/String;)V", {Value(text)});
}
