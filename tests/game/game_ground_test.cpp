// Ground and environment: the ground items' rhythm, the small fishes of the
// background, and the theme refresh.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/BackgroundNode.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

namespace {

// The clock is pinned so that the checks for the base theme hold on whatever day the tests run.
GameHarnessOptions noSeason() {
  GameHarnessOptions options;
  options.now = 1780315200;  // 1 June 2026: no seasonal preset at launch
  return options;
}

// Any of the theme's seven items or three algae will do, since the tests do not fix which one is
// picked. The theme name is joined on without a separator, as in baseitem_1.png.
bool showsOneOf(qe::Sprite* sprite, const std::string& theme) {
  auto* cache = qe::SpriteFrameCache::getInstance();
  for (int i = 1; i <= 7; ++i)
    if (sprite->isFrameDisplayed(
            cache->findSpriteFrame(theme + "item_" + std::to_string(i) + ".png")))
      return true;
  for (int i = 1; i <= 3; ++i)
    if (sprite->isFrameDisplayed(
            cache->findSpriteFrame(theme + "alga_" + std::to_string(i) + ".png")))
      return true;
  return false;
}

}  // namespace

TEST(Ground, AnItemComesAtOnceAndAgainWhenTheListEmptiesOrTheCountdownRunsOut) {
  GameHarness h(noSeason());
  GameLayer* game = h.layer();
  h.step(1);
  ASSERT_EQ(game->_groundItems.size(), 1u);
  qe::Sprite* item = game->_groundItems.front();
  EXPECT_EQ(item->getParent(), game->_foregroundsBatch);
  EXPECT_EQ(item->getLocalZOrder(), 9);
  EXPECT_EQ(item->getAnchorPoint(), qe::Vec2(0.5f, 0.0f));
  EXPECT_GE(item->getPositionY(), -10.0f);
  EXPECT_LE(item->getPositionY(), 39.0f);
  // The item starts just outside the right edge: its centre is half its width beyond 320, so its
  // left side touches the edge.
  EXPECT_FLOAT_EQ(item->getPositionX(), 320.0f + item->getContentSize().width / 2.0f);
  EXPECT_TRUE(showsOneOf(item, "base"));
  EXPECT_EQ(game->_groundItemCountdown, 200);

  // The item scrolls at 2.4 a frame and leaves on the left before 200 frames: a new one comes at once.
  item->retain();
  // The way out is 320 plus the item's width. The first 320 take about 133 frames at 2.4 each, so
  // an item less than 160 wide is gone before the countdown of 200 ends. The extra reference taken
  // above keeps the pointer valid for the parent check after the layer has let the item go.
  const int frames = h.stepUntil([&] { return !game->_groundItems.contains(item); }, 200);
  ASSERT_GT(frames, 0);
  EXPECT_EQ(item->getParent(), nullptr);
  item->release();
  ASSERT_EQ(game->_groundItems.size(), 1u);
  // The replacement came in the same frame as the removal and started the countdown afresh, so the
  // next 200 frames can be counted from here.
  EXPECT_EQ(game->_groundItemCountdown, 200);

  // With an item still on screen, the countdown brings the next one after 200 frames.
  game->_groundItems.front()->setPositionX(100000.0f);
  // The item now at 100000 moves only 480 in 200 frames, so the list cannot empty and only the
  // countdown can bring another. Stopping at 199 catches an item that comes one frame early.
  h.step(199);
  EXPECT_EQ(game->_groundItems.size(), 1u);
  h.step(1);
  EXPECT_EQ(game->_groundItems.size(), 2u);
}

TEST(Ground, ADailyMissionStartsOnAClearGroundAndMakesNoItems) {
  GameHarness h(noSeason());
  GameLayer* game = h.layer();
  h.step(1);
  qe::Sprite* item = game->_groundItems.front();
  // Clearing the ground drops the layer's reference, and the item is still asked for its parent
  // afterwards.
  item->retain();
  game->_dailyMode = true;
  game->_clearGroundItems();
  EXPECT_TRUE(game->_groundItems.empty());
  EXPECT_EQ(item->getParent(), nullptr);
  item->release();
  h.step(1);
  EXPECT_TRUE(game->_groundItems.empty());
  // The list stays empty, so each frame meets the condition for a new item again and puts the
  // countdown back to 200.
  EXPECT_EQ(game->_groundItemCountdown, 200);  // the countdown is still reset
  // 450 frames are more than two full countdowns.
  h.step(450);
  EXPECT_TRUE(game->_groundItems.empty());
}

TEST(Ground, ThemeRefreshShowsTheNewGroundAtOnceAndLeavesTheItemsOnScreen) {
  GameHarness h(noSeason());
  GameLayer* game = h.layer();
  h.step(1);
  qe::Sprite* oldItem = game->_groundItems.front();
  // Ground and background get different themes, so a mix-up between the two settings would show.
  SaveHelper::getInstance()->setStringForFg("space");
  SaveHelper::getInstance()->setStringForBg("medieval");
  game->updateEnvironment("");
  auto* cache = qe::SpriteFrameCache::getInstance();
  EXPECT_TRUE(game->_groundA->isFrameDisplayed(cache->findSpriteFrame("spacesand.png")));
  EXPECT_TRUE(game->_groundB->isFrameDisplayed(cache->findSpriteFrame("spacesand.png")));
  EXPECT_TRUE(
      game->_background->_bgSprite->isFrameDisplayed(cache->findSpriteFrame("medievalbg.png")));
  EXPECT_TRUE(
      game->_background->_citySprite->isFrameDisplayed(cache->findSpriteFrame("medievalcity.png")));
  EXPECT_TRUE(showsOneOf(oldItem, "base"));
  // Within 200 frames a new item must come, either because the list empties or because the
  // countdown ends. The newest is at the back, so an older one still on screen does not matter.
  h.step(200);
  EXPECT_TRUE(showsOneOf(game->_groundItems.back(), "space"));

  // One theme name for both (the daily mission's way), then back to the equipped ones.
  game->updateEnvironment("mario");
  EXPECT_TRUE(game->_groundA->isFrameDisplayed(cache->findSpriteFrame("mariosand.png")));
  EXPECT_TRUE(
      game->_background->_bgSprite->isFrameDisplayed(cache->findSpriteFrame("mariobg.png")));
  // The theme given by name did not overwrite the saved choices, so the reset finds both of them
  // again.
  game->_resetTexture();
  EXPECT_TRUE(game->_groundA->isFrameDisplayed(cache->findSpriteFrame("spacesand.png")));
  EXPECT_TRUE(
      game->_background->_bgSprite->isFrameDisplayed(cache->findSpriteFrame("medievalbg.png")));
}

TEST(Background, TwentyFishesSwimLeftAtTheirScaleUntilTheRunEnds) {
  GameHarness h(noSeason());
  GameLayer* game = h.layer();
  BackgroundNode* background = game->_background;
  ASSERT_EQ(background->_fishes.size(), 20u);
  EXPECT_TRUE(background->_fishesMoving);
  for (qe::Sprite* fish : background->_fishes) {
    EXPECT_GE(fish->getScale(), 0.5f);
    EXPECT_LT(fish->getScale(), 1.0f);
  }
  qe::Sprite* fish = background->_fishes.front();
  fish->setPositionX(200.0f);
  h.step(1);
  // A fish moves by its own scale each frame, so one at 0.5 goes from 200 to 199.5 and larger ones
  // swim faster.
  EXPECT_FLOAT_EQ(fish->getPositionX(), 200.0f - fish->getScale());
  // Past the left edge it comes back in from the right.
  fish->setPositionX(-fish->getContentSize().width / 2.0f + 0.1f);
  // The fish was placed 0.1 short of being fully out on the left, and the smallest step is 0.5, so
  // one frame is enough to wrap it. It lands exactly half its width beyond the right edge, with no
  // overshoot carried over.
  h.step(1);
  EXPECT_FLOAT_EQ(fish->getPositionX(), 320.0f + fish->getContentSize().width / 2.0f);

  // One tap starts the run, and without further taps the fish falls until the run is over.
  h.tapPlay();
  ASSERT_GT(h.stepUntil([&] { return game->_gameState == GameLayer::kStateOver; }, 600), 0);
  EXPECT_FALSE(background->_fishesMoving);
  const float x = fish->getPositionX();
  h.step(5);
  EXPECT_EQ(fish->getPositionX(), x);
}

TEST(Ground, TheTwoSandTilesCoverTheWholeWidthOnEveryFrame) {
  GameHarness h(noSeason());
  GameLayer* game = h.layer();
  // Tiles that stand still could pass all the checks below without testing the wrap.
  ASSERT_TRUE(game->_groundMoving);
  const float width = game->_visibleSize.width;
  // The second speed carries on from where the first left the tiles, so the change of speed in
  // mid-scroll is covered too.
  for (const float speedFactor : {1.0f, 1.5f}) {
    game->_extremeMode = speedFactor != 1.0f;
    game->_speedFactor = speedFactor;
    for (int frame = 0; frame < 400; ++frame) {
      h.step(1);
      // The tiles change places whenever one wraps round, so which is on the left is worked out
      // anew each frame.
      qe::Sprite* left = game->_groundA->getPositionX() < game->_groundB->getPositionX()
                             ? game->_groundA
                             : game->_groundB;
      qe::Sprite* right = left == game->_groundA ? game->_groundB : game->_groundA;
      const float leftEdge = left->getPositionX() - left->getContentSize().width / 2.0f;
      const float seamLeft = left->getPositionX() + left->getContentSize().width / 2.0f;
      const float seamRight = right->getPositionX() - right->getContentSize().width / 2.0f;
      const float rightEdge = right->getPositionX() + right->getContentSize().width / 2.0f;
      ASSERT_LE(leftEdge, 0.0f) << "speed " << speedFactor << ", frame " << frame;
      // The tiles may overlap but must not part: a right tile starting beyond the left one's end
      // would leave a strip without sand.
      ASSERT_LE(seamRight, seamLeft) << "speed " << speedFactor << ", frame " << frame;
      ASSERT_GE(rightEdge, width) << "speed " << speedFactor << ", frame " << frame;
    }
  }
}
