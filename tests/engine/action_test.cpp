// Actions: timing with the fixed frame step, callback order in sequences and
// spawns, drift over long runs, easing end points, tags, and actions that
// remove their own node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace qe;

namespace {

// Fixture with one node in a running scene. The harness steps whole frames of 1/60 s, so the tests
// state times as frame counts: 0.1 s is 6 frames and 0.5 s is 30.
class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node = Node::create();
    h.scene()->addChild(node);
  }
  // The number of frames until `done` turns true (0 when it never does within limit).
  int framesUntil(const bool& done, int limit = 100000) {
    // Counting starts at 1, so an action that ends within the first step gives 1 and 0 is free to
    // mean never. `done` is a reference because a callback sets it during a step.
    for (int f = 1; f <= limit; ++f) {
      h.step();
      if (done) return f;
    }
    return 0;
  }
  test::Harness h;
  // Not owned: the scene's reference keeps it alive, so a test that removes it must hold one of
  // its own.
  Node* node = nullptr;
};

TEST_F(ActionTest, ASequenceEndsOnTheFrameWhereItsDurationsSumEnds) {
  struct Case {
    std::vector<float> durations;
    int frame;  // the frame (dt = 1/60) where the sum is reached
  };
  // 0.25 + 0.1 s is 21 frames. Three delays of 0.01 s need 1.8 frames and end on the 2nd, because
  // time left over from one step goes to the next. The zero delay costs no frame, and ten float
  // tenths must not slip to frame 61.
  const Case cases[] = {
      {{1.0f}, 60},
      {{0.5f, 0.5f}, 60},
      {{0.25f, 0.1f}, 21},
      {{0.01f, 0.01f, 0.01f}, 2},  // 0.03 s: no action wastes a frame of its own
      {{0.3f, 0.0f, 0.2f}, 30},
      {{0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 60},
      {{1.0f / 60.0f, 1.0f / 60.0f}, 2},
  };
  for (const Case& c : cases) {
    bool done = false;
    std::vector<FiniteTimeAction*> steps;
    for (float d : c.durations) steps.push_back(DelayTime::create(d));
    // An instant action at the end runs on the frame where the last delay finishes, which is the
    // frame being measured.
    steps.push_back(CallFunc::create([&] { done = true; }));
    node->runAction(Sequence::createWithVector(steps));
    EXPECT_EQ(framesUntil(done, 1000), c.frame) << "durations starting " << c.durations.front();
    node->stopAllActions();
  }
}

TEST_F(ActionTest, CallbacksInSequencesAndSpawnsRunInOrderOnTheirFrame) {
  std::vector<std::string> log;
  int frame = 0;
  auto mark = [&](const char* what) {
    return CallFunc::create([&log, &frame, what] { log.push_back(std::to_string(frame) + what); });
  };
  // The spawn's branches start together on frame 1, so spawnC, which has no delay, is logged
  // first. Then 0.05 s gives frame 3 and 0.1 s frame 6. The outer sequence goes on when the
  // longest branch ends, on that same frame, and 30 frames later comes 36.
  node->runAction(Sequence::create(
      mark(":start"),
      Spawn::create(Sequence::create(DelayTime::create(0.1f), mark(":spawnA")),
                    Sequence::create(DelayTime::create(0.05f), mark(":spawnB")), mark(":spawnC")),
      mark(":afterSpawn"), DelayTime::create(0.5f), mark(":one"), mark(":two"),
      CallFuncN::create([&](Node* n) {
        log.push_back(std::to_string(frame) + (n == node ? ":self" : ":other"));
      })));
  // The loop counts in the captured variable, so callbacks log the frame in progress.
  for (frame = 1; frame <= 60; ++frame) h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"1:start", "1:spawnC", "3:spawnB", "6:spawnA",
                                           "6:afterSpawn", "36:one", "36:two", "36:self"}));
}

TEST_F(ActionTest, RepeatedActionsDoNotDriftOverThousandsOfFrames) {
  // Every 0.1 s for 100 s: exactly every 6th frame, 1000 times.
  std::vector<int> frames;
  int frame = 0;
  // 0.1 s is no exact number of float frame steps. Each round has to pass its remainder on to the
  // next, or the small errors would shift a callback to a neighbouring frame.
  node->runAction(RepeatForever::create(Sequence::create(
      DelayTime::create(0.1f), CallFunc::create([&] { frames.push_back(frame); }))));
  // A move of 7 units per second over 100 s, with sine easing, through Repeat.
  Node* mover = Node::create();
  h.scene()->addChild(mover);
  // 200 moves of 3.5 units make 700, and 200 times 0.5 s is 100 s, the 6000 frames stepped below.
  mover->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(3.5f, 0)), 200));
  for (frame = 1; frame <= 6000; ++frame) h.step();
  // Stops the test on a wrong count, since the loop below assumes one entry for each round.
  ASSERT_EQ(frames.size(), 1000u);
  for (std::size_t i = 0; i < frames.size(); ++i)
    ASSERT_EQ(frames[i], static_cast<int>(6 * (i + 1))) << i;
  EXPECT_NEAR(mover->getPositionX(), 700.0f, 1e-2f);
  EXPECT_EQ(mover->getNumberOfRunningActions(), 0u) << "the repeat ends on its last frame";
}

TEST_F(ActionTest, IntervalActionsReachTheirTargetsExactly) {
  node->setPosition(10, 10);
  node->setOpacity(0);
  node->runAction(MoveTo::create(0.5f, Vec2(110, -40)));
  node->runAction(FadeIn::create(0.25f));
  node->runAction(ScaleTo::create(0.5f, 2.0f, -1.0f));
  node->runAction(RotateBy::create(1.0f, 90.0f));
  // After 0.25 s the fade is complete while the move is halfway: 10 + 100 / 2 = 60.
  h.step(15);
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  h.step(15);
  // Compared exactly, because the last step must set the target itself and not a sum of small
  // moves.
  EXPECT_EQ(node->getPosition(), Vec2(110, -40));
  EXPECT_EQ(node->getScaleX(), 2.0f);
  EXPECT_EQ(node->getScaleY(), -1.0f);
  EXPECT_NEAR(node->getRotation(), 45, 1e-3);
  h.step(30);
  EXPECT_FLOAT_EQ(node->getRotation(), 90);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  // The second fade starts from the opacity the first one left, 100, at the moment it begins.
  node->runAction(Sequence::create(FadeTo::create(0.1f, 100), FadeOut::create(0.1f)));
  h.step(6);
  EXPECT_EQ(node->getOpacity(), 100);
  h.step(6);
  EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, MoveByReverseAndStackedMovesAddUp) {
  MoveBy* there = MoveBy::create(0.5f, Vec2(30, 60));
  // reverse() gives a separate action that moves by (-30, -60), so one sequence can hold both.
  node->runAction(Sequence::create(there, there->reverse()));
  h.step(30);
  // The reverse already took the few nanoseconds left over from the first half.
  EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(30, 60), 1e-4f));
  h.step(30);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-4);
  EXPECT_NEAR(node->getPositionY(), 0, 1e-4);

  // Two moves on one node at the same time must each add their own share. If each set a position
  // worked out from its start, the later one would wipe out the other's axis.
  node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  node->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
  h.step(60);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
  // Two blinks in 1 s take 30 frames each, hidden for the first 15 and visible for the rest.
  // seen[i] is the state after frame i + 1, so seen[35] is the 6th frame of the second blink.
  node->runAction(Blink::create(1.0f, 2));
  std::vector<bool> seen;
  for (int i = 0; i < 60; ++i) {
    h.step();
    seen.push_back(node->isVisible());
  }
  EXPECT_FALSE(seen[5]);  // first half of the first blink
  EXPECT_TRUE(seen[20]);  // second half
  EXPECT_FALSE(seen[35]);
  EXPECT_TRUE(seen[59]) << "visibility is restored when the blink ends";
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  test::Harness h;
  struct Case {
    const char* name;
    ActionInterval* (*make)(ActionInterval*);
  };
  const Case cases[] = {
      {"sineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }},
      {"sineOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }},
      {"sineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }},
      {"bounceOut", [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); }},
  };
  for (const Case& c : cases) {
    // ease() belongs to ActionEase, the common base of the four curves, so the cast holds for
    // every row.
    auto* ease = static_cast<ActionEase*>(c.make(MoveBy::create(1.0f, Vec2(100, 0))));
    EXPECT_EQ(ease->ease(0.0f), 0.0f) << c.name;
    EXPECT_NEAR(ease->ease(1.0f), 1.0f, 1e-6f) << c.name;
    Node* n = Node::create();
    h.scene()->addChild(n);
    n->runAction(ease);
    h.step(1);
    EXPECT_GT(n->getPositionX(), 0.0f) << c.name;
    h.step(59);
    // The curve itself may miss 1 by a rounding error, but the finished move may not miss its
    // target.
    EXPECT_EQ(n->getPositionX(), 100.0f) << c.name << ": the eased move lands exactly";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
  }
  // An easing over a composite drives it by progress and still lands exactly.
  Node* composite = Node::create();
  h.scene()->addChild(composite);
  int reached = 0;
  // The sequence is driven by eased progress and not by time. After 15 of 60 frames that is about
  // 0.146 where a linear run has 0.25, so the first move stands near 2.9 and not at 5.
  composite->runAction(EaseSineInOut::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                              CallFunc::create([&] { ++reached; }),
                                                              MoveBy::create(0.5f, Vec2(0, 10)))));
  h.step(15);
  EXPECT_GT(composite->getPositionX(), 0.0f);
  EXPECT_LT(composite->getPositionX(), 5.0f) << "sine in-out is slow at the start";
  EXPECT_EQ(reached, 0);
  // Frame 31 is one past the middle, where the callback sits, so rounding at the exact halfway
  // point cannot decide the result.
  h.step(16);
  EXPECT_EQ(reached, 1);
  h.step(29);
  EXPECT_TRUE(composite->getPosition().fuzzyEquals(Vec2(10, 10), 1e-4f));
  EXPECT_EQ(composite->getNumberOfRunningActions(), 0u);

  // The shapes differ in the middle: in is slow, out is fast, bounce dips.
  EaseSineIn* in = EaseSineIn::create(DelayTime::create(1));
  EaseSineOut* out = EaseSineOut::create(DelayTime::create(1));
  EaseBounceOut* bounce = EaseBounceOut::create(DelayTime::create(1));
  EXPECT_LT(in->ease(0.5f), 0.5f);
  EXPECT_GT(out->ease(0.5f), 0.5f);
  // The bounce first touches 1 at 1 / 2.75 of the time and falls back to 0.75 at 1.5 / 2.75.
  EXPECT_NEAR(bounce->ease(1.0f / 2.75f), 1.0f, 1e-5f);
  EXPECT_LT(bounce->ease(1.5f / 2.75f), 0.76f);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
  Action* a = node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  a->setTag(7);
  Action* b = node->runAction(RotateBy::create(1.0f, 60));
  // Tags need not be unique. Looking up or stopping by tag takes the action added first, and
  // stopAllActionsByTag() takes the rest.
  b->setTag(7);
  node->runAction(DelayTime::create(1.0f))->setTag(8);
  EXPECT_EQ(node->getActionByTag(7), a);
  EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
  node->stopActionByTag(7);
  EXPECT_EQ(node->getActionByTag(7), b);
  node->stopAllActionsByTag(7);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  node->stopAction(node->getActionByTag(8));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsMayRemoveTheirNodeAndStopEachOther) {
  int after = 0;
  RefPtr<Node> keep(node);  // the scene's reference goes with the removal
  node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                   CallFunc::create([&] { ++after; })));
  // The delay of 0.1 s ends on frame 6, so after five frames the node is still in place.
  h.step(5);
  EXPECT_EQ(node->getParent(), h.scene());
  h.step(1);
  EXPECT_EQ(node->getParent(), nullptr) << "removed on the frame its delay ends";
  EXPECT_EQ(after, 0) << "clean-up stopped the rest of the sequence";
  EXPECT_EQ(h.scene()->getChildrenCount(), 0u);

  // Held by nothing else, the node is freed inside its own action's step.
  Node* lone = Node::create();
  h.scene()->addChild(lone);
  // The scene holds the last reference, so `lone` must not be touched after the first step. The
  // endless rotation is still in the node's list at that moment, and the step has to get past it
  // too.
  lone->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { ++after; })));
  lone->runAction(RepeatForever::create(RotateBy::create(1, 10)));
  h.step(2);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(h.scene()->getChildrenCount(), 0u);

  // A callback that stops every action of its node, its own sequence included,
  // and runs a new one: the new one starts on the next frame.
  Node* n = Node::create();
  h.scene()->addChild(n);
  int later = 0;
  n->runAction(Sequence::create(CallFunc::create([&] {
                                  // The running sequence is stopped from inside its own callback
                                  // and has to stay alive until that returns. Adding 100 in the
                                  // second callback would show that it carried on.
                                  n->stopAllActions();
                                  n->runAction(CallFunc::create([&] { ++later; }));
                                }),
                                CallFunc::create([&] { later += 100; })));
  n->runAction(RepeatForever::create(RotateBy::create(0.5f, 10)));
  h.step(1);
  EXPECT_EQ(later, 0);
  h.step(1);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunIndependently) {
  Sequence* seq = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), DelayTime::create(0.5f));
  Node* other = Node::create();
  h.scene()->addChild(other);
  node->runAction(seq);
  // A running action keeps its progress and its target, so one object cannot serve two nodes. The
  // clone is taken after the original was started and must still begin from the start on its own
  // node.
  other->runAction(seq->clone());
  h.step(60);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
  EXPECT_NEAR(other->getPositionX(), 10, 1e-4);
  EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

}  // namespace
