// Software rendering of one 640 x 960 frame with 300 sprites: a stretched
// background, the skyline, two ground tiles, column pieces and ~290 smaller
// sprites (props, coins, ground items, small fishes) from the generated sheets
// in their batch nodes, some turned and faded like the game's. Needs the
// generated assets (the build's assets target). Target: median <= 8 ms.
// The "frame" counter is a digest of the finished frame's pixels: a change to
// the rasteriser meant only to make it faster must leave it as it was.
// BM_SoftwareTurnedSprite: the daily mission's intro halo, a 160-texel
// sprite (nearest sampling, as image files load) at scale 1.5, 480 design
// units (960 pixels) across, over the backdrop, turned a little further every
// frame (triangles, not the upright spans); it reports the frame's median,
// 99th percentile and maximum, and as "frame" one digest of the frames at
// every angle it draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>  // Required for: getenv
#include <string>
#include <vector>

#include "bench/Percentiles.h"
#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/Harness.h"

namespace {

using namespace qe;

constexpr int kSprites = 300;

bool loadRealSheets() {
  if (!std::getenv("QUILLO_ASSET_DIR"))
    FileUtils::getInstance()->setAssetRoot(QUILLO_BINARY_DIR "/assets");
  FileUtils::getInstance()->addSearchPath("Images", true);
  bool ok = true;
  for (const char* sheet : {"fish", "backgrounds", "foregrounds"}) {
    ok = ok &&
         SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist");
    if (Texture* t = TextureCache::getInstance()->addImage(std::string(sheet) + ".png"))
      t->setAliasTexParameters();
  }
  ok = ok && SpriteFrameCache::getInstance()->addSpriteFramesWithFile("daily.plist");
  return ok && SpriteFrameCache::getInstance()->findSpriteFrame("basebg.png");
}

// The backgrounds' batch with the backdrop stretched over the whole screen.
SpriteBatchNode* backdrop() {
  SpriteBatchNode* back = SpriteBatchNode::create("backgrounds.png");
  Sprite* bg = Sprite::createWithSpriteFrameName("basebg.png");
  bg->setScale(320 / bg->getContentSize().width, 480 / bg->getContentSize().height);
  bg->setPosition(160, 240);
  back->addChild(bg);
  return back;
}

void buildScene(Scene* scene) {
  auto next = [](unsigned& seed) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  unsigned seed = 7;
  int made = 0;
  auto place = [&](Sprite* s, Node* parent) {
    s->setPosition(static_cast<float>(next(seed) % 320), static_cast<float>(next(seed) % 480));
    if (next(seed) % 4 == 0) s->setRotation(static_cast<float>(next(seed) % 90) - 45.0f);
    if (next(seed) % 5 == 0) s->setOpacity(160);
    parent->addChild(s);
    ++made;
  };
  {
    SpriteBatchNode* back = backdrop();
    Sprite* city = Sprite::createWithSpriteFrameName("basecity.png");
    city->setPosition(160, city->getContentSize().height / 2 - 40);
    back->addChild(city);
    made += 2;
    for (int i = 0; i < 20; ++i) {
      Sprite* f = Sprite::createWithSpriteFrameName("basefishes.png");
      f->setScale(0.5f + 0.025f * static_cast<float>(i));
      place(f, back);
    }
    scene->addChild(back, 0);

    SpriteBatchNode* fore = SpriteBatchNode::create("foregrounds.png");
    for (int i = 0; i < 2; ++i) {
      Sprite* sand = Sprite::createWithSpriteFrameName("basesand.png");
      sand->setPosition(sand->getContentSize().width * (0.5f + static_cast<float>(i)),
                        sand->getContentSize().height / 2 - 40);
      fore->addChild(sand, 8);
      ++made;
    }
    for (int i = 0; i < 4; ++i) {
      Sprite* column = Sprite::createWithSpriteFrameName("basecolumn_up.png");
      column->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
      column->setPosition(80.0f + 160.0f * static_cast<float>(i / 2), i % 2 ? 300.0f : 194.0f);
      if (i % 2 == 0) column->setScaleY(-1);
      fore->addChild(column, 4);
      ++made;
    }
    std::vector<std::string> foreNames, fishNames;
    for (int i = 1; i <= 6; ++i) foreNames.push_back("gamecoin_" + std::to_string(i) + ".png");
    for (int i = 1; i <= 7; ++i) foreNames.push_back("baseitem_" + std::to_string(i) + ".png");
    for (int i = 1; i <= 3; ++i) foreNames.push_back("basealga_" + std::to_string(i) + ".png");
    for (const char* p :
         {"prop_baseskin_1.png", "prop_basefin_1.png", "prop_basehat.png", "prop_baseglasses.png",
          "prop_tophat.png", "prop_redskin_1.png", "prop_goldfin_1.png"}) {
      fishNames.push_back(p);
    }
    SpriteBatchNode* fish = SpriteBatchNode::create("fish.png");
    int i = 0;
    while (made < kSprites) {
      bool fromFish = (i++ % 3) == 0;
      const auto& names = fromFish ? fishNames : foreNames;
      place(Sprite::createWithSpriteFrameName(names[static_cast<std::size_t>(i) % names.size()]),
            fromFish ? static_cast<Node*>(fish) : fore);
    }
    scene->addChild(fore, 4);
    scene->addChild(fish, 12);
  }
}

void BM_SoftwareFrame300Sprites(benchmark::State& state) {
  test::Harness harness;
  if (!loadRealSheets()) {
    state.SkipWithError(
        "the generated sheets are missing (build the assets target, or set QUILLO_ASSET_DIR)");
    return;
  }
  buildScene(harness.scene());
  harness.step(1);
  auto renderer = SoftwareRenderer::create(640, 960);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  for (auto _ : state) {
    drawRunningScene(*renderer);
    benchmark::DoNotOptimize(renderer->stats().triangles);
  }
  state.counters["batches"] = renderer->stats().batches;
  state.counters["triangles"] = renderer->stats().triangles;
  state.counters["sprites"] = kSprites;
  state.counters["frame"] = static_cast<double>(renderer->pixelDigest());
  SpriteFrameCache::getInstance()->removeSpriteFrames();
  TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_SoftwareFrame300Sprites)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SoftwareTurnedSprite(benchmark::State& state) {
  test::Harness harness;
  if (!loadRealSheets()) {
    state.SkipWithError(
        "the generated sheets are missing (build the assets target, or set QUILLO_ASSET_DIR)");
    return;
  }
  harness.scene()->addChild(backdrop(), 0);
  Sprite* halo = Sprite::createWithSpriteFrameName("hero_bg.png");
  halo->setScale(1.5f);
  halo->setPosition(160, 240);
  harness.scene()->addChild(halo, 1);
  harness.step(1);
  auto renderer = SoftwareRenderer::create(640, 960);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  // 97 angles, 3.7 degrees apart: every octant, never a quarter turn exactly.
  constexpr int kAngles = 97;
  auto turnTo = [&](int i) {
    halo->setRotation(3.7f * static_cast<float>(i % kAngles) + 0.3f);
    harness.step(1);
  };
  std::vector<double> millis;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    turnTo(i++);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    drawRunningScene(*renderer);
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const bench::Percentiles frame(millis);
  state.counters["frame_median_ms"] = frame.median;
  state.counters["frame_p99_ms"] = frame.p99;
  state.counters["frame_max_ms"] = frame.max;
  std::uint32_t digest = 2166136261u;
  for (int k = 0; k < kAngles; ++k) {
    turnTo(k);
    drawRunningScene(*renderer);
    digest = (digest ^ renderer->pixelDigest()) * 16777619u;
  }
  state.counters["frame"] = static_cast<double>(digest);
  SpriteFrameCache::getInstance()->removeSpriteFrames();
  TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_SoftwareTurnedSprite)->Unit(benchmark::kMillisecond)->Iterations(970);

}  // namespace
