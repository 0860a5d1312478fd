// Scheduler: keyed interval callbacks, repeats and delays, pausing, and
// callbacks that unschedule or schedule while the scheduler runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace qe;

namespace {

// Runs callbacks on a node in the harness's scene and counts the calls as frames are stepped by
// hand. The expected numbers rest on 60 steps per second, so 0.1 s is 6 frames. SetUp attaches a
// new node before each test, and callbacks capture test locals by reference, so they may only run
// while those locals live.
class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node = Node::create();
    h.scene()->addChild(node);
  }
  test::Harness h;
  Node* node = nullptr;
};

TEST_F(SchedulerTest, IntervalsRepeatsAndDelaysFireOnTheirFrames) {
  struct Case {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    // The repeat count excludes the first call, and a delay replaces the first interval: 0.25 s
    // gives frame 15, then 0.1 s later frame 21.
    std::vector<int> frames;  // frames (1-based) of the calls within 40 frames
  };
  const Case cases[] = {
      {"every frame", 0.0f, Scheduler::kRepeatForever, 0.0f, {1, 2, 3, 4, 5}},
      {"every 0.1 s", 0.1f, Scheduler::kRepeatForever, 0.0f, {6, 12, 18, 24, 30, 36}},
      {"twice more after the first", 0.1f, 2, 0.0f, {6, 12, 18}},
      {"delayed start", 0.1f, 1, 0.25f, {15, 21}},
      {"once after a delay", 0.0f, 0, 0.5f, {30}},
  };
  for (const Case& c : cases) {
    std::vector<int> frames;
    int frame = 0;
    node->schedule([&](float) { frames.push_back(frame); }, c.interval, c.repeat, c.delay, "k");
    for (frame = 1; frame <= 40; ++frame) h.step();
    // Frees the key for the next case; scheduling over a live key would keep this case's callback.
    node->unschedule("k");
    // The endless every-frame case fires 40 times, so only its first five calls are compared.
    if (c.interval == 0.0f && c.repeat == Scheduler::kRepeatForever) frames.resize(5);
    EXPECT_EQ(frames, c.frames) << c.name;
  }
}

TEST_F(SchedulerTest, LongRunsKeepTheirRhythm) {
  int calls = 0;
  node->schedule(
      [&](float dt) {
        ++calls;
        // The callback receives the interval, not the 1/60 s frame time.
        EXPECT_FLOAT_EQ(dt, 0.25f);
      },
      0.25f, "quarter");
  h.step(60 * 600);  // ten minutes
  // 600 s / 0.25 s = 2400; rounding that built up over the run would change the count.
  EXPECT_EQ(calls, 2400);
}

TEST_F(SchedulerTest, ACallbackMayUnscheduleItselfAndOthers) {
  std::vector<std::string> log;
  Node* other = Node::create();
  h.scene()->addChild(other);
  node->schedule(
      [&](float) {
        log.push_back("self");
        node->unschedule("self");
      },
      "self");
  node->schedule(
      [&](float) {
        log.push_back("killer");
        other->unschedule("victim");
        other->unscheduleUpdate();
      },
      "killer");
  other->schedule([&](float) { log.push_back("victim"); }, "victim");
  h.step(2);
  // The victim is removed in frame 1 before its turn, so it never logs; frame 2 runs only the
  // killer.
  EXPECT_EQ(log, (std::vector<std::string>{"self", "killer", "killer"}));
  EXPECT_FALSE(node->isScheduled("self"));
  EXPECT_TRUE(node->isScheduled("killer"));
}

TEST_F(SchedulerTest, ACallbackMayRescheduleItsKeyAndAddNewOnes) {
  int outer = 0, inner = 0;
  node->schedule(
      [&](float) {
        ++outer;
        // Must precede the schedule call, which on an existing key would change only the interval
        // and leave the outer callback in place.
        node->unschedule("outer");
        // A fresh entry under the same key and a new key: both first run next frame.
        node->schedule([&](float) { ++inner; }, "outer");
        node->schedule([&](float) { ++inner; }, "added");
      },
      "outer");
  h.step(1);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  h.step(1);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 2);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyChangesOnlyItsInterval) {
  int first = 0, second = 0;
  node->schedule([&](float) { ++first; }, 0.5f, "k");
  node->schedule([&](float) { ++second; }, 0.1f, "k");
  h.step(60);
  // 60 frames at the new 0.1 s interval give 10 calls; the old 0.5 s would give 2.
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 0);
}

TEST_F(SchedulerTest, PausedNodesWaitAndResume) {
  int calls = 0;
  node->schedule([&](float) { ++calls; }, "k");
  node->pause();
  h.step(5);
  EXPECT_EQ(calls, 0);
  node->resume();
  h.step(5);
  // Five, not ten: frames spent paused are not made up.
  EXPECT_EQ(calls, 5);
  node->unscheduleAllCallbacks();
  h.step(5);
  EXPECT_EQ(calls, 5);
}

}  // namespace
