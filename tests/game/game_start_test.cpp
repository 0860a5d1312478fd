// The game scene from launch to the first columns: the set-up, the ready
// state, the run start on the first tap, the column rhythm and gap walk.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;

TEST(GameStart, BootsIntoTheReadyStateWithTheFishFloating) {
  GameHarness h;
  GameLayer* game = h.layer();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_EQ(game->_visibleSize.width, 320.0f);
  EXPECT_EQ(game->_visibleSize.height, 480.0f);
  EXPECT_EQ(game->_scoreText, "ql0");
  EXPECT_FALSE(game->_fish->getPhysicsBody()->isGravityEnabled());
  h.step(30);
  EXPECT_GT(game->_fish->getPositionY(), game->_fishStartPosition.y);  // floating up
  EXPECT_EQ(game->_gameState, GameLayer::kStateReady);
  EXPECT_TRUE(game->_columns.empty());
}

TEST(GameStart, FirstTapStartsTheRunAndJumpsAtOnce) {
  GameHarness h;
  GameLayer* game = h.layer();
  h.step(5);
  h.tapPlay();
  h.step(1);
  EXPECT_EQ(game->_gameState, GameLayer::kStatePlaying);
  EXPECT_TRUE(game->_fish->getPhysicsBody()->isGravityEnabled());
  EXPECT_EQ(h.countPlayed("F_fish_sound.wav"), 1);
  EXPECT_GT(game->_fish->getPhysicsBody()->getVelocity().y, 300.0f);
  EXPECT_EQ(game->_fish->getNumberOfRunningActions(), 0u);  // the floating stopped
}
