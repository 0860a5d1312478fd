// MissionFixture: the whole game booted headless for the daily mission tests:
// a fixed device clock and time zone, a scripted SDK peer that records the
// messages and the direct calls (the reminder notification), a mission
// record and coins saved before the launch, and the server time handed to the
// scene as its answer would (the harness has no network).
// Depends on: tests/support (GameHarness, ScriptedSdkPeer), game data, scene and ui.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Value.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

// A calendar date as the mission record keeps it.
struct MissionDate {
  int year;   // e.g. 2024
  int month;  // 1-12
  int day;    // 1-31
};

struct MissionRecord {
  MissionDate date;
  int consecutive = 0;
  int simplifierCounter = 0;
  int hasCompleted = 0;
};

class MissionFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    _peer.reset();
    _harness.reset();
  }

  // Local time (in the harness's time zone) of a calendar date and hour.
  static std::time_t at(const MissionDate& d, int hour, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return qe::Clock::makeLocalTime(tm);
  }

  static void saveRecord(const MissionRecord& r) {
    std::tm date{};
    date.tm_year = r.date.year - 1900;
    date.tm_mon = r.date.month - 1;
    date.tm_mday = r.date.day;
    SaveHelper::getInstance()->setLastMissionPlayed(date, r.consecutive, r.simplifierCounter,
                                                    r.hasCompleted);
  }
  // The saved record, as year-1900, month 0-11, day, consecutive, counter, completed.
  static std::vector<int> savedRecord() {
    SaveHelper* s = SaveHelper::getInstance();
    return {s->getLastMissionYear(),
            s->getLastMissionMonth(),
            s->getLastMissionDay(),
            s->getLastMissionConsecutive(),
            s->getLastMissionSimplifierCounter(),
            s->getLastMissionHasCompleted()};
  }
  static std::vector<int> recordOf(const MissionDate& d, int consecutive, int counter,
                                   int completed) {
    return {d.year - 1900, d.month - 1, d.day, consecutive, counter, completed};
  }

  // Boots the game with the device clock at deviceNow; prepare runs on the store first.
  void boot(std::time_t deviceNow, const std::function<void()>& prepare = {},
            const char* timeZone = "UTC") {
    qe::test::GameHarnessOptions options;
    options.now = deviceNow;
    options.timeZone = timeZone;
    options.launch = false;
    _harness = std::make_unique<qe::test::GameHarness>(options);
    _peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    _peer->offerProxy({{"scheduleLocalNotification",
                        "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V", qe::Value()},
                       {"unscheduleLocalNotifications", "(Ljava/lang/String;)V", qe::Value()}});
    if (prepare) prepare();
    _harness->launch();
    layer = _harness->layer();
    ASSERT_NE(layer, nullptr);
    logo = layer->_logo;
    ASSERT_NE(logo, nullptr);
    step();
  }

  // The server's answer: the time, then the panel's refresh.
  void serverAnswers(std::time_t serverTime) {
    layer->_remoteTimestamp = static_cast<int>(serverTime);
    logo->showDailyHud();
  }

  void step(int frames = 1) { _harness->step(frames); }
  void stepSeconds(float seconds) { _harness->stepSeconds(seconds); }
  void tapOn(const qe::Node* node) {
    const qe::Size size = node->getContentSize();
    _harness->tap(node->convertToWorldSpace(qe::Vec2(size.width / 2, size.height / 2)));
    step();
  }
  // A tap through the play button, then the intro (1 s) until the run is on.
  void playMission(qe::ui::Button* button) {
    tapOn(button);
    ASSERT_TRUE(layer->_dailyMode);
    _harness->stepUntil([this] { return layer->_gameState == GameLayer::kStatePlaying; }, 120);
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  }
  // No taps: the fish falls to the ground and the run ends.
  void fallToGameOver() {
    _harness->stepUntil([this] { return layer->_gameState != GameLayer::kStatePlaying; }, 900);
    ASSERT_EQ(layer->_gameState, GameLayer::kStateOver);
  }
  // The restart sequence back to the title (curtain in and out).
  void restartToTitle() {
    layer->restartGame();
    _harness->stepUntil(
        [this] { return layer->_gameState == GameLayer::kStateReady && !layer->_touchLocked; },
        120);
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
  }

  // Ticks attached to the mission bar.
  int shownTicks() const {
    int n = 0;
    for (qe::Sprite* tick : logo->getTicks())
      n += tick->getParent() == logo->getMissionBar() ? 1 : 0;
    return n;
  }
  static bool shows(const qe::Sprite* sprite, const std::string& frame) {
    return sprite->isFrameDisplayed(
        qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
  }
  // Analytics events sent, as "category/action/label".
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& e : _peer->receivedNamed("trackEvent")) {
      const auto& p = e.params.asValueMap();
      const auto label = p.find("label");
      out.push_back(p.at("category").asString() + "/" + p.at("action").asString() + "/" +
                    (label == p.end() ? "" : label->second.asString()));
    }
    return out;
  }

  GameLayer* layer = nullptr;
  LogoNode* logo = nullptr;
  std::unique_ptr<qe::test::GameHarness> _harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> _peer;
};
