// One physics frame of a run: a falling circle (the fish, jumping whenever it
// drops low) and 60 boxes (20 columns of two pieces and a sensor) that follow
// their scrolling column nodes, with a contact listener that answers false.
// Target: median <= 20 us per step.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace qe;

// Gravity and rotation are off, so a box moves only as its node is moved. The masks are parameters
// because the pieces take 1 and 1, the sensor 0 and 16.
PhysicsBody* box(const Size& size, std::uint32_t collision, std::uint32_t contactTest) {
  PhysicsBody* body = PhysicsBody::createBox(size, PhysicsMaterial(0.1f, 1.0f, 0.0f), Vec2(1, 0));
  body->setGravityEnable(false);
  body->setRotationEnable(false);
  body->setCollisionBitmask(collision);
  body->setContactTestBitmask(contactTest);
  return body;
}

// The director and the dispatcher are singletons that outlive a call, so both are cleared at the
// start and at the end; otherwise one repetition's scene and listener could reach into the next.
void BM_PhysicsStep(benchmark::State& state) {
  Director::getInstance()->purge();
  EventDispatcher::getInstance()->reset();
  RefPtr<Scene> scene = Scene::createWithPhysics();
  Director::getInstance()->runWithScene(scene);
  PhysicsWorld* world = scene->getPhysicsWorld();
  world->setGravity(Vec2(0, -1150));

  Node* fish = Node::create();
  fish->setPosition(Vec2(100, 240));
  PhysicsBody* fishBody = PhysicsBody::createCircle(15);
  fishBody->setCollisionBitmask(17);
  fishBody->setContactTestBitmask(17);
  fish->setPhysicsBody(fishBody);
  scene->addChild(fish);

  std::vector<Node*> columns;
  for (int i = 0; i < 20; ++i) {
    Node* column = Node::create();
    column->setPosition(Vec2(350.0f + 160.0f * i, 0));
    scene->addChild(column);
    // With boxes centred on their nodes, the pieces span y -60 to 180 and 300 to 540. The sensor
    // below, 188 to 292, fits the gap without touching them.
    for (float y : {60.0f, 420.0f}) {
      Node* piece = Node::create();
      piece->setPosition(Vec2(0, y));
      piece->setPhysicsBody(box(Size(39, 240), 1, 1));
      column->addChild(piece);
    }
    Node* sensor = Node::create();
    sensor->setPosition(Vec2(0, 240));
    sensor->setPhysicsBody(box(Size(20, 104), 0, 16));
    column->addChild(sensor);
    columns.push_back(column);
  }
  auto* listener = EventListenerPhysicsContact::create();
  std::size_t contacts = 0;
  // The count is captured by reference, so it must outlive the listener; the reset and purge at
  // the end run while it is still in scope.
  listener->onContactBegin = [&contacts](PhysicsContact&) {
    ++contacts;
    return false;
  };
  EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, scene);
  // Stepping once before the loop keeps this one-off work out of the timings.
  world->step(1.0f / 60.0f);  // bodies join

  for (auto _ : state) {
    for (Node* column : columns) {
      float x = column->getPositionX() - 2.1f;
      // 3200 is 20 columns times the 160 spacing, so a wrapped column lands behind the last one:
      // from -3001 it goes to 199, while the last stands at 39.
      column->setPositionX(x < -3000.0f ? x + 3200.0f : x);
    }
    // The velocity is replaced, not added to, so repeated jumps don't build up speed. Against
    // gravity of 1150, 339 lifts the fish about 50 units, which keeps it among the columns however
    // long the loop runs.
    if (fish->getPositionY() < 150.0f) fishBody->setVelocity(Vec2(0, 339));
    world->step(1.0f / 60.0f);
  }
  state.counters["bodies"] = static_cast<double>(world->getBodies().size());
  state.counters["contacts"] = static_cast<double>(contacts);
  EventDispatcher::getInstance()->reset();
  Director::getInstance()->purge();
}
BENCHMARK(BM_PhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
