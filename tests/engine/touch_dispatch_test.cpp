// Touch and key dispatch: scene-graph and fixed priorities, swallowing,
// claimed touches, unreachable nodes, touch clipping and the input queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ClippingRectangleNode.h"

#include "tests/support/Harness.h"

namespace qe {
namespace {

class TouchDispatchTest : public ::testing::Test {
 protected:
  Node* child(Node* parent, int z = 0) {
    Node* node = Node::create();
    parent->addChild(node, z);
    return node;
  }
  // A listener on node that logs "<name>:<phase>" and claims when `claims`.
  EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims = true,
                                     bool swallow = false) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
      log.push_back(name + ":began");
      return claims;
    };
    listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
    listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
    listener->onTouchCancelled = [this, name](Touch*, Event*) {
      log.push_back(name + ":cancelled");
    };
    if (node) { dispatcher->addEventListenerWithSceneGraphPriority(listener, node); }
    return listener;
  }
  void tap(const Vec2& at = Vec2(10, 10), int id = 0) {
    dispatcher->injectTouchBegan(id, at);
    dispatcher->injectTouchEnded(id, at);
    harness.step();
  }

  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  test::Harness harness;
  Scene* scene = harness.scene();
  std::vector<std::string> log;
};

TEST_F(TouchDispatchTest, FrontMostNodeFirstAsDrawn) {
  Node* back = child(scene, 0);
  Node* front = child(scene, 5);
  Node* behindParent = child(front, -1);  // drawn before its parent
  Node* onTopOfParent = child(front, 0);
  Node* laterSibling = child(scene, 0);  // same z as back, arrived later: drawn after back
  listen(back, "back");
  listen(front, "front");
  listen(behindParent, "behindParent");
  listen(onTopOfParent, "onTopOfParent");
  listen(laterSibling, "laterSibling");
  dispatcher->injectTouchBegan(0, Vec2(1, 1));
  harness.step();
  EXPECT_EQ(log,
            (std::vector<std::string>{"onTopOfParent:began", "front:began", "behindParent:began",
                                      "laterSibling:began", "back:began"}));
  // Raising a node's z-order moves it to the front.
  log.clear();
  back->setLocalZOrder(10);
  dispatcher->injectTouchBegan(1, Vec2(1, 1));
  harness.step();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "back:began");
}

TEST_F(TouchDispatchTest, FixedPrioritiesAroundTheSceneGraph) {
  Node* node = child(scene);
  listen(node, "graph");
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "after"), 1);
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "first"), -10);
  dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "second"), -1);
  dispatcher->injectTouchBegan(0, Vec2());
  harness.step();
  EXPECT_EQ(
      log, (std::vector<std::string>{"first:began", "second:began", "graph:began", "after:began"}));
}

TEST_F(TouchDispatchTest, SwallowingClaimStopsTheTouchAndOnlyClaimersFollowIt) {
  Node* bottom = child(scene, 0);
  Node* middle = child(scene, 1);
  Node* top = child(scene, 2);
  listen(bottom, "bottom");
  listen(middle, "middle", true, true);  // claims and swallows
  listen(top, "top", false, true);       // swallows only what it claims: lets this pass
  dispatcher->injectTouchBegan(0, Vec2(5, 5));
  dispatcher->injectTouchMoved(0, Vec2(6, 6));
  dispatcher->injectTouchEnded(0, Vec2(7, 7));
  dispatcher->injectTouchMoved(0, Vec2(8, 8));  // after the end: nobody
  harness.step();
  EXPECT_EQ(
      log, (std::vector<std::string>{"top:began", "middle:began", "middle:moved", "middle:ended"}));

  // Without swallowing every claimer follows the touch, front-most first.
  log.clear();
  dispatcher->reset();
  listen(bottom, "bottom");
  listen(middle, "middle");
  dispatcher->injectTouchBegan(3, Vec2());
  dispatcher->injectTouchCancelled(3, Vec2());
  harness.step();
  EXPECT_EQ(log, (std::vector<std::string>{"middle:began", "bottom:began", "middle:cancelled",
                                           "bottom:cancelled"}));
}

TEST_F(TouchDispatchTest, TouchCarriesItsIdAndLocations) {
  Node* node = child(scene);
  auto* listener = EventListenerTouchOneByOne::create();
  std::vector<Vec2> seen;
  int id = -1;
  listener->onTouchBegan = [&](Touch* t, Event*) {
    id = t->getID();
    return true;
  };
  listener->onTouchMoved = [&](Touch* t, Event*) {
    seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation()};
  };
  dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
  dispatcher->injectTouchBegan(2, Vec2(10, 20));
  dispatcher->injectTouchMoved(2, Vec2(11, 21));
  dispatcher->injectTouchMoved(2, Vec2(15, 25));
  harness.step();
  EXPECT_EQ(id, 2);
  EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(15, 25), Vec2(11, 21), Vec2(10, 20)}));
  EXPECT_TRUE(dispatcher->isTouchDown(2));
}

TEST_F(TouchDispatchTest, UnreachableNodesGetNothing) {
  Node* hidden = child(scene);
  hidden->setVisible(false);
  Node* parent = child(scene);
  Node* underHidden = child(parent);
  parent->setVisible(false);
  Node* detached = Node::create();  // never added to the scene
  Node* removed = child(scene);
  RefPtr<Node> keepRemoved(removed);
  Node* shown = child(scene);
  listen(hidden, "hidden");
  listen(underHidden, "underHidden");
  listen(detached, "detached");
  listen(removed, "removed");
  listen(shown, "shown");
  removed->removeFromParent();
  tap();
  EXPECT_EQ(log, (std::vector<std::string>{"shown:began", "shown:ended"}));

  // A claimed touch whose node disappears mid-gesture reaches it no more.
  log.clear();
  dispatcher->injectTouchBegan(0, Vec2());
  harness.step();
  shown->setVisible(false);
  dispatcher->injectTouchEnded(0, Vec2());
  harness.step();
  EXPECT_EQ(log, (std::vector<std::string>{"shown:began"}));
}

TEST_F(TouchDispatchTest, ForgottenNodeIsReleasedAndItsListenerDropped) {
  Node* node = child(scene);
  auto* listener = listen(node, "gone");
  RefPtr<EventListener> keepListener(listener);
  node->removeFromParent();  // nothing else holds it once the frame's pool drains
  harness.step();
  harness.step();
  EXPECT_FALSE(dispatcher->hasListener(listener));
  EXPECT_EQ(listener->getAssociatedNode(), nullptr);
}

// A node that reports its destruction.
class Tracked : public Node {
 public:
  static Tracked* create(bool* gone) { return initialized(new Tracked(gone), &Node::init); }
  ~Tracked() override { *_gone = true; }

 private:
  explicit Tracked(bool* gone) : _gone(gone) {}
  bool* _gone;
};

// A listened node that nothing but the dispatcher holds any more, outside the
// running scene, is destroyed at a later delivery however it got there; one
// still held elsewhere keeps its listeners. The scene is otherwise idle, as
// on a title screen: no other node comes or goes.
TEST_F(TouchDispatchTest, AbandonedNodesAreDestroyedAtALaterDelivery) {
  struct Case {
    const char* name;
    // Leaves node abandoned, or not yet when holds is set: releasing it then
    // abandons it. Without it, the node never enters the scene and is held.
    std::function<void(Node* node, RefPtr<Node>& holds)> leave;
    int listeners;
  };
  const Case cases[] = {
      {"removed and forgotten", [](Node* node, RefPtr<Node>&) { node->removeFromParent(); }, 1},
      {"with two listeners", [](Node* node, RefPtr<Node>&) { node->removeFromParent(); }, 2},
      {"released frames after it left",
       [](Node* node, RefPtr<Node>& holds) {
         holds = node;
         node->removeFromParent();
       },
       1},
      {"its parent removed and forgotten",
       [](Node* node, RefPtr<Node>&) { node->getParent()->removeFromParent(); }, 1},
      {"left, came back, left and was released",
       [this](Node* node, RefPtr<Node>& holds) {
         holds = node;
         Node* parent = node->getParent();
         node->removeFromParent();
         harness.step(2);
         parent->addChild(node);
         harness.step(2);
         holds.reset();
         harness.step(2);
         holds = node;
         node->removeFromParent();
       },
       1},
      {"never in a scene", nullptr, 1},  // held from the start, then released
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool gone = false;
    Node* group = child(scene);  // outlives the case, whatever it removes below it
    Node* parent = child(group);
    Tracked* node = Tracked::create(&gone);
    RefPtr<Node> holds;
    if (c.leave)
      parent->addChild(node);
    else
      holds = node;
    std::vector<EventListener*> listeners;
    for (int i = 0; i < c.listeners; ++i) listeners.push_back(listen(node, c.name));
    std::vector<RefPtr<EventListener>> keepListeners(listeners.begin(), listeners.end());
    harness.step(2);  // the pool lets go of everything made above
    if (c.leave) c.leave(node, holds);
    harness.step(5);
    if (holds) {
      EXPECT_FALSE(gone) << "destroyed while still held";
      for (EventListener* l : listeners) EXPECT_TRUE(dispatcher->hasListener(l));
      holds.reset();
      harness.step(2);
    }
    EXPECT_TRUE(gone);
    for (EventListener* l : listeners) {
      EXPECT_FALSE(dispatcher->hasListener(l));
      EXPECT_EQ(l->getAssociatedNode(), nullptr);
    }
    group->removeFromParent();
  }
}

// The call order is kept between changes; every change that can reorder,
// hide or show a listener is seen at the next touch, made after the order
// was last used. Listeners claim nothing, so each is asked in turn.
TEST_F(TouchDispatchTest, CallOrderFollowsEveryChangeMadeAfterItWasUsed) {
  Node* groupA = child(scene, 0);
  Node* groupB = child(scene, 1);
  Node* a = child(groupA);
  Node* b = child(groupB);
  EventListener* onA = listen(a, "a", false);
  listen(b, "b", false);
  RefPtr<Node> keepA(groupA);
  EventListener* second = nullptr;
  ClippingRectangleNode* clip = nullptr;
  struct Step {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> expected;  // who is asked about a touch at (10, 10)
  };
  const Step steps[] = {
      {"none", [] {}, {"b", "a"}},
      {"a group raised", [&] { groupA->setLocalZOrder(2); }, {"a", "b"}},
      {"a group hidden", [&] { groupA->setVisible(false); }, {"b"}},
      {"b's group raised while a's is hidden", [&] { groupB->setLocalZOrder(3); }, {"b"}},
      {"shown again", [&] { groupA->setVisible(true); }, {"b", "a"}},
      {"moved behind a",
       [&] {
         RefPtr<Node> keep(b);
         b->removeFromParent();
         groupA->addChild(b, -1);
       },
       {"a", "b"}},
      {"moved in front of a", [&] { b->setLocalZOrder(1); }, {"b", "a"}},
      {"a second listener on a", [&] { second = listen(a, "a2", false); }, {"b", "a", "a2"}},
      {"a disabled", [&] { onA->setEnabled(false); }, {"b", "a2"}},
      {"a enabled, its second listener removed",
       [&] {
         onA->setEnabled(true);
         dispatcher->removeEventListener(second);
       },
       {"b", "a"}},
      {"a fixed priority",
       [&] { dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "fixed", false), -1); },
       {"fixed", "b", "a"}},
      {"a group out of the scene", [&] { groupA->removeFromParent(); }, {"fixed"}},
      {"back in it", [&] { scene->addChild(groupA, 0); }, {"fixed", "b", "a"}},
      {"an unrelated node in front", [&] { child(scene, 9); }, {"fixed", "b", "a"}},
      {"a clipped away from the touch",
       [&] {
         clip = ClippingRectangleNode::create(Rect(50, 50, 10, 10));
         groupA->addChild(clip);
         RefPtr<Node> keep(a);
         a->removeFromParent();
         clip->addChild(a);
       },
       {"fixed", "b"}},
      {"the clip region moved over the touch",
       [&] { clip->setPosition(Vec2(-45, -45)); },
       {"fixed", "b", "a"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    log.clear();
    dispatcher->injectTouchBegan(0, Vec2(10, 10));
    dispatcher->injectTouchCancelled(0, Vec2(10, 10));
    harness.step();
    std::vector<std::string> asked;
    for (const std::string& entry : log) {
      if (entry.size() > 6 && entry.compare(entry.size() - 6, 6, ":began") == 0)
        asked.push_back(entry.substr(0, entry.size() - 6));
    }
    EXPECT_EQ(asked, step.expected);
  }
}

// Far more listening nodes than the dispatcher's slot table has slots, so
// nodes share slots: removing the listeners of some leaves every other one
// reachable, in draw order, a node with one listener left included.
TEST_F(TouchDispatchTest, ManyListeningNodesStayReachableAfterOthersLeave) {
  constexpr int kNodes = 3000;
  std::vector<EventListener*> listeners;
  std::vector<Node*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    Node* node = child(scene);
    nodes.push_back(node);
    listeners.push_back(listen(node, std::to_string(i), false));
  }
  EventListener* extra = listen(nodes[1], "extra", false);
  for (int i = 0; i < kNodes; i += 2) dispatcher->removeEventListener(listeners[i]);
  dispatcher->removeEventListener(extra);
  tap();
  std::vector<std::string> expected;
  for (int i = kNodes - 1; i >= 1; i -= 2) expected.push_back(std::to_string(i) + ":began");
  EXPECT_EQ(log, expected);
}

TEST_F(TouchDispatchTest, ListenerRemovedDuringDispatchIsNotCalledAgain) {
  Node* a = child(scene, 1);
  Node* b = child(scene, 0);
  EventListenerTouchOneByOne* second = listen(b, "b");
  auto* first = EventListenerTouchOneByOne::create();
  first->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("a:began");
    dispatcher->removeEventListener(second);
    return false;
  };
  dispatcher->addEventListenerWithSceneGraphPriority(first, a);
  tap();
  EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(TouchDispatchTest, ClippingNodeHidesItsChildrenFromTouchesOutsideItsRegion) {
  auto* clip = ClippingRectangleNode::create(Rect(0, 0, 100, 50));
  clip->setPosition(Vec2(100, 100));
  scene->addChild(clip, 1);
  Node* inside = child(clip);
  Node* below = child(scene, 0);
  listen(inside, "clipped");
  listen(below, "below");
  tap(Vec2(150, 125));  // inside the region
  EXPECT_EQ(log, (std::vector<std::string>{"clipped:began", "below:began", "clipped:ended",
                                           "below:ended"}));
  log.clear();
  tap(Vec2(150, 175));  // above the region
  EXPECT_EQ(log, (std::vector<std::string>{"below:began", "below:ended"}));

  // The region turns and scales with the node.
  log.clear();
  clip->setAnchorPoint(Vec2::ZERO);
  clip->setRotation(90);  // clockwise: the 100-unit side now points down from (100, 100)
  tap(Vec2(125, 40));
  EXPECT_EQ(log.front(), "clipped:began");
  log.clear();
  tap(Vec2(150, 125));
  EXPECT_EQ(log.front(), "below:began");
  log.clear();
  clip->setClippingEnabled(false);
  tap(Vec2(150, 125));
  EXPECT_EQ(log.front(), "clipped:began");
}

TEST_F(TouchDispatchTest, InputWaitsForTheInputPhaseOfTheNextFrame) {
  Node* node = child(scene);
  listen(node, "n");
  dispatcher->injectTouchBegan(0, Vec2());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(dispatcher->queuedCount(), 1u);
  harness.step();
  EXPECT_EQ(log, (std::vector<std::string>{"n:began"}));
  EXPECT_EQ(dispatcher->queuedCount(), 0u);
}

TEST_F(TouchDispatchTest, NewTouchWithAnIdStillDownCancelsTheOldOne) {
  Node* node = child(scene);
  listen(node, "n");
  dispatcher->injectTouchBegan(0, Vec2());
  dispatcher->injectTouchBegan(0, Vec2(3, 3));
  harness.step();
  EXPECT_EQ(log, (std::vector<std::string>{"n:began", "n:cancelled", "n:began"}));
}

TEST_F(TouchDispatchTest, BackKeyReachesKeyboardListenersOnReachableNodes) {
  Node* shown = child(scene);
  Node* hidden = child(scene);
  hidden->setVisible(false);
  std::vector<int> released;
  for (Node* node : {shown, hidden}) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&released, node, shown](EventKeyboard::KeyCode key, Event*) {
      released.push_back(node == shown ? static_cast<int>(key) : -1);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, node);
  }
  dispatcher->injectKeyReleased(EventKeyboard::KeyCode::KEY_BACK);
  harness.step();
  EXPECT_EQ(released, (std::vector<int>{6}));
}

}  // namespace
}  // namespace qe
