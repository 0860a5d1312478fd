/*
 * Layers the game on top of the engine state that the base Harness has already set up: the
 * constructor swaps in test services, lets the test fill the store, then launches the application.
 * The accessors look up the live scene on each call instead of caching pointers, so they give null
 * before launch. The stepping helpers drive frames through the base class, and teardown runs from
 * the scene outwards to the services it used.
 */
#include "tests/support/GameHarness.h"

#include <algorithm>
#include <cstdlib>

#include "desktop/Autopilot.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/QuilloApp.h"
#include "game/data/ShopData.h"
#include "game/platform/RemoteConfig.h"
#include "game/scene/GameLayer.h"

namespace qe::test {

namespace {

// Copies only the base part of the options and turns the empty scene off, because the launched
// game runs its own.
HarnessOptions withoutScene(const GameHarnessOptions& options) {
  HarnessOptions base = options;
  base.runScene = false;
  return base;
}

std::string assetRoot() {
  const char* env = std::getenv("QUILLO_ASSET_DIR");
  // A variable that is set but empty counts as unset.
  if (env && *env) return env;
  return std::string(QUILLO_BINARY_DIR) + "/assets";
}

}  // namespace

GameHarness::GameHarness(const GameHarnessOptions& options) : Harness(withoutScene(options)) {
  FileUtils::getInstance()->setAssetRoot(assetRoot());
  AudioEngine::setInstance(std::make_unique<SilentAudio>());
  HttpClient::getInstance()->setBackend(nullptr);
  RemoteConfig::getInstance()->state = RemoteConfig::kStateNotLoaded;
  ShopData::purgeInstance();
  // Runs after the base constructor has opened the store and before the launch, so the game starts
  // from the prepared values.
  if (options.prepareStore) options.prepareStore();
  if (options.launch) launch();
}

GameHarness::~GameHarness() {
  // The scene goes first, while the application, catalogue and audio engine its nodes may use
  // still exist.
  Director::getInstance()->purge();
  MessageBridge::getInstance()
      ->reset();  // also the transport: a ScriptedSdkPeer made before the harness is detached
  _app.reset();
  ShopData::purgeInstance();
  HttpClient::destroyInstance();
  AudioEngine::setInstance(nullptr);
}

void GameHarness::launch() {
  if (_launched) return;
  _launched = true;
  _app = std::make_unique<QuilloApp>();
  _app->setHasView(true);
  _app->initSurfaceAttributes();
  _app->applicationDidFinishLaunching();
}

GameLayer* GameHarness::layer() const {
  Scene* running = scene();
  return running ? dynamic_cast<GameLayer*>(running->getChildByTag(GameLayer::kLayerTag)) : nullptr;
}

Fish* GameHarness::fish() const {
  GameLayer* game = layer();
  return game ? game->_fish : nullptr;
}

void GameHarness::tapPlay(int id) { tap(Vec2(160.0f, 240.0f), id); }

// The predicate is not tested before the first frame, so one that already holds returns 1, and a
// limit of 0 returns -1.
int GameHarness::stepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 1; i <= maxFrames; ++i) {
    step(1);
    if (pred()) return i;
  }
  return -1;
}

int GameHarness::autoplayUntil(const std::function<bool()>& pred, int maxFrames) {
  // Created once and kept, so a later call continues with the same autopilot and its start delay
  // is not set up again.
  if (!_autopilot) {
    desktop::Autopilot::Settings settings;
    settings.startDelayFrames = 1;
    settings.restart = false;
    _autopilot = std::make_unique<desktop::Autopilot>(settings);
  }
  for (int i = 1; i <= maxFrames; ++i) {
    step(1);
    // Acts after the frame and before the predicate, so its input takes part in the check.
    _autopilot->update(layer());
    if (pred()) return i;
  }
  return -1;
}

std::vector<std::string> GameHarness::playedSounds() const {
  std::vector<std::string> files;
  for (const PlayedEffect& effect : AudioEngine::getInstance()->playedEffects())
    files.push_back(effect.file);
  return files;
}

int GameHarness::countPlayed(const std::string& file) const {
  const std::vector<std::string> files = playedSounds();
  return static_cast<int>(std::count(files.begin(), files.end(), file));
}

void GameHarness::clearPlayedSounds() { AudioEngine::getInstance()->clearPlayedEffects(); }

}  // namespace qe::test
