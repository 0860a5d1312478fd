// VelmoFWHelper against a scripted SDK peer: the envelope of every message,
// the standing callbacks turned into notifications, one-shot requests, and
// the direct calls through the SDK proxy.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/store/Store.h"
#include "game/platform/VelmoFWHelper.h"
#include "tests/support/ScriptedSdkPeer.h"

using qe::Value;
using qe::ValueMap;
using qe::ValueVector;

namespace {

// Fixture around process-wide engine singletons, so state left by one test would leak into the
// next unless it is cleared on both sides. The helper is a plain member: it exists before SetUp
// runs and is destroyed only after TearDown, so a test that wants standing callbacks has to call
// initCallbacks itself.
class VelmoTest : public ::testing::Test {
 protected:
  // The bridge is reset before the peer is made because a reset also drops the transport; in the
  // other order the new peer would be detached and would receive nothing.
  void SetUp() override {
    qe::Director::getInstance()->purge();
    qe::MessageBridge::getInstance()->reset();
    qe::NotificationCenter::getInstance()->removeAll();
    // An in-memory store keeps the keys written by the button position test out of any file.
    qe::Store::openMemory();
    peer = std::make_unique<qe::test::ScriptedSdkPeer>();
  }
  void TearDown() override {
    peer.reset();
    qe::MessageBridge::getInstance()->reset();
    qe::NotificationCenter::getInstance()->removeAll();
    qe::Director::getInstance()->purge();
  }

  // Records what each named notification carried (described as a Value).
  void observe(const std::string& name) {
    // The name is captured by value because the parameter is gone by the time a notification
    // arrives. The raw this pointer stays valid only because TearDown removes the observers while
    // the fixture is still alive.
    qe::NotificationCenter::getInstance()->addObserver(this, name, [this, name](qe::Ref* object) {
      // Stays a null Value when the notification has no object. An object of an unexpected type
      // gets a marker text instead, so it cannot be mistaken for no object.
      Value carried;
      if (auto* f = dynamic_cast<qe::Float*>(object))
        carried = Value(f->getValue());
      else if (auto* d = dynamic_cast<qe::Dictionary*>(object))
        carried = Value(d->getValue());
      else if (object)
        carried = Value("<other object>");
      posted.push_back({name, carried});
    });
  }
  // Runs one director frame. The tests call it between the peer's answers and the checks on what
  // those answers caused.
  void tick() { qe::Director::getInstance()->tick(); }

  VelmoFWHelper helper;
  std::unique_ptr<qe::test::ScriptedSdkPeer> peer;
  // Notifications in the order they arrived, as name and payload. The list keeps growing until a
  // test clears it.
  std::vector<std::pair<std::string, Value>> posted;
};

}  // namespace

TEST_F(VelmoTest, EveryMessageHasItsNameAndParameters) {
  // Stands in where a request needs a handler but only the outgoing message is checked; no answer
  // is sent in this test.
  auto noop = [](qe::Ref*, const Value&) {};
  // One helper call and the exact text it must put on the bridge.
  struct Case {
    std::function<void(VelmoFWHelper&)> call;
    const char* text;
  };
  // Texts are compared as whole strings, so key order counts: parameters appear alphabetically,
  // not in argument order. displayAlert takes the title first, yet "message" precedes "title".
  // Calls without arguments have no calling_method_params key at all, while zero, false and empty
  // text are still written out. Requests with a handler also name the callback that the answer
  // must use.
  const Case cases[] = {
      {[](VelmoFWHelper& h) { h.didInit(); }, R"({"calling_method_name":"didInitReceiver"})"},
      {[](VelmoFWHelper& h) { h.displayAlert("WELL DONE!!!", "You just received 10 coins!"); },
       R"({"calling_method_name":"displayAlertReceiver","calling_method_params":{"message":"You just received 10 coins!","title":"WELL DONE!!!"}})"},
      {[](VelmoFWHelper& h) { h.openUrl("http://x"); },
       R"({"calling_method_name":"openUrlReceiver","calling_method_params":{"url":"http://x"}})"},
      {[](VelmoFWHelper& h) { h.openAppUrl("c", "u", "i"); },
       R"({"calling_method_name":"openAppUrlReceiver","calling_method_params":{"category":"c","id":"i","url":"u"}})"},
      {[](VelmoFWHelper& h) { h.setScreenViewName("Shop"); },
       R"({"calling_method_name":"setScreenViewName","calling_method_params":{"name":"Shop"}})"},
      {[](VelmoFWHelper& h) { h.backButtonPressed(); },
       R"({"calling_method_name":"backButtonReceiver"})"},
      {[](VelmoFWHelper& h) { h.loginGameNetwork(); },
       R"({"calling_method_name":"loginGameNetworkReceiver"})"},
      {[](VelmoFWHelper& h) { h.openLeaderboard(0); },
       R"({"calling_method_name":"openLeaderboardReceiver","calling_method_params":{"leaderboard":0}})"},
      {[](VelmoFWHelper& h) { h.openAllLeaderboards(); },
       R"({"calling_method_name":"openAllLeaderboardsReceiver"})"},
      {[&](VelmoFWHelper& h) { h.getFriendsScoreAndNames(1, noop, nullptr); },
       R"({"calling_method_name":"getFriendsScoreAndNamesReceiver","calling_method_params":{"callback":"getFriendsScoreCallback","leaderboard":1}})"},
      {[](VelmoFWHelper& h) { h.getMyScoreForLeaderboard(1); },
       R"({"calling_method_name":"getMyScoreForLeaderboardReceiver","calling_method_params":{"leaderboard":1}})"},
      {[](VelmoFWHelper& h) { h.loadInterstitial(); },
       R"({"calling_method_name":"loadInterstitial"})"},
      {[](VelmoFWHelper& h) { h.displayInterstitial(); },
       R"({"calling_method_name":"displayInterstitial"})"},
      {[](VelmoFWHelper& h) { h.displayBanner(true, false); },
       R"({"calling_method_name":"displayBanner","calling_method_params":{"animated":false,"bottom":true}})"},
      {[](VelmoFWHelper& h) { h.hideBanner(true); },
       R"({"calling_method_name":"hideBanner","calling_method_params":{"animated":true}})"},
      {[&](VelmoFWHelper& h) { h.getBannerH(noop, nullptr); },
       R"({"calling_method_name":"getBannerH","calling_method_params":{"callback":"getBannerHCallback"}})"},
      {[&](VelmoFWHelper& h) { h.canShowAds(noop, nullptr); },
       R"({"calling_method_name":"canShowAds","calling_method_params":{"callback":"canShowAdsCallback"}})"},
      {[](VelmoFWHelper& h) { h.showIncentVideo(); },
       R"({"calling_method_name":"showIncentVideo"})"},
      {[](VelmoFWHelper& h) { h.shareScreen("m", "t"); },
       R"({"calling_method_name":"shareReceiver","calling_method_params":{"message":"m","title":"t"}})"},
      {[](VelmoFWHelper& h) { h.showReviewMenu(); },
       R"({"calling_method_name":"showReviewPopup"})"},
      {[](VelmoFWHelper& h) { h.increaseReviewCounterAndShow(true); },
       R"({"calling_method_name":"increaseReviewCounterAndShow","calling_method_params":{"canShow":true}})"},
      {[](VelmoFWHelper& h) { h.showAppButtons(); }, R"({"calling_method_name":"showAppButtons"})"},
      {[](VelmoFWHelper& h) { h.hideAppButtons(); }, R"({"calling_method_name":"hideAppButtons"})"},
      // Non-ASCII text is escaped.
      {[](VelmoFWHelper& h) { h.displayAlert("Caf\xC3\xA9", ""); },
       R"({"calling_method_name":"displayAlertReceiver","calling_method_params":{"message":"","title":"Caf\u00E9"}})"},
  };
  for (const Case& c : cases) {
    // Forgets the previous case's message, so the count of one below belongs to this call alone.
    peer->clearReceived();
    c.call(helper);
    // Stops the test when the count is wrong, since the next line reads the first element.
    ASSERT_EQ(peer->receivedTexts().size(), 1u) << c.text;
    EXPECT_EQ(peer->receivedTexts()[0], c.text);
  }
}

// Only an empty label and kNoValue drop their keys. Zero and negative values are real values and
// travel as text: 0 becomes "0" and -5 becomes "-5". The second call omits the last argument and
// gets the same result as passing kNoValue.
TEST_F(VelmoTest, TrackEventLeavesOutEmptyLabelAndNoValue) {
  helper.trackEvent("Game", "Started", "", VelmoFWHelper::kNoValue);
  helper.trackEvent("Game", "Ended", "Coins 007");
  helper.trackEvent("Missions", "Daily Started", "003", 0);
  helper.trackEvent("X", "Y", "", -5);
  const auto& t = peer->receivedTexts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(
      t[0],
      R"({"calling_method_name":"trackEvent","calling_method_params":{"action":"Started","category":"Game"}})");
  EXPECT_EQ(
      t[1],
      R"({"calling_method_name":"trackEvent","calling_method_params":{"action":"Ended","category":"Game","label":"Coins 007"}})");
  EXPECT_EQ(
      t[2],
      R"({"calling_method_name":"trackEvent","calling_method_params":{"action":"Daily Started","category":"Missions","label":"003","value":"0"}})");
  EXPECT_EQ(
      t[3],
      R"({"calling_method_name":"trackEvent","calling_method_params":{"action":"Y","category":"X","value":"-5"}})");
}

// Score and context go out as decimal text because a number held as a double is exact only up to
// 2^53; the leaderboard stays a plain number. The context 0x8000000000000021 is 2^63 + 33, or
// 9223372036854775841, and would turn negative if it were formatted as signed.
TEST_F(VelmoTest, SubmitScoreSendsSixtyFourBitTexts) {
  helper.submitScore(12, 1, 0x8000000000000021ull);
  // The smallest signed 64-bit value is written as a subtraction because 9223372036854775808 does
  // not fit in a long long literal before the minus sign is applied.
  helper.submitScore(-9223372036854775807LL - 1, 0, 0);
  const auto& t = peer->receivedTexts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(
      t[0],
      R"({"calling_method_name":"submitScoreReceiver","calling_method_params":{"context":"9223372036854775841","leaderboard":1,"score":"12"}})");
  EXPECT_EQ(
      t[1],
      R"({"calling_method_name":"submitScoreReceiver","calling_method_params":{"context":"0","leaderboard":0,"score":"-9223372036854775808"}})");
}

// The message carries no parameters, so the position and screen size travel through the store
// alone. The distinct numbers catch swapped arguments: 320 must land under the width key and 568
// under the height key.
TEST_F(VelmoTest, SetAppButtonsPositionWritesTheFourKeysThenAsksToReRead) {
  helper.setAppButtonsPosition(qe::Vec2(12.5f, 40.0f), 320.0f, 568.0f);
  qe::Store& s = qe::Store::getInstance();
  EXPECT_FLOAT_EQ(s.getFloatForKey("vm_appButtonsPositionX"), 12.5f);
  EXPECT_FLOAT_EQ(s.getFloatForKey("vm_appButtonsPositionY"), 40.0f);
  EXPECT_FLOAT_EQ(s.getFloatForKey("vm_visibleScreenHeight"), 568.0f);
  EXPECT_FLOAT_EQ(s.getFloatForKey("vm_visibleScreenWidth"), 320.0f);
  ASSERT_EQ(peer->receivedTexts().size(), 1u);
  EXPECT_EQ(peer->receivedTexts()[0], R"({"calling_method_name":"updateButtonsPositions"})");
}

// Each answer goes from the peer through a standing callback to a notification that the fixture
// records. Unlike one-shot entries, these callbacks must survive being answered, which the final
// count confirms.
TEST_F(VelmoTest, StandingCallbacksPostTheirNotifications) {
  helper.initCallbacks();
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 11u);
  // Watches the notifications of all eleven callbacks at once, so a callback that posts under a
  // wrong name or posts twice shows up in the recorded list. Callback and notification names often
  // differ: bannerLoadCallback posts bannerLoad.
  for (const char* n :
       {"getMyScoreCallback", "bannerLoad", "unityAdsRewardCallback", "unityAdsDidHide",
        "interstitialLoad", "didHideBanner", "didShowBanner", "didHideInterstitial",
        "unityAdsFetchCompleted", "unityAdsFetchFailed", "orientationChanged"})
    observe(n);

  // Builds the payload expected from didGetMyScore, which has the same three keys whatever the
  // answer left out.
  auto myScore = [](bool status, int score, int lb) {
    return Value(
        ValueMap{{"status", Value(status)}, {"score", Value(score)}, {"leaderboard", Value(lb)}});
  };
  struct Case {
    const char* callback;
    Value params;
    const char* notification;  // nullptr: nothing posted
    // What observe should have recorded; a null Value means the notification came without an
    // object.
    Value carried;
  };
  // A false or absent status overrides the rest: status false with score 33 yields score 0 and
  // leaderboard -1. With status true, missing fields fall back to 0, so the leaderboard is then 0
  // and not -1. Callbacks that read fields post nothing unless the parameters are a map, but an
  // empty map is accepted and gives a banner height of 0. Callbacks without a payload ignore their
  // parameters, so interstitialLoadCallback still posts when sent 7.
  const Case cases[] = {
      {"didGetMyScore",
       Value(ValueMap{{"status", Value(true)}, {"score", Value(33)}, {"leaderboard", Value(1)}}),
       "getMyScoreCallback", myScore(true, 33, 1)},
      {"didGetMyScore", Value(ValueMap{{"status", Value(false)}, {"score", Value(33)}}),
       "getMyScoreCallback", myScore(false, 0, -1)},
      {"didGetMyScore", Value(ValueMap{{"score", Value(33)}}), "getMyScoreCallback",
       myScore(false, 0, -1)},
      {"didGetMyScore", Value(ValueMap{{"status", Value(true)}}), "getMyScoreCallback",
       myScore(true, 0, 0)},
      {"didGetMyScore", Value("status"), nullptr, Value()},
      {"bannerLoadCallback", Value(ValueMap{{"h", Value(50)}}), "bannerLoad", Value(50.0f)},
      {"bannerLoadCallback", Value(ValueMap{}), "bannerLoad", Value(0.0f)},
      {"bannerLoadCallback", Value(ValueVector{Value(50)}), nullptr, Value()},
      {"unityAdsRewardCallback", Value(ValueMap{{"reward", Value(10.5)}}), "unityAdsRewardCallback",
       Value(10.5f)},
      {"unityAdsRewardCallback", Value(), nullptr, Value()},
      {"orientationChanged", Value(ValueMap{{"o", Value(1)}}), "orientationChanged",
       Value(ValueMap{{"o", Value(1)}})},
      {"orientationChanged", Value(3), nullptr, Value()},
      {"unityAdsDidHideCallback", Value(), "unityAdsDidHide", Value()},
      {"interstitialLoadCallback", Value(7), "interstitialLoad", Value()},
      {"didHideBannerCallback", Value(), "didHideBanner", Value()},
      {"didShowBannerCallback", Value(), "didShowBanner", Value()},
      {"didHideInterstitialCallback", Value(), "didHideInterstitial", Value()},
      {"unityAdsFetchCompletedCallback", Value(), "unityAdsFetchCompleted", Value()},
      {"unityAdsFetchFailedCallback", Value(), "unityAdsFetchFailed", Value()},
      {"noSuchCallback", Value(ValueMap{}), nullptr, Value()},
  };
  for (const Case& c : cases) {
    // Drops the previous case's record, so both the empty check and the count of one concern this
    // answer only.
    posted.clear();
    peer->answer(c.callback, c.params);
    tick();
    if (!c.notification) {
      EXPECT_TRUE(posted.empty()) << c.callback << " " << c.params.getDescription();
      // Nothing was recorded here, so the checks on the first element must not run.
      continue;
    }
    ASSERT_EQ(posted.size(), 1u) << c.callback << " " << c.params.getDescription();
    EXPECT_EQ(posted[0].first, c.notification);
    EXPECT_EQ(posted[0].second, c.carried) << c.callback << " " << c.params.getDescription();
  }
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 11u) << "standing callbacks stay";
}

// Leaving the inner scope destroys the helper, which must take its eleven entries off the bridge,
// or a later answer would reach a dead object. The fixture's own helper has not registered yet, so
// the count has to fall to exactly zero.
TEST_F(VelmoTest, AGoneHelperLeavesNoCallbackBehind) {
  {
    VelmoFWHelper shortLived;
    shortLived.initCallbacks();
    EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 11u);
  }
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 0u);
  helper.initCallbacks();
  observe("bannerLoad");
  peer->answer("bannerLoadCallback", Value(ValueMap{{"h", Value(5)}}));
  tick();
  // Exactly one post shows that only the living helper handled the answer; a leftover entry could
  // have added a second.
  ASSERT_EQ(posted.size(), 1u);
}

// Two requests under one callback name queue up, and each answer uses up the oldest entry. The
// differing values prove the pairing: false goes to the first handler and true to the second. The
// third answer finds the queue empty and must be ignored, as must an answer to a request that was
// not made.
TEST_F(VelmoTest, OneShotAnswersRunOnceInOrderOfRegistration) {
  std::vector<std::string> ran;
  helper.canShowAds(
      [&](qe::Ref* o, const Value& v) { ran.push_back("first:" + v["canShowAds"].asString()); },
      nullptr);
  helper.canShowAds(
      [&](qe::Ref* o, const Value& v) { ran.push_back("second:" + v["canShowAds"].asString()); },
      nullptr);
  // Counts the entries under this one name; the call without an argument counts the whole bridge.
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount("canShowAdsCallback"), 2u);
  peer->answer("canShowAdsCallback", Value(ValueMap{{"canShowAds", Value(false)}}));
  peer->answer("canShowAdsCallback", Value(ValueMap{{"canShowAds", Value(true)}}));
  peer->answer("canShowAdsCallback",
               Value(ValueMap{{"canShowAds", Value(true)}}));  // no entry left
  peer->answer("getFriendsScoreCallback", Value(ValueMap{}));  // never asked for
  tick();
  EXPECT_EQ(ran, (std::vector<std::string>{"first:false", "second:true"}));
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 0u);
}

// The handler registers under the same callback name while its own entry is being answered, so the
// bridge must cope with its list changing during delivery. The first request plus a new one after
// answers 1 and 2 makes three requests; the third answer sends none.
TEST_F(VelmoTest, AHandlerMaySendANewRequestAtOnce) {
  int answers = 0;
  // The lambda captures its own variable by reference in order to pass itself on, so the variable
  // must outlive every frame in which an answer can arrive.
  std::function<void(qe::Ref*, const Value&)> again = [&](qe::Ref*, const Value&) {
    if (++answers < 3) helper.canShowAds(again, nullptr);
  };
  // Replies to whatever callback name the request carried, so the round trip works only if the
  // helper sends the name it registered.
  peer->on("canShowAds", [](const qe::Envelope& e) {
    return std::vector<qe::Envelope>{
        {e.params["callback"].asString(), Value(ValueMap{{"canShowAds", Value(false)}})}};
  });
  helper.canShowAds(again, nullptr);
  // Runs more frames than there are expected answers, giving an unwanted fourth request the chance
  // to show up.
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(answers, 3);
  EXPECT_EQ(peer->receivedNamed("canShowAds").size(), 3u);
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount(), 0u);
}

// Goes through the ways a lookup can fail, one stage at a time, before the successful calls. A
// boolean call reports false on failure and a void call just returns.
TEST_F(VelmoTest, DirectCallsFindTheProxyMethodOrDoNothing) {
  // No SDK at all.
  EXPECT_FALSE(helper.checkAppInstallation("org.example.app"));
  // Has no result to check; returning without a crash is the expectation.
  helper.scheduleLocalNotification("Daily", 1767225600, "missions", "");
  // A class without getJniInstance.
  peer->offerProxy({}, false);
  EXPECT_FALSE(helper.checkAppInstallation("org.example.app"));
  // An instance without the method.
  peer->offerProxy({{"checkInstalledApp", "(Ljava/lang/String;)V", Value(true)}});
  // The offered method has the right name but returns void (V), while the helper looks for a
  // boolean (Z), so there is no match.
  EXPECT_FALSE(helper.checkAppInstallation("org.example.app"))
      << "the signature is part of the lookup";
  EXPECT_TRUE(peer->directCalls().empty());

  peer->offerProxy({{"checkInstalledApp", "(Ljava/lang/String;)Z", Value(true)},
                    {"registerForPushNotifications", "()V", Value()},
                    {"deregisterForPushNotifications", "()V", Value()},
                    {"scheduleLocalNotification",
                     "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V", Value()},
                    {"unscheduleLocalNotifications", "(Ljava/lang/String;)V", Value()},
                    {"addCrashMessage", "(Ljava/lang/String;)V", Value()}});
  EXPECT_TRUE(helper.checkAppInstallation("org.example.app"));
  helper.registerForPushNotifications();
  helper.deregisterForPushNotifications();
  helper.scheduleLocalNotification("Daily", 1767225600, "missions", "x");
  helper.unscheduleLocalNotifications("missions");
  helper.addCrashMessage("line");
  // Recorded in call order, so the indices below follow the six calls above. The two push
  // registrations take no arguments and are told apart by method name.
  const auto& calls = peer->directCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].args, (ValueVector{Value("org.example.app")}));
  EXPECT_EQ(calls[1].method, "registerForPushNotifications");
  EXPECT_EQ(calls[2].method, "deregisterForPushNotifications");
  EXPECT_EQ(calls[3].args,
            (ValueVector{Value("Daily"), Value(1767225600), Value("missions"), Value("x")}));
  EXPECT_EQ(calls[4].args, (ValueVector{Value("missions")}));
  EXPECT_EQ(calls[5].args, (ValueVector{Value("line")}));
  EXPECT_TRUE(peer->received().empty()) << "direct calls are not bridge messages";
}
