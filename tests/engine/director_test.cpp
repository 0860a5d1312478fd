// Director: the order of a frame's phases, the posted-task queue across
// threads, frame hooks, stopped animation, scene replacement and the design
// resolution policies.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Limits.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace qe;

namespace {

// Checks the Director's frame loop, from posted tasks through hooks, actions and updates to
// rendering, along with scene changes, resolution policies and the fixed clock. Each test creates
// a Harness, which supplies a running scene and steps frames, and reads back logs, counters or
// Director getters. The Director is a singleton, so tests remove the hooks they add, as those
// capture locals by reference. The node class declared here writes to a test's log when its update
// runs.
class Logger : public Node {
 public:
  static Logger* create(std::vector<std::string>* log) {
    auto* n = new Logger();
    n->_log = log;
    n->init();
    n->autorelease();
    return n;
  }
  void update(float) override { _log->push_back("update"); }

 private:
  // Borrowed from the test, which owns the log; create() sets it before the node can be scheduled.
  std::vector<std::string>* _log = nullptr;
};

TEST(Director, AFrameRunsItsPhasesInOrder) {
  test::Harness h;
  Director* d = Director::getInstance();
  std::vector<std::string> log;
  // The hooks are added in the reverse of their phase order, so the expected log can only come
  // from the phases and not from the order of registration.
  int render = d->addFrameHook(FramePhase::Render, [&](float) { log.push_back("render"); });
  int physics = d->addFrameHook(FramePhase::Physics, [&](float) { log.push_back("physics"); });
  int input = d->addFrameHook(FramePhase::Input, [&](float) { log.push_back("input"); });
  Logger* n = Logger::create(&log);
  h.scene()->addChild(n);
  n->scheduleUpdate();
  n->schedule([&](float) { log.push_back("selector"); }, "k");
  n->runAction(CallFunc::create([&] { log.push_back("action"); }));
  d->postToMainThread([&] { log.push_back("posted"); });
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "input", "action", "physics", "update",
                                           "selector", "render"}));
  // The lambdas refer to the local log, so they must not stay behind in the Director.
  for (int id : {render, physics, input}) d->removeFrameHook(id);
}

TEST(Director, TasksPostedFromOtherThreadsRunOnTheEngineThreadInOrder) {
  test::Harness h;
  Director* d = Director::getInstance();
  const std::thread::id engine = std::this_thread::get_id();
  std::vector<int> seen;
  std::atomic<bool> wrongThread{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 250; ++i) {
        d->postToMainThread([&, t, i] {
          if (std::this_thread::get_id() != engine) wrongThread = true;
          // No lock is needed, as the tasks run one after another on the engine thread. The number
          // keeps both sources: 2017 is task 17 of thread 2.
          seen.push_back(t * 1000 + i);
        });
      }
    });
  }
  // After the joins all 4 * 250 = 1000 tasks are queued, so the counts below are exact.
  for (std::thread& th : threads) th.join();
  EXPECT_TRUE(seen.empty()) << "nothing runs before the next tick";
  EXPECT_EQ(d->postedCount(), 1000u);
  // A frame runs at most its share; the rest wait for the next frames, none lost.
  const std::size_t share = limits::kMaxPostedTasksPerFrame;
  std::size_t frames = 0;
  // The bound on frames ends the loop if the queue ever stops moving, so a failure shows up as a
  // failed check and not as a hang.
  while (seen.size() < 1000u && frames < 1000u) {
    const std::size_t before = seen.size();
    h.step();
    ++frames;
    // Each frame runs a full share, except the last, which runs what is left.
    EXPECT_EQ(seen.size() - before, std::min<std::size_t>(share, 1000u - before));
  }
  ASSERT_EQ(seen.size(), 1000u);
  // Division rounded up: with a share of 300, say, (1000 + 299) / 300 = 4 frames, the last one
  // running 100 tasks.
  EXPECT_EQ(frames, (1000u + share - 1) / share);
  EXPECT_EQ(d->postedCount(), 0u);
  EXPECT_FALSE(wrongThread);
  // Each thread's tasks keep their order.
  std::vector<int> last(4, -1);
  // v / 1000 gives the thread and v % 1000 its task index. Threads may interleave freely, but
  // within one thread the index has to rise.
  for (int v : seen) {
    EXPECT_GT(v % 1000, last[v / 1000]);
    last[v / 1000] = v % 1000;
  }
  // A task posted by a task waits for the following frame.
  int later = 0;
  // The first step runs the outer task, which only queues the inner one; the second step runs
  // that. Otherwise a task that keeps posting itself could hold a frame forever.
  d->postToMainThread([&] { d->postToMainThread([&] { ++later; }); });
  h.step();
  EXPECT_EQ(later, 0);
  h.step();
  EXPECT_EQ(later, 1);
}

TEST(Director, HooksAddedOrRemovedWhileRunningTakeEffectCleanly) {
  test::Harness h;
  Director* d = Director::getInstance();
  std::vector<std::string> log;
  int second = 0;
  int added = 0;
  // Runs before "second" and removes it in the same pass, so "second" never gets its turn. In the
  // next frame it removes the same id again, which must do no harm.
  int first = d->addFrameHook(FramePhase::Input, [&](float) {
    log.push_back("first");
    d->removeFrameHook(second);
    // The id doubles as a flag, so the hook is added only once.
    if (!added) added = d->addFrameHook(FramePhase::Input, [&](float) { log.push_back("added"); });
  });
  second = d->addFrameHook(FramePhase::Input, [&](float) { log.push_back("second"); });
  h.step(2);
  // Frame one logs just "first", because a hook added during the pass waits for the next frame.
  // Frame two logs "first" and "added".
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
  d->removeFrameHook(first);
  d->removeFrameHook(added);
}

TEST(Director, StoppedAnimationRunsPostedTasksButNotTheWorld) {
  test::Harness h;
  Director* d = Director::getInstance();
  Node* n = Node::create();
  h.scene()->addChild(n);
  // 60 units in one second is one unit per frame at 60 frames a second, so the 10 frames after the
  // restart should move the node by 10.
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  int hooks = 0, posted = 0;
  int id = d->addFrameHook(FramePhase::Render, [&](float) { ++hooks; });
  d->stopAnimation();
  d->postToMainThread([&] { ++posted; });
  Node::create();  // autoreleased: the pool still drains
  h.step(10);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(hooks, 0);
  EXPECT_EQ(n->getPositionX(), 0);
  // Ticks while stopped do not count as frames, so the total after the restart is 10 and not 20.
  EXPECT_EQ(d->getTotalFrames(), 0u);
  EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
  d->startAnimation();
  h.step(10);
  EXPECT_EQ(hooks, 10);
  EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
  EXPECT_EQ(d->getTotalFrames(), 10u);
  d->removeFrameHook(id);
}

TEST(Director, ReplaceSceneSwapsAtTheNextTick) {
  test::Harness h;
  Director* d = Director::getInstance();
  Scene* old = h.scene();
  Node* oldChild = Node::create();
  old->addChild(oldChild);
  int oldCalls = 0;
  oldChild->schedule([&](float) { ++oldCalls; }, "k");
  Scene* next = Scene::create();
  d->replaceScene(next);
  // The swap is only requested here. Code still running in the current frame keeps its scene until
  // the next tick.
  EXPECT_EQ(d->getRunningScene(), old);
  h.step();
  EXPECT_EQ(d->getRunningScene(), next);
  EXPECT_TRUE(next->isRunning());
  EXPECT_EQ(oldCalls, 0) << "the old scene is cleaned up before the frame's updates";
}

TEST(Director, DesignResolutionPolicies) {
  // The frame is in window pixels, the visible size in design units; the scales convert from the
  // second to the first.
  struct Case {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    float scaleX, scaleY;
  };
  // The design size is 320 x 480. Fixed width at 800 x 600 scales by 800 / 320 = 2.5 and leaves
  // 600 / 2.5 = 240 units of height. Fixed height scales by 960 / 480 = 2 and shows 1000 / 2 = 500
  // units of width. Exact fit scales each axis on its own, 2 and 1. Show all takes the smaller of
  // 640 / 320 = 2 and 1136 / 480 = 2.37, so the whole design area fits.
  const Case cases[] = {
      {"fixed width, tall phone", {640, 1136}, ResolutionPolicy::FIXED_WIDTH, {320, 568}, 2, 2},
      {"fixed width, 2:3", {640, 960}, ResolutionPolicy::FIXED_WIDTH, {320, 480}, 2, 2},
      {"fixed width, wide window",
       {800, 600},
       ResolutionPolicy::FIXED_WIDTH,
       {320, 240},
       2.5f,
       2.5f},
      {"fixed height", {1000, 960}, ResolutionPolicy::FIXED_HEIGHT, {500, 480}, 2, 2},
      {"exact fit", {640, 480}, ResolutionPolicy::EXACT_FIT, {320, 480}, 2, 1},
      {"show all", {640, 1136}, ResolutionPolicy::SHOW_ALL, {320, 480}, 2, 2},
  };
  test::Harness h;
  Director* d = Director::getInstance();
  for (const Case& c : cases) {
    d->setFrameSize(c.frame.width, c.frame.height);
    d->setDesignResolutionSize(320, 480, c.policy);
    EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-3) << c.name;
    EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-3) << c.name;
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO) << c.name;
    EXPECT_FLOAT_EQ(d->getScaleX(), c.scaleX) << c.name;
    EXPECT_FLOAT_EQ(d->getScaleY(), c.scaleY) << c.name;
  }
  d->setFrameSize(640, 1136);
  d->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
  d->setContentScaleFactor(0.5f);
  EXPECT_EQ(d->getWinSize(), Size(320, 568));
  // The size in pixels is the design size times the content scale factor, 320 * 0.5 = 160 and 568
  // * 0.5 = 284. The viewport stays in window pixels and ignores that factor.
  EXPECT_EQ(d->getWinSizeInPixels(), Size(160, 284));
  EXPECT_EQ(d->getViewportRect(), Rect(0, 0, 640, 1136));
  // Show-all letterboxes: the scene is centred in the window.
  d->setDesignResolutionSize(320, 480, ResolutionPolicy::SHOW_ALL);
  // The scene is 480 * 2 = 960 pixels high, which leaves 1136 - 960 = 176, or 88 below and 88
  // above.
  EXPECT_EQ(d->getViewportRect(), Rect(0, 88, 640, 960));
  // Nonsense sizes are refused, the last good ones stay.
  d->setFrameSize(0, 100);
  // The pair is refused as a whole: the valid height of 100 is not taken over either.
  EXPECT_EQ(d->getFrameSize(), Size(640, 1136));
}

TEST(Director, HarnessFramesMoveTheFixedClock) {
  test::HarnessOptions options;
  options.now = 1000;
  options.millis = 5000;
  test::Harness h(options);
  EXPECT_EQ(Clock::now(), 1000);
  // 59 / 60 of a second is 983.33 ms, so 983 whole milliseconds have passed and now() has not
  // reached the next second.
  h.step(59);
  EXPECT_EQ(Clock::millis(), 5000 + 983);  // 59 frames of 16.67 ms, fractions carried
  EXPECT_EQ(Clock::now(), 1000);
  // The carried fractions complete the second here: exactly 1000 ms in 60 frames, with no drift
  // from rounding each frame.
  h.step(1);
  EXPECT_EQ(Clock::millis(), 6000);
  EXPECT_EQ(Clock::now(), 1001);
  h.stepSeconds(2.0f);
  // 60 frames from the two steps above plus 2 * 60 = 120.
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 180u);
  EXPECT_EQ(Clock::now(), 1003);
}

TEST(Director, PurgeReturnsToAFreshState) {
  Director* d = Director::getInstance();
  {
    test::Harness h;
    Node* n = Node::create();
    h.scene()->addChild(n);
    // This action never ends by itself, so only the purge can bring the number of targets back to
    // 0.
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    n->scheduleUpdate();
    // Differs from the default of 1/60, so the check after the block can tell that it was
    // restored.
    d->setAnimationInterval(1.0f / 30.0f);
    h.step(3);
    EXPECT_EQ(d->getTotalFrames(), 3u);
  }
  // The harness was destroyed at the end of the block, and the Director must be back in its
  // initial state with no explicit purge in this test.
  EXPECT_EQ(d->getRunningScene(), nullptr);
  EXPECT_EQ(d->getTotalFrames(), 0u);
  EXPECT_FLOAT_EQ(d->getAnimationInterval(), 1.0f / 60.0f);
  EXPECT_EQ(d->getActionManager()->getNumberOfTargets(), 0u);
}

}  // namespace
