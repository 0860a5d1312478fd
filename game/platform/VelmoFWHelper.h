// VelmoFWHelper: the game's one door to the platform SDK (ads, leaderboards,
// analytics, alerts, the app-buttons overlay, local notifications). Each
// operation sends a bridge message, sends one whose answer comes back through
// a one-shot callback, or makes a direct call into the SDK's proxy class.
// Standing callbacks (registered once by initCallbacks) turn the SDK's own
// messages into named notifications.
// Depends on: engine/bridge (MessageBridge, SdkProxy), engine/base
// (NotificationCenter, Boxed, Store), quillo/BuildSettings (proxy class path).
//
// One instance, a member of the application object. No operation reports a
// failure: with no platform side a message goes nowhere and no callback runs.
// Engine thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"              // Required for: qe::Ref (base class)
#include "engine/base/Types.h"            // Required for: qe::Vec2
#include "engine/base/Value.h"            // Required for: qe::Value (callback values)
#include "engine/bridge/MessageBridge.h"  // Required for: MessageBridge::Callable

class VelmoFWHelper : public qe::Ref {
 public:
  // What a one-shot request's caller passes: runs once with the SDK's answer.
  using Callback = qe::MessageBridge::Callable;

  static constexpr const char* kStandingGroup = "VMHelperSelectors";
  static constexpr const char* kOneShotGroup = "VMHelperCustomSelectors";
  // trackEvent's "no value" marker: the value is left out of the message.
  static constexpr int kNoValue = -2147483647 - 1;

  VelmoFWHelper() = default;
  // Takes its standing callbacks out of the bridge (they bind this helper).
  ~VelmoFWHelper() override;

  // Registers the standing callbacks, once, before the first scene.
  void initCallbacks();

  // ----- messages --------------------------------------------------------------
  void didInit();
  void displayAlert(const std::string& title, const std::string& message);
  void openUrl(const std::string& url);
  void openAppUrl(const std::string& category, const std::string& url, const std::string& id);
  void setScreenViewName(const std::string& name);
  void backButtonPressed();
  void loginGameNetwork();
  void submitScore(std::int64_t score, int leaderboard, std::uint64_t context);
  void openLeaderboard(int leaderboard);
  void openAllLeaderboards();
  void getFriendsScoreAndNames(int leaderboard, Callback callback, qe::Ref* target);
  void getMyScoreForLeaderboard(int leaderboard);
  void loadInterstitial();
  void displayInterstitial();
  void displayBanner(bool bottom, bool animated);
  void hideBanner(bool animated);
  void getBannerH(Callback callback, qe::Ref* target);
  // An empty label and the kNoValue value are left out of the message.
  void trackEvent(const std::string& category, const std::string& action,
                  const std::string& label = "", int value = kNoValue);
  void canShowAds(Callback callback, qe::Ref* target);
  void showIncentVideo();
  void shareScreen(const std::string& message, const std::string& title);
  void showReviewMenu();
  void increaseReviewCounterAndShow(bool canShow);
  void showAppButtons();
  void hideAppButtons();
  // Writes the four app-buttons keys (no flush), then tells the SDK to re-read them.
  void setAppButtonsPosition(const qe::Vec2& position, float visibleWidth, float visibleHeight);

  // ----- direct calls (do nothing when the SDK's method is not found) ---------------
  // False also when the SDK or its method is missing.
  bool checkAppInstallation(const std::string& appId);
  void registerForPushNotifications();
  void deregisterForPushNotifications();
  // fireTime: whole seconds since the epoch.
  void scheduleLocalNotification(const std::string& text, int fireTime, const std::string& tag,
                                 const std::string& extra);
  void unscheduleLocalNotifications(const std::string& tag);
  void addCrashMessage(const std::string& text);

  // ----- standing callbacks -----------------------------------------------------------
  void didGetMyScore(qe::Ref* object, const qe::Value& value);
  void bannerLoadCallback(qe::Ref* object, const qe::Value& value);
  void didHideBannerCallback(qe::Ref* object, const qe::Value& value);
  void didShowBannerCallback(qe::Ref* object, const qe::Value& value);
  void interstitialLoadCallback(qe::Ref* object, const qe::Value& value);
  void didHideInterstitialCallback(qe::Ref* object, const qe::Value& value);
  void unityAdsFetchCompletedCallback(qe::Ref* object, const qe::Value& value);
  void unityAdsFetchFailedCallback(qe::Ref* object, const qe::Value& value);
  void unityAdsRewardCallback(qe::Ref* object, const qe::Value& value);
  void unityAdsDidHideCallback(qe::Ref* object, const qe::Value& value);
  void orientationChanged(qe::Ref* object, const qe::Value& value);

 private:
  void _send(const char* name, const qe::Value& params = qe::Value());
  void _sendWithCallback(const char* name, const char* callbackName, qe::ValueMap params,
                         Callback callback, qe::Ref* target);
  bool _callDirect(const char* method, const char* signature, const qe::ValueVector& args,
                   qe::Value* result = nullptr);
};
