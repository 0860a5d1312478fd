// The desktop SDK stand-in: its answers to each message it handles (as
// envelope sequences over its own clock), what it shows, what it keeps
// (leaderboards, notifications, analytics), and a round trip through the real
// bridge with the game's helper.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/sdk/SdkDatabase.h"
#include "desktop/sdk/SdkSettings.h"
#include "desktop/sdk/SdkStandIn.h"
#include "engine/app/Director.h"
#include "engine/base/Boxed.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/Envelope.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/store/Store.h"
#include "game/platform/VelmoFWHelper.h"

using desktop::SdkDatabase;
using desktop::SdkSettings;
using desktop::SdkStandIn;

using qe::Value;
using qe::ValueMap;
using qe::ValueVector;

namespace {

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's sdk.db
    // and logs.
    dir = std::filesystem::temp_directory_path() /
          ("quillo-sdk-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, and a left-over database would bring old scores and
    // notifications into the test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qe::Store::openMemory();
    // Analytics lines carry this second as their time, and the notification tests count their due
    // times from it.
    qe::Clock::setNow(1767225600);
  }
  void TearDown() override {
    sdk.reset();
    qe::Clock::clearNow();
    std::filesystem::remove_all(dir);
  }
  void make(SdkSettings settings = {}) {
    sdk = std::make_unique<SdkStandIn>(settings, dir.string(), [this](const std::string& text) {
      qe::Envelope e;
      // ASSERT leaves just this lambda, not the test: a reply that does not decode is reported and
      // is not added to `replies`.
      ASSERT_TRUE(qe::decodeEnvelope(text, e)) << text;
      replies.push_back(text);
    });
  }
  void send(const std::string& name, const Value& params = Value()) {
    sdk->onEnvelope(qe::encodeEnvelope(name, params));
  }
  // Replies that came out during the next `seconds` (in 1/60 s steps).
  std::vector<std::string> run(float seconds) {
    // Whatever was answered before this call is dropped, so a test that expects an immediate
    // answer has to read `replies` before it calls run().
    replies.clear();
    // The added half rounds to the nearest step count: 0.2 s gives 12.5, cut to 12 steps. Without
    // it a product just under a whole number would lose a step.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) sdk->update(1.0f / 60.0f);
    return replies;
  }
  // A file that was never written gives an empty list, because reading from a stream that failed
  // to open ends at once.
  std::vector<std::string> lines(const char* file) const {
    std::ifstream in(dir / file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  std::filesystem::path dir;
  std::unique_ptr<SdkStandIn> sdk;
  std::vector<std::string> replies;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST(SdkSettings, LinesAndFriends) {
  SdkSettings s;
  std::string error;
  // All these lines act on one object, one after another. Blank lines and comments count as
  // accepted, spaces around the equals sign are optional, and "off" and "no" both mean false. A
  // friend's fourth field is the leaderboard and may be left out: Eve:9:0:1 goes to leaderboard 1.
  for (const char* ok : {"ads = off", "  video_pays=no", "banner = on", "banner_height = 64",
                         "# comment", "", "friends = Dee:7:33, Eve:9:0:1",
                         "installed_app = org.example.a", "can_show_ads_delay = 0"}) {
    EXPECT_TRUE(s.applyLine(ok, error)) << ok << ": " << error;
  }
  EXPECT_FALSE(s.adsAllowed);
  EXPECT_FALSE(s.videoPays);
  EXPECT_TRUE(s.banner);
  EXPECT_FLOAT_EQ(s.bannerHeight, 64.0f);
  ASSERT_EQ(s.friends.size(), 2u);
  EXPECT_EQ(s.friends[1].name, "Eve");
  EXPECT_EQ(s.friends[1].leaderboard, 1);
  EXPECT_EQ(s.installedApps, (std::vector<std::string>{"org.example.a"}));
  // Each line breaks one rule: no equals sign, a word that is neither yes nor no, a duration below
  // or above its range, an unknown key, then friends with a missing, non-numeric, negative or
  // out-of-range field.
  for (const char* bad :
       {"nonsense", "ads = maybe", "video_duration = -1", "video_duration = 1e9", "colour = red",
        "friends = Ann", "friends = Ann:x", "friends = Ann:1:-3", "friends = Ann:1:0:7"}) {
    EXPECT_FALSE(s.applyLine(bad, error)) << bad;
  }
  // An empty value is a valid way to clear the list, unlike an entry with missing fields.
  EXPECT_TRUE(s.applyLine("friends =", error));
  EXPECT_TRUE(s.friends.empty());
}

TEST_F(StandInTest, CanShowAdsAnswersUnderTheCallbackItCarried) {
  SdkSettings s;
  s.canShowAdsDelay = 0.5f;
  make(s);
  send("canShowAds", Value(ValueMap{{"callback", Value("canShowAdsCallback")}}));
  // The delay is 0.5 s: nothing may come in the first 0.4 s, and the next 0.2 s runs past the
  // mark.
  EXPECT_TRUE(run(0.4f).empty());
  EXPECT_EQ(
      run(0.2f),
      Texts{
          R"({"calling_method_name":"canShowAdsCallback","calling_method_params":{"canShowAds":true}})"});
  // With ads off the question is still answered, with false, so the game is not left waiting. The
  // other callback name shows that the reply takes its name from the request.
  s.adsAllowed = false;
  make(s);
  send("canShowAds", Value(ValueMap{{"callback", Value("mine")}}));
  EXPECT_EQ(
      run(1),
      Texts{R"({"calling_method_name":"mine","calling_method_params":{"canShowAds":false}})"});
}

TEST_F(StandInTest, InterstitialLoadsThenShowsThenHides) {
  make();
  send("displayInterstitial");  // nothing loaded: nothing happens
  EXPECT_EQ(sdk->view().ad, SdkStandIn::View::Ad::None);
  send("loadInterstitial");
  send("loadInterstitial");  // already loading: one answer
  // No durations are set here, so the defaults apply: 1 s to load and 2 s on screen. Checking 0.1
  // s on either side of the moment keeps the test independent of the exact step.
  EXPECT_TRUE(run(0.9f).empty());
  EXPECT_EQ(run(0.2f), Texts{R"({"calling_method_name":"interstitialLoadCallback"})"});
  send("displayInterstitial");
  EXPECT_EQ(sdk->view().ad, SdkStandIn::View::Ad::Interstitial);
  EXPECT_TRUE(run(1.9f).empty());
  EXPECT_EQ(run(0.2f), Texts{R"({"calling_method_name":"didHideInterstitialCallback"})"});
  EXPECT_EQ(sdk->view().ad, SdkStandIn::View::Ad::None);
  send("displayInterstitial");  // used up
  // Three seconds is longer than an ad stays up, so a second showing would be caught by its hide
  // message.
  EXPECT_TRUE(run(3).empty());
}

TEST_F(StandInTest, RewardedVideoFlows) {
  // `during` is what the request brings at once, and `after` is what comes when the video's two
  // seconds are over.
  struct Case {
    bool ads, pays;
    Texts during, after;
  };
  const Case cases[] = {
      {true,
       true,
       {},
       {R"({"calling_method_name":"unityAdsRewardCallback","calling_method_params":{"reward":10.0}})",
        R"({"calling_method_name":"unityAdsDidHideCallback"})"}},
      {true, false, {}, {R"({"calling_method_name":"unityAdsDidHideCallback"})"}},
      {false, true, {R"({"calling_method_name":"unityAdsFetchFailedCallback"})"}, {}},
  };
  for (const Case& c : cases) {
    SdkSettings s;
    s.adsAllowed = c.ads;
    s.videoPays = c.pays;
    make(s);
    // make() leaves the previous case's closing messages in the list, and they would be taken for
    // immediate answers.
    replies.clear();
    send("showIncentVideo");
    EXPECT_EQ(replies, c.during);
    EXPECT_EQ(sdk->view().ad, c.ads ? SdkStandIn::View::Ad::Video : SdkStandIn::View::Ad::None);
    EXPECT_TRUE(run(1.9f).empty());
    // The reward must come before the hide message. A video that does not pay drops just the
    // reward, while a refused one has already failed and sends nothing more.
    EXPECT_EQ(run(0.2f), c.after);
    EXPECT_EQ(sdk->view().ad, SdkStandIn::View::Ad::None);
  }
}

TEST_F(StandInTest, LeaderboardsKeepTheBestAndFriendsComeSorted) {
  SdkSettings s;
  // Cleo's skin id is two above the largest signed 64-bit number. SQLite integers are signed, so
  // this shows that the id comes back unsigned and whole.
  s.friends = {{"Ann", 5, 0, 0}, {"Bob", 12, 33, 0}, {"Cleo", 4, 9223372036854775809ull, 1}};
  make(s);
  // Score and context travel as text. This context is the largest unsigned 64-bit value, which a
  // JSON number read as a double would round.
  send("submitScoreReceiver", Value(ValueMap{{"leaderboard", Value(0)},
                                             {"score", Value("12")},
                                             {"context", Value("18446744073709551615")}}));
  // A lower score changes nothing, and its context is not taken over either: the pair 12 and its
  // own context stay together.
  send("submitScoreReceiver",
       Value(ValueMap{{"leaderboard", Value(0)}, {"score", Value("7")}, {"context", Value("1")}}));
  // A score that is not a number is dropped, and so is the next message, whose leaderboard 5 is
  // not one of those in use.
  send("submitScoreReceiver",
       Value(ValueMap{{"leaderboard", Value(0)}, {"score", Value("x")}, {"context", Value("1")}}));
  send("submitScoreReceiver",
       Value(ValueMap{{"leaderboard", Value(5)}, {"score", Value("99")}, {"context", Value("1")}}));
  auto best = sdk->database().bestScore(0);
  ASSERT_TRUE(best.has_value());
  EXPECT_EQ(best->score, 12);
  EXPECT_EQ(best->context, 18446744073709551615ull);

  replies.clear();
  send("getMyScoreForLeaderboardReceiver", Value(ValueMap{{"leaderboard", Value(0)}}));
  // Nothing was submitted to leaderboard 1. The score is then 0 and the status false, which tells
  // it apart from a real score of 0.
  send("getMyScoreForLeaderboardReceiver", Value(ValueMap{{"leaderboard", Value(1)}}));
  EXPECT_EQ(
      replies,
      (Texts{
          R"({"calling_method_name":"didGetMyScore","calling_method_params":{"leaderboard":0,"score":12,"status":true}})",
          R"({"calling_method_name":"didGetMyScore","calling_method_params":{"leaderboard":1,"score":0,"status":false}})"}));

  // The friends were given with Ann before Bob, and the answer must put Bob's 12 before Ann's 5.
  // Cleo belongs to leaderboard 1 and shows up just there. Unlike the player's own score, these
  // answers come after a delay, in the order of the requests.
  send("getFriendsScoreAndNamesReceiver",
       Value(ValueMap{{"leaderboard", Value(0)}, {"callback", Value("getFriendsScoreCallback")}}));
  send("getFriendsScoreAndNamesReceiver",
       Value(ValueMap{{"leaderboard", Value(1)}, {"callback", Value("getFriendsScoreCallback")}}));
  EXPECT_EQ(
      run(0.5f),
      (Texts{
          R"({"calling_method_name":"getFriendsScoreCallback","calling_method_params":{"scores":[{"name":"Bob","score":"12","skinId":"33"},{"name":"Ann","score":"5","skinId":"0"}],"status":true}})",
          R"({"calling_method_name":"getFriendsScoreCallback","calling_method_params":{"scores":[{"name":"Cleo","score":"4","skinId":"9223372036854775809"}],"status":true}})"}));

  // The best score outlives the stand-in (SQLite in the data directory).
  make(s);
  ASSERT_TRUE(sdk->database().bestScore(0).has_value());
  EXPECT_EQ(sdk->database().bestScore(0)->score, 12);
}

TEST_F(StandInTest, AnalyticsEventsBecomeJsonLines) {
  make();
  send("trackEvent", Value(ValueMap{{"category", Value("Game")}, {"action", Value("Started")}}));
  send("trackEvent", Value(ValueMap{{"category", Value("Game")},
                                    {"action", Value("Ended")},
                                    {"label", Value("Coins 003")}}));
  EXPECT_EQ(
      lines("analytics.log"),
      (Texts{R"({"action":"Started","category":"Game","time":1767225600.0})",
             R"({"action":"Ended","category":"Game","label":"Coins 003","time":1767225600.0})"}));
}

TEST_F(StandInTest, BannerAlertsAppButtonsAndTheBackButton) {
  SdkSettings s;
  s.banner = true;
  s.bannerHeight = 64;
  s.alertDuration = 1.0f;
  make(s);
  // The banner waits for this message from the game. Its height is announced before it is reported
  // as shown.
  send("didInitReceiver");
  EXPECT_EQ(
      run(0.6f),
      (Texts{R"({"calling_method_name":"bannerLoadCallback","calling_method_params":{"h":64.0}})",
             R"({"calling_method_name":"didShowBannerCallback"})"}));
  EXPECT_TRUE(sdk->view().bannerShown);
  replies.clear();
  // The height is answered inside send(), so no time has to pass before `replies` is read.
  send("getBannerH", Value(ValueMap{{"callback", Value("getBannerHCallback")}}));
  EXPECT_EQ(
      replies,
      Texts{R"({"calling_method_name":"getBannerHCallback","calling_method_params":{"h":64.0}})"});

  send("displayAlertReceiver", Value(ValueMap{{"title", Value("WELL DONE!!!")},
                                              {"message", Value("You just received 10 coins!")}}));
  send("displayAlertReceiver", Value(ValueMap{{"title", Value("Two")}}));
  ASSERT_EQ(sdk->view().alerts.size(), 2u);
  EXPECT_EQ(sdk->view().alerts[0].message, "You just received 10 coins!");
  // Alerts queue up, and the second one's second starts when the first is gone. If both counted
  // from the moment they were sent, 1.1 s would have removed them both.
  run(1.1f);
  ASSERT_EQ(sdk->view().alerts.size(), 1u);
  EXPECT_EQ(sdk->view().alerts[0].title, "Two");
  sdk->dismissAlert();
  EXPECT_TRUE(sdk->view().alerts.empty());

  qe::Store& store = qe::Store::getInstance();
  store.setFloatForKey("vm_appButtonsPositionX", 10);
  store.setFloatForKey("vm_appButtonsPositionY", 20);
  store.setFloatForKey("vm_visibleScreenHeight", 480);
  store.setFloatForKey("vm_visibleScreenWidth", 320);
  send("updateButtonsPositions");
  send("showAppButtons");
  EXPECT_TRUE(sdk->view().appButtonsShown);
  EXPECT_FLOAT_EQ(sdk->view().appButtonsY, 20.0f);
  EXPECT_FLOAT_EQ(sdk->view().visibleWidth, 320.0f);
  send("hideAppButtons");
  EXPECT_FALSE(sdk->view().appButtonsShown);

  // The back key asks first; No goes back to the game, a second back key confirms.
  int quits = 0;
  sdk->setQuitHandler([&] { ++quits; });
  send("backButtonReceiver");
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(sdk->view().quitAsked);
  sdk->answerQuit(false);
  EXPECT_FALSE(sdk->view().quitAsked);
  EXPECT_EQ(quits, 0);
  send("backButtonReceiver");
  // While the question is open, another back key counts as a yes. The No above closed the earlier
  // question, so it takes two keys again to quit.
  send("backButtonReceiver");
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(sdk->view().quitAsked);
  s.quitOnBack = false;
  make(s);
  sdk->setQuitHandler([&] { ++quits; });
  send("backButtonReceiver");
  send("backButtonReceiver");
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(sdk->view().quitAsked);
}

// The friends list is written at every start; the file is left untouched
// (no transaction, nothing to sync) when it holds that list already, and
// rewritten when anything of it differs, ties in the order given.
TEST_F(StandInTest, FriendsAreWrittenOnlyWhenTheListDiffers) {
  const std::string file = (dir / "sdk.db").string();
  // Gives a braced list its vector type for use in the rows below.
  auto named = [](std::vector<desktop::SdkFriend> list) { return list; };
  const std::vector<desktop::SdkFriend> start = {
      {"Ann", 5, 1, 0}, {"Bob", 9, 2, 0}, {"Cy", 5, 3, 1}};
  SdkDatabase db(file);
  db.setFriends(start);
  // SQLite's data_version changes on a connection when a different connection has committed to the
  // file. The watcher therefore has to be separate from the one inside `db`, and its values can be
  // compared just with one another.
  sqlite3* watch = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &watch), SQLITE_OK);
  auto version = [watch] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(watch, "PRAGMA data_version", -1, &s, nullptr);
    sqlite3_step(s);
    const auto v = sqlite3_column_int64(s, 0);
    // Finalizing ends the read, so the watcher holds no lock when setFriends() wants to write.
    sqlite3_finalize(s);
    return v;
  };
  auto names = [&db](int leaderboard) {
    std::string out;
    for (const desktop::SdkFriend& f : db.friends(leaderboard))
      out += f.name + ":" + std::to_string(f.score) + ":" + std::to_string(f.skinId) + " ";
    return out;
  };
  // Each row starts from the list the row before it left, so their order matters: "the same again"
  // counts as unchanged because of the tie row above it. `normal` is what leaderboard 0 must hold
  // afterwards and `extreme` what leaderboard 1 must hold. In the tie row Dee and Ann both have 6,
  // and Dee comes first because she was given first.
  const struct {
    const char* what;
    std::vector<desktop::SdkFriend> list;
    bool written;
    std::string normal, extreme;
  } cases[] = {
      {"the same list", start, false, "Bob:9:2 Ann:5:1 ", "Cy:5:3 "},
      {"a score changed", named({{"Ann", 6, 1, 0}, {"Bob", 9, 2, 0}, {"Cy", 5, 3, 1}}), true,
       "Bob:9:2 Ann:6:1 ", "Cy:5:3 "},
      {"a tie given the other way round",
       named({{"Bob", 9, 2, 0}, {"Dee", 6, 4, 0}, {"Ann", 6, 1, 0}, {"Cy", 5, 3, 1}}), true,
       "Bob:9:2 Dee:6:4 Ann:6:1 ", "Cy:5:3 "},
      {"the same again",
       named({{"Bob", 9, 2, 0}, {"Dee", 6, 4, 0}, {"Ann", 6, 1, 0}, {"Cy", 5, 3, 1}}), false,
       "Bob:9:2 Dee:6:4 Ann:6:1 ", "Cy:5:3 "},
      {"a skin changed",
       named({{"Bob", 9, 7, 0}, {"Dee", 6, 4, 0}, {"Ann", 6, 1, 0}, {"Cy", 5, 3, 1}}), true,
       "Bob:9:7 Dee:6:4 Ann:6:1 ", "Cy:5:3 "},
      {"one moved to the other board",
       named({{"Bob", 9, 7, 0}, {"Dee", 6, 4, 0}, {"Ann", 6, 1, 1}, {"Cy", 5, 3, 1}}), true,
       "Bob:9:7 Dee:6:4 ", "Ann:6:1 Cy:5:3 "},
      {"none", {}, true, "", ""},
      {"none again", {}, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = version();
    db.setFriends(c.list);
    // Both directions matter: a needless write fails the test as much as a missing one.
    EXPECT_EQ(version() != before, c.written);
    EXPECT_EQ(names(0), c.normal);
    EXPECT_EQ(names(1), c.extreme);
  }
  sqlite3_close(watch);
}

// The database remembers when the next notification is due: what it was
// told, and what an earlier run left in the file, must still come out on time.
TEST_F(StandInTest, DueNotificationsComeOutOnTimeWhateverWasScheduledAndWhen) {
  const std::string file = (dir / "sdk.db").string();
  const std::time_t t0 = 1767225600;
  {
    // The block closes this database before the next one opens the file, as if the program had
    // been restarted.
    SdkDatabase earlier(file);
    earlier.scheduleNotification("left by the last run", t0 + 5, "a", "");
  }
  // Nothing is scheduled through this object before the first questions, so it has to learn from
  // the file that something is waiting.
  SdkDatabase db(file);
  // Taking a notification also removes it, so asking again later does not bring it back.
  auto due = [&db](std::time_t now) {
    std::vector<std::string> texts;
    for (const SdkDatabase::Notification& n : db.takeDueNotifications(now)) texts.push_back(n.text);
    return texts;
  };
  EXPECT_TRUE(due(t0).empty());
  // The due second itself counts as due.
  EXPECT_EQ(due(t0 + 5), Texts{"left by the last run"});
  EXPECT_TRUE(due(t0 + 100).empty());  // nothing is left
  // The later one is scheduled first, so the remembered time has to move forward to t0 + 200 when
  // the sooner one arrives.
  db.scheduleNotification("later", t0 + 300, "b", "");
  db.scheduleNotification("sooner", t0 + 200, "c", "");
  EXPECT_TRUE(due(t0 + 199).empty());
  db.unscheduleNotifications("c");
  EXPECT_TRUE(due(t0 + 250).empty());  // the unscheduled one never comes
  // Its time passed before it was scheduled, so it comes with the next question. At t0 + 260
  // "later" must still wait for t0 + 300.
  db.scheduleNotification("already due", t0 + 10, "d", "");
  EXPECT_EQ(due(t0 + 260), Texts{"already due"});
  EXPECT_EQ(due(t0 + 300), Texts{"later"});
  EXPECT_TRUE(db.scheduledNotifications().empty());
}

TEST_F(StandInTest, DirectCallsRecordNotificationsAndShowThemWhenDue) {
  SdkSettings s;
  s.installedApps = {"org.example.other"};
  make(s);
  sdk->offerProxy();
  VelmoFWHelper helper;
  EXPECT_TRUE(helper.checkAppInstallation("org.example.other"));
  EXPECT_FALSE(helper.checkAppInstallation("org.example.none"));
  helper.registerForPushNotifications();
  EXPECT_TRUE(sdk->pushRegistered());
  helper.scheduleLocalNotification("A new daily mission is waiting!", 1767225600 + 60, "missions",
                                   "");
  helper.scheduleLocalNotification("Other", 1767225600 + 30, "other", "");
  helper.scheduleLocalNotification("Gone", 1767225600 + 10, "missions-old", "");
  // Removing this tag must leave the notification tagged "missions" alone, although the names
  // begin alike. Two of the three remain.
  helper.unscheduleLocalNotifications("missions-old");
  helper.addCrashMessage("boom");
  EXPECT_EQ(lines("crash.log"), Texts{"boom"});
  EXPECT_EQ(sdk->database().scheduledNotifications().size(), 2u);

  run(0.1f);
  EXPECT_TRUE(sdk->view().toasts.empty());
  qe::Clock::setNow(1767225600 + 59);
  run(0.1f);
  EXPECT_EQ(sdk->view().toasts, Texts{"Other"});
  qe::Clock::setNow(1767225600 + 60);
  run(0.1f);
  EXPECT_EQ(sdk->view().toasts, (Texts{"Other", "A new daily mission is waiting!"}));
  EXPECT_TRUE(sdk->database().scheduledNotifications().empty()) << "shown once";
  sdk.reset();
  EXPECT_FALSE(helper.checkAppInstallation("org.example.other"))
      << "the proxy goes with the stand-in";
}

TEST_F(StandInTest, MalformedAndUnknownEnvelopesAreIgnored) {
  make();
  // Broken JSON, a top level that is not an object, an unknown name, and parameters of the wrong
  // type. None may throw, and the score message with a list must not store or answer anything.
  for (
      const char* t :
      {"not json", "[]", R"({"calling_method_name":"noSuchMessage"})",
       R"({"calling_method_name":"submitScoreReceiver","calling_method_params":[1]})",
       R"({"calling_method_name":"getFriendsScoreAndNamesReceiver","calling_method_params":"x"})"}) {
    sdk->onEnvelope(t);
  }
  // The friends request without a map still answers, with status false.
  EXPECT_EQ(
      run(0.5f),
      Texts{
          R"({"calling_method_name":"getFriendsScoreCallback","calling_method_params":{"scores":[],"status":false}})"});
}

TEST_F(StandInTest, RoundTripThroughTheBridgeWithTheGamesHelper) {
  // These objects are shared by the whole process, so what earlier tests left in them is cleared
  // first.
  qe::Director::getInstance()->purge();
  qe::MessageBridge::getInstance()->reset();
  qe::NotificationCenter::getInstance()->removeAll();
  // Replies go to the bridge here and not into `replies`, so this test does not use make() or
  // run().
  sdk = std::make_unique<SdkStandIn>(SdkSettings{}, dir.string(),
                                     &qe::MessageBridge::postFromPlatform);
  qe::MessageBridge::getInstance()->setTransport(std::make_unique<qe::InProcessBridgeTransport>(
      [this](const std::string& t) { sdk->onEnvelope(t); }));
  VelmoFWHelper helper;
  // Sets up the helper's handling of platform messages, so that they come out as the notifications
  // observed below. The hide notification has a shorter name than the message that causes it.
  helper.initCallbacks();
  std::vector<std::string> events;
  qe::NotificationCenter::getInstance()->addObserver(
      this, "unityAdsRewardCallback", [&](qe::Ref* o) {
        events.push_back("reward " +
                         std::to_string(static_cast<int>(static_cast<qe::Float*>(o)->getValue())));
      });
  qe::NotificationCenter::getInstance()->addObserver(this, "unityAdsDidHide",
                                                     [&](qe::Ref*) { events.push_back("hide"); });
  helper.canShowAds(
      [&](qe::Ref*, const Value& v) {
        events.push_back("canShowAds " + v["canShowAds"].asString());
      },
      nullptr);
  helper.showIncentVideo();
  for (int i = 0; i < 180; ++i) {
    sdk->update(1.0f / 60.0f);
    qe::Director::getInstance()->tick();
  }
  EXPECT_EQ(events, (Texts{"canShowAds true", "reward 10", "hide"}));
  // The callback was registered for one answer and must be gone once that has come.
  EXPECT_EQ(qe::MessageBridge::getInstance()->callbackCount("canShowAdsCallback"), 0u);
  // The observers refer to `events` and to this fixture, so they have to go before the test
  // returns.
  qe::MessageBridge::getInstance()->reset();
  qe::NotificationCenter::getInstance()->removeAll();
  qe::Director::getInstance()->purge();
}
