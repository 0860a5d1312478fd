// The game scene's set-up, states and input: the ready state, the run start
// on the first tap, the per-difficulty speeds, the taps that are ignored, the
// back key, the whole-unit height of the fish and the restart sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

namespace {

// Reads the gravity from the scene's live physics world, so a value set at the start of a run
// shows only once that start has been stepped.
float gravityY(GameHarness& h) { return h.scene()->getPhysicsWorld()->getGravity().y; }

}  // namespace

TEST(GameStart, BootsIntoTheReadyStateWithTheFishFloating) {
  GameHarness h;
  GameLayer* game = h.layer();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->getTag(), 1);
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_EQ(game->_visibleSize.width, 320.0f);
  EXPECT_EQ(game->_visibleSize.height, 480.0f);
  EXPECT_EQ(game->_scoreText, "ql0");
  EXPECT_EQ(game->_fish->getTag(), 1001);
  EXPECT_EQ(game->_fish->getLocalZOrder(), 12);
  EXPECT_EQ(game->_groundNode->getTag(), 1003);
  // The height comes to 480 - 150 - 120 = 210, so the fish starts at (76, 210).
  EXPECT_EQ(game->_fishStartPosition, qe::Vec2(76.0f, 480.0f - 150.0f - 120.0f));
  EXPECT_FALSE(game->_fish->getPhysicsBody()->isGravityEnabled());
  // 17 is 16 + 1, so exactly two category bits ask for contact reports.
  EXPECT_EQ(game->_fish->getPhysicsBody()->getContactTestBitmask(), 17u);
  EXPECT_EQ(gravityY(h), -1150.0f);
  // No banner: the frame is hidden and nothing is kept clear.
  EXPECT_FALSE(game->_bannerContainer->isVisible());
  EXPECT_EQ(game->_safeAreaBottom, 0.0f);

  // Half a second at 60 frames per second. Without a tap, gravity stays off for the fish, so the
  // rise checked next comes from the floating action alone.
  h.step(30);
  EXPECT_GT(game->_fish->getPositionY(), game->_fishStartPosition.y + 20.0f);  // floating up
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_TRUE(game->_columns.empty());
  EXPECT_TRUE(game->_groundMoving);
}

TEST(GameStart, CoinsTextStartsAsTheSavedBalance) {
  GameHarnessOptions options;
  // The balance has to be in the store before the scene is built, because both the text and the
  // coin count are checked without stepping a single frame.
  options.prepareStore = [] { SaveHelper::getInstance()->setNumberOfCoins(42); };
  GameHarness h(options);
  EXPECT_EQ(h.layer()->_coinsText, "ql42");
  EXPECT_EQ(h.layer()->getCoins(), 42);
}

TEST(GameStart, FirstTapStartsTheRunAndJumpsAtOnceThenTheFirstColumnComesAtFrame42) {
  GameHarness h;
  GameLayer* game = h.layer();
  h.step(5);
  // A tap is only queued here; the next step delivers it. That is why each tap in these tests is
  // followed by a step before the state is read.
  h.tapPlay();
  h.step(1);  // frame 1 of the run: the tap is delivered, the run starts
  EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);
  EXPECT_TRUE(game->_fish->getPhysicsBody()->isGravityEnabled());
  EXPECT_EQ(h.countPlayed("F_fish_sound.wav"), 1);
  EXPECT_GT(game->_fish->getPositionY(), game->_fishStartPosition.y);
  EXPECT_EQ(game->_fish->getNumberOfRunningActions(), 0u);  // the floating stopped
  EXPECT_EQ(game->_columnsGenerated, 0);

  // The step above already used the first frame of the run, so this wait should take 41 more: 1 +
  // 41 = 42 = 0.7 * 60.
  const int frames = h.stepUntil([&] { return game->_columnsGenerated == 1; }, 100);
  EXPECT_EQ(1 + frames, 42);  // 0.7 s at 60 frames per second
  ASSERT_EQ(game->_columns.size(), 1u);
  // The column appears 30 units beyond the right edge of the 320-unit view.
  EXPECT_EQ(game->_columns.front()->getPositionX(), 350.0f);
}

TEST(GameStart, GravityJumpAndStepsFollowTheDifficulty) {
  // Extreme multiplies the jump and both steps by 1.5 (339 to 508.5, 2.1 to 3.15, 2.4 to 3.6) but
  // gravity by 1.5 squared, 2.25 (1150 to 2587.5). The jump height v * v / 2g is therefore about
  // 50 units in both modes; the fish just gets through the same arc 1.5 times faster.
  struct Case {
    bool extreme;
    float gravity, jump, columnStep, groundStep;
  } cases[] = {{false, -1150.0f, 339.0f, 2.1f, 2.4f}, {true, -2587.5f, 508.5f, 3.15f, 3.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extreme ? "extreme" : "normal");
    GameHarness h;
    GameLayer* game = h.layer();
    // The mode is set before the tap because gravity, column step and speed factor are checked
    // right after the frame that starts the run.
    game->_extremeMode = c.extreme;
    h.tapPlay();
    h.step(1);
    EXPECT_EQ(gravityY(h), c.gravity);
    EXPECT_FLOAT_EQ(game->_scrollStep, c.columnStep);
    EXPECT_FLOAT_EQ(game->_speedFactor, c.extreme ? 1.5f : 1.0f);
    // The jump set the speed before this frame's step: v = jump + g dt.
    EXPECT_NEAR(game->_fish->getPhysicsBody()->getVelocity().y, c.jump + c.gravity / 60.0f, 0.5f);

    // Autoplay keeps the fish in the air while the first column is awaited; with no taps it would
    // fall and end the run. The assertion also guards the front() call below, which needs a column
    // in the list.
    ASSERT_GT(h.autoplayUntil([&] { return game->_columns.size() == 1; }, 200), 0);
    Column* column = game->_columns.front();
    const float pieceBefore = column->_upperPiece->getPositionX();
    const float coinBefore = column->_coin->getPositionX();
    float groundBefore = game->_groundA->getPositionX();
    // A condition that is true at once, with a limit of one, advances the game by a single frame
    // with autoplay on, so each difference below is the movement of one frame.
    h.autoplayUntil([] { return true; }, 1);
    EXPECT_NEAR(pieceBefore - column->_upperPiece->getPositionX(), c.columnStep, 1e-4f);
    EXPECT_NEAR(coinBefore - column->_coin->getPositionX(), c.columnStep, 1e-4f);
    // This holds as long as the sprite is not moved back to the right end on the measured frame.
    EXPECT_NEAR(groundBefore - game->_groundA->getPositionX(), c.groundStep, 1e-3f);
  }
}

// The extreme run comes first so that its settings are in place when the mission starts. The
// mission must put gravity and speed factor back to normal although _extremeMode is never switched
// off here.
TEST(GameStart, ADailyMissionAfterAnExtremeRunPlaysAtNormalSpeedAndKeepsTheColumnStep) {
  GameHarness h;
  GameLayer* game = h.layer();
  game->_extremeMode = true;
  h.tapPlay();
  // Nothing taps after the start, so the fish falls and the run ends by itself.
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStateOver; }, 600), 0);
  game->restartGame();
  // Waiting for the ready state alone is not enough: the touch lock must be released too before
  // the mission is started.
  ASSERT_GT(
      h.stepUntil([&] { return game->_gameState == GameLayer::kStateReady && !game->_touchLocked; },
                  120),
      0);

  game->startDailyMission();
  // The mission does not enter the playing state at once, so the test steps until it does, for at
  // most two seconds.
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStatePlaying; }, 120), 0);
  EXPECT_TRUE(game->_dailyMode);
  EXPECT_EQ(gravityY(h), -1150.0f);
  EXPECT_FLOAT_EQ(game->_speedFactor, 1.0f);
  // 3.15 is 2.1 * 1.5, the step left by the extreme run. The daily start does not write it back to
  // 2.1, and the daily run has no columns, as the next check shows.
  EXPECT_FLOAT_EQ(game->_scrollStep, 3.15f);
  EXPECT_TRUE(game->_columns.empty());
}

TEST(GameStart, TheTwoGroundSpritesAlwaysOverlapByOnePoint) {
  GameHarness h;
  GameLayer* game = h.layer();
  for (int frame = 0; frame < 400; ++frame) {
    h.step(1);
    // The two sprites swap sides as the ground scrolls, so which one is on the left is worked out
    // again on each frame.
    qe::Sprite* left = game->_groundA->getPositionX() < game->_groundB->getPositionX()
                           ? game->_groundA
                           : game->_groundB;
    qe::Sprite* right = left == game->_groundA ? game->_groundB : game->_groundA;
    // The right sprite starts one unit before the left one ends. An error in moving a sprite back
    // to the right end would show here as a gap or a wider overlap.
    ASSERT_FLOAT_EQ(right->getPositionX(),
                    left->getPositionX() + left->getContentSize().width - 1.0f)
        << frame;
  }
}

TEST(GameStart, TheFishHeightIsAWholeNumberAfterEveryFrame) {
  GameHarness h;
  GameLayer* game = h.layer();
  for (int frame = 0; frame < 60; ++frame) {  // floating on the title screen
    h.step(1);
    // A height such as 210.5 differs from its rounded value and fails, and the frame number is
    // printed with the failure.
    ASSERT_EQ(game->_fish->getPositionY(), std::round(game->_fish->getPositionY())) << frame;
  }
  // Fifteen seconds of play. No explicit tap starts the run: autoplay does that as well as keeping
  // the fish up.
  for (int frame = 0; frame < 900; ++frame) {  // a run
    h.autoplayUntil([] { return true; }, 1);
    ASSERT_EQ(game->_fish->getPositionY(), std::round(game->_fish->getPositionY())) << frame;
  }
  // Without this check the loop could pass on a fish that had been lying on the ground since an
  // early crash.
  EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);
}

TEST(GameStart, TapsAboveTheTopOfTheScreenAndOnTheBannerStripAreIgnored) {
  GameHarness h;
  GameLayer* game = h.layer();
  // A 50-pixel banner on a 640-pixel-wide screen: two pixels per unit, the frame's top at y = 35.
  game->adjustSafeArea(50.0f);
  EXPECT_EQ(game->_safeAreaBottom, 25.0f);
  EXPECT_EQ(game->_bannerContainer->getPositionY(), 35.0f);
  EXPECT_TRUE(game->_bannerContainer->isVisible());

  // A height of 20 lies inside the strip, below the frame's top at 35, so the run must not start.
  h.tap(qe::Vec2(160.0f, 20.0f));
  h.step(1);
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  // A tap exactly at the frame's top, 35, already counts as play.
  h.tap(qe::Vec2(160.0f, 35.0f));
  h.step(1);
  EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);

  // Here it is the fish that is above the top, at 485 in a 480-unit view, while the tap itself is
  // an ordinary one. The downward speed is set by hand so that a jump, which replaces the speed
  // with an upward one, could not go unnoticed.
  game->_fish->setPositionY(game->_visibleSize.height + 5.0f);
  game->_fish->getPhysicsBody()->setVelocity(qe::Vec2(0.0f, -100.0f));
  // The tap that started the run played the same sound, so the count has to begin again from zero.
  h.clearPlayedSounds();
  h.tapPlay();
  h.step(1);
  EXPECT_EQ(h.countPlayed("F_fish_sound.wav"), 0);
  // Gravity alone takes the speed from -100 to about -119 in one frame; a jump would have made it
  // positive.
  EXPECT_LT(game->_fish->getPhysicsBody()->getVelocity().y, -100.0f);
}

TEST(GameStart, TheBackKeyReachesThePlatformExceptDuringARun) {
  // Declared before the harness, so the peer is already listening while the game boots and is
  // destroyed after it.
  qe::test::ScriptedSdkPeer peer;
  GameHarness h;
  GameLayer* game = h.layer();
  h.keyReleased();
  h.step(1);
  EXPECT_EQ(peer.receivedNamed("backButtonReceiver").size(), 1u);

  h.tapPlay();
  h.step(1);
  ASSERT_EQ(game->_gameState, GameLayer::kStatePlaying);
  h.keyReleased();
  h.step(1);
  // The peer's record is never cleared in this test, so a count still at one means the second key
  // press sent nothing.
  EXPECT_EQ(peer.receivedNamed("backButtonReceiver").size(), 1u);
}

TEST(GameStart, ARunStartIsAnnouncedToThePlatform) {
  qe::test::ScriptedSdkPeer peer;
  GameHarness h;
  // This message is sent during the boot, so it is caught only because the peer exists before the
  // harness.
  EXPECT_EQ(peer.receivedNamed("didInitReceiver").size(), 1u);
  h.layer()->_extremeMode = true;
  h.tapPlay();
  h.step(1);
  const auto events = peer.receivedNamed("trackEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].params.asValueMap().at("category").asString(), "Game Extreme");
  EXPECT_EQ(events[0].params.asValueMap().at("action").asString(), "Started");
  // The event has no label key at all, rather than one with empty text.
  EXPECT_EQ(events[0].params.asValueMap().count("label"), 0u);
  EXPECT_EQ(peer.receivedNamed("hideAppButtons").size(), 1u);
}

TEST(GameStart, RestartGoesBackToTheTitleThroughTheCurtain) {
  GameHarness h;
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 2; }, 2000), 0);
  // Stop tapping: the fish falls and the run ends on the ground.
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStateOver; }, 600), 0);
  h.step(10);
  // Drops the sounds of the run, so that the fade counted below can only belong to the restart.
  h.clearPlayedSounds();

  game->restartGame();
  EXPECT_TRUE(game->_touchLocked);
  EXPECT_EQ(h.countPlayed("F_fade.wav"), 1);
  ASSERT_NE(game->_blackCurtain, nullptr);
  EXPECT_EQ(game->_blackCurtain->getParent(), game);
  EXPECT_EQ(game->_blackCurtain->getLocalZOrder(), 14);
  // A second restart while the first runs keeps one curtain.
  game->restartGame();
  int curtains = 0;
  for (qe::Node* child : game->getChildren()) curtains += child == game->_blackCurtain ? 1 : 0;
  EXPECT_EQ(curtains, 1);

  // 0.45 s is 27 frames, enough for the first half of the sequence. The reset happens under the
  // black curtain, and touches are unlocked before the curtain has faded out again.
  h.stepSeconds(0.45f);  // the curtain is black: the world is reset
  EXPECT_TRUE(game->_columns.empty());
  EXPECT_EQ(game->_scoreText, "ql0");
  EXPECT_EQ(game->_columnsGenerated, 0);
  EXPECT_EQ(game->_fish->getRotation(), 0.0f);
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_FALSE(game->_touchLocked);
  // The second half: the curtain fades out and is hidden.
  h.stepSeconds(0.45f);
  EXPECT_FALSE(game->_blackCurtain->isVisible());
  EXPECT_EQ(game->_coinsText, "ql2");  // the two coins were saved at the end of the run

  // The sequence must leave the scene able to start again, not merely looking like the title.
  h.tapPlay();
  h.step(1);
  EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);
}
