#include "desktop/AttractMode.h"

#include "desktop/Autopilot.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/app/QuilloApp.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

// Before every listener of the scene (and the fixed ones the host adds).
constexpr int kListenerPriority = -100000;
constexpr int kSignZOrder = 1000;

// During a demonstration the SDK hears what changes the picture (its app
// buttons hide for the run and come back with the title, as in play) and
// analytics marked as the demonstration's; nothing with an effect (scores,
// ads, purchases, alerts, friends' requests) leaves the game.
bool demoFilter(const std::string& name, qe::Value& params) {
  if (name == "showAppButtons" || name == "hideAppButtons") return true;
  if (name != "trackEvent") return false;
  qe::ValueMap map =
      params.getType() == qe::Value::Type::MAP ? params.asValueMap() : qe::ValueMap{};
  map["demo"] = qe::Value(true);
  params = qe::Value(std::move(map));
  return true;
}

}  // namespace

AttractMode::AttractMode(int idleFrames) : _idleFrames(idleFrames) {
  qe::EventDispatcher* dispatcher = qe::EventDispatcher::getInstance();
  auto* touches = qe::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  // Claims (and so swallows) a touch only to end a demonstration.
  touches->onTouchBegan = [this](qe::Touch* touch, qe::Event*) {
    if (touch->getID() == kDemoTouchId) return false;  // the demonstration's own taps
    _inputSeen = true;
    if (!_running) return false;
    _stop(_game, true);
    return true;
  };
  dispatcher->addEventListenerWithFixedPriority(touches, kListenerPriority);
  _touches = qe::RefPtr<qe::EventListener>(touches);
  auto* keys = qe::EventListenerKeyboard::create();
  keys->onKeyPressed = [this](qe::EventKeyboard::KeyCode, qe::Event*) {
    _inputSeen = true;
    if (_running) _stop(_game, true);
  };
  dispatcher->addEventListenerWithFixedPriority(keys, kListenerPriority);
  _keys = qe::RefPtr<qe::EventListener>(keys);
}

AttractMode::~AttractMode() {
  // The scene may be gone already: only the store and the bridge are set back.
  if (_running) {
    _sign = nullptr;
    _game = nullptr;
    _stop(nullptr, false);
  }
  qe::EventDispatcher* dispatcher = qe::EventDispatcher::getInstance();
  dispatcher->removeEventListener(_touches.get());
  dispatcher->removeEventListener(_keys.get());
}

bool AttractMode::_titleIsIdle(GameLayer* game) const {
  return game->_gameState == GameLayer::kStateReady && !game->_touchLocked && !game->_dailyMode;
}

void AttractMode::update(GameLayer* game) {
  if (!game) return;
  _game = game;
  if (_running) {
    _played = _played || game->_gameState != GameLayer::kStateReady;
    // The run is over and the autopilot restarted it: back on the title.
    if (_played && _titleIsIdle(game)) {
      _stop(game, false);
      return;
    }
    _pilot->update(game);
    return;
  }
  if (_inputSeen || !_titleIsIdle(game)) {
    _inputSeen = false;
    _idle = 0;
    return;
  }
  if (++_idle >= _idleFrames) _start(game);
}

void AttractMode::_start(GameLayer* game) {
  _running = true;
  _played = false;
  _idle = 0;
  qe::Store::getInstance().beginScratch();
  qe::MessageBridge::getInstance()->setSendFilter(demoFilter);
  Autopilot::Settings settings;
  settings.startDelayFrames = 1;
  settings.restartDelayFrames = 150;
  settings.giveUpAtScore = kDemoScore;
  settings.touchId = kDemoTouchId;
  _pilot = std::make_unique<Autopilot>(settings);

  // A dark band across the screen with the words on it, readable over any column.
  const float width = game->_visibleSize.width;
  qe::LayerColor* sign = qe::LayerColor::create(qe::Color4B(0, 0, 0, 150), width, 26.0f);
  sign->setPosition(0.0f, game->_visibleSize.height - 100.0f);
  qe::Label* words = qe::Label::createWithBMFont("quillo_pixel.fnt", "DEMO - TAP TO PLAY",
                                                 qe::TextHAlignment::CENTER);
  words->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  words->setPosition(width / 2.0f, 13.0f);
  sign->addChild(words);
  game->addChild(sign, kSignZOrder);
  _sign = qe::RefPtr<qe::Node>(sign);
}

void AttractMode::_stop(GameLayer* game, bool interrupted) {
  _running = false;
  _idle = 0;
  _pilot.reset();
  if (_sign) {
    _sign->removeFromParent();
    _sign = nullptr;
  }
  qe::MessageBridge::getInstance()->setSendFilter(nullptr);
  qe::Store::getInstance().endScratch();
  if (!game) return;
  if (interrupted && game->_gameState != GameLayer::kStateReady) {
    // The game's own way back to the title, without waiting for the curtain.
    // From a run still in play that way leaves the app buttons hidden (a
    // player's restart always comes after the run's end): show them here.
    const bool inPlay = game->_gameState == GameLayer::kStatePlaying;
    game->restartGame();
    if (game->_blackCurtain) game->_blackCurtain->stopAllActions();
    if (game->_gameOver) game->_gameOver->stopAllActions();
    game->blackViewForRestartDidFinish();
    if (inPlay) {
      if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showAppButtons();
    }
  }
  // What the run showed came from scratch values: show the kept ones again.
  // The reset shows the display's best and crown, which the title hides.
  game->resetParametersAndPositions();
  if (game->_gameState == GameLayer::kStateReady && game->_hud)
    game->_hud->hideCrownButtonsInMenu();
  game->updateBestScoreLabel();
  game->updateExtremeBestScoreLabel();
  game->updateCoinsLabels();
  game->_fish->updateFishImage();
}

}  // namespace desktop
