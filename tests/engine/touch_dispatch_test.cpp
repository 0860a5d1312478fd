// Touch and key dispatch: scene-graph and fixed priorities, swallowing,
// claimed touches, unreachable nodes, touch clipping and the input queue.
#include <gtest/gtest.h>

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
