// The title menu's daily mission panel: which bar shows for the server time
// and the mission record, the streak ticks and how the play button carries,
// wraps or restarts the streak, the retry offer, the countdown text and the
// reminder notification.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/net/HttpBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/scene/Label.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/store/Store.h"
#include "game/ui/NotificationNode.h"
#include "tests/game/mission_fixture.h"

namespace {

constexpr MissionDate kToday{2024, 3, 15};
constexpr MissionDate kYesterday{2024, 3, 14};
constexpr MissionDate kTwoDaysAgo{2024, 3, 13};

class MissionPanel : public MissionFixture {};

// A server time service on the same machine: answers every request at once
// with status 200 and the body set, and counts the requests.
struct TimestampService {
  std::string body;
  int requests = 0;
};
class TimestampBackend : public qe::HttpBackend {
 public:
  explicit TimestampBackend(std::shared_ptr<TimestampService> service)
      : _service(std::move(service)) {}
  void start(qe::HttpJob job, Done done) override {
    ++_service->requests;
    qe::HttpResult r;
    r.id = job.id;
    r.completed = true;
    r.code = 200;
    r.body.assign(_service->body.begin(), _service->body.end());
    done(std::move(r));
  }

 private:
  std::shared_ptr<TimestampService> _service;
};

TEST_F(MissionPanel, StaysHiddenUntilTheServerTimeIsKnown) {
  boot(at(kToday, 12));
  EXPECT_EQ(layer->_remoteTimestamp, 0);
  EXPECT_FALSE(logo->getMissionBar()->isVisible());
  EXPECT_FALSE(logo->getNextMissionBar()->isVisible());
  EXPECT_FALSE(logo->_isRemoteTimestampAvailable());

  serverAnswers(at(kToday, 12));
  EXPECT_TRUE(logo->_isRemoteTimestampAvailable());
  EXPECT_TRUE(logo->getMissionBar()->isVisible());
  EXPECT_FALSE(logo->getNextMissionBar()->isVisible());
}

TEST_F(MissionPanel, TheServerTimeAnswerRefreshesThePanel) {
  boot(at(kToday, 12));
  auto answer = [this](int code, const std::string& body) {
    qe::HttpResponse* response = qe::HttpResponse::create(qe::HttpRequest::create());
    response->setSucceed(code == 200);
    response->setResponseCode(code);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    layer->remoteTimestampCallbackListener(nullptr, response);
  };
  answer(404, std::to_string(at(kToday, 12)));
  EXPECT_FALSE(logo->getMissionBar()->isVisible());
  answer(200, std::to_string(at(kToday, 12)));
  EXPECT_EQ(layer->_remoteTimestamp, static_cast<int>(at(kToday, 12)));
  EXPECT_TRUE(logo->getMissionBar()->isVisible());
  EXPECT_TRUE(logo->getPlayButton()->isVisible());
}

TEST_F(MissionPanel, FreshInstallRecordsABrokenStreakThenPlayStartsAtOne) {
  boot(at(kToday, 12));
  serverAnswers(at(kToday, 12));
  // The first refresh finds no mission on record and writes it as broken yesterday.
  EXPECT_EQ(savedRecord(), recordOf(kYesterday, 0, 0, 0));
  EXPECT_TRUE(logo->getPlayButton()->isVisible());
  EXPECT_TRUE(logo->getPlayButton()->isEnabled());
  EXPECT_FALSE(logo->getRetryButton()->isVisible());
  EXPECT_EQ(shownTicks(), 0);

  ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
  EXPECT_EQ(savedRecord(), recordOf(kToday, 1, 0, 0));
  EXPECT_EQ(layer->_dailyStarted, 1);
}

// The streak by the hours between the recorded day's midnight and the server time.
struct StreakCase {
  const char* name;
  MissionDate recorded;
  int consecutive;
  int serverHour;  // on kToday
  int ticks;       // shown before play
  int played;      // consecutive recorded by play
  bool broken;     // the refresh rewrote the record as (yesterday, 0, 0, 0)
};

TEST_F(MissionPanel, PlayCarriesWrapsOrRestartsTheStreak) {
  const StreakCase cases[] = {
      {"three yesterday", kYesterday, 3, 12, 3, 4, false},
      {"five yesterday, h 36", kYesterday, 5, 12, 0, 1, false},
      {"five yesterday, h 25", kYesterday, 5, 1, 0, 1, false},
      {"five yesterday, h 24", kYesterday, 5, 0, 5, 5, false},
      {"two days ago, h 48", kTwoDaysAgo, 2, 0, 2, 3, false},
      {"two days ago, h 49", kTwoDaysAgo, 2, 1, 0, 1, true},
      {"two days ago, h 60", kTwoDaysAgo, 4, 12, 0, 1, true},
  };
  for (const StreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    boot(at(kToday, 12), [&] { saveRecord({c.recorded, c.consecutive, 2, 1}); });
    serverAnswers(at(kToday, c.serverHour));
    if (c.broken) { EXPECT_EQ(savedRecord(), recordOf(kYesterday, 0, 0, 0)); }
    EXPECT_TRUE(logo->getPlayButton()->isVisible());
    EXPECT_EQ(shownTicks(), c.ticks);
    ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
    EXPECT_EQ(savedRecord(), recordOf(kToday, c.played, 0, 0));
    TearDown();
  }
}

TEST_F(MissionPanel, EachRefreshReplacesTheTicksAndKeepsNoOldOnes) {
  boot(at(kToday, 12), [] { saveRecord({kYesterday, 3, 0, 1}); });
  for (int refresh = 0; refresh < 5; ++refresh) serverAnswers(at(kToday, 12));
  EXPECT_EQ(shownTicks(), 3);
  EXPECT_EQ(logo->getTicks().size(), 3u);
}

TEST_F(MissionPanel, YesterdayOnTheFirstOfAMonthIsDayZero) {
  // Two days missed before 1 April: the broken record is dated day 0 of April,
  // which the calendar reads as 31 March.
  boot(at({2024, 4, 1}, 12), [] { saveRecord({{2024, 3, 29}, 3, 0, 1}); });
  serverAnswers(at({2024, 4, 1}, 12));
  EXPECT_EQ(savedRecord(), (std::vector<int>{124, 3, 0, 0, 0, 0}));
  EXPECT_TRUE(layer->showPlayButton());
  EXPECT_EQ(logo->_getLastMissionConsecutive(), 0);  // 36 hours: the record stays as it is now
  EXPECT_EQ(savedRecord(), (std::vector<int>{124, 3, 0, 0, 0, 0}));
}

TEST_F(MissionPanel, UnfinishedMissionOffersTheRetryForFiveCoins) {
  for (int coins : {5, 4}) {
    SCOPED_TRACE(coins);
    boot(at(kToday, 12), [&] {
      saveRecord({kToday, 2, 3, 0});
      SaveHelper::getInstance()->setNumberOfCoins(coins);
    });
    serverAnswers(at(kToday, 12));
    qe::ui::Button* retry = logo->getRetryButton();
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_FALSE(logo->getPlayButton()->isVisible());
    EXPECT_EQ(retry->isBright(), coins >= 5);
    // Today's tick is the last and waits hidden while the mission is under way.
    ASSERT_EQ(shownTicks(), 2);
    EXPECT_EQ(layer->_dailyStarted, 1);
    EXPECT_EQ(logo->getTicks().back()->getOpacity(), 0);

    tapOn(retry);
    if (coins >= 5) {
      EXPECT_TRUE(layer->_dailyMode);
      EXPECT_EQ(layer->_simplifierCounter, 3);
      EXPECT_EQ(layer->getCoins(), 0);
      EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 0)
          << "saved when paid: quitting during the run must not make the retry free";
      EXPECT_EQ(savedRecord(), recordOf(kToday, 2, 3, 0)) << "a retry leaves the record";
    } else {
      EXPECT_FALSE(layer->_dailyMode);
      EXPECT_EQ(layer->getCoins(), 4);
      EXPECT_EQ(_harness->countPlayed("F_wrong.wav"), 1);
      bool notice = false;
      for (qe::Node* child : layer->getChildren())
        notice = notice || dynamic_cast<NotificationNode*>(child);
      EXPECT_TRUE(notice) << "the shop notice is shown";
    }
    TearDown();
  }
}

TEST_F(MissionPanel, CompletedMissionShowsTheCountdownToTheEndOfTheServerDay) {
  // Device clock 18:52:51 on the server's day.
  boot(at(kToday, 18, 52, 51), [] { saveRecord({kToday, 2, 0, 1}); });
  serverAnswers(at(kToday, 9));
  EXPECT_FALSE(layer->canShowPlayDaily());
  EXPECT_FALSE(logo->getMissionBar()->isVisible());
  EXPECT_TRUE(logo->getNextMissionBar()->isVisible());
  qe::Label* timer = logo->getTimerLabel();
  EXPECT_EQ(timer->getString(), "5H 7M 9S");
  stepSeconds(1.5f);
  EXPECT_EQ(timer->getString(), "5H 7M 8S");

  EXPECT_GT(timer->getContentSize().width, 0.0f) << "the countdown's font is drawn";
  // QUILLO_MISSION_SHOTS=DIR keeps a picture of the title with the countdown.
  if (const char* dir = std::getenv("QUILLO_MISSION_SHOTS"); dir && *dir) {
    EXPECT_TRUE(qe::saveSceneScreenshot(std::string(dir) + "/title_countdown.png"));
  }

  // The title menu leaving stops the countdown.
  logo->dismiss();
  stepSeconds(2.0f);
  EXPECT_EQ(timer->getString(), "5H 7M 8S");
}

TEST_F(MissionPanel, CountdownPastTheServerDayStopsAtZero) {
  boot(at({2024, 3, 16}, 0, 0, 5), [] { saveRecord({kToday, 2, 0, 1}); });
  serverAnswers(at(kToday, 23));
  qe::Label* timer = logo->getTimerLabel();
  EXPECT_EQ(timer->getString(), "0H 0M 0S");
  // The repeating step runs out once, then the label has no action left.
  stepSeconds(1.1f);
  EXPECT_EQ(timer->getString(), "0H 0M 0S");
  EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);
}

TEST_F(MissionPanel, CountdownFollowsTheDaylightSavingRuleOfTheDay) {
  // 31 March 2024 in Paris has 23 hours: the server time is taken before the
  // change (winter time), the device clock at noon summer time.
  qe::Clock::setTimeZone("Europe/Paris");
  const std::time_t noon = at({2024, 3, 31}, 12);
  const std::time_t early = at({2024, 3, 31}, 1, 30);
  boot(
      noon,
      [] {
        saveRecord({{2024, 3, 31}, 1, 0, 1});
      },
      "Europe/Paris");
  serverAnswers(early);
  EXPECT_EQ(logo->getTimerLabel()->getString(), "12H 0M 0S");
  qe::Clock::setTimeZone("UTC");
}

// The hours since the recorded day's midnight, where summer time is in force
// on either day: yesterday's mission is not today's, a missed day is not
// forgiven, and a new day after a fifth day starts the streak again.
TEST_F(MissionPanel, TheRecordedMidnightFollowsTheDaylightSavingRuleOfItsDate) {
  struct Case {
    const char* zone;
    MissionDate recorded;
    int consecutive;
    MissionDate server;  // at 00:30, or 01:30 for the missed day
    int serverHour;
    int streak;        // _getLastMissionConsecutive
    int dailyStarted;  // 1 when the recorded mission counts as today's
  } cases[] = {
      {"Europe/Berlin", {2024, 7, 14}, 2, {2024, 7, 15}, 0, 2, 0},
      {"America/New_York", {2024, 7, 14}, 2, {2024, 7, 15}, 0, 2, 0},
      {"Europe/Berlin", {2024, 4, 1}, 2, {2024, 4, 2}, 0, 2, 0},  // the day after the spring change
      {"America/New_York", {2024, 3, 11}, 2, {2024, 3, 12}, 0, 2, 0},
      {"Europe/Berlin", {2024, 10, 27}, 5, {2024, 10, 28}, 0, 0, 0},  // the autumn change's day
      {"America/New_York", {2024, 11, 3}, 5, {2024, 11, 4}, 0, 0, 0},
      {"Europe/Berlin", {2024, 7, 13}, 3, {2024, 7, 15}, 1, 0, 0},  // a day missed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.recorded.month << "/" << c.recorded.day);
    qe::Clock::setTimeZone(c.zone);
    const std::time_t server = at(c.server, c.serverHour, 30);
    boot(
        server,
        [&] {
          saveRecord({c.recorded, c.consecutive, 0, 1});
        },
        c.zone);
    layer->_remoteTimestamp = static_cast<int>(server);
    layer->_dailyStarted = 0;
    EXPECT_EQ(logo->_getLastMissionConsecutive(), c.streak);
    EXPECT_EQ(layer->_dailyStarted, c.dailyStarted);
    TearDown();
  }
  qe::Clock::setTimeZone("UTC");
}

// Answers that leave the panel unsettled make it ask again: one request at a
// time, then a pause that doubles from 1 s to a minute, until an answer
// settles it; a later ask goes out at once.
TEST_F(MissionPanel, AnUnsettlingServerTimeIsAskedForAgainAfterAPauseThatDoubles) {
  constexpr MissionDate kTomorrow{2024, 3, 16};
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"the device clock is past the end of the server's day", std::to_string(at(kToday, 23))},
      {"a body that is not a time", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boot(at(kTomorrow, 0, 0, 5), [] { saveRecord({kToday, 2, 0, 1}); });
    auto service = std::make_shared<TimestampService>();
    service->body = c.body;
    qe::HttpClient::getInstance()->setBackend(std::make_unique<TimestampBackend>(service));
    for (int caller = 0; caller < 3; ++caller) layer->getRemoteTimestamp();
    stepSeconds(10.0f);
    EXPECT_EQ(service->requests, 4) << "at 0, 1, 3 and 7 s";
    stepSeconds(120.0f);
    EXPECT_EQ(service->requests, 8) << "at 15, 31, 63 and 123 s";

    service->body = std::to_string(at(kTomorrow, 0, 1));  // the server's day has moved on
    stepSeconds(60.0f);
    EXPECT_EQ(service->requests, 9);
    EXPECT_TRUE(logo->getPlayButton()->isVisible());
    stepSeconds(120.0f);
    EXPECT_EQ(service->requests, 9) << "a settling answer ends the retries";
    layer->getRemoteTimestamp();
    step();
    EXPECT_EQ(service->requests, 10);
    qe::HttpClient::getInstance()->setBackend(nullptr);
    TearDown();
  }
}

TEST_F(MissionPanel, PlaySchedulesTheReminderADayAhead) {
  const std::time_t now = at(kToday, 12);
  boot(now);
  serverAnswers(now);
  tapOn(logo->getPlayButton());
  const auto& calls = _peer->directCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "unscheduleLocalNotifications");
  EXPECT_EQ(calls[0].args.at(0).asString(), "missions");
  EXPECT_EQ(calls[1].method, "scheduleLocalNotification");
  ASSERT_EQ(calls[1].args.size(), 4u);
  EXPECT_EQ(calls[1].args[0].asString(),
            "Every day is a good day for splashing.\nA new mission is available!");
  EXPECT_EQ(calls[1].args[1].asInt(), static_cast<int>(qe::Clock::now()) + 86400);
  EXPECT_EQ(calls[1].args[2].asString(), "missions");
  EXPECT_EQ(calls[1].args[3].asString(), "");
}

TEST_F(MissionPanel, TamperedRecordDateReadsAsANewMissionAndABrokenStreak) {
  boot(at(kToday, 12), [] {
    saveRecord({kToday, 4, 0, 1});
    qe::Store::getInstance().setIntegerForKey("missionYear", 125);  // without its digest
  });
  serverAnswers(at(kToday, 12));
  EXPECT_EQ(savedRecord(), recordOf(kYesterday, 0, 0, 0));
  EXPECT_TRUE(logo->getMissionBar()->isVisible());
  EXPECT_TRUE(logo->getPlayButton()->isVisible());
  EXPECT_EQ(shownTicks(), 0);
}

}  // namespace
