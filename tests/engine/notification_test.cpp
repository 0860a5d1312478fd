// NotificationCenter: observe, post with boxed objects, remove, and changes
// to the observers while a notification is being posted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"

using namespace qe;

namespace {

// Drives the shared NotificationCenter with small lambdas that write to a log or a counter, then
// compares what they wrote with the expected calls and their order. An observer is known by a
// target address plus a name, and it casts the posted Ref itself. The center outlives a test while
// the lambdas refer to that test's locals, so TearDown empties it before another test can post.
class NotificationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    center->removeAll();
    AutoreleasePool::getInstance().clear();
  }
  NotificationCenter* center = NotificationCenter::getInstance();
  // Just their addresses count, as identities to register and remove by; the values are never
  // read.
  int a = 0, b = 0, c = 0;  // targets
};

TEST_F(NotificationTest, ObserversReceiveTheirNamesAndBoxedObjects) {
  std::vector<std::string> log;
  center->addObserver(&a, "bannerLoad", [&](Ref* o) {
    // to_string gives "50.000000" for 50.0f, and the first four characters make "50.0".
    log.push_back("a:" + std::to_string(static_cast<Float*>(o)->getValue()).substr(0, 4));
  });
  center->addObserver(&b, "bannerLoad", [&](Ref*) { log.push_back("b"); });
  center->addObserver(&b, "other", [&](Ref* o) { log.push_back(o ? "other:obj" : "other:null"); });
  center->addObserver(&a, "bannerLoad", [&](Ref*) { log.push_back("duplicate"); });  // ignored
  EXPECT_EQ(center->observerCount(), 3u);

  center->postNotification("bannerLoad", Float::create(50.0f));
  center->postNotification("other");
  center->postNotification("nobody listens");
  EXPECT_EQ(log, (std::vector<std::string>{"a:50.0", "b", "other:null"}));

  ValueMap dict{{"reward", Value(10)}};
  int reward = 0;
  center->addObserver(&c, "dict", [&](Ref* o) {
    reward = static_cast<Dictionary*>(o)->getValue().at("reward").asInt();
  });
  center->postNotification("dict", Dictionary::create(dict));
  EXPECT_EQ(reward, 10);
}

TEST_F(NotificationTest, RemovingOneOrAllOfATarget) {
  int calls = 0;
  center->addObserver(&a, "x", [&](Ref*) { ++calls; });
  center->addObserver(&a, "y", [&](Ref*) { ++calls; });
  // Adds 100 where a's handlers add 1, so the total also tells who ran: 100 is b alone, 101 would
  // mean a's "x" was still there.
  center->addObserver(&b, "x", [&](Ref*) { calls += 100; });
  center->removeObserver(&a, "x");
  EXPECT_FALSE(center->hasObserver(&a, "x"));
  center->postNotification("x");
  EXPECT_EQ(calls, 100);
  EXPECT_EQ(center->removeAllObservers(&a), 1);
  EXPECT_EQ(center->removeAllObservers(&a), 0);
  center->postNotification("y");
  EXPECT_EQ(calls, 100);
}

TEST_F(NotificationTest, ChangesDuringAPostNeverCrashIt) {
  std::vector<std::string> log;
  // a removes b (later in line) and itself, and adds c: b is not called, c waits for the next post.
  center->addObserver(&a, "n", [&](Ref*) {
    log.push_back("a");
    center->removeObserver(&b, "n");
    center->removeAllObservers(&a);
    // By now this handler has removed itself but still uses its captures, so the center must not
    // destroy a running callback before it returns.
    center->addObserver(&c, "n", [&](Ref*) { log.push_back("c"); });
  });
  center->addObserver(&b, "n", [&](Ref*) { log.push_back("b"); });
  center->postNotification("n");
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  center->postNotification("n");
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));

  // An observer that destroys the whole list, and a re-entrant post.
  log.clear();
  center->removeAll();
  center->addObserver(&a, "m", [&](Ref*) {
    log.push_back("a");
    center->postNotification("inner");
    // b is still in line for "m" when this empties the list, and the post must skip it; "inner"
    // was posted just before, so its observer has already run.
    center->removeAll();
  });
  center->addObserver(&b, "m", [&](Ref*) { log.push_back("b"); });
  center->addObserver(&b, "inner", [&](Ref*) { log.push_back("inner"); });
  center->postNotification("m");
  EXPECT_EQ(log, (std::vector<std::string>{"a", "inner"}));
  EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationTest, ThePostedObjectOutlivesAHandlerThatDropsIt) {
  String* text = String::create("kept");
  text->retain();
  AutoreleasePool::getInstance().clear();  // now only our reference holds it
  std::string seen;
  center->addObserver(&a, "s", [&](Ref* o) { o->release(); });  // drops our reference
  // Runs after a's handler has given up the last outside reference, so the string can be read here
  // only if the post holds a reference of its own until the observers are done.
  center->addObserver(&b, "s", [&](Ref* o) { seen = static_cast<String*>(o)->getValue(); });
  center->postNotification("s", text);
  EXPECT_EQ(seen, "kept");
}

}  // namespace
