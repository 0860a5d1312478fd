#include "desktop/Autopilot.h"

#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

constexpr float kFishRadius = 15.0f;
constexpr float kHalfGap = Column::kGapHeight / 2.0f;
// How far above the bottom of the gap the fish may sink before it jumps.
constexpr float kBottomMargin = 7.0f;
// A player taps at most about ten times a second.
constexpr int kMinFramesBetweenJumps = 6;
// The play area's middle, above the banner strip: where the autopilot taps.
constexpr float kTapX = 160.0f;
constexpr float kTapY = 240.0f;
// The game-over panel restarts on a tap away from its buttons.
constexpr float kRestartTapY = 120.0f;
// The gift panel's back item (over the presents once one is open) stands here
// in the panel's coordinates.
constexpr float kGiftPanelBackY = 25.0f;

// The half width of a column piece's body and its centre's x.
float pieceHalfWidth(const Column* column) {
  return 0.375f * column->_upperPiece->getContentSize().width;
}
float pieceCentreX(const Column* column) { return column->_upperPiece->getPositionX() + 1.0f; }

// The first column whose pieces the fish has not cleared yet, or nullptr.
Column* nextColumn(GameLayer* game) {
  const float fishX = game->_fish->getPositionX();
  for (Column* column : game->_columns) {
    if (pieceCentreX(column) + pieceHalfWidth(column) + kFishRadius >= fishX - 2.0f) return column;
  }
  return nullptr;
}

}  // namespace

float Autopilot::targetY(GameLayer* game) {
  Column* column = nextColumn(game);
  return column ? column->getPositionY() : 0.0f;
}

void injectTap(const qe::Vec2& p, int touchId) {
  qe::EventDispatcher* dispatcher = qe::EventDispatcher::getInstance();
  dispatcher->injectTouchBegan(touchId, p);
  dispatcher->injectTouchEnded(touchId, p);
}

void Autopilot::_tap(float x, float y) {
  injectTap(qe::Vec2(x, y), _settings.touchId);
  ++_taps;
}

void Autopilot::_tapOn(const qe::Node* node) {
  const qe::Size size = node->getContentSize();
  injectTap(node->convertToWorldSpace(qe::Vec2(size.width / 2.0f, size.height / 2.0f)),
            _settings.touchId);
  ++_taps;
}

namespace {
// Shown along its whole chain.
bool shown(const qe::Node* node) {
  for (const qe::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}
// A button a player could press now: shown and enabled.
bool pressable(const qe::ui::Button* button) {
  return button && button->isEnabled() && shown(button);
}
// The first present of the fifth day's gift panel still wrapped (shown and
// enabled), in the panel's order; nullptr when there is none.
const qe::MenuItem* wrappedPresent(const qe::Node* giftPanel) {
  for (const qe::Node* child : giftPanel->getChildren()) {
    const auto* item = dynamic_cast<const qe::MenuItem*>(child);
    if (item && item->getLocalZOrder() == 0 && item->isEnabled() && shown(item)) return item;
  }
  return nullptr;
}
}  // namespace

bool Autopilot::_updateDaily(GameLayer* game) {
  switch (game->_gameState) {
    case GameLayer::kStateReady: {
      if (game->_dailyMode) return true;  // the intro runs
      qe::ui::Button* play = game->_logo ? game->_logo->getPlayButton() : nullptr;
      if (game->_touchLocked || !pressable(play) || !game->showPlayButton()) return false;
      if (_framesInState >= _settings.startDelayFrames &&
          (_framesInState - _settings.startDelayFrames) % 60 == 0)
        _tapOn(play);
      return true;
    }
    case GameLayer::kStatePlaying:
      if (!game->_dailyMode) return false;
      if (game->_dailyCompleted) {
        // Once a second, as a player taps: the prize popup slides in and its
        // button leads back to the title; on the fifth day the gift panel
        // wants a present opened (taps in its first moments do nothing), then
        // a tap on the panel to leave.
        if (_framesInState % 60 != 0) return true;
        auto* button = dynamic_cast<qe::ui::Button*>(game->_rewardButton);
        if (pressable(button)) {
          _tapOn(button);
        } else if (game->_giftPanel && shown(game->_giftPanel)) {
          const qe::MenuItem* present =
              game->_giftChosen ? nullptr : wrappedPresent(game->_giftPanel);
          if (present) {
            _tapOn(present);
          } else if (game->_giftChosen) {
            const qe::Vec2 back =
                game->_giftPanel->convertToWorldSpace(qe::Vec2(0.0f, kGiftPanelBackY));
            _tap(back.x, back.y);
          }
        }
        return true;
      }
      if (_framesInState == 1) _dailyPlanner.reset();
      if (!game->_touchLocked && _dailyPlanner.shouldTap(game)) _tap(160.0f, 240.0f);
      return true;
    default: return false;
  }
}

bool Autopilot::_shouldJump(GameLayer* game) const {
  qe::PhysicsBody* body = game->_fish->getPhysicsBody();
  if (!body) return false;
  const float dt = qe::Director::getInstance()->getAnimationInterval();
  qe::PhysicsWorld* world = game->getScene() ? game->getScene()->getPhysicsWorld() : nullptr;
  const float gravity = world ? world->getGravity().y : -1150.0f;
  const float y = game->_fish->getPositionY();
  const float vy = body->getVelocity().y;

  // Without a tap now, where the fish is after the next step: the lowest it
  // can be before a later tap lifts it.
  const float nextY = y + (vy + gravity * dt) * dt;
  const float target = targetY(game);
  const float floor = target > 0.0f ? target - kHalfGap + kFishRadius + kBottomMargin
                                    : game->_visibleSize.height / 2.0f;
  return nextY < floor;
}

void Autopilot::update(GameLayer* game) {
  if (!game) return;
  if (game->_gameState != _lastState) {
    _lastState = game->_gameState;
    _framesInState = 0;
  }
  ++_framesInState;
  ++_framesSinceJump;
  if (_settings.playDaily && _updateDaily(game)) return;

  switch (game->_gameState) {
    case GameLayer::kStateReady:
      // Tapped again every second: an overlay (an interstitial, an alert) may
      // swallow a tap, and the title screen then simply waits for the next.
      if (!game->_touchLocked && _framesInState >= _settings.startDelayFrames &&
          (_framesInState - _settings.startDelayFrames) % 60 == 0) {
        _tap(kTapX, kTapY);
      }
      break;
    case GameLayer::kStatePlaying:
      if (_settings.giveUpAtScore > 0 && game->getScore() >= _settings.giveUpAtScore) break;
      if (!game->_touchLocked && _framesSinceJump >= kMinFramesBetweenJumps &&
          game->_fish->getPositionY() < game->_visibleSize.height && _shouldJump(game)) {
        _tap(kTapX, kTapY);
        _framesSinceJump = 0;
      }
      break;
    case GameLayer::kStateOver:
      if (_settings.restart && _framesInState >= _settings.restartDelayFrames &&
          (_framesInState - _settings.restartDelayFrames) % 60 == 0) {
        _tap(kTapX, kRestartTapY);
      }
      break;
    default: break;
  }
}

}  // namespace desktop
