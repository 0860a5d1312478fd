// GameLayer collisions, scoring and end of run: the contact-begin handler,
// the score and the coin balance held as "ql%d" text, the new-best check,
// the end of a run (white flash, shake, saved best and coins, the game-over
// panel) and the scene's side of a continued run.
#include <algorithm>
#include <charconv>  // Required for: std::to_chars
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/app/QuilloApp.h"
#include "game/daily/DailyGhost.h"
#include "game/daily/SpecialPlatform.h"
#include "game/data/Comfort.h"
#include "game/data/SaveHelper.h"
#include "game/data/Utils.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/GameOverNode.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/world/BackgroundNode.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "game/world/Friend.h"

namespace {

// Turns physics contacts into score, coins and the end of a run, and can undo that end for a
// continue. onContactBegin sorts a contact by the tags of its two nodes: a centre sensor scores, a
// column piece or the ground ends the run. The change of _gameState from playing to over makes the
// end happen once, though the fish may hit more things while falling. checkIfShouldContinue goes
// back from over to playing when both video flags are set. Score and coins are stored as prefixed
// text, so read and write them through their getters and setters.
std::string qlText(int n) {
  // The prefix takes 2 characters and the longest int, -2147483648, takes 11, so 16 bytes suffice
  // and to_chars cannot run out of room.
  char buffer[16] = {'q', 'l'};
  const auto end = std::to_chars(buffer + 2, buffer + sizeof buffer, n).ptr;
  return std::string(buffer, end);
}

// Skips the two prefix characters: "ql37" gives 37. Text with nothing after the prefix, or
// shorter, gives 0.
int qlValue(const std::string& text) { return text.size() <= 2 ? 0 : std::atoi(text.c_str() + 2); }

}  // namespace

bool GameLayer::onContactBegin(qe::PhysicsContact& contact) {
  qe::PhysicsBody* bodyA = contact.getBodyA();
  qe::PhysicsBody* bodyB = contact.getBodyB();
  qe::Node* a = bodyA ? bodyA->getNode() : nullptr;
  qe::Node* b = bodyB ? bodyB->getNode() : nullptr;
  if (a && b) {
    const int tagA = a->getTag();
    const int tagB = b->getTag();
    // The engine may report the two bodies in either order, so both are tried.
    auto pair = [&](int one, int other) {
      return (tagA == one && tagB == other) || (tagA == other && tagB == one);
    };

    if (pair(kFishTag, kDailyPortalTag)) {
      // The daily finish portal (the daily flow completes the mission).
      _audio->playEffect("F_happy.wav", false, 1.0f, 0.0f, 1.0f);
      _fish->getPhysicsBody()->setGravityEnable(false);
      // Moves the fish's drawing far off screen; with gravity and body off as well, it neither
      // falls nor touches anything more.
      _fish->_batchNode->setPosition(0.0f, 10000.0f);
      _fish->getPhysicsBody()->setEnabled(false);
      _touchLocked = true;
      setDailyCompleted();
    }
    if (pair(kFishTag, kColumnPieceTag)) {
      collisionDetectedWithGround(false);
    } else if (pair(kFishTag, kGroundTag)) {
      collisionDetectedWithGround(true);
    } else if (pair(kFishTag, kCenterNodeTag)) {
      qe::Node* sensorNode = tagA == kCenterNodeTag ? a : b;
      qe::PhysicsBody* sensor = sensorNode->getPhysicsBody();
      // Read before disabling: a further contact with the same sensor finds it disabled and scores
      // nothing. The disabling must also come before the scoring call, which recognises the passed
      // column by its disabled sensor.
      const bool wasEnabled = sensor->isEnabled();
      sensor->setEnabled(false);
      if (wasEnabled) {
        collisionDetectedWithCenterNode();
        sensorNode->removeAllChildren();
      }
    }
  }
  // Holds for the contact that has just ended the run and for later ones; repeating these stops
  // changes nothing. With the column bodies off, a fish that hit a column can drop on to the
  // ground.
  if (_gameState == kStateOver) {
    stopAnimatingColumns();
    _background->stopAnimatingFishes();
    _groundMoving = false;
  }
  return false;
}

void GameLayer::collisionDetectedWithCenterNode() {
  if (_gameState != kStatePlaying) return;
  setScore(getScore() + 1);
  addCoinsNumber(1);
  // Counted apart from the balance, because the "doubleCoins" reward pays this amount again.
  _runCoins += 1;
  _playEffect("F_colonna.wav", "F_colonna8.wav");
  checkAndUpdateBestScore();
  if (_hud) {
    _hud->updateScoreLabel(getScore());
    _hud->updateCoinsLabel(getCoins());
  }
  for (Column* column : _columns) {
    // A disabled sensor with its coin still there marks the column just passed; earlier ones have
    // lost their coin. Removing the coin without disabling the sensor, or the reverse, would break
    // this test.
    if (column->_centreNode->getPhysicsBody()->isEnabled() || !column->_coin) continue;
    column->removeCoin();
    _lastPassedColumn = column;
    // Plays as the score reaches 20, unless the saved best is already 20 or more.
    if (getScore() == 20 && _saveHelper->getBestScore() <= 19)
      _playEffect("F_new_item.wav", "F_new_item8.wav");
  }
}

// Can run twice for one run: a column hit ends it, then the fall brings a ground contact. The
// second call skips the first block and just plays the landing sound and stops the fish.
void GameLayer::collisionDetectedWithGround(bool isGround) {
  if (_gameState == kStatePlaying) {
    _gameState = kStateOver;
    _touchLocked = true;
    _shakeFrames = 20;
    _shakeAmplitude = 1;
    if (Comfort::reducedMotion()) _fadeInsteadOfShake();
    for (Column* column : _columns) {
      for (qe::Sprite* piece : {column->_upperPiece, column->_lowerPiece}) {
        piece->getPhysicsBody()->setVelocity(qe::Vec2::ZERO);
        piece->getPhysicsBody()->setGravityEnable(false);
      }
    }
    blinkWhiteView();
    // Presents the panel before saveAndSubmitBestScore writes the new best, so during present()
    // that write has not happened yet.
    showGameOver();
    saveAndSubmitBestScore();
    // An overlay whose delay ran out during the run was put off by _showInterstitialWhenNoRun and
    // is shown now.
    if (_interstitialAwaitsRunEnd) {
      _interstitialAwaitsRunEnd = false;
      showInterstitialLoading(nullptr);
    }
  }
  if (isGround) {
    _playEffect("F_impatto_terra.wav", "F_impatto_terra8.wav");
    _fish->getPhysicsBody()->setVelocity(qe::Vec2::ZERO);
    _fish->getPhysicsBody()->setGravityEnable(false);
  } else if (_columnHitSoundArmed) {
    _columnHitSoundArmed = false;
    _playEffect("F_impatto_colonna.wav", "F_impatto_colonna8.wav");
  }
}

void GameLayer::setScore(int score) { _scoreText = qlText(score); }
int GameLayer::getScore() { return qlValue(_scoreText); }
void GameLayer::setCoins(int coins) { _coinsText = qlText(coins); }
int GameLayer::getCoins() { return qlValue(_coinsText); }
void GameLayer::addCoinsNumber(int coins) {
  // Saturates: a balance past the int range would be saved wrapped, with a valid digest.
  const long long sum = static_cast<long long>(getCoins()) + coins;
  // For example, 2147483640 plus 10 gives 2147483647.
  setCoins(static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max())));
}

void GameLayer::checkAndUpdateBestScore() {
  const bool extreme = _scoresAsExtreme();
  const int best = extreme ? _saveHelper->getBestExtremeScore() : _saveHelper->getBestScore();
  const int score = getScore();
  // With a best of 12, scores 13 and 14 both refresh the label, but the sound plays at 13 alone,
  // held back afterwards by _newBestCelebrated.
  if (best < score) {
    if (extreme)
      updateExtremeBestScoreLabel();
    else
      updateBestScoreLabel();
    if (!_newBestCelebrated) {
      _newBestCelebrated = true;
      _playEffect("F_happy.wav", "F_happy8.wav");
    }
  }
  _fish->checkAndUpdateFishLevelIfNeededForBestScore(score);
}

void GameLayer::saveAndSubmitBestScore() {
  const int score = getScore();
  const std::uint64_t props = Utils::getInt64ForActiveMasks(Fish::getPropsVector());
  VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper();
  if (_scoresAsExtreme()) {
    if (_saveHelper->getBestExtremeScore() < score) _saveHelper->setBestExtremeScore(score);
    // Submits the saved best, not this run's score: a run of 12 with a best of 30 sends 30. The
    // second argument is 1 for extreme and 0 for normal.
    if (helper) helper->submitScore(_saveHelper->getBestExtremeScore(), 1, props);
  } else {
    if (_saveHelper->getBestScore() < score) _saveHelper->setBestScore(score);
    if (helper) helper->submitScore(_saveHelper->getBestScore(), 0, props);
  }
}

void GameLayer::blinkWhiteView() {
  // Made on the first hit and reused; later calls just reset opacity, visibility and colour.
  if (!_whiteFlash) {
    _whiteFlash = qe::Sprite::create("whiteDot.png",
                                     qe::Rect(0.0f, 0.0f, _visibleSize.width, _visibleSize.height));
    _whiteFlash->setPosition(160.0f, _visibleSize.height / 2.0f);
    _whiteFlash->setLocalZOrder(14);
    addChild(_whiteFlash, 14);
  }
  _whiteFlash->setOpacity(0);
  _whiteFlash->setVisible(true);
  if (Comfort::reducedMotion()) {
    // A dim grey flash instead of a white one.
    _whiteFlash->setColor(qe::Color3B(110, 110, 110));
    _whiteFlash->runAction(qe::Sequence::create(
        qe::FadeTo::create(0.08f, kReducedFlashOpacity), qe::FadeTo::create(0.08f, 0),
        qe::CallFunc::create([this] { blinkWhiteViewCallback(); })));
    return;
  }
  _whiteFlash->setColor(qe::Color3B::WHITE);
  _whiteFlash->runAction(
      qe::Sequence::create(qe::FadeIn::create(0.08f), qe::FadeOut::create(0.08f),
                           qe::CallFunc::create([this] { blinkWhiteViewCallback(); })));
}

void GameLayer::_fadeInsteadOfShake() {
  auto* fade = static_cast<qe::Sprite*>(getChildByTag(kComfortFadeTag));
  if (!fade) {
    fade = qe::Sprite::create("blackDot.png",
                              qe::Rect(0.0f, 0.0f, _visibleSize.width, _visibleSize.height));
    fade->setPosition(160.0f, _visibleSize.height / 2.0f);
    fade->setTag(kComfortFadeTag);
    addChild(fade, 14);
  }
  // A fade still running would end in its Hide and make the new one vanish early.
  fade->stopAllActions();
  fade->setOpacity(0);
  fade->setVisible(true);
  // As long as the shake would last (20 frames).
  fade->runAction(qe::Sequence::create(qe::FadeTo::create(0.1f, kReducedFadeOpacity),
                                       qe::FadeTo::create(0.23f, 0), qe::Hide::create()));
}

void GameLayer::blinkWhiteViewCallback() { _whiteFlash->setVisible(false); }

void GameLayer::showGameOver() {
  VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper();
  std::string message = "TAP TO RESTART";
  if (_dailyMode) {
    _simplifierCounter += 1;
    if (_specialPlatform) _specialPlatform->stop();
    if (_dailyGhost) _dailyGhost->runEnded();
    // The mission record again, with the current streak (read first: finding a
    // missed day rewrites the record), the new counter and the completion flag as it was.
    int streak = _saveHelper->getLastMissionConsecutive();
    if (_logo) streak = _logo->_getLastMissionConsecutive();
    _saveHelper->setLastMissionPlayed(_saveHelper->getLastMissionDate(), streak, _simplifierCounter,
                                      _saveHelper->getLastMissionHasCompleted());
    message = "TAP TO CONTINUE";
  } else if (helper) {
    char label[32];
    // The number is the score, padded to three digits: 7 gives "Coins 007".
    std::snprintf(label, sizeof label, "Coins %03d", getScore());
    helper->trackEvent(_extremeMode ? "Game Extreme" : "Game", "Ended", label,
                       VelmoFWHelper::kNoValue);
  }
  if (_gameOver && _gameOver->getMessageLabel()) _gameOver->getMessageLabel()->setString(message);
  // Scoring changes the balance in memory; this call saves what the run earned.
  _saveHelper->setNumberOfCoins(getCoins());
  if (_gameOver) _gameOver->present();
}

void GameLayer::stopAnimatingColumns() {
  for (Column* column : _columns) {
    column->_upperPiece->getPhysicsBody()->setEnabled(false);
    column->_lowerPiece->getPhysicsBody()->setEnabled(false);
    column->_centreNode->getPhysicsBody()->setEnabled(false);
  }
}

void GameLayer::updateShake(float /*dt*/) {
  if (_shakeFrames >= 1) {
    _shakeFrames -= 1;
    const int a = _shakeAmplitude;
    // Drawn in two statements so their order is fixed; as arguments of one call it would be
    // unspecified.
    const int r1 = qe::Random::next();
    const int r2 = qe::Random::next();
    // Reduced motion keeps the draws (the game's later numbers stay the same) but not the moves.
    if (Comfort::reducedMotion())
      setPosition(0.0f, 0.0f);
    else
      setPosition(static_cast<float>(r1 % (2 * a) - a), static_cast<float>(r2 % (2 * a) - a));
  } else {
    setPosition(0.0f, 0.0f);
  }
}

void GameLayer::checkIfShouldContinue() {
  if (!_continueRewarded || !_videoHidden) return;
  // Both flags are cleared before the state check, so a pair that arrived too late cannot continue
  // a later run.
  _continueRewarded = false;
  _videoHidden = false;
  // Only a run that is over can be continued: a video paid for a run that was
  // restarted meanwhile (the player tapped restart before it opened) pays nothing.
  if (_gameState != kStateOver) return;
  _hasContinued = true;

  // Loops over a copy, so the loop stays valid even if remove() changes _friendMarkers.
  const qe::Vector<Friend*> markers = _friendMarkers;
  for (Friend* marker : markers) marker->remove();

  // With 4 columns and the last passed at index 1, notPassed is 4 - 2 = 2. With none passed the
  // index is -1 and all 4 count. The generated count drops by that number and the extreme sign
  // moves 150 to the right for each.
  const long passed = _lastPassedColumn ? _columns.getIndex(_lastPassedColumn) : -1;
  const int notPassed = static_cast<int>(_columns.size()) - static_cast<int>(passed + 1);
  _columnsGenerated -= notPassed;
  if (_extremeSign && getScore() <= 19)
    _extremeSign->setPositionX(_extremeSign->getPositionX() +
                               150.0f * static_cast<float>(notPassed));

  if (_gameOver) {
    if (_gameOver->getDimmer()) _gameOver->getDimmer()->setOpacity(0);
    if (_gameOver->getContent()) _gameOver->getContent()->setPositionY(_visibleSize.height);
    _gameOver->park();
  }
  if (_logo) _logo->stopPulsingShop();

  _touchLocked = false;
  _columnHitSoundArmed = true;
  _scrollStep = _extremeMode ? 3.15f : 2.1f;
  _speedFactor = _extremeMode ? 1.5f : 1.0f;
  // Gravity grows with the square of the speed factor: 1.5 gives -1150 * 2.25 = -2587.5. A jump
  // speed scaled by the same factor then reaches the same height in less time.
  if (qe::PhysicsWorld* world = getScene() ? getScene()->getPhysicsWorld() : nullptr)
    world->setGravity(qe::Vec2(0.0f, -1150.0f * _speedFactor * _speedFactor));

  _gameState = kStatePlaying;
  if (_hud) _hud->hideHudButtons();

  // A ground hit switched gravity off, so it must come back on before the fish is put at its start
  // and jumps.
  _fish->getPhysicsBody()->setGravityEnable(true);
  _fish->setPosition(_fishStartPosition);
  _fish->stopAllActions();
  jumpFish();

  const float newestX = _columns.empty() ? 0.0f : _columns.back()->_upperPiece->getPositionX();
  // Distance over speed: a newest column at x 378 gives 3 at normal speed and 2 in extreme. With
  // no columns the result is 0.
  _fish->_blinkTime = newestX / (126.0 * _speedFactor);
}
