// Physics world: bodies that follow their nodes, gravity and write-back,
// mask rules for contacts, contact listeners and changes made inside them;
// and the Box2D the build compiles, whose steps read no clock.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace qe {
namespace {

// Steps a PhysicsWorld by hand, in sixtieths of a second, and checks what comes back through
// nodes, bodies and recorded contacts. The fixture builds an entered scene with physics; addBody
// places bodies through nodes, listen records the reported pairs, and steps moves time on. The
// first step only brings new bodies into the simulation, so step counts allow for one extra. The
// dispatcher and the pool are shared, so tests that loop over cases run TearDown and SetUp between
// them. The last test leaves the engine's world aside and steps a plain Box2D one.
constexpr float kStep = 1.0f / 60.0f;

class PhysicsWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::getInstance();  // the scene host that nodes need
    EventDispatcher::getInstance()->reset();
    contacts.clear();
    scene = Scene::createWithPhysics();
    scene->onEnter();
    world = scene->getPhysicsWorld();
    world->setGravity(Vec2(0, -1150));
  }
  // The order matters: listeners go first because their lambdas capture the fixture and the test's
  // locals, then the scene leaves and is released, and the pool is cleared last to drop the
  // references that the create calls left there.
  void TearDown() override {
    EventDispatcher::getInstance()->reset();
    scene->onExit();
    scene.reset();
    AutoreleasePool::getInstance().clear();
  }

  // A node at position carrying body, added to parent (the scene by default).
  Node* addBody(PhysicsBody* body, const Vec2& position, Node* parent = nullptr) {
    Node* node = Node::create();
    node->setPosition(position);
    node->setPhysicsBody(body);
    (parent ? parent : scene.get())->addChild(node);
    return node;
  }
  // With the default category of all bits, any non-zero mask on the other side matches, so a
  // pair's report hangs on the two contact-test masks alone. The arguments run collision, contact
  // test, category, which is not the order they are set in.
  static PhysicsBody* masked(PhysicsBody* body, std::uint32_t collision, std::uint32_t contactTest,
                             std::uint32_t category = 0xFFFFFFFFu) {
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(collision);
    body->setContactTestBitmask(contactTest);
    return body;
  }
  // Registers a contact listener that records the pairs and answers `answer`.
  EventListenerPhysicsContact* listen(bool answer,
                                      std::function<void(PhysicsContact&)> also = nullptr) {
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [this, answer, also](PhysicsContact& contact) {
      contacts.push_back({contact.getBodyA(), contact.getBodyB()});
      if (also) also(contact);
      return answer;
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, scene.get());
    return listener;
  }
  // A fish (no gravity, falling at 300 units/s) above the ground, both with the game's masks.
  Node* dropFishOnGround() {
    // The ground's top is at 45 + 22.5 = 67.5 and the fish's lowest point at 120 - 15 = 105. The
    // gap of 37.5 closes in about eight steps at 5 units a step.
    PhysicsBody* fish = masked(PhysicsBody::createCircle(15), 17, 17);
    fish->setGravityEnable(false);
    fish->setVelocity(Vec2(0, -300));
    Node* fishNode = addBody(fish, Vec2(100, 120));
    PhysicsBody* ground = masked(PhysicsBody::createBox(Size(300, 45)), 16, 16);
    ground->setDynamic(false);
    addBody(ground, Vec2(100, 45));
    return fishNode;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->step(kStep);
  }

  RefPtr<Scene> scene;
  PhysicsWorld* world = nullptr;
  std::vector<std::pair<PhysicsBody*, PhysicsBody*>> contacts;
};

TEST_F(PhysicsWorldTest, JumpUnderNormalGravityRisesAboutFiftyUnits) {
  PhysicsBody* fish = PhysicsBody::createCircle(15);
  Node* node = addBody(fish, Vec2(160, 240));
  world->step(kStep);  // joins the world
  fish->setVelocity(Vec2(0, 339));
  float startY = node->getPositionY();
  float top = startY;
  for (int i = 0; i < 120 && fish->getVelocity().y > 0; ++i) {
    world->step(kStep);
    top = std::max(top, node->getPositionY());
  }
  // The ideal height is v²/2g = 339² / 2300 = 50. Box2D updates velocity before position, which
  // loses about half a step at full speed, 339/120 = 2.8 units, so the tolerance has to be wider
  // than that.
  EXPECT_NEAR(top - startY, 50.0f, 3.5f);
  EXPECT_FLOAT_EQ(node->getPositionX(), 160.0f);
  // Then it falls back below its start.
  steps(30);
  EXPECT_LT(node->getPositionY(), startY);
}

TEST_F(PhysicsWorldTest, GravityOffKeepsVelocityAndStaticBodiesStayPut) {
  PhysicsBody* moving = PhysicsBody::createBox(Size(10, 10));
  moving->setGravityEnable(false);
  moving->setVelocity(Vec2(60, 0));
  Node* movingNode = addBody(moving, Vec2(0, 100));
  PhysicsBody* ground = PhysicsBody::createBox(Size(10, 10));
  ground->setDynamic(false);
  Node* groundNode = addBody(ground, Vec2(300, 300));
  steps(61);  // the first step only brings the bodies in
  EXPECT_NEAR(movingNode->getPositionX(), 60.0f, 1.5f);
  EXPECT_FLOAT_EQ(movingNode->getPositionY(), 100.0f);
  EXPECT_EQ(groundNode->getPosition(), Vec2(300, 300));
  // Gravity set later applies from the next step.
  moving->setGravityEnable(true);
  // Points up, against the gravity from SetUp, so a rise can come only from the new value.
  world->setGravity(Vec2(0, 600));
  steps(30);
  EXPECT_GT(movingNode->getPositionY(), 100.0f);
}

// The mask pairs the game relies on, and pairs that must stay silent.
TEST_F(PhysicsWorldTest, ContactBeginFollowsCategoryAndContactTestMasks) {
  // A pair is reported when each side's category shares a bit with the other side's contact-test
  // mask; a collision mask of 0 does not prevent it. In the one-sided row 1 & 1 matches but 4 & 2
  // is 0, so it stays silent; in the two-sided row 1 & 1 and 2 & 2 both match.
  struct Case {
    const char* name;
    std::uint32_t catA, collA, testA, catB, collB, testB;
    bool reported;
  };
  const std::uint32_t all = 0xFFFFFFFFu;
  const Case cases[] = {
      {"fish vs ground", all, 17, 17, all, 16, 16, true},
      {"fish vs column piece", all, 17, 17, all, 1, 1, true},
      {"fish vs centre sensor", all, 17, 17, all, 0, 16, true},
      {"sensor vs ground", all, 0, 16, all, 16, 16, true},
      {"contact-test 0 on one side", all, 17, 17, all, 16, 0, false},
      {"one-sided category match", 1, all, 2, 4, all, 1, false},
      {"two-sided category match", 1, 0, 2, 2, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    listen(false);
    world->setGravity(Vec2::ZERO);  // a simulated body that stays where it is
    PhysicsBody* a = masked(PhysicsBody::createCircle(15), c.collA, c.testA, c.catA);
    PhysicsBody* b = masked(PhysicsBody::createBox(Size(40, 40)), c.collB, c.testB, c.catB);
    b->setDynamic(false);
    addBody(a, Vec2(100, 100));
    addBody(b, Vec2(120, 100));
    // The circle reaches x = 115 and the box starts at x = 100, so they overlap from the outset
    // and need no motion to meet.
    steps(3);
    ASSERT_EQ(contacts.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_TRUE((contacts[0].first == a && contacts[0].second == b) ||
                  (contacts[0].first == b && contacts[0].second == a));
    }
  }
}

TEST_F(PhysicsWorldTest, AnswerDecidesThePhysicalResponse) {
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer ? "true: bodies collide" : "false: bodies pass through");
    TearDown();
    SetUp();
    listen(answer);
    Node* fishNode = dropFishOnGround();
    PhysicsBody* fish = fishNode->getPhysicsBody();
    steps(60);
    // Begin is reported once, whether the fish comes to rest on the ground or passes through it.
    EXPECT_EQ(contacts.size(), 1u);
    if (answer) {
      // On the ground the fish's centre rests near 67.5 + 15 = 82.5; falling freely it gets to
      // about 120 - 295 = -175.
      EXPECT_GT(fishNode->getPositionY(), 60.0f) << "the ground stops the fish";
    } else {
      EXPECT_LT(fishNode->getPositionY(), -100.0f) << "the fish falls through the ground";
      EXPECT_NEAR(fish->getVelocity().y, -300.0f, 0.5f);
    }
  }
}

TEST_F(PhysicsWorldTest, BodiesFollowRotatedAndFlippedParents) {
  listen(false);
  // A long thin box in a holder turned 45 degrees clockwise: its far end lies
  // down and to the right of the holder, where an unrotated box would not reach.
  Node* holder = Node::create();
  holder->setPosition(Vec2(200, 200));
  holder->setRotation(45);
  scene->addChild(holder);
  PhysicsBody* bar = masked(PhysicsBody::createBox(Size(100, 10)), 1, 1);
  bar->setDynamic(false);
  addBody(bar, Vec2::ZERO, holder);

  world->setGravity(Vec2::ZERO);
  auto probe = [&](const Vec2& at) {
    // World gravity is zero, but the probes keep their own gravity on and so count as simulated; a
    // probe that just followed its node would not meet the static bar.
    return addBody(masked(PhysicsBody::createCircle(3), 17, 17), at);
  };
  // This is sqrt(35² + 35²) = 49.5 from the holder, just inside the bar's half length of 50;
  // offBar is as far away, but at a right angle to the bar.
  Node* onBar = probe(Vec2(200 + 35, 200 - 35));
  Node* offBar = probe(Vec2(200 + 35, 200 + 35));
  steps(2);
  ASSERT_EQ(contacts.size(), 1u);
  PhysicsBody* touched = contacts[0].first == bar ? contacts[0].second : contacts[0].first;
  EXPECT_EQ(touched, onBar->getPhysicsBody());
  EXPECT_NE(touched, offBar->getPhysicsBody());

  // A mirrored holder mirrors the body's offset too.
  contacts.clear();
  Node* mirror = Node::create();
  mirror->setPosition(Vec2(100, 400));
  mirror->setScaleX(-1);
  scene->addChild(mirror);
  PhysicsBody* block =
      masked(PhysicsBody::createBox(Size(10, 10), kPhysicsBodyMaterialDefault, Vec2(40, 0)), 1, 1);
  block->setDynamic(false);
  addBody(block, Vec2::ZERO, mirror);
  // The offset of 40 is mirrored to 100 - 40 = 60. The probe at 140 stands where the block would
  // be without mirroring, so a wrong or a second contact shows up.
  Node* left = probe(Vec2(60, 400));
  probe(Vec2(140, 400));
  steps(2);
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_TRUE(contacts[0].first == left->getPhysicsBody() ||
              contacts[0].second == left->getPhysicsBody());
}

TEST_F(PhysicsWorldTest, SimulatedBodyInATurnedAndMirroredParentFallsStraightDown) {
  for (float parentScaleX : {1.0f, -1.0f}) {
    SCOPED_TRACE(parentScaleX < 0 ? "mirrored" : "turned");
    TearDown();
    SetUp();
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 300));
    holder->setRotation(90);
    holder->setScale(parentScaleX, 1);
    scene->addChild(holder);
    Node* node = addBody(PhysicsBody::createCircle(5, kPhysicsBodyMaterialDefault, Vec2(10, 0)),
                         Vec2(20, 0), holder);
    // Compared in world space because the node's own position is in the holder's axes: straight
    // down is +x in the turned holder and -x in the mirrored one. The body's offset of 10 must not
    // leak into the node's position either.
    Vec2 start = node->convertToWorldSpace(Vec2::ZERO);
    steps(31);
    Vec2 now = node->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(now.x, start.x, 0.01f);
    EXPECT_LT(now.y, start.y - 100.0f);
  }
}

TEST_F(PhysicsWorldTest, RotationEnableDecidesWhetherTheSimulationTurnsTheNode) {
  for (bool rotation : {true, false}) {
    SCOPED_TRACE(rotation ? "rotation on" : "rotation off");
    TearDown();
    SetUp();
    listen(true);
    PhysicsBody* ground = masked(PhysicsBody::createBox(Size(300, 20)), 16, 16);
    ground->setDynamic(false);
    addBody(ground, Vec2(150, 10));
    PhysicsBody* crate = masked(PhysicsBody::createBox(Size(40, 40)), 17, 17);
    crate->setRotationEnable(rotation);
    Node* node = addBody(crate, Vec2(150, 60));
    node->setRotation(30);  // lands on a corner
    steps(180);
    if (rotation) {
      // A square crate looks the same after each quarter turn, so the angle is taken modulo 90:
      // 0.5 and 89.5 both mean flat. fabs covers a turn the other way.
      float r = std::fmod(std::fabs(node->getRotation()), 90.0f);
      EXPECT_TRUE(r < 2.0f || r > 88.0f) << "tipped over to lie flat, at " << node->getRotation();
    } else {
      EXPECT_FLOAT_EQ(node->getRotation(), 30.0f);
    }
    // The ground's top is at 20, so the centre ends near 40 when flat and near 47 when held at 30
    // degrees.
    EXPECT_LT(node->getPositionY(), 60.0f);
  }
}

TEST_F(PhysicsWorldTest, BodiesFollowNodesMovedByGameCode) {
  listen(false);
  world->setGravity(Vec2::ZERO);
  PhysicsBody* fish = masked(PhysicsBody::createCircle(15), 17, 17);
  addBody(fish, Vec2(100, 200));
  // A column moved by its parent, the way the world scrolls.
  Node* column = Node::create();
  column->setPosition(Vec2(300, 0));
  scene->addChild(column);
  PhysicsBody* piece = masked(PhysicsBody::createBox(Size(30, 60)), 1, 1);
  piece->setGravityEnable(false);
  piece->setRotationEnable(false);
  Node* pieceNode = addBody(piece, Vec2(0, 200), column);
  // Counts finished steps: the increment comes after the step that made the contact and before the
  // loop condition sees it. 170 units at 2.1 a step take 81 steps.
  int framesToContact = 0;
  for (; framesToContact < 200 && contacts.empty(); ++framesToContact) {
    column->setPositionX(column->getPositionX() - 2.1f);
    world->step(kStep);
  }
  ASSERT_EQ(contacts.size(), 1u);
  // The pieces touch when 15 + 15 units apart: the column moved about (300 - 100 - 30) units.
  EXPECT_NEAR(framesToContact * 2.1f, 170.0f, 4.5f);
  // A body moved only by its node never writes back a position of its own.
  EXPECT_EQ(pieceNode->getPosition(), Vec2(0, 200));
}

TEST_F(PhysicsWorldTest, DisabledBodyGivesNoContactUntilEnabledAgain) {
  listen(false);
  world->setGravity(Vec2::ZERO);
  PhysicsBody* fish = masked(PhysicsBody::createCircle(15), 17, 17);
  addBody(fish, Vec2(100, 100));
  PhysicsBody* sensor = masked(PhysicsBody::createBox(Size(20, 104)), 0, 16);
  sensor->setGravityEnable(false);
  // Fish and sensor share one spot and their masks match, so this flag alone keeps them silent.
  sensor->setEnabled(false);
  addBody(sensor, Vec2(100, 100));
  steps(5);
  EXPECT_TRUE(contacts.empty());
  sensor->setEnabled(true);
  steps(2);
  EXPECT_EQ(contacts.size(), 1u);
}

TEST_F(PhysicsWorldTest, BodiesThatOnlyFollowTheirNodesMeetOnlySimulatedBodies) {
  listen(false);
  // A column piece (dynamic, no gravity, at rest) scrolls across the ground (static): no contact.
  PhysicsBody* piece = masked(PhysicsBody::createBox(Size(30, 60)), 1, 1);
  piece->setGravityEnable(false);
  Node* pieceNode = addBody(piece, Vec2(300, 60));
  PhysicsBody* ground = masked(PhysicsBody::createBox(Size(300, 45)), 16, 16);
  ground->setDynamic(false);
  addBody(ground, Vec2(100, 22));
  // The piece goes from x = 300 to 0 over ground that spans -50 to 250, with its bottom at 30,
  // below the ground's top at 44.5. They do overlap and their masks match, so the silence comes
  // from neither being simulated.
  for (int i = 0; i < 60; ++i) {
    pieceNode->setPositionX(pieceNode->getPositionX() - 5);
    world->step(kStep);
  }
  EXPECT_TRUE(contacts.empty());
  // The same piece given a velocity is simulated and meets the ground.
  piece->setVelocity(Vec2(0, -60));
  steps(10);
  EXPECT_EQ(contacts.size(), 1u);
}

TEST_F(PhysicsWorldTest, ChangesInsideTheListenerApplyAfterTheStep) {
  PhysicsBody* fish = masked(PhysicsBody::createCircle(15), 17, 17);
  PhysicsBody* sensor = masked(PhysicsBody::createBox(Size(20, 104)), 0, 16);
  PhysicsBody* ground = masked(PhysicsBody::createBox(Size(300, 45)), 16, 16);
  int sensorHits = 0;
  listen(false, [&](PhysicsContact& c) {
    PhysicsBody* other = c.getBodyA() == fish ? c.getBodyB() : c.getBodyA();
    if (other == sensor) {
      ++sensorHits;
      // Box2D keeps its world locked during a step and cannot add or remove fixtures then, so the
      // effect of a change made here has to wait for the step's end.
      sensor->setEnabled(false);
      EXPECT_FALSE(sensor->isEnabled()) << "the flag reads back at once";
      fish->setVelocity(Vec2(0, 339));
      world->setGravity(Vec2(0, -2587.5f));
    } else if (other == ground) {
      // The listener answers false, so the ground does not hold the fish up. Zero velocity with
      // gravity off does: from then on it only follows its node.
      fish->setVelocity(Vec2::ZERO);
      fish->setGravityEnable(false);
    }
  });
  fish->setVelocity(Vec2(0, -200));
  Node* fishNode = addBody(fish, Vec2(100, 300));
  sensor->setGravityEnable(false);
  addBody(sensor, Vec2(100, 200));
  ground->setDynamic(false);
  addBody(ground, Vec2(100, 22));

  for (int i = 0; i < 60 && sensorHits == 0; ++i) world->step(kStep);
  ASSERT_EQ(sensorHits, 1);
  EXPECT_FALSE(sensor->isEnabled());
  // This is the listener's own value, not 339 less a step of gravity: 2587.5/60 = 43 would fall
  // outside the tolerance.
  EXPECT_NEAR(fish->getVelocity().y, 339.0f, 0.5f)
      << "velocity set in the listener is applied after the step";
  EXPECT_EQ(world->getGravity(), Vec2(0, -2587.5f));
  // The fish goes up and comes back through the disabled sensor without a second hit, then lies on the ground.
  steps(240);
  // Under the new gravity the rise is 339²/5175 = 22 units, so the fish does cross the sensor's
  // place on the way down.
  EXPECT_EQ(sensorHits, 1);
  EXPECT_FALSE(fish->isGravityEnabled());
  EXPECT_FLOAT_EQ(fish->getVelocity().y, 0.0f);
  float restingY = fishNode->getPositionY();
  steps(10);
  EXPECT_FLOAT_EQ(fishNode->getPositionY(), restingY);
}

TEST_F(PhysicsWorldTest, RemovingANodeInsideTheListenerIsSafe) {
  PhysicsBody* fish = masked(PhysicsBody::createCircle(15), 17, 17);
  fish->setGravityEnable(false);
  addBody(fish, Vec2(100, 100));
  Node* coin = addBody(masked(PhysicsBody::createBox(Size(20, 20)), 0, 16), Vec2(100, 100));
  PhysicsBody* coinBody = coin->getPhysicsBody();
  // The node may be the body's last owner, so a separate reference keeps the body readable after
  // the removal.
  RefPtr<PhysicsBody> keepBody(coinBody);
  listen(false, [&](PhysicsContact&) { coin->removeFromParent(); });
  world->step(kStep);
  world->step(kStep);
  EXPECT_EQ(contacts.size(), 1u);
  EXPECT_EQ(coinBody->getWorld(), nullptr);
  EXPECT_EQ(world->getBodies().size(), 1u);
  // Drops what the pool still held of the removed coin; the steps after it show that the world no
  // longer needs the node.
  AutoreleasePool::getInstance().clear();
  steps(3);
  EXPECT_EQ(contacts.size(), 1u);
}

TEST_F(PhysicsWorldTest, ListenersRunInPriorityOrderAndAnyFalseRejects) {
  std::vector<int> order;
  auto add = [&](int id, bool answer, int fixed) {
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&order, id, answer](PhysicsContact&) {
      order.push_back(id);
      return answer;
    };
    if (fixed == 0) {
      EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, scene.get());
    } else {
      EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, fixed);
    }
  };
  add(1, true, 5);
  add(2, true, 0);
  add(3, true, -5);
  add(4, false, 0);
  Node* fishNode = dropFishOnGround();
  steps(60);
  // Negative fixed priorities run first, then the scene-graph listeners in order of registration,
  // then positive ones. Listener 4 answers false and 1 still runs, so a rejection does not end the
  // round.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 4, 1}));
  EXPECT_LT(fishNode->getPositionY(), 0.0f) << "one false answer is enough to pass through";
}

TEST_F(PhysicsWorldTest, BodyLeavesTheWorldWithItsNodeAndComesBack) {
  Node* node = addBody(PhysicsBody::createCircle(5), Vec2(10, 10));
  RefPtr<Node> keep(node);
  world->step(kStep);
  EXPECT_EQ(world->getBodies().size(), 1u);
  node->removeFromParentAndCleanup(false);
  EXPECT_EQ(world->getBodies().size(), 0u);
  EXPECT_EQ(node->getPhysicsBody()->getWorld(), nullptr);
  scene->addChild(node);
  EXPECT_EQ(node->getPhysicsBody()->getWorld(), world);
  node->setPhysicsBody(nullptr);
  EXPECT_EQ(world->getBodies().size(), 0u);
  world->step(kStep);
}

// The build's Box2D times nothing (engine/physics/Box2DStepTimer.cpp): a world
// busy with a falling pile fills no step profile. Box2D's own timers, or a
// system library linked in place of the build's, give the pile's steps a time.
TEST(Box2DBuildTest, AStepOfABusyWorldReadsNoClock) {
  b2World pile(b2Vec2(0, -10));
  b2BodyDef groundDef;
  b2PolygonShape groundBox;
  groundBox.SetAsBox(50, 1);
  pile.CreateBody(&groundDef)->CreateFixture(&groundBox, 0);
  b2PolygonShape box;
  // SetAsBox takes half sizes: these are 1 x 1 boxes, set in twenty rows of ten with gaps of 0.1.
  box.SetAsBox(0.5f, 0.5f);
  std::vector<b2Body*> boxes;
  for (int i = 0; i < 200; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(i % 10) * 1.1f - 5, 2 + static_cast<float>(i / 10) * 1.1f);
    boxes.push_back(pile.CreateBody(&def));
    boxes.back()->CreateFixture(&box, 1);
  }
  float timed = 0;
  for (int i = 0; i < 120; ++i) {
    pile.Step(kStep, 8, 3);
    // The profile describes the latest step alone, so the largest value is gathered step by step.
    const b2Profile& p = pile.GetProfile();
    timed = std::max({timed, p.step, p.collide, p.solve, p.solveInit, p.solveVelocity,
                      p.solvePosition, p.broadphase, p.solveTOI});
  }
  // Exact equality is meant: a field filled from a running clock would show some time above zero
  // over 120 busy steps.
  EXPECT_EQ(timed, 0.0f);
  EXPECT_GT(pile.GetContactCount(), 150) << "the pile was in contact: the steps did work";
  EXPECT_LT(boxes.back()->GetPosition().y, 23.0f) << "the top box fell";
}

}  // namespace
}  // namespace qe
