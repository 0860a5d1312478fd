// The autopilot: it plays through the real touch path, passes 50 columns in
// most runs on both difficulties, and restarts through the game-over panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/Autopilot.h"
#include "engine/store/Store.h"
#include "game/data/ShopData.h"
#include "game/data/ShopItem.h"
#include "game/scene/GameLayer.h"
#include "tests/game/mission_fixture.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

TEST(Autopilot, PassesFiftyColumnsInMostRunsOnBothDifficulties) {
  for (bool extreme : {false, true}) {
    int passed = 0;
    for (std::uint32_t seed = 100; seed < 106; ++seed) {
      GameHarnessOptions options;
      options.seed = seed;
      GameHarness h(options);
      GameLayer* game = h.layer();
      game->_extremeMode = extreme;
      desktop::Autopilot::Settings settings;
      settings.restart = false;
      desktop::Autopilot pilot(settings);
      for (int frame = 0;
           frame < 60 * 120 && game->getScore() < 50 && game->_gameState != GameLayer::kStateOver;
           ++frame) {
        h.step(1);
        pilot.update(game);
      }
      if (game->getScore() >= 50) ++passed;
      // Its taps went through the touch listeners: each delivered one made a jump and its
      // sound (the tap of the last frame is still queued).
      const auto jumps = static_cast<std::uint64_t>(h.countPlayed("F_fish_sound.wav"));
      EXPECT_LE(jumps, pilot.taps());
      EXPECT_GE(jumps + 1, pilot.taps());
    }
    EXPECT_GE(passed, 5) << (extreme ? "extreme" : "normal");
  }
}

TEST(Autopilot, GivesUpAtAScoreAndPlaysTenRunsThroughTheGameOverPanel) {
  // The SDK has an interstitial ready whenever asked, so the pacing shows its
  // overlay over the title screen now and then: a start tap it swallows must
  // not leave the autopilot waiting on the title for ever.
  qe::test::ScriptedSdkPeer peer;
  peer.on("loadInterstitial", [](const qe::Envelope&) {
    return std::vector<qe::Envelope>{{"interstitialLoadCallback", qe::Value()}};
  });
  GameHarnessOptions options;
  // The overlay stays up for two seconds, past the autopilot's first start tap.
  options.prepareStore = [] {
    qe::Store::getInstance().setFloatForKey("vm_interstitialDelay", 2.0f);
  };
  GameHarness h(options);
  GameLayer* game = h.layer();
  desktop::Autopilot::Settings settings;
  settings.giveUpAtScore = 3;
  desktop::Autopilot pilot(settings);
  int runsEnded = 0;
  int last = game->_gameState;
  for (int frame = 0; frame < 60 * 60 * 4 && runsEnded < 10; ++frame) {
    h.step(1);
    pilot.update(game);
    if (last == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver) {
      ++runsEnded;
      EXPECT_EQ(game->getScore(), 3);
    }
    last = game->_gameState;
  }
  EXPECT_EQ(runsEnded, 10);
  EXPECT_FALSE(peer.receivedNamed("displayInterstitial").empty())
      << "the runs went through an interstitial";
}

// With daily play on, the autopilot takes today's mission from the panel's
// play button, flies the level to the finish portal, collects the prize (on
// the fifth day of a streak: opens a present of the gift panel and leaves it)
// and then plays ordinary runs.
class AutopilotDailyTest : public MissionFixture {
 protected:
  static constexpr MissionDate kToday{2024, 3, 15};
  static constexpr MissionDate kYesterday{2024, 3, 14};

  // Boots on today with `streakSoFar` days of the streak done up to
  // yesterday, lets the autopilot fly today's mission and collect its prize,
  // and returns once the title is back (a failed assertion otherwise).
  void flyTodaysMission(int streakSoFar) {
    boot(at(kToday, 9), [&] {
      if (streakSoFar > 0) saveRecord({kYesterday, streakSoFar, 0, 1});
    });
    serverAnswers(at(kToday, 9));
    coinsBefore = SaveHelper::getInstance()->getNumberOfCoins();
    bool flewLevel = false;
    auto backAtTitle = [&] {
      return flewLevel && layer->_gameState == GameLayer::kStateReady && !layer->_dailyMode &&
             !layer->_touchLocked;
    };
    for (int frame = 0; frame < 60 * 60 && !backAtTitle(); ++frame) {
      step();
      pilot.update(layer);
      flewLevel = flewLevel || (layer->_dailyMode && layer->_gameState == GameLayer::kStatePlaying);
      ASSERT_NE(layer->_gameState, GameLayer::kStateOver) << "hit at frame " << frame;
    }
    ASSERT_TRUE(backAtTitle());
  }
  // The next start is an ordinary run: the mission is done for the day.
  void expectOrdinaryRunNext() {
    for (int frame = 0; frame < 600 && layer->_gameState != GameLayer::kStatePlaying; ++frame) {
      step();
      pilot.update(layer);
    }
    EXPECT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    EXPECT_FALSE(layer->_dailyMode);
  }
  static desktop::Autopilot::Settings dailySettings() {
    desktop::Autopilot::Settings settings;
    settings.playDaily = true;
    return settings;
  }

  desktop::Autopilot pilot{dailySettings()};
  int coinsBefore = 0;
};

TEST_F(AutopilotDailyTest, FliesTodaysMissionFromThePlayButtonToThePortal) {
  ASSERT_NO_FATAL_FAILURE(flyTodaysMission(0));
  // The play button wrote the new mission (day 1 of a streak), the portal completed it.
  EXPECT_EQ(savedRecord(), recordOf(kToday, 1, 0, 1));
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), coinsBefore + 50);
  const std::vector<std::string> sent = events();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "Missions/Daily Started/000"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "Missions/Daily Completed/000"), sent.end());
  expectOrdinaryRunNext();
}

TEST_F(AutopilotDailyTest, OpensAPresentOnTheFifthDayAndLeavesTheGiftPanel) {
  ASSERT_NO_FATAL_FAILURE(flyTodaysMission(4));
  EXPECT_EQ(savedRecord(), recordOf(kToday, 5, 0, 1));
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), coinsBefore) << "a gift, no coins";
  // One gift skin opened, now worn.
  ShopData* shop = ShopData::getInstance();
  std::vector<std::string> opened;
  for (ShopItem* gift : shop->_giftSkins)
    if (gift->state == ShopItem::kEquipped) opened.push_back(gift->shortName);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(SaveHelper::getInstance()->getStringForSkin(), opened[0]);
  expectOrdinaryRunNext();
  EXPECT_EQ(layer->_giftPanel, nullptr) << "the panel is gone";
}
