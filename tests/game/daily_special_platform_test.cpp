// SpecialPlatform: the day's list and its layout, the column pairs and their
// bodies, the motions, culling, progress and the finish portal, on a level
// node of its own under the booted game's layer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "game/daily/RandomNumbers.h"
#include "game/daily/SpecialPlatform.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

namespace {

using qe::Node;
using qe::PhysicsBody;
using qe::Vec2;

// Noon UTC of the days the cases use (the harness runs in UTC).
constexpr int k15March2024 = 1710504000;     // day value 2100
constexpr int k1January2019 = 1546344000;    // day value 2019
constexpr int k31December2018 = 1546257600;  // day value 2393

class DailyLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<qe::test::GameHarness>();
    layer = harness->layer();
    ASSERT_NE(layer, nullptr);
    levelNode = Node::create();
    layer->addChild(levelNode, 4);
    platform = SpecialPlatform::createWithNode(layer, levelNode);
    ASSERT_NE(platform, nullptr);
  }
  void TearDown() override { harness.reset(); }

  // The day's level as a daily run starts it: generated, at the middle of the screen, started.
  int startLevel(int timestamp, int simplifierCounter = 0) {
    layer->_remoteTimestamp = timestamp;
    const int length = platform->generateDailyLevel(simplifierCounter);
    levelNode->setPosition(layer->_visibleSize.width / 2.0f, layer->_visibleSize.height / 2.0f);
    platform->start();
    return length;
  }
  // A level of the given column sequences (at least two: the second names the column image).
  void layOut(const std::vector<int>& list, int simplifierCounter = 0) {
    platform->_gapLevel = simplifierCounter + 3;
    platform->_sequence = list;
    platform->_levelLength = platform->_sequencer(0);
  }
  // The holders of entry i, left to right.
  std::vector<Node*> holders(std::size_t entry) const {
    return platform->_sequenceNodes.at(entry)->getChildren().data();
  }
  std::vector<bool> drawnFlags() const {
    std::vector<bool> flags;
    for (const auto& space : platform->_spaces) flags.push_back(space.drawn);
    return flags;
  }
  static qe::Sprite* up(Node* holder) { return holder->getChildByName<qe::Sprite*>("UP"); }
  static qe::Sprite* down(Node* holder) { return holder->getChildByName<qe::Sprite*>("DOWN"); }

  std::unique_ptr<qe::test::GameHarness> harness;
  GameLayer* layer = nullptr;
  Node* levelNode = nullptr;
  SpecialPlatform* platform = nullptr;
};

// ----- the day's list and the layout -------------------------------------------------------

struct DayCase {
  int timestamp;
  std::vector<int> sequence;
  std::string columnImage;
  int levelLength;
};

TEST_F(DailyLevel, TheDaysListColumnImageAndLength) {
  const DayCase cases[] = {
      {k15March2024, {24, 17, 19, 26, 9, 2, 41}, "medievalcolumn_up.png", 4310},
      {k1January2019, {28, 25, 18, 31, 32, 22, 41}, "mariocolumn_up.png", 3946},
      {k31December2018, {16, 27, 26, 3, 39, 20, 41}, "spacecolumn_up.png", 5460},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(c.timestamp);
    platform->clear();
    layer->_remoteTimestamp = c.timestamp;
    EXPECT_EQ(platform->generateDailyLevel(0), c.levelLength);
    EXPECT_EQ(platform->_levelLength, c.levelLength);
    EXPECT_EQ(platform->getSequence(), c.sequence);
    EXPECT_EQ(platform->_columnImage, c.columnImage);
    EXPECT_EQ(levelNode->getChildrenCount(), 7u);
  }
}

TEST_F(DailyLevel, LayoutOfTheFifteenthOfMarch2024) {
  layer->_remoteTimestamp = k15March2024;
  platform->generateDailyLevel(0);
  const int starts[] = {200, 900, 1600, 2060, 3320, 3870, 4090};
  const int ends[] = {900, 1600, 2060, 3320, 3870, 4090, 4310};
  ASSERT_EQ(platform->_spaces.size(), 7u);
  ASSERT_EQ(platform->_sequenceNodes.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const auto& space = platform->_spaces[i];
    EXPECT_EQ(space.start, starts[i]);
    EXPECT_EQ(space.end, ends[i]);
    EXPECT_EQ(space.width, ends[i] - starts[i]);
    EXPECT_EQ(space.drawn, i < 2);  // only the first two entries are drawn at once
    Node* node = platform->_sequenceNodes.at(i);
    EXPECT_EQ(node->getParent(), levelNode);
    EXPECT_FLOAT_EQ(node->getPositionX(), static_cast<float>(starts[i] + 100));
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f);
    EXPECT_EQ(node->getChildrenCount(),
              i < 2 ? platform->_columnSequences[static_cast<std::size_t>(platform->_sequence[i])]
                          .platforms.size()
                    : 0u);
  }
  // Sequence 24's five pairs stand 120 apart from its node; sequence 17's too.
  const std::vector<Node*> first = holders(0);
  for (std::size_t j = 0; j < first.size(); ++j)
    EXPECT_FLOAT_EQ(first[j]->getPositionX(), 120.0f * j);
}

TEST_F(DailyLevel, EverySequencesSpaceAndOffsets) {
  // The room each table entry takes in a level (its x extent plus 100).
  const int spaces[42] = {220, 220, 220, 700, 900, 900, 900, 900, 550, 550, 850, 850, 550,  550,
                          850, 850, 460, 700, 940, 460, 460, 460, 460, 700, 700, 460, 1260, 1260,
                          460, 460, 700, 700, 506, 390, 390, 390, 390, 390, 900, 900, 970,  220};
  ASSERT_EQ(platform->_columnSequences.size(), 42u);
  ASSERT_EQ(platform->_platformTypes.size(), 20u);
  for (int index = 0; index < 42; ++index) {
    SCOPED_TRACE(index);
    layOut({index, 0});
    EXPECT_EQ(platform->_spaces[0].width, spaces[index]);
    const auto& sequence = platform->_columnSequences[static_cast<std::size_t>(index)];
    EXPECT_TRUE(sequence.offsets.empty() || sequence.offsets.size() == sequence.platforms.size());
    // Only the closing sequence carries the portal pair.
    for (int type : sequence.platforms) EXPECT_EQ(type == 19, index == 41);
    // Its pairs stand at startX + spacing x j, at the offsets' heights.
    const std::vector<Node*> pairs = holders(0);
    ASSERT_EQ(pairs.size(), sequence.platforms.size());
    for (std::size_t j = 0; j < pairs.size(); ++j) {
      EXPECT_FLOAT_EQ(pairs[j]->getPositionX(),
                      static_cast<float>(sequence.startX + sequence.spacing * int(j)));
      EXPECT_FLOAT_EQ(pairs[j]->getPositionY(),
                      sequence.offsets.empty() ? 0.0f : sequence.offsets[j].y);
    }
    platform->clear();
  }
}

TEST_F(DailyLevel, ListsOfManyDaysEndWithTheClosingSequence) {
  for (int day = 0; day < 800; ++day) {
    layer->_remoteTimestamp = k1January2019 + day * 86400;
    platform->_generateSequenceFromHash(platform->_randomCount);
    const std::vector<int> list = platform->getSequence();
    ASSERT_EQ(list.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_GE(list[i], 0);
      EXPECT_LE(list[i], 40);
    }
    EXPECT_EQ(list.back(), 41);
  }
}

TEST_F(DailyLevel, RetriesKeepTheLevelAndWidenTheGaps) {
  layer->_remoteTimestamp = k31December2018;
  const int length = platform->generateDailyLevel(0);
  const std::vector<int> list = platform->getSequence();
  const std::string image = platform->_columnImage;
  EXPECT_EQ(platform->_gapLevel, 3);
  Node* oldEntry = platform->_sequenceNodes.at(0);

  // A retry: the scene clears the level, then generates it again with a higher counter.
  platform->clear();
  EXPECT_EQ(platform->generateDailyLevel(2), length);
  EXPECT_EQ(platform->getSequence(), list);
  EXPECT_EQ(platform->_columnImage, image);
  EXPECT_EQ(platform->_gapLevel, 5);
  EXPECT_EQ(platform->_nextSpace, 0);
  EXPECT_EQ(levelNode->getChildrenCount(), 7u);  // nothing of the first attempt is left
  EXPECT_EQ(oldEntry->getParent(), nullptr);
  EXPECT_FALSE(platform->_sequenceNodes.contains(oldEntry));
}

TEST_F(DailyLevel, GetSequenceReturnsACopy) {
  layer->_remoteTimestamp = k15March2024;
  platform->generateDailyLevel(0);
  std::vector<int> copy = platform->getSequence();
  copy[0] = 99;
  copy.push_back(5);
  EXPECT_EQ(platform->getSequence(), (std::vector<int>{24, 17, 19, 26, 9, 2, 41}));
}

struct DayValueCase {
  int timestamp;
  const char* timeZone;
  unsigned dayValue;
};

TEST_F(DailyLevel, DayValueFollowsTheLocalCalendar) {
  const DayValueCase cases[] = {
      {k15March2024, "UTC", 2100u},
      {k31December2018, "UTC", 2393u},
      {k1January2019, "UTC", 2019u},
      {1546344000 + 86400, "UTC", 2020u},        // 2 January 2019: 2019 + 0 + 1...
      {1546344000 + 365 * 86400, "UTC", 2020u},  // ...and 1 January 2020 share a day value
      {1710462600, "UTC", 2100u},                // 00:30 UTC on 15 March 2024...
      {1710462600, "XYZ4", 2099u},               // ...is still 14 March four hours west
      {1710459000, "UTC", 2099u},                // 23:30 UTC on 14 March...
      {1710459000, "XYZ-9", 2100u},              // ...is already 15 March nine hours east
  };
  for (const DayValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.timeZone) + " " + std::to_string(c.timestamp));
    qe::Clock::setTimeZone(c.timeZone);
    EXPECT_EQ(SpecialPlatform::getDayValue(c.timestamp), c.dayValue);
  }
  qe::Clock::setTimeZone("UTC");
}

// ----- the column pairs --------------------------------------------------------------------

TEST_F(DailyLevel, SingleColumnEntriesAndTheGapWidening) {
  struct Case {
    int counter;
    float halfGap;  // where the columns end, above and below the pair's centre
  };
  for (const Case& c : {Case{0, 59.0f}, Case{1, 61.0f}, Case{2, 63.0f}}) {
    SCOPED_TRACE(c.counter);
    layOut({0, 1, 2}, c.counter);
    platform->_drawSequenceColumn(2);
    Node* pair = holders(0).at(0);
    qe::Sprite* upper = up(pair);
    qe::Sprite* lower = down(pair);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    const float h = upper->getContentSize().height;
    ASSERT_GT(h, 0.0f) << "the column frame is missing";
    EXPECT_NEAR(upper->getPositionY() - h / 2.0f, c.halfGap, 1e-3);
    EXPECT_NEAR(lower->getPositionY() + h / 2.0f, -c.halfGap, 1e-3);
    EXPECT_FLOAT_EQ(lower->getScaleY(), -1.0f);
    // Entry 1 is a lone upper column, entry 2 a lone lower one (the last of each made).
    Node* upperOnly = holders(1).at(0);
    EXPECT_NE(up(upperOnly), nullptr);
    EXPECT_EQ(down(upperOnly), nullptr);
    Node* lowerOnly = holders(2).at(0);
    EXPECT_EQ(up(lowerOnly), nullptr);
    EXPECT_NE(down(lowerOnly), nullptr);
    EXPECT_EQ(platform->_upSprite, up(upperOnly));
    EXPECT_EQ(platform->_downSprite, down(lowerOnly));
    platform->clear();
  }
}

TEST_F(DailyLevel, TiltedPairsAndTheExtraGap) {
  layOut({38, 27});  // 38: three clockwise pairs with extra gap 10; 27: the same without
  for (std::size_t entry : {0u, 1u}) {
    SCOPED_TRACE(entry);
    const float extra = entry == 0 ? 10.0f : 0.0f;
    for (Node* pair : holders(entry)) {
      EXPECT_FLOAT_EQ(pair->getRotation(), 45.0f);
      const float h = up(pair)->getContentSize().height;
      EXPECT_NEAR(up(pair)->getPositionY() - h / 2.0f, 59.0f + extra, 1e-3);
      EXPECT_NEAR(down(pair)->getPositionY() + h / 2.0f, -59.0f, 1e-3);
    }
  }
  layOut({26, 27});  // 26: pairs tilted the other way
  for (Node* pair : holders(0)) EXPECT_FLOAT_EQ(pair->getRotation(), -45.0f);
}

TEST_F(DailyLevel, ColumnAndPortalBodies) {
  layOut({0, 41});
  Node* pair = holders(0).at(0);
  for (qe::Sprite* column : {up(pair), down(pair)}) {
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getTag(), 1002);
    PhysicsBody* body = column->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getShapeType(), PhysicsBody::ShapeType::BOX);
    EXPECT_FLOAT_EQ(body->getBoxSize().width, 0.75f * column->getContentSize().width);
    EXPECT_FLOAT_EQ(body->getBoxSize().height, column->getContentSize().height);
    EXPECT_FLOAT_EQ(body->getMaterial().density, 0.1f);
    EXPECT_FLOAT_EQ(body->getMaterial().restitution, 1.0f);
    EXPECT_FLOAT_EQ(body->getMaterial().friction, 0.0f);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_FALSE(body->isRotationEnabled());
    EXPECT_EQ(body->getCategoryBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(body->getCollisionBitmask(), 1u);
    EXPECT_EQ(body->getContactTestBitmask(), 1u);
  }

  Node* closing = holders(1).at(0);
  Node* portal = closing->getChildByTag(1006);
  ASSERT_NE(portal, nullptr);
  EXPECT_EQ(portal->getPosition(), Vec2(0.0f, 0.0f));
  EXPECT_NE(up(closing), nullptr);
  EXPECT_NE(down(closing), nullptr);
  EXPECT_GT(portal->getContentSize().width, 0.0f) << "the portal frame is missing";
  PhysicsBody* body = portal->getPhysicsBody();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->getBoxSize().width, 10.0f);
  EXPECT_FLOAT_EQ(body->getBoxSize().height, 106.0f);
  EXPECT_FLOAT_EQ(body->getMaterial().density, 0.1f);
  EXPECT_FLOAT_EQ(body->getMaterial().restitution, 0.5f);
  EXPECT_FLOAT_EQ(body->getMaterial().friction, 0.5f);
  EXPECT_TRUE(body->isDynamic());
  EXPECT_FALSE(body->isGravityEnabled());
  EXPECT_EQ(body->getCategoryBitmask(), 0xFFFFFFFFu);
  EXPECT_EQ(body->getCollisionBitmask(), 0u);
  EXPECT_EQ(body->getContactTestBitmask(), 16u);

  // Against the fish: both report a contact; only the columns would respond physically.
  PhysicsBody* fish = layer->_fish->getPhysicsBody();
  ASSERT_NE(fish, nullptr);
  EXPECT_TRUE(PhysicsBody::reportsContact(*fish, *body));
  EXPECT_FALSE(PhysicsBody::collides(*fish, *body));
  EXPECT_TRUE(PhysicsBody::reportsContact(*fish, *up(pair)->getPhysicsBody()));
}

TEST_F(DailyLevel, TheFishTouchesThePortal) {
  harness->tapPlay();  // a run: the fish falls under gravity
  harness->step(2);
  layOut({0, 41});
  // Stand the closing pair's portal where the fish is.
  Node* closing = platform->_sequenceNodes.at(1);
  const Vec2 fishInLevel =
      levelNode->convertToNodeSpace(layer->_fish->convertToWorldSpaceAR(Vec2::ZERO));
  levelNode->setPosition(levelNode->getPosition() + fishInLevel - closing->getPosition());
  harness->clearPlayedSounds();
  harness->step(2);
  EXPECT_GE(harness->countPlayed("F_happy.wav"), 1);
}

// ----- motions -----------------------------------------------------------------------------

// One pair of the given type on the running level node.
Node* drawAlone(SpecialPlatform* platform, Node* levelNode, int type) {
  platform->_gapLevel = 3;
  Node* holder = platform->_draw(type, "medievalcolumn_up.png", 0);
  levelNode->addChild(holder);
  return holder;
}

TEST_F(DailyLevel, ClosingMotionOfALoneTiltedColumn) {
  Node* holder = drawAlone(platform, levelNode, 15);
  ASSERT_EQ(holder->getChildrenCount(), 1u);
  qe::Sprite* column = up(holder);
  ASSERT_NE(column, nullptr);
  EXPECT_FLOAT_EQ(holder->getRotation(), 45.0f);
  ASSERT_NE(column->getActionByTag(2), nullptr);
  const float y0 = column->getPositionY();
  harness->step(60);
  EXPECT_NEAR(column->getPositionY(), y0 + 50.0f, 0.5f);
  harness->step(60);
  EXPECT_NEAR(column->getPositionY(), y0, 0.5f);
  harness->step(30);
  EXPECT_NEAR(column->getPositionY(), y0 + 25.0f, 0.5f);
}

TEST_F(DailyLevel, OpeningAndClosingMovesBothColumns) {
  Node* holder = drawAlone(platform, levelNode, 3);
  const float up0 = up(holder)->getPositionY();
  const float down0 = down(holder)->getPositionY();
  harness->step(60);
  EXPECT_NEAR(up(holder)->getPositionY(), up0 + 50.0f, 0.5f);
  EXPECT_NEAR(down(holder)->getPositionY(), down0 - 50.0f, 0.5f);
  EXPECT_NE(down(holder)->getActionByTag(2), nullptr);
}

struct SwingCase {
  int type;
  int tag;
  Vec2 swing;  // the first and the second swing, each one second out and one back
};

TEST_F(DailyLevel, SlideAndElevateSwingForEver) {
  const SwingCase cases[] = {
      {5, 0, Vec2(50.0f, 0.0f)},  // slide: 50 / 50 = 1 s per move
      {8, 1, Vec2(0.0f, 90.0f)},  // elevate: 90 / 50 = 1 s (whole seconds), not 1.8
      {9, 1, Vec2(0.0f, 90.0f)},
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE(c.type);
    Node* holder = drawAlone(platform, levelNode, c.type);
    holder->setPosition(100.0f, 20.0f);
    ASSERT_NE(holder->getActionByTag(c.tag), nullptr);
    const Vec2 start = holder->getPosition();
    // Out, back, out (second swing), back, and again: after 5 s it is out.
    const Vec2 expected[] = {start + c.swing, start, start + c.swing, start, start + c.swing};
    for (const Vec2& at : expected) {
      harness->step(60);
      EXPECT_NEAR(holder->getPositionX(), at.x, 0.5f);
      EXPECT_NEAR(holder->getPositionY(), at.y, 0.5f);
    }
    holder->removeFromParent();
  }
  // Slide and close together.
  Node* both = drawAlone(platform, levelNode, 10);
  EXPECT_NE(both->getActionByTag(0), nullptr);
  EXPECT_NE(up(both)->getActionByTag(2), nullptr);
}

TEST_F(DailyLevel, StopEndsCullingButNotTheMotions) {
  startLevel(k15March2024);  // entry 0 is sequence 24: sliding pairs
  ASSERT_NE(levelNode->getActionByTag(100), nullptr);
  Node* sliding = holders(0).at(0);
  ASSERT_NE(sliding->getActionByTag(0), nullptr);
  platform->stop();
  EXPECT_EQ(levelNode->getActionByTag(100), nullptr);
  const float x0 = sliding->getPositionX();
  harness->step(30);
  EXPECT_NE(sliding->getActionByTag(0), nullptr);
  EXPECT_NE(sliding->getPositionX(), x0);
}

// ----- culling, progress, running ---------------------------------------------------------------

struct CullCase {
  float levelX;
  std::vector<bool> drawn;
  int nextSpace;
};

TEST_F(DailyLevel, CullingDrawsAheadAndClearsBehind) {
  layer->_remoteTimestamp = k15March2024;  // spaces 200-900, 900-1600, 1600-2060, 2060-3320, ...
  platform->generateDailyLevel(0);
  // With a visible width of 320 an entry is drawn once start < 350 - x and
  // cleared once end < -(x + 190); x is truncated to an integer.
  const CullCase cases[] = {
      {160.0f, {true, true, false, false, false, false, false}, 0},
      {-1090.0f, {true, true, false, false, false, false, false}, 0},   // 900 < 900 is false
      {-1091.0f, {false, true, false, false, false, false, false}, 1},  // 900 < 901: entry 0 goes
      {-1250.0f, {false, true, false, false, false, false, false}, 1},  // 1600 < 1600 is false
      {-1250.9f, {false, true, false, false, false, false, false}, 1},  // truncated to -1250
      {-1251.0f, {false, true, true, false, false, false, false}, 1},   // 1600 < 1601
      {-1711.0f, {false, true, true, true, false, false, false}, 1},    // 2060 < 2061
      {-1791.0f, {false, false, true, true, false, false, false}, 2},   // 1600 < 1601
      {-4000.0f, {false, false, false, false, true, true, true}, 4},    // two cleared in one turn
  };
  Node* first = platform->_sequenceNodes.at(0);
  for (const CullCase& c : cases) {
    SCOPED_TRACE(c.levelX);
    levelNode->setPositionX(c.levelX);
    platform->_cullingStep(320, 160, 30);
    EXPECT_EQ(drawnFlags(), c.drawn);
    EXPECT_EQ(platform->_nextSpace, c.nextSpace);
  }
  EXPECT_EQ(first->getParent(),
            nullptr);  // a cleared entry's node left the level, its pairs with it
  EXPECT_EQ(levelNode->getChildrenCount(), 3u);
}

TEST_F(DailyLevel, DrawingAnEntryTwiceDrawsItOnce) {
  layer->_remoteTimestamp = k15March2024;
  platform->generateDailyLevel(0);
  platform->_drawSequenceColumn(3);
  const std::size_t pairs = holders(3).size();
  EXPECT_EQ(pairs, 3u);  // sequence 26
  platform->_drawSequenceColumn(3);
  EXPECT_EQ(holders(3).size(), pairs);
  platform->_drawSequenceColumn(7);  // beyond the list: ignored
  platform->_drawSequenceColumn(-1);
  EXPECT_EQ(levelNode->getChildrenCount(), 7u);
}

TEST_F(DailyLevel, TheCullingStepRunsFiveTimesASecondAndStopsAfterClear) {
  startLevel(k15March2024);
  EXPECT_EQ(platform->_levelLength, 4410);
  levelNode->setPositionX(-1300.0f);
  harness->step(11);
  EXPECT_FALSE(platform->_spaces[2].drawn);
  harness->step(2);  // 0.2 s have passed
  EXPECT_TRUE(platform->_spaces[2].drawn);
  EXPECT_FALSE(platform->_spaces[0].drawn);

  platform->clear();
  EXPECT_EQ(levelNode->getChildrenCount(), 0u);
  EXPECT_TRUE(platform->_spaces.empty());
  harness->step(13);
  EXPECT_EQ(levelNode->getActionByTag(100), nullptr);
}

TEST_F(DailyLevel, LeavingTheScenePausesThePlatformsOwnActionsLikeAnyNode) {
  platform->runAction(qe::DelayTime::create(10.0f));
  platform->schedule([](float) {}, 1.0f, "probe");
  platform->retain();
  platform->removeFromParentAndCleanup(false);
  qe::Director* director = qe::Director::getInstance();
  EXPECT_TRUE(director->getActionManager()->isTargetPaused(platform));
  EXPECT_TRUE(director->getScheduler()->isTargetPaused(platform));
  platform->release();
}

TEST_F(DailyLevel, ProgressFromStartToEnd) {
  EXPECT_FLOAT_EQ(platform->getLevelPercentage(), 0.0f);  // nothing started yet
  startLevel(k15March2024);
  const float end = 4310.0f;
  EXPECT_NEAR(platform->getLevelPercentage(), 40.0f / end, 1e-6);  // at the middle of the screen
  struct Case {
    float x, progress;
  };
  for (const Case& c : {Case{260.0f, 0.0f}, Case{200.0f, 0.0f}, Case{200.0f - end / 2.0f, 0.5f},
                        Case{200.0f - end, 1.0f}, Case{-9000.0f, 1.0f}}) {
    SCOPED_TRACE(c.x);
    levelNode->setPositionX(c.x);
    EXPECT_NEAR(platform->getLevelPercentage(), c.progress, 1e-6);
  }
  levelNode->setPositionX(160.0f);
  for (int i = 0; i < 100; ++i) platform->updateLevelPosition(2.1f);
  EXPECT_NEAR(levelNode->getPositionX(), 160.0f - 210.0f, 1e-2);
  EXPECT_NEAR(platform->getLevelPercentage(), 250.0f / end, 1e-5);
}

// A picture of the scene's daily run scrolled part-way: the columns show
// where the level puts them, behind the ground. QUILLO_DAILY_SHOT=FILE keeps
// the picture.
TEST_F(DailyLevel, ScreenshotOfAScrolledLevel) {
  layer->_remoteTimestamp = k15March2024;
  layer->_dailyMode = true;
  harness->tapPlay();
  harness->step(1);
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  // The fish stays where it is and touches nothing.
  PhysicsBody* fishBody = layer->_fish->getPhysicsBody();
  fishBody->setGravityEnable(false);
  fishBody->setVelocity(Vec2::ZERO);
  fishBody->setEnabled(false);
  harness->step(600);  // ten seconds of play: 1260 units of level
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  SpecialPlatform* daily = layer->_specialPlatform;
  Node* level = layer->_dailyContainer;
  EXPECT_NEAR(level->getPositionX(), 160.0f - 2.1f * 600.0f, 4.0f);

  const char* keep = std::getenv("QUILLO_DAILY_SHOT");
  const std::string withLevel = keep && *keep ? keep : harness->dataDir() + "/level.png";
  const std::string without = harness->dataDir() + "/empty.png";
  ASSERT_TRUE(qe::saveSceneScreenshot(withLevel));
  level->setVisible(false);
  ASSERT_TRUE(qe::saveSceneScreenshot(without));

  SDL_Surface* a = IMG_Load(withLevel.c_str());
  SDL_Surface* b = IMG_Load(without.c_str());
  ASSERT_TRUE(a && b);
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* empty = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  auto pixel = [](SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  };
  // Every column's inner end that is on screen above the ground shows the
  // column, not what lies behind it.
  const float groundTop =
      layer->_groundA->convertToWorldSpace(Vec2(0.0f, layer->_groundA->getContentSize().height)).y;
  int columnsOnScreen = 0;
  for (Node* entry : daily->_sequenceNodes) {
    if (!entry->getParent()) continue;
    for (Node* pair : entry->getChildren()) {
      for (Node* column : pair->getChildren()) {
        if (column->getTag() != 1002) continue;
        // 30 units in from the inner end, past its notches (the lower column is drawn upside down).
        const Vec2 centre =
            column->convertToWorldSpace(Vec2(column->getContentSize().width / 2.0f, 30.0f));
        const int px = static_cast<int>(centre.x * 2.0f);
        const int py = static_cast<int>(960.0f - centre.y * 2.0f);
        if (px < 0 || px >= shot->w || py < 0 || py >= shot->h || centre.y <= groundTop) continue;
        ++columnsOnScreen;
        EXPECT_NE(pixel(shot, px, py), pixel(empty, px, py))
            << "column at (" << centre.x << ", " << centre.y << ")";
      }
    }
  }
  EXPECT_GE(columnsOnScreen, 2);
  SDL_FreeSurface(shot);
  SDL_FreeSurface(empty);
}

}  // namespace

// ----- driven by the game scene ------------------------------------------------------------------

TEST(DailyRun, TheSceneGeneratesScrollsStopsAndClearsTheLevel) {
  qe::test::GameHarness harness;
  GameLayer* layer = harness.layer();
  ASSERT_NE(layer, nullptr);
  SpecialPlatform* platform = layer->_specialPlatform;
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform->getParent(), layer);
  EXPECT_EQ(platform->_levelNode, layer->_dailyContainer);
  EXPECT_EQ(layer->_dailyContainer->getLocalZOrder(), 4);

  layer->_remoteTimestamp = k15March2024;
  layer->_dailyMode = true;
  layer->_simplifierCounter = 2;
  harness.tapPlay();
  harness.step(1);
  ASSERT_EQ(layer->_gameState, GameLayer::kStatePlaying);
  EXPECT_EQ(platform->getSequence(), (std::vector<int>{24, 17, 19, 26, 9, 2, 41}));
  EXPECT_EQ(platform->_gapLevel, 5);
  EXPECT_EQ(platform->_levelLength, 4410);
  EXPECT_EQ(layer->_dailyContainer->getChildrenCount(), 7u);
  EXPECT_NE(layer->_dailyContainer->getActionByTag(100), nullptr);

  // Each frame of play moves the level 2.1 to the left.
  const float x0 = layer->_dailyContainer->getPositionX();
  EXPECT_LE(x0, 160.0f);
  harness.step(10);
  EXPECT_NEAR(layer->_dailyContainer->getPositionX(), x0 - 21.0f, 0.01f);
  EXPECT_GT(platform->getLevelPercentage(), 40.0f / 4310.0f);

  // The fish falls to the ground: the run ends, the culling stops, the level stays.
  ASSERT_GT(harness.stepUntil([&] { return layer->_gameState == GameLayer::kStateOver; }, 600), 0);
  EXPECT_EQ(layer->_dailyContainer->getActionByTag(100), nullptr);
  EXPECT_EQ(layer->_dailyContainer->getChildrenCount(), 7u);

  // The restart sequence takes the scene back to the title: the level is gone.
  layer->restartGame();
  ASSERT_GT(harness.stepUntil([&] { return layer->_gameState == GameLayer::kStateReady; }, 600), 0);
  EXPECT_EQ(layer->_dailyContainer->getChildrenCount(), 0u);
  EXPECT_TRUE(platform->_spaces.empty());
  EXPECT_FALSE(layer->_dailyMode);
}
