// GameLayer states and input: the touch and back-key handlers, the run
// start, the per-frame update in its fixed order, the floating of the fish,
// the ready state, the restart sequence behind the black curtain, the reset
// of the world between runs, and the tilt of the fish.
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/input/Touch.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/app/QuilloApp.h"
#include "game/daily/DailyGhost.h"
#include "game/daily/SpecialPlatform.h"
#include "game/data/SaveHelper.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopNode.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "game/world/Friend.h"

namespace {

// Carries a run through its cycle, with _gameState deciding what a tap, the back key and the frame
// update do. A tap in the ready state goes to startGame, later taps go to jumpFish, and each frame
// update moves the world and tilts the fish. A restart is a chain of action callbacks: restartGame
// locks touches and darkens the screen, blackViewForRestartDidFinish resets the world under the
// curtain, and changeStateToPreCallback makes the game ready again. The platform helper may be
// null, so callers test it before use.
VelmoFWHelper* helper() { return QuilloApp::getVelmoFWHelper(); }

}  // namespace

// Taps with a y below the banner container's position, or made while _touchLocked is set, do not
// reach the game. A jump also needs the fish to be under the top of the visible area, so it cannot
// be driven further up from above it.
bool GameLayer::touchBegan(qe::Touch* touch, qe::Event* /*event*/) {
  const qe::Vec2 location = touch->getLocation();
  if (!(location.y < _bannerContainer->getPositionY()) && !_touchLocked) {
    if (_gameState == kStateReady) {
      startGame();
    } else if (_gameState == kStatePlaying) {
      if (_fish->getPositionY() < _visibleSize.height) jumpFish();
    }
  }
  // Stands outside the checks above, so the sound switch works in any state and also counts
  // touches that started a run or made a jump.
  _checkSoundSetGesture(touch->getID(), getTimeMilliseconds());
  return true;
}

void GameLayer::onKeyReleased(qe::EventKeyboard::KeyCode keyCode, qe::Event* /*event*/) {
  // The back key does nothing during a run. In the shop it closes the shop; otherwise the platform
  // helper gets it.
  if (keyCode != qe::EventKeyboard::KeyCode::KEY_BACK || _gameState == kStatePlaying) return;
  if (_gameState == kStateShop && _shop) {
    _shop->dismiss();
    return;
  }
  if (VelmoFWHelper* h = helper()) h->backButtonPressed();
}

// Order matters towards the end: the level or the generators are set up first, then the state
// changes, the fish is handed from its floating action to physics, and the first jump is made by
// the same tap.
void GameLayer::startGame() {
  _runCoins = 0;
  if (_logo) {
    _logo->stopPulsingShop();
    _logo->dismiss();
  }
  _columnHitSoundArmed = true;
  addMatch();
  VelmoFWHelper* h = helper();
  if (h)
    h->trackEvent(_extremeMode ? "Game Extreme" : "Game", "Started", "", VelmoFWHelper::kNoValue);
  if (h) {
    h->getFriendsScoreAndNames(
        _extremeMode ? 1 : 0,
        [this](qe::Ref* target, const qe::Value& value) { getFriendsScoreCallback(target, value); },
        this);
  }
  if (h) h->hideAppButtons();

  if (_dailyMode) {
    // _scrollStep is left alone in a daily run, because update moves that level by its own step.
    _speedFactor = 1.0f;
  } else {
    _scrollStep = _extremeMode ? 3.15f : 2.1f;
    _speedFactor = _extremeMode ? 1.5f : 1.0f;
  }
  // The speed factor enters twice, so gravity grows with its square: -1150 at factor 1, and 1.5 x
  // 1.5 x -1150 = -2587.5 in extreme mode. Without a scene or physics world gravity stays as it
  // was.
  if (qe::PhysicsWorld* world = getScene() ? getScene()->getPhysicsWorld() : nullptr)
    world->setGravity(qe::Vec2(0.0f, _speedFactor * (-1150.0f * _speedFactor)));

  if (_dailyMode) {
    _specialPlatform->generateDailyLevel(_simplifierCounter);
    _dailyContainer->setPosition(_visibleSize.width / 2.0f, _visibleSize.height / 2.0f);
    _specialPlatform->start();
    if (_hud) _hud->showMissionProgressBar();
  } else {
    startGeneratingColumns();
    startGeneratingGroundItems();
  }

  _gameState = kStatePlaying;
  if (_hud) _hud->hideHudButtons();
  _fish->getPhysicsBody()->setGravityEnable(true);
  // Ends the endless floating action, which would otherwise go on moving the fish against physics.
  _fish->stopAllActions();
  // Must come before jumpFish, which reports a tap to the ghost: the opening jump then belongs to
  // the run just started.
  if (_dailyMode && _dailyGhost) _dailyGhost->runStarted();
  jumpFish();
}

void GameLayer::jumpFish() {
  _fish->jump();
  if (_dailyMode && _dailyGhost) _dailyGhost->tapped();
  _playEffect("F_fish_sound.wav", "F_fish_sound8.wav");
}

// One cycle rises 50 units and comes back in 1.6 seconds, with no net drift. Stopping earlier
// actions first keeps a second call from stacking two loops on the fish.
void GameLayer::startFloatingFish() {
  _fish->stopAllActions();
  qe::MoveBy* up = qe::MoveBy::create(0.8f, qe::Vec2(0.0f, 50.0f));
  qe::ActionInterval* down = up->reverse();
  _fish->runAction(qe::RepeatForever::create(
      qe::Sequence::create(qe::EaseSineInOut::create(up), qe::EaseSineInOut::create(down))));
}

void GameLayer::stopFloatingFish() { _fish->stopAllActions(); }

void GameLayer::update(float dt) {
  // 1. Blinking after a continue.
  if (_fish->_blinkTime > 0.0) {
    // Flips the opacity on each frame: 255 becomes 0, then 255 again. _blinkTime shrinks by dt,
    // and once it is used up the other branch restores full opacity, whichever phase the blink
    // ended in.
    const std::uint8_t opacity = _fish->_batchNode->getOpacity();
    _fish->_batchNode->setOpacity(opacity == 255 ? 0 : static_cast<std::uint8_t>(255 - opacity));
    _fish->_blinkTime -= dt;
  } else {
    _fish->_batchNode->setOpacity(255);
    _fish->_blinkTime = 0.0;
  }
  // 2. Whole-unit height.
  _fish->setPositionY(std::round(_fish->getPositionY()));
  // 3. Friends' markers (a copy: a marker may remove itself).
  const qe::Vector<Friend*> markers = _friendMarkers;
  for (Friend* marker : markers) marker->updateView();
  // 4-8. The world.
  _background->update(dt);
  updateGroundAndItems(dt);
  updateColumns(dt);
  generateNewColumnIfNeeded();
  generateNewGroundItemIfNeeded();
  // 9-10.
  rotateFishIfNeeded();
  updateShake(dt);
  // 11. The daily level.
  if (_dailyMode && _gameState == kStatePlaying) {
    // A fixed distance for each update call, not scaled by dt; the ghost is likewise stepped once
    // per call.
    _specialPlatform->updateLevelPosition(2.1f);
    if (_hud) _hud->updateMissionProgress();
  }
  // 12. The game-over panel's blinking message.
  if (_gameOver) _gameOver->update(dt);
  // The ghost of the day's last try follows the frames of a daily run.
  if (_dailyGhost) _dailyGhost->step();
}

// Releases the touch lock taken by restartGame, so until this runs no tap can start a run.
void GameLayer::prepareToStartGame() {
  _gameState = kStateReady;
  startFloatingFish();
  _background->startAnimatingFishes();
  _touchLocked = false;
  _groundMoving = true;
  if (_hud) _hud->hideCrownButtonsInMenu();
  if (_logo) _logo->pulseShopButtonIfNeeded();
}

void GameLayer::restartGame() {
  _fish->_blinkTime = 0.0;
  _touchLocked = true;
  _columnHitSoundArmed = true;
  _playEffect("F_fade.wav", "F_fade8.wav");

  // Made on the first restart and reused afterwards; hideBlackCallback only hides it.
  if (!_blackCurtain) {
    _blackCurtain = qe::Sprite::create(
        "blackDot.png", qe::Rect(0.0f, 0.0f, _visibleSize.width, _visibleSize.height));
    _blackCurtain->setPosition(160.0f, _visibleSize.height / 2.0f);
  }
  // Keeps the curtain alive while it is detached; a running restart's actions stop with the detach.
  qe::RefPtr<qe::Sprite> curtain(_blackCurtain);
  if (_blackCurtain->getParent() == this) removeChild(_blackCurtain, true);
  _blackCurtain->setOpacity(0);
  _blackCurtain->setVisible(true);
  _blackCurtain->setLocalZOrder(14);
  addChild(_blackCurtain, 14);
  _blackCurtain->runAction(
      qe::Sequence::create(qe::EaseSineInOut::create(qe::FadeIn::create(0.4f)),
                           qe::CallFunc::create([this] { blackViewForRestartDidFinish(); })));
}

// Runs while the curtain covers the screen, so the jump from the old world to the new one is not
// seen. The ready state is set as the first step of the sequence, before the curtain starts to
// clear.
void GameLayer::blackViewForRestartDidFinish() {
  if (_gameOver) _gameOver->park();
  resetParametersAndPositions();
  _blackCurtain->runAction(
      qe::Sequence::create(qe::CallFunc::create([this] { changeStateToPreCallback(); }),
                           qe::EaseSineInOut::create(qe::FadeOut::create(0.4f)),
                           qe::CallFunc::create([this] { hideBlackCallback(); })));
  if (_hud) _hud->setScoreElementsOpacity(255);
  if (_dailyMode) {
    if (_dailyGhost) _dailyGhost->clear();
    _specialPlatform->clear();
    _resetTexture();
    // Cleared last, after the ghost, the platform and the texture of the daily run have been put
    // away.
    _dailyMode = false;
  }
}

void GameLayer::changeStateToPreCallback() {
  // Must look at the state before prepareToStartGame overwrites it with ready.
  if (_gameState != kStatePlaying) {
    if (VelmoFWHelper* h = helper()) h->showAppButtons();
  }
  prepareToStartGame();
}

void GameLayer::hideBlackCallback() { _blackCurtain->setVisible(false); }

void GameLayer::resetParametersAndPositions() {
  // Objects are taken out of the world while the lists still hold them; only then are the lists
  // emptied.
  for (Column* column : _columns) column->removeFromWorld();
  for (qe::Sprite* item : _groundItems) item->removeFromParent();
  _columns.clear();
  _groundItems.clear();
  // May point at one of the columns just removed, so it must not outlive them.
  _lastPassedColumn = nullptr;

  // Iterates over a copy, as update does, because removal may change the list.
  const qe::Vector<Friend*> markers = _friendMarkers;
  for (Friend* marker : markers) marker->remove();

  if (_extremeSign) {
    removeChild(_extremeSign, true);
    _extremeSign = nullptr;
  }

  _fish->setPosition(_fishStartPosition);
  _fish->resetFishNodePosition();
  qe::PhysicsBody* body = _fish->getPhysicsBody();
  // Leaves the body enabled but at rest and without gravity, so that only the floating action
  // moves the fish until startGame turns gravity on.
  body->setEnabled(true);
  body->setVelocity(qe::Vec2::ZERO);
  body->setGravityEnable(false);
  _fish->setRotation(0.0f);

  _newBestCelebrated = false;
  if (_hud) _hud->showHudButtons();
  if (_logo) _logo->present();

  setScore(0);
  // The score starts at zero, but the coins come from the saved balance and so carry over between
  // runs.
  setCoins(_saveHelper->getNumberOfCoins());
  _columnsGenerated = 0;
  if (_hud) _hud->updateScoreLabel(getScore());
  // GameOverNode::present reads this to decide whether a continue is still on offer.
  _hasContinued = false;
  // A continue video of the run just over that paid but never reported its
  // closing (or closed without paying) must not continue a later run.
  _continueRewarded = false;
  _videoHidden = false;
}

double GameLayer::getTimeMilliseconds() { return static_cast<double>(qe::Clock::millis()); }

// Tilts the fish by its vertical speed alone. Without gravity, as in the ready state, the rotation
// is left untouched.
void GameLayer::rotateFishIfNeeded() {
  qe::PhysicsBody* body = _fish->getPhysicsBody();
  if (!body || !body->isGravityEnabled()) return;
  // Rows must stay in ascending order of factor, since the first row whose limit lies above the
  // speed wins. Factors are multiples of Fish::kJumpSpeedUnit, and negative ones mean rising.
  static constexpr struct {
    double factor;
    float angle;
  } kTilt[] = {{-0.98, -5}, {-0.95, -10}, {1.00, -20}, {1.05, -15}, {1.10, -10}, {1.15, -5},
               {1.20, 0},   {1.25, 5},    {1.30, 10},  {1.35, 15},  {1.40, 20},  {1.45, 25},
               {1.50, 30},  {1.55, 35},   {1.60, 40},  {1.65, 45},  {1.70, 50},  {1.75, 55},
               {1.80, 60},  {1.85, 65},   {1.90, 70},  {1.95, 75},  {2.00, 80},  {2.05, 85}};
  // Sign turned so that falling is positive. At u = 0 the first two limits are negative and fail,
  // and the 1.00 row gives -20; at u = 1.22 j the 1.25 row gives 5.
  const double u = -static_cast<double>(body->getVelocity().y);
  const double j = Fish::kJumpSpeedUnit;
  // Kept when no row matches, that is from 2.05 j upwards.
  float angle = 90.0f;
  for (const auto& row : kTilt) {
    if (u < row.factor * j) {
      angle = row.angle;
      break;
    }
  }
  _fish->setRotation(angle);
}
