// Rewarded videos on the real game scene: the polling of whether ads may be
// shown and its effect on the game-over panel's video buttons, the continue
// video (paid and closed, in either order), the double-coins video and the
// coins panel's video, each reported by a scripted SDK peer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/BankNode.h"
#include "game/ui/GameOverNode.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

namespace {

using qe::Value;
using qe::ValueMap;
using qe::Vec2;

enum class Ads { kNoAnswer, kNo, kYes };

Value canShowAds(bool yes) { return Value(ValueMap{{"canShowAds", Value(yes)}}); }

class VideosTest : public ::testing::Test {
 protected:
  void boot(Ads ads = Ads::kYes, int coins = 0) {
    peer.reset();
    harness.reset();
    qe::test::GameHarnessOptions options;
    options.launch = false;
    harness = std::make_unique<qe::test::GameHarness>(options);
    peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    if (ads != Ads::kNoAnswer) {
      const bool yes = ads == Ads::kYes;
      peer->on("canShowAds", [yes](const qe::Envelope&) {
        return std::vector<qe::Envelope>{{"canShowAdsCallback", canShowAds(yes)}};
      });
    }
    if (coins) SaveHelper::getInstance()->setNumberOfCoins(coins);
    harness->launch();
    layer = harness->layer();
    ASSERT_NE(layer, nullptr);
    gameOver = layer->_gameOver;
    harness->step(1);
  }

  void step(int frames = 1) { harness->step(frames); }
  std::vector<qe::Envelope> sent(const std::string& name) const {
    return peer->receivedNamed(name);
  }

  // A run that scores `score` points, then falls onto the ground; returns
  // once the game-over panel accepts taps.
  void scoreThenGameOver(int score) {
    if (score > 0) {
      ASSERT_GT(harness->autoplayUntil([&] { return layer->getScore() == score; }, 60 * 60), 0);
    } else {
      harness->tap(Vec2(160, 300));
      step(1);
    }
    ASSERT_GT(harness->stepUntil([this] { return gameOver->isPresented(); }, 900), 0);
  }

  void tapOn(const qe::Node* node) {
    const qe::Size size = node->getContentSize();
    harness->tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    step(1);
  }

  // The SDK reports the video's reward or its closing; delivered in the next frame.
  void reward() {
    peer->answer("unityAdsRewardCallback", Value(ValueMap{{"reward", Value(1.0)}}));
    step(1);
  }
  void hide() {
    peer->answer("unityAdsDidHideCallback");
    step(1);
  }

  // The alerts sent so far, as "title|message".
  std::vector<std::string> alerts() const {
    std::vector<std::string> out;
    for (const qe::Envelope& e : sent("displayAlertReceiver"))
      out.push_back(e.params["title"].asString() + "|" + e.params["message"].asString());
    return out;
  }

  std::unique_ptr<qe::test::GameHarness> harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> peer;
  GameLayer* layer = nullptr;
  GameOverNode* gameOver = nullptr;
};

// ----- polling ---------------------------------------------------------------------------

TEST_F(VideosTest, PollingAsksAtOnceThenEveryFiveSecondsUntilTheFirstYesAndAgainOnResume) {
  boot(Ads::kNoAnswer);
  ASSERT_EQ(sent("canShowAds").size(), 1u);
  EXPECT_EQ(sent("canShowAds")[0].params["callback"].asString(), "canShowAdsCallback");
  harness->stepSeconds(5.0f);
  EXPECT_EQ(sent("canShowAds").size(), 2u);

  // A "no" keeps the polling going; the answers run the waiting requests oldest first.
  peer->answer("canShowAdsCallback", canShowAds(false));
  step(1);
  EXPECT_FALSE(layer->_canShowAds);
  harness->stepSeconds(5.0f);
  EXPECT_EQ(sent("canShowAds").size(), 3u);

  // An answer that is not a map changes nothing.
  layer->_canShowAds = true;
  peer->answer("canShowAdsCallback", Value("yes"));
  step(1);
  EXPECT_TRUE(layer->_canShowAds);
  layer->_canShowAds = false;

  // The first "yes" stops the polling.
  peer->answer("canShowAdsCallback", canShowAds(true));
  step(1);
  EXPECT_TRUE(layer->_canShowAds);
  harness->stepSeconds(11.0f);
  EXPECT_EQ(sent("canShowAds").size(), 3u);
  EXPECT_TRUE(layer->_canShowAds);

  // Back from the background: the question starts over at once.
  harness->app()->applicationWillEnterForeground();
  EXPECT_FALSE(layer->_canShowAds);
  EXPECT_EQ(sent("canShowAds").size(), 4u);
  harness->stepSeconds(5.0f);
  EXPECT_EQ(sent("canShowAds").size(), 5u);
}

TEST_F(VideosTest, TheSdksAnswerLightsOrDimsTheVideoButtonsAtGameOver) {
  struct Case {
    Ads ads;
    int score;
    int continueOpacity, doubleOpacity;
  } cases[] = {
      {Ads::kYes, 1, 255, 255},
      {Ads::kYes, 0, 255, 100},  // no coins to double
      {Ads::kNo, 1, 100, 100},
      {Ads::kNoAnswer, 1, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ads " << static_cast<int>(c.ads) << " score " << c.score);
    boot(c.ads);
    scoreThenGameOver(c.score);
    EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), c.continueOpacity);
    EXPECT_EQ(gameOver->getDoubleButton()->getOpacity(), c.doubleOpacity);
    // A dimmed button asks for no video.
    tapOn(gameOver->getContinueButton());
    EXPECT_EQ(sent("showIncentVideo").size(), c.continueOpacity == 255 ? 1u : 0u);
  }
}

// ----- continue --------------------------------------------------------------------------

TEST_F(VideosTest, TheContinueVideoContinuesTheRunOnlyWhenItHasPaidAndClosedInEitherOrder) {
  struct Case {
    std::vector<std::string> events;
    bool continues;
  } cases[] = {
      {{"reward", "hide"}, true},
      {{"hide", "reward"}, true},
      {{"hide"}, false},
      {{"reward"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.events.front() << " first, " << c.events.size() << " events");
    boot(Ads::kYes);
    scoreThenGameOver(1);
    tapOn(gameOver->getContinueButton());
    ASSERT_EQ(sent("showIncentVideo").size(), 1u);
    ASSERT_EQ(layer->_pendingReward, "continue");
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      c.events[i] == "reward" ? reward() : hide();
      if (i + 1 < c.events.size()) {
        EXPECT_EQ(layer->_gameState, GameLayer::kStateOver)
            << "continued after " << c.events[i] << " alone";
      }
    }
    EXPECT_EQ(layer->_gameState, c.continues ? GameLayer::kStatePlaying : GameLayer::kStateOver);
    EXPECT_EQ(layer->_hasContinued, c.continues);
    // A paid video uses its pending reward; one that only closed leaves it waiting.
    const bool paid = c.events.front() == "reward" || c.events.back() == "reward";
    EXPECT_EQ(layer->_pendingReward, paid ? "" : "continue");
    if (c.continues) {
      EXPECT_FALSE(layer->_continueRewarded);
      EXPECT_FALSE(layer->_videoHidden);
    }
  }
}

TEST_F(VideosTest, AContinuedRunContinuesOnceAndALaterClosingDoesNotContinueItAgain) {
  boot(Ads::kYes);
  scoreThenGameOver(1);
  tapOn(gameOver->getContinueButton());
  reward();
  hide();
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  ASSERT_GT(harness->stepUntil([this] { return layer->_gameState == GameLayer::kStateOver; }, 900),
            0);
  ASSERT_GT(harness->stepUntil([this] { return gameOver->isPresented(); }, 60), 0);
  // The one continue is used: the button is dimmed and another closing changes nothing.
  EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  hide();
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
}

TEST_F(VideosTest, AContinueThatPaidButNeverClosedDoesNotContinueALaterRun) {
  boot(Ads::kYes);
  scoreThenGameOver(1);
  tapOn(gameOver->getContinueButton());
  reward();  // paid; the closing never comes
  ASSERT_EQ(layer->_gameState, GameLayer::kStateOver);
  harness->tap(Vec2(160, layer->_visibleSize.height / 2));  // restart
  step(1);
  ASSERT_GT(harness->stepUntil([this] { return layer->_gameState == GameLayer::kStateReady; }, 120),
            0);

  // The next run's double-coins video closes: that closing continues nothing.
  scoreThenGameOver(1);
  tapOn(gameOver->getDoubleButton());
  hide();
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);
  EXPECT_FALSE(layer->_hasContinued);
}

TEST_F(VideosTest, AContinueVideoThatPaysAfterARestartDoesNotStartARunFromTheTitle) {
  boot(Ads::kYes);
  scoreThenGameOver(1);
  tapOn(gameOver->getContinueButton());
  harness->tap(Vec2(160, layer->_visibleSize.height / 2));  // restart before the video opens
  step(1);
  ASSERT_GT(harness->stepUntil([this] { return layer->_gameState == GameLayer::kStateReady; }, 120),
            0);
  reward();
  hide();
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_FALSE(layer->_hasContinued);
  EXPECT_FALSE(layer->_continueRewarded);
  EXPECT_FALSE(layer->_videoHidden);
}

// ----- coins ------------------------------------------------------------------------------

TEST_F(VideosTest, TheDoubleCoinsVideoAddsTheRunsCoinsAgainAndSavesThem) {
  boot(Ads::kYes, 5);
  scoreThenGameOver(2);
  ASSERT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 7);
  tapOn(gameOver->getDoubleButton());
  EXPECT_EQ(layer->_pendingReward, "doubleCoins");
  EXPECT_EQ(gameOver->getContinueButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  EXPECT_EQ(gameOver->getDoubleButton()->getOpacity(), GameOverNode::DIMMED_OPACITY);
  ASSERT_EQ(sent("showIncentVideo").size(), 1u);

  reward();
  EXPECT_EQ(layer->getCoins(), 9);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 9);
  EXPECT_EQ(layer->_runCoins, 0);
  EXPECT_EQ(layer->_pendingReward, "");
  EXPECT_EQ(alerts(), std::vector<std::string>{"WELL DONE!!!|You just received 2 more coins!"});
  hide();
  EXPECT_EQ(layer->_gameState, GameLayer::kStateOver);  // its closing continues nothing

  // The balance survives the restart.
  harness->tap(Vec2(160, layer->_visibleSize.height / 2));  // the restart area between the buttons
  step(1);
  ASSERT_GT(harness->stepUntil([this] { return layer->_gameState == GameLayer::kStateReady; }, 120),
            0);
  EXPECT_EQ(layer->getCoins(), 9);

  // A second payment of the same video adds the run's count, now 0, and still says so.
  layer->_pendingReward = "doubleCoins";
  reward();
  EXPECT_EQ(layer->getCoins(), 9);
  EXPECT_EQ(alerts().back(), "WELL DONE!!!|You just received 0 more coins!");
}

TEST_F(VideosTest, TheCoinsPanelsVideoPaysTenCoinsAndItsLabelFollows) {
  boot(Ads::kYes, 3);
  ASSERT_NE(layer->_bank, nullptr);
  layer->_bank->didTapVideoButton(nullptr, qe::ui::Widget::TouchEventType::ENDED);
  ASSERT_EQ(layer->_pendingReward, "coins");
  ASSERT_EQ(sent("showIncentVideo").size(), 1u);
  reward();
  EXPECT_EQ(layer->getCoins(), 13);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 13);
  EXPECT_EQ(layer->_bank->coinsLabel->getString(), "13");
  EXPECT_EQ(alerts(), std::vector<std::string>{"WELL DONE!!!|You just received 10 coins!"});
  EXPECT_EQ(layer->_pendingReward, "");

  // A reward with nothing pending pays nothing.
  reward();
  EXPECT_EQ(layer->getCoins(), 13);
  EXPECT_EQ(alerts().size(), 1u);
}

}  // namespace
