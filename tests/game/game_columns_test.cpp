// Columns: the gap-centre walk, the generation rhythm, scrolling and culling,
// scoring through the centre sensors and the extreme-mode sign.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

using qe::test::GameHarness;
using qe::test::GameHarnessOptions;

// The step e is d - 232 for the first column, taken from 240, and d - 100 for later ones, taken
// from the previous centre. A result outside the band from 180 to 412 is not mirrored by its
// overshoot: the whole step is laid off from the edge it crossed. So 200 with e = -50 reaches 150
// and becomes 180 + 50 = 230, where a plain mirror image would give 210.
TEST(GapCentre, StepsAreReflectedBackIntoTheBandAndClamped) {
  struct Case {
    bool first;
    float previous;
    int d;
    float expected;
  } const cases[] = {
      {true, 0.0f, 232, 240.0f},    // e = 0: the middle of the screen
      {true, 0.0f, 0, 180.0f},      // e = -232 gives 8, reflected up to 412, then down again to 180
      {true, 0.0f, 463, 181.0f},    // e = +231 gives 471: 412 - 231
      {false, 200.0f, 50, 230.0f},  // e = -50 gives 150: 180 + 50
      {false, 400.0f, 160, 352.0f},  // e = +60 gives 460: 412 - 60
      {false, 300.0f, 199, 399.0f},  // e = +99 stays
      {false, 181.0f, 0, 280.0f},    // e = -100 gives 81: 180 + 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "previous " << c.previous << " d " << c.d);
    // The draw d is an argument, so the walk is checked without a random source.
    EXPECT_FLOAT_EQ(Column::nextGapCentre(480.0f, c.first, c.previous, c.d), c.expected);
  }
}

TEST(Columns, GapCentresForH480StayInTheBandWithStepsBelow100) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    GameHarnessOptions options;
    options.seed = seed;
    GameHarness h(options);
    GameLayer* game = h.layer();
    std::vector<float> centres;
    // The callback also serves as the sampler. The column list loses its old entries, so only the
    // running count tells that a new column has come. The newest is at the back, and its centre
    // must be read before the next one is generated.
    h.autoplayUntil(
        [&] {
          if (static_cast<int>(centres.size()) < game->_columnsGenerated)
            centres.push_back(game->_columns.back()->getPositionY());
          return centres.size() >= 60;
        },
        60 * 120);
    // Fewer than sixty centres means that the budget of 7200 frames ran out first, and the checks
    // below would then cover only part of the walk.
    ASSERT_EQ(centres.size(), 60u) << "the autopilot died at score " << game->getScore();
    for (std::size_t i = 0; i < centres.size(); ++i) {
      EXPECT_GE(centres[i], 180.0f);
      EXPECT_LE(centres[i], 412.0f);
      // The first centre has no predecessor, and its own step may be as large as 232. A reflection
      // cannot lengthen a later step, because the previous centre already lies inside the band:
      // from 181 with e = -100 the walk ends at 280, a move of 99.
      if (i > 0) { EXPECT_LT(std::fabs(centres[i] - centres[i - 1]), 100.0f); }
    }
  }
}

TEST(Columns, GeometryOfANewColumn) {
  GameHarness h;
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return !game->_columns.empty(); }, 200), 0);
  Column* column = game->_columns.front();
  const float y = column->getPositionY();
  const qe::Size piece = column->_upperPiece->getContentSize();
  ASSERT_GT(piece.width, 0.0f);
  // The height is two pieces plus the gap of 106. Half of that gap, 53, is the offset used for
  // both pieces below.
  EXPECT_EQ(column->getContentSize(), qe::Size(piece.width, 2.0f * piece.height + 106.0f));
  EXPECT_EQ(column->getLocalZOrder(), 4);
  EXPECT_FLOAT_EQ(column->_upperPiece->getPositionY(), y + 53.0f + piece.height / 2.0f);
  EXPECT_FLOAT_EQ(column->_lowerPiece->getPositionY(), y - 53.0f - piece.height / 2.0f);
  // The lower piece is turned upside down by a negative scale, so its content size stays positive
  // and the same half height serves both sums.
  EXPECT_EQ(column->_lowerPiece->getScaleY(), -1.0f);
  EXPECT_EQ(column->_upperPiece->getTag(), 1002);
  EXPECT_EQ(column->_centreNode->getTag(), 1004);
  // An empty collision mask lets the fish pass through the sensor without being pushed, while the
  // contact mask still lets the touch be reported, which is what scoring needs.
  EXPECT_EQ(column->_centreNode->getPhysicsBody()->getCollisionBitmask(), 0u);
  EXPECT_EQ(column->_centreNode->getPhysicsBody()->getContactTestBitmask(), 16u);
  EXPECT_EQ(column->_upperPiece->getPhysicsBody()->getBoxSize(),
            qe::Size(0.75f * piece.width, piece.height));
  // The piece is a child of the batch node and not of the column, so its position is not relative
  // to the column. That is why the sums above add the column's own y.
  EXPECT_EQ(column->_upperPiece->getParent(), game->_foregroundsBatch);
  // The coin spins in the middle of the gap.
  ASSERT_NE(column->_coin, nullptr);
  EXPECT_NEAR(column->_coin->getPositionY(), y, 1e-3f);
  EXPECT_NEAR(column->_coin->getPositionX(), column->_upperPiece->getPositionX(), 1e-3f);
  EXPECT_NE(column->_coin->getActionByTag(Column::kCoinAnimationTag), nullptr);
}

TEST(Columns, TheNextColumnComesWhenTheNewestHasScrolledTo170AndOldOnesAreDropped) {
  GameHarness h;
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return game->_columns.size() == 1; }, 200), 0);
  float lastX = 0.0f;
  // lastX is written only while there is one column, so when the second appears it still holds the
  // position from the check before. One frame moves a column by 126 / 60 = 2.1, which puts the
  // first column between 167.9 and 170 at that moment.
  ASSERT_GT(h.autoplayUntil(
                [&] {
                  if (game->_columns.size() == 1)
                    lastX = game->_columns.front()->_upperPiece->getPositionX();
                  return game->_columns.size() == 2;
                },
                400),
            0);
  // The frame before the second column the first was just right of 170.
  EXPECT_GT(lastX, 170.0f);
  EXPECT_LE(game->_columns.front()->_upperPiece->getPositionX(), 170.0f);

  std::size_t most = 0;
  h.autoplayUntil(
      [&] {
        // The peak is taken at every check, since the size at the end could miss a longer list
        // earlier in the run.
        most = std::max(most, game->_columns.size());
        return game->_columnsGenerated >= 20;
      },
      60 * 60);
  EXPECT_LE(most, 6u);  // columns leave the list some way past the left edge
  // The 3.2 leaves room for one frame of scrolling, 2.1 at normal speed, beyond the point where a
  // column is dropped.
  for (Column* column : game->_columns)
    EXPECT_GE(column->_upperPiece->getPositionX() + 350.0f,
              -column->getContentSize().width / 2.0f - 3.2f);
}

TEST(Columns, PassingThreeColumnsScoresThreeAndCollectsThreeCoins) {
  GameHarnessOptions options;
  options.prepareStore = [] { SaveHelper::getInstance()->setNumberOfCoins(10); };
  GameHarness h(options);
  GameLayer* game = h.layer();
  ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 3; }, 60 * 20), 0);
  EXPECT_EQ(game->_scoreText, "ql3");
  EXPECT_EQ(game->_coinsText, "ql13");
  // The run's own coins start from zero, while the balance shown starts from the stored 10 and
  // reaches 13.
  EXPECT_EQ(game->_runCoins, 3);
  EXPECT_EQ(h.countPlayed("F_colonna.wav"), 3);
  ASSERT_NE(game->_lastPassedColumn, nullptr);
  EXPECT_EQ(game->_lastPassedColumn->_coin, nullptr);
  // With its sensor switched off, a column that has been passed cannot score a second time.
  EXPECT_FALSE(game->_lastPassedColumn->_centreNode->getPhysicsBody()->isEnabled());
  // The balance is saved only when the run ends.
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 10);
}

TEST(ExtremeSign, ComesWithThe20thColumnOnlyWhileTheNormalBestIsBelow20) {
  struct Case {
    int best;
    bool extreme;
    bool sign;
  } cases[] = {{19, false, true}, {20, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "best " << c.best << (c.extreme ? " extreme" : " normal"));
    GameHarnessOptions options;
    options.prepareStore = [&] { SaveHelper::getInstance()->setBestScore(c.best); };
    GameHarness h(options);
    GameLayer* game = h.layer();
    game->_extremeMode = c.extreme;
    // Stopping at 19 first proves that the sign does not come early.
    ASSERT_GT(h.autoplayUntil([&] { return game->_columnsGenerated == 19; }, 60 * 60), 0);
    EXPECT_EQ(game->_extremeSign, nullptr);
    ASSERT_GT(h.autoplayUntil([&] { return game->_columnsGenerated == 20; }, 600), 0);
    if (!c.sign) {
      EXPECT_EQ(game->_extremeSign, nullptr);
      if (!c.extreme) {
        // No sound at score 20 either once the normal best has reached 20.
        ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 20; }, 60 * 20), 0);
        EXPECT_EQ(h.countPlayed("F_new_item.wav"), 0);
      }
      continue;
    }
    ASSERT_NE(game->_extremeSign, nullptr);
    EXPECT_EQ(game->_extremeSign->getPosition(), qe::Vec2(450.0f, 60.0f));
    EXPECT_EQ(game->_extremeSign->getAnchorPoint(), qe::Vec2(0.5f, 0.0f));
    // The sign stands 100 to the right of the new column, so that column starts at 350.
    EXPECT_FLOAT_EQ(
        game->_extremeSign->getPositionX() - game->_columns.back()->_upperPiece->getPositionX(),
        100.0f);
    // A condition that is true at once, with a limit of one frame, advances the game by a single
    // frame: the sign goes from 450 to 447.9, in step with the columns.
    h.autoplayUntil([] { return true; }, 1);
    EXPECT_FLOAT_EQ(game->_extremeSign->getPositionX(), 450.0f - 126.0f / 60.0f);
    // The sound of score 20 with a normal best of 19.
    ASSERT_GT(h.autoplayUntil([&] { return game->getScore() == 20; }, 60 * 20), 0);
    EXPECT_EQ(h.countPlayed("F_new_item.wav"), 1);
  }
}

// A continue takes columns back, so the twentieth comes again: its sign
// replaces the first one, and the reset removes it; none is left behind.
TEST(ExtremeSign, ARegeneratedTwentiethColumnReplacesTheSign) {
  GameHarness h;
  GameLayer* game = h.layer();
  // Counts the signs by the image they show among the layer's children. The member pointer knows
  // only the latest sign, so a forgotten one would be found only this way.
  auto signs = [&] {
    qe::SpriteFrame* frame =
        qe::SpriteFrameCache::getInstance()->getSpriteFrameByName("cartello_extreme_rosso.png");
    int n = 0;
    for (qe::Node* child : game->getChildren()) {
      auto* sprite = dynamic_cast<qe::Sprite*>(child);
      n += sprite && sprite->isFrameDisplayed(frame) ? 1 : 0;
    }
    return n;
  };
  ASSERT_GT(h.autoplayUntil([&] { return game->_columnsGenerated == 20; }, 60 * 60), 0);
  ASSERT_EQ(signs(), 1);
  game->_columnsGenerated = 19;  // as a continue with one column not passed leaves it
  game->generateNewColumn();
  EXPECT_EQ(signs(), 1);
  // A sign at its starting x is a fresh one.
  EXPECT_EQ(game->_extremeSign->getPositionX(), 450.0f);
  game->resetParametersAndPositions();
  EXPECT_EQ(signs(), 0);
}
