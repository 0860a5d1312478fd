// Interstitial pacing on the real game scene: the count of runs and the load
// request three runs before one is due, the restart tap that shows a due and
// loaded interstitial (at once or after the pre-loading delay) while the
// restart goes on, and the overlay that swallows taps and removes itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

namespace {

using qe::Vec2;

class InterstitialTest : public ::testing::Test {
 protected:
  // Boots the game with "plays" and "vm_interstitialFrequency" saved (a
  // negative frequency leaves the key absent).
  void boot(int plays, float frequency = -1.0f) {
    peer.reset();
    harness.reset();
    qe::test::GameHarnessOptions options;
    options.launch = false;
    harness = std::make_unique<qe::test::GameHarness>(options);
    peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    qe::Store& store = qe::Store::getInstance();
    if (plays) store.setIntegerForKey("plays", plays);
    if (frequency >= 0.0f) store.setFloatForKey("vm_interstitialFrequency", frequency);
    harness->launch();
    layer = harness->layer();
    ASSERT_NE(layer, nullptr);
    harness->step(1);
  }

  int plays() { return qe::Store::getInstance().getIntegerForKey("plays", 0); }
  std::size_t sent(const std::string& name) const { return peer->receivedNamed(name).size(); }
  qe::Node* overlay() const { return harness->scene()->getChildByTag(1001); }
  Vec2 middle() const { return Vec2(160, layer->_visibleSize.height / 2); }

  // From the title screen: a run in which the fish falls to the ground, up to
  // the game-over panel accepting taps.
  void playToGameOver() {
    ASSERT_EQ(layer->_gameState, GameLayer::kStateReady);
    harness->tap(middle());
    harness->step(1);
    ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
    ASSERT_GT(harness->stepUntil([this] { return layer->_gameOver->isPresented(); }, 900), 0);
  }
  void tapRestart() {
    harness->tap(middle());
    harness->step(1);
  }
  void backToTitle() {
    ASSERT_GT(
        harness->stepUntil(
            [this] { return layer->_gameState == GameLayer::kStateReady && !layer->_touchLocked; },
            120),
        0);
  }

  std::unique_ptr<qe::test::GameHarness> harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> peer;
  GameLayer* layer = nullptr;
};

TEST_F(InterstitialTest, EachRunStartCountsAPlayAndAsksForALoadThreeRunsBeforeOneIsDue) {
  struct Case {
    int plays;
    float frequency;  // negative: key absent (7)
    bool load;
  } cases[] = {
      {3, -1, true},  // stores 4; 7 is due three runs later
      {4, -1, false},
      {10, -1, true},   // 17 -> 21
      {0, 1, true},     // every run is due
      {5, 3.9f, true},  // truncated to 3: (5 + 4) mod 3 = 0
      {5, 4.0f, false},
      {5, 0.5f, false},  // below 1: interstitials are off, nothing divides by zero
      {5, 0, false},
      {5, -3, false},
  };
  boot(0);
  qe::Store& store = qe::Store::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plays " << c.plays << " frequency " << c.frequency);
    store.setIntegerForKey("plays", c.plays);
    if (c.frequency == -1) {
      store.deleteValueForKey("vm_interstitialFrequency");
    } else {
      store.setFloatForKey("vm_interstitialFrequency", c.frequency);
    }
    peer->clearReceived();
    layer->addMatch();
    EXPECT_EQ(plays(), c.plays + 1);
    EXPECT_EQ(sent("loadInterstitial"), c.load ? 1u : 0u);
  }
}

TEST_F(InterstitialTest, OnAFreshStoreTheSeventhRestartShowsTheInterstitialLoadedAtTheFourthStart) {
  boot(0);
  // The SDK answers every load request with a loaded interstitial.
  peer->on("loadInterstitial", [](const qe::Envelope&) {
    return std::vector<qe::Envelope>{{"interstitialLoadCallback", qe::Value()}};
  });
  for (int run = 1; run <= 8; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    playToGameOver();
    EXPECT_EQ(plays(), run);
    EXPECT_EQ(sent("loadInterstitial"), run >= 4 ? 1u : 0u);
    EXPECT_EQ(layer->_interstitialLoaded, run >= 4 && run <= 7);
    tapRestart();
    EXPECT_EQ(overlay() != nullptr, run == 7);
    EXPECT_EQ(sent("displayInterstitial"), run >= 7 ? 1u : 0u);
    EXPECT_EQ(layer->_interstitialLoaded, run >= 4 && run < 7);
    backToTitle();
    ASSERT_GE(harness->stepUntil([this] { return overlay() == nullptr; }, 60), run == 7 ? 1 : -1);
  }
}

TEST_F(InterstitialTest, ARestartShowsTheOverlayOnlyWhenDueAndLoadedAndAfterThePreLoadingDelay) {
  struct Case {
    int playsAtGameOver;
    bool loaded;
    float preLoadingDelay;
    bool shownAtOnce, shownLater;
  } cases[] = {
      {7, true, 0.0f, true, false},
      {7, true, 1.5f, false, true},
      {7, false, 0.0f, false, false},  // due, nothing loaded: nothing shows
      {8, true, 0.0f, false, false},   // loaded, not due: kept for a later restart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plays " << c.playsAtGameOver << " loaded " << c.loaded
                                    << " delay " << c.preLoadingDelay);
    boot(c.playsAtGameOver - 1);
    playToGameOver();
    if (c.loaded) {
      peer->answer("interstitialLoadCallback");
      harness->step(1);
      ASSERT_TRUE(layer->_interstitialLoaded);
    }
    layer->_preLoadingDelay = c.preLoadingDelay;
    tapRestart();
    // The restart itself goes ahead at once in every case.
    EXPECT_TRUE(layer->_touchLocked);
    EXPECT_FALSE(layer->_gameOver->isPresented());
    EXPECT_EQ(overlay() != nullptr, c.shownAtOnce);
    EXPECT_EQ(layer->_interstitialLoaded, c.loaded && c.playsAtGameOver % 7 != 0);
    harness->stepSeconds(1.4f);
    EXPECT_EQ(overlay() != nullptr, false) << "shown before its delay, or stayed past its own";
    harness->stepSeconds(0.2f);
    EXPECT_EQ(overlay() != nullptr, c.shownLater);
    EXPECT_EQ(sent("displayInterstitial"), c.shownAtOnce || c.shownLater ? 1u : 0u);
  }
}

// The overlay swallows every touch, so one that falls due once the next run
// is under way waits for that run's end instead of killing the fish.
TEST_F(InterstitialTest, ADelayedOverlayThatFallsDueDuringARunWaitsForItsEnd) {
  boot(6);
  playToGameOver();
  peer->answer("interstitialLoadCallback");
  harness->step(1);
  layer->_preLoadingDelay = 2.0f;
  tapRestart();
  backToTitle();
  harness->tap(middle());
  harness->step(1);
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  harness->autoplayUntil([] { return false; }, 150);  // past the delay, the fish kept up
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(sent("displayInterstitial"), 0u);

  ASSERT_GT(harness->stepUntil([this] { return layer->_gameState == GameLayer::kStateOver; }, 900),
            0);
  EXPECT_NE(overlay(), nullptr) << "shown at the run's end";
  harness->step(1);
  EXPECT_EQ(sent("displayInterstitial"), 1u);
}

TEST_F(InterstitialTest,
       TheOverlayCoversTheScreenSwallowsTapsAndGoesInterstitialDelayPlusATenthAfterTheAd) {
  boot(6);
  layer->_interstitialDelay = 2.0f;
  playToGameOver();
  peer->answer("interstitialLoadCallback");
  harness->step(1);
  peer->clearReceived();
  tapRestart();

  qe::Node* shown = overlay();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getLocalZOrder(), 1001);
  EXPECT_EQ(shown->getParent(), harness->scene());
  EXPECT_EQ(shown->getContentSize(), layer->_visibleSize);
  ASSERT_EQ(shown->getChildrenCount(), 2u);
  qe::Node* dimmer = shown->getChildren().at(0);
  qe::Node* spinner = shown->getChildren().at(1);
  EXPECT_EQ(dimmer->getLocalZOrder(), 1);
  EXPECT_EQ(dimmer->getOpacity(), 192);
  EXPECT_EQ(dimmer->getContentSize(), layer->_visibleSize);
  EXPECT_EQ(dimmer->getPosition(), Vec2(160, layer->_visibleSize.height / 2));
  EXPECT_EQ(spinner->getLocalZOrder(), 2);
  EXPECT_EQ(spinner->getScale(), 0.5f);
  EXPECT_EQ(spinner->getPosition(), dimmer->getPosition());
  EXPECT_EQ(sent("hideAppButtons"), 1u);
  EXPECT_EQ(sent("displayInterstitial"), 1u);

  // The spinner turns a full circle every 2 seconds.
  const float angle = spinner->getRotation();
  harness->stepSeconds(0.5f);
  EXPECT_NEAR(spinner->getRotation() - angle, 90.0f, 4.0f);

  // Back on the title screen under the overlay: a tap on the play area does not start a run.
  backToTitle();
  ASSERT_NE(overlay(), nullptr);
  harness->tap(middle());
  harness->step(1);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);

  // 2.1 s after the ad was asked for, the overlay has gone and taps reach the game again.
  ASSERT_GT(harness->stepUntil([this] { return overlay() == nullptr; }, 200), 0);
  harness->tap(middle());
  harness->step(1);
  EXPECT_EQ(layer->_gameState, GameLayer::kStatePlaying);
}

TEST_F(InterstitialTest, WithTheDefaultDelayTheOverlayStaysSixTenthsOfASecond) {
  boot(6);
  playToGameOver();
  ASSERT_FLOAT_EQ(layer->_interstitialDelay, 0.5f);
  peer->answer("interstitialLoadCallback");
  harness->step(1);
  tapRestart();
  ASSERT_NE(overlay(), nullptr);
  ASSERT_EQ(sent("displayInterstitial"), 1u);
  const int frames = harness->stepUntil([this] { return overlay() == nullptr; }, 120);
  EXPECT_NEAR(frames, 36, 1);  // 0.6 s at 60 frames per second
}

}  // namespace
