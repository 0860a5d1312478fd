// GameLayer daily mission flow: whether a mission is on offer for the server's
// day, its start (the fish and the scene dressed by the day, the intro that
// starts the run) and its completion at the finish portal. A failed daily run
// is handled with the end of every run (showGameOver), and the return to the
// player's own fish and themes with the restart (blackViewForRestartDidFinish).
//
// Everything is keyed to the server time _remoteTimestamp read in the local
// calendar; the mission record lives in SaveHelper.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/app/QuilloApp.h"
#include "game/daily/DailyGhost.h"
#include "game/daily/RandomNumbers.h"
#include "game/daily/SpecialPlatform.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Fish.h"

namespace {

constexpr int kIntroZOrder = 100;
constexpr int kFishZOrder = 12;

// n is later than l when any one of year, month or day of the month is greater.
bool isLaterByField(const std::tm& n, const std::tm& l) {
  return n.tm_year > l.tm_year || n.tm_mon > l.tm_mon || n.tm_mday > l.tm_mday;
}

// The simplifier counter as the analytics label: "%03d".
std::string counterLabel(int counter) {
  char label[16];
  std::snprintf(label, sizeof label, "%03d", counter);
  return label;
}

// Item (r mod modulus) of names; the modulus is the list's size when it is 0
// or larger than the list, so a short list is never read past its end.
const std::string* pick(const std::vector<std::string>& names, unsigned r, unsigned modulus = 0) {
  if (names.empty()) return nullptr;
  const auto size = static_cast<unsigned>(names.size());
  if (modulus == 0 || modulus > size) modulus = size;
  return &names[r % modulus];
}

}  // namespace

bool GameLayer::showPlayButton() {
  return isLaterByField(qe::Clock::localTime(static_cast<std::time_t>(_remoteTimestamp)),
                        _saveHelper->getLastMissionDate());
}

bool GameLayer::canShowPlayDaily() {
  return showPlayButton() || _saveHelper->getLastMissionHasCompleted() != 1;
}

void GameLayer::startDailyMission() {
  getRemoteTimestamp();
  _dailyStarted = 1;
  VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper();
  if (helper) helper->hideAppButtons();
  if (_logo) _logo->dismiss();
  _dailyMode = true;
  _dailyRandomizer();
  _clearGroundItems();
  _showDailyIntro();
  // Best labels and crowns, score, coin icon and coin label.
  if (_hud) _hud->setScoreElementsOpacity(0);
  if (helper)
    helper->trackEvent("Missions", "Daily Started", counterLabel(_simplifierCounter),
                       VelmoFWHelper::kNoValue);
}

GameLayer::DailyDressing GameLayer::_dailyDressing() {
  DailyDressing dressing;
  _randomNumbers->setSeed(SpecialPlatform::getDayValue(_remoteTimestamp));
  unsigned r[10];
  for (unsigned& value : r) value = _randomNumbers->getRandom();

  ShopData* shop = ShopData::getInstance();
  if (const std::string* hat = pick(shop->_fishArray[0], r[1])) dressing.hat = *hat;
  if (const std::string* fin = pick(shop->_fishArray[1], r[2])) dressing.fin = *fin;
  if (const std::string* glasses = pick(shop->_fishArray[2], r[3])) dressing.glasses = *glasses;
  if (const std::string* skin = pick(shop->_fishArray[3], r[4], 14)) dressing.skin = *skin;
  if (!shop->_bgs.empty()) {
    const auto themes = static_cast<unsigned>(shop->_bgs.size());
    dressing.background = shop->_bgs.at(r[5] % themes)->shortName;
    dressing.foreground = shop->_bgs.at(r[6] % themes)->shortName;
  }
  return dressing;
}

void GameLayer::_dailyRandomizer() {
  if (_remoteTimestamp == 0) return;
  const DailyDressing dressing = _dailyDressing();
  if (!dressing.hat.empty()) _fish->_hat->setSpriteFrame("prop_" + dressing.hat + ".png");
  if (!dressing.glasses.empty())
    _fish->_glasses->setSpriteFrame("prop_" + dressing.glasses + ".png");
  _fish->startAnimatingFish(dressing.skin, dressing.fin);
  if (!dressing.foreground.empty()) updateEnvironment(dressing.foreground);
  if (!dressing.background.empty()) _background->updateGraphics(dressing.background);
}

void GameLayer::_showDailyIntro() {
  _audio->playEffect("super_hero_mod_d.wav", false, 1.0f, 0.0f, 1.0f);
  const qe::Vec2 middle(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f);

  qe::Sprite* halo = qe::Sprite::createWithSpriteFrameName("hero_bg.png");
  halo->setScale(1.5f);
  halo->setPosition(middle);
  addChild(halo, kIntroZOrder);
  halo->runAction(qe::RotateBy::create(1.1f, 1440.0f));

  _touchLocked = true;
  _fish->stopAllActions();
  _fish->setLocalZOrder(kIntroZOrder);
  _fish->setPosition(middle);
  // The halo stays a child of the layer until the end step removes it.
  _fish->runAction(qe::Sequence::create(qe::ScaleTo::create(0.5f, 3.0f),
                                        qe::ScaleTo::create(0.5f, 0.0f),
                                        qe::CallFunc::create([this, halo] {
                                          _touchLocked = false;
                                          halo->removeFromParent();
                                          _fish->setLocalZOrder(kFishZOrder);
                                          _fish->setPosition(_fishStartPosition);
                                          _fish->setScale(1.0f);
                                          startGame();
                                        })));
}

void GameLayer::setDailyCompleted() {
  if (_dailyGhost) _dailyGhost->runEnded();
  _dailyCompleted = true;
  _touchLocked = true;
  if (qe::PhysicsBody* body = _fish->getPhysicsBody()) {
    body->setVelocity(qe::Vec2::ZERO);
    body->setGravityEnable(false);
  }
  startFloatingFish();
  if (_hud) {
    _hud->getCoinIcon()->setOpacity(255);
    _hud->getCoinsLabel()->setOpacity(255);
    _hud->hideMissionProgressBar();
  }
  const int consecutive =
      _logo ? _logo->_getLastMissionConsecutive() : _saveHelper->getLastMissionConsecutive();
  updateCoinsLabels();
  _saveHelper->setLastMissionPlayed(
      qe::Clock::localTime(static_cast<std::time_t>(_remoteTimestamp)), consecutive,
      _simplifierCounter, 1);
  if (consecutive == 5) {
    _drawDailyPrize5();
  } else {
    _drawDailyPrize(50);
  }
  if (_hud) _hud->hideMissionProgressBar();
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) {
    helper->trackEvent("Missions", "Daily Completed", counterLabel(_simplifierCounter),
                       VelmoFWHelper::kNoValue);
  }
}
