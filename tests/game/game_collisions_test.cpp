// Collisions and the end of a run: ground and column hits with their sounds,
// the white flash and the shake, the saved coins and best score and their
// submission, the new-best sound, and a continued run with its blinking.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

namespace {

// Plays until the score is reached, then lets the fish fall onto the ground.
void scoreThenFall(GameHarness& h, int score) {
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == score; }, 60 * 60), 0);
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStateOver; }, 600), 0);
}

}  // namespace

TEST(Collisions, AGroundHitEndsTheRunAndSavesIt) {
  qe::test::ScriptedSdkPeer peer;
  GameHarnessOptions options;
  options.prepareStore = [] { SaveHelper::getInstance()->setNumberOfCoins(5); };
  GameHarness h(options);
  GameLayer* game = h.layer();
  scoreThenFall(h, 2);
  EXPECT_TRUE(game->_touchLocked);
  EXPECT_FALSE(game->_groundMoving);
  EXPECT_EQ(h.countPlayed("F_impatto_terra.wav"), 1);
  EXPECT_EQ(h.countPlayed("F_impatto_colonna.wav"), 0);
  EXPECT_FALSE(game->_fish->getPhysicsBody()->isGravityEnabled());
  EXPECT_EQ(game->_fish->getPhysicsBody()->getVelocity(), qe::Vec2::ZERO);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 7);
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), 2);

  // The submission carries the saved best and the props mask of the fish's items.
  const auto submissions = peer.receivedNamed("submitScoreReceiver");
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0].params.asValueMap().at("score").asString(), "2");
  EXPECT_EQ(submissions[0].params.asValueMap().at("leaderboard").asInt(), 0);
  const auto ended = peer.receivedNamed("trackEvent");
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[1].params.asValueMap().at("action").asString(), "Ended");
  EXPECT_EQ(ended[1].params.asValueMap().at("label").asString(), "Coins 002");

  // The white flash and the shake.
  ASSERT_NE(game->_whiteFlash, nullptr);
  EXPECT_TRUE(game->_whiteFlash->isVisible());
  EXPECT_EQ(game->_whiteFlash->getLocalZOrder(), 14);
  EXPECT_EQ(game->_shakeFrames, 19);  // set to 20 in the contact, one shake step done this frame
  std::set<float> offsets;
  for (int i = 0; i < 20; ++i) {  // 20 shaken frames, then back in place
    offsets.insert(game->getPositionX());
    offsets.insert(game->getPositionY());
    h.step(1);
  }
  for (float offset : offsets) EXPECT_TRUE(offset == 0.0f || offset == -1.0f) << offset;
  EXPECT_EQ(game->getPosition(), qe::Vec2::ZERO);
  EXPECT_FALSE(game->_whiteFlash->isVisible());

  // Later contacts change nothing: still one ground sound, the state stays over.
  h.step(30);
  EXPECT_EQ(game->_gameState, GameLayer::kStateOver);
  EXPECT_EQ(h.countPlayed("F_impatto_terra.wav"), 1);
}

TEST(Collisions, AColumnHitPlaysItsSoundOnceThenTheFishFallsThroughOntoTheGround) {
  GameHarness h;
  GameLayer* game = h.layer();
  // Fly until the first column reaches the fish, then put the fish into its upper piece.
  ASSERT_GT(h.autoplayUntil(
                [&] {
                  // The piece's body reaches the fish at x < 111, the sensor at x < 101.
                  return !game->_columns.empty() &&
                         game->_columns.front()->_upperPiece->getPositionX() < 110.0f;
                },
                600),
            0);
  Column* column = game->_columns.front();
  game->_fish->setPositionY(column->_upperPiece->getPositionY() -
                            column->_upperPiece->getContentSize().height / 2.0f + 20.0f);
  game->_fish->getPhysicsBody()->setVelocity(qe::Vec2::ZERO);
  h.step(1);
  ASSERT_EQ(game->_gameState, GameLayer::kStateOver);
  EXPECT_EQ(h.countPlayed("F_impatto_colonna.wav"), 1);
  EXPECT_EQ(h.countPlayed("F_impatto_terra.wav"), 0);
  for (Column* c : game->_columns) EXPECT_FALSE(c->_upperPiece->getPhysicsBody()->isEnabled());
  EXPECT_TRUE(game->_fish->getPhysicsBody()->isGravityEnabled());  // it keeps falling

  ASSERT_GT(h.stepUntil([&] { return h.countPlayed("F_impatto_terra.wav") == 1; }, 300), 0);
  EXPECT_EQ(h.countPlayed("F_impatto_colonna.wav"), 1);
  EXPECT_EQ(game->getScore(), 0);               // falling through the sensor scored nothing
  EXPECT_GT(game->_fish->getRotation(), 0.0f);  // nose down while falling
}

TEST(Collisions, TheNewBestSoundPlaysOncePerRunAndTheBestIsSavedAfterTheRun) {
  GameHarnessOptions options;
  options.prepareStore = [] { SaveHelper::getInstance()->setBestScore(5); };
  GameHarness h(options);
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 5; }, 60 * 60), 0);
  EXPECT_EQ(h.countPlayed("F_happy.wav"), 0);
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 6; }, 600), 0);
  EXPECT_EQ(h.countPlayed("F_happy.wav"), 1);
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 7; }, 600), 0);
  EXPECT_EQ(h.countPlayed("F_happy.wav"), 1);
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), 5);
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStateOver; }, 600), 0);
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), 7);
}

TEST(Collisions, AnExtremeRunSavesAndSubmitsTheExtremeBest) {
  qe::test::ScriptedSdkPeer peer;
  GameHarnessOptions options;
  options.prepareStore = [] { SaveHelper::getInstance()->setBestScore(30); };
  GameHarness h(options);
  GameLayer* game = h.layer();
  game->_extremeMode = true;
  scoreThenFall(h, 3);
  EXPECT_EQ(SaveHelper::getInstance()->getBestExtremeScore(), 3);
  EXPECT_EQ(SaveHelper::getInstance()->getBestScore(), 30);
  const auto submissions = peer.receivedNamed("submitScoreReceiver");
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0].params.asValueMap().at("leaderboard").asInt(), 1);
  EXPECT_EQ(submissions[0].params.asValueMap().at("score").asString(), "3");
}

// The balance saturates instead of wrapping, and is saved so, with a valid digest.
TEST(Collisions, TheCoinBalanceStopsAtTheLargestInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  GameHarnessOptions options;
  options.prepareStore = [] { SaveHelper::getInstance()->setNumberOfCoins(kMax - 1); };
  GameHarness h(options);
  GameLayer* game = h.layer();
  scoreThenFall(h, 3);
  EXPECT_EQ(game->getCoins(), kMax);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), kMax);
  game->addCoinsNumber(kMax);
  EXPECT_EQ(game->getCoins(), kMax);
  game->addCoinsNumber(-5);
  EXPECT_EQ(game->getCoins(), kMax - 5);
}

TEST(Continue, APaidAndClosedVideoContinuesTheRunWithTheFishBlinking) {
  for (bool extreme : {false, true}) {
    SCOPED_TRACE(extreme ? "extreme" : "normal");
    GameHarness h;
    GameLayer* game = h.layer();
    game->_extremeMode = extreme;
    scoreThenFall(h, 2);
    h.step(60);  // the game-over panel has slid in
    const int generated = game->_columnsGenerated;
    const long passedIndex = game->_columns.getIndex(game->_lastPassedColumn);
    const int unpassed =
        static_cast<int>(game->_columns.size()) - static_cast<int>(passedIndex + 1);
    ASSERT_GE(unpassed, 1);
    // A sign riding with the columns goes back with those taken back, up to a score of 19.
    const int scoreAtContinue = extreme ? 20 : 19;
    game->setScore(scoreAtContinue);
    game->_extremeSign = qe::Sprite::createWithSpriteFrameName("cartello_extreme_rosso.png");
    game->_extremeSign->setPositionX(200.0f);
    game->addChild(game->_extremeSign, 4);

    // Paying alone does not continue; the closing does.
    game->_continueRewarded = true;
    game->checkIfShouldContinue();
    EXPECT_EQ(game->_gameState, GameLayer::kStateOver);
    game->_videoHidden = true;
    game->checkIfShouldContinue();
    EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);
    EXPECT_TRUE(game->_hasContinued);
    EXPECT_FALSE(game->_touchLocked);
    EXPECT_EQ(game->_columnsGenerated, generated - unpassed);
    EXPECT_FLOAT_EQ(game->_extremeSign->getPositionX(),
                    scoreAtContinue <= 19 ? 200.0f + 150.0f * unpassed : 200.0f);
    EXPECT_EQ(game->_fish->getPosition().x, game->_fishStartPosition.x);
    EXPECT_EQ(h.scene()->getPhysicsWorld()->getGravity().y, extreme ? -2587.5f : -1150.0f);
    const float newestX = game->_columns.back()->_upperPiece->getPositionX();
    EXPECT_DOUBLE_EQ(game->_fish->_blinkTime, newestX / (126.0 * (extreme ? 1.5 : 1.0)));

    // The image alternates between hidden and shown every frame until the time is up.
    std::uint8_t previous = game->_fish->_batchNode->getOpacity();
    int flips = 0;
    while (game->_fish->_blinkTime > 0.0 && flips < 1000) {
      h.autoplayUntil([] { return true; }, 1);
      const std::uint8_t now = game->_fish->_batchNode->getOpacity();
      if (game->_fish->_blinkTime > 0.0) {
        EXPECT_TRUE(now == 0 || now == 255);
        EXPECT_NE(now, previous);
      }
      previous = now;
      ++flips;
    }
    EXPECT_GT(flips, 10);
    h.autoplayUntil([] { return true; }, 1);
    EXPECT_EQ(game->_fish->_batchNode->getOpacity(), 255);
    EXPECT_EQ(game->_fish->_blinkTime, 0.0);
    // The continued run plays on: new columns score again.
    const int score = game->getScore();
    ASSERT_GT(h.autoplayUntil([&] { return game->getScore() > score; }, 60 * 10), 0);
    EXPECT_FALSE(game->_groundMoving);  // the ground stays still for the rest of a continued run
  }
}
