// The fish: its level by best score, the props mask, the tilt by vertical
// speed, the jump and the skin and fin animations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/data/Utils.h"
#include "game/scene/GameLayer.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;

// The level is the score divided by ten, rounded down and capped at 12: 119 gives 11, 120 gives
// 12, and 500 gives 12 instead of 50.
TEST(FishLevel, FollowsTheScoreInStepsOfTen) {
  const std::pair<int, int> cases[] = {{0, 0},    {9, 0},    {10, 1},  {35, 3},
                                       {119, 11}, {120, 12}, {500, 12}};
  for (const auto& [score, level] : cases)
    EXPECT_EQ(Fish::getFishLevelForScore(score), level) << score;
}

TEST(FishLevel, RisesWithTheBestScoreAndNeverFalls) {
  GameHarness h;
  Fish* fish = h.fish();
  // Seconds the skin animation has run: it starts again from 0 when the images are refreshed.
  auto skinAnimationAge = [fish] {
    auto* animate =
        dynamic_cast<qe::Animate*>(fish->_skin->getActionByTag(Fish::kSkinAnimationTag));
    // The -1 for a missing animation fails both kinds of check below, the one for exactly 0 and
    // the one for more than 0.
    return animate ? animate->getElapsed() : -1.0;
  };
  EXPECT_EQ(fish->getFishLevel(), 0);
  // The age must be above 0 before the update, or a restart could not be told from no change.
  h.step(5);
  ASSERT_GT(skinAnimationAge(), 0.0);
  fish->checkAndUpdateFishLevelIfNeededForBestScore(35);
  EXPECT_EQ(qe::Store::getInstance().getIntegerForKey("fishLevel", 0), 3);
  EXPECT_EQ(skinAnimationAge(), 0.0);  // refreshed

  h.step(5);
  // 36 maps to the level already held, 3, and 12 maps to the lower level 1. Neither may change the
  // level or restart the animation.
  for (int score : {36, 12}) {
    fish->checkAndUpdateFishLevelIfNeededForBestScore(score);
    EXPECT_EQ(fish->getFishLevel(), 3) << score;
    EXPECT_GT(skinAnimationAge(), 0.0) << score;  // not refreshed
  }
}

TEST(PropsMask, PacksFourIdsInFiveBitFields) {
  // The first id takes the lowest five bits: 3 + 5 * 32 + 2 * 1024 + 1 * 32768 = 34979.
  EXPECT_EQ(Utils::getInt64ForActiveMasks({3, 5, 2, 1}), 34979u);
  EXPECT_EQ(Utils::getActiveMasksFromInt64(34979u), (std::vector<int>{3, 5, 2, 1}));
  EXPECT_EQ(Utils::getInt64ForActiveMasks({0, 0, 0, 0}), 0u);
  // 31 is the largest id that fits in five bits, so this fills all four fields without a carry.
  EXPECT_EQ(Utils::getActiveMasksFromInt64(Utils::getInt64ForActiveMasks({31, 31, 31, 31})),
            (std::vector<int>{31, 31, 31, 31}));
  // An id of 32 spills into the next field.
  EXPECT_EQ(Utils::getActiveMasksFromInt64(Utils::getInt64ForActiveMasks({32, 0, 0, 0})),
            (std::vector<int>{0, 1, 0, 0}));
}

TEST(FishTilt, FollowsTheVerticalSpeedWhileGravityIsOn) {
  GameHarness h;
  GameLayer* game = h.layer();
  qe::PhysicsBody* body = game->_fish->getPhysicsBody();
  // Floating: no tilt whatever the speed.
  body->setVelocity(qe::Vec2(0.0f, -700.0f));
  game->rotateFishIfNeeded();
  EXPECT_EQ(game->_fish->getRotation(), 0.0f);

  // From here the speed counts; the same -700 that left the fish level above gives 90 in the last
  // row.
  body->setGravityEnable(true);
  // Negative angles point the nose up. The tilt is not steady in one direction: it goes from -5 at
  // the speed of a fresh jump to -20 at rest, then back through 0 at -400 to 90 at -700. Each row
  // gets its full angle in one call, so nothing is eased in from the row before.
  const std::pair<float, float> cases[] = {
      {339.0f, -5.0f}, {325.0f, -10.0f}, {0.0f, -20.0f},   {-340.0f, -15.0f}, {-400.0f, 0.0f},
      {-410.0f, 5.0f}, {-500.0f, 30.0f}, {-694.0f, 85.0f}, {-700.0f, 90.0f},
  };
  for (const auto& [vy, angle] : cases) {
    body->setVelocity(qe::Vec2(0.0f, vy));
    game->rotateFishIfNeeded();
    EXPECT_EQ(game->_fish->getRotation(), angle) << "vy " << vy;
  }
}

TEST(FishJump, SetsTheUpwardSpeedByTheSpeedFactorAndKeepsTheSideways) {
  GameHarness h;
  GameLayer* game = h.layer();
  qe::PhysicsBody* body = game->_fish->getPhysicsBody();
  body->setVelocity(qe::Vec2(3.0f, -250.0f));
  game->_fish->jump();
  // The upward speed is replaced, not added to: -250 becomes 339, not 89. The second jump likewise
  // gives 339 * 1.5 = 508.5 whatever speed the first one left.
  EXPECT_EQ(body->getVelocity(), qe::Vec2(3.0f, 339.0f));
  game->_speedFactor = 1.5f;
  game->_fish->jump();
  EXPECT_EQ(body->getVelocity(), qe::Vec2(3.0f, 508.5f));
}

namespace {

std::vector<qe::SpriteFrame*> framesOf(qe::Sprite* sprite, int tag) {
  auto* animate = dynamic_cast<qe::Animate*>(sprite->getActionByTag(tag));
  // An empty list makes a missing animation fail the comparison instead of crashing the test.
  if (!animate) return {};
  return animate->getAnimation()->getFrames().data();
}

std::vector<qe::SpriteFrame*> named(const std::string& prop, const std::vector<int>& numbers) {
  std::vector<qe::SpriteFrame*> frames;
  for (int n : numbers) {
    char name[96];
    std::snprintf(name, sizeof name, "prop_%s_%d.png", prop.c_str(), n);
    frames.push_back(qe::SpriteFrameCache::getInstance()->findSpriteFrame(name));
  }
  return frames;
}

}  // namespace

TEST(FishImage, AnimatedSkinsCycleOneTwoThreeTwoOthersStayOnTheirFirstFrame) {
  GameHarness h;
  Fish* fish = h.fish();
  ShopData* shop = ShopData::getInstance();
  const std::string plain = SaveHelper::getInstance()->getStringForSkin();
  const std::string fin = SaveHelper::getInstance()->getStringForFin();
  // The first comparison expects a still skin, so the equipped one must not be the animated id 6.
  ASSERT_NE(shop->getIdForSkinFromString(plain), 6);

  // A still skin also runs a four-frame animation under the same tag, with its first image
  // repeated.
  EXPECT_EQ(framesOf(fish->_skin, Fish::kSkinAnimationTag), named(plain, {1, 1, 1, 1}));
  EXPECT_EQ(framesOf(fish->_fin, Fish::kFinAnimationTag), named(fin, {1, 2, 3}));
  for (int id : {6, 7, 8}) {
    const std::string animated = shop->getStringForSkinFromId(id);
    SCOPED_TRACE(animated);
    fish->startAnimatingFish(animated, "");
    const auto frames = framesOf(fish->_skin, Fish::kSkinAnimationTag);
    EXPECT_EQ(frames, named(animated, {1, 2, 3, 2}));
    // Two lists of null frames would also compare equal, so each frame is checked by itself.
    for (qe::SpriteFrame* frame : frames) EXPECT_NE(frame, nullptr);
  }
  auto* animate = dynamic_cast<qe::Animate*>(fish->_skin->getActionByTag(Fish::kSkinAnimationTag));
  ASSERT_NE(animate, nullptr);
  // This is the animation of id 8, the last one started. Four frames of 0.1125 s make a cycle of
  // 0.45 s, and the loop count below keeps it going for about 52 days.
  EXPECT_FLOAT_EQ(animate->getAnimation()->getDelayPerUnit(), 0.1125f);
  EXPECT_EQ(animate->getAnimation()->getLoops(), 9999999u);
}
