// Scene graph: transforms, conversions, z-order, opacity/colour cascading,
// removal with and without clean-up, and the life cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace qe;

namespace {

// The tolerance absorbs float error from the rotations, and the label tells which case failed when
// many share one loop.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// One row holds a node's settings and a pair of matching points. The pair is checked in both
// directions, so the scales must not be zero or there would be no inverse.
struct TransformCase {
  const char* name;
  Vec2 position;
  Vec2 anchor;
  Size size;
  float scaleX, scaleY, rotation;
  // When set, position places the bottom-left corner instead of the anchor, while scale and
  // rotation still pivot about the anchor.
  bool ignoreAnchor;
  Vec2 local;     // a point in the node's content space
  Vec2 expected;  // where it lands in the parent's space
};

TEST(NodeTransform, LocalPointsLandWhereTheGeometrySays) {
  // A point is taken relative to the anchor, scaled, turned clockwise, then moved. For the corner
  // scaled by (2, 3): (0, 0) less the anchor (10, 5) is (-10, -5), scaled (-20, -15), plus (100,
  // 50) gives (80, 35). With the anchor ignored and a 180 degree turn, the anchor lies at (110,
  // 55) and the corner's offset becomes (10, 5), giving (120, 60).
  const TransformCase cases[] = {
      {"identity", {0, 0}, {0, 0}, {10, 10}, 1, 1, 0, false, {3, 4}, {3, 4}},
      {"position places the anchor",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       1,
       1,
       0,
       false,
       {10, 5},
       {100, 50}},
      {"bottom-left corner with centre anchor",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       1,
       1,
       0,
       false,
       {0, 0},
       {90, 45}},
      {"scale about the anchor",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       2,
       3,
       0,
       false,
       {0, 0},
       {80, 35}},
      {"negative x scale flips",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       -1,
       1,
       0,
       false,
       {0, 0},
       {110, 45}},
      {"negative y scale flips", {0, 0}, {0, 0}, {20, 10}, 1, -1, 0, false, {2, 3}, {2, -3}},
      {"90 degrees is clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
      {"90 degrees: up turns right", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {0, 1}, {1, 0}},
      {"rotation about the anchor",
       {50, 50},
       {0.5f, 0.5f},
       {10, 10},
       1,
       1,
       180,
       false,
       {0, 0},
       {55, 55}},
      {"-90 is counter-clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, -90, false, {1, 0}, {0, 1}},
      {"scale then rotate", {0, 0}, {0, 0}, {10, 10}, 2, 1, 90, false, {1, 0}, {0, -2}},
      {"ignore anchor: position is the corner",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       1,
       1,
       0,
       true,
       {0, 0},
       {100, 50}},
      {"ignore anchor: still pivots about it",
       {100, 50},
       {0.5f, 0.5f},
       {20, 10},
       1,
       1,
       180,
       true,
       {0, 0},
       {120, 60}},
  };
  test::Harness h;
  for (const TransformCase& c : cases) {
    Node* n = Node::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    expectNear(n->getNodeToParentTransform().apply(c.local), c.expected, c.name);
    // The inverse takes it back.
    expectNear(n->getParentToNodeTransform().apply(c.expected), c.local, c.name);
  }
}

TEST(NodeTransform, NestedParentsComposeAndConvertBothWays) {
  test::Harness h;
  Node* outer = Node::create();
  outer->setPosition(100, 100);
  outer->setScale(2.0f);
  Node* inner = Node::create();
  inner->setPosition(10, 0);
  inner->setRotation(90);
  Node* leaf = Node::create();
  leaf->setContentSize(Size(4, 2));
  leaf->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  leaf->setPosition(0, 5);
  h.scene()->addChild(outer);
  outer->addChild(inner);
  inner->addChild(leaf);

  // leaf's anchor (2,1) sits at inner (0,5) -> rotated clockwise -> (5,0) -> +(10,0) -> outer (15,0) -> x2 +100.
  expectNear(leaf->convertToWorldSpaceAR(Vec2::ZERO), Vec2(130, 100), "anchor in world");
  // The leaf is 4 x 2 with a middle anchor, so (2, 1) from the corner and zero from the anchor are
  // the same point.
  expectNear(leaf->convertToWorldSpace(Vec2(2, 1)), Vec2(130, 100), "same point from the corner");
  expectNear(leaf->convertToNodeSpace(Vec2(130, 100)), Vec2(2, 1), "back to node space");
  expectNear(leaf->convertToNodeSpaceAR(Vec2(130, 100)), Vec2(0, 0), "back, from the anchor");
  // One unit up in the leaf turns right (clockwise) and doubles.
  expectNear(leaf->convertToWorldSpace(Vec2(2, 2)), Vec2(132, 100),
             "rotation and scale of the parents");

  // Moving an ancestor moves the world position; the leaf's own revision stays.
  auto revision = leaf->getTransformRevision();
  outer->setPosition(0, 0);
  // The anchor is still at (15, 0) in outer; doubled and with no offset left, that is (30, 0).
  expectNear(leaf->convertToWorldSpaceAR(Vec2::ZERO), Vec2(30, 0), "after moving the root");
  // The revision covers a node's own transform only. Anything that keeps a world position has to
  // look at the ancestors' revisions as well.
  EXPECT_EQ(leaf->getTransformRevision(), revision);
  leaf->setPositionX(1);
  EXPECT_NE(leaf->getTransformRevision(), revision);
}

TEST(NodeTransform, BoundingBoxIsTheHullInTheParent) {
  test::Harness h;
  Node* n = Node::create();
  n->setContentSize(Size(20, 10));
  n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  n->setPosition(50, 50);
  Rect box = n->getBoundingBox();
  EXPECT_FLOAT_EQ(box.getMinX(), 40);
  EXPECT_FLOAT_EQ(box.getMaxY(), 55);
  // A quarter turn swaps the hull's width and height, and its middle stays on the anchor at 50.
  n->setRotation(90);
  box = n->getBoundingBox();
  EXPECT_NEAR(box.size.width, 10, 1e-4);
  EXPECT_NEAR(box.size.height, 20, 1e-4);
  EXPECT_NEAR(box.getMidX(), 50, 1e-4);
}

// Records visits into a shared log.
class Probe : public Node {
 public:
  // The fields are filled before init, and the result is autoreleased, so a caller who wants to
  // keep a probe must add it to a parent or retain it. The log is borrowed, not owned, and has to
  // outlive the last draw or update.
  static Probe* create(std::string id, std::vector<std::string>* log) {
    auto* p = new Probe();
    p->_id = std::move(id);
    p->_log = log;
    p->init();
    p->autorelease();
    return p;
  }
  // Only the probe itself is logged, so its place among its children's entries shows when the
  // visit reaches it.
  void draw(RenderContext&, const AffineTransform&) override { _log->push_back("draw:" + _id); }
  void update(float) override { _log->push_back("update:" + _id); }

 private:
  std::string _id;
  std::vector<std::string>* _log = nullptr;
};

TEST(NodeOrder, DrawOrderFollowsZThenArrivalAndSkipsHidden) {
  test::Harness h;
  std::vector<std::string> log;
  Probe* root = Probe::create("root", &log);
  h.scene()->addChild(root);
  Probe* a = Probe::create("a", &log);
  Probe* b = Probe::create("b", &log);
  Probe* c = Probe::create("c", &log);
  Probe* d = Probe::create("d", &log);
  Probe* e = Probe::create("e", &log);
  root->addChild(a, 1);
  root->addChild(b, -1);
  root->addChild(c, 1);  // same z as a: after it
  root->addChild(d, 0);
  root->addChild(e, -5);
  Probe* hidden = Probe::create("hidden", &log);
  Probe* underHidden = Probe::create("underHidden", &log);
  hidden->addChild(underHidden);
  hidden->setVisible(false);
  root->addChild(hidden, 0);

  NullRenderer renderer(640, 960);
  {
    RenderContext ctx(renderer, AffineTransform::IDENTITY);
    // The visit starts at root and not at the scene, so nothing but probes takes part.
    root->visit(ctx, AffineTransform::IDENTITY);
  }
  // Children with negative z come before their parent, lowest first: e at -5, then b at -1. After
  // root come d at 0 and then a and c, both at 1, in the order they were added. The hidden node
  // takes its visible child out with it.
  std::vector<std::string> expected = {"draw:e", "draw:b", "draw:root",
                                       "draw:d", "draw:a", "draw:c"};
  EXPECT_EQ(log, expected);

  std::vector<Node*> order;
  // This gives the same sequence as drawing, including the node itself and leaving out hidden
  // subtrees, without needing a renderer.
  root->appendInDrawOrder(order);
  EXPECT_EQ(order, (std::vector<Node*>{e, b, root, d, a, c}));

  // Reordering counts as a new arrival in the new z-order: a and c go after d and hidden.
  a->setLocalZOrder(0);
  // The order of these two calls matters: a arrives at z 0 first, so it stays ahead of c.
  c->setLocalZOrder(0);
  // The method appends, so the list must be emptied before it is used again.
  order.clear();
  root->appendInDrawOrder(order);
  EXPECT_EQ(order, (std::vector<Node*>{e, b, root, d, a, c}));
  // The child list leaves out root but keeps the hidden node, so only here can a and c be seen to
  // go behind it.
  EXPECT_EQ(root->getChildren().data(), (std::vector<Node*>{e, b, d, hidden, a, c}));
}

TEST(NodeOrder, UpdatesRunInSchedulingOrderWithPriorities) {
  test::Harness h;
  std::vector<std::string> log;
  Probe* a = Probe::create("a", &log);
  Probe* b = Probe::create("b", &log);
  Probe* c = Probe::create("c", &log);
  h.scene()->addChild(a, 5);
  h.scene()->addChild(b, -5);
  h.scene()->addChild(c);
  // Scheduled before a, although added after it, so the test can tell scheduling order from the
  // order of adding.
  b->scheduleUpdate();
  a->scheduleUpdate();
  // Lower priorities run first, so -1 puts c ahead of the two with the default priority despite
  // being scheduled last.
  c->scheduleUpdateWithPriority(-1);
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"update:c", "update:b", "update:a"}));
}

TEST(NodeAppearance, OpacityAndColourCascadeOnlyWhereEnabled) {
  test::Harness h;
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);

  parent->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 255) << "no cascade by default";

  // Switching the cascade on updates the children at once; no opacity has to be set again.
  parent->setCascadeOpacityEnabled(true);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "child does not cascade";

  child->setCascadeOpacityEnabled(true);
  child->setOpacity(128);
  EXPECT_EQ(child->getOpacity(), 128);
  // 128 * 128 / 255 is 64 after truncation, while the child's own opacity stays 128. The
  // grandchild, at 255 itself, takes the 64 unchanged.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

  parent->setOpacity(0);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
  parent->setOpacity(255);
  // Displayed values are worked out from each node's own opacity, so passing through 0 loses
  // nothing and the child's 128 comes back.
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

  // A child added later takes the cascade at once.
  Node* late = Node::create();
  late->setOpacity(200);
  child->addChild(late);
  // 200 * 128 / 255 is 100 after truncation.
  EXPECT_EQ(late->getDisplayedOpacity(), 100);
  child->removeChild(late, false);
  // It keeps its own opacity once detached and re-added elsewhere without cascade.
  h.scene()->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 200);

  parent->setCascadeColorEnabled(true);
  parent->setColor(Color3B(255, 0, 128));
  child->setColor(Color3B(128, 255, 255));
  EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
  // Each channel is multiplied on its own: 128 * 255 / 255 is 128, 255 * 0 is 0, and 255 * 128 /
  // 255 is 128.
  EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
  EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE) << "child does not cascade colour";
}

TEST(NodeChildren, TagsNamesAndRemoval) {
  test::Harness h;
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  root->addChild(a, 0, 1001);
  // The third argument is a tag or a name depending on its type.
  root->addChild(b, 0, std::string("b"));
  EXPECT_EQ(root->getChildByTag(1001), a);
  EXPECT_EQ(root->getChildByName("b"), b);
  // An unknown tag gives null and does not assert.
  EXPECT_EQ(root->getChildByTag(7), nullptr);
  EXPECT_EQ(a->getParent(), root);
  root->removeChildByTag(1001);
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_EQ(root->getChildrenCount(), 1u);
  b->removeFromParent();
  EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST(NodeChildren, MisuseAssertsInDebugAndIsRefusedInRelease) {
  test::Harness h;
  Node* a = Node::create();
  Node* b = Node::create();
  h.scene()->addChild(a);
  // In a debug build the statement runs in a child process that is expected to die, so this
  // process sees no change. In a release build it runs right here and has to be refused. Either
  // way the checks after it must hold.
  EXPECT_DEBUG_DEATH(b->addChild(a), "already has a parent");
  EXPECT_EQ(a->getParent(), h.scene());
  EXPECT_EQ(b->getChildrenCount(), 0u);
  MoveBy* move = MoveBy::create(1, Vec2(60, 0));
  a->runAction(move);
  EXPECT_DEBUG_DEATH(b->runAction(move), "already runs");
  EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
  // A frame is a sixtieth of a second, so 30 frames cover half of the 60 units. Had the refused
  // call registered the move a second time, it would have gone further.
  h.step(30);
  EXPECT_NEAR(a->getPositionX(), 30, 1e-3) << "stepped once per frame, on its own node";
}

TEST(NodeLifeCycle, CleanupStopsActionsAndSchedulesButDetachKeepsThem) {
  test::Harness h;
  Node* kept = Node::create();
  // The test takes its own reference because the node spends time without a parent; the release at
  // the end balances it.
  kept->retain();
  h.scene()->addChild(kept);
  EXPECT_TRUE(kept->isRunning());
  int ticks = 0;
  // The key is what isScheduled looks for further down.
  kept->schedule([&](float) { ++ticks; }, "count");
  kept->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  h.step(10);
  EXPECT_EQ(ticks, 10);
  EXPECT_NEAR(kept->getPositionX(), 10, 1e-3);

  // Detached without clean-up: paused while out, carries on when re-added.
  kept->removeFromParentAndCleanup(false);
  // Detaching stops the node from running but leaves its action and schedule registered, so the
  // ten frames outside add neither ticks nor movement.
  EXPECT_FALSE(kept->isRunning());
  h.step(10);
  EXPECT_EQ(ticks, 10);
  EXPECT_NEAR(kept->getPositionX(), 10, 1e-3);
  h.scene()->addChild(kept);
  h.step(10);
  EXPECT_EQ(ticks, 20);
  // The move goes on from 10 to 20; the frames missed while detached are not made up.
  EXPECT_NEAR(kept->getPositionX(), 20, 1e-3);
  EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);

  // With clean-up (the default) everything stops, for children too.
  Node* child = Node::create();
  kept->addChild(child);
  // This action has no end of its own, so a count of zero later can only come from the clean-up.
  child->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
  kept->removeFromParent();
  EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(kept->isScheduled("count"));
  // Coming back into the scene does not revive what the clean-up stopped: ticks stays at 20.
  h.scene()->addChild(kept);
  h.step(10);
  EXPECT_EQ(ticks, 20);
  kept->release();
}

TEST(NodeLifeCycle, ActionsRunOnlyOnceInTheRunningScene) {
  test::Harness h;
  Node* n = Node::create();
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  h.scene()->addChild(n);  // actions given before entering wait until now
  h.step(30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);

  Node* orphan = Node::create();
  // No parent holds this node over the coming frames, so the test has to.
  orphan->retain();
  orphan->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  h.step(30);
  // Exactly 0, since the action has not been stepped even once.
  EXPECT_EQ(orphan->getPositionX(), 0);
  orphan->release();
}

TEST(NodeLifeCycle, ANodeFreedWhileItsActionsRunIsForgotten) {
  test::Harness h;
  // Declared outside the block because the lambdas hold a reference to it, and it is read after
  // the node is gone.
  int calls = 0;
  {
    Node* n = Node::create();
    h.scene()->addChild(n);
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
    n->schedule([&](float) { ++calls; }, "tick");
    // One frame runs first so that both the action and the schedule are live when the node goes.
    h.step(1);
    h.scene()->removeChild(n, false);  // no clean-up, last reference gone: freed at once
  }
  int before = calls;
  // Half a second, well past the 0.1 second delay, so a surviving action would show up as well as
  // a surviving schedule.
  h.step(30);
  EXPECT_EQ(calls, before);
}

// Which nodes hold a watched one follows every move of the graph, and only
// changes that touch a subtree holding one bump the watched revision.
TEST(NodeWatch, SubtreeCountsFollowTheGraphAndOnlyChangesAroundWatchedNodesCount) {
  test::Harness h;
  Scene* scene = h.scene();
  Node* p = Node::create();
  Node* q = Node::create();
  Node* w = Node::create();
  Node* other = Node::create();
  scene->addChild(p);
  scene->addChild(q);
  scene->addChild(other);
  p->addChild(w);
  w->addWatch();
  Node* far = Node::create();  // built outside the scene: far -> middle -> nested (watched)
  Node* middle = Node::create();
  Node* nested = Node::create();
  far->addChild(middle);
  middle->addChild(nested);
  // Watched while outside the scene, so the count has to travel up through middle to far and come
  // along when far is added later.
  nested->addWatch();
  // far and q are still used after q has left the scene, so they are held here.
  RefPtr<Node> keepFar(far), keepQ(q);

  // One step on the graph and whether it should change the watched revision.
  struct Change {
    const char* name;
    std::function<void()> make;
    bool bumps;
  };
  // The rows run in order on one graph and build on each other: hiding p again is no change only
  // because the row two places earlier already hid it, and other is removed last of its rows
  // because the others need it in the scene.
  const Change changes[] = {
      {"unwatched child added", [&] { other->addChild(Node::create()); }, false},
      {"unwatched node hidden", [&] { other->setVisible(false); }, false},
      {"unwatched node reordered", [&] { other->setLocalZOrder(5); }, false},
      {"unwatched node removed", [&] { other->removeFromParent(); }, false},
      {"watched node's parent hidden", [&] { p->setVisible(false); }, true},
      {"hidden again", [&] { p->setVisible(false); }, false},
      {"watched node's parent reordered", [&] { p->setLocalZOrder(3); }, true},
      {"watched node moved to another parent",
       [&] {
         // Removal drops the parent's reference, so w is held until its new parent has it.
         RefPtr<Node> keep(w);
         w->removeFromParent();
         q->addChild(w);
       },
       true},
      {"subtree holding one deep down added", [&] { q->addChild(far); }, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const std::uint64_t before = Node::getWatchedGraphRevision();
    change.make();
    // Only whether the revision changed is compared, not by how much, since moving a node is both
    // a removal and an addition.
    EXPECT_EQ(Node::getWatchedGraphRevision() != before, change.bumps);
  }
  // w went over to q, so p holds none now; q holds w as well as nested, deep under far, and the
  // scene holds both through q.
  EXPECT_FALSE(p->holdsWatched());
  EXPECT_TRUE(q->holdsWatched());
  EXPECT_TRUE(scene->holdsWatched());

  // Leaving the running scene is counted for the watched nodes themselves.
  const std::uint64_t exits = Node::getWatchedExitCount();
  q->removeFromParent();
  // A single removal counts once for each watched node in the subtree, however deep it lies.
  EXPECT_EQ(Node::getWatchedExitCount(), exits + 2);  // w and nested
  EXPECT_FALSE(scene->holdsWatched());
  // Each addWatch is balanced by one removeWatch. With both gone, the counts fall back to nothing
  // all the way up to far and q.
  w->removeWatch();
  nested->removeWatch();
  EXPECT_FALSE(far->holdsWatched());
  EXPECT_FALSE(q->holdsWatched());
}

TEST(Layers, ColorLayerTakesTheWindowSizeAndItsColour) {
  test::Harness h;
  LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 40));
  // With no size given the layer takes the window's, here 320 x 480.
  EXPECT_EQ(layer->getContentSize(), Size(320, 480));
  // The fourth component comes back as the alpha, so the layer's colour and opacity are both set
  // from the one argument.
  EXPECT_EQ(layer->getDisplayedColor4B(), Color4B(10, 20, 30, 40));
  LayerColor* sized = LayerColor::create(Color4B::BLACK, 50, 60);
  EXPECT_EQ(sized->getContentSize(), Size(50, 60));
}

}  // namespace
