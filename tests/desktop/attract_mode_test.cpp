// Attract mode: thirty idle seconds on the title start a demonstration run
// that keeps nothing (no coins, no saved value, no SDK message but the app
// buttons' hiding and showing and demo analytics) and looks like play (the
// app buttons hide for the run); a touch brings the title back at once and
// starts nothing; a demonstration that runs to its end hands the title back by
// itself, app buttons shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/AttractMode.h"
#include "desktop/Replay.h"
#include "engine/scene/Label.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

namespace {

constexpr int kIdleFrames = desktop::AttractMode::kDefaultIdleSeconds * 60;

class AttractModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    qe::test::GameHarnessOptions options;
    options.fileStore = true;
    options.prepareStore = [] {
      SaveHelper::getInstance()->setNumberOfCoins(7);
      SaveHelper::getInstance()->setBestScore(3);
    };
    _harness = std::make_unique<qe::test::GameHarness>(options);
    game = _harness->layer();
    ASSERT_NE(game, nullptr);
    attract = std::make_unique<desktop::AttractMode>(kIdleFrames);
    _harness->stepUntil([this] { return !game->_touchLocked; }, 120);
    before = desktop::captureSavedValues();
    playsBefore = qe::Store::getInstance().getIntegerForKey("plays", 0);
    _peer->clearReceived();
  }
  void TearDown() override {
    attract.reset();
    _harness.reset();
    _peer.reset();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      _harness->step(1);
      attract->update(game);
    }
  }
  // Nothing the game keeps has changed, and the SDK heard only demo analytics
  // and the app buttons' hiding and showing.
  void expectNoTrace() {
    EXPECT_EQ(desktop::captureSavedValues(), before);
    EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("plays", 0), playsBefore);
    EXPECT_EQ(game->getCoins(), 7) << "the title shows the kept balance";
    for (const qe::Envelope& e : demoMessages) {
      if (e.name == "hideAppButtons" || e.name == "showAppButtons") continue;
      EXPECT_EQ(e.name, "trackEvent");
      if (e.name == "trackEvent") { EXPECT_TRUE(e.params.asValueMap().at("demo").asBool()); }
    }
  }
  // The names of the app-button messages in demoMessages, in order.
  std::vector<std::string> appButtonMessages() const {
    std::vector<std::string> names;
    for (const qe::Envelope& e : demoMessages) {
      if (e.name == "hideAppButtons" || e.name == "showAppButtons") names.push_back(e.name);
    }
    return names;
  }

  std::unique_ptr<qe::test::ScriptedSdkPeer> _peer;
  std::unique_ptr<qe::test::GameHarness> _harness;
  std::unique_ptr<desktop::AttractMode> attract;
  GameLayer* game = nullptr;
  std::vector<std::pair<std::string, std::string>> before;
  int playsBefore = 0;
  std::vector<qe::Envelope> demoMessages;  // what the SDK heard during the demonstration
};

TEST_F(AttractModeTest, ATouchEndsTheDemonstrationAtOnceAndLeavesNoTrace) {
  step(kIdleFrames - 2);
  EXPECT_FALSE(attract->isRunning());
  // A touch on the title restarts the count (it also starts a run: the game's own tap).
  _harness->tapPlay();
  step(1);
  EXPECT_EQ(attract->idleFrames(), 0);
  ASSERT_EQ(game->_gameState, GameLayer::kStatePlaying);
  _harness->stepUntil([this] { return game->_gameState == GameLayer::kStateOver; }, 900);
  game->restartGame();
  _harness->stepUntil([this] { return !game->_touchLocked; }, 120);
  before = desktop::captureSavedValues();
  playsBefore = qe::Store::getInstance().getIntegerForKey("plays", 0);
  _peer->clearReceived();

  step(kIdleFrames + 1);
  ASSERT_TRUE(attract->isRunning());
  _peer->clearReceived();
  // The demonstration plays until it has scored and collected coins.
  for (int i = 0; i < 60 * 60 && game->getScore() < 4; ++i) step();
  ASSERT_GE(game->getScore(), 4);
  EXPECT_GT(game->getCoins(), 7);
  if (const char* dir = std::getenv("QUILLO_SHOT_DIR"))
    qe::saveSceneScreenshot(std::string(dir) + "/attract-demo.png");
  ASSERT_FALSE(_peer->receivedNamed("trackEvent").empty()) << "the run's analytics, as demo";

  demoMessages = _peer->received();
  EXPECT_EQ(appButtonMessages(), std::vector<std::string>{"hideAppButtons"})
      << "the run hides the app buttons, as in play";
  _harness->tapPlay();
  step(2);
  EXPECT_FALSE(attract->isRunning());
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_FALSE(qe::Store::getInstance().inScratch());
  step(30);
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady) << "the ending touch started nothing";
  EXPECT_EQ(game->getScore(), 0);
  EXPECT_FALSE(_peer->receivedNamed("showAppButtons").empty()) << "the title's app buttons";
  expectNoTrace();
}

TEST_F(AttractModeTest, ADemonstrationThatEndsByItselfHandsTheTitleBack) {
  step(kIdleFrames + 1);
  ASSERT_TRUE(attract->isRunning());
  _peer->clearReceived();
  // The autopilot gives up at the demo's score and restarts through the game-over panel.
  bool over = false;
  for (int i = 0; i < 60 * 120 && attract->isRunning(); ++i) {
    step();
    over = over || game->_gameState == GameLayer::kStateOver;
  }
  EXPECT_TRUE(over);
  demoMessages = _peer->received();
  EXPECT_EQ(appButtonMessages(), (std::vector<std::string>{"hideAppButtons", "showAppButtons"}))
      << "hidden for the run, shown again with the title";
  ASSERT_FALSE(attract->isRunning());
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_EQ(game->getScore(), 0);
  step(30);
  EXPECT_FALSE(game->_hud->getCrown()->isVisible()) << "the title shows no run's best and crown";
  EXPECT_FALSE(game->_hud->getBestLabel()->isVisible());
  qe::Store::getInstance().flush();
  expectNoTrace();
  // The next demonstration waits for another idle stretch.
  step(kIdleFrames - 40);
  EXPECT_FALSE(attract->isRunning());
}

}  // namespace
