// Dispatching one tap (began + ended) through a scene of 300 nodes of which
// 40 carry touch listeners that hit-test in their own space; the tap lands
// where no listener claims it, so every listener is asked.
// Target: median <= 20 us per tap.
#include <benchmark/benchmark.h>

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace qe;

void BM_TouchDispatch(benchmark::State& state) {
  Director::getInstance()->purge();
  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  dispatcher->reset();
  RefPtr<Scene> scene = Scene::createWithPhysics();
  Director::getInstance()->runWithScene(scene);

  // 30 panels of 9 children each: 300 nodes under the scene.
  int listeners = 0, nodes = 0;
  for (int p = 0; p < 30; ++p) {
    Node* panel = Node::create();
    panel->setPosition(Vec2(10.0f * p, 5.0f * p));
    panel->setRotation(static_cast<float>(p));
    scene->addChild(panel, p % 4);
    ++nodes;
    for (int c = 0; c < 9; ++c) {
      Node* child = Node::create();
      child->setContentSize(Size(30, 20));
      child->setPosition(Vec2(35.0f * c, 0));
      panel->addChild(child, c % 3 - 1);
      ++nodes;
      if (listeners < 40 && (c == 0 || (c == 4 && p < 10))) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [child](Touch* touch, Event*) {
          const Size& s = child->getContentSize();
          return Rect(0, 0, s.width, s.height)
              .containsPoint(child->convertToNodeSpace(touch->getLocation()));
        };
        listener->onTouchEnded = [](Touch*, Event*) {};
        dispatcher->addEventListenerWithSceneGraphPriority(listener, child);
        ++listeners;
      }
    }
  }
  const Vec2 miss(-500, -500);
  for (auto _ : state) {
    dispatcher->dispatchTouch(EventTouch::EventCode::BEGAN, 0, miss, scene);
    dispatcher->dispatchTouch(EventTouch::EventCode::ENDED, 0, miss, scene);
  }
  state.counters["nodes"] = nodes;
  state.counters["listeners"] = listeners;
  dispatcher->reset();
  Director::getInstance()->purge();
}
BENCHMARK(BM_TouchDispatch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
