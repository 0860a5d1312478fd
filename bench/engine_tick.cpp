// One director tick of the engine core (no renderer): 500 nodes in the running
// scene, each running a typical mix of actions (an eased move in a repeating
// sequence with a callback, a fade, a rotation).
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

namespace {

void BM_EngineTick500Nodes(benchmark::State& state) {
  using namespace qe;
  test::Harness h;
  const int count = static_cast<int>(state.range(0));
  int callbacks = 0;
  for (int i = 0; i < count; ++i) {
    Node* n = Node::create();
    n->setPosition(static_cast<float>(i % 320), static_cast<float>(i / 320 * 10));
    n->setContentSize(Size(16, 16));
    h.scene()->addChild(n, i % 7);
    n->runAction(RepeatForever::create(Sequence::create(
        EaseSineInOut::create(MoveBy::create(0.5f + 0.001f * static_cast<float>(i), Vec2(20, 0))),
        CallFunc::create([&callbacks] { ++callbacks; }), MoveBy::create(0.5f, Vec2(-20, 0)))));
    n->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(0.3f, 64), FadeTo::create(0.3f, 255))));
    n->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
  }
  Director* director = Director::getInstance();
  for (auto _ : state) { director->tick(); }
  benchmark::DoNotOptimize(callbacks);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_EngineTick500Nodes)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
