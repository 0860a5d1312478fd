/*
 * Records the frames on which the player taps during a daily try and flies the stored try of the
 * same day beside the fish as a tinted ghost. A run goes through runStarted, tapped, runEnded and
 * step, which counts frames and moves the ghost. The day, taps and end point are kept together
 * under three store keys, and each kept try overwrites the one before. The day comes from the
 * layer's remote timestamp; while that is 0, no try is stored or replayed.
 */
#include "game/daily/DailyGhost.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/scene/GameLayer.h"
#include "game/world/Fish.h"

namespace {

constexpr int kStaleCheckFrames = 60;
constexpr int kMarkerZOrder = 10;
const qe::Color3B kGhostTint(170, 220, 255);
const qe::Color3B kMarkerColour(255, 90, 90);

// All or nothing: one bad item empties the whole list, and the caller then shows no ghost.
// "12,40,40" gives three frames, since equal neighbours are allowed, while "12,9", "12x" and
// "5,,6" give none.
std::vector<int> parseFrames(const std::string& text) {
  std::vector<int> frames;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const long n = std::strtol(item.c_str(), &end, 10);
    if (end == item.c_str() || *end != '\0' || n < 0 || n > 1000000) return {};
    if (!frames.empty() && n < frames.back()) return {};  // frames only grow
    frames.push_back(static_cast<int>(n));
  }
  return frames;
}

}  // namespace

DailyGhost::~DailyGhost() = default;

DailyGhost* DailyGhost::createWithLayer(GameLayer* layer) {
  auto* ghost = new DailyGhost();
  if (!ghost->_init(layer)) {
    delete ghost;
    return nullptr;
  }
  ghost->autorelease();
  return ghost;
}

bool DailyGhost::_init(GameLayer* layer) {
  if (!qe::Node::init()) return false;
  _layer = layer;
  _sprite = qe::Sprite::create();
  _sprite->setOpacity(kOpacity);
  _sprite->setColor(kGhostTint);
  _sprite->setVisible(false);
  addChild(_sprite);
  layer->addChild(this, kZOrder);
  return true;
}

// Gives "" while the server time is unknown. tm_year counts from 1900 and tm_mon from 0, so 124,
// 4, 9 becomes "2024-05-09"; the fixed form lets days be compared as plain strings.
std::string DailyGhost::today() const {
  if (!_layer || _layer->_remoteTimestamp == 0) return "";
  const std::tm local = qe::Clock::localTime(static_cast<std::time_t>(_layer->_remoteTimestamp));
  char text[40];  // room for any int the fields could hold
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

void DailyGhost::_dropIfStale() {
  qe::Store& store = qe::Store::getInstance();
  const std::string day = store.getStringForKey(kDayKey, "");
  const std::string now = today();
  // An unknown date on either side proves nothing, so the stored try is kept until both days are
  // known and differ.
  if (day.empty() || now.empty() || day == now) return;
  store.deleteValueForKey(kDayKey);
  store.deleteValueForKey(kTapsKey);
  store.deleteValueForKey(kEndKey);
  store.flush();
}

bool DailyGhost::isShown() { return qe::Store::getInstance().getBoolForKey(kShownKey, true); }

void DailyGhost::toggle() {
  qe::Store& store = qe::Store::getInstance();
  store.setBoolForKey(kShownKey, !isShown());
  store.flush();
  _apply();
}

void DailyGhost::_apply() {
  const bool shown = isShown();
  // The ghost needs a flight in progress, but the marker depends on the setting alone and so
  // outlives the flight.
  _sprite->setVisible(_flying && shown);
  if (_marker) _marker->setVisible(shown);
}

void DailyGhost::runStarted() {
  _dropIfStale();
  // Must come before the frame counter and taps are reset and before the store is read: clear may
  // still have to save the last try from them, and that try can then be this run's ghost.
  clear();
  _recording = true;
  _frame = 0;
  _taps.clear();

  qe::Store& store = qe::Store::getInstance();
  const std::string day = store.getStringForKey(kDayKey, "");
  // Without a stored try for today the run is still recorded, just with no ghost.
  if (day.empty() || day != today()) return;
  _ghostTaps = parseFrames(store.getStringForKey(kTapsKey, ""));
  int endFrame = 0;
  float endX = 0.0f, endY = 0.0f;
  const std::string end = store.getStringForKey(kEndKey, "");
  if (_ghostTaps.empty() || std::sscanf(end.c_str(), "%d %f %f", &endFrame, &endX, &endY) != 3 ||
      endFrame <= 0 || !std::isfinite(endX) || !std::isfinite(endY))
    return;
  _ghostEnd = endFrame;
  _ghostEndAt = qe::Vec2(endX, endY);
  _nextGhostTap = 0;

  Fish* fish = _layer->_fish;
  _y = fish->getPositionY();
  _vy = 0.0f;
  if (fish->_skin && fish->_skin->getSpriteFrame()) {
    _sprite->setSpriteFrame(fish->_skin->getSpriteFrame());
    // Distance from the fish's position to its skin image, added to each ghost position so that
    // both images line up.
    _imageOffset = fish->_skin->convertToWorldSpaceAR(qe::Vec2::ZERO) -
                   fish->getParent()->convertToWorldSpace(fish->getPosition());
  }
  _sprite->setPosition(fish->getPositionX() + _imageOffset.x, _y + _imageOffset.y);

  qe::Label* marker = qe::Label::createWithBMFont("quillo_pixel.fnt", "X");
  marker->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  marker->setColor(kMarkerColour);
  marker->setOpacity(200);
  marker->setPosition(_ghostEndAt);
  _layer->_dailyContainer->addChild(marker, kMarkerZOrder);
  _marker = qe::RefPtr<qe::Node>(marker);
  _flying = true;
  _apply();
}

void DailyGhost::tapped() {
  if (_recording) _taps.push_back(_frame);
}

void DailyGhost::runEnded() {
  if (!_recording) return;
  _recording = false;
  _flying = false;
  _apply();
  _endPending = true;  // kept at the end of this frame, where the fish came to rest
}

// Stores the finished try, or drops it when the day is unknown. Taps on frames 3, 17 and 17 are
// written as "3,17,17", the form parseFrames reads.
void DailyGhost::_keepTry() {
  _endPending = false;
  const std::string day = today();
  if (day.empty()) return;
  std::string taps;
  for (int frame : _taps) taps += (taps.empty() ? "" : ",") + std::to_string(frame);
  Fish* fish = _layer->_fish;
  // The end point is saved in the daily container's own space because runStarted adds the marker
  // to that container.
  const qe::Vec2 at = _layer->_dailyContainer->convertToNodeSpace(
      fish->getParent()->convertToWorldSpace(fish->getPosition()));
  char end[64];
  std::snprintf(end, sizeof end, "%d %.1f %.1f", _frame, static_cast<double>(at.x),
                static_cast<double>(at.y));
  qe::Store& store = qe::Store::getInstance();
  store.setStringForKey(kDayKey, day);
  store.setStringForKey(kTapsKey, taps);
  store.setStringForKey(kEndKey, end);
  store.flush();
}

void DailyGhost::step() {
  if (_endPending) _keepTry();
  if (!_recording) {
    if (++_staleCheck >= kStaleCheckFrames) {
      _staleCheck = 0;
      _dropIfStale();
    }
    return;
  }
  if (_flying) {
    // The fish's own rule, one frame: a jump sets the speed, then gravity and the whole-point height.
    const float dt = qe::Director::getInstance()->getAnimationInterval();
    qe::PhysicsWorld* world = _layer->getScene() ? _layer->getScene()->getPhysicsWorld() : nullptr;
    const float gravity = world ? world->getGravity().y : -1150.0f;
    // Takes every tap due by this frame. A jump sets the speed and does not add to it, so two taps
    // on one frame act as one.
    while (_nextGhostTap < _ghostTaps.size() && _ghostTaps[_nextGhostTap] <= _frame) {
      _vy = _layer->_speedFactor * static_cast<float>(Fish::kJumpSpeedUnit);
      ++_nextGhostTap;
    }
    _vy += gravity * dt;
    // Rounding feeds into the next frame, so it shapes the path. With gravity -1150 and 1/60 s, a
    // fall from rest at 300 gives 299.68, kept as 300, then 299.36, kept as 299.
    _y = std::round(_y + _vy * dt);
    _sprite->setPosition(_layer->_fish->getPositionX() + _imageOffset.x, _y + _imageOffset.y);
    // The count is raised only below, so a try of 100 frames makes its last move here with _frame
    // at 99.
    if (_frame + 1 >= _ghostEnd) {
      _flying = false;  // the try ended here; its marker stays
      _apply();
    }
  }
  ++_frame;
}

void DailyGhost::clear() {
  // A try that has ended but is not yet stored is saved first; one still being recorded is
  // discarded.
  if (_endPending) _keepTry();
  _recording = false;
  _flying = false;
  _sprite->setVisible(false);
  if (_marker) {
    _marker->removeFromParent();
    _marker = qe::RefPtr<qe::Node>();
  }
}
