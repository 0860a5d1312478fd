/*
 * Brings the game up and carries it through trips to the background. Launch sets the asset search
 * paths, hooks up the SDK helper's callbacks, makes a window if the host has none, sizes the
 * design space and then runs the first scene. Going to the background stops the director's
 * animation and the music, and coming back restarts both before the promotion, ad and remote
 * configuration work. Static callers reach the helper through the running application, so they get
 * nullptr when that application is not a QuilloApp.
 */
#include "game/app/QuilloApp.h"

#include <vector>

#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Boxed.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/ShopData.h"
#include "game/platform/RemoteConfig.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/world/Fish.h"

QuilloApp::QuilloApp() : _velmoFWHelper(qe::RefPtr<VelmoFWHelper>::adopt(new VelmoFWHelper())) {}

QuilloApp::~QuilloApp() = default;

QuilloApp* QuilloApp::getInstance() {
  return dynamic_cast<QuilloApp*>(qe::Application::getInstance());
}

VelmoFWHelper* QuilloApp::getVelmoFWHelper() {
  QuilloApp* app = getInstance();
  return app ? app->_velmoFWHelper.get() : nullptr;
}

void QuilloApp::prefetchStartupAssets() {
  // Before applicationDidFinishLaunching sets the search paths: by their folder.
  auto inImages = [](const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back("Images/" + name);
    return files;
  };
  qe::TextureCache::getInstance()->prefetchImages(inImages(GameLayer::startupImages()));
  qe::SpriteFrameCache::getInstance()->prefetchAtlases(inImages(GameLayer::startupAtlases()));
}

void QuilloApp::initSurfaceAttributes() { _surface = SurfaceAttributes(); }

bool QuilloApp::applicationDidFinishLaunching() {
  qe::FileUtils* files = qe::FileUtils::getInstance();
  std::vector<std::string> paths = files->getSearchPaths();
  paths.insert(paths.begin(), "Sounds");
  // Each insert goes to the front, so the later one wins: the final order is Images, Sounds, then
  // whatever paths were there before.
  paths.insert(paths.begin(), "Images");
  files->setSearchPaths(paths);

  _velmoFWHelper->initCallbacks();

  qe::Director* director = qe::Director::getInstance();
  // The factory is tested too because calling an empty std::function throws; without one, launch
  // goes on with no view.
  if (!_hasView && _viewFactory) {
    _viewFactory(kWindowTitle, kFrameWidth, kFrameHeight);
    _hasView = true;
  }
  director->setDesignResolutionSize(320.0f, 480.0f, qe::ResolutionPolicy::FIXED_WIDTH);
  // The engine keeps every image in one folder (no per-resolution folders),
  // draws with a 2D projection only and shows no frame statistics, so there is
  // no resolution order, projection or statistics display to set.
  director->setContentScaleFactor(0.5f);
  // DailyGhost::step reads this interval back as its time step, so a change here also changes the
  // ghost's flight.
  director->setAnimationInterval(1.0f / 60.0f);

  director->runWithScene(GameLayer::createScene());
  return true;
}

void QuilloApp::applicationDidEnterBackground() {
  qe::Director::getInstance()->stopAnimation();
  qe::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void QuilloApp::applicationWillEnterForeground() {
  qe::Director* director = qe::Director::getInstance();
  director->startAnimation();
  qe::AudioEngine::getInstance()->resumeBackgroundMusic();
  qe::NotificationCenter::getInstance()->postNotification(
      "applicationWillEnterForegroundNotification");

  qe::Scene* scene = director->getRunningScene();
  GameLayer* layer =
      scene ? dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::kLayerTag)) : nullptr;
  // Runs even when no game layer is found; only the redraw of fish and environment below needs the
  // layer, and only a result of 1 asks for it.
  const bool presetApplied = ShopData::getInstance()->checkSpecialPromotions() == 1;
  if (layer && presetApplied) {
    if (layer->_fish) layer->_fish->updateFishImage();
    layer->updateEnvironment("");
  }
  if (layer) layer->startUpdatingCanShowAds();
  RemoteConfig::getInstance()->loadRemoteConfig(true);
}

void QuilloApp::bannerLoad(float height) {
  qe::NotificationCenter::getInstance()->postNotification("bannerLoad", qe::Float::create(height));
}
